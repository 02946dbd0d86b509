#pragma once

#include "rpl/variable.h"
#include "ui/object_ptr.h"
#include "ui/platform/ui_platform_window.h"
#include "ui/platform/ui_platform_window_title.h"

#include <QtCore/QObject>

#include <functional>

class QWindow;

namespace Ui::Platform {

class MenuBar;

// Called once by every window helper as it is made: the program starts
// the printer manager's USB hot-plug handling here. Does nothing unless
// set.
void SetHotplugStart(std::function<void()> start);

namespace details {

// Starts a move of the window by the window system; QWindow's own unless
// a test replaces it.
void SetSystemMoveStarter(std::function<bool(gsl::not_null<QWindow*>)> start);

} // namespace details

// The title across the top of the window: background, logo, the window
// buttons and the menu bar. Presses and drags on its free area move the
// window, a double click there maximizes or restores it.
class TitleWidget final : public RpWidget {
public:
	explicit TitleWidget(gsl::not_null<RpWidget*> parent);
	~TitleWidget();

	void setText(const QString &text);
	void setStyle(const style::WindowTitle &st);
	[[nodiscard]] const style::WindowTitle &st() const;
	void setResizeEnabled(bool enabled);
	void updateMenuBar(Graphics::View *view);
	// The point is in the title's coordinates.
	[[nodiscard]] HitTestResult hitTest(QPoint point) const;
	void refreshGeometryWithWidth(int width);

	[[nodiscard]] MenuBar *menuBar() const;
	[[nodiscard]] const TitleControls &controls() const {
		return _controls;
	}

protected:
	void paintEvent(QPaintEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;
	void mouseMoveEvent(QMouseEvent *e) override;
	void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
	TitleControls _controls;
	object_ptr<MenuBar> _menuBar;
	bool _mousePressed = false;
	bool _dragCandidate = false;

};

// Replaces the system's frame by a title widget and a body below it.
class WindowHelper final : public QObject, public BasicWindowHelper {
public:
	explicit WindowHelper(gsl::not_null<RpWidget*> window);
	~WindowHelper();

	gsl::not_null<RpWidget*> body() override;
	QMargins frameMargins() override;
	void setTitle(const QString &title) override;
	void setTitleStyle(const style::WindowTitle &st) override;
	void setNativeFrame(bool enabled) override;
	void setMinimumSize(QSize size) override;
	void setFixedSize(QSize size) override;
	void setGeometry(QRect rect) override;
	void updateTitleMenuBar(Graphics::View *view) override;

	[[nodiscard]] gsl::not_null<TitleWidget*> title() const {
		return _title;
	}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void init();
	[[nodiscard]] int titleHeight() const;
	[[nodiscard]] QMargins bodyPadding() const;
	[[nodiscard]] QMargins resizeArea() const;
	[[nodiscard]] bool hasShadow() const;
	void updateWindowExtents();
	[[nodiscard]] Qt::Edges edgesFromPos(const QPoint &pos) const;
	void updateCursor(Qt::Edges edges);
	void paintBorders(QPainter &p);

	const gsl::not_null<TitleWidget*> _title;
	const gsl::not_null<RpWidget*> _body;
	bool _extentsSet = false;
	bool _positionSyncPending = false;
	rpl::variable<Qt::WindowStates> _windowState;

};

} // namespace Ui::Platform
