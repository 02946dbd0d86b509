/*
 * Checks the numbers and picture sizes that the style modules hold after a start at a given scale.
 * Two tables pair a getter with its expected results at four scales, and a parameterized test
 * walks both tables for one scale per run. Two further tests cover the half scale and the
 * relations between fields at the design scale. Each body runs in a child, because a manager that
 * has started ignores a second start and one process can therefore show one scale.
 */
#include "child_checks.h"
#include "styles/style_CableLeftBar.h"
#include "styles/style_GeneralLeftBar.h"
#include "styles/style_RightBar.h"
#include "styles/style_TabBar.h"
#include "styles/style_ToolBar.h"
#include "styles/style_widgets.h"
#include "ui/style/style_core.h"

#include <array>
#include <functional>
#include <vector>

namespace {

// Values at the scales 100, 125, 150 and 200.
template <typename T>
struct Row {
	const char *name = nullptr;
	// A getter and not a value, so the field is read when its row is checked, after the manager's
	// start, whenever the table itself was built.
	std::function<T()> value;
	// expected[i] belongs to kScales[i], so both arrays must keep the same order and length.
	std::array<T, 4> expected;
};

// The test parameter is an index into this array and not a scale: index 2 means 150. A new scale
// needs another column in each row as well.
constexpr auto kScales = std::array{ 100, 125, 150, 200 };

// Gives 0 for a null handle, so a font that was never set fails its row instead of crashing the
// child.
[[nodiscard]] int FontSize(const style::internal::Font &font) {
	return font ? font->size() : 0;
}

// The first column is the design value and the others follow from it by rounding to the nearest
// whole number, with an exact half going towards zero. A tabMargin of 3 gives 3.75 at 125, so 4,
// and 4.5 at 150, so 4 again. Negative values follow the same rule: -1 at 150 is -1.5 and stays
// -1, and at 200 it is -2.
[[nodiscard]] std::vector<Row<int>> Numbers() {
	using namespace st;
	// Rows with four equal non-zero numbers, such as the alignment, the durations and the alpha,
	// hold values that are not pixels and must not follow the scale.
	return {
		// widgets
		{ "comboBox.width", [] { return defaultComboBox.width; }, { 208, 260, 312, 416 } },
		{ "comboBox.itemHeight", [] { return defaultComboBox.itemHeight; }, { 34, 42, 51, 68 } },
		{ "checkBox.width", [] { return defaultCheckBox.width; }, { -1, -1, -1, -2 } },
		{ "checkBox.height", [] { return defaultCheckBox.height; }, { -1, -1, -1, -2 } },
		{ "checkBox.margins", [] { return defaultCheckBox.margins.left(); }, { 2, 2, 3, 4 } },
		{ "errorLabel.maxWidth", [] { return errorLabel.maxWidth; }, { 191, 239, 286, 382 } },
		{ "datePicker.width", [] { return datePicker.width; }, { 635, 794, 952, 1270 } },
		{ "windowTitleHeight", [] { return windowTitleHeight; }, { 36, 45, 54, 72 } },
		{ "label.align", [] { return defaultLabel.align; }, { 129, 129, 129, 129 } },
		{ "scroll.fadeDuration", [] { return defaultScrollArea.fadeDuration; }, { 150, 150, 150, 150 } },
		{ "scroll.autoHide", [] { return defaultScrollArea.autoHide; }, { 1000, 1000, 1000, 1000 } },
		{ "label.font", [] { return FontSize(defaultLabel.font); }, { 14, 17, 21, 28 } },
		{ "pushButton.font", [] { return FontSize(defaultPushButton.font); }, { 13, 16, 19, 26 } },
		{ "progress.trackAlpha", [] { return defaultProgressBar.trackAlpha; }, { 255, 255, 255, 255 } },
		// TabBar
		{ "tabBar.height", [] { return defaultTabBar.height; }, { 36, 45, 54, 72 } },
		{ "tabBar.tabMargin", [] { return defaultTabBar.tabMargin; }, { 3, 4, 4, 6 } },
		{ "tabBar.buttonSpacing", [] { return defaultTabBar.buttonSpacing; }, { 3, 4, 4, 6 } },
		{ "tabBar.tabPadding.top", [] { return defaultTabBar.tabPadding.top(); }, { 0, 0, 0, 0 } },
		{ "tabBar.rightPanel.borderWidth", [] { return defaultTabBar.rightPanel.borderWidth; }, { 1, 1, 1, 2 } },
		// GeneralLeftBar
		{ "leftBar.width", [] { return leftBar.width; }, { 248, 310, 372, 496 } },
		{ "leftBar.textTop", [] { return leftBar.text.textTop; }, { 48, 60, 72, 96 } },
		// CableLeftBar
		{ "cableLeftBar.width", [] { return cableLeftBar.width; }, { 134, 167, 201, 268 } },
		{ "cableLeftBar.sideMargin", [] { return cableLeftBar.sideMargin; }, { 28, 35, 42, 56 } },
		// ToolBar
		{ "toolBarHeight", [] { return toolBarHeight; }, { 90, 112, 135, 180 } },
		{ "RightBarWidth", [] { return RightBarWidth; }, { 300, 375, 450, 600 } },
		{ "toolbarBtnSpaceInGroup", [] { return toolbarBtnSpaceInGroup; }, { 1, 1, 1, 2 } },
		{ "defaultButtonPosX", [] { return defaultButtonPosX; }, { 0, 0, 0, 0 } },
		{ "LeftBarMinWidth", [] { return LeftBarMinWidth; }, { 0, 0, 0, 0 } },
		{ "print.y", [] { return defaultButtonPosY + defaultToolBarButton.iconPosition.y(); }, { 20, 25, 30, 40 } },
		{ "printButton.font", [] { return FontSize(printButton.font); }, { 18, 22, 27, 36 } },
		// RightBar
		{ "rightBarWidth", [] { return rightBarWidth; }, { 240, 300, 360, 480 } },
		{ "titleBar.height", [] { return defaultRightPageTitleBar.height; }, { 54, 67, 81, 108 } },
		{ "titleBar.indicatorHeight", [] { return defaultRightPageTitleBar.indicatorHeight; }, { 3, 4, 4, 6 } },
		{ "labelInfo.warningPadding", [] { return labelInfoStyle.warningPadding; }, { 7, 9, 10, 14 } },
		{ "stickerScroll.barRadius", [] { return stickerScroll.barRadius; }, { -1, -1, -1, -2 } },
		{ "rfid.paddingTop", [] { return rfidPageStyle.paddingTop; }, { 0, 0, 0, 0 } },
		{ "dataType.column1", [] { return rfidDataTypeTipsStyle.typeHeaderLabel.maxWidth; }, { 84, 105, 126, 168 } },
		{ "dataType.column2", [] { return rfidDataTypeTipsStyle.inputHeaderLabel.maxWidth; }, { 90, 112, 135, 180 } },
		{ "dataType.column3", [] { return rfidDataTypeTipsStyle.scanHeaderLabel.maxWidth; }, { 126, 157, 189, 252 } },
		{ "dataType.table", [] { return rfidDataTypeTipsStyle.tableSize.width(); }, { 300, 375, 450, 600 } },
		{ "table.rowsWidget.width", [] { return tablePageStyle.rowsWidget.size.width(); }, { 90, 112, 135, 180 } },
		{ "time.button.font", [] { return FontSize(timeStyle.button.font); }, { 13, 16, 19, 26 } },
	};
}

// Width and height are rounded separately, so the proportions may shift by a pixel. The tab size
// 240x31 is 300x38.75 at 125 and becomes 300x39; at 150 it is 360x46.5 and becomes 360x46.
[[nodiscard]] std::vector<Row<QSize>> Sizes() {
	using namespace st;
	const auto s = [](int w, int h) { return QSize(w, h); };
	return {
		{ "checkBox.checked", [] { return defaultCheckBox.checked.size(); }, { s(16, 16), s(20, 20), s(24, 24), s(32, 32) } },
		{ "title.close.icon", [] { return defaultWindowTitle.close.icon.size(); }, { s(36, 24), s(45, 30), s(54, 36), s(72, 48) } },
		{ "windowShadow", [] { return windowShadow.size(); }, { s(19, 19), s(24, 24), s(28, 28), s(38, 38) } },
		{ "titleLogo", [] { return titleLogo.image.size(); }, { s(76, 16), s(95, 20), s(114, 24), s(152, 32) } },
		{ "tabBar.tabSize", [] { return defaultTabBar.tabSize; }, { s(240, 31), s(300, 39), s(360, 46), s(480, 62) } },
		{ "tabBar.tabMinSize", [] { return defaultTabBar.tabMinSize; }, { s(60, 31), s(75, 39), s(90, 46), s(120, 62) } },
		{ "tabBar.fade", [] { return defaultTabBar.titleFade.size(); }, { s(6, 30), s(7, 37), s(9, 45), s(12, 60) } },
		{ "tabBar.rename", [] { return defaultTabBar.renameButton.icon.size(); }, { s(18, 18), s(22, 22), s(27, 27), s(36, 36) } },
		{ "leftBar.button", [] { return leftBar.text.size; }, { s(56, 80), s(70, 100), s(84, 120), s(112, 160) } },
		{ "leftBar.icon", [] { return leftBar.text.icon.size(); }, { s(40, 40), s(50, 50), s(60, 60), s(80, 80) } },
		{ "leftBar.image.iconDown", [] { return leftBar.image.iconDown.size(); }, { s(42, 44), s(52, 55), s(63, 66), s(84, 87) } },
		{ "cable.button", [] { return QSize(cableLeftBar.sameTextButton.width, cableLeftBar.sameTextButton.height); }, { s(78, 64), s(97, 80), s(117, 96), s(156, 128) } },
		{ "cable.picture", [] { return cableLeftBar.twoTextRotatedButton.imageChecked.size(); }, { s(62, 46), s(77, 57), s(93, 69), s(124, 92) } },
		{ "toolButton", [] { return QSize(defaultToolBarButton.minWidth, defaultToolBarButton.height); }, { s(54, 66), s(67, 82), s(81, 99), s(108, 132) } },
		{ "toolAlign", [] { return toolAlignButton.iconOver.size(); }, { s(39, 30), s(49, 37), s(58, 45), s(78, 60) } },
		{ "highlightSample", [] { return textHighlightTipsStyle.sampleImage.size(); }, { s(247, 58), s(309, 72), s(370, 87), s(494, 116) } },
		{ "shape.star", [] { return shapePageStyle.shapeButtons[8].imageDisabled.size(); }, { s(64, 64), s(80, 80), s(96, 96), s(128, 128) } },
	};
}

// Adds nothing to its base, but TEST_P needs a fixture class that carries the index. The plain
// TEST cases further down share the suite name and take no parameter.
class StyleValues : public testing::TestWithParam<int> {
};

TEST_P(StyleValues, TableAtScale) {
	const auto column = GetParam();
	// Read before the child block, which uses both the scale and the column.
	const auto scale = kScales[column];
	// The scale has to be set before the start, because the manager is handed style::Scale().
	// Checking the scale first tells a changed scale apart from wrong style values.
	KORVID_IN_CHILD({
		style::SetScale(scale);
		style::startManager(style::Scale());
		checks.equal("scale", style::Scale(), scale);
		for (const auto &row : Numbers()) {
			// The row's name labels the check, since one source line serves the whole table.
			checks.equal(row.name, row.value(), row.expected[column]);
		}
		for (const auto &row : Sizes()) {
			checks.equal(row.name, row.value(), row.expected[column]);
		}
	});
}

// Range() leaves out its end, so the indexes run from 0 to 3 and fit both kScales and
// Row::expected.
INSTANTIATE_TEST_SUITE_P(
	Scales,
	StyleValues,
	testing::Range(0, int(kScales.size())),
	[](const testing::TestParamInfo<int> &info) {
		// The scale is put in the test's name in place of the bare index: index 2 becomes
		// Scale150.
		return "Scale" + std::to_string(kScales[info.param]);
	});

// At the smallest scale no design value vanishes and the signs hold.
TEST(StyleValues, NothingVanishesAtHalfScale) {
	// At 50 a tabMargin of 3 gives 1.5 and ends as 1. A border of 1 gives 0.5, which the usual
	// rounding would turn into 0, so it is held at 1, and -1 is held at -1 in the same way. A
	// padding of 0 stays 0.
	KORVID_IN_CHILD({
		style::SetScale(50);
		style::startManager(style::Scale());
		checks.equal("scale", style::Scale(), 50);
		checks.equal("tabBar.height", st::defaultTabBar.height, 18);
		checks.equal("tabBar.tabSize", st::defaultTabBar.tabSize, QSize(120, 15));
		checks.equal("tabBar.tabMargin", st::defaultTabBar.tabMargin, 1);
		checks.equal("tabBar.rightPanel.borderWidth", st::defaultTabBar.rightPanel.borderWidth, 1);
		checks.equal("tabBar.tabPadding.bottom", st::defaultTabBar.tabPadding.bottom(), 0);
		checks.equal("rightBarWidth", st::rightBarWidth, 120);
		checks.equal("titleBar.height", st::defaultRightPageTitleBar.height, 27);
		checks.equal("titleBar.indicatorHeight", st::defaultRightPageTitleBar.indicatorHeight, 1);
		checks.equal("stickerScroll.barRadius", st::stickerScroll.barRadius, -1);
		checks.equal("checkBox.width", st::defaultCheckBox.width, -1);
		checks.equal("toolbarBtnSpaceInGroup", st::toolbarBtnSpaceInGroup, 1);
		checks.equal("checkBox.checked", st::defaultCheckBox.checked.size(), QSize(8, 8));
	});
}

// The sums are checked at 100 because rounding can break them at other scales. The columns 84 + 90
// + 126 fill the table's 300, but at 125 they are 105 + 112 + 157 = 374 beside a table of 375. The
// bar's sum is 2 * 28 + 78 = 134.
TEST(StyleValues, LayoutFactsAtDesignScale) {
	KORVID_IN_CHILD({
		style::startManager(100);
		const auto &bar = st::cableLeftBar;
		checks.equal("cable margins fill the bar",
			2 * bar.sideMargin + bar.sameTextButton.width, bar.width);
		const auto &tips = st::rfidDataTypeTipsStyle;
		checks.equal("columns fill the table",
			tips.typeHeaderLabel.maxWidth
				+ tips.inputHeaderLabel.maxWidth
				+ tips.scanHeaderLabel.maxWidth,
			tips.tableSize.width());
		checks.expect("shared font copy",
			st::qrCodeStyle.button.font == st::normalFont);
		checks.expect("empty image stays empty",
			st::defaultTabButton.icon.empty()
				&& st::defaultIconButton.image.empty());
		checks.expect("colour handle of the palette",
			st::defaultTabBar.bg.get() == st::tabBarBackgroudColor.get());
	});
}

} // namespace
