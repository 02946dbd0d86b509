#include "allocation_counter.h"

#include "base/algorithm.h"
#include "rpl/rpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Named consumers of one stream; each writes "name value" or "name done"
// to the log and may run an action on its values.
class Fire : public ::testing::Test {
protected:
	using Action = std::function<void(int)>;

	void subscribe(const std::string &name, Action action = nullptr) {
		stream->events() | rpl::start_with_next_done([=, this](int value) {
			log.push_back(name + ' ' + std::to_string(value));
			if (action) {
				action(value);
			}
		}, [=, this] {
			log.push_back(name + " done");
		}, lifetimes[name]);
	}

	// Fires a value and returns what the consumers logged meanwhile.
	std::vector<std::string> fire(int value) {
		log.clear();
		stream->fire_copy(value);
		return base::take(log);
	}

	std::unique_ptr<rpl::event_stream<int>> stream
		= std::make_unique<rpl::event_stream<int>>();
	std::map<std::string, rpl::lifetime> lifetimes;
	std::vector<std::string> log;

};

using Log = std::vector<std::string>;

TEST_F(Fire, DeliversInSubscriptionOrder) {
	subscribe("a");
	subscribe("b");
	EXPECT_EQ(fire(1), (Log{ "a 1", "b 1" }));
	lifetimes["a"].destroy();
	EXPECT_EQ(fire(2), (Log{ "b 2" }));
}

TEST_F(Fire, ConsumerSubscribedDuringFireWaitsForTheNext) {
	subscribe("a", [&](int value) {
		if (value == 1) {
			subscribe("c");
		}
	});
	subscribe("b");
	EXPECT_EQ(fire(1), (Log{ "a 1", "b 1" }));
	EXPECT_EQ(fire(2), (Log{ "a 2", "b 2", "c 2" }));
}

TEST_F(Fire, ConsumerEndedDuringFireMissesTheValue) {
	subscribe("a", [&](int) { lifetimes["c"].destroy(); });
	subscribe("b");
	subscribe("c");
	subscribe("d", [&](int value) {
		// Both ends of the list change within one fire.
		if (value == 1) {
			lifetimes["a"].destroy();
			subscribe("e");
		}
	});
	EXPECT_EQ(fire(1), (Log{ "a 1", "b 1", "d 1" }));
	EXPECT_EQ(fire(2), (Log{ "b 2", "d 2", "e 2" }));
}

TEST_F(Fire, ConsumerEndsItsOwnSubscription) {
	subscribe("a", [&](int) { lifetimes["a"].destroy(); });
	subscribe("b");
	EXPECT_EQ(fire(1), (Log{ "a 1", "b 1" }));
	EXPECT_EQ(fire(2), (Log{ "b 2" }));
}

TEST_F(Fire, NestedFireReachesEveryLiveConsumer) {
	subscribe("a");
	subscribe("b", [&](int value) {
		if (value == 1) {
			stream->fire(10);
		}
	});
	subscribe("c");
	EXPECT_EQ(fire(1), (Log{ "a 1", "b 1", "a 10", "b 10", "c 10", "c 1" }));
	EXPECT_EQ(fire(2), (Log{ "a 2", "b 2", "c 2" }));
}

TEST_F(Fire, NestedFireAfterRemovalsKeepsEveryConsumerListedOnce) {
	subscribe("a");
	subscribe("b");
	subscribe("c", [&](int value) {
		if (value == 1) {
			subscribe("f");
			stream->fire(10);
		}
	});
	subscribe("d", [&](int value) {
		if (value == 10) {
			lifetimes["e"].destroy();
		}
	});
	subscribe("e");
	// Ended before the fire: their entries are closed up by it.
	lifetimes["a"].destroy();
	lifetimes["b"].destroy();

	EXPECT_EQ(
		fire(1),
		(Log{ "c 1", "c 10", "d 10", "f 10", "d 1" }));
	EXPECT_EQ(fire(2), (Log{ "c 2", "d 2", "f 2" }));
	EXPECT_EQ(fire(3), (Log{ "c 3", "d 3", "f 3" }));
}

TEST_F(Fire, DoneDuringFireEndsEveryConsumerOnce) {
	subscribe("a");
	subscribe("b", [&](int) { stream->fire_done(); });
	subscribe("c");
	EXPECT_EQ(fire(1), (Log{ "a 1", "b 1", "a done", "b done", "c done" }));
	EXPECT_TRUE(fire(2).empty());

	// A fresh list: the ended consumers are not carried over.
	subscribe("d");
	EXPECT_EQ(fire(3), (Log{ "d 3" }));
}

// Consumers that end while the stream sends done leave it listed: the
// others after them still get their done, once.
TEST_F(Fire, ConsumerEndedByAnotherDoneMissesOnlyItsOwn) {
	stream->events() | rpl::start_with_next_done([](int) {}, [&] {
		log.push_back("a done");
		lifetimes["b"].destroy();
	}, lifetimes["a"]);
	subscribe("b");
	subscribe("c");
	subscribe("d");
	stream = nullptr;
	EXPECT_EQ(log, (Log{ "a done", "c done", "d done" }));
}

TEST_F(Fire, OwnerDestroyedDuringFire) {
	subscribe("a", [&](int) { stream = nullptr; });
	subscribe("b");
	EXPECT_EQ(fire(1), (Log{ "a 1", "a done", "b done" }));
}

TEST_F(Fire, EventsOfAGoneStreamStartEmpty) {
	auto events = stream->events();
	stream = nullptr;
	auto got = 0;
	std::move(events) | rpl::start_with_next_done(
		[&](int) { ++got; },
		[&] { ++got; },
		lifetimes["late"]);
	EXPECT_EQ(got, 0);
}

TEST_F(Fire, DestructorSendsDone) {
	subscribe("a");
	stream = nullptr;
	EXPECT_EQ(log, (Log{ "a done" }));
}

// A stream that never fires, as one of the whole program that items
// follow while they live: the entries of the consumers that are gone go
// with them, so the list does not grow (and grow again by reallocation)
// with every item there ever was, and the live one still gets its values.
TEST(EventStream, EndedConsumersGoWithoutAFire) {
	auto stream = rpl::event_stream<>();
	auto got = 0;
	auto kept = rpl::lifetime();
	stream.events() | rpl::start_with_next([&](rpl::empty_value) {
		++got;
	}, kept);
	const auto item = [&] {
		auto lifetime = rpl::lifetime();
		stream.events() | rpl::start_with_next([](rpl::empty_value) {
		}, lifetime);
	};
	item();
	auto one = std::size_t();
	{
		const auto counter = test::AllocationCounter();
		item();
		one = counter.count();
	}
	{
		const auto counter = test::AllocationCounter();
		for (auto i = 0; i != 4096; ++i) {
			item();
		}
		EXPECT_EQ(counter.count(), 4096 * one);
	}
	stream.fire({});
	EXPECT_EQ(got, 1);
}

TEST(EventStream, ErrorEndingAnotherConsumerReachesTheRest) {
	auto stream = rpl::event_stream<int, std::string>();
	auto got = std::vector<std::string>();
	auto lifetimes = std::vector<rpl::lifetime>(3);
	for (auto i = 0; i != 3; ++i) {
		lifetimes[i] = stream.events().start(
			[](int) {},
			[&, i](const std::string &error) {
				got.push_back(std::to_string(i) + error);
				if (i == 0) {
					lifetimes[1].destroy();
				}
			},
			[] {});
	}
	stream.fire_error("!");
	EXPECT_EQ(got, (std::vector<std::string>{ "0!", "2!" }));
}

TEST(EventStream, ErrorReachesEveryConsumerAndDetachesThem) {
	auto stream = rpl::event_stream<int, std::string>();
	auto got = std::vector<std::string>();
	auto lifetime = rpl::lifetime();
	for (const auto name : { "a", "b" }) {
		lifetime.add(stream.events().start(
			[&, name](int value) { got.push_back(name + std::to_string(value)); },
			[&, name](const std::string &error) { got.push_back(name + error); },
			[&, name] { got.push_back(std::string(name) + "done"); }));
	}
	stream.fire_error("!");
	stream.fire(1);
	EXPECT_EQ(got, (std::vector<std::string>{ "a!", "b!" }));
}

// Counts the copies made of it.
struct Counted {
	explicit Counted(int *copies) : copies(copies) {
	}
	Counted(const Counted &other) : copies(other.copies) {
		++*copies;
	}
	Counted(Counted &&other) = default;
	Counted &operator=(const Counted &other) {
		copies = other.copies;
		++*copies;
		return *this;
	}
	Counted &operator=(Counted &&other) = default;

	int *copies = nullptr;
};

TEST(EventStream, CopiesForAllButTheLastConsumer) {
	auto copies = 0;
	auto stream = rpl::event_stream<Counted>();
	auto lifetime = rpl::lifetime();
	for (auto i = 0; i != 3; ++i) {
		stream.events() | rpl::start_with_next([](Counted &&) {}, lifetime);
	}
	stream.fire(Counted(&copies));
	EXPECT_EQ(copies, 2);
}

TEST(EventStream, FiringAllocatesNothing) {
	auto stream = rpl::event_stream<int>();
	{
		const auto counter = test::AllocationCounter();
		stream.fire(1);
		EXPECT_EQ(counter.count(), 0u);
	}
	auto sum = 0;
	auto lifetime = rpl::lifetime();
	for (auto i = 0; i != 3; ++i) {
		stream.events() | rpl::start_with_next([&](int value) {
			sum += value;
		}, lifetime);
	}
	{
		const auto counter = test::AllocationCounter();
		stream.fire(2);
		EXPECT_EQ(counter.count(), 0u);
	}
	EXPECT_EQ(sum, 6);
	lifetime.destroy();
	{
		const auto counter = test::AllocationCounter();
		stream.fire(3);
		stream.fire(4);
		EXPECT_EQ(counter.count(), 0u);
	}
	EXPECT_EQ(sum, 6);
}

} // namespace
