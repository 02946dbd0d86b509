#include "ui/widgets/abstract_button.h"

#include "ui/widgets/button_group.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>

namespace Ui {

AbstractButton::AbstractButton(QWidget *parent) : RpWidget(parent) {
	[[maybe_unused]] static const auto registered
		= qRegisterMetaType<Ui::AbstractButton*>();
	setAttribute(Qt::WA_MouseTracking);

	shownValue(
	) | rpl::filter([](bool shown) {
		return !shown;
	}) | rpl::start_with_next([this](bool) {
		clearState();
	}, lifetime());
}

void AbstractButton::enterEventHook(QEnterEvent *e) {
	checkIfOver(mapFromGlobal(QCursor::pos()));
	RpWidget::enterEventHook(e);
}

void AbstractButton::leaveEventHook(QEvent *e) {
	if (isDown()) {
		return;
	}
	setOver(false, StateChangeSource::ByHover);
	RpWidget::leaveEventHook(e);
}

void AbstractButton::checkIfOver(QPoint localPosition) {
	const auto over = rect().marginsRemoved(getMargins()).contains(
		localPosition);
	setOver(over, StateChangeSource::ByHover);
}

void AbstractButton::mousePressEvent(QMouseEvent *e) {
	checkIfOver(e->pos());
	if (isOver() && !isDisabled()) {
		if (setDown(
				true,
				StateChangeSource::ByPress,
				e->modifiers(),
				e->button())) {
			e->accept();
			return;
		}
	}
	e->ignore();
}

void AbstractButton::mouseMoveEvent(QMouseEvent *e) {
	checkIfOver(e->pos());
}

void AbstractButton::mouseReleaseEvent(QMouseEvent *e) {
	if (!isDisabled()
		&& setDown(
			false,
			StateChangeSource::ByPress,
			e->modifiers(),
			e->button())) {
		e->accept();
		return;
	}
	e->ignore();
}

void AbstractButton::setOver(bool over, StateChangeSource source) {
	if (isOver() == over) {
		return;
	}
	const auto was = _state;
	if (over) {
		_state |= StateFlag::Over;
	} else {
		_state &= ~State(StateFlag::Over);
	}
	onStateChanged(was, source);
	updateCursor();
	update();

	if (_longClickMode && isDown()) {
		if (over) {
			startLongClicked(_repeatModifiers, _repeatButton);
		} else {
			stopLongClicked();
		}
	}
}

bool AbstractButton::setDown(
		bool down,
		StateChangeSource source,
		Qt::KeyboardModifiers modifiers,
		Qt::MouseButton button) {
	if (isDisabled()) {
		return false;
	}
	const auto weak = QPointer<AbstractButton>(this);
	if (down) {
		if (isDown()) {
			return false;
		} else if (button != Qt::LeftButton && !_acceptBoth) {
			return false;
		}
		const auto was = _state;
		_state |= StateFlag::Down;
		onStateChanged(was, source);
		if (!weak) {
			return true;
		}
		update();
		if (_longClickMode) {
			_repeatFired = false;
			startLongClicked(modifiers, button);
		}
		return true;
	}
	if (!isDown()) {
		return false;
	}
	const auto was = _state;
	_state &= ~State(StateFlag::Down);
	onStateChanged(was, source);
	if (!weak) {
		return true;
	}
	update();

	const auto longClickMode = _longClickMode;
	const auto repeatFired = _repeatFired;
	if (longClickMode) {
		stopLongClicked();
	}
	_repeatFired = false;
	if ((was & StateFlag::Over) && !(longClickMode && repeatFired)) {
		clicked(modifiers, button);
	}
	if (weak && longClickMode && repeatFired) {
		notifyRepeatFinished();
	}
	return true;
}

void AbstractButton::clicked(
		Qt::KeyboardModifiers modifiers,
		Qt::MouseButton button) {
	_modifiers = modifiers;
	const auto weak = QPointer<AbstractButton>(this);
	if (button == Qt::LeftButton) {
		Q_EMIT buttonClicked(this);
		if (!weak) {
			return;
		}
		if (const auto callback = _clickCallback) {
			callback();
		}
	}
	if (weak) {
		_clicks.fire_copy(button);
	}
}

void AbstractButton::longClicked(
		Qt::KeyboardModifiers modifiers,
		Qt::MouseButton button) {
	_modifiers = modifiers;
	const auto weak = QPointer<AbstractButton>(this);
	if (button == Qt::LeftButton) {
		if (const auto callback = _longClickCallback) {
			callback();
		}
	}
	if (weak) {
		_longClicks.fire_copy(button);
	}
}

void AbstractButton::updateCursor() {
	const auto wanted = _pointerCursor && isOver();
	if (_cursorIsPointer == wanted) {
		return;
	}
	_cursorIsPointer = wanted;
	setCursor((wanted && !_disabledRequested)
		? Qt::PointingHandCursor
		: Qt::ArrowCursor);
}

void AbstractButton::setPointerCursor(bool enable) {
	if (_pointerCursor != enable) {
		_pointerCursor = enable;
		updateCursor();
	}
}

void AbstractButton::setAcceptBoth(bool acceptBoth) {
	_acceptBoth = acceptBoth;
}

bool AbstractButton::repeatRunning() const {
	return _longClickMode && _repeatFired && isDown();
}

bool AbstractButton::canRepeat() const {
	return _longClickMode && isDown() && !isDisabled() && isOver();
}

void AbstractButton::setDisabled(bool disabled) {
	_disabledRequested = disabled;
	const auto was = _state;
	if (disabled) {
		if (isDisabled()) {
			return;
		}
		const auto repeating = repeatRunning();
		_state |= StateFlag::Disabled;
		stopLongClicked();
		_repeatFired = false;
		onStateChanged(was, StateChangeSource::ByUser);
		update();
		if (repeating) {
			notifyRepeatFinished();
		}
	} else {
		if (!isDisabled()) {
			return;
		}
		_state &= ~State(StateFlag::Disabled);
		onStateChanged(was, StateChangeSource::ByUser);
		update();
	}
}

void AbstractButton::clearState() {
	const auto repeating = repeatRunning();
	const auto was = _state;
	// A disabled button stays disabled through hiding and showing.
	_state = (was & StateFlag::Disabled);
	stopLongClicked();
	_repeatFired = false;
	onStateChanged(was, StateChangeSource::ByUser);
	if (repeating) {
		notifyRepeatFinished();
	}
}

void AbstractButton::setChecked(bool checked) {
	if (_checked == checked) {
		return;
	}
	_checked = checked;
	if (_group) {
		_group->refreshButtonGroupCheckState(this, checked);
	}
	if (!signalsBlocked()) {
		Q_EMIT buttonCheckStatusChange(this, checked);
	}
}

void AbstractButton::setLongClickMode(bool enabled) {
	if (_longClickMode == enabled) {
		return;
	}
	_longClickMode = enabled;
	if (!enabled) {
		stopLongClicked();
		_repeatFired = false;
	}
}

void AbstractButton::setAutoRepeatDelay(int ms) {
	_autoRepeatDelay = std::max(ms, 0);
}

void AbstractButton::setAutoRepeatInterval(int ms) {
	_autoRepeatInterval = std::max(ms, 0);
}

void AbstractButton::startLongClicked(
		Qt::KeyboardModifiers modifiers,
		Qt::MouseButton button) {
	if (!_longClickMode || !isDown() || isDisabled()) {
		return;
	}
	_repeatModifiers = modifiers;
	_repeatButton = button;
	if (!_repeatTimer) {
		_repeatTimer = new QTimer(this);
		_repeatTimer->setSingleShot(true);
		connect(_repeatTimer, &QTimer::timeout, this, [this] {
			onAutoRepeatTimeout();
		});
	}
	if (!_repeatTimer->isActive()) {
		_repeatTimer->start(_repeatFired
			? _autoRepeatInterval
			: _autoRepeatDelay);
	}
}

void AbstractButton::stopLongClicked() {
	if (_repeatTimer) {
		_repeatTimer->stop();
	}
}

void AbstractButton::onAutoRepeatTimeout() {
	if (!canRepeat()) {
		stopLongClicked();
		return;
	}
	_repeatFired = true;
	const auto weak = QPointer<AbstractButton>(this);
	longClicked(_repeatModifiers, _repeatButton);
	if (!weak) {
		return;
	}
	if (canRepeat()) {
		_repeatTimer->start(_autoRepeatInterval);
	} else {
		stopLongClicked();
	}
}

void AbstractButton::notifyRepeatFinished() {
	const auto weak = QPointer<AbstractButton>(this);
	if (_repeatFinishedCallback) {
		_repeatFinishedCallback();
	}
	if (weak) {
		_repeatFinished.fire({});
	}
}

} // namespace Ui
