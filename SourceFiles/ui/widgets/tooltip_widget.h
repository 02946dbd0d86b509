#pragma once

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSizeF>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QGraphicsProxyWidget;
class QGraphicsView;
class QPropertyAnimation;
class QVBoxLayout;

namespace base {
class Timer;
} // namespace base

namespace Ui {

enum class TipDirection {
	Up = 0,
	Down = 1,
};

// Services of higher layers that the bubble uses; each one left empty
// falls back to a plain form.
struct ToolTipHooks {
	// Lines of the text broken at the width, measured as painted; empty:
	// wraps anywhere with Qt's own font metrics.
	std::function<QSizeF(const QString &text, const QFont &font, int width)>
		measureText;
	// The rectangle the bubble stays inside, in screen coordinates (the
	// main window's geometry); empty: the primary screen's geometry.
	std::function<QRect()> boundsRect;
	// The view of the canvas scene currently shown; empty: no view.
	std::function<QGraphicsView*()> sceneView;
};

void SetToolTipHooks(ToolTipHooks hooks);

// The toolkit's own tool tip: a translucent top-level bubble with a text
// or a content widget and an arrow pointing at its object widget.
class ToolTipWidget : public QWidget {
	Q_OBJECT
	// The text the bubble shows for its object widget, read by the
	// tests' text walks.
	Q_PROPERTY(QString tipText READ tipText)

public:
	explicit ToolTipWidget(QWidget *parent);
	~ToolTipWidget();

	void setTipText(const QString &text);
	// Empty once the bubble points at no widget.
	[[nodiscard]] QString tipText() const {
		return _objectWidget ? _text : QString();
	}
	// Reads the direction: set it first.
	void setTipWidget(QWidget *widget);
	void setObjectWidget(QWidget *widget);
	[[nodiscard]] QWidget *objectWidget() const {
		return _objectWidget;
	}
	void setTipDirection(TipDirection direction);

	// A point of (0, 0) anchors the bubble at the object widget.
	void showToolTip(QPoint globalPoint);
	void closeToolTip();

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	void initAnimation();
	void startAnimation();
	void stopAnimation();
	void updateShowPosition();
	[[nodiscard]] bool isMouseInWidget() const;
	[[nodiscard]] static QWidget *topLevelWidget();
	[[nodiscard]] static QGraphicsProxyWidget *widgetInSceneProxy(
		QWidget *widget);

	QPropertyAnimation *_animation = nullptr;
	QPointer<QWidget> _objectWidget;
	bool _shown = false;
	QPoint _showPoint;
	QVBoxLayout *_layout = nullptr;
	QPointer<QWidget> _tipWidget;
	QFont _font;
	int _arrowHeight = 8;
	int _arrowWidth = 16;
	int _maxTextWidth = 364;
	int _fontPixelSize = 14;
	int _radius = 4;
	QString _text;
	TipDirection _direction = TipDirection::Up;
	std::unique_ptr<base::Timer> _watch;

};

} // namespace Ui
