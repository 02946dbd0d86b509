#pragma once

#include "base/assertion.h"
#include "rpl/consumer.h"
#include "rpl/producer.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace rpl {

// A hot source: fires reach the consumers subscribed at that moment.
template <typename Value = empty_value, typename Error = no_error>
class event_stream {
public:
	event_stream() = default;
	event_stream(event_stream &&other) noexcept
	: _data(std::exchange(other._data, nullptr)) {
	}
	// The consumers of this stream are done before the other's move in.
	event_stream &operator=(event_stream &&other) noexcept {
		if (this != &other) {
			fire_done();
			_data = std::exchange(other._data, nullptr);
		}
		return *this;
	}
	event_stream(const event_stream &other) = delete;
	event_stream &operator=(const event_stream &other) = delete;

	~event_stream() {
		fire_done();
	}

	[[nodiscard]] auto events() const {
		if (!_data) {
			_data = std::make_shared<Data>();
		}
		return make_producer<Value, Error>([weak = std::weak_ptr<Data>(_data)](
				const consumer<Value, Error> &consumer) {
			const auto data = weak.lock();
			if (!data) {
				return lifetime();
			}
			data->consumers.push_back(consumer);
			return lifetime([weak, consumer] {
				const auto data = weak.lock();
				if (!data) {
					return;
				}
				auto &consumers = data->consumers;
				const auto i = std::find(consumers.begin(), consumers.end(), consumer);
				if (i == consumers.end()) {
					return;
				} else if (data->depth > 0) {
					// A fire addresses the list by index: it drops the
					// entry once it is done.
					i->terminate();
					return;
				}
				// Outside a fire the entry goes at once: a stream that
				// seldom fires keeps only the consumers still subscribed,
				// not every one it ever had.
				const auto entry = std::move(*i);
				consumers.erase(i);
				entry.terminate();
			});
		});
	}

	void fire(Value &&value) const {
		fire_forward(std::move(value));
	}
	void fire_copy(const Value &value) const {
		fire_forward(value);
	}
	template <typename OtherValue>
	void fire_forward(OtherValue &&value) const {
		if (_data && !_data->consumers.empty()) {
			deliver(std::forward<OtherValue>(value));
		}
	}

	void fire_error(Error &&error) const {
		fire_error_forward(std::move(error));
	}
	void fire_error_copy(const Error &error) const {
		fire_error_forward(error);
	}
	template <typename OtherError>
	void fire_error_forward(OtherError &&error) const;

	void fire_done() const;

private:
	struct Data {
		std::vector<consumer<Value, Error>> consumers;
		int depth = 0;
	};

	template <typename OtherValue>
	void deliver(OtherValue &&value) const;

	mutable std::shared_ptr<Data> _data;

};

template <typename Value, typename Error>
template <typename OtherValue>
void event_stream<Value, Error>::deliver(OtherValue &&value) const {
	// A handler may end or destroy this stream: from here on only the
	// strong reference is used, and the list is addressed by index, as
	// handlers may subscribe and so grow it.
	const auto strong = _data;
	auto &consumers = strong->consumers;
	++strong->depth;

	const auto end = consumers.size();
	if (strong->depth > 1) {
		// A nested fire only delivers: moving entries would shift them
		// under the index of the fire that runs outside of it.
		for (auto i = decltype(end)(0); i + 1 < end; ++i) {
			consumers[i].put_next_copy(value);
		}
		consumers[end - 1].put_next_forward(std::forward<OtherValue>(value));
		--strong->depth;
		return;
	}

	auto kept = decltype(end)(0);
	for (auto i = decltype(end)(0); i + 1 < end; ++i) {
		if (consumers[i].put_next_copy(value)) {
			if (kept != i) {
				consumers[kept] = std::move(consumers[i]);
			}
			++kept;
		}
	}
	if (consumers[end - 1].put_next_forward(std::forward<OtherValue>(value))) {
		if (kept != end - 1) {
			consumers[kept] = std::move(consumers[end - 1]);
		}
		++kept;
	}
	if (kept < end) {
		// Consumers subscribed during this fire close up behind the kept.
		const auto newEnd = consumers.size();
		if (newEnd != end) {
			Assert(newEnd > end);
			for (auto i = end; i != newEnd; ++i) {
				consumers[kept++] = std::move(consumers[i]);
			}
		}
		consumers.erase(consumers.begin() + kept, consumers.end());
	}
	--strong->depth;
}

template <typename Value, typename Error>
template <typename OtherError>
void event_stream<Value, Error>::fire_error_forward(
		OtherError &&error) const {
	if (!_data || _data->consumers.empty()) {
		return;
	}
	const auto data = std::exchange(_data, nullptr);
	// Addressed by index from here on: consumers that end meanwhile stay
	// listed.
	++data->depth;
	auto &consumers = data->consumers;
	const auto last = consumers.size() - 1;
	for (auto i = decltype(last)(0); i != last; ++i) {
		consumers[i].put_error_copy(error);
	}
	consumers[last].put_error_forward(std::forward<OtherError>(error));
}

template <typename Value, typename Error>
void event_stream<Value, Error>::fire_done() const {
	if (const auto data = std::exchange(_data, nullptr)) {
		// Addressed by index from here on: consumers that end meanwhile
		// stay listed.
		++data->depth;
		auto &consumers = data->consumers;
		for (auto i = decltype(consumers.size())(0); i != consumers.size(); ++i) {
			consumers[i].put_done();
		}
	}
}

} // namespace rpl
