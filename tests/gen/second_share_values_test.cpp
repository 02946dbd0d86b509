/*
 * Compares style values of the three modules with tables of expected results at scales 100, 150
 * and 200. Numbers and Sizes build the tables, whose rows hold a label, a function that reads the
 * value, and one expected result for each scale. TableAtScale runs once per scale, in a child
 * process that sets the scale, starts the styles and then walks both tables. The last test works
 * at 100 only and checks what numbers cannot show: shared font and colour handles, and parts that
 * stay empty.
 */
#include "child_checks.h"
#include "styles/style_Dialog.h"
#include "styles/style_Graphics.h"
#include "styles/style_widgets.h"
#include "styles/style_window.h"
#include "ui/style/style_core.h"

#include <array>
#include <functional>
#include <vector>

namespace {

// Values of the Graphics, window and Dialog modules at 100, 150 and 200.
template <typename T>
struct Row {
	// Only a label for the mismatch message, nothing is looked up by it, so a row may combine
	// several fields under one name.
	const char *name = nullptr;
	// Reads the style object when called, not when the table is built, so the value is the one in
	// force at the moment of the check. With T as int, the result of the lambda is converted to
	// int.
	std::function<T()> value;
	// In the order of kScales. A row with too few entries still compiles: the missing ones become
	// 0 for int and -1x-1 for QSize, and the check then compares with those.
	std::array<T, 3> expected;
};

// The position in this array is also the index into Row::expected, which has room for exactly
// three entries. A further scale needs that array enlarged and another number in each row,
// otherwise the index would run past its end.
constexpr auto kScales = std::array{ 100, 150, 200 };

// Fonts are compared by size, with 0 for a handle that is not set.
[[nodiscard]] int FontSize(const style::internal::Font &font) {
	return font ? font->size() : 0;
}

// Puts both sides of a button in one row. A width of -1 is an ordinary number here and scales like
// the others, so a row can read -1x40, -1x60 and -2x80.
[[nodiscard]] QSize ButtonSize(const style::PushButton &button) {
	return QSize(button.width, button.height);
}

// Rows of one number. T is limited by ChildChecks, which can print int and QSize; a table of
// another type needs a further text overload there.
[[nodiscard]] std::vector<Row<int>> Numbers() {
	using namespace st;
	// Pixel values are multiplied by the scale and lose their fraction toward zero: 15 gives 22 at
	// 150 (from 22.5), and 1 stays 1 (from 1.5). The same holds for negative ones: -1 gives -1 at
	// 150 (from -1.5) and -2 at 200, so code that tests for an unset size must not compare with -1
	// alone. Counts, durations, alignments and label-space sizes repeat one number three times.
	// Some rows fold two fields into one number: cascadeStep is stepBase plus twice stepMargin,
	// and disconnect.stretch weights textStretch by ten, so stretches of 1 and 2 give 21.
	return {
		// Graphics: label-space sizes stay, pixel values scale.
		{ "qrCode.defaultWidth", [] { return defaultQrCodeItem.defaultWidth; }, { 80, 80, 80 } },
		{ "qrCode.viewWidth", [] { return defaultQrCodeItem.viewWidth; }, { 80, 120, 160 } },
		{ "barCode.minCodeHeight", [] { return defaultBarCodeItem.minCodeHeight; }, { 24, 24, 24 } },
		{ "barCode.textPadding", [] { return defaultBarCodeItem.textPadding; }, { 5, 7, 10 } },
		{ "line.defaultLength", [] { return defaultLineItem.defaultLength; }, { 80, 80, 80 } },
		{ "line.pickWidth", [] { return defaultLineItem.pickWidth; }, { 10, 15, 20 } },
		{ "itemBorder.width", [] { return itemBorder.width; }, { 1, 1, 2 } },
		{ "itemBorder.controlSize", [] { return itemBorder.controlSize; }, { 8, 12, 16 } },
		{ "rfid.ringCount", [] { return defaultRfidItem.ringCount; }, { 3, 3, 3 } },
		{ "rfid.ringMargin", [] { return defaultRfidItem.ringMargin; }, { 15, 22, 30 } },
		{ "rfid.font", [] { return FontSize(defaultRfidItem.font); }, { 22, 33, 44 } },
		{ "rfid.topButtonLeft", [] { return defaultRfidItem.topButtonLeft; }, { 44, 66, 88 } },
		{ "table.columnMaxWidth", [] { return defaultTableItem.columnMaxWidth; }, { 800, 800, 800 } },
		{ "table.headerHeight", [] { return defaultTableItem.headerHeight; }, { 24, 36, 48 } },
		{ "table.margins", [] { return defaultTableItem.margins.left(); }, { 10, 15, 20 } },
		{ "table.merge.imageArea", [] { return defaultTableItem.mergeButton.imageAreaWidth; }, { 24, 36, 48 } },
		{ "scene.spareHeight", [] { return scene.spareHeight; }, { 480, 720, 960 } },
		{ "baseInfo.height", [] { return baseInfo.height; }, { 40, 60, 80 } },
		{ "zoom.valueLabel.font", [] { return FontSize(zoomView.valueLabel.font); }, { 12, 18, 24 } },
		{ "research.join.width", [] { return researchView.joinButton.width; }, { -1, -1, -2 } },
		{ "research.join.padding", [] { return researchView.joinButton.padding.bottom(); }, { 2, 3, 4 } },
		{ "excelPreview.width", [] { return excelPreview.width; }, { 136, 204, 272 } },
		{ "feedbackMsgEdit.padding", [] { return feedbackMsgEdit.padding.left(); }, { 12, 18, 24 } },
		{ "homePage.leftWidth", [] { return homePage.leftWidth; }, { 240, 360, 480 } },
		{ "homePage.leftMargins", [] { return homePage.leftMargins.top(); }, { 40, 60, 80 } },
		{ "homePage.upload.width", [] { return homePage.menuUploadButton.width; }, { -1, -1, -2 } },
		{ "homePage.type.width", [] { return homePage.typeButton.width; }, { -1, -1, -2 } },
		{ "homePage.typeAll.padding", [] { return homePage.typeAllButton.padding.left(); }, { 10, 15, 20 } },
		{ "homePage.check.width", [] { return homePage.templateCheckBox.width; }, { -1, -1, -2 } },
		{ "homePage.check.iconHeight", [] { return homePage.templateCheckBox.iconHeight; }, { -1, -1, -2 } },
		{ "homePage.avatar.width", [] { return homePage.avatarButton.width; }, { 36, 54, 72 } },
		{ "homePage.avatar.radius", [] { return homePage.avatarButton.radius; }, { 18, 27, 36 } },
		{ "homePage.sizeFilter.skip", [] { return homePage.sizeFilterButton.imageSkip; }, { -1, -1, -2 } },
		{ "homePage.spareUserMenu", [] { return homePage.spareUserMenu[2]; }, { 14, 21, 28 } },
		{ "homePage.menuTitle.font", [] { return FontSize(homePage.menuTitle.font); }, { 16, 24, 32 } },
		{ "homePage.researchText.elide", [] { return homePage.researchText.elide; }, { 3, 3, 3 } },
		// window
		{ "windowDefaultWidth", [] { return windowDefaultWidth; }, { 1540, 2310, 3080 } },
		{ "windowDefaultHeight", [] { return windowDefaultHeight; }, { 1000, 1500, 2000 } },
		{ "windowMinWidth", [] { return windowMinWidth; }, { 860, 1290, 1720 } },
		{ "windowMinHeight", [] { return windowMinHeight; }, { 600, 900, 1200 } },
		{ "windowMaxWidth", [] { return windowMaxWidth; }, { 1800, 2700, 3600 } },
		{ "cascadeStep", [] { return defaultDialogRow.stepBase + 2 * defaultDialogRow.stepMargin; }, { 66, 99, 132 } },
		{ "dialogsFilterSkip", [] { return dialogsFilterSkip; }, { 4, 6, 8 } },
		// Dialog: frame values and titles.
		{ "boxRadius", [] { return boxRadius; }, { 5, 7, 10 } },
		{ "defaultTitleHeight", [] { return defaultTitleHeight; }, { 40, 60, 80 } },
		{ "scroll.barWidth", [] { return defaultDialogScroll.barWidth; }, { 14, 21, 28 } },
		{ "scroll.fadeDuration", [] { return defaultDialogScroll.fadeDuration; }, { 150, 150, 150 } },
		{ "scroll.autoHide", [] { return defaultDialogScroll.autoHide; }, { 0, 0, 0 } },
		{ "horLine.width", [] { return defaultHorLine.width; }, { 1, 1, 1 } },
		{ "title.font", [] { return FontSize(defaultDialogTitle.font); }, { 16, 24, 32 } },
		{ "title.close.width", [] { return defaultDialogTitle.closeButton.width; }, { 36, 54, 72 } },
		{ "title.action.unset", [] { return defaultDialogTitle.actionButton.width; }, { -1, -1, -2 } },
		{ "confirmTitle.height", [] { return confirmTitle.height; }, { 60, 90, 120 } },
		{ "excelTitle.height", [] { return excelDialogTitle.height; }, { 72, 108, 144 } },
		{ "bindTitle.subtitle", [] { return excelBindListTitle.subtitle.maxWidth; }, { 560, 840, 1120 } },
		{ "bindTitle.subtitle.align", [] { return excelBindListTitle.subtitle.align; }, { 129, 129, 129 } },
		{ "selectTitle.subtitleTop", [] { return selectColumnsTitle.subtitleTop; }, { 72, 108, 144 } },
		{ "identifyTitle.position", [] { return idenfityDialogTitle.titlePosition.y(); }, { 25, 37, 50 } },
		// Dialog: confirmation, save and tip boxes.
		{ "disconnect.stretch", [] { return disconnectExcelConfirm.titleStretch + 10 * disconnectExcelConfirm.textStretch; }, { 21, 21, 21 } },
		{ "disconnect.cancel.width", [] { return disconnectExcelConfirm.cancelButton.width; }, { -1, -1, -2 } },
		{ "disconnect.confirm.inset", [] { return disconnectExcelConfirm.confirmButton.checkedInset; }, { 10, 15, 20 } },
		{ "noRfid.font", [] { return FontSize(noRfidErrorConfirm.cancelButton.font); }, { 14, 21, 28 } },
		{ "clear.checkBoxLeft", [] { return clearConfirm.checkBoxLeft; }, { 20, 30, 40 } },
		{ "clear.checkBox.maxWidth", [] { return clearConfirm.checkBox.maxWidth; }, { 250, 375, 500 } },
		{ "clear.checkBox.elide", [] { return clearConfirm.checkBox.elide; }, { 3, 3, 3 } },
		{ "whether.sub.titleAlign", [] { return whetherConfirm_subInfo.titleAlign; }, { 68, 68, 68 } },
		{ "save.button.radius", [] { return defalutSaveConfirm.saveButton.radius; }, { 24, 36, 48 } },
		{ "save.textFont", [] { return FontSize(defalutSaveConfirm.textFont); }, { 16, 24, 32 } },
		{ "tipBox.width", [] { return defaultTipBox.width; }, { 498, 747, 996 } },
		{ "tipBox.cancel.minWidth", [] { return defaultTipBox.cancelButton.minWidth; }, { 85, 127, 170 } },
		{ "tipBox.cancel.padding", [] { return defaultTipBox.cancelButton.padding.left() + defaultTipBox.cancelButton.padding.right(); }, { 20, 30, 40 } },
		{ "switchLabel.check.margins", [] { return defaultSwitchLabel.checkBox.margins.left(); }, { 2, 3, 4 } },
		// Dialog: label stock and template dialogs.
		{ "labelList.metrics", [] { return LabelList.metrics[3]; }, { 12, 18, 24 } },
		{ "labelList.search.width", [] { return LabelList.searchEdit.width; }, { 288, 432, 576 } },
		{ "labelList.search.skip", [] { return LabelList.searchEdit.buttonSkip; }, { 17, 25, 34 } },
		{ "labelList.tag.font", [] { return FontSize(LabelList.tagButton.font); }, { 10, 15, 20 } },
		{ "labelDialog.metrics", [] { return labelDialog.orientationMetrics[7]; }, { 200, 300, 400 } },
		{ "newLabel.itemWidth", [] { return newLabel.itemWidth; }, { 274, 411, 548 } },
		{ "renameEdit.width", [] { return renameEdit.width; }, { 458, 687, 916 } },
		{ "stickerList.cardMetrics", [] { return stickerList.cardMetrics[2]; }, { 110, 165, 220 } },
		{ "openTemplate.local.width", [] { return openTemplate.localFileButton.width; }, { -1, -1, -2 } },
		// Dialog: spreadsheet and print dialogs.
		{ "excelImport.rowState.alpha", [] { return excelImport.rowState.trackAlpha; }, { 255, 255, 255 } },
		{ "excelImport.rowSize", [] { return excelImport.rowSize[1]; }, { 192, 288, 384 } },
		{ "excelBind.tabLine", [] { return excelBindList.tabLineSize[0]; }, { 26, 39, 52 } },
		{ "excelContent.rowHeight", [] { return excelContent.rowHeight; }, { 40, 60, 80 } },
		{ "importData.fixed", [] { return importData.fixed[3]; }, { 200, 200, 200 } },
		{ "importData.layout", [] { return importData.layout[7]; }, { 540, 810, 1080 } },
		{ "printPreview.padding", [] { return printPreview.pagePadding[1]; }, { 30, 45, 60 } },
		{ "deviceDetail.switch.inset", [] { return deviceDetail.switchButton.knobInset; }, { 2, 3, 4 } },
	};
}

// Rows of two numbers, for size values, buttons and loaded pictures. The picture rows read the
// size of the image itself, so they also fail when a picture was not loaded for the scale in use.
[[nodiscard]] std::vector<Row<QSize>> Sizes() {
	using namespace st;
	const auto s = [](int w, int h) { return QSize(w, h); };
	// Each side is scaled and cut on its own: logoSize 210x23 gives 315x34 at 150, where 23 would
	// be 34.5. Pictures follow the same rule: the middle research image, 549x32 at 100, is 823x48
	// at 150 (from 823.5) and 1098x64 at 200.
	return {
		// Graphics
		{ "cornerSize", [] { return cornerSize; }, { s(16, 16), s(24, 24), s(32, 32) } },
		{ "homePage.logoSize", [] { return homePage.logoSize; }, { s(210, 23), s(315, 34), s(420, 46) } },
		{ "lock.image", [] { return defaultItemLockIcon.image.size(); }, { s(80, 80), s(120, 120), s(160, 160) } },
		{ "table.hintWide", [] { return defaultTableItem.insertHintImageWide.size(); }, { s(72, 62), s(108, 93), s(144, 124) } },
		{ "research.middle", [] { return researchView.middleImage.size(); }, { s(549, 32), s(823, 48), s(1098, 64) } },
		{ "homePage.download", [] { return homePage.menuDownloadButton.image.size(); }, { s(16, 17), s(24, 25), s(32, 34) } },
		{ "excelPreview.icon", [] { return excelPreview.nextButton.icon.size(); }, { s(16, 16), s(24, 24), s(32, 32) } },
		// window
		{ "macTrayIcon", [] { return macTrayIcon.size(); }, { s(22, 22), s(33, 33), s(44, 44) } },
		{ "macWindowShadow", [] { return macWindowShadowTopLeft.size(); }, { s(81, 73), s(121, 109), s(162, 146) } },
		// Dialog
		{ "confirmDialogSize", [] { return confirmDialogSize; }, { s(200, 200), s(300, 300), s(400, 400) } },
		{ "title.close.icon", [] { return defaultDialogTitle.closeButton.icon.size(); }, { s(36, 24), s(54, 36), s(72, 48) } },
		{ "listTitle.close.icon", [] { return listLabelDialogTitle.closeButton.iconHover.size(); }, { s(34, 32), s(51, 48), s(68, 64) } },
		{ "confirmTitle.icon", [] { return confirmTitle.iconButton.image.size(); }, { s(34, 34), s(51, 51), s(68, 68) } },
		{ "disconnect.cancel", [] { return ButtonSize(disconnectExcelConfirm.cancelButton); }, { s(-1, 40), s(-1, 60), s(-2, 80) } },
		{ "disconnect.cancel.min", [] { return QSize(disconnectExcelConfirm.cancelButton.minWidth, disconnectExcelConfirm.cancelButton.minHeight); }, { s(92, 40), s(138, 60), s(184, 80) } },
		{ "clearConfirm.size", [] { return clearConfirm.size; }, { s(498, 145), s(747, 217), s(996, 290) } },
		{ "upgrade.confirm", [] { return ButtonSize(upgradeConfirm.confirmButton); }, { s(-1, 36), s(-1, 54), s(-2, 72) } },
		{ "unMatch.cancel", [] { return ButtonSize(unMatchLabelConfirm.cancelButton); }, { s(175, 40), s(262, 60), s(350, 80) } },
		{ "save.cancel", [] { return ButtonSize(defalutSaveConfirm.cancelButton); }, { s(132, 48), s(198, 72), s(264, 96) } },
		{ "tipBox.loadingBg", [] { return defaultTipBox.loadingBgImage.size(); }, { s(52, 52), s(78, 78), s(104, 104) } },
		{ "switchLabel.size", [] { return defaultSwitchLabel.size; }, { s(498, 207), s(747, 310), s(996, 414) } },
		{ "newTemplate.prev", [] { return newTemplate.prevButton.imageDisabled.size(); }, { s(8, 14), s(12, 21), s(16, 28) } },
		{ "openTemplate.size", [] { return openTemplate.size; }, { s(1105, 680), s(1657, 1020), s(2210, 1360) } },
		{ "excelImport.drop", [] { return excelImport.dropButton.image.size(); }, { s(89, 86), s(133, 129), s(178, 172) } },
		{ "printPreview.prev", [] { return printPreview.prevPageButton.image.size(); }, { s(7, 12), s(10, 18), s(14, 24) } },
		{ "printProgress.paused", [] { return printProgress.pausedImage.size(); }, { s(40, 40), s(60, 60), s(80, 80) } },
	};
}

// Carries nothing but the test parameter, which is an index into kScales and not the scale itself.
class SecondShareValues : public testing::TestWithParam<int> {
};

// The index picks the scale and the matching expected entry together: 1 means scale 150 and the
// second number of each row.
TEST_P(SecondShareValues, TableAtScale) {
	const auto column = GetParam();
	const auto scale = kScales[column];
	// A child is needed for each scale because styles that have started keep their values, so a
	// second scale in the same process would still read the first one. SetScale comes before
	// startManager, which is given the value that Scale returns. The body is a macro argument:
	// commas inside parentheses are fine, but one that stands only within braces, as in a braced
	// list, would split it into two arguments.
	KORVID_IN_CHILD({
		style::SetScale(scale);
		style::startManager(style::Scale());
		for (const auto &row : Numbers()) {
			// A mismatch is collected and the loop goes on, so one run reports all wrong rows of
			// this scale, with their names.
			checks.equal(row.name, row.value(), row.expected[column]);
		}
		for (const auto &row : Sizes()) {
			checks.equal(row.name, row.value(), row.expected[column]);
		}
	});
}

// The upper bound of Range is excluded, so the parameters are 0, 1 and 2 and follow the length of
// kScales.
INSTANTIATE_TEST_SUITE_P(
	Scales,
	SecondShareValues,
	testing::Range(0, int(kScales.size())),
	[](const testing::TestParamInfo<int> &info) {
		// Names the instances Scale100, Scale150 and Scale200 instead of by index. GoogleTest
		// requires these names to be unique and made of letters, digits and underscores.
		return "Scale" + std::to_string(kScales[info.param]);
	});

// Plain TEST, without a parameter; the instances above are registered under
// Scales/SecondShareValues, so the two do not clash.
TEST(SecondShareValues, SharedHandlesAndEmptyParts) {
	// Fonts and colours are compared by handle, not by size or shade: equal handles show that a
	// copied style shares the object of its source, while an equal looking duplicate would fail.
	// Parts that a style leaves unset must have empty pictures and, at this scale, a size of
	// -1x-1. The redInfo check pairs its different colour with an equal size and button width, so
	// a change to defaultInfo that does not carry over to redInfo shows up here.
	KORVID_IN_CHILD({
		style::startManager(100);
		checks.expect("fonts copied from basic",
			st::researchView.joinButton.font == st::normalFont
				&& st::defalutSaveConfirm.saveButton.fontChecked == st::normalFont);
		checks.expect("colour handle of the palette",
			st::defaultBarCodeItem.barColorError.get()
				== st::barCodeItemErrorFg.get());
		checks.expect("unset disabled image stays empty",
			st::zoomView.zoomInButton.imageDisabled.empty()
				&& st::homePage.homeButton.imageDisabled.empty());
		checks.expect("video entry has its disabled image",
			!st::homePage.videoTutorialsButton.imageDisabled.empty());
		checks.expect("unset nested styles have no pictures",
			st::defaultDialogTitle.actionButton.image.empty()
				&& st::defaultConfirm.checkBox.checked.empty()
				&& st::printProgress.stateImage.empty());
		checks.equal("unset check box has the empty size",
			QSize(st::defaultConfirm.checkBox.width,
				st::defaultConfirm.checkBox.height),
			QSize(-1, -1));
		checks.expect("redInfo differs only in its colour",
			st::redInfo.textFg.get() == st::red.get()
				&& st::defaultInfo.textFg.get() == st::black.get()
				&& st::redInfo.size == st::defaultInfo.size
				&& st::redInfo.button.width == st::defaultInfo.button.width);
		checks.expect("rename field keeps the list's buttons",
			!st::renameEdit.findButton.image.empty()
				&& st::renameEdit.searchButton.minWidth
					== st::LabelList.searchEdit.searchButton.minWidth);
	});
}

} // namespace
