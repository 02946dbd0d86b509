#pragma once

#include "styles/style_widgets.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QPainter;

class QPainterPath;

namespace Ui {

class DropDownController;

// Where a drop-down popup opens for a field: the placement side, the top
// and the height of the area it may take.
struct DropDownPlacement {
	bool below = true;
	int top = 0;
	int height = 0;
};

// fieldTop and fieldHeight in the coordinates of the visible rectangle.
[[nodiscard]] DropDownPlacement PlaceDropDown(
	int fieldTop,
	int fieldHeight,
	const QRect &visible,
	int arrowHeight,
	int minHeight);

// The base of the popups that a drop-down field opens; a subclass decides
// its size, its place and how texts are shown. A free popup is a window
// with a bubble pointing at its field; a popup that names a container is
// placed inside it.
class DropDownWidget : public QWidget {
	Q_OBJECT

public:
	// Where the popup sits inside a container; without a container it is
	// a free-floating window. Distances of 0 or less count as unset.
	struct RelativePosition {
		// 1 aligns the popup to the container's right edge, else left.
		int alignment = 0;
		QWidget *container = nullptr;
		int left = 0;
		int top = 0;
		int right = 0;
		int bottom = 0;
	};

	explicit DropDownWidget(
		DropDownController *field,
		const style::DropDownController &st = st::defaultDropDownController);
	~DropDownWidget();

	// 0: no preferred size.
	[[nodiscard]] virtual int showWidth() const;
	[[nodiscard]] virtual int showHeight() const;
	[[nodiscard]] virtual QString currentShowText(QString text);
	[[nodiscard]] virtual QString currentOriginalText(QString text);
	[[nodiscard]] virtual RelativePosition relativePosition();

	// Places and sizes the popup again from its field.
	void refresh();

	[[nodiscard]] DropDownController *field() const;
	// 1 below the field, 0 above it.
	[[nodiscard]] int placement() const {
		return _placement;
	}

Q_SIGNALS:
	void textHighlighted(QString text);

protected:
	[[nodiscard]] QRect calculateVisibleRect() const;
	[[nodiscard]] QRect calculatePopupRect();
	void initShowPosition(QRect rect);
	void initPopupWidgetMargins();
	void paintPopupBackground(QPainter &p);
	[[nodiscard]] QPainterPath popupPath();

	bool eventFilter(QObject *watched, QEvent *event) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void closeEvent(QCloseEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

	[[nodiscard]] const style::DropDownController &popupStyle() const {
		return _st;
	}

private:
	// Without a compositing manager a window has no see-through pixels:
	// the shape is cut out instead, so that no black corners show.
	void updateMask();

	const style::DropDownController &_st;
	int _placement = 1;
	QPointer<DropDownController> _field;
	bool _filtering = false;

};

} // namespace Ui
