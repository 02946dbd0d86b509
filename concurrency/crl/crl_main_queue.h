#pragma once

#include "crl/crl_guards.h"
#include "crl/crl_queue.h"

#include "rpl/producer.h"

#include <utility>

namespace crl {
namespace details {

// Holds the main queue while it holds a reference to it.
class main_queue_pointer {
public:
	constexpr main_queue_pointer() = default;
	main_queue_pointer(const main_queue_pointer &other) = delete;
	main_queue_pointer &operator=(const main_queue_pointer &other) = delete;
	~main_queue_pointer() {
		ungrab();
	}

	void grab();
	void ungrab();

	[[nodiscard]] queue *get() const {
		return _pointer;
	}
	explicit operator bool() const {
		return _pointer != nullptr;
	}

private:
	friend void create_main_queue();

	queue *_pointer = nullptr;

};

void create_main_queue();

} // namespace details

// Gives the main queue its wake function; called once, by the main-queue
// processor. Calls queued before this wait and run after the first wake.
void init_main_queue(queue::wake_function wake);

// Runs the callable on the GUI thread at the next drain of the main queue,
// never right away, also when called on the GUI thread.
template <typename Callable>
void on_main(Callable &&callable) {
	auto pointer = details::main_queue_pointer();
	pointer.grab();
	if (pointer) {
		pointer.get()->async(std::forward<Callable>(callable));
	}
}

// The same, but the callable runs only if the guard object still exists.
template <typename Guard, typename Callable>
void on_main(Guard &&object, Callable &&callable) {
	on_main(guard(std::forward<Guard>(object), std::forward<Callable>(callable)));
}

// Widget update requests of the running application object, before each
// is delivered; the main-queue processor drains the queue on every value.
[[nodiscard]] rpl::producer<> on_main_update_requests();

// Installed by the application object, which owns the stream.
using update_requests_source = rpl::producer<>(*)();
void set_main_update_requests(update_requests_source source);

} // namespace crl
