#include "base/concurrent_timer.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/main_queue_processor.h"

#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
	testing::InitGoogleTest(&argc, argv);
	test::InstallIntegration();
	test::EnsureApplication();
	const auto processor = Ui::MainQueueProcessor();
	const auto timers = base::ConcurrentTimerEnvironment();
	const auto result = RUN_ALL_TESTS();
	// Work still closing on the thread pool needs the timers and the queue.
	QThreadPool::globalInstance()->waitForDone();
	return result;
}
