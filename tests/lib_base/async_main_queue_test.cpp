/*
 * Tests when work posted to the main queue runs, in what order, and when it is dropped. Callbacks
 * are posted with crl::on_main or base::InvokeQueued, then an update request or a turn of the
 * event loop delivers them, and the recorded calls are compared. The MainQueue fixture shares one
 * processor across tests and empties the event queue first. Tests that need a process without a
 * processor or application skip the fixture and run in a fresh child.
 */
#include "async_helpers.h"

#include "base/invoke_queued.h"
#include "base/weak_ptr.h"
#include "crl/crl.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/main_queue_processor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Counts the processor's own wake-up events as they are delivered.
class WakeCounter final : public QObject {
public:
	explicit WakeCounter(QObject *processor) : _processor(processor) {
		_processor->installEventFilter(this);
	}
	~WakeCounter() {
		// The processor outlives the test, so the counter must detach before it goes away.
		_processor->removeEventFilter(this);
	}

	bool eventFilter(QObject *watched, QEvent *event) override {
		if (watched == _processor && event->type() == test::kProcessorEvent) {
			++count;
		}
		// Returning false passes the event on to the processor; true would swallow the wake-up and
		// nothing would drain.
		return false;
	}

	int count = 0;

private:
	QObject *_processor = nullptr;

};

class MainQueue : public ::testing::Test {
protected:
	void SetUp() override {
		processor = test::EnsureProcessor();
		// Leave nothing of an earlier test for this one.
		QCoreApplication::processEvents();
	}

	QObject *processor = nullptr;
};

TEST_F(MainQueue, OnMainDefersEvenOnTheGuiThread) {
	auto calls = std::vector<int>();
	crl::on_main([&] { calls.push_back(1); });
	crl::on_main([&] { calls.push_back(2); });
	EXPECT_TRUE(calls.empty());

	test::SendUpdateRequest();
	EXPECT_EQ(calls, (std::vector<int>{ 1, 2 }));
}

TEST_F(MainQueue, NestedPostRunsAtTheNextDrain) {
	auto calls = std::vector<int>();
	crl::on_main([&] {
		calls.push_back(1);
		// Posted while a drain is running, this call waits for the next one, so 2, which was
		// queued earlier, runs before 3.
		crl::on_main([&] { calls.push_back(3); });
	});
	crl::on_main([&] { calls.push_back(2); });

	test::SendUpdateRequest();
	EXPECT_EQ(calls, (std::vector<int>{ 1, 2 }));
	test::SendUpdateRequest();
	EXPECT_EQ(calls, (std::vector<int>{ 1, 2, 3 }));
}

TEST_F(MainQueue, OneWakePerBurstAndOneBatchPerWake) {
	auto wakes = WakeCounter(processor);
	auto calls = 0;
	for (auto i = 0; i != 1000; ++i) {
		crl::on_main([&] { ++calls; });
	}
	// The update request drains first; the wake event then finds nothing.
	test::SendUpdateRequest();
	EXPECT_EQ(calls, 1000);
	QCoreApplication::processEvents();
	EXPECT_EQ(wakes.count, 1);
	EXPECT_EQ(calls, 1000);

	// Without update requests the wake event drains on its own.
	crl::on_main([&] { ++calls; });
	QCoreApplication::processEvents();
	// A second wake shows that a drain lets the next post send a new event: 1000 posts cost one
	// wake, and this single post costs one more.
	EXPECT_EQ(wakes.count, 2);
	EXPECT_EQ(calls, 1001);
}

TEST_F(MainQueue, KeepsEachThreadsOrderUnderStress) {
	constexpr auto kThreads = 6;
	constexpr auto kPosts = 3000;

	// Starting at -1 makes the first post of each thread pass the check, as -1 + 1 == 0. These
	// counters need no lock because only callbacks on the main thread change them while the loop
	// runs.
	auto last = std::vector<int>(kThreads, -1);
	auto faults = 0;
	auto done = 0;
	auto threads = std::vector<std::thread>();
	for (auto t = 0; t != kThreads; ++t) {
		threads.emplace_back([&, t] {
			for (auto i = 0; i != kPosts; ++i) {
				crl::on_main([&, t, i] {
					if (last[t] + 1 != i) {
						++faults;
					}
					last[t] = i;
					++done;
				});
			}
		});
	}
	ASSERT_TRUE(test::ProcessEventsUntil([&] {
		return done == kThreads * kPosts;
	}));
	for (auto &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(faults, 0);
}

TEST_F(MainQueue, GuardedCallsRunOnlyWhileTheGuardLives) {
	struct Tracked : base::has_weak_ptr {
	};
	auto kept = QObject();
	auto gone = std::make_unique<QObject>();
	auto keptTracked = Tracked();
	auto goneTracked = std::make_unique<Tracked>();

	auto calls = std::vector<int>();
	crl::on_main(&kept, [&] { calls.push_back(1); });
	crl::on_main(gone.get(), [&] { calls.push_back(2); });
	crl::on_main(&keptTracked, [&] { calls.push_back(3); });
	crl::on_main(goneTracked.get(), [&] { calls.push_back(4); });
	// Both guards die after posting but before the drain, so calls 2 and 4 must be dropped when
	// their turn comes.
	gone = nullptr;
	goneTracked = nullptr;

	test::SendUpdateRequest();
	EXPECT_EQ(calls, (std::vector<int>{ 1, 3 }));
}

TEST_F(MainQueue, InvokeQueuedRunsOnDeliveryUnlessTheReceiverDied) {
	auto calls = std::vector<int>();
	auto kept = QObject();
	auto gone = std::make_unique<QObject>();
	base::InvokeQueued(&kept, [&] { calls.push_back(1); });
	base::InvokeQueued(gone.get(), [&] { calls.push_back(2); });
	EXPECT_TRUE(calls.empty());
	// Destroying a QObject also removes the events posted to it, so the second call never arrives.
	gone = nullptr;

	QCoreApplication::processEvents();
	EXPECT_EQ(calls, (std::vector<int>{ 1 }));
}

TEST_F(MainQueue, UpdateRequestIsNotDeliveredWhenAHandlerKillsTheReceiver) {
	class Receiver final : public QObject {
	public:
		bool event(QEvent *e) override {
			if (e->type() == QEvent::UpdateRequest) {
				++*delivered;
			}
			return QObject::event(e);
		}
		int *delivered = nullptr;
	};
	auto delivered = 0;
	auto receiver = new Receiver();
	receiver->delivered = &delivered;
	auto lifetime = rpl::lifetime();
	auto fired = 0;
	test::EnsureApplication().widgetUpdateRequests(
	) | rpl::start_with_next([&](const auto &) {
		++fired;
		// The handler deletes the receiver in the middle of sendEvent. The exchange clears the
		// pointer first, and a second request would then delete null, which does nothing.
		delete std::exchange(receiver, nullptr);
	}, lifetime);

	auto event = QEvent(QEvent::UpdateRequest);
	auto guard = QPointer<QObject>(receiver);
	// The send still reports the event as handled, although the receiver's own event() never ran.
	EXPECT_TRUE(QCoreApplication::sendEvent(receiver, &event));
	EXPECT_EQ(fired, 1);
	EXPECT_EQ(delivered, 0);
	EXPECT_EQ(guard, nullptr);
}

using MainQueueDeathTest = MainQueue;

TEST(MainQueueBeforeProcessor, WorkPostedEarlyRunsOnceTheProcessorExists) {
	// The threadsafe style starts the test binary anew for the child, so no processor from an
	// earlier test exists there.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT({
		test::EnsureApplication();
		auto ran = std::make_shared<std::atomic<bool>>(false);
		auto worker = std::thread([=] {
			// The exit code tells what happened: 1 if this ran before the processor existed, 2 if
			// the later post overtook it, 0 if the later post never ran, and 3 for the expected
			// order.
			crl::on_main([=] { *ran = true; });
		});
		worker.join();
		crl::on_main([=] { std::_Exit(*ran ? 3 : 2); });

		QCoreApplication::processEvents();
		if (*ran) {
			std::_Exit(1);
		}
		test::EnsureProcessor();
		QCoreApplication::processEvents();
		std::_Exit(0);
	}, ::testing::ExitedWithCode(3), "");
}

// The fixture has already created the first processor, so constructing another one here trips the
// check.
TEST_F(MainQueueDeathTest, SecondProcessorFailsItsCheck) {
	auto &integration = test::InstallIntegration();
	integration.setEchoToStderr(true);
	EXPECT_EXIT(
		Ui::MainQueueProcessor(),
		::testing::KilledBySignal(SIGSEGV),
		"Assertion Failed! \"ProcessorInstance == nullptr\" "
		"main_queue_processor:[0-9]+");
}

TEST_F(MainQueueDeathTest, SecondMainQueueTerminates) {
	EXPECT_EXIT(
		crl::init_main_queue([](crl::details::callback_method, void*) {}),
		::testing::KilledBySignal(SIGABRT),
		"");
}

// No fixture is used, since its SetUp would create the application whose absence is being tested.
TEST(MainQueueDeathTestBare, UpdateRequestsNeedAnApplication) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT({
		test::InstallIntegration().setEchoToStderr(true);
		(void)crl::on_main_update_requests();
	},
		::testing::KilledBySignal(SIGSEGV),
		"Assertion Failed! \"QCoreApplication::instance\\(\\) != nullptr\" "
		"crl_main_queue:[0-9]+");
}

} // namespace
