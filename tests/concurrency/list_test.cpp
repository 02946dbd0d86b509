/*
 * Drives a call list by hand on one thread to pin down how it orders, batches and frees its
 * callables. Pushing stores a callable and tells whether the list was empty before; process() runs
 * what was queued when it started. The callables point back to the test's Tracker, so it has to
 * outlive the list.
 */
#include "crl/crl_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts how many callables were destroyed, run or not.
struct Tracker {
	std::vector<int> calls;
	int destroyed = 0;
};

auto Record(Tracker &tracker, int value) {
	// A shared_ptr runs its deleter even for a null pointer, and copies share one count, so a
	// callable adds exactly one to destroyed however often the list moves it.
	auto alive = std::shared_ptr<void>(nullptr, [&tracker](void*) {
		++tracker.destroyed;
	});
	return [&tracker, value, alive = std::move(alive)] {
		tracker.calls.push_back(value);
	};
}

TEST(List, RunsOldestFirstAndReportsFirstPush) {
	auto tracker = Tracker();
	auto list = crl::details::list();
	EXPECT_TRUE(list.empty());
	EXPECT_TRUE(list.push_is_first(Record(tracker, 1)));
	EXPECT_FALSE(list.push_is_first(Record(tracker, 2)));
	EXPECT_FALSE(list.push_is_first(Record(tracker, 3)));
	EXPECT_FALSE(list.empty());

	EXPECT_TRUE(list.process());
	EXPECT_EQ(tracker.calls, (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(tracker.destroyed, 3);
	EXPECT_TRUE(list.empty());
	EXPECT_TRUE(list.process());
	EXPECT_TRUE(list.push_is_first(Record(tracker, 4)));
}

TEST(List, PushesDuringBatchWaitForNextBatch) {
	auto tracker = Tracker();
	auto list = crl::details::list();
	list.push_is_first([&] {
		tracker.calls.push_back(1);
		EXPECT_TRUE(list.push_is_first(Record(tracker, 3)));
	});
	list.push_is_first(Record(tracker, 2));

	EXPECT_TRUE(list.process());
	EXPECT_EQ(tracker.calls, (std::vector<int>{ 1, 2 }));
	EXPECT_FALSE(list.empty());
	EXPECT_TRUE(list.process());
	EXPECT_EQ(tracker.calls, (std::vector<int>{ 1, 2, 3 }));
}

TEST(List, DestroyedByItsOwnCallStopsAndFreesTheRest) {
	auto tracker = Tracker();
	auto list = new crl::details::list();
	list->push_is_first(Record(tracker, 1));
	list->push_is_first([&] {
		// Pushed during the batch: still queued when the list dies.
		list->push_is_first(Record(tracker, 4));
		delete list;
	});
	list->push_is_first(Record(tracker, 3));

	EXPECT_FALSE(list->process());
	EXPECT_EQ(tracker.calls, (std::vector<int>{ 1 }));
	// Callables 1, 3 and 4 count once each: 1 has run, 3 was left in the batch and 4 was still
	// queued. The deleting lambda carries no counter.
	EXPECT_EQ(tracker.destroyed, 3);
}

TEST(List, DestructorFreesQueuedCallsWithoutRunning) {
	auto tracker = Tracker();
	{
		auto list = crl::details::list();
		list.push_is_first(Record(tracker, 1));
		list.push_is_first(Record(tracker, 2));
	}
	EXPECT_TRUE(tracker.calls.empty());
	EXPECT_EQ(tracker.destroyed, 2);
}

} // namespace
