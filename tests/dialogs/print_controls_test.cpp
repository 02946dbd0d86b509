/*
 * Tables of inputs and expected results pin down the rules that turn a printer's name, type,
 * cutter flag and stored settings into the state of the print controls. Each loop passes one row
 * at a time to a free function and compares the result, with a scoped trace so that a failure
 * names its row. The tests are independent of one another. Only the one for the cutter texts
 * touches shared state, the current language instance, which it sets and clears itself.
 */
#include "dialogs/print_controls.h"
#include "lang/lang_instance.h"

#include <gtest/gtest.h>

namespace {

using Dialog::ControlsForModel;
using Dialog::CutterList;

// Name and type decide together: K34-1 gets a label type box as type 6 but not as type 21, while
// K28-1 and K59-1 share type 20 and differ by name alone.
TEST(PrintControls, ControlsPerModel) {
	struct Case {
		const char *name;
		int type;
		// A cutter alone does not show the cutter box: WK24-1 of type 15 has one and still expects
		// it hidden.
		bool cutter;
		bool labelType;
		bool cutterShown;
		// Three states: true shows the box, false hides it, and nullopt leaves it as it was, so
		// false and nullopt must not be merged.
		std::optional<bool> printMode;
		CutterList list;
		bool manualCut;
	};
	const auto K28 = CutterList::K28;
	const auto Generic = CutterList::Generic;
	const auto Same = CutterList::Unchanged;
	const Case cases[] = {
		// No printer, or types without either box: print mode unchanged.
		{ "", 3, true, false, false, std::nullopt, Same, false },
		{ "K34-1", 21, true, false, false, std::nullopt, Same, false },
		{ "K54-1", 22, false, false, false, std::nullopt, Same, false },
		{ "K24-1", 25, false, false, false, std::nullopt, Same, false },
		// Label type for printers that do not detect their stock.
		{ "K34-1", 6, false, true, false, false, Same, false },
		{ "K34-1", 6, true, true, true, false, Generic, false },
		{ "J34-1", 14, true, true, true, false, Generic, false },
		{ "V34-1", 3, true, true, true, false, Generic, false },
		{ "WK24-1", 15, true, true, false, false, Same, false },
		// Label-detecting printers.
		{ "V24-1", 1, false, false, false, false, Same, false },
		{ "V24-1", 1, true, false, true, false, Generic, false },
		{ "VT24T-1", 10, true, false, false, false, Same, false },
		{ "K57-1", 2, true, false, false, false, Same, false },
		{ "K28-1", 20, true, false, true, false, K28, true },
		{ "K28-1", 20, false, false, false, false, Same, false },
		{ "K59-1", 20, false, false, false, true, Same, false },
		// A K59 with a cutter bit still gets the print mode: it is no
		// cutter model.
		{ "K59-1", 20, true, false, false, true, Same, false },
		// Prefixes are case-sensitive.
		{ "k28-1", 20, true, true, false, false, Same, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.name << " type " << c.type << " cutter " << c.cutter);
		const auto controls = ControlsForModel(c.name, c.type, c.cutter);
		EXPECT_EQ(controls.labelTypeShown, c.labelType);
		EXPECT_EQ(controls.cutterShown, c.cutterShown);
		EXPECT_EQ(controls.printModeShown, c.printMode);
		EXPECT_EQ(controls.cutterList, c.list);
		EXPECT_EQ(controls.manualCut, c.manualCut);
	}
}

TEST(PrintControls, CutterItems) {
	auto lang = Lang::Instance();
	Lang::SetInstance(&lang);
	// The match is exact, including the space that ends "Manual Cut ".
	EXPECT_EQ(Dialog::CutterItems(CutterList::K28), (QStringList{
		"Manual Cut ", "Continuous Cut", "Job Cut", "Off" }));
	EXPECT_EQ(Dialog::CutterItems(CutterList::Generic), (QStringList{
		"Default", "Single Cut", "Task cut", "Close" }));
	EXPECT_TRUE(Dialog::CutterItems(CutterList::Unchanged).isEmpty());
	// The instance is a local, so the global pointer must be cleared before it goes out of scope.
	Lang::SetInstance(nullptr);
}

TEST(PrintControls, Darkness) {
	struct Case {
		const char *name;
		int type;
		int density;
		// For types 6 and 2, a name containing "IG" in capitals lifts the value to at least 16: 15
		// becomes 16, while 18 stays. Type 22 keeps 14 regardless.
		const char *label;
		Dialog::DarknessRange expected;
	};
	const Case cases[] = {
		{ "K21-1", 21, 9, "", { 0, 5, 1 } },
		{ "K34-1", 21, 9, "", { 0, 5, 1 } },
		{ "K54-1", 22, 3, "IG", { 1, 20, 14 } },
		{ "K24-1", 25, 3, "", { 1, 20, 14 } },
		{ "K34-1", 6, 3, "", { 0, 20, 3 } },
		{ "K34-1", 6, 3, "50x30 IG", { 0, 20, 16 } },
		{ "K57-1", 2, 15, "IG", { 1, 20, 16 } },
		{ "K57-1", 2, 16, "IG", { 1, 20, 16 } },
		{ "K57-1", 2, 18, "IG", { 1, 20, 18 } },
		// Only bits 0-4 are the density; the box keeps its bounds.
		{ "K57-1", 2, 0xE3, "", { 1, 20, 3 } },
		{ "K57-1", 2, 0, "", { 1, 20, 1 } },
		{ "K57-1", 2, 25, "", { 1, 20, 20 } },
		{ "K57-1", 2, 9, "ig", { 1, 20, 9 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.name << " type " << c.type << " density " << c.density);
		const auto result = Dialog::DarknessFor(c.name, c.type, c.density, c.label);
		EXPECT_EQ(result.minimum, c.expected.minimum);
		EXPECT_EQ(result.maximum, c.expected.maximum);
		EXPECT_EQ(result.value, c.expected.value);
	}
}

TEST(PrintControls, SavedCutterChoice) {
	// The mark fills the top byte and the choice sits in bits 16 to 23, so index 1 saved over
	// 0x1234 gives 0x17011234.
	constexpr auto kMark = 23 << 24;
	struct Save {
		int stored;
		int index;
		// Empty when the stored value already holds this choice and nothing needs writing.
		std::optional<int> result;
	};
	const Save saves[] = {
		{ 0, 2, kMark | (2 << 16) },
		// The low 16 bits belong to others and stay.
		{ 0x1234, 1, kMark | (1 << 16) | 0x1234 },
		{ kMark | (2 << 16) | 7, 2, std::nullopt },
		{ kMark | (2 << 16) | 7, 0, kMark | 7 },
		// Another top byte is replaced.
		{ int(0x7F020000), 2, kMark | (2 << 16) },
	};
	for (const auto &c : saves) {
		SCOPED_TRACE(testing::Message() << std::hex << c.stored << " " << c.index);
		EXPECT_EQ(Dialog::SavedCutterChoice(c.stored, c.index), c.result);
	}
	struct Restore {
		int stored;
		int count;
		// Empty when the top byte is not the mark or the index is not below the count: of 4 items,
		// 3 is restored and 4 is refused.
		std::optional<int> index;
	};
	const Restore restores[] = {
		{ kMark | (2 << 16), 4, 2 },
		{ kMark | (3 << 16) | 0xFFFF, 4, 3 },
		{ kMark | (5 << 16), 4, std::nullopt },
		{ kMark | (4 << 16), 4, std::nullopt },
		{ 2 << 16, 4, std::nullopt },
		{ 0, 4, std::nullopt },
		{ int(0xFF020000), 4, std::nullopt },
	};
	for (const auto &c : restores) {
		SCOPED_TRACE(testing::Message() << std::hex << c.stored);
		EXPECT_EQ(Dialog::RestoredCutterIndex(c.stored, c.count), c.index);
	}
	// What is saved comes back.
	const auto saved = Dialog::SavedCutterChoice(0x55, 3);
	// Stops the test here, since the next line dereferences the optional.
	ASSERT_TRUE(saved.has_value());
	EXPECT_EQ(Dialog::RestoredCutterIndex(*saved, 4), 3);
}

} // namespace
