/*
 * Runs the same write and read checks over seven row types. A TableCase specialization ties each
 * type to its table and supplies a sample row, its key and one text column to change. Rows are
 * compared as lists of bound values, so a column that is lost or altered in the database shows as
 * a difference. The autoIncrement flag splits the types in two: some get their id from the table
 * on insertion, the others bring a key and are written with insert or replace.
 */
#include "database_test_helpers.h"

#include <gtest/gtest.h>

namespace {

using namespace Database;

// Every column of both rows, read through the binding.
template <typename Row>
std::vector<Orm::Value> Values(const Row &row) {
	// Values come in the binding's column order, so the lists of two rows of one type can be
	// compared place by place.
	const auto &binding = Row::getObjectRelationBinding();
	auto result = std::vector<Orm::Value>();
	for (auto i = std::size_t(); i != binding.columns().size(); ++i) {
		result.push_back(binding.get(row, i));
	}
	return result;
}

// Per table: its name, a row with a value in every column, the key column
// and a text column to update.
template <typename Row>
struct TableCase;

template <>
struct TableCase<Dao::Label> {
	static constexpr auto table = kLabelTable;
	static constexpr auto key = "labelId";
	// Has to name the column behind the field that Text() returns. The tests change the field
	// through Text() and then write the column by this name; if the two differ, the update stores
	// an unchanged value and the comparison fails.
	static constexpr auto updated = "previewLocalPath";
	// The key is set by the caller, so store() writes the row with insertOrReplaceObject() and
	// needs no id back.
	static constexpr auto autoIncrement = false;
	// All 21 columns get something other than their defaults, which are zeros, empty texts or "0".
	// A column left out of the write or the read would fall back to such a default and be noticed.
	static Dao::Label Sample() {
		auto row = Dao::Label();
		row.labelId = "304";
		row.typeId = 7;
		row.labelType = 1;
		row.editTop = 1.5;
		row.editBottom = 2.25;
		row.editLeft = 0.5;
		row.editRight = 3.;
		row.direction = 2;
		row.printBackground = 1;
		row.width = "38.5";
		row.height = "25";
		row.labelSize = "38.5*25mm";
		row.labelName = "ZT-49O";
		// Holds bytes outside ASCII, to check that UTF-8 text comes back unchanged.
		row.templateName = "Etikett \xc3\xa4";
		row.machineType = "12";
		row.languageType = "3";
		row.previewUrl = "https://example.invalid/a.png";
		row.previewLocalPath = "/tmp/a.png";
		row.isCustom = true;
		row.sceneType = "3,10";
		row.elementSelectColor = "#ff0000";
		return row;
	}
	static std::string &Text(Dao::Label &row) {
		return row.previewLocalPath;
	}
	// Wrapped as Orm::Value so that the shared tests can build a key condition without knowing
	// whether the key is a text, as here, or a number.
	static Orm::Value Key(const Dao::Label &row) {
		return row.labelId;
	}
};

template <>
struct TableCase<Dao::MachineType> {
	static constexpr auto table = kMachineTypeTable;
	static constexpr auto key = "typeId";
	static constexpr auto updated = "imageUrl";
	// The key is a number here, but still one that the sample sets itself, so this type takes the
	// insert or replace path.
	static constexpr auto autoIncrement = false;
	static Dao::MachineType Sample() {
		auto row = Dao::MachineType();
		row.typeId = 21;
		row.typeName = "K24";
		row.serialNumberPrefix = "K24-";
		row.consumableMatchStatus = 1;
		row.imageUrl = "https://example.invalid/k24.png";
		return row;
	}
	static std::string &Text(Dao::MachineType &row) {
		return row.imageUrl;
	}
	static Orm::Value Key(const Dao::MachineType &row) {
		return row.typeId;
	}
};

template <>
struct TableCase<Dao::RemoteFont> {
	static constexpr auto table = kRemoteFontTable;
	static constexpr auto key = "fontID";
	static constexpr auto updated = "fontUrl";
	static constexpr auto autoIncrement = false;
	static Dao::RemoteFont Sample() {
		return Dao::RemoteFont(
			5,
			QString::fromUtf8("\xe9\xbb\x91\xe4\xbd\x93"),
			"heiti.ttf",
			"Heiti",
			"https://example.invalid/heiti.ttf");
	}
	static std::string &Text(Dao::RemoteFont &row) {
		return row.fontUrl;
	}
	static Orm::Value Key(const Dao::RemoteFont &row) {
		return row.fontID;
	}
};

template <>
struct TableCase<Dao::ExcelRecord> {
	static constexpr auto table = kExcelRecordTable;
	static constexpr auto key = "id";
	static constexpr auto updated = "lFileUrl";
	// The table hands out the id. Sample() therefore leaves it alone, and store() fills it in
	// after the insertion.
	static constexpr auto autoIncrement = true;
	static Dao::ExcelRecord Sample() {
		auto row = Dao::ExcelRecord();
		row.dt = 1766000000;
		row.rFileName = "stock.xlsx";
		row.rFileUrl = "https://example.invalid/stock.xlsx";
		row.rOssPath = "excel/1/stock.xlsx";
		row.rFileId = 99;
		row.lFileName = "stock.xlsx";
		row.lFileUrl = "/home/u/stock.xlsx";
		row.userId = 17;
		return row;
	}
	static std::string &Text(Dao::ExcelRecord &row) {
		return row.lFileUrl;
	}
	// Finds a row only after store() has copied the new id in; on a bare sample this is still the
	// default id.
	static Orm::Value Key(const Dao::ExcelRecord &row) {
		return row.id;
	}
};

template <>
struct TableCase<Dao::TemplateRecord> {
	static constexpr auto table = kTemplateRecordTable;
	static constexpr auto key = "id";
	static constexpr auto updated = "templateName";
	static constexpr auto autoIncrement = true;
	static Dao::TemplateRecord Sample() {
		auto row = Dao::TemplateRecord();
		row.cdt = 1766000000;
		row.udt = 1766000100;
		row.labelid = 304;
		row.labelType = 2;
		row.width = 50;
		row.height = 20;
		row.labelSize = "50*20mm";
		row.templateName = "Label1";
		row.isExcel = true;
		row.image = "/p/1.png";
		row.json = "/p/1.korvid";
		row.excelPath = "/p/1.xlsx";
		row.msgKey = "k1";
		row.labelName = "K24-94";
		return row;
	}
	static std::string &Text(Dao::TemplateRecord &row) {
		return row.templateName;
	}
	static Orm::Value Key(const Dao::TemplateRecord &row) {
		return row.id;
	}
};

template <>
struct TableCase<Dao::RecentlyUsed> {
	static constexpr auto table = kRecentlyUsedTable;
	static constexpr auto key = "id";
	static constexpr auto updated = "image";
	static constexpr auto autoIncrement = true;
	static Dao::RecentlyUsed Sample() {
		auto row = Dao::RecentlyUsed();
		// Larger than 2147483647, the highest signed 32-bit value, so a column narrowed to that on
		// its way through the database would come back changed.
		row.templateId = 4000000000u;
		row.cdt = 1766000000;
		row.udt = 1766000200;
		row.labelSize = "50*20mm";
		row.templateName = "Cloud one";
		row.isCloud = true;
		row.isCustom = true;
		row.isExcel = true;
		row.labelType = 1;
		row.image = "/p/2.png";
		row.msgKey = "k2";
		row.userId = 17;
		row.labelName = "K24-94";
		return row;
	}
	static std::string &Text(Dao::RecentlyUsed &row) {
		return row.image;
	}
	static Orm::Value Key(const Dao::RecentlyUsed &row) {
		return row.id;
	}
};

template <>
struct TableCase<Dao::EventTrackingRecord> {
	static constexpr auto table = kEventTrackingRecordTable;
	static constexpr auto key = "id";
	static constexpr auto updated = "cValue";
	static constexpr auto autoIncrement = true;
	static Dao::EventTrackingRecord Sample() {
		auto row = Dao::EventTrackingRecord();
		row.cEventType = "print";
		row.cEventTypeName = "Print";
		row.cLanguage = "en";
		row.cSystem = "Linux";
		row.cModel = "K24";
		row.cValue = "1";
		row.cElement = "text";
		row.cType = "click";
		row.cNumber = 1;
		row.cTime = "2026-12-19";
		return row;
	}
	static std::string &Text(Dao::EventTrackingRecord &row) {
		return row.cValue;
	}
	static Orm::Value Key(const Dao::EventTrackingRecord &row) {
		return row.id;
	}
};

template <typename Row>
class TableTest : public ::testing::Test {
protected:
	using Case = TableCase<Row>;

	Orm::Database &db() {
		return *temp.database.database();
	}

	// Writes the sample as a new row and gives it back with its key.
	Row store() {
		auto row = Case::Sample();
		// The branch not taken is discarded for each row type, so types without an id member still
		// compile.
		if constexpr (Case::autoIncrement) {
			row.isAutoIncrement = true;
			EXPECT_TRUE(db().insertObject(row, Case::table));
			// The insertion reports the new id through the lastInsertedRowID holder. Copying it
			// into id is what lets Key() find the row and Values() match what is read back. The
			// cast follows the type of id in each row.
			row.id = static_cast<decltype(row.id)>(*row.lastInsertedRowID);
		} else {
			EXPECT_TRUE(db().insertOrReplaceObject(row, Case::table));
		}
		return row;
	}

	test::TempDatabase temp;
};

using RowTypes = ::testing::Types<
	Dao::Label,
	Dao::MachineType,
	Dao::RemoteFont,
	Dao::ExcelRecord,
	Dao::TemplateRecord,
	Dao::RecentlyUsed,
	Dao::EventTrackingRecord>;
// Each typed test below runs once per listed type, with a new temporary database each time.
// Another row type needs an entry in the list and a TableCase specialization.
TYPED_TEST_SUITE(TableTest, RowTypes);

TYPED_TEST(TableTest, CreateReadUpdateDelete) {
	using Case = typename TestFixture::Case;
	const auto stored = this->store();
	// One condition serves the read, the update and the deletion, so all three must meet the same
	// row.
	const auto where = Orm::Column(Case::key) == Case::Key(stored);

	// The template keyword is needed because db() is reached through a type that depends on
	// TypeParam; without it the < would be parsed as less-than.
	const auto read = this->db().template getFirstObject<TypeParam>(
		Case::table,
		where);
	ASSERT_TRUE(read.has_value());
	EXPECT_EQ(Values(*read), Values(stored));

	auto changed = stored;
	// The changed copy is both the source of the update and the row expected afterwards.
	Case::Text(changed) = "changed \xe2\x9c\x93";
	EXPECT_TRUE(this->db().updateRows(
		Case::table,
		changed,
		{ Case::updated },
		where));
	// Reading the whole table instead of one key also shows that the update added no row, and
	// comparing all values shows that it left the other columns alone.
	const auto all = this->db().template getAllObjects<TypeParam>(Case::table);
	ASSERT_EQ(all.size(), 1u);
	EXPECT_EQ(Values(all.front()), Values(changed));

	EXPECT_TRUE(this->db().deleteObjects(Case::table, where));
	EXPECT_FALSE(this->db().template getFirstObject<TypeParam>(
		Case::table,
		where).has_value());
}

TYPED_TEST(TableTest, KeyedWrites) {
	using Case = typename TestFixture::Case;
	if constexpr (Case::autoIncrement) {
		// Each insertion with the flag set gets a fresh id in its holder,
		// which copies of the row share.
		auto row = Case::Sample();
		row.isAutoIncrement = true;
		// Made before the insertion, so it can show the new id only through the shared holder.
		const auto copy = row;
		ASSERT_TRUE(this->db().insertObject(row, Case::table));
		// Has to be read before the second insertion, which puts its own id into the same holder.
		const auto first = *copy.lastInsertedRowID;
		ASSERT_TRUE(this->db().insertObject(row, Case::table));
		const auto second = *row.lastInsertedRowID;
		EXPECT_GT(first, 0);
		EXPECT_GT(second, first);
		EXPECT_EQ(
			this->db().template getAllObjects<TypeParam>(Case::table).size(),
			2u);

		// Without the flag the key is written as it is, and a duplicate
		// key is refused.
		auto explicitKey = Case::Sample();
		// Far above the two ids handed out so far, so the first insertion meets no duplicate and
		// the second one does.
		explicitKey.id = 1000;
		EXPECT_TRUE(this->db().insertObject(explicitKey, Case::table));
		EXPECT_FALSE(this->db().insertObject(explicitKey, Case::table));
		// Writing a given key doesn't touch the holder, which stays at 0.
		EXPECT_EQ(*explicitKey.lastInsertedRowID, 0);
	} else {
		// Insert or replace by key leaves one row, the second.
		auto row = this->store();
		// Only the text changes. The key stays, so the write below meets the row that store()
		// made.
		Case::Text(row) = "second";
		ASSERT_TRUE(this->db().insertOrReplaceObject(row, Case::table));
		const auto all = this->db().template getAllObjects<TypeParam>(
			Case::table);
		ASSERT_EQ(all.size(), 1u);
		EXPECT_EQ(Values(all.front()), Values(row));
	}
}

TEST(Tables, DefaultsAndUnusedTemplateTable) {
	const auto label = Dao::Label();
	EXPECT_EQ(label.labelId, "0");
	// A column whose default is anything else fails here, so a new kind of default has to be added
	// to this list.
	for (const auto &value : Values(label)) {
		EXPECT_TRUE(value == Orm::Value(0)
			|| value == Orm::Value(0.)
			|| value == Orm::Value("")
			|| value == Orm::Value("0"));
	}
	EXPECT_FALSE(label.isAutoIncrement);
	EXPECT_EQ(*label.lastInsertedRowID, 0);

	// Creating the eight tables and reading the unused one trace nothing.
	const auto messages = test::QtMessages();
	// Created after the message collector, so that anything logged while the database opens is
	// caught as well.
	auto temp = test::TempDatabase();
	EXPECT_TRUE(temp.database.database()->getAllObjects<Dao::Template>(
		kTemplateTable).empty());
	EXPECT_TRUE(messages.lines().isEmpty()) << messages.lines().join('\n').toStdString();
	EXPECT_EQ(
		Dao::Template::allFields().front(),
		"templateId");
	// Adding a column to Dao::Label fails here; the label's Sample() then needs a value for it
	// too.
	EXPECT_EQ(Dao::Label::allFields().size(), 21u);
}

} // namespace
