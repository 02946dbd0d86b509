/*
 * Checks conditions, orders, limits, updates, deletions and transactions on the recently used
 * table. Each test starts from the three rows that SetUp() inserts. Many checks join the template
 * names in the order the rows come back, so one string such as "cba" states both which rows
 * matched and how they were sorted.
 */
#include "database_test_helpers.h"

#include <gtest/gtest.h>

namespace {

using namespace Database;
using Orm::Column;

class OrmTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Name, udt and user of each row. The insertion order b, a, c is neither the udt order nor
		// the name order of the whole table, so sorting that is ignored there shows.
		for (const auto &[name, udt, user] : {
				std::tuple{ "b", 20, 1 },
				std::tuple{ "a", 30, 2 },
				std::tuple{ "c", 10, 1 } }) {
			auto row = Dao::RecentlyUsed();
			// Lets the table give each row its own id. Without the flag all three would be written
			// with the same default id, and the second would be refused as a duplicate.
			row.isAutoIncrement = true;
			row.templateName = name;
			row.udt = udt;
			row.userId = user;
			ASSERT_TRUE(db().insertObject(row, kRecentlyUsedTable));
		}
	}

	Orm::Database &db() {
		return *temp.database.database();
	}

	std::string names(const Orm::Condition &where, const Orm::Orders &orders) {
		auto result = std::string();
		for (const auto &row : db().getAllObjects<Dao::RecentlyUsed>(
				kRecentlyUsedTable,
				where,
				orders)) {
			result += row.templateName;
		}
		return result;
	}

	test::TempDatabase temp;
};

TEST_F(OrmTest, ConditionsAndOrders) {
	struct Case {
		Orm::Condition where;
		Orm::Orders orders;
		std::string expected;
	};
	// In the second case user 1 comes first with c (10) and b (20), then user 2 with a (30), which
	// gives "cba". The isNull() case matches nothing, because an image that was never set isn't
	// stored as NULL. An empty condition joined with && leaves the other side as it is.
	const auto cases = std::vector<Case>{
		{ {}, { Column("udt").desc() }, "abc" },
		{ {}, { Column("userId").asc(), Column("udt").asc() }, "cba" },
		{ Column("userId") == 1, { Column("templateName").asc() }, "bc" },
		{ Column("userId") != 1, {}, "a" },
		{ Column("udt") > 10 && Column("udt") <= 30, { Column("udt").asc() }, "ba" },
		{ Column("udt") < 15 || Column("templateName") == "a", { Column("udt").asc() }, "ca" },
		{ !(Column("userId") == 1), {}, "a" },
		{ Column("image").isNull(), {}, "" },
		{ Column("udt") >= 20 && Orm::Condition(), { Column("udt").asc() }, "ba" },
		// A value is always bound, never read as SQL.
		{ Column("templateName") == "a' OR '1'='1", {}, "" },
		{ Column("templateName") == "x\" OR 1 --", {}, "" },
	};
	for (const auto &entry : cases) {
		EXPECT_EQ(names(entry.where, entry.orders), entry.expected)
			<< entry.where.sql();
	}
	// Both b and c belong to user 1; the ascending udt makes c (10) the first.
	const auto first = db().getFirstObject<Dao::RecentlyUsed>(
		kRecentlyUsedTable,
		Column("userId") == 1,
		{ Column("udt").asc() });
	ASSERT_TRUE(first.has_value());
	EXPECT_EQ(first->templateName, "c");
}

TEST_F(OrmTest, LimitAndFailedReads) {
	const auto rows = db().getAllObjects<Dao::RecentlyUsed>(
		kRecentlyUsedTable,
		{},
		{ Column("udt").desc() },
		2);
	ASSERT_EQ(rows.size(), 2u);
	EXPECT_EQ(rows[0].templateName, "a");
	EXPECT_EQ(rows[1].templateName, "b");
	// A limit of 0 means no limit, so all three rows come back.
	EXPECT_EQ(db().getAllObjects<Dao::RecentlyUsed>(
		kRecentlyUsedTable, {}, {}, 0).size(), 3u);

	// No rows and a failed read are told apart.
	const auto none = db().readAllObjects<Dao::RecentlyUsed>(
		kRecentlyUsedTable,
		Column("userId") == 9);
	ASSERT_TRUE(none.has_value());
	EXPECT_TRUE(none->empty());
	EXPECT_FALSE(db().readAllObjects<Dao::RecentlyUsed>(
		"noSuchTable").has_value());

	// Indexes are made once; a missing table has none.
	EXPECT_TRUE(db().createIndex(kRecentlyUsedTable, "udt"));
	EXPECT_TRUE(db().createIndex(kRecentlyUsedTable, "udt"));
	EXPECT_FALSE(db().createIndex("noSuchTable", "udt"));
}

TEST_F(OrmTest, UpdateAndDeleteByCondition) {
	EXPECT_TRUE(db().updateRows(
		kRecentlyUsedTable,
		"msgKey",
		"k",
		Column("userId") == 1));
	// Row a belongs to user 2, so the update passed it by.
	EXPECT_EQ(names(Column("msgKey") == "k", { Column("udt").asc() }), "cb");

	auto row = Dao::RecentlyUsed();
	row.templateName = "renamed";
	row.udt = 99;
	EXPECT_TRUE(db().updateRows(
		kRecentlyUsedTable,
		row,
		{ "templateName", "udt" },
		Column("templateName") == "a"));
	// With its new udt of 99 the renamed row sorts before b (20) and c (10).
	EXPECT_EQ(names({}, { Column("udt").desc() }), "renamedbc");

	// A column the row type doesn't have changes nothing and is traced.
	const auto messages = test::QtMessages();
	EXPECT_FALSE(db().updateRows(kRecentlyUsedTable, row, { "nope" }));
	EXPECT_EQ(messages.lines().size(), 1);
	// The form that takes one column and a value refuses too, and each refusal adds exactly one
	// message.
	EXPECT_FALSE(db().updateRows(kRecentlyUsedTable, "nope", 1));
	EXPECT_EQ(messages.lines().size(), 2);
	// The handler in QtMessages puts "debug " and the category "default" before the text.
	EXPECT_TRUE(messages.lines().back().startsWith("debug default Code: 1"))
		<< messages.lines().back().toStdString();

	EXPECT_TRUE(db().deleteObjects(kRecentlyUsedTable, Column("userId") == 1));
	EXPECT_EQ(names({}, {}), "renamed");
	EXPECT_TRUE(db().deleteObjects(kRecentlyUsedTable));
	EXPECT_EQ(names({}, {}), "");
}

TEST_F(OrmTest, Transactions) {
	// These rows keep the default udt of 0, which tells them from the rows of SetUp() in the check
	// for "xy".
	const auto insert = [&](const char *name) {
		auto row = Dao::RecentlyUsed();
		row.templateName = name;
		row.isAutoIncrement = true;
		return db().insertObject(row, kRecentlyUsedTable);
	};
	// The callback's result decides. Both statements succeed, yet the final false undoes the
	// insertion and the deletion together.
	EXPECT_FALSE(db().runTransaction([&] {
		return insert("x") && db().deleteObjects(kRecentlyUsedTable) && false;
	}));
	EXPECT_EQ(names({}, { Column("udt").asc() }), "cba");

	// A transaction may run inside another one; both rows stay once the outer one succeeds.
	EXPECT_TRUE(db().runTransaction([&] {
		return insert("x") && db().runTransaction([&] { return insert("y"); });
	}));
	EXPECT_EQ(names(Column("udt") == 0, { Column("id").asc() }), "xy");

	// A failed statement rolls the whole transaction back.
	const auto messages = test::QtMessages();
	EXPECT_FALSE(db().runTransaction([&] {
		auto duplicate = Dao::RecentlyUsed();
		// The first row of SetUp() already has the id 1, and without the flag this id is written
		// as it is, so the insertion fails after "z" went in.
		duplicate.id = 1;
		return insert("z") && db().insertObject(duplicate, kRecentlyUsedTable);
	}));
	EXPECT_EQ(names(Column("templateName") == "z", {}), "");
	EXPECT_FALSE(messages.lines().isEmpty());
}

} // namespace
