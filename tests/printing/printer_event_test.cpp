#include "printing/printer_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace Ui::Platform {
namespace {

TEST(PrinterEvent, DeliversInOrderAndStopsWhenLifetimeEnds) {
	auto event = PrinterEvent<int>();
	auto values = std::vector<int>();
	auto done = 0;
	{
		auto lifetime = rpl::lifetime();
		event.events() | rpl::start_with_next([&](int value) {
			values.push_back(value);
		}, lifetime);
		event.fire_forward(1);
		event.fire_forward(2);
	}
	event.fire_forward(3);
	EXPECT_EQ(values, (std::vector<int>{ 1, 2 }));

	auto lifetime = rpl::lifetime();
	{
		auto stream = PrinterEvent<int>();
		stream.events() | rpl::start_with_next_done([](int) {}, [&] {
			++done;
		}, lifetime);
	}
	EXPECT_EQ(done, 1);
}

TEST(PrinterEvent, ConsumerMayEndItsOwnSubscriptionWhileHandling) {
	auto event = PrinterEvent<int>();
	auto values = std::vector<int>();
	auto lifetime = std::make_unique<rpl::lifetime>();
	event.events() | rpl::start_with_next([&](int value) {
		values.push_back(value);
		lifetime = nullptr;
	}, *lifetime);
	event.fire_forward(1);
	event.fire_forward(2);
	EXPECT_EQ(values, (std::vector<int>{ 1 }));
}

// A subscriber's state dies right after its lifetime: no delivery may run
// into it after that, while another thread keeps firing. The firing thread
// lets go of the processor between values, as a print thread does between
// its reads: a thread that takes a slot's lock again at once could keep
// the ending subscription from it for as long as a scheduler allows
// (under valgrind, which runs one thread at a time, for ever).
TEST(PrinterEvent, SubscriptionEndsWhileAnotherThreadFires) {
	auto event = PrinterEvent<int>();
	auto stop = std::atomic<bool>(false);
	auto fired = std::atomic<int>(0);
	auto firing = std::thread([&] {
		while (!stop) {
			event.fire_forward(++fired);
			std::this_thread::sleep_for(std::chrono::microseconds(20));
		}
	});
	for (auto round = 0; round != 200; ++round) {
		auto alive = std::make_shared<std::atomic<bool>>(true);
		auto faults = std::make_shared<std::atomic<int>>(0);
		auto entered = std::make_shared<std::atomic<bool>>(false);
		{
			auto lifetime = rpl::lifetime();
			event.events() | rpl::start_with_next([=](int) {
				*entered = true;
				std::this_thread::sleep_for(std::chrono::microseconds(200));
				if (!*alive) {
					++*faults;
				}
			}, lifetime);
			while (!*entered) {
				std::this_thread::yield();
			}
		}
		*alive = false;
		std::this_thread::sleep_for(std::chrono::microseconds(300));
		ASSERT_EQ(*faults, 0) << "round " << round;
	}
	stop = true;
	firing.join();
	EXPECT_GT(fired, 0);
}

} // namespace
} // namespace Ui::Platform
