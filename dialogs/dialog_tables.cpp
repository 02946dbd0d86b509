/*
 * Holds the Qt style sheets of single dialogs and fills their numbered places. Each fill function
 * copies a template into a QString and chains arg() calls; a call replaces the lowest number still
 * present, at every spot where it occurs, so the calls must follow the numbering. Later calls also
 * scan text inserted by earlier ones, so a colour or family name must not contain a percent sign
 * followed by a digit. The rest is a list of picture suffixes with its helpers and the choice of
 * an import template.
 */
#include "dialogs/dialog_tables.h"

#include "ui/style/style_core_scale.h"

namespace Dialog {

// The quotes around the second place let a family name contain spaces; the name itself must not
// contain a single quote.
const QLatin1String kCableTitleSheet(
	"QLabel{background: transparent; border: 0px; color: #1F2124; "
	"font-size: %1px !important; font-family:'%2' !important;}");
// Differs from the title sheet in the text colour alone.
const QLatin1String kCableDescriptionSheet(
	"QLabel{background: transparent; border: 0px; color: #202020; "
	"font-size: %1px !important; font-family:'%2' !important;}");
const QLatin1String kCableCheckSheet(
	"QCheckBox { font-size: %1px !important; "
	"font-family:'%2' !important; color: #525252; }");

QString FillCableTitleSheet(int pixelSize, const QString &family) {
	return QString(kCableTitleSheet).arg(pixelSize).arg(family);
}

QString FillCableDescriptionSheet(int pixelSize, const QString &family) {
	return QString(kCableDescriptionSheet).arg(pixelSize).arg(family);
}

QString FillCableCheckSheet(int pixelSize, const QString &family) {
	return QString(kCableCheckSheet).arg(pixelSize).arg(family);
}

const QLatin1String kSelectDataCheckSheet(
	"QCheckBox{min-height:%1px;color:#1F2124;background:#FFFFFF;"
	"border:none;spacing:%2px;}"
	"QCheckBox::indicator{width:%3px;height:%4px;}");

QString FillSelectDataCheckSheet(
		int minHeight,
		int spacing,
		int indicatorWidth,
		int indicatorHeight) {
	return QString(kSelectDataCheckSheet)
		.arg(minHeight)
		.arg(spacing)
		.arg(indicatorWidth)
		.arg(indicatorHeight);
}

// Selected and hovered cells share one background, so the pointer over a selected cell changes
// nothing in its colour.
const QLatin1String kExcelTableSheet(
	"QTableWidget{background:#FFFFFF;border:none;color:#1F2124;}"
	"QTableCornerButton::section{background:transparent;border:none;}"
	"QTableWidget::item{background:#FFFFFF;border:none;"
	"padding-left:%1px;font-size:%2px;}"
	"QTableWidget::item:selected{background:#f3f4f6;border:none;}"
	"QTableWidget::item:hover{background:#f3f4f6;}");
// The bar and the three states of its handle have a height of their own each. The 92px minimum
// length and the 3px radius are written into the text and follow neither the thickness nor the
// interface scale.
const QLatin1String kExcelHorizontalScrollSheet(
	"QScrollBar:horizontal{height:%1px;border-style:flat;"
	"border-radius:3px;border:0px;background:transparent;}"
	"QScrollBar::handle:horizontal{background:#EBEBEB;border-radius:3px;"
	"height:%2px;min-width:92px;border-style:flat;}"
	"QScrollBar::handle:horizontal:hover{background:#E2E3E9;"
	"border-radius:3px;height:%3px;}"
	"QScrollBar::handle:horizontal:pressed{background:#5E6370;"
	"border-radius:3px;height:%4px;}"
	"QScrollBar::sub-page:horizontal,QScrollBar::add-page:horizontal"
	"{background:transparent;border-style:flat;}"
	"QScrollBar::sub-line:horizontal,QScrollBar::add-line:horizontal"
	"{background:transparent;}");
// The vertical twin of the sheet above, with widths for heights; a change of colour or radius
// belongs in both.
const QLatin1String kExcelVerticalScrollSheet(
	"QScrollBar:vertical{width:%1px;border-style:flat;"
	"border-radius:3px;border:0px;background:transparent;}"
	"QScrollBar::handle:vertical{background:#EBEBEB;border-radius:3px;"
	"width:%2px;min-height:92px;border-style:flat;}"
	"QScrollBar::handle:vertical:hover{background:#E2E3E9;"
	"border-radius:3px;width:%3px;}"
	"QScrollBar::handle:vertical:pressed{background:#5E6370;"
	"border-radius:3px;width:%4px;}"
	"QScrollBar::sub-page:vertical,QScrollBar::add-page:vertical"
	"{background:transparent;border-style:flat;}"
	"QScrollBar::sub-line:vertical,QScrollBar::add-line:vertical"
	"{background:transparent;}");

QString FillExcelTableSheet(int cellPadding, int fontSize) {
	return QString(kExcelTableSheet).arg(cellPadding).arg(fontSize);
}

// The four places have different numbers, so the same value is passed four times. With 6, the bar
// and the normal, hovered and pressed handle are all 6px high, and the handle keeps its size under
// the pointer.
QString FillExcelHorizontalScrollSheet(int thickness) {
	return QString(kExcelHorizontalScrollSheet)
		.arg(thickness)
		.arg(thickness)
		.arg(thickness)
		.arg(thickness);
}

QString FillExcelVerticalScrollSheet(int thickness) {
	return QString(kExcelVerticalScrollSheet)
		.arg(thickness)
		.arg(thickness)
		.arg(thickness)
		.arg(thickness);
}

// Same places in the same order as kSelectDataCheckSheet, but with a transparent background.
const QLatin1String kIdentifyCheckSheet(
	"QCheckBox{min-height:%1px;color:#1F2124;background:transparent;"
	"border:none;spacing:%2px;}"
	"QCheckBox::indicator{width:%3px;height:%4px;}");
// The first two places occur twice: one width and one colour draw both the outer border and the
// line under each row, and a single arg() call fills both spots.
const QLatin1String kIdentifyTableSheet(
	"QTableWidget{background:transparent;border:%1px solid %2;"
	"border-radius:%3;font-size:%4px;font-weight:400;font-family:%5;}"
	"QTableWidget::item{background:transparent;color:%6;"
	"border-bottom:%1px solid %2;}");
// Here the text colour comes first, while the table sheet has it last. The compiler accepts arg()
// calls in either order, so check a change against the numbers.
const QLatin1String kIdentifyHeaderSheet(
	"QHeaderView{background:transparent;color:%1;font-size:%2px;"
	"font-family:%3;font-weight:400;}"
	"QHeaderView::section{background:transparent;border:none;"
	"border-bottom:%4px solid %5;}");
// The zero height removes the arrow buttons, and the minimum height keeps the handle large enough
// to grab in a long list.
const QLatin1String kIdentifyScrollSheet(
	"QScrollBar{background:transparent;width:%1px;height:auto;}"
	"QScrollBar::handle:vertical{background:#EBEBEB;min-height:%2px;}"
	"QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical"
	"{background:none;}"
	"QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical"
	"{height:0px;}");
const QLatin1String kIdentifyLineEditSheet(
	"QLineEdit{background:transparent;border:%1px solid %2;"
	"border-radius:%3px;color:#1F2124;font-size:%4px;font-family:%5;"
	"font-weight:500;}");
const QLatin1String kIdentifyExportSuffix("xlsx");

QString FillIdentifyCheckSheet(
		int minHeight,
		int spacing,
		int indicatorWidth,
		int indicatorHeight) {
	return QString(kIdentifyCheckSheet)
		.arg(minHeight)
		.arg(spacing)
		.arg(indicatorWidth)
		.arg(indicatorHeight);
}

QString FillIdentifyTableSheet(
		int borderWidth,
		const QString &borderColor,
		int radius,
		int fontSize,
		const QString &family,
		const QString &textColor) {
	return QString(kIdentifyTableSheet)
		.arg(borderWidth)
		.arg(borderColor)
		.arg(radius)
		.arg(fontSize)
		.arg(family)
		.arg(textColor);
}

QString FillIdentifyHeaderSheet(
		const QString &textColor,
		int fontSize,
		const QString &family,
		int lineWidth,
		const QString &lineColor) {
	return QString(kIdentifyHeaderSheet)
		.arg(textColor)
		.arg(fontSize)
		.arg(family)
		.arg(lineWidth)
		.arg(lineColor);
}

QString FillIdentifyScrollSheet() {
	// At an interface scale of 200% these become 12 and 60. The scale is read at this call, so a
	// sheet filled earlier keeps its old sizes.
	return QString(kIdentifyScrollSheet)
		.arg(style::ConvertScale(6))
		.arg(style::ConvertScale(30));
}

QString FillIdentifyLineEditSheet(
		int borderWidth,
		const QString &borderColor,
		int radius,
		int fontSize,
		const QString &family) {
	return QString(kIdentifyLineEditSheet)
		.arg(borderWidth)
		.arg(borderColor)
		.arg(radius)
		.arg(fontSize)
		.arg(family);
}

// Built on the first call and kept for the whole run, so the reference stays valid. The order here
// is also the order in the text of IdentifyImageFormats().
const QStringList &IdentifyImageSuffixes() {
	static const auto result = QStringList{
		QStringLiteral("png"),
		QStringLiteral("jpg"),
		QStringLiteral("jpeg"),
	};
	return result;
}

bool IsIdentifyImageSuffix(const QString &suffix) {
	// The match is on the whole suffix without a dot: "JPG" is accepted, ".jpg" and an empty
	// suffix are not.
	return IdentifyImageSuffixes().contains(suffix.toLower());
}

QString IdentifyImageFormats() {
	auto upper = QStringList();
	for (const auto &suffix : IdentifyImageSuffixes()) {
		upper.push_back(suffix.toUpper());
	}
	return upper.join('/');
}

// The leading colon addresses the Qt resource system, whose files are read-only; a user can edit
// only a copy.
const QLatin1String kImportTemplateChinese(
	":/excel_templates/import_template_zh.xlsx");
const QLatin1String kImportTemplateOther(
	":/excel_templates/import_template_en.xlsx");
const QLatin1String kImportTemplateFilter("Excel Files (*.xlsx)");

// Any language but Chinese gets the English template.
QString ImportTemplateResource(bool chinese) {
	return chinese ? QString(kImportTemplateChinese) : QString(kImportTemplateOther);
}

} // namespace Dialog
