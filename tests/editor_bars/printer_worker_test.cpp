/*
 * Checks that the printer worker runs posted jobs in posting order on a single thread of its own,
 * and that a shutdown cuts a pause short and drops what still waits. The jobs write to locals of
 * the test through references, so the test waits on an atomic flag set by a job before it goes on.
 * The last test calls services with nothing installed and counts the log lines.
 */
#include "editor_bars/chrome_services.h"
#include "editor_bars/printer_worker.h"
#include "support/test_integration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using ToolBar::PrinterWorker;

TEST(PrinterWorkerTest, RunsRequestsInOrderOnOneThread) {
	auto worker = PrinterWorker();
	auto mutex = std::mutex();
	auto order = std::vector<int>();
	auto threads = std::vector<std::thread::id>();
	auto done = std::atomic<bool>(false);
	for (auto i = 0; i != 5; ++i) {
		ASSERT_TRUE(worker.post([&, i] {
			const auto lock = std::lock_guard(mutex);
			order.push_back(i);
			threads.push_back(std::this_thread::get_id());
		}));
	}
	// Posted last, so the flag turns true only after all five pushes, and the vectors can then be
	// read without the mutex.
	worker.post([&] { done = true; });
	while (!done) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_EQ(order, (std::vector<int>{ 0, 1, 2, 3, 4 }));
	ASSERT_EQ(threads.size(), 5u);
	for (const auto &id : threads) {
		EXPECT_EQ(id, threads.front());
		EXPECT_NE(id, std::this_thread::get_id());
	}
}

// At quit the running request ends, the waiting ones never start, a
// pause gives way at once and nothing more is taken.
TEST(PrinterWorkerTest, ShutdownJoinsTheRunningAndDropsTheWaiting) {
	auto worker = PrinterWorker();
	auto started = std::atomic<bool>(false);
	// Stays -1 unless the pause returns, so the 0 expected below also proves that the first job
	// ran.
	auto pauseResult = std::atomic<int>(-1);
	auto laterRan = std::atomic<bool>(false);
	worker.post([&] {
		started = true;
		pauseResult = worker.pause(60'000) ? 1 : 0;
	});
	worker.post([&] { laterRan = true; });
	// Without this wait the shutdown could drop the first job too, and two jobs could count as
	// waiting.
	while (!started) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	// The running job is not counted: two posted, one started, one waiting.
	EXPECT_EQ(worker.waiting(), 1);
	const auto from = std::chrono::steady_clock::now();
	worker.shutdown();
	// Sooner than the pause would have ended by itself.
	EXPECT_LT(std::chrono::steady_clock::now() - from, std::chrono::seconds(60));
	EXPECT_EQ(pauseResult, 0);
	EXPECT_FALSE(laterRan);
	EXPECT_FALSE(worker.threadRunning());
	EXPECT_EQ(worker.waiting(), 0);
	EXPECT_FALSE(worker.post([&] { laterRan = true; }));
	EXPECT_FALSE(laterRan);
}

TEST(ChromeServicesTest, AbsentServicesDoNothingAndAreLoggedOnce) {
	auto &log = test::InstallIntegration();
	log.clear();
	auto services = Chrome::Services();
	EXPECT_EQ(services.mainWindow(), nullptr);
	// The repeated call must add no second log line.
	EXPECT_EQ(services.mainWindow(), nullptr);
	services.setDeviceSearchShown(true);
	services.alignCurrentScene(11, 1);
	EXPECT_FALSE(services.deviceDetailsShown());
	const auto lines = log.mainLines();
	EXPECT_EQ(lines.filter("no main window").size(), 1);
	EXPECT_EQ(lines.filter("no device-search mark").size(), 1);
	EXPECT_EQ(lines.filter("no current scene").size(), 1);
	EXPECT_EQ(&Chrome::Current(), &Chrome::Current());
}

} // namespace
