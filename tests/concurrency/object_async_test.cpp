/*
 * Runs the same checks on crl::object_on_queue and crl::object_on_thread, each holding a Worker
 * that reports to a Log owned by the test. The worker fulfils one promise when built and another
 * when destroyed, so the test can compare those threads with its own. Waiting for the second
 * promise also keeps the Log alive until the worker is done with it.
 */
#include "crl/crl_object_async.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Records where it was built and destroyed, and what it was asked to do.
struct Log {
	// A promise takes one value only, so a Log serves a single Worker; a second one would throw
	// from set_value().
	std::promise<std::thread::id> built;
	std::promise<std::thread::id> destroyed;
	std::vector<int> values;
};

template <typename Weak>
class Worker {
public:
	Worker(Weak weak, Log *log) : _weak(std::move(weak)), _log(log) {
		_log->built.set_value(std::this_thread::get_id());
	}
	~Worker() {
		_log->destroyed.set_value(std::this_thread::get_id());
	}

	void add(int value) {
		_log->values.push_back(value);
	}
	[[nodiscard]] std::vector<int> values() const {
		return _log->values;
	}
	[[nodiscard]] const Weak &weak() const {
		return _weak;
	}

private:
	Weak _weak;
	Log *_log = nullptr;

};

template <typename Type>
class ObjectAsync : public ::testing::Test {
};

struct QueueObject : Worker<crl::weak_on_queue<QueueObject>> {
	using Worker::Worker;
};
struct ThreadObject : Worker<crl::weak_on_thread<ThreadObject>> {
	using Worker::Worker;
};

using Kinds = ::testing::Types<
	crl::object_on_queue<QueueObject>,
	crl::object_on_thread<ThreadObject>>;
TYPED_TEST_SUITE(ObjectAsync, Kinds);

TYPED_TEST(ObjectAsync, BuildsCallsAndDestroysOnItsOwnQueue) {
	auto log = Log();
	auto built = log.built.get_future();
	auto destroyed = log.destroyed.get_future();
	auto values = std::vector<int>();
	{
		auto object = std::make_unique<TypeParam>(&log);
		for (auto i = 0; i != 100; ++i) {
			object->async([i](auto &value) { value.add(i); });
		}
		// The 100 calls posted earlier run before this one, and sync() returns after its callable
		// has run, so values can be filled by reference and read below.
		object->sync([&](auto &value) { values = value.values(); });
		auto runnerRan = std::promise<void>();
		object->sync([&](auto &value) {
			value.weak().runner()([&] { runnerRan.set_value(); });
		});
		runnerRan.get_future().wait();

		// The owner lets go at once: destruction still happens there.
		object = nullptr;
	}
	built.wait();
	destroyed.wait();
	const auto where = built.get();
	EXPECT_NE(where, std::this_thread::get_id());
	EXPECT_NE(destroyed.get(), std::this_thread::get_id());

	auto expected = std::vector<int>();
	for (auto i = 0; i != 100; ++i) {
		expected.push_back(i);
	}
	EXPECT_EQ(values, expected);
}

TYPED_TEST(ObjectAsync, WeakReferenceDoesNothingOnceGone) {
	auto log = Log();
	auto destroyed = log.destroyed.get_future();
	auto weak = decltype(std::declval<TypeParam&>().weak())();
	{
		auto object = TypeParam(&log);
		weak = object.weak();
	}
	// Leaving the scope doesn't wait for the worker. Without this wait it could still be alive,
	// and the calls below could reach it.
	destroyed.wait();
	auto called = false;
	weak.with([&](auto &) { called = true; });
	weak.runner()([&] { called = true; });
	EXPECT_FALSE(called);
}

} // namespace
