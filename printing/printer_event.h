#pragma once

#include "rpl/rpl.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Ui::Platform {

// A hot stream that may be fired from any thread (print thread, hot-plug
// watch thread, GUI thread); consumers run on the firing thread.
//
// Each consumer sits in its own slot with its own lock, held while a value
// is delivered to it. Ending a subscription takes that lock too, so once
// the subscriber's lifetime has ended no delivery to it is running or will
// start. The lock is recursive: a consumer may end its own subscription
// from inside its handler. A handler must not wait for a thread that may
// be ending a subscription to the same stream.
template <typename Value>
class PrinterEvent {
public:
	PrinterEvent() = default;
	PrinterEvent(const PrinterEvent &other) = delete;
	PrinterEvent &operator=(const PrinterEvent &other) = delete;
	~PrinterEvent() {
		fire_done();
	}

	[[nodiscard]] rpl::producer<Value> events() const {
		return [weak = std::weak_ptr<State>(_state)](
				const rpl::consumer<Value> &consumer) {
			const auto state = weak.lock();
			if (!state) {
				return rpl::lifetime();
			}
			const auto slot = std::make_shared<Slot>(consumer);
			{
				const auto lock = std::lock_guard(state->mutex);
				state->subscribers.push_back(slot);
			}
			return rpl::lifetime([weak, slot] {
				if (const auto state = weak.lock()) {
					const auto lock = std::lock_guard(state->mutex);
					auto &subscribers = state->subscribers;
					subscribers.erase(
						std::remove(subscribers.begin(), subscribers.end(), slot),
						subscribers.end());
				}
				const auto lock = std::lock_guard(slot->mutex);
				slot->consumer.reset();
			});
		};
	}

	// Gives the value to every current consumer.
	void fire_forward(const Value &value) const {
		auto subscribers = std::vector<std::shared_ptr<Slot>>();
		{
			const auto lock = std::lock_guard(_state->mutex);
			subscribers = _state->subscribers;
		}
		for (const auto &slot : subscribers) {
			const auto lock = std::lock_guard(slot->mutex);
			if (slot->consumer) {
				slot->consumer->put_next_copy(value);
			}
		}
	}

	// Ends every current consumer.
	void fire_done() const {
		auto subscribers = std::vector<std::shared_ptr<Slot>>();
		{
			const auto lock = std::lock_guard(_state->mutex);
			subscribers = std::exchange(_state->subscribers, {});
		}
		for (const auto &slot : subscribers) {
			const auto lock = std::lock_guard(slot->mutex);
			if (auto consumer = std::exchange(slot->consumer, std::nullopt)) {
				consumer->put_done();
			}
		}
	}

private:
	struct Slot {
		explicit Slot(const rpl::consumer<Value> &consumer)
		: consumer(consumer) {
		}

		std::recursive_mutex mutex;
		std::optional<rpl::consumer<Value>> consumer;
	};
	struct State {
		std::mutex mutex;
		std::vector<std::shared_ptr<Slot>> subscribers;
	};

	const std::shared_ptr<State> _state = std::make_shared<State>();

};

} // namespace Ui::Platform
