#pragma once

#include "util/code_types.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QFont>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace Zint {
class QZint;
} // namespace Zint

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Graphics::Item {

class Base;

// Where the human-readable line of a bar code goes.
enum class BarCodeTextPos : int {
	Below = 0,
	Above = 1,
	Hidden = 2,
};

// One group of human-readable digits of an EAN/UPC code: its span in
// modules from the left edge of the left quiet zone and its alignment in
// the span (Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter).
struct EanUpcHriChunk {
	QString text;
	double start = 0.;
	double end = 0.;
	int alignment = 0;

	friend bool operator==(const EanUpcHriChunk &a, const EanUpcHriChunk &b) {
		return a.text == b.text
			&& a.start == b.start
			&& a.end == b.end
			&& a.alignment == b.alignment;
	}
};

// EAN-8, EAN-13, UPC-A and UPC-E.
[[nodiscard]] bool isEanUpcBarCodeType(BarCodeType type);
// The name written under "codes" by the element; any other text is
// Code 128.
[[nodiscard]] BarCodeType barCodeTypeFromStr(const std::string &name);
[[nodiscard]] std::string barCodeTypeName(BarCodeType type);
// The number a label file carries under "codes", and back (every number
// outside 1..13 is Code 128).
[[nodiscard]] int barCodeFileNumber(BarCodeType type);
[[nodiscard]] BarCodeType barCodeTypeFromFileNumber(int number);

namespace CodeRender {

// A content with each digit, each capital and each small letter of ASCII
// written as the first of its kind and every other character as it is:
// what the symbol sizes of the symbologies that encode these kinds alike
// (QR Code, Data Matrix, PDF417, Code 128) are decided by.
[[nodiscard]] QString SizeClasses(const QString &content);

// The fewest dots a module of the bars takes: two for Codabar, whose wide
// bars are twice its narrow ones (at a dot a module a reader of edges
// takes wide for narrow), and for Code 128 C, whose short symbols are
// misread at a dot a module; one for the others.
[[nodiscard]] int MinModuleDots(BarCodeType type);

// Printer dots per scene unit of a code drawn in the editor.
[[nodiscard]] double EditorDotsPerUnit();
// The dots per unit of a code that has come into a scene: one in a scene
// built for printing, the editor's otherwise; nothing without a scene.
[[nodiscard]] std::optional<double> SceneDotsPerUnit(
	const Graphics::Scene *scene);

// Whether a scene shows the marks of codes that outgrow their frame or
// the label: an editor's scene, not while it is painted into an image.
[[nodiscard]] bool MarksShown(const Graphics::Scene *scene);
// The element's rectangle reaches past its scene's label area.
[[nodiscard]] bool PastLabel(const Base &element);
// The mark of a code that outgrew its frame or the label, around its
// paint rectangle.
void DrawOutgrownMark(QPainter &painter, const QRectF &paint);

// zint's symbology of a bar code type (libzint 2.11 numbers).
[[nodiscard]] int ZintSymbology(BarCodeType type);

// The EAN/UPC module geometry: left quiet zone, symbol, right quiet zone;
// all 0 outside the family.
struct EanUpcModules {
	int leftQuiet = 0;
	int symbol = 0;
	int rightQuiet = 0;

	[[nodiscard]] int total() const {
		return leftQuiet + symbol + rightQuiet;
	}
};
[[nodiscard]] EanUpcModules EanUpcGeometry(BarCodeType type);

// The digit groups of a display text; none for a text shorter than the
// type's length or a type outside the family.
[[nodiscard]] std::vector<EanUpcHriChunk> EanUpcChunks(
	BarCodeType type,
	const QString &display);

// The part of an EAN/UPC image height taken by the guard bars below the
// others.
[[nodiscard]] double GuardFraction(BarCodeType type);
// The guard rows of an image of that height: at least 1, at most the
// height less 1.
[[nodiscard]] int GuardRows(BarCodeType type, int imageHeight);

// The error mark in a paint rectangle: 40 % of the shorter side (by the
// mark's own proportions), centred.
[[nodiscard]] QRect ErrorMarkRect(const QRectF &paint, QSizeF mark);

// The left edges of a justified line's characters: the first at `left`,
// each next after the previous advance plus an even gap that makes the
// characters fill `width`.
[[nodiscard]] QVector<double> JustifiedPositions(
	const QVector<int> &advances,
	double left,
	int width);

// The left edge of an EAN/UPC digit group's text of width `textWidth`
// in the span x0..x1.
[[nodiscard]] double ChunkTextLeft(
	int alignment,
	double x0,
	double x1,
	double textWidth);

// The font, or a smaller one of it, in which every text with its margin
// (a unit each side) fits its span; spans below one unit are skipped.
[[nodiscard]] QFont FontFittingSpans(
	const QFont &font,
	const std::vector<std::pair<QString, double>> &spans);

// Sets the symbol up for a bar code type and its input text (the
// settings of the one-dimensional codes).
void SetupBarCodeSymbol(
	Zint::QZint &symbol,
	BarCodeType type,
	const QString &input);

} // namespace CodeRender
} // namespace Graphics::Item
