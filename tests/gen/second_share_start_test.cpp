/*
 * Starts single style modules and checks which other modules start with them, which values stay at
 * zero, and what a second start does. Started state belongs to the process and stays for its
 * lifetime, so each test runs its body in a child of its own; otherwise the result would depend on
 * the tests that ran before. ChildChecks gathers the mismatches there and ends the child with the
 * exit code that the parent expects.
 */
#include "child_checks.h"
#include "styles/style_Dialog.h"
#include "styles/style_Graphics.h"
#include "styles/style_RightBar.h"
#include "styles/style_ToolBar.h"
#include "styles/style_widgets.h"
#include "styles/style_window.h"
#include "ui/style/style_core.h"
#include "ui/style/style_palette.h"

namespace {

// A font handle that is not set gives 0 instead of being dereferenced, so a missing font shows up
// as an ordinary mismatch.
[[nodiscard]] int FontSize(const style::internal::Font &font) {
	return font ? font->size() : 0;
}

// Scaled values drop the fraction: at 150 the basic font of 13 becomes 19 (from 19.5) and
// boxRadius 5 becomes 7 (from 7.5). A number of a module that has not started reads 0.
TEST(SecondShareStart, DialogAloneStartsBasicWidgetsAndRightBar) {
	KORVID_IN_CHILD({
		style::internal::init_style_Dialog(150);
		checks.expect("palette ready", style::main_palette::get()->ready());
		checks.equal("basic", FontSize(st::normalFont), 19);
		checks.equal("widgets", st::windowTitleThemeHeight, 108);
		checks.equal("RightBar", st::rightBarWidth, 360);
		checks.equal("Dialog", st::boxRadius, 7);
		checks.equal("Graphics not started", st::homePage.leftWidth, 0);
		checks.equal("window not started", st::windowDefaultWidth, 0);
		checks.equal("ToolBar not started", st::toolBarHeight, 0);
		// Copies from other modules are taken after those started.
		checks.equal("copied height", st::excelDialogTitle.height, 108);
		checks.equal("copied button width",
			st::defaultDialogTitle.closeButton.width, 54);
		checks.expect("copied font", st::sureButton.font == st::normalFont);
	});
}

// The second half runs in the same child, so it shows that starting window after Graphics still
// leaves RightBar at 0.
TEST(SecondShareStart, GraphicsAndWindowStartOnlyBasicAndWidgets) {
	KORVID_IN_CHILD({
		style::internal::init_style_Graphics(150);
		checks.equal("widgets", st::defaultComboBox.width, 312);
		checks.equal("Graphics", st::homePage.leftWidth, 360);
		checks.equal("RightBar not started", st::rightBarWidth, 0);
		checks.equal("window not started", st::windowMinWidth, 0);
		checks.expect("font copied after basic",
			st::researchView.joinButton.font == st::normalFont
				&& FontSize(st::researchView.joinButton.font) == 19);

		style::internal::init_style_window(150);
		checks.equal("window", st::windowMinWidth, 1290);
		checks.equal("RightBar still not started", st::rightBarWidth, 0);
	});
}

// The first start fixes the values. After the later calls with 150 and 200, windowDefaultWidth is
// still 1540, not 3080, and boxRadius is still 5, not 7.
TEST(SecondShareStart, SecondStartWithAnotherScaleChangesNothing) {
	KORVID_IN_CHILD({
		style::internal::init_style_Graphics(100);
		style::internal::init_style_window(100);
		style::internal::init_style_Dialog(100);
		const auto image = st::defaultItemLockIcon.image.size();

		style::internal::init_style_Graphics(150);
		style::internal::init_style_window(200);
		style::internal::init_style_Dialog(150);
		style::startManager(200);
		checks.equal("Graphics", st::itemBorder.controlSize, 8);
		checks.equal("Graphics image", st::defaultItemLockIcon.image.size(), image);
		checks.equal("window", st::windowDefaultWidth, 1540);
		checks.equal("Dialog", st::boxRadius, 5);
		checks.equal("Dialog nested", st::clearConfirm.cancelButton.width, 92);
		checks.equal("basic", FontSize(st::normalFont), 13);
	});
}

} // namespace
