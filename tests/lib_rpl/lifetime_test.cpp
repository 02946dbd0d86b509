/*
 * Checks when an rpl::lifetime runs and frees the callbacks it holds: newest first on destroy(),
 * when another lifetime is assigned over it, and when it goes out of scope. The callbacks append
 * letters to a string or store a counter's value, so the expected results show the order of the
 * calls. Adding from inside a running callback is covered as well.
 */
#include "rpl/lifetime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(Lifetime, EndsNewestFirstAndIsReusable) {
	auto order = std::string();
	auto lifetime = rpl::lifetime([&] { order += 'a'; });
	lifetime.add([&] { order += 'b'; });
	auto other = rpl::lifetime([&] { order += 'c'; });
	other.add([&] { order += 'd'; });
	// The moved callbacks go behind the present ones, giving a, b, c, d, which then run backwards.
	lifetime.add(std::move(other));
	EXPECT_TRUE(other.empty());

	lifetime.destroy();
	EXPECT_EQ(order, "dcba");
	EXPECT_TRUE(lifetime.empty());

	lifetime.add([&] { order += 'e'; });
	lifetime.destroy();
	EXPECT_EQ(order, "dcbae");
}

TEST(Lifetime, CallbackAddedWhileEndingWaitsForNextEnd) {
	auto order = std::string();
	auto held = std::make_shared<int>();
	const auto watch = std::weak_ptr<int>(held);
	{
		auto lifetime = rpl::lifetime();
		lifetime.add([&, held = std::move(held)] {
			order += 'a';
			lifetime.add([&, held] {
				order += 'b';
				// Added while the destructor ends it: freed, never called.
				lifetime.add([&, held] { order += 'c'; });
			});
		});
		lifetime.destroy();
		EXPECT_EQ(order, "a");
		EXPECT_FALSE(lifetime.empty());
	}
	EXPECT_EQ(order, "ab");
	EXPECT_TRUE(watch.expired());
}

TEST(Lifetime, StateLivesUntilTheEndAndOutlivesLaterCallbacks) {
	struct State {
		explicit State(int &alive) : alive(alive) {
			++alive;
		}
		~State() {
			--alive;
		}
		int &alive;
	};
	auto alive = 0;
	auto seen = -1;
	auto lifetime = rpl::lifetime();
	const auto state = lifetime.make_state<State>(alive);
	// Added after the state, so it runs before the state is freed and reads 1, not 0.
	lifetime.add([&] { seen = state->alive; });
	EXPECT_EQ(alive, 1);
	lifetime.destroy();
	EXPECT_EQ(seen, 1);
	EXPECT_EQ(alive, 0);
}

TEST(Lifetime, MoveAssignmentEndsTheOldCallbacks) {
	auto order = std::string();
	auto lifetime = rpl::lifetime([&] { order += 'a'; });
	lifetime = rpl::lifetime([&] { order += 'b'; });
	EXPECT_EQ(order, "a");
	lifetime.destroy();
	EXPECT_EQ(order, "ab");
}

} // namespace
