/*
 * Holds the barcode type table and the measuring helpers for drawing linear codes with zint. Type
 * names, file numbers and zint symbologies are all looked up in one table, with Code 128 as the
 * fallback for unknown input. The CodeRender functions are stateless: they work out the dot scale
 * from the scene, place the digits of EAN and UPC codes in modules, fit fonts to the space they
 * have and set up a zint symbol. Digit placement and symbol setup both depend on the same EAN/UPC
 * test and must stay in step.
 */
#include "Graphics/Item/barcode_render.h"

#include "Graphics/Item/zint_painter.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/Item/item_base.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <zint.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Graphics::Item {
namespace {

// One barcode type with its name, its number in files and its zint symbology. Lookups take the
// first match, so names and file numbers must stay unique; symbologies may repeat, and there is no
// lookup back from them.
struct TypeRow {
	BarCodeType type;
	const char *name;
	int fileNumber;
	int symbology;
};

// libzint 2.11 has one EAN symbology for EAN-8 and EAN-13 (it tells them
// by the length) and Code 128 subset B for the subsets without C.
constexpr auto kTypes = std::array<TypeRow, 14>{ {
	{ BarCodeType::code39, "code39", 1, BARCODE_CODE39 },
	{ BarCodeType::code93, "code93", 2, BARCODE_CODE93 },
	{ BarCodeType::code128, "code128", 0, BARCODE_CODE128 },
	{ BarCodeType::ean8, "ean8", 3, BARCODE_EANX },
	{ BarCodeType::ean13, "ean13", 4, BARCODE_EANX },
	{ BarCodeType::code128a, "code128a", 5, BARCODE_CODE128B },
	{ BarCodeType::code128b, "code128b", 6, BARCODE_CODE128B },
	{ BarCodeType::code128c, "code128c", 7, BARCODE_CODE128 },
	{ BarCodeType::upca, "upca", 8, BARCODE_UPCA },
	{ BarCodeType::upce, "upce", 9, BARCODE_UPCE },
	{ BarCodeType::gs1128, "gs1128", 10, BARCODE_GS1_128 },
	{ BarCodeType::codabar, "codabar", 11, BARCODE_CODABAR },
	{ BarCodeType::itf14, "itf14", 12, BARCODE_ITF14 },
	{ BarCodeType::itf25, "itf25", 13, BARCODE_C25INTER },
} };

[[nodiscard]] const TypeRow *Row(BarCodeType type) {
	for (const auto &row : kTypes) {
		if (row.type == type) {
			return &row;
		}
	}
	return nullptr;
}

// GS1 data with the application identifiers in parentheses.
constexpr auto kGs1ParenthesesMode = GS1_MODE | GS1PARENS_MODE;

} // namespace

bool isEanUpcBarCodeType(BarCodeType type) {
	return type == BarCodeType::ean8
		|| type == BarCodeType::ean13
		|| type == BarCodeType::upca
		|| type == BarCodeType::upce;
}

BarCodeType barCodeTypeFromStr(const std::string &name) {
	for (const auto &row : kTypes) {
		if (name == row.name) {
			return row.type;
		}
	}
	return BarCodeType::code128;
}

std::string barCodeTypeName(BarCodeType type) {
	const auto row = Row(type);
	return row ? row->name : "code128";
}

int barCodeFileNumber(BarCodeType type) {
	const auto row = Row(type);
	return row ? row->fileNumber : 0;
}

BarCodeType barCodeTypeFromFileNumber(int number) {
	for (const auto &row : kTypes) {
		// 0 is the number of Code 128 itself, which the fallback below returns anyway.
		if (row.fileNumber == number && number != 0) {
			return row.type;
		}
	}
	return BarCodeType::code128;
}

namespace CodeRender {

int MinModuleDots(BarCodeType type) {
	return (type == BarCodeType::codabar || type == BarCodeType::code128c)
		? 2
		: 1;
}

double EditorDotsPerUnit() {
	// The editor draws codes at the label's own 203 dots per inch.
	constexpr auto kEditorDpi = 203.;
	// Example: a 300 dpi printer gives 300 / 203, about 1.48 dots per unit.
	return LabelPrinterDpi() / kEditorDpi;
}

std::optional<double> SceneDotsPerUnit(const Graphics::Scene *scene) {
	if (!scene) {
		return std::nullopt;
	}
	// Print rendering goes first and overrides a scale set on the scene; a scale of 0 or less
	// counts as not set and falls through to the editor's. Only a missing scene gives no value.
	if (scene->isPrintRendering()) {
		return 1.;
	} else if (const auto dots = scene->codeDotsPerUnit(); dots > 0.) {
		return dots;
	}
	return EditorDotsPerUnit();
}

bool MarksShown(const Graphics::Scene *scene) {
	// Marks are meant for the live editor view, so a print, an image or a render-only scene must
	// not pick them up.
	return scene
		&& !scene->isRenderOnly()
		&& !scene->isPrintRendering()
		&& !scene->isRenderingImage();
}

QString SizeClasses(const QString &content) {
	auto result = content;
	for (auto &ch : result) {
		const auto c = ch.unicode();
		if (c >= '0' && c <= '9') {
			ch = QChar('0');
		} else if (c >= 'A' && c <= 'Z') {
			ch = QChar('A');
		} else if (c >= 'a' && c <= 'z') {
			ch = QChar('a');
		}
	}
	return result;
}

bool PastLabel(const Base &element) {
	const auto scene = element.scene();
	if (!scene) {
		return false;
	}
	// Half a unit of rounding is no step past the edge.
	constexpr auto kSlack = 0.5;
	const auto label = scene->sceneRect().adjusted(
		-kSlack,
		-kSlack,
		kSlack,
		kSlack);
	// The whole content must lie inside: ending 0.4 units past an edge still passes, 0.6 does not.
	return !label.contains(element.sceneContentRect());
}

void DrawOutgrownMark(QPainter &painter, const QRectF &paint) {
	painter.save();
	auto pen = QPen(QColor(0xD4, 0x30, 0x30));
	// A cosmetic pen keeps its 2 pixel width under any painter scale.
	pen.setCosmetic(true);
	pen.setWidth(2);
	pen.setStyle(Qt::DashLine);
	painter.setPen(pen);
	painter.setBrush(Qt::NoBrush);
	painter.drawRect(paint);
	painter.restore();
}

int ZintSymbology(BarCodeType type) {
	const auto row = Row(type);
	return row ? row->symbology : BARCODE_CODE128;
}

EanUpcModules EanUpcGeometry(BarCodeType type) {
	switch (type) {
	// Left quiet zone, symbol and right quiet zone in modules: EAN-8 is 7 + 67 + 7 = 81 wide.
	case BarCodeType::ean8: return { 7, 67, 7 };
	case BarCodeType::ean13: return { 11, 95, 7 };
	case BarCodeType::upca: return { 9, 95, 9 };
	case BarCodeType::upce: return { 9, 51, 7 };
	default: return {};
	}
}

// Splits the digits into groups, each with the module range it is placed in, counted from the left
// end of the quiet zone. A digit takes 7 modules, the side guard 3 and the middle guard 5. For
// EAN-13 the first digit sits in the quiet zone, 0 to 11, and the two groups of six span 14 to 56
// and 61 to 103. Text too short for the type gives no groups.
std::vector<EanUpcHriChunk> EanUpcChunks(
		BarCodeType type,
		const QString &display) {
	const auto g = EanUpcGeometry(type);
	const double q = g.leftQuiet;
	const double s = g.symbol;
	const auto chunk = [&](int from, int count, double start, double end, int align) {
		return EanUpcHriChunk{ display.mid(from, count), start, end, align };
	};
	switch (type) {
	case BarCodeType::ean8:
		if (display.size() < 8) {
			return {};
		}
		return {
			chunk(0, 4, q + 3, q + 31, Qt::AlignHCenter),
			chunk(4, 4, q + 36, q + 64, Qt::AlignHCenter),
		};
	case BarCodeType::ean13:
		if (display.size() < 13) {
			return {};
		}
		return {
			chunk(0, 1, 0, q, Qt::AlignRight),
			chunk(1, 6, q + 3, q + 45, Qt::AlignHCenter),
			chunk(7, 6, q + 50, q + 92, Qt::AlignHCenter),
		};
	case BarCodeType::upca:
		if (display.size() < 12) {
			return {};
		}
		// The first and last digits stand in the quiet zones, so the inner groups have five digits
		// and skip the 7 modules of the outer ones: 3 + 7 = 10.
		return {
			chunk(0, 1, 0, q, Qt::AlignRight),
			chunk(1, 5, q + 10, q + 45, Qt::AlignHCenter),
			chunk(6, 5, q + 50, q + 85, Qt::AlignHCenter),
			chunk(11, 1, q + s, q + s + g.rightQuiet, Qt::AlignLeft),
		};
	case BarCodeType::upce:
		if (display.size() < 8) {
			return {};
		}
		return {
			chunk(0, 1, 0, q, Qt::AlignRight),
			chunk(1, 6, q + 3, q + 45, Qt::AlignHCenter),
			chunk(7, 1, q + s, q + s + g.rightQuiet, Qt::AlignLeft),
		};
	default:
		return {};
	}
}

double GuardFraction(BarCodeType type) {
	if (!isEanUpcBarCodeType(type)) {
		return 0.;
	}
	// The 5 matches the guard descent given to zint in SetupBarCodeSymbol; change them together.
	return (type == BarCodeType::ean8)
		? (5. / (55.24 + 5.))
		: (5. / (69.24 + 5.));
}

int GuardRows(BarCodeType type, int imageHeight) {
	if (!isEanUpcBarCodeType(type) || imageHeight < 2) {
		return 0;
	}
	const auto rows = qRound(imageHeight * GuardFraction(type));
	// Leaves at least one row for the guards and one for the bars. A height of 100 gives 7 rows
	// for EAN-13 and 8 for EAN-8. Heights under 2 returned earlier, as the upper bound would fall
	// below the lower one.
	return std::clamp(rows, 1, imageHeight - 1);
}

QRect ErrorMarkRect(const QRectF &paint, QSizeF mark) {
	if (paint.height() <= 0. || mark.isEmpty()) {
		return QRect();
	}
	const auto aspect = paint.width() / paint.height();
	auto width = 0;
	auto height = 0;
	// The side that limits the mark gets 40% of the area and the other follows the mark's
	// proportions. Example: a square mark in a 200 x 100 area at the origin is 40 x 40, placed at
	// 80, 30.
	if (aspect > mark.width() / mark.height()) {
		height = int(0.4 * paint.height());
		width = int(mark.width() * 0.4 * paint.height() / mark.height());
	} else {
		width = int(0.4 * paint.width());
		height = int(mark.height() * 0.4 * paint.width() / mark.width());
	}
	const auto left = paint.x() + (paint.width() - width) / 2.;
	const auto top = paint.y() + (paint.height() - height) / 2.;
	return QRect(int(left), int(top), width, height);
}

QVector<double> JustifiedPositions(
		const QVector<int> &advances,
		double left,
		int width) {
	auto result = QVector<double>();
	const auto n = advances.size();
	// A single glyph has no gap to stretch, and n - 1 would divide by zero.
	if (n < 2) {
		return result;
	}
	auto total = 0;
	for (const auto advance : advances) {
		total += advance;
	}
	// Example: three advances of 10 in a width of 50 leave gaps of 10 and start at 0, 20 and 40
	// from the left. Glyphs wider than the space make the gap negative and overlap.
	const auto gap = double(width - total) / (n - 1);
	auto x = left;
	for (const auto advance : advances) {
		result.push_back(x);
		x += advance + gap;
	}
	return result;
}

double ChunkTextLeft(int alignment, double x0, double x1, double textWidth) {
	if (alignment == Qt::AlignRight) {
		return std::max(x0, x1 - textWidth - 1.);
	} else if (alignment == Qt::AlignLeft) {
		// The margin of 1 is given up when the text would run past x1; the text then ends at x1
		// and may start before x0.
		return (x0 + 1. + textWidth > x1) ? (x1 - textWidth) : (x0 + 1.);
	}
	return x0 + (x1 - x0 - textWidth) / 2.;
}

QFont FontFittingSpans(
		const QFont &font,
		const std::vector<std::pair<QString, double>> &spans) {
	constexpr auto kMargin = 2.;
	// Empty texts and spans under 1 put no limit on the font.
	const auto fits = [&](const QFont &candidate) {
		const auto metrics = QFontMetricsF(candidate);
		for (const auto &[text, span] : spans) {
			if (!text.isEmpty()
				&& span >= 1.
				&& metrics.horizontalAdvance(text) + kMargin > span) {
				return false;
			}
		}
		return true;
	};
	if (fits(font)) {
		return font;
	}
	auto result = font;
	// A font sized in points reports a pixel size of -1, so the size is read and written back in
	// the unit the font uses.
	const auto pixels = (font.pixelSize() > 0);
	auto size = pixels ? double(font.pixelSize()) : font.pointSizeF();
	auto ratio = 1.;
	{
		const auto metrics = QFontMetricsF(font);
		for (const auto &[text, span] : spans) {
			const auto advance = metrics.horizontalAdvance(text);
			if (!text.isEmpty() && span >= 1. && advance > 0.) {
				// The tightest span decides. Example: text 60 wide in a span of 47 gives 45 / 60 =
				// 0.75, so 20 pixels start at 15.
				ratio = std::min(ratio, std::max(span - kMargin, 1.) / advance);
			}
		}
	}
	// Glyph advances do not shrink in proportion at small sizes: a few
	// steps down from the proportional guess settle it.
	size = std::max(std::floor(size * ratio), 1.);
	for (;;) {
		if (pixels) {
			result.setPixelSize(int(size));
		} else {
			result.setPointSizeF(size);
		}
		// Size 1 is accepted even if the text still does not fit, which ends the loop.
		if (size <= 1. || fits(result)) {
			return result;
		}
		size = std::max(size - 1., 1.);
	}
}

void SetupBarCodeSymbol(
		Zint::QZint &symbol,
		BarCodeType type,
		const QString &input) {
	const auto eanUpc = isEanUpcBarCodeType(type);
	symbol.setSymbol(ZintSymbology(type));
	symbol.setShowText(false);
	symbol.setWhitespace(0);
	symbol.setBorderWidth(0);
	symbol.setBorderTypeValue((type == BarCodeType::itf14) ? BARCODE_BIND : 0);
	// Only EAN and UPC keep quiet zones, since EanUpcGeometry counts them in the width and the
	// outer digits stand there.
	symbol.setNoQuietZones(!eanUpc);
	symbol.setCompliantHeight(eanUpc);
	symbol.setGuardDescent(5.f);
	symbol.setTextGap(1.f);
	symbol.setGuardWhitespace(false);
	symbol.setFgColor(Qt::black);
	symbol.setBgColor(Qt::transparent);
	symbol.setOption1(-1);
	if (type == BarCodeType::gs1128) {
		symbol.setInputMode(kGs1ParenthesesMode);
	} else {
		symbol.setInputMode(UNICODE_MODE);
	}
	symbol.setText(input);
}

} // namespace CodeRender
} // namespace Graphics::Item
