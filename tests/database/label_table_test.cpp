/*
 * Drives the label functions in Global against a real database in a temporary folder and checks
 * both the stored row and the label read back. The fixture installs an environment and a label
 * table before each test and takes them away afterwards, because both are global state. The table
 * reaches its database through a callback that looks at the fixture's temp pointer when it is
 * called, so a test that drops temp has to install another table before the next label call.
 */
#include "database_test_helpers.h"

#include "database/label_table.h"

#include <gtest/gtest.h>

namespace {

using namespace Database;

class LabelTableTest : public ::testing::Test {
protected:
	void SetUp() override {
		auto environment = Global::Environment();
		// A fixed language number, which RoundTrip finds in the stored row as the text "3".
		environment.languageType = [] { return 3; };
		Global::SetEnvironment(std::move(environment));
		Global::SetLabelTable(std::make_shared<LabelTable>([this] {
			return temp->database.database();
		}));
	}
	void TearDown() override {
		Global::SetLabelTable(nullptr);
		Global::SetEnvironment({});
	}

	Orm::Database &db() {
		return *temp->database.database();
	}
	// Reads the row directly, past the label table, so a test sees the stored texts themselves. A
	// missing row fails the test without stopping it and gives a default row.
	Dao::Label stored(const std::string &id) {
		const auto row = db().getFirstObject<Dao::Label>(
			kLabelTable,
			Orm::Column("labelId") == id);
		EXPECT_TRUE(row.has_value());
		return row.value_or(Dao::Label());
	}

	std::unique_ptr<test::TempDatabase> temp
		= std::make_unique<test::TempDatabase>();
};

TEST_F(LabelTableTest, RoundTrip) {
	auto label = Core::Label();
	label.isCustom = true;
	label.labelId = "304";
	label.typeId = 6;
	label.labelName = QString::fromUtf8("ZT-49O \xe6\xa0\x87");
	label.machineType = 12;
	label.width = 50.f;
	label.height = 38.5f;
	// The two size texts differ to show which one is stored: "50*40mm" wins and comes back in both
	// fields.
	label.labelSize = "50*38.5mm";
	label.savedLabelSize = "50*40mm";
	label.editTop = 1.25;
	label.editBottom = 2.;
	label.editLeft = 0.5;
	label.editRight = 3.75;
	label.previewUrl = "https://res.example.invalid/a.png";
	label.previewLocalPath = "/p/a.png";
	label.printBackground = 1;
	label.labelType = 2;
	label.direction = 3;
	label.templateName = "Label2";
	label.isLockLabel = 1;
	label.sceneType = "3, 10";
	label.elementSelectColor = "#00ff00";
	ASSERT_TRUE(Global::insertOrReplaceLabel(label));

	const auto row = stored("304");
	EXPECT_EQ(row.width, "50");
	EXPECT_EQ(row.height, "38.5");
	EXPECT_EQ(row.labelSize, "50*40mm");
	EXPECT_EQ(row.machineType, "12");
	EXPECT_EQ(row.languageType, "3");

	const auto read = Global::getLabelById("304", true);
	EXPECT_TRUE(read.isCustom);
	EXPECT_EQ(read.labelId, label.labelId);
	EXPECT_EQ(read.typeId, 6);
	EXPECT_EQ(read.labelName, label.labelName);
	EXPECT_EQ(read.machineType, 12);
	EXPECT_EQ(read.width, 50.f);
	EXPECT_EQ(read.height, 38.5f);
	EXPECT_EQ(read.labelSize, "50*40mm");
	EXPECT_EQ(read.savedLabelSize, "50*40mm");
	EXPECT_EQ(read.editTop, 1.25);
	EXPECT_EQ(read.editBottom, 2.);
	EXPECT_EQ(read.editLeft, 0.5);
	EXPECT_EQ(read.editRight, 3.75);
	EXPECT_EQ(read.previewUrl, label.previewUrl);
	EXPECT_EQ(read.previewLocalPath, label.previewLocalPath);
	EXPECT_EQ(read.printBackground, 1);
	EXPECT_EQ(read.labelType, 2);
	EXPECT_EQ(read.direction, 3);
	EXPECT_EQ(read.templateName, "Label2");
	// Set to 1 above but read back as 0: the lock flag doesn't survive the round trip.
	EXPECT_EQ(read.isLockLabel, 0);
	EXPECT_EQ(read.sceneType, "3, 10");
	EXPECT_EQ(read.elementSelectColor, "#00ff00");

	// Without a saved size text the plain one is stored.
	label.savedLabelSize.clear();
	// An empty local path leaves the stored one in place, so the row still holds "/p/a.png" after
	// this second write.
	label.previewLocalPath.clear();
	ASSERT_TRUE(Global::insertOrReplaceLabel(label));
	EXPECT_EQ(stored("304").labelSize, "50*38.5mm");
	EXPECT_EQ(stored("304").previewLocalPath, "/p/a.png");
	EXPECT_EQ(db().getAllObjects<Dao::Label>(kLabelTable).size(), 1u);
}

TEST_F(LabelTableTest, StoredTextsReadBack) {
	struct Case {
		int labelType;
		std::string width;
		std::string height;
		std::string machineType;
		float expectedWidth;
		float expectedHeight;
		int expectedMachine;
	};
	// The last case covers texts that are no numbers: "wide", an empty height and "x12" all read
	// back as 0.
	const auto cases = std::vector<Case>{
		{ 2, "25", "12.5", "7", 25.f, 12.5f, 7 },
		// Continuous paper reads back 40 mm wide whatever was stored.
		{ 1, "25", "30", "7", 40.f, 30.f, 7 },
		{ 0, "wide", "", "x12", 0.f, 0.f, 0 },
	};
	for (const auto &entry : cases) {
		auto row = Dao::Label();
		row.labelId = "1";
		row.labelType = entry.labelType;
		row.width = entry.width;
		row.height = entry.height;
		row.machineType = entry.machineType;
		ASSERT_TRUE(db().insertOrReplaceObject(row, kLabelTable));
		const auto label = Global::getLabelById("1", false);
		EXPECT_EQ(label.width, entry.expectedWidth) << entry.width;
		EXPECT_EQ(label.height, entry.expectedHeight) << entry.height;
		EXPECT_EQ(label.machineType, entry.expectedMachine);
	}
}

TEST_F(LabelTableTest, NamesAndPreviewPaths) {
	// "2" goes in before "1" under the same name, so the lookup by name below shows that the
	// smaller id isn't preferred.
	for (const auto id : { "2", "1", "3" }) {
		auto label = Core::Label();
		label.labelId = id;
		label.labelName = (id == std::string("3")) ? "other" : "same";
		ASSERT_TRUE(Global::insertOrReplaceLabel(label));
	}
	EXPECT_EQ(Global::getLabelByName("same").labelId, "2");
	EXPECT_TRUE(Global::getLabelByName("none").labelId.isEmpty());
	// Pasted between quotes in SQL, this name would make the condition true for each row; as a
	// plain value it matches none.
	EXPECT_TRUE(Global::getLabelByName("' OR ''='").labelId.isEmpty());

	Global::updatePreviewLocalPath("1", "/p/1.png");
	// No row has the id "9". The update must not add one, so the count below stays 3.
	Global::updatePreviewLocalPath("9", "/p/9.png");
	EXPECT_EQ(stored("1").previewLocalPath, "/p/1.png");
	EXPECT_EQ(stored("2").previewLocalPath, "");
	EXPECT_EQ(db().getAllObjects<Dao::Label>(kLabelTable).size(), 3u);
}

TEST_F(LabelTableTest, UnreadableFileGivesDefaults) {
	ASSERT_TRUE(Global::insertOrReplaceLabel(Global::defaultCableLabel()));
	const auto dir = temp->dir.path();
	// Resetting temp destroys the database and would delete its folder too. The folder has to stay
	// for the second database, so the test removes it itself at the end.
	temp->dir.setAutoRemove(false);
	temp.reset();
	auto database = ::Database::Database({
		.workingDir = dir,
		.passphrase = "otherkey",
	});
	Global::SetLabelTable(std::make_shared<LabelTable>([&] {
		return database.database();
	}));
	const auto messages = test::QtMessages();
	// Failed reads give defaults: the id "0" here and an empty id for the lookup by name.
	EXPECT_EQ(Global::getLabelById("304", false).labelId, "0");
	EXPECT_TRUE(Global::getLabelByName("ZT-49O").labelId.isEmpty());
	// The write reports its failure, while cacheLabel() still succeeds with the same label.
	EXPECT_FALSE(Global::insertOrReplaceLabel(Global::defaultLabel()));
	EXPECT_TRUE(Global::cacheLabel(Global::defaultLabel()));
	EXPECT_FALSE(messages.lines().isEmpty());
	QDir(dir).removeRecursively();
}

} // namespace
