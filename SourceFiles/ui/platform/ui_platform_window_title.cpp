/*
 * Builds the minimize, maximize and close buttons of a window title, places them and keeps their
 * icons in step with the window. TitleControls owns the buttons, while the factory that made them
 * keeps weak pointers for changing their icons. The parent's width, a layout event or a resize
 * switch leads to a new placement, which passes the layout through PlacedControls. The maximized
 * state comes from the native window's signal and the active state is checked when the close
 * button paints; both end in updateButtonsState. Clicks only request a window state, and the icons
 * follow once the signal reports it.
 */
#include "ui/platform/ui_platform_window_title.h"

#include "base/event_filter.h"
#include "rpl/combine.h"
#include "rpl/event_stream.h"
#include "rpl/single.h"
#include "rpl/then.h"
#include "styles/style_widgets.h"
#include "ui/style/style_core.h"
#include "ui/widgets/icon_button.h"

#include <QtGui/QWindow>

#include <algorithm>

namespace Ui::Platform {
namespace {

rpl::event_stream<TitleControls::Layout> &LayoutChanges() {
	// One stream for the whole program, created on first use, so notifier and subscribers meet
	// whatever the order in which they start.
	static auto result = rpl::event_stream<TitleControls::Layout>();
	return result;
}

[[nodiscard]] bool Has(
		const std::vector<TitleControl> &list,
		TitleControl control) {
	return std::find(list.begin(), list.end(), control) != list.end();
}

// Appends the controls of `from` that `to` does not hold yet.
void MoveAll(std::vector<TitleControl> &from, std::vector<TitleControl> &to) {
	// The two lists must be different objects: appending to the list being iterated could
	// invalidate the loop's iterators.
	for (const auto control : from) {
		if (!Has(to, control)) {
			to.push_back(control);
		}
	}
	from.clear();
}

[[nodiscard]] std::vector<TitleControl> Distinct(
		const std::vector<TitleControl> &list) {
	auto result = std::vector<TitleControl>();
	for (const auto control : list) {
		if (!Has(result, control)) {
			result.push_back(control);
		}
	}
	return result;
}

} // namespace

TitleControls::Layout TitleControlsLayout() {
	return {
		.left = {},
		.right = {
			TitleControl::Minimize,
			TitleControl::Maximize,
			TitleControl::Close,
		},
	};
}

rpl::producer<TitleControls::Layout> TitleControlsLayoutValue() {
	// The first layout is read when this function is called, not when a consumer subscribes.
	return rpl::single(TitleControlsLayout())
		| rpl::then(TitleControlsLayoutChanged());
}

rpl::producer<TitleControls::Layout> TitleControlsLayoutChanged() {
	return LayoutChanges().events();
}

void NotifyTitleControlsLayoutChanged() {
	LayoutChanges().fire(TitleControlsLayout());
}

namespace details {

TitleControls::Layout PlacedControls(
		TitleControls::Layout layout,
		bool resizeEnabled) {
	auto &left = layout.left;
	auto &right = layout.right;
	// The side that holds close takes the controls of the other: left {Close} with right
	// {Minimize, Maximize} becomes left {Close, Minimize, Maximize} and an empty right. Without
	// close the longer side wins, and a tie goes to the right.
	if (Has(left, TitleControl::Close)) {
		MoveAll(right, left);
	} else if (Has(right, TitleControl::Close)) {
		MoveAll(left, right);
	} else if (right.size() < left.size()) {
		MoveAll(right, left);
	} else {
		MoveAll(left, right);
	}
	// Maximize is dropped after the side is chosen, so switching resizing does not move the
	// buttons to the other side.
	if (!resizeEnabled) {
		const auto maximize = [](TitleControl control) {
			return control == TitleControl::Maximize;
		};
		left.erase(std::remove_if(left.begin(), left.end(), maximize), left.end());
		right.erase(std::remove_if(right.begin(), right.end(), maximize), right.end());
	}
	// Placement counts from the edge inwards, so the right side is turned round: {Minimize,
	// Maximize, Close} becomes {Close, Maximize, Minimize}. Removing duplicates after that keeps
	// the copy nearest to the edge.
	std::reverse(right.begin(), right.end());
	return { .left = Distinct(left), .right = Distinct(right) };
}

} // namespace details

object_ptr<AbstractButton> IconTitleButtons::create(
		gsl::not_null<QWidget*> parent,
		TitleControl control,
		const style::WindowTitle &st) {
	const auto make = [&](QPointer<IconButtonOld> &my, const style::IconButtonOld &st) {
		// Each control can be created once per factory, since a second button would replace the
		// pointer through which updateState reaches the first. Ownership goes to the caller.
		Assert(!my);
		auto result = object_ptr<IconButtonOld>(new IconButtonOld(parent, st));
		my = result.data();
		return object_ptr<AbstractButton>(std::move(result));
	};
	switch (control) {
	case TitleControl::Minimize: return make(_minimize, st.minimize);
	case TitleControl::Maximize: return make(_maximizeRestore, st.maximize);
	case TitleControl::Close: return make(_close, st.close);
	}
	Unexpected("Control in IconTitleButtons::create.");
}

void IconTitleButtons::updateState(
		bool active,
		bool maximized,
		const style::WindowTitle &st) {
	// The buttons are owned elsewhere; a QPointer reads null before creation and after the button
	// is destroyed.
	if (_minimize) {
		if (active) {
			_minimize->setIconOverride(
				&st.minimizeIconActive,
				&st.minimizeIconActiveHover);
		} else {
			_minimize->setIconOverride(nullptr, nullptr);
		}
	}
	if (_maximizeRestore) {
		// The button was created with the maximize style, so the restore icon needs an override in
		// an inactive window too.
		if (maximized) {
			_maximizeRestore->setIconOverride(
				active ? &st.restoreIconActive : &st.restoreIcon,
				active ? &st.restoreIconActiveHover : &st.restoreIconHover);
		} else if (active) {
			_maximizeRestore->setIconOverride(
				&st.maximizeIconActive,
				&st.maximizeIconActiveHover);
		} else {
			_maximizeRestore->setIconOverride(nullptr, nullptr);
		}
	}
	if (_close) {
		if (active) {
			_close->setIconOverride(
				&st.closeIconActive,
				&st.closeIconActiveHover);
		} else {
			_close->setIconOverride(nullptr, nullptr);
		}
	}
}

void IconTitleButtons::notifySynteticOver(TitleControl control, bool over) {
	Q_UNUSED(control);
	Q_UNUSED(over);
}

TitleControls::TitleControls(
	gsl::not_null<RpWidget*> parent,
	const style::WindowTitle &st,
	std::function<void(bool maximized)> maximize)
: TitleControls(
	parent,
	st,
	std::make_unique<IconTitleButtons>(),
	std::move(maximize)) {
}

// _buttons is declared before the three button members, so it is ready when their initializers
// call create(). Full screen counts as maximized, as in handleWindowStateChanged.
TitleControls::TitleControls(
	gsl::not_null<RpWidget*> parent,
	const style::WindowTitle &st,
	std::unique_ptr<AbstractTitleButtons> buttons,
	std::function<void(bool maximized)> maximize)
: _st(&st)
, _buttons(std::move(buttons))
, _minimize(_buttons->create(parent, TitleControl::Minimize, st))
, _maximizeRestore(_buttons->create(parent, TitleControl::Maximize, st))
, _close(_buttons->create(parent, TitleControl::Close, st))
, _maximized(parent->windowState()
	& (Qt::WindowMaximized | Qt::WindowFullScreen))
, _activeState(parent->isActiveWindow()) {
	// The close button is mandatory because parent() and window() are derived from it; the other
	// two may be null.
	Expects(_close != nullptr);

	init(parent, std::move(maximize));

	_close->paintRequest(
	) | rpl::start_with_next([=, this](QRect) {
		const auto active = window()->isActiveWindow();
		// Comparing with the stored state means that repaints without an activation change leave
		// the icons alone.
		if (_activeState != active) {
			_activeState = active;
			updateButtonsState();
		}
	}, _lifetime);
}

TitleControls::~TitleControls() {
	// The connection has no context object and its lambda holds this, so it must be cut by hand.
	// The filter's lambda holds this as well, so the filter is deleted at once; deleteLater()
	// would leave it active for a while after this object is gone.
	QObject::disconnect(_stateConnection);
	if (_winIdFilter) {
		delete _winIdFilter.data();
	}
}

void TitleControls::init(
		gsl::not_null<RpWidget*> parent,
		std::function<void(bool maximized)> maximize) {
	// A click may close the window and with it the title and its buttons.
	const auto guarded = [](AbstractButton *button, auto action) {
		button->assignClickCallback([=, weak = QPointer<AbstractButton>(button)] {
			action();
			if (weak) {
				weak->clearState();
			}
		});
		button->setPointerCursor(false);
	};
	if (_minimize) {
		guarded(_minimize.data(), [=, this] {
			// Adding the flag keeps the others, so a maximized window is still maximized when it
			// comes back.
			window()->setWindowState(
				window()->windowState() | Qt::WindowMinimized);
		});
	}
	if (_maximizeRestore) {
		guarded(_maximizeRestore.data(), [=, this] {
			// The callback receives the wanted state, not the current one: false for a maximized
			// window. Without a callback, a full-screen window also goes back to the normal state,
			// because it counts as maximized.
			if (maximize) {
				maximize(!_maximized);
			} else {
				window()->setWindowState(_maximized
					? Qt::WindowNoState
					: Qt::WindowMaximized);
			}
		});
	}
	_close->setObjectName("window_close_button");
	guarded(_close.data(), [=, this] {
		window()->close();
	});

	rpl::combine(
		parent->widthValue(),
		TitleControlsLayoutValue()
	) | rpl::start_with_next([=, this](const auto &) {
		// The fired values serve as a signal only; the placement reads the width and the layout
		// itself.
		updateControlsPosition();
	}, _lifetime);

	subscribeToStateChanges();

	_activeState = parent->isActiveWindow();
	// Later updates run on a change of state or style, so the new buttons must get their first
	// icons here.
	updateButtonsState();
}

void TitleControls::subscribeToStateChanges() {
	if (window()->windowHandle()) {
		connectToNativeWindow();
		return;
	}
	// The native window comes later: wait for it once.
	_winIdFilter = base::install_event_filter(
		window(),
		[=, this](gsl::not_null<QEvent*> e) {
			// The id also changes when the native window is destroyed, so the handle is checked
			// before connecting to it.
			if (e->type() == QEvent::WinIdChange && window()->windowHandle()) {
				connectToNativeWindow();
				if (const auto filter = base::take(_winIdFilter)) {
					// This runs inside the filter's own callback, so the filter must not be
					// deleted on the spot.
					filter->deleteLater();
				}
			}
			return base::EventFilterResult::Continue;
		}).get();
}

void TitleControls::connectToNativeWindow() {
	// Dropping the earlier connection first keeps at most one alive; with none made yet this does
	// nothing.
	QObject::disconnect(_stateConnection);
	_stateConnection = QObject::connect(
		window()->windowHandle(),
		&QWindow::windowStateChanged,
		[=, this](Qt::WindowState state) { handleWindowStateChanged(state); });
}

void TitleControls::handleWindowStateChanged(Qt::WindowState state) {
	// Minimizing leaves _maximized as it was, so a window going from maximized to minimized and
	// back needs no icon change.
	if (state == Qt::WindowMinimized) {
		return;
	}
	const auto maximized = (state == Qt::WindowMaximized)
		|| (state == Qt::WindowFullScreen);
	if (_maximized != maximized) {
		_maximized = maximized;
		updateButtonsState();
	}
}

void TitleControls::updateButtonsState() {
	_buttons->updateState(_activeState, _maximized, *_st);
}

void TitleControls::setStyle(const style::WindowTitle &st) {
	// Only the address is kept, so the style must outlive these controls.
	_st = &st;
	updateButtonsState();
}

void TitleControls::setResizeEnabled(bool enabled) {
	_resizeEnabled = enabled;
	updateControlsPosition();
}

AbstractButton *TitleControls::controlWidget(TitleControl control) const {
	switch (control) {
	case TitleControl::Minimize: return _minimize.data();
	case TitleControl::Maximize: return _maximizeRestore.data();
	case TitleControl::Close: return _close.data();
	}
	return nullptr;
}

QWidget *TitleControls::parent() const {
	return _close->parentWidget();
}

QWidget *TitleControls::window() const {
	return _close->window();
}

void TitleControls::updateControlsPosition() {
	const auto placed = details::PlacedControls(
		TitleControlsLayout(),
		_resizeEnabled);
	for (const auto control : {
			TitleControl::Minimize,
			TitleControl::Maximize,
			TitleControl::Close }) {
		if (const auto button = controlWidget(control)) {
			// A control on neither side, such as maximize while resizing is off, is hidden here,
			// because the placement below skips it and would leave it at its old position.
			button->setVisible(Has(placed.left, control)
				|| Has(placed.right, control));
		}
	}
	updateControlsPositionBySide(placed.left, false);
	updateControlsPositionBySide(placed.right, true);
}

void TitleControls::updateControlsPositionBySide(
		const std::vector<TitleControl> &controls,
		bool right) {
	const auto outer = parent()->width();
	const auto rtl = style::RightToLeft();
	auto position = 0;
	for (const auto control : controls) {
		const auto button = controlWidget(control);
		if (!button) {
			continue;
		}
		const auto m = button->getMargins();
		const auto w = button->width();
		const auto h = button->height();
		// In a parent 800 wide, three right-side buttons of width 40 without margins get x = 760,
		// 720 and 680, or 0, 40 and 80 in a right-to-left layout. A margin is pushed out past the
		// edge: with a right margin of 5, the first button moves from 760 to 765.
		if (right) {
			const auto y = (_st->height - h) / 2 - m.top();
			const auto x = rtl
				? (position - m.right())
				: (outer - (position - m.right()) - w);
			button->move(x, y);
		} else {
			const auto y = -m.top();
			const auto x = rtl
				? (outer - (position - m.left()) - w)
				: (position - m.left());
			button->move(x, y);
		}
		position += w;
	}
}

HitTestResult TitleControls::hitTest(QPoint point, int extra) const {
	const auto test = [&](const object_ptr<AbstractButton> &button, bool close) {
		if (!button) {
			return false;
		}
		const auto side = close ? extra : 0;
		return button->geometry().marginsAdded(
			QMargins(side, extra, side, 0)).contains(point);
	};
	// The close button is tested last because its widened area overlaps its neighbour. With extra
	// = 8 and close spanning x 760 to 799, it accepts 752 to 807, but a point at 755 on a maximize
	// button spanning 720 to 759 still counts as maximize.
	if (test(_minimize, false)) {
		return HitTestResult::Minimize;
	} else if (test(_maximizeRestore, false)) {
		return HitTestResult::MaximizeRestore;
	} else if (test(_close, true)) {
		return HitTestResult::Close;
	}
	return HitTestResult::None;
}

} // namespace Ui::Platform
