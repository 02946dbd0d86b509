/*
 * Checks what rpl::variable tells its consumers and when. Listeners of changes() get the
 * assignments that alter the value, while value() puts a starting value in front of them.
 * Destroying the variable sends done to those listening to value().
 */
#include "rpl/rpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

TEST(Variable, FiresOnlyRealChanges) {
	auto variable = rpl::variable<std::string>("a");
	auto changes = std::vector<std::string>();
	auto lifetime = rpl::lifetime();
	variable.changes() | rpl::start_with_next([&](const std::string &value) {
		changes.push_back(value);
	}, lifetime);

	variable = "a";
	variable = "b";
	// Equal to the current "b", so nothing fires, as with the first "a".
	variable = std::string("b");
	variable = "c";
	EXPECT_EQ(changes, (std::vector<std::string>{ "b", "c" }));
	EXPECT_EQ(variable.current(), "c");
}

TEST(Variable, ValueStartsWithTheValueAtTheCall) {
	auto variable = rpl::variable<int>(1);
	// Takes the 1 now; the 2 assigned before the start is missed and 3 is the next one seen.
	auto value = variable.value();
	variable = 2;
	auto got = std::vector<int>();
	auto lifetime = rpl::lifetime();
	std::move(value) | rpl::start_with_next([&](int value) {
		got.push_back(value);
	}, lifetime);
	variable = 3;
	EXPECT_EQ(got, (std::vector<int>{ 1, 3 }));
}

TEST(Variable, HandlerThatAssignsAgainSeesEveryValueInOrder) {
	auto variable = rpl::variable<int>(0);
	auto first = std::vector<int>();
	auto second = std::vector<int>();
	auto lifetime = rpl::lifetime();
	variable.changes() | rpl::start_with_next([&](int value) {
		first.push_back(value);
		if (value == 1) {
			// Fires 2 to both handlers before the outer call has passed 1 on to the second one,
			// which therefore sees 2, then 1, though the variable holds 2.
			variable = 2;
		}
	}, lifetime);
	variable.changes() | rpl::start_with_next([&](int value) {
		second.push_back(value);
	}, lifetime);
	variable = 1;
	EXPECT_EQ(first, (std::vector<int>{ 1, 2 }));
	EXPECT_EQ(second, (std::vector<int>{ 2, 1 }));
	EXPECT_EQ(variable.current(), 2);
}

TEST(Variable, CombineOfTwoValues) {
	auto a = std::make_unique<rpl::variable<int>>(1);
	auto b = std::make_unique<rpl::variable<std::string>>("x");
	auto got = std::vector<std::tuple<int, std::string>>();
	auto done = 0;
	auto lifetime = rpl::lifetime();
	rpl::combine(
		a->value(),
		b->value()
	) | rpl::start_with_next_done([&](std::tuple<int, std::string> &&value) {
		got.push_back(std::move(value));
	}, [&] {
		++done;
	}, lifetime);
	EXPECT_EQ(got, (std::vector<std::tuple<int, std::string>>{ { 1, "x" } }));

	*a = 2;
	*b = "y";
	*a = 2;
	EXPECT_EQ(got, (std::vector<std::tuple<int, std::string>>{
		{ 1, "x" },
		{ 2, "x" },
		{ 2, "y" },
	}));

	// Destroying a variable finishes its producer; combine() is done when both have finished.
	a = nullptr;
	EXPECT_EQ(done, 0);
	b = nullptr;
	EXPECT_EQ(done, 1);
	EXPECT_EQ(got.size(), 3u);
}

} // namespace
