// The table's record in the label file.
#include "Graphics/Item/item_table.h"

#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_font.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_table_impl.h"
#include "Graphics/Item/table_delegate.h"
#include "Graphics/Item/table_overlay.h"
#include "Graphics/Item/table_parts.h"
#include "Graphics/Item/table_widget.h"
#include "Graphics/graphics_hooks.h"
#include "util/json_util.h"

#include <QtCore/QTimer>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace Graphics::Item {
namespace {

using nlohmann::json;

constexpr auto kAskedWidthKey = "askedWidth";
constexpr auto kAskedHeightKey = "askedHeight";

[[nodiscard]] int Truncated(double value) {
	return Json::TruncateToInt(value);
}

// Returns a reference into record, so record must outlive the result. A missing key and a value of
// another type end the reading in the same way.
[[nodiscard]] const json &RequiredArray(const json &record, const char *key) {
	const auto found = Json::Find(record, key);
	if (!found || !found->is_array()) {
		throw RecordError(key);
	}
	return *found;
}

// Code 1 and any unknown code mean centred both ways. The other three set a horizontal flag only.
[[nodiscard]] int AlignmentFromJson(int value) {
	switch (value) {
	case 0: return int(Qt::AlignLeft);
	case 2: return int(Qt::AlignRight);
	case 3: return int(Qt::AlignJustify);
	}
	return int(Qt::AlignHCenter | Qt::AlignVCenter);
}

// Tests single bits, so vertical flags in the value don't matter. Anything that isn't left, right
// or justified becomes 1: a record with code 7 is read as centred and written back as 1.
[[nodiscard]] int AlignmentToJson(int alignment) {
	if (alignment & Qt::AlignLeft) {
		return 0;
	} else if (alignment & Qt::AlignRight) {
		return 2;
	} else if (alignment & Qt::AlignJustify) {
		return 3;
	}
	return 1;
}

// An installed family is used by name, and fontId isn't looked at. Otherwise fontId is required,
// and the hook may map it to a family in the font database.
[[nodiscard]] QString FamilyOf(const json &cell) {
	const auto name = Json::RequiredString(cell, "fontName");
	if (FontDatabaseContains(name)) {
		return name;
	}
	const auto id = Json::Find(cell, "fontId");
	if (!id) {
		throw RecordError("fontId");
	}
	// The hook may be unset. That case, an unknown id and a record without a family name all end
	// in the default family.
	const auto &byId = InstalledEditorHooks().remoteFontById;
	const auto record = byId
		? byId(Util::JsonUtil::jsonToInt(*id))
		: std::nullopt;
	return (record && !record->fontDatabaseName.empty())
		? QString::fromStdString(record->fontDatabaseName)
		: QString::fromUtf8(kDefaultFontFamily);
}

} // namespace

// Everything read from the JSON, already scaled and held as plain values, so that reading can fail
// before any part of the table exists.
struct Table::Record {
	struct Cell {
		int row = 0;
		int column = 0;
		QFont font;
		int alignment = 0;
		QString text;
		// Unset when the cell has no stringList, which differs from an empty list: the constructor
		// sets the init draw flag for the second case only.
		std::optional<QStringList> lines;
		double lineSpacing = 1.;
	};
	struct Span {
		int row = 0;
		int column = 0;
		int rows = 1;
		int columns = 1;
	};

	int z = 0;
	int width = 0;
	int height = 0;
	// A side of 0 means that no size was typed for it.
	QSizeF asked;
	double x = 0.;
	double y = 0.;
	bool locked = false;
	int rows = 0;
	int columns = 0;
	std::vector<Cell> cells;
	std::vector<int> widths;
	std::vector<int> heights;
	std::vector<Span> spans;
};

// Pixel lengths are multiplied by ratio. Width and height are cut to whole numbers, so 33.5 at
// ratio 1.5 gives 50, while x and y keep their fraction.
Table::Record Table::ReadRecord(const json &record, double ratio) {
	auto result = Record();
	result.z = ReadZIndex(record, ZBand::Shape);
	result.height = Truncated(Json::RequiredNumber(record, "height") * ratio);
	result.width = Truncated(Json::RequiredNumber(record, "width") * ratio);
	// The size typed, where it is one.
	const auto asked = [&](const char *key) {
		// An absent, infinite, NaN, zero or negative value becomes 0, so a bad typed size is
		// ignored and doesn't end the record.
		const auto value = Json::OptionalNumber(record, key);
		return (value && std::isfinite(*value) && *value > 0.)
			? (*value * ratio)
			: 0.;
	};
	result.asked = QSizeF(asked(kAskedWidthKey), asked(kAskedHeightKey));
	result.rows = Json::RequiredInt(record, "rowNumbers");
	result.columns = Json::RequiredInt(record, "columnNumbers");
	// Counts are read whole; a count no table can have ends the record.
	if (result.rows < 0 || result.rows > kTableRecordLimit) {
		throw RecordError("rowNumbers");
	} else if (result.columns < 0 || result.columns > kTableRecordLimit) {
		throw RecordError("columnNumbers");
	}
	const auto &attribution = RequiredArray(record, "formAttribution");
	result.x = Json::RequiredNumber(record, "x") * ratio;
	result.y = Json::RequiredNumber(record, "y") * ratio;
	result.locked = Json::RequiredBool(record, "locked");
	// The counts must be checked before this, as a negative one would turn into a huge size. The 0
	// in each entry means that no cell has given a size yet.
	result.widths.assign(result.columns, 0);
	result.heights.assign(result.rows, 0);

	const auto inside = [&](int row, int column) {
		return row >= 0
			&& column >= 0
			&& row < result.rows
			&& column < result.columns;
	};
	// Reads one cell into result.cells and returns its position. The result is empty for an empty
	// object or a position outside the grid, and a malformed cell throws.
	const auto readCell = [&](const json &cell) -> std::optional<std::pair<int, int>> {
		if (!cell.is_object()) {
			throw RecordError("formAttribution");
		}
		if (cell.empty()) {
			// The writer's form of a cell without an item.
			return std::nullopt;
		}
		// All required fields are read before the position is tested, so a cell outside the grid
		// still ends the record when one of its fields is missing.
		const auto row = Json::RequiredInt(cell, "rowNum");
		const auto column = Json::RequiredInt(cell, "colNum");
		const auto width = Truncated(Json::RequiredNumber(cell, "width") * ratio);
		const auto height = Truncated(Json::RequiredNumber(cell, "height") * ratio);
		const auto text = Json::RequiredString(cell, "text");
		const auto lineSpacing = Json::RequiredNumber(cell, "lineSpacing");
		const auto alignment = AlignmentFromJson(
			Json::RequiredInt(cell, "horizontalAlign"));
		const auto fontSize = Json::RequiredNumber(cell, "fontSize");
		const auto family = FamilyOf(cell);
		const auto bold = Json::RequiredBool(cell, "isBold");
		const auto italic = Json::RequiredBool(cell, "isItalic");
		const auto underline = Json::RequiredBool(cell, "isUnderLine");
		const auto letterSpacing = Json::RequiredNumber(cell, "letterSpaces");
		(void)RequiredArray(cell, "formItemMerge");
		if (!inside(row, column)) {
			return std::nullopt;
		}
		// The first nonzero width in a column wins: cells with 80 and then 95 leave it at 80. Row
		// heights follow the same rule, so the order of cells in the array matters.
		auto &columnWidth = result.widths[column];
		if (!columnWidth) {
			columnWidth = width;
		}
		auto &rowHeight = result.heights[row];
		if (!rowHeight) {
			rowHeight = height;
		}
		// The font size is cut to a whole number before scaling and again after it: 14.8 at ratio
		// 1.5 gives 14 * 1.5 = 21, where scaling first would give 22.
		auto font = QFont();
		font.setFamily(family);
		// Qt refuses a pixel size below 1.
		font.setPixelSize(std::max(
			Truncated(std::floor(double(Truncated(fontSize)) * ratio)),
			1));
		font.setWeight(bold ? 75 : 50);
		font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
		font.setUnderline(underline);
		font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
		auto lines = std::optional<QStringList>();
		if (const auto list = Json::OptionalArray(cell, "stringList")) {
			lines.emplace();
			for (const auto &line : *list) {
				// An entry that isn't a string becomes an empty line instead of being skipped, so
				// the later lines keep their indexes.
				lines->push_back(line.is_string()
					? QString::fromStdString(line.get<std::string>())
					: QString());
			}
		}
		result.cells.push_back({
			row,
			column,
			font,
			alignment,
			text,
			std::move(lines),
			lineSpacing,
		});
		return std::make_pair(row, column);
	};

	for (const auto &cell : attribution) {
		// Called before the empty() test because it rejects entries that aren't objects. An empty
		// object has no formItemMerge, so it must be skipped before that is required.
		const auto first = readCell(cell);
		if (cell.empty()) {
			continue;
		}
		const auto &merged = RequiredArray(cell, "formItemMerge");
		if (merged.empty()) {
			continue;
		}
		// If the first cell lies outside the grid, the bounds start inverted, so any position
		// found below replaces them.
		auto top = first ? first->first : std::numeric_limits<int>::max();
		auto left = first ? first->second : std::numeric_limits<int>::max();
		auto bottom = first ? first->first : -1;
		auto right = first ? first->second : -1;
		for (const auto &other : merged) {
			// This also stores the covered cell in result.cells, so its text and font are kept
			// under the span.
			if (const auto position = readCell(other)) {
				top = std::min(top, position->first);
				left = std::min(left, position->second);
				bottom = std::max(bottom, position->first);
				right = std::max(right, position->second);
			}
		}
		// The span is the bounding box of all positions found: a first cell (1, 2) with (1, 3),
		// (2, 2) and (2, 3) gives top 1, left 2 and 2 by 2. Without a valid first cell no span is
		// made, and the merged cells stay as separate ones.
		if (first && bottom >= top && right >= left) {
			result.spans.push_back({
				top,
				left,
				bottom - top + 1,
				right - left + 1,
			});
		}
	}
	return result;
}

// ReadRecord runs as an argument, before the delegated constructor starts, so a RecordError leaves
// no half-built item behind.
Table::Table(const json &record, const ReadContext &context)
: Table(FromRecord(), ReadRecord(record, context.ratio), context) {
}

Table::Table(FromRecord, Record &&record, const ReadContext &context)
: Base(context.parent, false) {
	setZValue(record.z);
	createParts();
	setContentRect(QRectF(0., 0., record.width, record.height), true);
	_tableWidget->setSelected(isSelected());
	finishParts();
	// The lock is applied on the next turn of the event loop, so right after construction the
	// record's locked value isn't in effect yet. With this as context, the call is dropped if the
	// table is destroyed first.
	QTimer::singleShot(0, this, [this, locked = record.locked] {
		setLocked(locked);
	});
	// The grid needs its full size before items, sizes and spans are placed in it by index.
	_tableWidget->setRowCount(record.rows);
	_tableWidget->setColumnCount(record.columns);
	for (const auto &cell : record.cells) {
		const auto item = new QTableWidgetItem(cell.text);
		item->setFont(cell.font);
		item->setTextAlignment(cell.alignment);
		if (cell.lines) {
			// The stored lines go with the item, and the flag beside them marks that it has such
			// lines.
			item->setData(kStringListRole, *cell.lines);
			item->setData(kJsonInitDrawRole, true);
		} else {
			item->setData(kJsonInitDrawRole, false);
		}
		_tableWidget->setItem(cell.row, cell.column, item);
		setItemLineSpacing(item, cell.lineSpacing);
	}
	for (auto column = 0; column != record.columns; ++column) {
		_tableWidget->setColumnWidth(column, record.widths[column], true);
	}
	for (auto row = 0; row != record.rows; ++row) {
		_tableWidget->setRowHeight(row, record.heights[row], true);
	}
	for (const auto &span : record.spans) {
		setSpan(span.row, span.column, span.rows, span.columns);
	}
	_overlay->setHeaders(
		_tableWidget->horizontalHeader(),
		_tableWidget->verticalHeader());
	_overlay->init();
	init();
	updateChildrenGeometry();
	// The record holds the scene position of the content's corner, while setPos places the item's
	// origin. With the content starting at 8 inside the item, x 100 needs a position of 92. This
	// matches serialization, which writes sceneContentRect.
	setPos(QPointF(record.x, record.y) - contentRect().topLeft());
	// Builds the set of sides that have a typed size: width 300 and height 0 give Horizontal
	// alone. With neither side typed the set is empty and the size stays as read.
	const auto sides = (record.asked.width() > 0. ? Qt::Horizontal : Qt::Orientations())
		| (record.asked.height() > 0. ? Qt::Vertical : Qt::Orientations());
	if (sides) {
		takeAskedSize(record.asked, sides);
		commitAskedSize();
	}
}

json Table::cellObject(int row, int column) const {
	const auto cell = item(row, column);
	// An empty object stands for a cell without an item; ReadRecord skips it.
	if (!cell) {
		return json::object();
	}
	const auto font = cell->font();
	const auto alignment = cell->textAlignment();
	const auto spacing = cellLineSpacing(cell);
	const auto index = model()->index(row, column);
	// For a cell in a span the visual rectangle covers the whole span, so the text is laid out
	// over the merged width, while "width" below still stores the single column. An empty
	// rectangle falls back to the column's width.
	auto visual = _tableWidget->visualRect(index);
	const auto width = visual.isEmpty() ? columnWidth(column) : visual.width();
	const auto text = cell->text();
	auto lines = json::array();
	for (const auto &line : ItemDelegate::layoutLines(
			text,
			width,
			font,
			Qt::Alignment(alignment),
			spacing)) {
		lines.push_back(line.toStdString());
	}
	const auto family = font.family();
	const auto &byFamily = InstalledEditorHooks().remoteFontByFamily;
	// With no hook or no match, the id is 0 and the URL is empty. The reader looks at the id only
	// if the family isn't installed.
	const auto remote = byFamily ? byFamily(family) : std::nullopt;
	auto result = json::object();
	result["rowNum"] = row;
	result["colNum"] = column;
	result["width"] = columnWidth(column);
	result["height"] = rowHeight(row);
	// Qt's medium weight is 57, so only heavier fonts count as bold. A weight of 63 is saved as
	// bold and comes back as 75. Oblique fonts are likewise saved as italic.
	result["isBold"] = (font.weight() > 57);
	result["isItalic"] = (font.style() != QFont::StyleNormal);
	result["isUnderLine"] = font.underline();
	result["isDeleteLine"] = false;
	result["horizontalAlign"] = AlignmentToJson(alignment);
	result["verticalAlign"] = 1;
	result["text"] = text.toStdString();
	result["stringList"] = std::move(lines);
	result["fontId"] = remote ? remote->fontID : 0;
	result["fontName"] = family.toStdString();
	result["fontSize"] = font.pixelSize();
	result["fontUrl"] = remote ? remote->fontUrl : std::string();
	result["isSelected"] = false;
	result["letterSpaces"] = double(font.letterSpacing());
	result["lineSpacing"] = spacing;
	// Present even when nothing is merged, because the reader requires this array in each cell
	// that isn't empty.
	result["formItemMerge"] = json::array();
	return result;
}

json Table::serialization() const {
	const auto content = sceneContentRect();
	auto result = json::object();
	result["type"] = ID();
	result["x"] = content.x();
	result["y"] = content.y();
	result["width"] = content.width();
	result["height"] = content.height();
	result["rotationAngle"] = 0;
	result["locked"] = isLocked();
	result["zIndex"] = zValue();
	result["scale"] = 1;
	result["light"] = 0;
	result["contrast"] = 0;
	result["isMirrorSelected"] = false;
	result["mirrorId"] = std::string();
	result["isFlip"] = 0;
	result["rowNumbers"] = rowCount();
	result["columnNumbers"] = columnCount();
	result["multipleChoice"] = false;
	// Only a side that was typed is written; the reader takes a missing key as 0.
	const auto asked = askedSize().size;
	if (asked.width() > 0.) {
		result[kAskedWidthKey] = asked.width();
	}
	if (asked.height() > 0.) {
		result[kAskedHeightKey] = asked.height();
	}

	const auto rows = rowCount();
	const auto columns = columnCount();
	// One flag per cell, row by row: with 4 columns, cell (2, 1) is at 2 * 4 + 1 = 9. The cast
	// makes the product a size_t instead of an int.
	auto covered = std::vector<bool>(std::size_t(rows) * columns, false);
	const auto at = [&](int row, int column) {
		return covered[std::size_t(row) * columns + column];
	};
	auto cells = json::array();
	for (auto row = 0; row != rows; ++row) {
		for (auto column = 0; column != columns; ++column) {
			if (at(row, column)) {
				continue;
			}
			auto cell = cellObject(row, column);
			const auto rowSpan = this->rowSpan(row, column);
			const auto columnSpan = this->columnSpan(row, column);
			if ((rowSpan > 1 || columnSpan > 1) && isMergeStartCell(row, column)) {
				auto merged = json::array();
				// Both loops also stop at the edge of the grid, which keeps the index into covered
				// in range.
				for (auto r = row; r != row + rowSpan && r < rows; ++r) {
					for (auto c = column; c != column + columnSpan && c < columns; ++c) {
						if (r == row && c == column) {
							continue;
						}
						// A span reaches right and down from its start, so the marked cells are
						// still ahead of the outer loops, which then skip them. They are written
						// just once, inside the start cell's list.
						covered[std::size_t(r) * columns + c] = true;
						merged.push_back(cellObject(r, c));
					}
				}
				// An empty object has to stay empty: with formItemMerge added, the reader would
				// take it for a real cell and throw for the missing rowNum.
				if (cell.is_object() && !cell.empty()) {
					cell["formItemMerge"] = std::move(merged);
				}
			}
			cells.push_back(std::move(cell));
		}
	}
	result["formAttribution"] = std::move(cells);
	return result;
}

} // namespace Graphics::Item
