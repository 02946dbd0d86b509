/*
 * Checks that the ordered table of event keys agrees with the lookup by key, pinning its size,
 * both ends and one entry between.
 */
#include "Data/usage_event_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(UsageEventKeysTest, OneTableInOrderWithItsMap) {
	const auto &keys = Data::eventTypeKeys();
	// A wrong size ends the test here, before keys[5] could read past a shorter table.
	ASSERT_EQ(keys.size(), 35u);
	EXPECT_EQ(keys.front().key, "create_label");
	EXPECT_EQ(keys.front().description, QString::fromUtf8("首页新建标签"));
	EXPECT_EQ(keys[5].key, "editGuide_add_element");
	EXPECT_EQ(keys.back().key, "user_survey_confirm");
	EXPECT_EQ(keys.back().description, QString::fromUtf8("用户调研点击"));

	const auto &names = Data::eventTypeNames();
	EXPECT_EQ(names.size(), keys.size());
	for (const auto &entry : keys) {
		// The lookup returns an unknown key unchanged, so an entry it lacks fails against its
		// description.
		EXPECT_EQ(Data::eventTypeName(entry.key), entry.description);
	}
	// Every reader sees the same table.
	EXPECT_EQ(&Data::eventTypeNames(), &names);
	EXPECT_EQ(
		Data::eventTypeName("template_save"),
		QString::fromUtf8("模板保存/另存为"));
	// A key outside the table names itself.
	EXPECT_EQ(Data::eventTypeName("no_such_event"), "no_such_event");
}

} // namespace
