#include "Data/data_label_name_rule.h"
#include "network/data_machine_type.h"
#include "network/data_manager.h"
#include "network/label_list_task.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
	QString first;
	QString second;
	bool same;
};

TEST(LabelNameRule, ComparesStockNames) {
	const auto cases = std::vector<NameCase>{
		// One name starts the other, in any case.
		{ "abc", "ABCD", true },
		{ "K24-94", "k24-94 white", true },
		// Full-width brackets count as ASCII ones; a count is dropped.
		{ QString::fromUtf8("50*30mm（100）"), "50*30mm(200)", true },
		{ QString::fromUtf8("Tag（Red）"), "Tag(Red)", true },
		{ "Tag(Red)(12)", "Tag(Red)(34)", true },
		// A word in brackets belongs to the stem, text after it does not.
		{ "Tag(red)", "Tag(blue)", false },
		{ "Tag(red)x", "Tag(red)y", true },
		{ "Tag(red)", "tag(red)x", true },
		{ "Tag()", "Tag(7)", true },
		// The part before the last "/" decides.
		{ "A/1", "A/2", true },
		{ "Roll 40/30", "Roll 40/50", true },
		{ "a/b/1", "a/c/1", false },
		// Empty names: equal to each other, never to another.
		{ "", "", true },
		{ "", "x", false },
		{ "x", "", false },
		{ "(3)", "(4)", false },
		// An opening bracket without a closing one.
		{ "x(12", "x(34", true },
		{ "x)(12", "x)(34", true },
		{ "x)12(", "x)34(", false },
		{ "40*30mm", "50*30mm", false },
		{ "Plain A", "Plain B", false },
		// The comparison after the first test is case-sensitive.
		{ "Roll(a)/1", "roll(a)/2", false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Data::LabelCompartRule(c.first, c.second), c.same)
			<< c.first.toStdString() << " / " << c.second.toStdString();
		EXPECT_EQ(Data::LabelCompartRule(c.second, c.first), c.same)
			<< c.second.toStdString() << " / " << c.first.toStdString();
	}
}

struct ModelCase {
	const char *name;
	std::map<int, QString> names;
	std::map<int, QString> prefixes;
	QString printer;
	int expected;
};

class LabelNameRuleModel : public ::testing::TestWithParam<ModelCase> {
};

TEST_P(LabelNameRuleModel, FindsTheModelOfAPrinterName) {
	const auto &param = GetParam();
	EXPECT_EQ(
		Data::FindMachineTypeAnywhere(
			param.names,
			param.prefixes,
			param.printer),
		param.expected);
}

INSTANTIATE_TEST_SUITE_P(LabelNameRule, LabelNameRuleModel, ::testing::Values(
	ModelCase{ "LongerPrefixInsideTheName",
		{}, { { 3, "AB1" }, { 7, "AB12" } }, "ZAB12-345", 7 },
	ModelCase{ "ShorterPrefixAlone",
		{}, { { 3, "AB1" }, { 7, "AB12" } }, "xab13", 3 },
	ModelCase{ "SamePrefixSmallerIdWins",
		{}, { { 8, "V2" }, { 4, "V2" } }, "my V24", 4 },
	ModelCase{ "ModelNameWhenNoPrefixFits",
		{ { 9, "abc" }, { 12, "printer" } }, { { 9, "Q1" } },
		"my ABC printer", 9 },
	ModelCase{ "PrefixBeforeModelName",
		{ { 2, "my" } }, { { 5, "K57" } }, "my k57", 5 },
	ModelCase{ "EmptyEntriesNeverMatch",
		{ { 1, "" } }, { { 1, "" } }, "anything", -1 },
	ModelCase{ "NoModels", {}, {}, "ZAB12-345", -1 }
), [](const auto &info) { return std::string(info.param.name); });

TEST(LabelNameRule, PrinterNameUsesTheLoadedModelList) {
	using Item = Data::MachineType::Item;
	auto &models = Data::Manager::instance()->machineType();
	models.setMachineTypes({});
	EXPECT_EQ(Dialog::getMachineTypeFromPrinterName("ZAB12-345"), -1);

	models.setMachineTypes({
		Item{ .typeId = 3, .typeName = "Alpha", .serialNumberPrefix = "AB1" },
		Item{ .typeId = 7, .typeName = "Beta", .serialNumberPrefix = "AB12" },
	});
	EXPECT_EQ(Dialog::getMachineTypeFromPrinterName("ZAB12-345"), 7);
	EXPECT_EQ(Dialog::getMachineTypeFromPrinterName("the beta one"), 7);
	EXPECT_EQ(Dialog::getMachineTypeFromPrinterName("gamma"), -1);
	// The data hub's own lookup wants the prefix at the start.
	EXPECT_EQ(
		Data::Manager::instance()->getMachineTypeFromPrinterName("ZAB12-345"),
		-1);
	models.setMachineTypes({});
}

} // namespace
