#pragma once

#include "crl/crl_time.h"
#include "ui/effects/animation_value.h"
#include "gsl/gsl"
#include "rpl/rpl.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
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

// A value running from one number to another over a duration along a
// transition, owned by a widget; each frame calls the owner's callback.
class Simple final {
public:
	Simple() = default;
	Simple(const Simple &other) = delete;
	Simple &operator=(const Simple &other) = delete;
	Simple(Simple &&other) = default;
	Simple &operator=(Simple &&other);
	~Simple();

	template <typename Callback>
	void start(
			Callback &&callback,
			double from,
			double to,
			crl::time duration,
			anim::transition transition = anim::linear) {
		prepare(from, duration);
		_data->callback = std::forward<Callback>(callback);
		startPrepared(to, duration, std::move(transition));
	}

	// Sets the value to from unless already running; the callback stays.
	void prepare(double from, crl::time duration);
	void startPrepared(
		double to,
		crl::time duration,
		anim::transition transition = anim::linear);

	void stop();
	[[nodiscard]] bool animating() const;
	[[nodiscard]] double value(double final) const;

private:
	struct Data {
		explicit Data(double initial);
		~Data();

		Basic animation;
		anim::transition transition;
		double from = 0.;
		double delta = 0.;
		double value = 0.;
		double duration = 0.;
		bool *markOnDelete = nullptr;
		bool tracking = false;
		std::function<void()> callback;
	};

	static void StartTracking(Data &data);
	static void StopTracking(Data &data);

	std::unique_ptr<Data> _data;

};

} // namespace Ui::Animations
