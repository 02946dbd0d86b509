#include "crl/crl_async.h"
#include "crl/crl_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Each batch on a fresh std::thread: only std synchronisation is involved,
// so a thread sanitizer sees every hand-over.
void WakeOnStdThread(crl::details::callback_method callback, void *argument) {
	std::thread(callback, argument).detach();
}

class QueueStress : public ::testing::TestWithParam<bool> {
protected:
	crl::queue *makeQueue() const {
		return GetParam() ? new crl::queue(WakeOnStdThread) : new crl::queue();
	}
};

INSTANTIATE_TEST_SUITE_P(
	Wakes,
	QueueStress,
	::testing::Values(false, true),
	[](const auto &info) { return info.param ? "StdThread" : "ThreadPool"; });

TEST_P(QueueStress, KeepsOrderAndSerialUnderManyPostingThreads) {
	constexpr auto kThreads = 8;
	constexpr auto kPosts = 5000;

	// A batch may still be finishing on a pool thread after the last call,
	// so the queue is destroyed from inside its own batch at the end.
	auto queue = makeQueue();
	auto last = std::vector<int>(kThreads, -1);
	auto inside = std::atomic<int>(0);
	auto faults = std::atomic<int>(0);
	auto done = std::promise<void>();
	auto remaining = kThreads * kPosts;

	auto start = std::latch(kThreads);
	auto threads = std::vector<std::thread>();
	for (auto t = 0; t != kThreads; ++t) {
		threads.emplace_back([&, t] {
			start.arrive_and_wait();
			for (auto i = 0; i != kPosts; ++i) {
				queue->async([&, t, i] {
					if (inside.fetch_add(1) != 0) {
						++faults;
					}
					if (last[t] + 1 != i) {
						++faults;
					}
					last[t] = i;
					inside.fetch_sub(1);
					if (!--remaining) {
						done.set_value();
					}
				});
			}
		});
	}
	for (auto &thread : threads) {
		thread.join();
	}
	done.get_future().wait();
	auto destroyed = std::promise<void>();
	queue->async([&] {
		delete queue;
		destroyed.set_value();
	});
	destroyed.get_future().wait();
	EXPECT_EQ(faults.load(), 0);
	for (const auto value : last) {
		EXPECT_EQ(value, kPosts - 1);
	}
}

TEST_P(QueueStress, DestroyedInsideItsOwnBatchRunsNothingAfter) {
	auto queue = makeQueue();
	auto gate = std::promise<void>();
	auto destroyed = std::promise<void>();
	auto calls = std::vector<int>();
	auto freed = std::make_shared<std::atomic<int>>(0);
	const auto counted = [&](int value) {
		auto token = std::shared_ptr<void>(nullptr, [freed](void*) {
			++*freed;
		});
		return [&calls, value, token = std::move(token)] {
			calls.push_back(value);
		};
	};

	// The first batch holds the queue until the next three are all pushed,
	// so they run together as the second batch.
	queue->async([future = gate.get_future().share()] { future.wait(); });
	queue->async(counted(1));
	queue->async([&] {
		delete queue;
		destroyed.set_value();
	});
	queue->async(counted(2));
	gate.set_value();

	destroyed.get_future().wait();
	// The batch stopped at the destroying call and freed what was left.
	while (freed->load() != 2) {
		std::this_thread::sleep_for(1ms);
	}
	EXPECT_EQ(calls, (std::vector<int>{ 1 }));
	EXPECT_EQ(freed->load(), 2);
}

TEST(Queue, AsyncRunsOnThePool) {
	auto thread = std::promise<std::thread::id>();
	crl::async([&] { thread.set_value(std::this_thread::get_id()); });
	auto future = thread.get_future();
	future.wait();
	EXPECT_NE(future.get(), std::this_thread::get_id());
}

} // namespace
