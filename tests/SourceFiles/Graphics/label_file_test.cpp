/*
 * Checks how label documents, element records, sheet bindings and clipboard data are written as
 * JSON and read back. Most tests start from a complete record or document, change or remove single
 * keys, and compare either the exact text or the values that come out. Two pieces of state outlive
 * a single test: the registered test kind, which has to be there before its records are read, and
 * the message log, which is cleared before its lines are counted.
 */
#include "Graphics/label_file.h"

#include "Graphics/Item/item_json.h"
#include "graphics_fixture.h"
#include "support/test_integration.h"

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using Graphics::LabelFile::DocumentHeader;
using nlohmann::json;

// A complete record of the test kind, from which each test departs by the keys it names. Overrides
// replace or add keys at the top level but cannot remove one, so a test for a missing key erases
// it afterwards.
json Record(json overrides = json::object()) {
	auto result = json{
		{ "type", kTestKind },
		{ "x", 10.5 },
		{ "y", 20. },
		{ "width", 100. },
		{ "height", 40. },
		{ "rotationAngle", 90. },
		{ "locked", true },
		{ "zIndex", 2003. },
		{ "scale", 1 },
		{ "isMirrorSelected", false },
		{ "mirrorId", "" },
	};
	result.update(overrides);
	return result;
}

TEST(LabelFile, PlainDocumentKeysInByteOrder) {
	auto header = DocumentHeader();
	header.label.labelId = "7";
	header.label.labelName = "K50-30";
	header.label.width = 50.f;
	header.label.height = 30.f;
	header.label.isCustom = true;
	header.language = 2;
	// Compared as text, because the order of keys and the form of numbers are part of the format:
	// keys are sorted, and 50.f is written as 50 without a fraction.
	EXPECT_EQ(
		Json::Dump(Graphics::LabelFile::WriteDocument(header, json::array())),
		R"({"direct":0,"editorType":0,"height":30,"isLockLabel":0,"lang":2,)"
		R"("layers":[],"pageDirect":0,"size":{"direction":0,"editBottom":0,)"
		R"("editLeft":0,"editRight":0,"editTop":0,"height":30,)"
		R"("isCustom":true,"labelId":"7","labelName":"K50-30","lang":2,)"
		R"("previewUrl":"","width":50},"version":1000,"width":50})");

	// The header is reused, so the changes add up. A cloud document hides the label id 7 behind
	// "0", and the lock it gets from this label type is lifted again by an adaptive length.
	header.forCloud = true;
	header.label.labelType = 1;
	header.direction = Graphics::DirectionTurned;
	const auto cloud = Graphics::LabelFile::WriteDocument(header, json::array());
	EXPECT_EQ(cloud["size"]["labelId"], "0");
	EXPECT_EQ(cloud["isLockLabel"], 1);
	EXPECT_EQ(cloud["direct"], 1);
	header.adaptiveLength = true;
	EXPECT_EQ(Graphics::LabelFile::WriteDocument(header, json::array())["isLockLabel"], 0);
}

TEST(LabelFile, CommonKeysRoundTrip) {
	// Without the registration the kind is unknown and BuildFromRecord returns null.
	RegisterTestKind();
	const auto element = BuildFromRecord(Record(), ReadContext());
	ASSERT_NE(element, nullptr);
	EXPECT_EQ(element->toStdString(), Json::Dump(Record()));
	EXPECT_TRUE(element->isLocked());
	EXPECT_EQ(element->rotation(), 90.);

	// Lengths scale with the ratio of a print scene.
	auto context = ReadContext();
	// About 1.478: x goes from 10.5 to 15.517 and the width from 100 to 147.78. The comparison
	// allows for rounding, as the product may be formed in another order.
	context.ratio = 300. / 203.;
	const auto printed = BuildFromRecord(Record(), context);
	const auto keys = UsualCommonKeys(*printed);
	EXPECT_NEAR(keys.x, 10.5 * 300. / 203., 1e-9);
	EXPECT_NEAR(keys.width, 100. * 300. / 203., 1e-9);
	EXPECT_NEAR(keys.height, 40. * 300. / 203., 1e-9);

	// The mirror id is written only while the copy is on a canvas.
	auto scene = QGraphicsScene();
	// Released because the scene takes ownership with addItem. The copy stays with its unique_ptr,
	// as it is put on the scene only for a moment.
	const auto source = BuildFromRecord(Record(), ReadContext()).release();
	const auto copy = BuildFromRecord(Record(), ReadContext());
	scene.addItem(source);
	source->setMirrorId("pair");
	source->setMirrorItem(copy.get());
	EXPECT_EQ(UsualCommonKeys(*source).mirrorId, "");
	scene.addItem(copy.get());
	EXPECT_EQ(UsualCommonKeys(*source).mirrorId, "pair");
	// Hands ownership back from the scene, so that the unique_ptr is the only owner when both go
	// out of scope.
	scene.removeItem(copy.get());
}

TEST(LabelFile, StackingBandsAndWholeDegrees) {
	struct Case {
		double z;
		ZBand band;
		int stacked;
	};
	// A value at or below the offset of its band is cut to a whole number and lifted by that
	// offset: 2001 for text, so 2.7 gives 2 + 2001 = 2003 and 2001 gives 4002, while 2002 already
	// lies in the band and stays. Images are lifted by 1001 and shapes by 1; the Rfid band leaves
	// even -3 alone.
	for (const auto &[z, band, stacked] : {
			Case{ 2.7, ZBand::Text, 2003 },
			Case{ 2002., ZBand::Text, 2002 },
			Case{ 2001., ZBand::Text, 4002 },
			Case{ 5., ZBand::Image, 1006 },
			Case{ 0., ZBand::Shape, 1 },
			Case{ 2., ZBand::Shape, 2 },
			Case{ -3., ZBand::Rfid, -3 } }) {
		EXPECT_EQ(ReadZIndex(json{ { "zIndex", z } }, band), stacked) << z;
	}
	// Degrees are cut towards zero, so 45.5 and -45.5 lose their fraction alike. A value beyond
	// int is clamped, since converting it directly is undefined in C++.
	EXPECT_EQ(ReadRotation(json{ { "rotationAngle", 45.5 } }), 45);
	EXPECT_EQ(ReadRotation(json{ { "rotationAngle", -45.5 } }), -45);
	EXPECT_EQ(ReadRotation(json{ { "rotationAngle", 1e300 } }), std::numeric_limits<int>::max());
}

TEST(LabelFile, RecordsThatBuildNothing) {
	RegisterTestKind();
	auto &log = test::InstallIntegration();
	log.clear();
	// No object, no type, a type given as text, and two numbers for which nothing is built: each
	// gives null without a line in the main log.
	for (const auto &record : {
			json::array(),
			json{ { "x", 1. } },
			json{ { "type", "90" } },
			Record({ { "type", 1 } }),
			Record({ { "type", 77 } }) }) {
		EXPECT_EQ(BuildFromRecord(record, ReadContext()), nullptr) << record.dump();
	}
	EXPECT_TRUE(log.mainLines().isEmpty());

	// A record without a required key is skipped and named by kind and key.
	auto missing = Record({ { "mirrorId", "secret-marker" } });
	// The marker in `mirrorId` stands for user content: the message may name the kind and the key
	// but must not repeat values of the record.
	missing.erase("height");
	EXPECT_EQ(BuildFromRecord(missing, ReadContext()), nullptr);
	// The key is present but holds a number where a boolean is required, which counts like a
	// missing key.
	EXPECT_EQ(BuildFromRecord(Record({ { "locked", 1 } }), ReadContext()), nullptr);
	const auto lines = log.mainLines();
	ASSERT_EQ(lines.size(), 2);
	EXPECT_TRUE(lines[0].contains("kind 90")) << lines[0].toStdString();
	EXPECT_TRUE(lines[0].contains("\"height\""));
	EXPECT_TRUE(lines[1].contains("\"locked\""));
	EXPECT_FALSE(lines.join(' ').contains("secret-marker"));
}

TEST(LabelFile, SheetKeys) {
	const auto document = json::parse(R"({
		"layers": [],
		"excelPath": "a.xlsx",
		"excelSelectedRows": [3, 1, "2", 1.5, 3],
		"excelSelectedColumns": [2, 0, null],
		"excelVisibledColumns": [4, 0],
		"excelSelectedSheet": 1,
		"excelFirstRowAsHeader": true,
		"excelSelectedSheetColTypes": "[]",
		"excelSelectedRowIndex": 0
	})");
	// Rows become a set, so "2" and 1.5 are dropped, the double 3 merges and the order is
	// ascending. Selected columns are a vector and keep the order of the file, 2 before 0.
	const auto keys = Graphics::LabelFile::ReadSheetKeys(document);
	ASSERT_TRUE(keys.has_value());
	EXPECT_EQ(keys->selectedRows, (std::set<int>{ 1, 3 }));
	EXPECT_EQ(keys->selectedColumns, (std::vector<int>{ 2, 0 }));
	EXPECT_EQ(keys->visibleColumns, (std::set<int>{ 0, 4 }));
	EXPECT_EQ(keys->selectedSheet, 1);
	EXPECT_TRUE(keys->firstRowAsHeader);
	EXPECT_FALSE(keys->verticalArrangement);
	EXPECT_EQ(keys->columnKinds, QString("[]"));
	// The stored index counts from 1, so 5 is row 4; 0 is accepted as well and means the first row
	// like 1.
	EXPECT_EQ(Graphics::LabelFile::CurrentRowFromIndex(*keys->rowIndex), 0);
	EXPECT_EQ(Graphics::LabelFile::CurrentRowFromIndex(1), 0);
	EXPECT_EQ(Graphics::LabelFile::CurrentRowFromIndex(5), 4);

	// The `layers` key is needed although it is empty: without it ReadSheetKeys takes the document
	// for unbound and returns nothing.
	auto written = json{ { "layers", json::array() } };
	Graphics::LabelFile::WriteSheetKeys(written, *keys);
	const auto again = Graphics::LabelFile::ReadSheetKeys(written);
	ASSERT_TRUE(again.has_value());
	EXPECT_EQ(again->selectedColumns, keys->selectedColumns);
	EXPECT_EQ(again->selectedRows, keys->selectedRows);
	EXPECT_EQ(written["excelSelectedRows"], json::array({ 1, 3 }));

	for (const auto &unbound : {
			json{ { "layers", json::array() } },
			json{ { "excelPath", "a.xlsx" } },
			json{ { "excelPath", 1 }, { "layers", json::array() } } }) {
		EXPECT_FALSE(Graphics::LabelFile::ReadSheetKeys(unbound).has_value());
	}
}

TEST(LabelFile, ColumnKindsFromTheRecords) {
	const auto layers = json::parse(R"([
		{"type": 9, "codes": 4, "isMatchExcel": true, "excelTextColumn": 2},
		{"type": 4, "isMatchExcel": true, "excelTextColumn": 0},
		{"type": 4, "isMatchExcel": true, "excelTextColumn": 2, "isMirrorSelected": true},
		{"type": 4, "isMatchExcel": false, "excelTextColumn": 1},
		{"type": 4, "isMatchExcel": true, "excelTextColumn": -1},
		{"isMatchExcel": true, "excelTextColumn": 0}
	])");
	// Columns are listed in the order they first appear. Mirrored copies, records not bound to the
	// sheet and the column -1 are passed over, so column 2 has only the kind of the first record.
	const auto kinds = Graphics::LabelFile::ColumnKindsFromLayers(layers);
	EXPECT_EQ(kinds.columns, (std::vector<int>{ 2, 0 }));
	using Maps = std::vector<std::map<int, int>>;
	// Indexed by column number up to the largest used, 2, so the unused column 1 has an empty
	// entry. Each map pairs a type with its code, 0 if the record gives none, and a record without
	// a type is entered as 9999.
	ASSERT_EQ(kinds.kinds.size(), 3);
	EXPECT_EQ(kinds.kinds[0], (Maps{ { { 4, 0 } }, { { 9999, 0 } } }));
	EXPECT_EQ(kinds.kinds[1], Maps());
	EXPECT_EQ(kinds.kinds[2], (Maps{ { { 9, 4 } } }));
}

// Documents and pasted records nested deeper than the JSON reader's limit
// are refused like any text that is no JSON.
TEST(LabelFile, DeepNestingIsRefused) {
	// The brackets sit inside an object, an array and another object, so the whole depth is three
	// more than the parameter. They are balanced, which leaves the depth as the only reason to
	// refuse.
	const auto nested = [](int depth) {
		return R"({"size":{"width":40,"height":30},"layers":[{"type":4,"deep":)"
			+ QByteArray(depth, '[') + QByteArray(depth, ']') + "}]}";
	};
	EXPECT_TRUE(Graphics::LabelFile::ParseRecord(nested(100)).has_value());
	EXPECT_TRUE(std::holds_alternative<std::monostate>(
		Graphics::Template::loadFromJson("deep", QString::fromUtf8(nested(250)))));
	EXPECT_TRUE(std::holds_alternative<std::monostate>(
		Graphics::Template::loadFromJson("deep", QString::fromUtf8(nested(100'000)))));
	EXPECT_FALSE(Graphics::LabelFile::ParseRecord(nested(250)).has_value());
	EXPECT_FALSE(Graphics::LabelFile::ParseRecord(QByteArray(100'000, '{')).has_value());
}

TEST(LabelFile, ClipboardCarriesRecordTexts) {
	auto empty = PlainElement();
	empty.options.emptyRecord = true;
	EXPECT_EQ(empty.toQByteArray(), QByteArray("{}"));

	// The last record is broken JSON on purpose: the clipboard carries bytes without parsing them,
	// and only ParseRecord below turns it down.
	const auto records = QList<QByteArray>{ "{\"type\":4}", QByteArray("{\"text\":\"\xC3\xA9\"}"), "{oops" };
	const auto data = Graphics::LabelFile::WriteClipboard(records);
	EXPECT_EQ(Graphics::LabelFile::ReadClipboard(data), records);
	// Cutting two bytes damages the last entry only; the complete ones before it are still
	// returned.
	EXPECT_EQ(Graphics::LabelFile::ReadClipboard(data.left(data.size() - 2)).size(), 2);

	auto &log = test::InstallIntegration();
	log.clear();
	EXPECT_EQ(Graphics::LabelFile::ParseRecord(records[0]), (json{ { "type", 4 } }));
	EXPECT_FALSE(Graphics::LabelFile::ParseRecord(records[2]).has_value());
	// The good record leaves no line, so the single one comes from the broken record. The size is
	// asserted before the line is accessed.
	ASSERT_EQ(log.debugLines().size(), 1);
	EXPECT_TRUE(log.debugLines()[0].startsWith("Error desc: "));
	EXPECT_EQ(
		QString(Graphics::LabelFile::kClipboardMimeType),
		"application/x-korvid-qgraphicsite");
}

TEST(LabelFile, InvalidTextNeverBreaksTheWriter) {
	const auto record = json{ { "text", std::string("\xFF\xFE") } };
	// 0xFF and 0xFE never occur in UTF-8, and by default the JSON library throws on them while
	// writing. Dump puts U+FFFD, the bytes EF BF BD, in place of each, so two bad bytes give two
	// marks.
	EXPECT_EQ(Json::Dump(record), "{\"text\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
}

} // namespace
