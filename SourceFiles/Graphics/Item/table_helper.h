#pragma once

#include "base/flags.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/Qt>
#include <QtCore/QtGlobal>

class QModelIndex;
class QTableWidget;
class QTableWidgetItem;

namespace Graphics::Item {

// Item data roles of the table cells beside Qt's own.
// The line spacing factor (double); a cell without it counts 1.0.
inline constexpr auto kLineSpacingRole = Qt::UserRole + 1;
// The lines of the cell as laid out when the label file was written.
inline constexpr auto kStringListRole = Qt::UserRole + 12;
// True while the lines of kStringListRole still describe the cell.
inline constexpr auto kJsonInitDrawRole = Qt::UserRole + 13;

// The most rows and columns the insertions offer.
inline constexpr auto kTableMaxRows = 10;
inline constexpr auto kTableMaxColumns = 10;
// A record with more rows or columns than this is not read.
inline constexpr auto kTableRecordLimit = 100;

// The key of a cell in the maps of the table commands: the column shifted
// left by 32 bits, or-ed with the row.
[[nodiscard]] constexpr qint64 CellKey(int row, int column) {
	return (qint64(column) << 32) | qint64(quint32(row));
}

// Drops the stored lines of a cell: the cell is laid out anew from its
// text. A null item is ignored.
void clearJsonInitDrawState(QTableWidgetItem *item);
// Sets only the JSON init draw state of a cell, keeping its stored lines,
// so that a command can put the state back as it was.
void setJsonInitDrawState(QTableWidgetItem *item, bool value);
// The JSON init draw state of a cell; false without an item or data.
[[nodiscard]] bool jsonInitDrawState(const QTableWidgetItem *item);
// The line spacing of a cell, 1.0 without one.
[[nodiscard]] double cellLineSpacing(const QTableWidgetItem *item);

// The entries of the table's context menu; 0 is a separator.
enum class TableMenuAction : int {
	Separator = 0,
	InsertOneRowUp = 1,
	InsertOneRowDown = 2,
	InsertOneColLeft = 3,
	InsertOneColRight = 4,
	DeleteSelectedRow = 5,
	DeleteSelectedCol = 6,
	MergeCell = 7,
	SplitCell = 8,
};

// What a new cell starts with.
struct CellProperty {
	QString family;
	int pixelSize = 22;
	bool italic = false;
	bool bold = false;
	bool underline = false;
	int alignment = int(Qt::AlignHCenter | Qt::AlignVCenter);
	double lineSpacing = 1.;
	double letterSpacing = 0.;
};
[[nodiscard]] const CellProperty &DefaultCellProperty();

namespace TableHelper {

// The outer edges of the table a cell touches.
enum class Position : int {
	None = 0,
	Left = 1,
	Top = 2,
	Right = 4,
	Bottom = 8,
};
inline constexpr bool is_flag_type(Position) {
	return true;
}
using Positions = base::flags<Position>;

// The edge flags of a cell, of its whole span when it starts one; none
// for an empty model or a widget that is no table widget.
[[nodiscard]] Positions position(
	const QTableWidget *widget,
	const QModelIndex &index);
// The index lies inside a span larger than one cell.
[[nodiscard]] bool isMerged(const QTableWidget *widget, const QModelIndex &index);
// A span larger than one cell begins at the cell.
[[nodiscard]] bool isMergeStartCell(
	const QTableWidget *widget,
	int row,
	int column);
[[nodiscard]] bool isMergeStartCell(
	const QTableWidget *widget,
	const QModelIndex &index);
// The span holding the cell as (left column, top row, columns, rows); the
// cell alone when it is in none.
[[nodiscard]] QRect span(const QTableWidget *widget, int row, int column);

} // namespace TableHelper
} // namespace Graphics::Item
