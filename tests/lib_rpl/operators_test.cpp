/*
 * Runs the rpl operators over event streams whose values and end the tests fire by hand, and
 * compares what the consumer received. Operators that take ints and give ints go through one
 * table: Apply() wraps the operator, RunCase() subscribes through Watch() first and fires
 * afterwards. Operators that join several producers, or change the value type, get tests of their
 * own with interleaved fires. Two tests end the subscription from inside its own handler, which
 * the operator must outlast.
 */
#include "rpl/rpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace rpl::mappers;

using Producer = rpl::producer<int, std::string>;
using Values = std::vector<int>;

// What a consumer saw: the values, then "done", "error <text>" or nothing.
struct Seen {
	Values values;
	std::string end;
};

// Starts the producer and returns its subscription. The handlers hold values and end by reference,
// so both must outlive the returned lifetime; dropping that lifetime ends the delivery.
template <typename Value, typename Generator>
rpl::lifetime Watch(
		rpl::producer<Value, std::string, Generator> &&producer,
		std::vector<Value> &values,
		std::string &end) {
	return std::move(producer).start([&](Value &&value) {
		values.push_back(std::move(value));
	}, [&](std::string &&error) {
		end = "error " + error;
	}, [&] {
		end = "done";
	});
}

struct Case {
	const char *name;
	std::function<Producer(Producer)> apply;
	Values input;
	// Then the source ends: "", "done" or "error <text>".
	std::string finish;
	Seen expected;
};

Seen RunCase(const Case &test) {
	auto stream = rpl::event_stream<int, std::string>();
	auto seen = Seen();
	const auto lifetime = Watch(test.apply(stream.events()), seen.values, seen.end);
	for (const auto value : test.input) {
		stream.fire_copy(value);
	}
	if (test.finish == "done") {
		stream.fire_done();
	} else if (!test.finish.empty()) {
		// Cuts the six characters of "error " so that "error x" fires "x"; Watch() puts the prefix
		// back, and finish and expected.end can be written alike.
		stream.fire_error(test.finish.substr(6));
	}
	return seen;
}

// Takes a function that makes the operator, not the operator itself, so one entry can serve
// several cases with a fresh operator each time. The explicit return type turns the differing pipe
// results into one Producer type.
template <typename Operator>
std::function<Producer(Producer)> Apply(Operator make) {
	return [=](Producer source) -> Producer {
		return std::move(source) | make();
	};
}

TEST(Operators, Table) {
	const auto times10 = Apply([] { return rpl::map([](int v) { return v * 10; }); });
	const auto odd = Apply([] { return rpl::filter([](int v) { return v % 2; }); });
	const auto truthy = Apply([] { return rpl::filter(_1); });
	const auto three = Apply([] { return rpl::filter(_1 == 3); });
	const auto distinct = Apply([] { return rpl::distinct_until_changed(); });
	const auto take = [](int count) {
		return Apply([=] { return rpl::take(count); });
	};
	// With an empty finish the source never ends, so a "done" there comes from take() itself. It
	// is sent on reaching the count; take(0) sends it when a first value arrives, hence no end for
	// the empty input.
	const Case cases[] = {
		{ "map", times10, { 1, 2, 3 }, "", { { 10, 20, 30 }, "" } },
		{ "map done", times10, { 1 }, "done", { { 10 }, "done" } },
		{ "map error", times10, { 1 }, "error x", { { 10 }, "error x" } },
		{ "filter", odd, { 1, 2, 3, 4, 5 }, "done", { { 1, 3, 5 }, "done" } },
		{ "filter error", odd, { 2 }, "error x", { {}, "error x" } },
		{ "filter value", truthy, { 0, 1, 0, 2 }, "", { { 1, 2 }, "" } },
		{ "filter equal", three, { 1, 3, 2, 3 }, "", { { 3, 3 }, "" } },
		{ "distinct", distinct, { 5, 5, 6, 5 }, "", { { 5, 6, 5 }, "" } },
		{ "distinct same", distinct, { 1, 1, 1 }, "done", { { 1 }, "done" } },
		{ "distinct error", distinct, { 1 }, "error x", { { 1 }, "error x" } },
		{ "take 1", take(1), { 7, 8, 9 }, "", { { 7 }, "done" } },
		{ "take 0", take(0), { 7, 8 }, "", { {}, "done" } },
		{ "take 0 none", take(0), {}, "", { {}, "" } },
		{ "take 2", take(2), { 7, 8, 9 }, "", { { 7, 8 }, "done" } },
		{ "take 3 short", take(3), { 7, 8 }, "", { { 7, 8 }, "" } },
		{ "take 3 ended", take(3), { 7 }, "done", { { 7 }, "done" } },
		{ "take error", take(3), { 7 }, "error x", { { 7 }, "error x" } },
	};
	for (const auto &test : cases) {
		SCOPED_TRACE(test.name);
		const auto seen = RunCase(test);
		EXPECT_EQ(seen.values, test.expected.values);
		EXPECT_EQ(seen.end, test.expected.end);
	}
}

TEST(Operators, MapChangesTheValueType) {
	auto stream = rpl::event_stream<int, std::string>();
	auto values = std::vector<std::string>();
	auto end = std::string();
	const auto lifetime = Watch(stream.events() | rpl::map([](int v) {
		return std::string(v, '*');
	}), values, end);
	stream.fire(2);
	stream.fire(0);
	EXPECT_EQ(values, (std::vector<std::string>{ "**", "" }));
}

TEST(Operators, TakeSurvivesItsConsumerEndingInTheHandler) {
	auto stream = rpl::event_stream<int>();
	auto got = 0;
	auto lifetime = rpl::lifetime();
	stream.events() | rpl::take(2) | rpl::start_with_next([&](int) {
		++got;
		// One of the two values is still to come, so take() returns into its counting after its
		// subscription has ended; the second fire must not reach the handler.
		lifetime.destroy();
	}, lifetime);
	stream.fire(1);
	stream.fire(2);
	EXPECT_EQ(got, 1);
}

TEST(Operators, SingleAndNever) {
	auto values = Values();
	auto end = std::string();
	{
		const auto lifetime = Watch(rpl::single<int, std::string>(4), values, end);
		EXPECT_EQ(values, (Values{ 4 }));
		EXPECT_EQ(end, "done");
	}
	values.clear();
	end.clear();
	const auto lifetime = Watch(rpl::never<int, std::string>(), values, end);
	EXPECT_TRUE(values.empty());
	EXPECT_TRUE(end.empty());
}

TEST(Operators, ThenStartsTheFollowingWhenTheInitialIsDone) {
	auto initial = rpl::event_stream<int, std::string>();
	auto following = rpl::event_stream<int, std::string>();
	auto values = Values();
	auto end = std::string();
	auto lifetime = Watch(
		initial.events() | rpl::then(following.events()),
		values,
		end);
	// Nothing listens to following yet, so 100 is lost.
	following.fire(100);
	initial.fire(1);
	initial.fire_done();
	following.fire(2);
	EXPECT_EQ(values, (Values{ 1, 2 }));
	EXPECT_TRUE(end.empty());
	following.fire_done();
	EXPECT_EQ(end, "done");

	values.clear();
	end.clear();
	// Assigning ends the old subscription. The streams have fired done before, but that ended just
	// their consumers of that time; new ones get events again.
	lifetime = Watch(
		initial.events() | rpl::then(following.events()),
		values,
		end);
	// An error of the initial producer ends the whole and following is never started, so 3 is
	// lost.
	initial.fire_error("x");
	following.fire(3);
	EXPECT_TRUE(values.empty());
	EXPECT_EQ(end, "error x");

	values.clear();
	end.clear();
	lifetime = Watch(
		rpl::single<int, std::string>(1) | rpl::then(following.events()),
		values,
		end);
	following.fire(2);
	lifetime.destroy();
	following.fire(3);
	EXPECT_EQ(values, (Values{ 1, 2 }));
	EXPECT_TRUE(end.empty());
}

TEST(Operators, MergeForwardsEverySource) {
	auto a = rpl::event_stream<int, std::string>();
	auto b = rpl::event_stream<int, std::string>();
	auto values = Values();
	auto end = std::string();
	auto lifetime = Watch(rpl::merge(a.events(), b.events()), values, end);
	a.fire(1);
	b.fire(2);
	a.fire(3);
	a.fire_done();
	b.fire(4);
	EXPECT_EQ(values, (Values{ 1, 2, 3, 4 }));
	EXPECT_TRUE(end.empty());
	b.fire_done();
	EXPECT_EQ(end, "done");

	values.clear();
	end.clear();
	lifetime = Watch(
		rpl::merge(a.events(), b.events(), rpl::single<int, std::string>(9)),
		values,
		end);
	// 9 came at the start. An error, unlike done, ends everything at once, so a's 5 is dropped.
	b.fire_error("x");
	a.fire(5);
	EXPECT_EQ(values, (Values{ 9 }));
	EXPECT_EQ(end, "error x");
}

TEST(Operators, CombineDeliversLatestTuples) {
	using Tuple = std::tuple<int, int>;
	auto a = rpl::event_stream<int, std::string>();
	auto b = rpl::event_stream<int, std::string>();
	auto values = std::vector<Tuple>();
	auto end = std::string();
	auto lifetime = Watch(rpl::combine(a.events(), b.events()), values, end);
	// No tuple comes until both sources have a value; 2 replaces 1 meanwhile, so the first tuple
	// is { 2, 10 }.
	a.fire(1);
	a.fire(2);
	EXPECT_TRUE(values.empty());
	b.fire(10);
	a.fire(3);
	a.fire_done();
	// The finished a keeps its last value in use, giving { 3, 11 }.
	b.fire(11);
	EXPECT_TRUE(end.empty());
	b.fire_done();
	EXPECT_EQ(values, (std::vector<Tuple>{ { 2, 10 }, { 3, 10 }, { 3, 11 } }));
	EXPECT_EQ(end, "done");

	values.clear();
	end.clear();
	lifetime = Watch(rpl::combine(a.events(), b.events()), values, end);
	b.fire(1);
	a.fire_error("x");
	b.fire(2);
	EXPECT_TRUE(values.empty());
	EXPECT_EQ(end, "error x");
}

TEST(Operators, CombineSurvivesItsConsumerEndingInTheHandler) {
	auto a = rpl::event_stream<int>();
	auto got = 0;
	auto lifetime = rpl::lifetime();
	rpl::combine(
		a.events(),
		rpl::single(std::string("x"))
	) | rpl::start_with_next([&](const std::tuple<int, std::string> &value) {
		lifetime.destroy();
		// Reads the tuple after the subscription is gone, so it must outlive that. The first fire
		// adds 1 + 1; a delivered second one would make 5.
		got += std::get<0>(value) + int(std::get<1>(value).size());
	}, lifetime);
	a.fire(1);
	a.fire(2);
	EXPECT_EQ(got, 2);
}

} // namespace
