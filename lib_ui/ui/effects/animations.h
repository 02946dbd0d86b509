#pragma once

#include "crl/crl_time.h"
#include "gsl/gsl"
#include "rpl/rpl.h"

#include <QtCore/QObject>

#include <functional>
#include <vector>

namespace Ui::Animations {

class Manager;

// The elementary running animation: a start time and a callback.
class Basic final {
public:
	Basic() = default;
	template <typename Callback>
	explicit Basic(Callback &&callback)
	: _callback(std::forward<Callback>(callback)) {
	}
	Basic(const Basic &other) = delete;
	Basic &operator=(const Basic &other) = delete;

	template <typename Callback>
	void init(Callback &&callback) {
		_callback = std::forward<Callback>(callback);
	}

	void start();
	void restart();
	void stop();

	[[nodiscard]] crl::time started() const {
		return _started;
	}
	[[nodiscard]] bool animating() const {
		return _started >= 0;
	}

private:
	friend class Manager;

	void markStarted();
	void markStopped();

	[[nodiscard]] bool call(crl::time now) const {
		Expects(_started >= 0);

		// A copy: the callback may replace or clear itself while it runs.
		const auto callback = _callback;
		return callback(std::max(_started, now));
	}

	crl::time _started = -1;
	std::function<bool(crl::time)> _callback;

};

// Owns the list of running animations and steps them on each pass.
class Manager final : public QObject {
public:
	Manager();
	~Manager();

	void update();

private:
	class ActiveBasicPointer {
	public:
		ActiveBasicPointer(Basic *value = nullptr);
		ActiveBasicPointer(ActiveBasicPointer &&other);
		ActiveBasicPointer &operator=(ActiveBasicPointer &&other);
		~ActiveBasicPointer();

		[[nodiscard]] bool call(crl::time now) const;
		[[nodiscard]] Basic *get() const {
			return _value;
		}

		friend inline bool operator==(
				const ActiveBasicPointer &a,
				const ActiveBasicPointer &b) {
			return a._value == b._value;
		}

	private:
		Basic *_value = nullptr;

	};

	friend class Basic;

	void timerEvent(QTimerEvent *e) override;

	void start(gsl::not_null<Basic*> animation);
	void stop(gsl::not_null<Basic*> animation);

	void schedule();
	void scheduledStep();
	void updateQueued();
	void stopTimer();
	[[nodiscard]] QObject *delayedCallGuard() const;

	crl::time _lastUpdateTime = 0;
	int _timerId = 0;
	bool _updating = false;
	bool _removedWhileUpdating = false;
	bool _scheduled = false;
	bool _startedSinceUpdate = false;
	std::vector<ActiveBasicPointer> _active;
	std::vector<ActiveBasicPointer> _starting;
	rpl::lifetime _lifetime;

};

} // namespace Ui::Animations
