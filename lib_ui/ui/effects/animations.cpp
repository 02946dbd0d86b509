/*
 * Steps running animations on the Qt event loop. A Basic enters the Manager's list on start; each
 * pass calls the callbacks in that list and drops those that return false, and schedule() arranges
 * the next pass while entries remain. Simple builds on Basic: its callback turns elapsed time into
 * a value and then calls the owner. A Manager must exist before a Basic starts or stops, and must
 * outlive the running ones.
 */
#include "ui/effects/animations.h"

#include "base/assertion.h"
#include "base/invoke_queued.h"
#include "ui/style/style_core.h"

#include <QtCore/QTimerEvent>

#include <algorithm>

namespace Ui::Animations {
namespace {

// Between two passes while animations run.
constexpr auto kAnimationTick = crl::time(16);

Manager *ManagerInstance = nullptr;

} // namespace

// A running animation just gets a new start time; a second list entry for it would fail the check
// in markStarted().
void Basic::start() {
	Expects(ManagerInstance != nullptr);

	if (animating()) {
		restart();
	} else {
		ManagerInstance->start(this);
	}
}

void Basic::restart() {
	Expects(_started >= 0);

	_started = crl::now();

	Ensures(_started >= 0);
}

void Basic::stop() {
	Expects(ManagerInstance != nullptr);

	if (animating()) {
		ManagerInstance->stop(this);
	}
}

void Basic::markStarted() {
	Expects(_started < 0);

	_started = crl::now();

	Ensures(_started >= 0);
}

void Basic::markStopped() {
	Expects(_started >= 0);

	_started = -1;
}

// An entry owns the running state of its Basic: taking the pointer marks it started, and losing it
// by assignment or destruction marks it stopped. A move empties the source, so the state isn't
// ended twice.
Manager::ActiveBasicPointer::ActiveBasicPointer(Basic *value)
: _value(value) {
	if (_value) {
		_value->markStarted();
	}
}

Manager::ActiveBasicPointer::ActiveBasicPointer(ActiveBasicPointer &&other)
: _value(std::exchange(other._value, nullptr)) {
}

auto Manager::ActiveBasicPointer::operator=(ActiveBasicPointer &&other)
-> ActiveBasicPointer& {
	if (_value != other._value) {
		if (_value) {
			_value->markStopped();
		}
		_value = std::exchange(other._value, nullptr);
	}
	return *this;
}

Manager::ActiveBasicPointer::~ActiveBasicPointer() {
	if (_value) {
		_value->markStopped();
	}
}

bool Manager::ActiveBasicPointer::call(crl::time now) const {
	return _value && _value->call(now);
}

Manager::Manager() {
	Expects(ManagerInstance == nullptr);

	ManagerInstance = this;
}

Manager::~Manager() {
	Expects(ManagerInstance == this);
	Expects(_active.empty());
	Expects(_starting.empty());

	ManagerInstance = nullptr;
}

void Manager::start(gsl::not_null<Basic*> animation) {
	_startedSinceUpdate = true;
	if (_updating) {
		_starting.emplace_back(animation.get());
	} else {
		schedule();
		_active.emplace_back(animation.get());
	}
}

// During a pass update() walks _active by index, so an entry there is emptied in place and swept
// out after the loop; erasing it would shift the others. One still waiting in _starting can be
// erased at once.
void Manager::stop(gsl::not_null<Basic*> animation) {
	if (_active.empty() && _starting.empty()) {
		return;
	}
	const auto value = animation.get();
	const auto holds = [&](const ActiveBasicPointer &entry) {
		return entry.get() == value;
	};
	auto &list = _updating ? _starting : _active;
	list.erase(std::remove_if(list.begin(), list.end(), holds), list.end());
	if (_updating) {
		const auto i = std::find_if(_active.begin(), _active.end(), holds);
		if (i != _active.end()) {
			*i = ActiveBasicPointer();
			_removedWhileUpdating = true;
		}
	} else if (_active.empty()) {
		stopTimer();
	}
}

void Manager::update() {
	if (_active.empty() || _updating || _scheduled) {
		return;
	}
	// One time for the whole pass; Basic::call() raises it to the start time of an animation
	// restarted during the pass.
	const auto now = crl::now();
	_startedSinceUpdate = false;
	schedule();

	_updating = true;
	const auto guard = gsl::finally([&] { _updating = false; });

	_lastUpdateTime = now;
	const auto count = _active.size();
	auto kept = size_t(0);
	// Entries that go on move down over finished ones. If A and C go on and B is finished, C moves
	// to index 1, kept ends at 2 and the erase drops index 2. New starts wait in _starting, so
	// count stays right.
	for (auto i = size_t(0); i != count; ++i) {
		if (_active[i].call(now)) {
			if (kept != i) {
				_active[kept] = std::move(_active[i]);
			}
			++kept;
		} else {
			_active[i] = ActiveBasicPointer();
		}
	}
	_active.erase(_active.begin() + kept, _active.begin() + count);

	if (_removedWhileUpdating) {
		_removedWhileUpdating = false;
		_active.erase(
			std::remove(_active.begin(), _active.end(), ActiveBasicPointer()),
			_active.end());
	}
	if (!_starting.empty()) {
		_active.insert(
			_active.end(),
			std::make_move_iterator(_starting.begin()),
			std::make_move_iterator(_starting.end()));
		_starting.clear();
	}
}

void Manager::schedule() {
	if (_scheduled || _timerId < 0) {
		return;
	}
	stopTimer();
	_scheduled = true;
	base::InvokeQueued(delayedCallGuard(), [=, this] {
		scheduledStep();
	});
}

// Runs after schedule() has returned: right after a start the next pass
// comes at once, otherwise one tick after the last pass.
void Manager::scheduledStep() {
	_scheduled = false;
	if (_active.empty()) {
		return;
	} else if (_startedSinceUpdate) {
		updateQueued();
		return;
	}
	// Checked 5 ms after the start of the last pass, this gives a wait of 11; after 20 ms it gives
	// -4, clamped to 0.
	const auto wait = std::clamp(
		_lastUpdateTime + kAnimationTick - crl::now(),
		crl::time(0),
		kAnimationTick);
	_timerId = startTimer(int(wait), Qt::PreciseTimer);
}

void Manager::updateQueued() {
	Expects(_timerId == 0);

	// -1 marks a queued pass, which has no timer to kill; schedule() returns on it, so no second
	// pass is arranged. Above zero it is a real timer id.
	_timerId = -1;
	base::InvokeQueued(delayedCallGuard(), [=, this] {
		Expects(_timerId < 0);

		_timerId = 0;
		update();
	});
}

void Manager::stopTimer() {
	if (_timerId > 0) {
		killTimer(std::exchange(_timerId, 0));
	}
}

QObject *Manager::delayedCallGuard() const {
	return const_cast<Manager*>(this);
}

void Manager::timerEvent(QTimerEvent *e) {
	Q_UNUSED(e);
	update();
}

} // namespace Ui::Animations

namespace Ui::Animations {

Simple::Data::Data(double initial) : value(initial) {
}

Simple::Data::~Data() {
	if (markOnDelete) {
		*markOnDelete = true;
	}
}

Simple::~Simple() {
	if (_data) {
		if (_data->animation.animating()) {
			_data->animation.stop();
		}
		StopTracking(*_data);
	}
}

Simple &Simple::operator=(Simple &&other) {
	if (this != &other) {
		stop();
		_data = std::move(other._data);
	}
	return *this;
}

// A running value is kept, so a new start goes on from where it is: at 40 on the way to 100, a
// start towards 0 gets from 40 and delta -40.
void Simple::prepare(double from, crl::time duration) {
	(void)duration;
	if (!_data) {
		_data = std::make_unique<Data>(from);
	} else if (!animating()) {
		_data->value = from;
	}
}

void Simple::startPrepared(
		double to,
		crl::time duration,
		anim::transition transition) {
	Expects(_data != nullptr);

	const auto data = _data.get();
	data->from = data->value;
	data->delta = to - data->from;
	data->duration = double(duration) * anim::SlowMultiplier();
	data->transition = transition ? std::move(transition) : anim::linear;
	// Captures the heap-held Data rather than this, so the Simple can be moved while it runs.
	data->animation.init([=](crl::time now) {
		const auto time = now - data->animation.started();
		const auto finished = anim::Disabled()
			|| data->duration <= 0.
			|| double(time) >= data->duration;
		data->value = finished
			? (data->from + data->delta)
			: (data->from
				+ data->transition(data->delta, double(time) / data->duration));
		// Stopping comes before the owner's callback, so value(final) already returns final in
		// there, and a new start made there isn't undone.
		if (finished) {
			data->animation.stop();
			StopTracking(*data);
		}

		// The callback may destroy the owner and with it this animation.
		auto deleted = false;
		data->markOnDelete = &deleted;
		if (data->callback) {
			const auto callback = data->callback;
			callback();
		}
		if (deleted) {
			return false;
		}
		data->markOnDelete = nullptr;
		return !finished && data->animation.animating();
	});
	data->animation.start();
	StartTracking(*data);
}

void Simple::stop() {
	if (_data) {
		if (_data->animation.animating()) {
			_data->animation.stop();
		}
		StopTracking(*_data);
	}
}

bool Simple::animating() const {
	return _data && _data->animation.animating();
}

double Simple::value(double final) const {
	return animating() ? _data->value : final;
}

// The flag pairs each start with a single stop, as the end of the run, stop() and the destructor
// may all call StopTracking().
void Simple::StartTracking(Data &data) {
	if (!data.tracking) {
		data.tracking = true;
		style::internal::StartShortAnimation();
	}
}

void Simple::StopTracking(Data &data) {
	if (data.tracking) {
		data.tracking = false;
		style::internal::StopShortAnimation();
	}
}

} // namespace Ui::Animations
