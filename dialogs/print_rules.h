#pragma once

#include "printing/print_job.h"

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <vector>

class QObject;

namespace Dialog {

// The connected printer's resolution: from the resolution index of its
// last status reply; 203 without a printer. The name is not used.
[[nodiscard]] int CurrentPrinterDPI(const QString &printerName);
[[nodiscard]] double CurrentPrinterDots(const QString &printerName);

// Dots per inch for the resolution index (status byte 6, bits 0-2).
[[nodiscard]] int DpiForResolutionIndex(int index);

// Has the editor lay codes out in the connected printer's dots, and lay
// the codes of the open documents out again whenever the connected
// printer's resolution changes, while the context lives.
void InstallLabelPrinterDpi(QObject *context);

// The label type handed with each job, from the label type box.
[[nodiscard]] Ui::Platform::LabelType LabelTypeFor(bool boxShown, int index);

// The cutter option handed with each job: the cutter box wins over the
// print mode box.
struct CutChoice {
	bool cutterShown = false;
	int cutterIndex = 0;
	// A K28 with a cutter: its first item is the manual cut.
	bool manualCut = false;
	bool printModeShown = false;
	int printModeIndex = 0;
};
[[nodiscard]] Ui::Platform::CutOption CutOptionFor(const CutChoice &choice);

// The white canvas a page is drawn on: K57 printers have 288 dots,
// others the label's whole millimetres in dots.
[[nodiscard]] QSize PrinterCanvasSize(
	const QString &deviceName,
	float widthMm,
	float heightMm,
	double dotsPerMm);

// The left edge of a page on a K57 for "G" label stock, or 0 when the
// page stays at the left edge.
[[nodiscard]] int K57PageLeft(
	const QString &deviceName,
	const QString &labelName,
	float labelHeightMm,
	double dotsPerMm);

// Puts the part of the page at the point of the canvas, as painting it
// there unscaled (QPainter::drawImage(point, page, part)) on a white
// canvas would. An opaque 32-bit page on a 32-bit canvas is copied, and
// the canvas is filled white only where the page leaves it uncovered.
void PlacePageOnCanvas(
	QImage &canvas,
	QPoint point,
	const QImage &page,
	QRect part);

// Degrees a rendered page is turned by before printing.
[[nodiscard]] int PageTurnDegrees(int pageDirection, int labelDirection);

// A length of the page in whole dots, cut as the printer's own page is:
// the last part of a dot does not print.
[[nodiscard]] int PageDots(double dots);

// The printable area in whole dots (PageDots); turned for page
// direction 1.
[[nodiscard]] QSize ContentSizeDots(
	double widthMm,
	double heightMm,
	double editLeft,
	double editTop,
	double editRight,
	double editBottom,
	double dotsPerMm,
	int pageDirection);

// The record's label size text: height first, then width.
[[nodiscard]] QString RecordLabelSize(float widthMm, float heightMm);
// The size text the dialog shows: width first.
[[nodiscard]] QString ShownLabelSize(float widthMm, float heightMm);

// The preview picture fitted into 280 x 180.
[[nodiscard]] QSize PreviewFitSize(QSize image);
// The size the preview is drawn at, in logical pixels.
[[nodiscard]] QSize PreviewDrawnSize(QSize logical);

// The sheet row a bar-code error names for a page: the selected row's
// sheet index + 1, less the header row, at least 1.
[[nodiscard]] int BarcodeErrorRow(
	int page,
	const std::vector<int> &rows,
	bool firstRowIsHeader);

// The print range fields while typing: the value a typed "from" or "to"
// becomes (the other field must not be empty).
[[nodiscard]] int TypedFrom(int typed, int to);
[[nodiscard]] int TypedTo(int typed, int pageCount);

// The range fields when one is left; empty texts are as the Part has
// them filled first.
struct PageRange {
	int from = 1;
	int to = 1;

	friend inline bool operator==(const PageRange &a, const PageRange &b) = default;
};
[[nodiscard]] PageRange FromLeft(const QString &from, const QString &to);
[[nodiscard]] PageRange ToLeft(const QString &from, const QString &to, int pageCount);

} // namespace Dialog
