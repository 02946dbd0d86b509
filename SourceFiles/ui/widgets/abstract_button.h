#pragma once

#include "base/flags.h"
#include "ui/rp_widget.h"

#include <QtCore/QMetaType>
#include <QtCore/QPointer>

#include <functional>

class QTimer;

namespace Ui {

class ButtonGroup;

// The base of every clickable widget: hover, press and disabled states,
// clicks and repeated long clicks, a checked flag that may belong to a
// group. Paints nothing itself.
class AbstractButton : public RpWidget {
	Q_OBJECT

public:
	enum class StateFlag {
		Over = (1 << 0),
		Down = (1 << 1),
		Disabled = (1 << 2),
	};
	friend inline constexpr bool is_flag_type(StateFlag) {
		return true;
	}
	using State = base::flags<StateFlag>;

	enum class StateChangeSource {
		ByUser = 0,
		ByPress = 1,
		ByHover = 2,
	};

	explicit AbstractButton(QWidget *parent);

	[[nodiscard]] State state() const {
		return _state;
	}
	[[nodiscard]] bool isOver() const {
		return bool(_state & StateFlag::Over);
	}
	[[nodiscard]] bool isDown() const {
		return bool(_state & StateFlag::Down);
	}
	[[nodiscard]] bool isDisabled() const {
		return bool(_state & StateFlag::Disabled);
	}

	void setDisabled(bool disabled = true);
	virtual void clearState();
	virtual void setChecked(bool checked);
	[[nodiscard]] virtual bool isChecked() const {
		return _checked;
	}

	void setPointerCursor(bool enable);
	void setAcceptBoth(bool acceptBoth = true);

	void setLongClickMode(bool enabled);
	[[nodiscard]] bool isAutoRepeat() const {
		return _longClickMode;
	}
	[[nodiscard]] bool isRepeatFired() const {
		return _repeatFired;
	}
	void setAutoRepeatDelay(int ms);
	void setAutoRepeatInterval(int ms);

	void assignClickCallback(std::function<void()> callback) {
		_clickCallback = std::move(callback);
	}
	void assignLongClickCallback(std::function<void()> callback) {
		_longClickCallback = std::move(callback);
	}
	void assignRepeatFinishedCallback(std::function<void()> callback) {
		_repeatFinishedCallback = std::move(callback);
	}

	[[nodiscard]] rpl::producer<Qt::MouseButton> clicks() const {
		return _clicks.events();
	}
	[[nodiscard]] rpl::producer<Qt::MouseButton> longClicks() const {
		return _longClicks.events();
	}
	[[nodiscard]] rpl::producer<> repeatFinishedEvents() const {
		return _repeatFinished.events();
	}

	// Also used by code that sets the look of a button by itself.
	void setOver(bool over, StateChangeSource source);
	bool setDown(
		bool down,
		StateChangeSource source,
		Qt::KeyboardModifiers modifiers,
		Qt::MouseButton button);

	[[nodiscard]] Qt::KeyboardModifiers clickModifiers() const {
		return _modifiers;
	}

Q_SIGNALS:
	void buttonClicked(Ui::AbstractButton *button);
	void buttonCheckStatusChange(Ui::AbstractButton *button, bool isChecked);

protected:
	void enterEventHook(QEnterEvent *e) override;
	void leaveEventHook(QEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void mouseMoveEvent(QMouseEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;

	virtual void clicked(
		Qt::KeyboardModifiers modifiers,
		Qt::MouseButton button);
	virtual void longClicked(
		Qt::KeyboardModifiers modifiers,
		Qt::MouseButton button);
	virtual void onStateChanged(State was, StateChangeSource source) {
		Q_UNUSED(was);
		Q_UNUSED(source);
	}

	void checkIfOver(QPoint localPosition);
	void updateCursor();

private:
	friend class ButtonGroup;

	[[nodiscard]] bool repeatRunning() const;
	[[nodiscard]] bool canRepeat() const;
	void startLongClicked(
		Qt::KeyboardModifiers modifiers,
		Qt::MouseButton button);
	void stopLongClicked();
	void onAutoRepeatTimeout();
	void notifyRepeatFinished();

	State _state;
	bool _disabledRequested = false;
	Qt::KeyboardModifiers _modifiers;
	bool _pointerCursor = true;
	bool _cursorIsPointer = false;
	bool _acceptBoth = false;

	std::function<void()> _clickCallback;
	std::function<void()> _longClickCallback;
	std::function<void()> _repeatFinishedCallback;
	rpl::event_stream<Qt::MouseButton> _clicks;
	rpl::event_stream<Qt::MouseButton> _longClicks;
	rpl::event_stream<> _repeatFinished;

	bool _checked = false;
	// Cleared when the button leaves the group or the group goes.
	QPointer<ButtonGroup> _group;

	bool _longClickMode = false;
	int _autoRepeatDelay = 500;
	int _autoRepeatInterval = 100;
	QTimer *_repeatTimer = nullptr;
	bool _repeatFired = false;
	Qt::KeyboardModifiers _repeatModifiers;
	Qt::MouseButton _repeatButton = Qt::LeftButton;

};

} // namespace Ui

Q_DECLARE_METATYPE(Ui::AbstractButton*)
