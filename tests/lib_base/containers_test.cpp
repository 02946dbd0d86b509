/*
 * Exercises building blocks of the base library: sorted flat containers, index based iterators,
 * move-only functions, variants, spans, flags, weak handles, binary guards and event filters.
 * Ordinary tests compare results in place. Death tests first make the installed integration echo
 * to stderr, then evaluate the failing expression in a child process and match the assertion it
 * prints before SIGSEGV. The tests for weak handles and guards also use several threads, and the
 * event filter tests share one application object while each gets a fresh receiver.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/algorithm.h"
#include "base/binary_guard.h"
#include "base/event_filter.h"
#include "base/flags.h"
#include "base/flat_map.h"
#include "base/flat_set.h"
#include "base/index_based_iterator.h"
#include "base/unique_function.h"
#include "base/variant.h"
#include "base/weak_ptr.h"
#include "support/test_integration.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::KilledBySignal;

// Collects keys in iteration order, so comparing the result with ElementsAre checks the sorting as
// well as the content.
template <typename Map>
std::vector<int> Keys(const Map &map) {
	auto result = std::vector<int>();
	for (const auto &[key, value] : map) {
		result.push_back(key);
	}
	return result;
}

TEST(FlatMap, InsertKeepsOrderAndExistingValues) {
	auto map = base::flat_map<int, std::string>();
	EXPECT_TRUE(map.insert({ 5, "five" }).second);
	EXPECT_TRUE(map.insert({ 9, "nine" }).second); // appended
	EXPECT_TRUE(map.insert({ 1, "one" }).second); // before the first
	EXPECT_TRUE(map.insert({ 7, "seven" }).second); // in the middle

	auto again = std::string("other");
	const auto [where, inserted] = map.insert({ 7, std::move(again) });
	EXPECT_FALSE(inserted);
	// With the keys 1, 5, 7, 9 the existing 7 is at index 2, and insert points there instead of at
	// a new element.
	EXPECT_EQ(where, map.begin() + 2);
	EXPECT_EQ(where->second, "seven");

	// An existing key leaves the element given to insert untouched.
	auto pair = base::flat_multi_map_pair_type<int, std::string>(5, "kept");
	EXPECT_FALSE(map.insert(std::move(pair)).second);
	// Reading the pair after std::move is intended: a rejected insert must not have moved anything
	// out of it.
	EXPECT_EQ(pair.second, "kept");

	EXPECT_THAT(Keys(map), ElementsAre(1, 5, 7, 9));
}

TEST(FlatMap, FindTable) {
	auto empty = base::flat_map<int, int>();
	// With no elements there is nothing to compare against, and the search still has to give end.
	EXPECT_EQ(empty.find(3), empty.end());

	auto map = base::flat_map<int, int>();
	for (const auto key : { 10, 20, 30 }) {
		map.emplace(key, key * 2);
	}
	struct Case {
		int key;
		std::optional<int> value;
	};
	// Each stored value is twice its key. The missing keys cover both ends and a gap, where a
	// search by order stops at a neighbour or at the end and must notice the mismatch.
	const Case cases[] = {
		{ 9, std::nullopt }, // below the first
		{ 10, 20 },
		{ 15, std::nullopt }, // between
		{ 20, 40 },
		{ 30, 60 },
		{ 31, std::nullopt }, // above the last
	};
	for (const auto &[key, value] : cases) {
		const auto i = map.find(key);
		if (value) {
			// Has to stop the test, since the next checks dereference the iterator.
			ASSERT_NE(i, map.end()) << key;
			EXPECT_EQ(i->first, key);
			EXPECT_EQ(i->second, *value);
		} else {
			EXPECT_EQ(i, map.end()) << key;
		}
		EXPECT_EQ(map.contains(key), value.has_value()) << key;
	}
}

TEST(FlatMap, SubscriptAndErase) {
	auto map = base::flat_map<int, int>();
	map[4] = 40;
	map[2] = 20;
	// A missing key is created with the value 0 and then incremented, so it reads 1 below.
	++map[3];
	map[4] += 1;
	EXPECT_THAT(Keys(map), ElementsAre(2, 3, 4));
	EXPECT_EQ(map[3], 1);
	EXPECT_EQ(map[4], 41);

	map.erase(map.begin());
	EXPECT_THAT(Keys(map), ElementsAre(3, 4));
	// Erasing by key returns how many elements went away: 1 the first time, 0 once the key is
	// gone.
	EXPECT_EQ(map.erase(4), 1u);
	EXPECT_EQ(map.erase(4), 0u);
	EXPECT_THAT(Keys(map), ElementsAre(3));
}

TEST(FlatMap, CustomOrdering) {
	// Compares the text rather than the addresses, which is the default for pointers.
	struct ByText {
		bool operator()(const char *a, const char *b) const {
			return std::strcmp(a, b) < 0;
		}
	};
	auto map = base::flat_map<const char*, int, ByText>();
	map.emplace("beta", 2);
	map.emplace("alpha", 1);
	// The copy has a different address from the literal in the map, so the lookup can succeed only
	// through the comparator.
	const auto key = std::string("beta");
	const auto i = map.find(key.c_str());
	ASSERT_NE(i, map.end());
	EXPECT_EQ(i->second, 2);
	EXPECT_STREQ(map.begin()->first, "alpha");
}

TEST(FlatMultiMap, EqualKeysKeepInsertionOrder) {
	auto map = base::flat_multi_map<int, char>();
	// Key 1 moves in front of the first 2, and each later 2 goes behind its equals, which gives b,
	// a, c, d.
	map.emplace(2, 'a');
	map.emplace(1, 'b');
	map.emplace(2, 'c');
	map.emplace(2, 'd');
	auto values = std::string();
	for (const auto &[key, value] : map) {
		values += value;
	}
	EXPECT_EQ(values, "bacd");
	// Find gives the first of the equal keys, while erase below removes all three and leaves only
	// the element of key 1.
	EXPECT_EQ(map.find(2)->second, 'a');
	EXPECT_EQ(map.erase(2), 3u);
	EXPECT_EQ(map.size(), 1u);
}

TEST(FlatSet, InsertFindRemove) {
	// The repeated 3 is dropped and the rest is sorted, whatever the order of the list.
	auto set = base::flat_set<int>{ 3, 1, 2, 3 };
	EXPECT_THAT(std::vector<int>(set.begin(), set.end()), ElementsAre(1, 2, 3));
	const auto [where, inserted] = set.insert(2);
	EXPECT_FALSE(inserted);
	EXPECT_EQ(*where, 2);
	EXPECT_EQ(set.find(0), set.end());
	EXPECT_EQ(set.find(4), set.end());
	EXPECT_TRUE(set.contains(1));
	EXPECT_TRUE(set.remove(1));
	EXPECT_FALSE(set.remove(1));
	EXPECT_THAT(std::vector<int>(set.begin(), set.end()), ElementsAre(2, 3));
}

TEST(IndexBasedIterator, SurvivesReallocation) {
	auto list = std::vector<int>{ 1, 2 };
	// Asks for no spare capacity, so that the push_back in the loop is likely to move the storage.
	list.shrink_to_fit();
	auto sum = 0;
	// The end is taken anew on each pass because the list grows: 1 adds 3, 2 adds 4, 3 adds 5, and
	// 4 and 5 add nothing. An ordinary vector iterator would be invalidated by the reallocation.
	for (auto i = base::index_based_begin(list);
			i != base::index_based_end(list);
			++i) {
		sum += *i;
		if (*i < 4) {
			list.push_back(*i + 2); // reallocates while walking
		}
	}
	EXPECT_EQ(sum, 1 + 2 + 3 + 4 + 5);
	EXPECT_EQ(base::index_based_end(list) - base::index_based_begin(list), 5);
}

TEST(IndexBasedIteratorDeathTest, ComparingDifferentContainersFails) {
	test::InstallIntegration().setEchoToStderr(true);
	// Equal content and equal index leave the container itself as the only difference.
	auto a = std::vector<int>{ 1 };
	auto b = std::vector<int>{ 1 };
	// The anchors at both ends require the assertion to be the whole stderr output.
	EXPECT_EXIT(
		(void)(base::index_based_begin(a) == base::index_based_begin(b)),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"_container == other._container\" "
		"index_based_iterator:[0-9]+\n$");
}

TEST(UniqueFunction, HoldsMoveOnlyCallables) {
	// The unique_ptr makes the lambda move-only, so a plain std::function could not hold it.
	auto value = std::make_unique<int>(5);
	auto method = base::unique_function<int(int)>(
		[value = std::move(value)](int add) { return *value + add; });
	ASSERT_TRUE(method);
	auto moved = std::move(method);
	// Moving out leaves the source empty, and the target returns 5 + 2 = 7.
	EXPECT_FALSE(method);
	EXPECT_EQ(moved(2), 7);
	moved = nullptr;
	EXPECT_FALSE(moved);
}

TEST(UniqueFunctionDeathTest, CopyingTheInnerFunctionFails) {
	test::InstallIntegration().setEchoToStderr(true);
	// std::function accepts only copyable types. The wrapper lets a move-only lambda compile there
	// and puts the failure off until a copy is really made.
	auto inner = std::function<void()>(
		base::details::moveable_callable_wrap([value = std::make_unique<int>()] {
		}));
	EXPECT_EXIT(
		{ auto copy = inner; },
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! Unexpected: Attempt to copy-construct a move-only "
		"type. unique_function:[0-9]+\n$");
}

TEST(Match, PicksTheCaseOfTheHeldType) {
	// Both cases return std::string, and the quotes show which of them was picked.
	const auto describe = [](const std::variant<int, std::string> &value) {
		return base::match(value, [](int number) {
			return std::to_string(number);
		}, [](const std::string &text) {
			return "'" + text + "'";
		});
	};
	EXPECT_EQ(describe(5), "5");
	EXPECT_EQ(describe(std::string("a")), "'a'");
}

TEST(MatchDeathTest, ValuelessVariantFails) {
	test::InstallIntegration().setEchoToStderr(true);
	struct Throws {
		Throws() = default;
		Throws(Throws &&) {
			throw 0;
		}
	};
	auto value = std::variant<int, Throws>();
	try {
		// Emplacing gives up the held int before the move constructor throws, so the variant is
		// left with neither type.
		value.emplace<Throws>(Throws());
	} catch (int) {
	}
	// The standard allows a variant to end up valueless here but does not promise it, so the setup
	// is confirmed before the real check.
	ASSERT_TRUE(value.valueless_by_exception());
	EXPECT_EXIT(
		base::match(value, [](auto &&) {}),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! Unexpected: Valueless variant in base::match\\(\\). "
		"variant:[0-9]+\n$");
}

TEST(GslDeathTest, SpanChecksItsBounds) {
	test::InstallIntegration().setEchoToStderr(true);
	int values[] = { 1, 2, 3 };
	const auto span = gsl::span<int>(values);
	EXPECT_EQ(span.subspan(1).size(), 2u);
	EXPECT_EQ(span.last(3)[0], 1);
	// Index 3 equals the size, the first position out of range.
	EXPECT_EXIT(
		(void)span[3],
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"index < size\\(\\)\" span:[0-9]+\n$");
	// The offset 2 is valid by itself, but 2 + 2 = 4 passes the three elements.
	EXPECT_EXIT(
		(void)span.subspan(2, 2),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! .* span:[0-9]+\n$");
}

enum class Flag : unsigned {
	A = 1,
	B = 2,
	C = 4,
};
// Marks the enum as a flag type for the operators used below; it stands in the namespace of the
// enum, where a call with a Flag argument can find it.
constexpr bool is_flag_type(Flag) {
	return true;
}

TEST(Flags, UnionIntersectionMembership) {
	const auto ab = Flag::A | Flag::B;
	static_assert(std::is_same_v<decltype(ab), const base::flags<Flag>>);
	EXPECT_EQ(ab.value(), 3u);
	EXPECT_TRUE(ab & Flag::B);
	EXPECT_FALSE(ab & Flag::C);
	// In numbers, 3 & 6 = 2, which is B alone.
	EXPECT_EQ((ab & (Flag::B | Flag::C)), base::flags<Flag>(Flag::B));
	EXPECT_EQ((~ab & Flag::C).value(), 4u);
	auto value = base::flags<Flag>();
	EXPECT_TRUE(value.empty());
	// The value goes from 0 to 4 with C, to 5 with A, and to 1 once C is cleared.
	value |= Flag::C;
	value.set(Flag::A, true);
	value.set(Flag::C, false);
	EXPECT_EQ(value, base::flags<Flag>(Flag::A));
}

struct Tracked : base::has_weak_ptr {
	int value = 7;
};

TEST(WeakPtr, DiesWithOwnerWhoeverGoesLast) {
	// The owner goes first, the handles after it.
	auto owner = std::make_unique<Tracked>();
	auto weak = base::make_weak(owner.get());
	auto copy = weak;
	EXPECT_EQ(weak.get(), owner.get());
	EXPECT_EQ(copy->value, 7);
	// Destroys the object while two handles are still held; both must read as null afterwards.
	owner = nullptr;
	EXPECT_FALSE(weak);
	EXPECT_EQ(copy.get(), nullptr);

	// The handles go first; the owner frees the tracker.
	auto second = std::make_unique<Tracked>();
	{
		auto a = base::make_weak(second.get());
		auto b = std::move(a);
		EXPECT_FALSE(a);
		EXPECT_TRUE(b);
	}
	// The object outlived its earlier handles, and a new one can still be made for it.
	EXPECT_TRUE(base::make_weak(second.get()));
	// The sanitizer build reports a tracker freed twice or never.
}

TEST(WeakPtr, ConcurrentFirstHandlesShareOneTracker) {
	// Repeated because a race between the first handles shows up only in some runs.
	for (auto round = 0; round != 20; ++round) {
		auto owner = Tracked();
		auto handles = std::vector<base::weak_ptr<Tracked>>(8);
		auto threads = std::vector<std::thread>();
		for (auto &handle : handles) {
			// The captured reference names an element of the vector, which is not resized while
			// the threads run, so each thread writes only its own slot.
			threads.emplace_back([&] { handle = base::make_weak(&owner); });
		}
		for (auto &thread : threads) {
			// Joining comes before the handles are read and before the owner leaves the scope.
			thread.join();
		}
		for (const auto &handle : handles) {
			EXPECT_EQ(handle.get(), &owner);
		}
	}
}

TEST(BinaryGuard, EitherSideEndsThePair) {
	auto first = base::binary_guard();
	EXPECT_FALSE(first.alive());
	auto second = first.make_guard();
	EXPECT_TRUE(first.alive());
	EXPECT_TRUE(second.alive());
	{
		// The guard moves into a local whose destruction ends the pair, which the other side then
		// sees.
		auto gone = std::move(second);
	}
	EXPECT_FALSE(first.alive());

	// A new pairing releases the old one.
	auto third = first.make_guard();
	auto fourth = first.make_guard();
	EXPECT_FALSE(third.alive());
	EXPECT_TRUE(fourth.alive());
	// Assigning an empty guard drops the current pairing just as destruction does.
	first = base::binary_guard();
	EXPECT_FALSE(fourth.alive());
}

TEST(BinaryGuard, SidesDestroyedOnDifferentThreads) {
	for (auto round = 0; round != 100; ++round) {
		auto a = std::make_unique<base::binary_guard>();
		auto b = std::make_unique<base::binary_guard>(a->make_guard());
		// Both sides are released at nearly the same time. There is no value to compare; the point
		// is that the shared state is handled once, whichever side finishes last.
		auto thread = std::thread([&] { a = nullptr; });
		b = nullptr;
		thread.join();
	}
}

class EventFilterTest : public ::testing::Test {
protected:
	// Event filters run inside the application object's notify.
	static void SetUpTestSuite() {
		// Static because QCoreApplication keeps a reference to argc for its whole life.
		static auto argc = 0;
		application = new QCoreApplication(argc, nullptr);
	}
	static void TearDownTestSuite() {
		// Clears the static pointer while handing its old value to delete.
		delete base::take(application);
	}
	static inline QCoreApplication *application = nullptr;

	// Lies in the range Qt reserves for user events, so no built-in event is counted by mistake.
	static constexpr auto kType = QEvent::Type(QEvent::User + 1);

	struct Receiver : QObject {
		bool event(QEvent *e) override {
			if (e->type() == kType) {
				++received;
				return true;
			}
			return QObject::event(e);
		}
		int received = 0;
	};

	void send() {
		// sendEvent delivers before it returns, so the event can live on the stack and the
		// counters are current right after the call.
		auto event = QEvent(kType);
		QCoreApplication::sendEvent(&receiver, &event);
	}

	Receiver receiver;
};

TEST_F(EventFilterTest, CancelKeepsTheEventFromItsObject) {
	// Captured by reference, so the verdict can change without installing a second filter.
	auto answer = base::EventFilterResult::Continue;
	auto seen = 0;
	base::install_event_filter(&receiver, [&](gsl::not_null<QEvent*> e) {
		seen += (e->type() == kType) ? 1 : 0;
		return answer;
	});
	send();
	EXPECT_EQ(receiver.received, 1);
	answer = base::EventFilterResult::Cancel;
	send();
	EXPECT_EQ(receiver.received, 1);
	// The filter saw both events, though only the first reached the receiver.
	EXPECT_EQ(seen, 2);
}

TEST_F(EventFilterTest, FilterEndsWithItsContext) {
	auto context = std::make_unique<QObject>();
	const auto filter = base::install_event_filter(
		context.get(),
		&receiver,
		[](gsl::not_null<QEvent*>) { return base::EventFilterResult::Cancel; });
	EXPECT_EQ(filter->parent(), context.get());
	send();
	EXPECT_EQ(receiver.received, 0);
	// The filter is a child of the context and is deleted with it, so the next event gets through.
	context = nullptr;
	send();
	EXPECT_EQ(receiver.received, 1);
}

using EventFilterDeathTest = EventFilterTest;

TEST_F(EventFilterDeathTest, NullContextFails) {
	test::InstallIntegration().setEchoToStderr(true);
	EXPECT_EXIT(
		base::install_event_filter(
			static_cast<QObject*>(nullptr),
			&receiver,
			[](gsl::not_null<QEvent*>) {
				return base::EventFilterResult::Continue;
			}),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"ptr_ != nullptr\" pointers:[0-9]+\n$");
}

} // namespace
