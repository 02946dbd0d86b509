/*
 * Lays out a window around a title widget and a body, and passes drags on the title to the window
 * system. The helper creates both widgets, then init() subscribes to the window's size, state and
 * visibility, so that later calls such as setNativeFrame() only change a property and the
 * subscriptions redo the layout, the frameless flag and the extents. A press on the title's free
 * area is remembered until a mouse move turns it into a window move. resizeArea() is the one
 * source of the border width that layout, cursor, painting and extents use.
 */
#include "ui/platform/ui_linux_window.h"

#include "rpl/combine.h"
#include "styles/style_widgets.h"
#include "ui/platform/ui_linux_xcb.h"
#include "ui/platform/ui_platform_menu_bar.h"
#include "ui/platform/ui_platform_utility.h"
#include "ui/style/style_basic.h"
#include "ui/style/style_core.h"
#include "ui/ui_utility.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

namespace Ui::Platform {
namespace {

std::function<void()> &HotplugStart() {
	static auto result = std::function<void()>();
	return result;
}

std::function<bool(gsl::not_null<QWindow*>)> &SystemMoveStarter() {
	static auto result = std::function<bool(gsl::not_null<QWindow*>)>();
	return result;
}

bool StartSystemMove(gsl::not_null<QWindow*> window) {
	if (const auto &starter = SystemMoveStarter()) {
		return starter(window);
	}
	return window->startSystemMove();
}

[[nodiscard]] Qt::CursorShape CursorForEdges(Qt::Edges edges) {
	const auto left = (edges & Qt::LeftEdge) != 0;
	const auto right = (edges & Qt::RightEdge) != 0;
	const auto top = (edges & Qt::TopEdge) != 0;
	const auto bottom = (edges & Qt::BottomEdge) != 0;
	if ((left && top) || (right && bottom)) {
		return Qt::SizeFDiagCursor;
	} else if ((right && top) || (left && bottom)) {
		return Qt::SizeBDiagCursor;
	} else if (left || right) {
		return Qt::SizeHorCursor;
	} else if (top || bottom) {
		return Qt::SizeVerCursor;
	}
	return Qt::ArrowCursor;
}

} // namespace

void SetHotplugStart(std::function<void()> start) {
	HotplugStart() = std::move(start);
}

namespace details {

void SetSystemMoveStarter(std::function<bool(gsl::not_null<QWindow*>)> start) {
	SystemMoveStarter() = std::move(start);
}

} // namespace details

TitleWidget::TitleWidget(gsl::not_null<RpWidget*> parent)
: RpWidget(parent)
, _controls(this, st::defaultWindowTitle)
, _menuBar(new MenuBar(this)) {
	// Qt does not clear the background under this attribute, so paintEvent() must fill the whole
	// exposed rectangle.
	setAttribute(Qt::WA_OpaquePaintEvent);

	parent->widthValue(
	) | rpl::start_with_next([=, this](int width) {
		refreshGeometryWithWidth(width);
	}, lifetime());
}

TitleWidget::~TitleWidget() = default;

void TitleWidget::setText(const QString &text) {
	window()->setWindowTitle(text);
}

void TitleWidget::setStyle(const style::WindowTitle &st) {
	_controls.setStyle(st);
	refreshGeometryWithWidth(window()->width());
}

const style::WindowTitle &TitleWidget::st() const {
	return *_controls.st();
}

void TitleWidget::setResizeEnabled(bool enabled) {
	_controls.setResizeEnabled(enabled);
}

void TitleWidget::updateMenuBar(Graphics::View *view) {
	_menuBar->updateActions(view);
}

MenuBar *TitleWidget::menuBar() const {
	return _menuBar.data();
}

HitTestResult TitleWidget::hitTest(QPoint point) const {
	// The menu bar wins over the buttons and both win over the caption, so only what neither
	// claims can start a drag.
	if (!_menuBar->isHidden() && _menuBar->geometry().contains(point)) {
		return HitTestResult::Client;
	} else if (const auto result = _controls.hitTest(point, 0);
			result != HitTestResult::None) {
		return result;
	}
	return HitTestResult::Caption;
}

void TitleWidget::refreshGeometryWithWidth(int width) {
	// The height is set first, as the menu bar is centred in it: a title 32 high and a bar 22 high
	// give y = 5. The font comes before sizeHint(), which measures with it.
	setGeometry(0, 0, width, st().height);
	_menuBar->setFont(st::normalFont);
	_menuBar->setFixedSize(_menuBar->sizeHint());
	_menuBar->move(
		st::defaultWindowTitle.menuLeft,
		(height() - _menuBar->height()) / 2);
	update();
}

void TitleWidget::paintEvent(QPaintEvent *e) {
	auto p = QPainter(this);
	const auto active = window()->isActiveWindow();
	p.fillRect(e->rect(), active ? st().bgActive->b : st().bg->b);
	st::titleLogo.image.paint(p, st::titleLogo.position, width());
}

void TitleWidget::mousePressEvent(QMouseEvent *e) {
	if (e->button() == Qt::LeftButton) {
		_mousePressed = true;
		// Where the press began decides the drag: one begun on a button or the menu bar never
		// moves the window, even when it passes over the caption.
		_dragCandidate = (hitTest(e->pos()) == HitTestResult::Caption);
	} else if (e->button() == Qt::RightButton
		&& hitTest(e->pos()) == HitTestResult::Caption) {
		ShowWindowMenu(window(), mapTo(window(), e->pos()));
	}
}

void TitleWidget::mouseReleaseEvent(QMouseEvent *e) {
	if (e->button() == Qt::LeftButton) {
		_mousePressed = false;
		_dragCandidate = false;
	}
}

void TitleWidget::mouseMoveEvent(QMouseEvent *e) {
	Q_UNUSED(e);
	if (!_mousePressed || !_dragCandidate) {
		return;
	} else if (const auto handle = window()->windowHandle()) {
		// Cleared before the move starts, so one press starts one move at most; the window system
		// takes the pointer over and the release may not arrive here.
		_mousePressed = false;
		StartSystemMove(handle);
	}
}

void TitleWidget::mouseDoubleClickEvent(QMouseEvent *e) {
	if (e->button() != Qt::LeftButton
		|| hitTest(e->pos()) != HitTestResult::Caption) {
		return;
	}
	const auto top = window();
	// Equal minimum and maximum sizes mean a fixed window, as setFixedSize() leaves it, which must
	// not be maximized.
	if (top->minimumSize() == top->maximumSize()) {
		return;
	}
	top->setWindowState(top->windowState() ^ Qt::WindowMaximized);
}

WindowHelper::WindowHelper(gsl::not_null<RpWidget*> window)
: BasicWindowHelper(window)
, _title(new TitleWidget(window))
, _body(new RpWidget(window)) {
	init();
	if (const auto &start = HotplugStart()) {
		start();
	}
}

WindowHelper::~WindowHelper() {
	qApp->removeEventFilter(this);
}

gsl::not_null<RpWidget*> WindowHelper::body() {
	return _body;
}

QMargins WindowHelper::frameMargins() {
	return _title->isHidden()
		? nativeFrameMargins()
		: QMargins(0, _title->height(), 0, 0);
}

void WindowHelper::setTitle(const QString &title) {
	_title->setText(title);
	window()->setWindowTitle(title);
}

void WindowHelper::setTitleStyle(const style::WindowTitle &st) {
	const auto area = resizeArea();
	// setStyle() lays the title out across the full window width, so the geometry inside the
	// resize area is applied afterwards.
	_title->setStyle(st);
	_title->setGeometry(
		area.left(),
		area.top(),
		window()->width() - area.left() - area.right(),
		st.height);
}

void WindowHelper::setNativeFrame(bool enabled) {
	// Showing or hiding the title is the whole switch: init()'s subscriptions then move the body
	// and set or clear the frameless flag.
	_title->setVisible(!enabled);
}

void WindowHelper::setMinimumSize(QSize size) {
	// Sizes given to the helper are the body's: 800 x 600 under a visible title 32 high makes the
	// window at least 800 x 632. The title height is read now, not followed later.
	const auto padding = bodyPadding();
	window()->setMinimumSize(size.grownBy(padding));
}

void WindowHelper::setFixedSize(QSize size) {
	const auto padding = bodyPadding();
	window()->setFixedSize(size.grownBy(padding));
	_title->setResizeEnabled(false);
}

void WindowHelper::setGeometry(QRect rect) {
	// The rectangle is the body's as well, so the top edge moves up: y = 100 and height 600 become
	// y = 68 and height 632 with a title 32 high.
	window()->setGeometry(rect.marginsAdded(bodyPadding()));
}

void WindowHelper::updateTitleMenuBar(Graphics::View *view) {
	_title->updateMenuBar(view);
}

void WindowHelper::init() {
	if (WindowExtentsSupported()) {
		// Set ahead of createWinId(), since the native window chooses its surface format, alpha
		// included, when it is created.
		window()->setAttribute(Qt::WA_TranslucentBackground);
	}
	window()->createWinId();
	_title->show();

	style::PaletteChanged(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		Ui::ForceFullRepaint(window());
	}, window()->lifetime());

	rpl::combine(
		window()->widthValue(),
		_windowState.value(),
		_title->shownValue(),
		TitleControlsLayoutValue()
	) | rpl::start_with_next([=, this](const auto &values) {
		// The state and the controls layout are not read; they are combined in only so that their
		// changes run this again.
		const auto width = std::get<0>(values);
		const auto shown = std::get<2>(values);
		const auto area = resizeArea();
		_title->setGeometry(
			area.left(),
			area.top(),
			width - area.left() - area.right(),
			shown ? _title->st().height : 0);
	}, _title->lifetime());

	rpl::combine(
		window()->sizeValue(),
		_windowState.value(),
		_title->heightValue(),
		_title->shownValue(),
		TitleControlsLayoutValue()
	) | rpl::start_with_next([=, this](const auto &values) {
		const auto size = std::get<0>(values);
		const auto titleHeight = std::get<2>(values);
		const auto shown = std::get<3>(values);
		const auto area = resizeArea();
		// A window 800 x 600 with a title 32 high and no resize area gives the body (0, 32, 800,
		// 568); a hidden title gives it the full height.
		const auto top = area.top() + (shown ? titleHeight : 0);
		_body->setGeometry(
			area.left(),
			top,
			size.width() - area.left() - area.right(),
			size.height() - area.bottom() - top);
	}, _body->lifetime());

	window()->paintRequest(
	) | rpl::start_with_next([=, this](QRect) {
		if (!hasShadow() && !resizeArea().isNull()) {
			auto p = QPainter(window());
			paintBorders(p);
		}
	}, window()->lifetime());

	rpl::combine(
		window()->shownValue(),
		_title->shownValue(),
		_windowState.value()
	) | rpl::start_with_next([=, this](const auto &values) {
		const auto titleShown = std::get<1>(values);
		if (const auto handle = window()->windowHandle()) {
			handle->setFlag(Qt::FramelessWindowHint, titleShown);
		}
		updateWindowExtents();
	}, window()->lifetime());

	window()->events(
	) | rpl::start_with_next([=, this](gsl::not_null<QEvent*> e) {
		switch (e->type()) {
		case QEvent::MouseButtonPress: {
			const auto mouse = static_cast<QMouseEvent*>(e.get());
			const auto edges = edgesFromPos(mouse->windowPos().toPoint());
			if (mouse->button() == Qt::LeftButton && edges) {
				if (const auto handle = window()->windowHandle()) {
					handle->startSystemResize(edges);
				}
			}
		} break;
		case QEvent::WindowStateChange:
			_windowState = window()->windowState();
			break;
		case QEvent::Show:
			// The position is checked once per show: this flag waits for the next paint, which
			// takes and clears it.
			_positionSyncPending = true;
			break;
		case QEvent::Paint:
			// Painted means mapped, and placed by the window manager.
			if (base::take(_positionSyncPending)) {
				if (const auto handle = window()->windowHandle()) {
					details::SyncWindowPosition(handle);
				}
			}
			break;
		case QEvent::ActivationChange:
			// The title's background and buttons follow the activation.
			_title->update();
			break;
		default:
			break;
		}
	}, window()->lifetime());

	qApp->installEventFilter(this);
}

bool WindowHelper::eventFilter(QObject *watched, QEvent *event) {
	// Installed on the application, this sees the events of all its objects, so the type is
	// checked before the cast and other windows are passed over.
	if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
		const auto widget = static_cast<QWidget*>(watched);
		if (widget->window() == window()) {
			const auto mouse = static_cast<QMouseEvent*>(event);
			// A held button means a press or a drag in progress, during which the cursor is left
			// alone.
			if (mouse->buttons() == Qt::NoButton) {
				// Without a resize area no point is on an edge.
				updateCursor(resizeArea().isNull()
					? Qt::Edges()
					: edgesFromPos(window()->mapFromGlobal(mouse->globalPos())));
			}
		}
	}
	// The base returns false, so the event still reaches its receiver.
	return QObject::eventFilter(watched, event);
}

int WindowHelper::titleHeight() const {
	return _title->isHidden() ? 0 : _title->height();
}

QMargins WindowHelper::bodyPadding() const {
	const auto area = resizeArea();
	return QMargins(
		area.left(),
		area.top() + titleHeight(),
		area.right(),
		area.bottom());
}

QMargins WindowHelper::resizeArea() const {
	// The window is resized by the window system only.
	return QMargins();
}

bool WindowHelper::hasShadow() const {
	return WindowExtentsSupported() && TranslucentWindowsSupported();
}

void WindowHelper::updateWindowExtents() {
	if (hasShadow() && !_title->isHidden()) {
		SetWindowExtents(window(), resizeArea());
		// Records that extents were set, so that they are unset once, and not at all when none
		// were set before.
		_extentsSet = true;
	} else if (_extentsSet) {
		UnsetWindowExtents(window());
		_extentsSet = false;
	}
}

Qt::Edges WindowHelper::edgesFromPos(const QPoint &pos) const {
	const auto area = resizeArea();
	if (area.isNull()) {
		return Qt::Edges();
	}
	auto result = Qt::Edges();
	// Left is preferred to right and top to bottom, so opposite edges are never reported together.
	// With a border of 10 in a window 800 wide, x = 10 is left and x = 790 is right.
	if (pos.x() <= area.left()) {
		result |= Qt::LeftEdge;
	} else if (pos.x() >= window()->width() - area.right()) {
		result |= Qt::RightEdge;
	}
	if (pos.y() <= area.top()) {
		result |= Qt::TopEdge;
	} else if (pos.y() >= window()->height() - area.bottom()) {
		result |= Qt::BottomEdge;
	}
	return result;
}

void WindowHelper::updateCursor(Qt::Edges edges) {
	const auto shape = CursorForEdges(edges);
	const auto target = window();
	if (!target->testAttribute(Qt::WA_SetCursor)
		|| target->cursor().shape() != shape) {
		target->setCursor(shape);
	}
}

void WindowHelper::paintBorders(QPainter &p) {
	const auto area = resizeArea();
	const auto color = _title->st().bg->b;
	const auto width = window()->width();
	const auto height = window()->height();
	p.fillRect(0, 0, area.left(), height, color);
	p.fillRect(width - area.right(), 0, area.right(), height, color);
	p.fillRect(0, 0, width, area.top(), color);
	p.fillRect(0, height - area.bottom(), width, area.bottom(), color);
}

std::unique_ptr<BasicWindowHelper> CreateSpecialWindowHelper(
		gsl::not_null<RpWidget*> window) {
	return std::make_unique<WindowHelper>(window);
}

} // namespace Ui::Platform
