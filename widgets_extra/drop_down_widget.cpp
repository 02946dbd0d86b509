/*
 * Places, shapes and paints the popup of a drop-down field and tells the field when it opens,
 * closes or loses the mouse. A refresh measures the field and the visible area on screen, picks a
 * side, then sets the geometry either as a free window or inside a container. The chosen side is
 * kept in _placement, which the margins, the outline and the final position read, so it has to be
 * settled before them. While the popup is open it also filters application events, so that it can
 * close when the main window moves.
 */
#include "widgets_extra/drop_down_widget.h"

#include "ui/window_shape.h"
#include "widgets_extra/drop_down_controller.h"
#include "widgets_extra/popup_host.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>

#include <algorithm>

namespace Ui {

// Prefers the side below, then above, each if it offers minHeight; if neither does, the side with
// more space wins and a tie goes below. With a field at 100, 30 high, a visible area of 0 to 599,
// arrow 10 and minimum 200, the room below is 599 - 130 - 5 = 464, giving top 135 and height 464.
// With the field at 500 just 64 remain below, so the result is above, with height 200.
DropDownPlacement PlaceDropDown(
		int fieldTop,
		int fieldHeight,
		const QRect &visible,
		int arrowHeight,
		int minHeight) {
	const auto half = arrowHeight / 2;
	const auto spaceBelow = visible.bottom() - (fieldTop + fieldHeight);
	const auto roomBelow = spaceBelow - half;
	const auto spaceAbove = fieldTop - visible.top();
	const auto roomAbove = spaceAbove - half;
	const auto below = DropDownPlacement{
		.below = true,
		.top = fieldTop + fieldHeight + half,
		.height = roomBelow,
	};
	if (roomBelow >= minHeight) {
		return below;
	} else if (roomAbove >= minHeight) {
		// The top is the upper limit here, not the final place: initShowPosition() moves a free
		// popup down towards the field.
		return { .below = false, .top = visible.top(), .height = minHeight };
	} else if (spaceBelow < spaceAbove) {
		return { .below = false, .top = visible.top(), .height = roomAbove };
	}
	return below;
}

// The field becomes the QObject parent and so deletes the popup, while the Tool flag still makes
// it a window of its own. The translucent background keeps the area outside the bubble's outline
// unpainted.
DropDownWidget::DropDownWidget(
	DropDownController *field,
	const style::DropDownController &st)
: QWidget(field)
, _st(st)
, _field(field) {
	setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
	setAttribute(Qt::WA_TranslucentBackground);
	hide();
}

// Covers a popup destroyed without a close event, which would otherwise have taken the filter off.
DropDownWidget::~DropDownWidget() {
	if (_filtering) {
		qApp->removeEventFilter(this);
	}
}

DropDownController *DropDownWidget::field() const {
	return _field;
}

int DropDownWidget::showWidth() const {
	return 0;
}

int DropDownWidget::showHeight() const {
	return 0;
}

QString DropDownWidget::currentShowText(QString text) {
	return text;
}

QString DropDownWidget::currentOriginalText(QString text) {
	return text;
}

DropDownWidget::RelativePosition DropDownWidget::relativePosition() {
	return RelativePosition();
}

// The argument is computed first and updates _placement, which initShowPosition() then reads.
void DropDownWidget::refresh() {
	initShowPosition(calculatePopupRect());
}

// The window is the active one, else the popup host's main window, else the field's. Its geometry
// is cut to the screen's available area, so a window partly off screen doesn't lend its hidden
// part. Without a screen the result is an empty rectangle.
QRect DropDownWidget::calculateVisibleRect() const {
	auto window = QApplication::activeWindow();
	if (!window) {
		if (const auto host = CurrentPopupHost()) {
			window = host->mainWindow();
		}
	}
	if (!window && _field) {
		window = _field->window();
	}
	auto screen = (window && window->windowHandle())
		? window->windowHandle()->screen()
		: nullptr;
	if (!screen) {
		screen = QGuiApplication::screenAt(mapToGlobal(QPoint()));
	}
	if (!screen) {
		screen = QGuiApplication::primaryScreen();
	}
	const auto available = screen ? screen->availableGeometry() : QRect();
	return window ? window->geometry().intersected(available) : available;
}

// Updates _placement and the margins besides returning the rectangle, in screen coordinates. The
// field's height comes from the style, its width from the widget. Without a field the present
// geometry stays.
QRect DropDownWidget::calculatePopupRect() {
	if (!_field) {
		return geometry();
	}
	const auto origin = _field->mapToGlobal(QPoint());
	const auto fieldHeight = _st.height;
	const auto placed = PlaceDropDown(
		origin.y(),
		fieldHeight,
		calculateVisibleRect(),
		_st.popupArrowHeight,
		_st.popupMinHeight);
	_placement = placed.below ? 1 : 0;
	initPopupWidgetMargins();
	return QRect(origin.x(), placed.top, _field->width(), placed.height);
}

// Expects the screen rectangle from calculatePopupRect(). Without a container it is used nearly as
// is; with one, just its size matters and the position comes from the container's distances.
void DropDownWidget::initShowPosition(QRect rect) {
	const auto position = relativePosition();
	const auto container = position.container;
	if (!container) {
		const auto width = (showWidth() > 0) ? showWidth() : rect.width();
		const auto height = (showHeight() > 0) ? showHeight() : rect.height();
		auto top = rect.y();
		if (!_placement && _field) {
			// Above the field: sit on it, not at the top of the screen.
			const auto fieldTop = _field->mapToGlobal(QPoint()).y();
			const auto bottom = fieldTop - _st.popupArrowHeight / 2;
			// With the field at 500, arrow 10 and height 200 the bottom is 495 and the top 295.
			// The maximum keeps a tall popup from rising above the visible top.
			top = std::max(rect.y(), bottom - height);
		}
		// Changing the parent hides a widget in Qt, so it is done just when the parent differs;
		// otherwise a refresh would hide an open popup.
		if (parentWidget() != _field && _field) {
			setParent(_field, Qt::Tool | Qt::FramelessWindowHint);
		}
		setGeometry(rect.x(), top, width, height);
		return;
	}
	const auto inner = container->width() - position.left - position.right;
	// Two set distances stretch the popup between them: in a container 400 wide, 10 and 20 give
	// 370. Otherwise the preferred width applies, or the field's width limited to the inner one.
	const auto width = (position.left > 0 && position.right > 0)
		? inner
		: (showWidth() > 0)
		? showWidth()
		: std::min(rect.width(), inner);
	const auto innerHeight = container->height()
		- position.top
		- position.bottom;
	const auto height = (position.top > 0 && position.bottom > 0)
		? innerHeight
		: (showHeight() > 0)
		? showHeight()
		: std::min(rect.height(), innerHeight);
	auto x = (position.alignment == 1)
		? std::max(container->width() - width - position.right, 0)
		: std::max(position.left, 0);
	auto y = std::max(position.top, 0);

	// Kept inside the visible area, in screen coordinates.
	const auto visible = calculateVisibleRect();
	const auto global = QRect(container->mapToGlobal(QPoint(x, y)), QSize(width, height));
	// The right and bottom of an empty rectangle are -1, so without a known visible area nothing
	// is shifted.
	if (visible.right() > 0 && global.right() > visible.right()) {
		x -= global.right() - visible.right();
	}
	if (visible.bottom() > 0 && global.bottom() > visible.bottom()) {
		y -= global.bottom() - visible.bottom();
	}
	if (parentWidget() != container) {
		setParent(container, Qt::Widget);
	}
	setFixedSize(width, height);
	move(x, y);
}

// The arrow's height is added on the side facing the field: with border 1, padding 8 and arrow 10
// a popup below gets 19 on top and 9 elsewhere. A layout takes the margins itself when there is
// one.
void DropDownWidget::initPopupWidgetMargins() {
	const auto m = _st.popupBorderWidth + _st.popupPadding;
	const auto arrow = _st.popupArrowHeight;
	const auto margins = _placement
		? QMargins(m, m + arrow, m, m)
		: QMargins(m, m, m, m + arrow);
	if (const auto layout = this->layout()) {
		layout->setContentsMargins(margins);
	} else {
		setContentsMargins(margins);
	}
}

// Runs clockwise from the top left corner; each arcTo() sweeps -90 degrees. The half-pixel insets
// put the outline on pixel centres, so a thin border stays sharp and inside the widget.
QPainterPath DropDownWidget::popupPath() {
	const auto W = qreal(width());
	const auto H = qreal(height());
	const auto R = qreal(_st.popupRadius);
	const auto B = qreal(_st.popupArrowHeight);
	const auto A = qreal(_st.popupArrowWidth);
	const auto half = qreal(_st.popupArrowWidth / 2);
	const auto D = 2 * R;
	// Inside a container the tip is left out, but the body still keeps the arrow's strip free,
	// matching the margins.
	const auto arrow = !relativePosition().container;

	auto path = QPainterPath();
	if (_placement) {
		path.moveTo(R, B);
		if (arrow) {
			// With an arrow width of 12 the base spans x 12 to 24 and the tip is at 18. Above the
			// field it is mirrored from the right edge: 188, 182 and 176 in a popup 200 wide.
			path.lineTo(A, B);
			path.lineTo(A + half, 0.5);
			path.lineTo(2 * A, B);
		}
		path.lineTo(W - R, B);
		path.arcTo(W - D - 0.5, B, D, D, 90, -90);
		path.lineTo(W - 0.5, H - R);
		path.arcTo(W - D - 0.5, H - D - 0.5, D, D, 0, -90);
		path.lineTo(R, H - 0.5);
		path.arcTo(0.5, H - D - 0.5, D, D, 270, -90);
		path.lineTo(0.5, B + R);
		path.arcTo(0.5, B, D, D, 180, -90);
	} else {
		path.moveTo(R, 0.5);
		path.lineTo(W - R, 0.5);
		path.arcTo(W - D, 0.5, D, D, 90, -90);
		path.lineTo(W - 0.5, H - R - B);
		path.arcTo(W - D - 0.5, H - D - B, D, D, 0, -90);
		if (arrow) {
			path.lineTo(W - A, H - B);
			path.lineTo(W - A - half, H - 0.5);
			path.lineTo(W - 2 * A, H - B);
		}
		path.lineTo(R, H - B);
		path.arcTo(0.5, H - D - B, D, D, 270, -90);
		path.lineTo(0.5, R);
		path.arcTo(0.5, 0.5, D, D, 180, -90);
	}
	path.closeSubpath();
	return path;
}

void DropDownWidget::paintPopupBackground(QPainter &p) {
	const auto path = popupPath();
	auto pen = QPen(_st.popupBorderFg->c);
	pen.setWidth(_st.popupBorderWidth);
	pen.setStyle(Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	p.setBrush(_st.popupBg->b);
	p.drawPath(path);
}

// Installed on the application, so it sees events of other objects too and must pass them on. A
// free popup doesn't follow the main window, hence the close.
bool DropDownWidget::eventFilter(QObject *watched, QEvent *event) {
	if (event->type() == QEvent::Move) {
		const auto host = CurrentPopupHost();
		if (host && host->isMainWindow(watched)) {
			close();
		}
	}
	return QWidget::eventFilter(watched, event);
}

// Focus moves to the popup while the mouse is over it; leaveEvent() hands it back to the field
// before reporting the leave.
void DropDownWidget::enterEvent(QEvent *e) {
	setFocus(Qt::OtherFocusReason);
	if (_field) {
		_field->clearFocus();
	}
	QWidget::enterEvent(e);
}

void DropDownWidget::leaveEvent(QEvent *e) {
	clearFocus();
	if (const auto field = _field.data()) {
		field->setFocus(Qt::OtherFocusReason);
		field->popupLeft();
	}
	QWidget::leaveEvent(e);
}

void DropDownWidget::paintEvent(QPaintEvent *e) {
	{
		// The inner scope ends this painter before the base class handler runs.
		auto p = QPainter(this);
		p.setRenderHint(QPainter::Antialiasing);
		paintPopupBackground(p);
	}
	QWidget::paintEvent(e);
}

// Reached by close() but not by hide(), after which the filter stays installed; _filtering records
// that for the next show and for the destructor.
void DropDownWidget::closeEvent(QCloseEvent *e) {
	if (_filtering) {
		qApp->removeEventFilter(this);
		_filtering = false;
	}
	if (const auto field = _field.data()) {
		field->popupClosed();
	}
	QWidget::closeEvent(e);
}

void DropDownWidget::showEvent(QShowEvent *e) {
	if (!_filtering) {
		qApp->installEventFilter(this);
		_filtering = true;
	}
	if (const auto field = _field.data()) {
		field->popupOpened();
	}
	updateMask();
	QWidget::showEvent(e);
}

void DropDownWidget::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// A size set while hidden gets its mask in showEvent().
	if (isVisible()) {
		updateMask();
	}
}

void DropDownWidget::updateMask() {
	ApplyWindowShape(this, popupPath());
}

} // namespace Ui
