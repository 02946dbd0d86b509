#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace Ui::Platform {

// A stream of values fired on whatever thread detects the change;
// subscribers that touch widgets move to their own thread themselves.
template <typename Value>
class PrinterEvent {
public:
	using Handler = std::function<void(const Value&)>;

	int subscribe(Handler handler) {
		const auto lock = std::lock_guard(_mutex);
		_handlers.emplace(++_lastId, std::move(handler));
		return _lastId;
	}
	void unsubscribe(int id) {
		const auto lock = std::lock_guard(_mutex);
		_handlers.erase(id);
	}
	void fire(const Value &value) const {
		auto handlers = std::vector<Handler>();
		{
			const auto lock = std::lock_guard(_mutex);
			for (const auto &[id, handler] : _handlers) {
				handlers.push_back(handler);
			}
		}
		for (const auto &handler : handlers) {
			handler(value);
		}
	}

private:
	mutable std::mutex _mutex;
	std::map<int, Handler> _handlers;
	int _lastId = 0;

};

} // namespace Ui::Platform
