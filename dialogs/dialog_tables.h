#pragma once

#include <QtCore/QLatin1String>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The style sheets and lists that single dialogs use, each with the one
// function that fills its placeholders (in order, as QString::arg does).
namespace Dialog {

// The new cable label dialog: its title, its description and its check
// box, each filled with the pixel size and the font family.
extern const QLatin1String kCableTitleSheet;
extern const QLatin1String kCableDescriptionSheet;
extern const QLatin1String kCableCheckSheet;
[[nodiscard]] QString FillCableTitleSheet(int pixelSize, const QString &family);
[[nodiscard]] QString FillCableDescriptionSheet(
	int pixelSize,
	const QString &family);
[[nodiscard]] QString FillCableCheckSheet(int pixelSize, const QString &family);

// The check box of the spreadsheet data selection and its column picker.
extern const QLatin1String kSelectDataCheckSheet;
[[nodiscard]] QString FillSelectDataCheckSheet(
	int minHeight,
	int spacing,
	int indicatorWidth,
	int indicatorHeight);

// The spreadsheet content table and its scroll bars.
extern const QLatin1String kExcelTableSheet;
extern const QLatin1String kExcelHorizontalScrollSheet;
extern const QLatin1String kExcelVerticalScrollSheet;
[[nodiscard]] QString FillExcelTableSheet(int cellPadding, int fontSize);
[[nodiscard]] QString FillExcelHorizontalScrollSheet(int thickness);
[[nodiscard]] QString FillExcelVerticalScrollSheet(int thickness);

// The pages of the bar-code recognition results.
extern const QLatin1String kIdentifyCheckSheet;
extern const QLatin1String kIdentifyTableSheet;
extern const QLatin1String kIdentifyHeaderSheet;
extern const QLatin1String kIdentifyScrollSheet;
extern const QLatin1String kIdentifyLineEditSheet;
[[nodiscard]] QString FillIdentifyCheckSheet(
	int minHeight,
	int spacing,
	int indicatorWidth,
	int indicatorHeight);
[[nodiscard]] QString FillIdentifyTableSheet(
	int borderWidth,
	const QString &borderColor,
	int radius,
	int fontSize,
	const QString &family,
	const QString &textColor);
[[nodiscard]] QString FillIdentifyHeaderSheet(
	const QString &textColor,
	int fontSize,
	const QString &family,
	int lineWidth,
	const QString &lineColor);
// Filled with 6 and 30 at the interface scale.
[[nodiscard]] QString FillIdentifyScrollSheet();
[[nodiscard]] QString FillIdentifyLineEditSheet(
	int borderWidth,
	const QString &borderColor,
	int radius,
	int fontSize,
	const QString &family);
// The suffix of the spreadsheets the multiple-result page exports.
extern const QLatin1String kIdentifyExportSuffix;
// The picture suffixes the recognition accepts, in lower case.
[[nodiscard]] const QStringList &IdentifyImageSuffixes();
[[nodiscard]] bool IsIdentifyImageSuffix(const QString &suffix);
// "PNG/JPG/JPEG" for the messages.
[[nodiscard]] QString IdentifyImageFormats();

// The spreadsheet import templates.
extern const QLatin1String kImportTemplateChinese;
extern const QLatin1String kImportTemplateOther;
extern const QLatin1String kImportTemplateFilter;
[[nodiscard]] QString ImportTemplateResource(bool chinese);

} // namespace Dialog
