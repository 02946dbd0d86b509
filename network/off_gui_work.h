#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <type_traits>

namespace Net {

// Runs work on a thread of its own, where the synchronous calls of the
// REST client and of the object store may wait; the thread's network
// manager goes with it. For chains of such calls that the GUI thread
// starts: the GUI thread goes on at once.
void RunOffGuiThread(std::function<void()> work);

// Work given to RunOffGuiThread that has not ended yet; for tests.
[[nodiscard]] int OffGuiWorkRunning();

// Queues the callback to the GUI thread's event loop: it runs there
// later, never inside the call. Dropped once the application is gone.
void PostToGuiThread(std::function<void()> callback);

// Runs work off the GUI thread, then done with its result on the GUI
// thread. With a context, done runs only while the context lives.
template <typename Work, typename Done>
void RunThenOnGuiThread(QObject *context, Work work, Done done) {
	using Result = std::invoke_result_t<Work>;
	const auto guarded = (context != nullptr);
	const auto weak = QPointer<QObject>(context);
	RunOffGuiThread([=, work = std::move(work)]() mutable {
		const auto result = std::make_shared<Result>(work());
		PostToGuiThread([=]() mutable {
			if (!guarded || weak) {
				done(std::move(*result));
			}
		});
	});
}

} // namespace Net
