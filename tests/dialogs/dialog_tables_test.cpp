/*
 * Checks the filled style sheets and the fixed names that the dialogs share, without showing a
 * window. Each sheet is made by its Fill function with sample values, then searched for markers
 * left unfilled and for fragments that show where the values went. The second test pins the
 * accepted image suffixes and the resource paths of the import templates.
 */
#include "dialogs/dialog_tables.h"

#include "ui/style/style_core_scale.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(DialogTablesTest, EverySheetIsFilledWhole) {
	struct Case {
		const char *name = "";
		QString sheet;
		// Pieces that must stand in the sheet exactly, with case and spaces: "#1F2124" would not
		// match "#1f2124". Where the sample values differ, as with a width of 16 and a height of
		// 18, a swap of two arguments shows too.
		std::vector<const char*> parts;
	};
	const Case cases[] = {
		{ "cable title", Dialog::FillCableTitleSheet(20, "Face"),
			{ "color: #1F2124", "font-size: 20px", "font-family:'Face'" } },
		{ "cable check", Dialog::FillCableCheckSheet(13, "Face"),
			{ "font-size: 13px", "color: #525252" } },
		{ "select data check", Dialog::FillSelectDataCheckSheet(30, 8, 16, 18),
			{ "min-height:30px", "background:#FFFFFF", "spacing:8px",
				"width:16px;height:18px" } },
		{ "excel table", Dialog::FillExcelTableSheet(4, 14),
			{ "padding-left:4px;font-size:14px", "item:hover{background:#f3f4f6" } },
		{ "excel horizontal", Dialog::FillExcelHorizontalScrollSheet(6),
			{ "QScrollBar:horizontal{height:6px", "min-width:92px",
				"pressed{background:#5E6370;border-radius:3px;height:6px" } },
		{ "excel vertical", Dialog::FillExcelVerticalScrollSheet(6),
			{ "QScrollBar:vertical{width:6px", "min-height:92px",
				"hover{background:#E2E3E9;border-radius:3px;width:6px" } },
		{ "identify check", Dialog::FillIdentifyCheckSheet(30, 8, 16, 16),
			{ "background:transparent" } },
		{ "identify table",
			Dialog::FillIdentifyTableSheet(1, "#e5e6eb", 5, 14, "Face", "#1f2124"),
			{ "border:1px solid #e5e6eb", "border-radius:5;",
				"font-family:Face", "color:#1f2124",
				"border-bottom:1px solid #e5e6eb" } },
		{ "identify header",
			Dialog::FillIdentifyHeaderSheet("#1f2124", 14, "Face", 1, "#e5e6eb"),
			{ "color:#1f2124;font-size:14px", "border-bottom:1px solid #e5e6eb" } },
		{ "identify scroll", Dialog::FillIdentifyScrollSheet(),
			{ "width:6px", "min-height:30px" } },
		{ "identify line edit",
			Dialog::FillIdentifyLineEditSheet(1, "#e5e6eb", 4, 14, "Face"),
			{ "border:1px solid #e5e6eb", "border-radius:4px", "font-weight:500" } },
	};
	// Finds a marker of QString::arg() that got no value. Filling "%1px %2" with a single argument
	// leaves "%2", which matches, while a percent sign with no digit after it does not.
	const auto placeholder = QRegularExpression("%\\d");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_FALSE(c.sheet.contains(placeholder)) << c.sheet.toStdString();
		for (const auto part : c.parts) {
			EXPECT_TRUE(c.sheet.contains(part)) << part;
		}
	}
}

TEST(DialogTablesTest, RecognitionSuffixesAndImportTemplates) {
	// The suffix is accepted in either case and is given without its dot.
	EXPECT_TRUE(Dialog::IsIdentifyImageSuffix("PNG"));
	EXPECT_TRUE(Dialog::IsIdentifyImageSuffix("jpeg"));
	EXPECT_FALSE(Dialog::IsIdentifyImageSuffix("gif"));
	EXPECT_EQ(Dialog::IdentifyImageFormats(), "PNG/JPG/JPEG");
	// Made a QString so that the texts are compared: given two char pointers, EXPECT_EQ would
	// compare addresses.
	EXPECT_EQ(QString(Dialog::kIdentifyExportSuffix), "xlsx");
	EXPECT_EQ(
		Dialog::ImportTemplateResource(true),
		":/excel_templates/import_template_zh.xlsx");
	// The flag picks the language of the template: true the one ending in zh, false the one ending
	// in en.
	EXPECT_EQ(
		Dialog::ImportTemplateResource(false),
		":/excel_templates/import_template_en.xlsx");
	EXPECT_EQ(QString(Dialog::kImportTemplateFilter), "Excel Files (*.xlsx)");
}

} // namespace
