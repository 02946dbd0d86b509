#pragma once

#include "Graphics/Item/Command/command_base.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <map>
#include <tuple>
#include <type_traits>
#include <vector>

class QTableWidgetItem;

namespace Graphics::Item {
class Table;
} // namespace Graphics::Item

namespace Graphics::Item::Command::Table {

using Element = Graphics::Item::Table;
// Cell keys as the table's helpers make them (CellKey).
using CellKeyMap = std::map<qint64, bool>;

// One changed cell of a cell property command.
template <typename T>
struct CellState {
	QTableWidgetItem *item = nullptr; // Owned by the table.
	T oldValue = T();
	T newValue = T();
};

// Saves, clears and puts back the JSON init draw states of cells.
class InitDrawStates final {
public:
	void record(const Element *table, const QList<QTableWidgetItem*> &items);
	void record(const Element *table, int top, int left, int rows, int columns);
	[[nodiscard]] bool value(int row, int column) const;
	[[nodiscard]] bool value(const Element *table, const QTableWidgetItem *item) const;
	[[nodiscard]] const CellKeyMap &values() const;
	void setValues(CellKeyMap values);

private:
	CellKeyMap _values;

};

// A change of one property of some cells, each with its old and new
// value; a whole-table change also sets the table's default for new
// cells. The members give the property (runUndo, runRedo) and the default
// as it is (getTableState).
template <typename T>
class CellBase : public Command::Base {
public:
	CellBase(
		const QString &text,
		Element *table,
		const QList<CellState<T>> &states,
		bool wholeTable,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback);

	void undo() override;
	void redo() override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

	[[nodiscard]] const QList<CellState<T>> &states() const;
	[[nodiscard]] bool wholeTable() const;

protected:
	virtual void runUndo();
	virtual void runRedo();
	[[nodiscard]] virtual T getTableState() const;

	void initCellChangedState();
	void setCellChangedState() const;
	void resetCellChangedState() const;
	void selectCells();

	[[nodiscard]] Element *table() const;
	[[nodiscard]] const T &tableState() const;

private:
	Element *_table = nullptr;
	QList<CellState<T>> _states;
	InitDrawStates _cellInitDraw;
	bool _wholeTable = false;
	T _tableState = T();
	bool _firstRun = true;

};

// The texts of cells (id 56).
class Content final : public CellBase<QString> {
public:
	Content(
		Element *table,
		const QList<CellState<QString>> &states,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback);

	[[nodiscard]] int id() const override;

protected:
	void runUndo() override;
	void runRedo() override;

};

struct InsertRowState {
	int row = 0;
	int count = 0;
	int height = 0;
};
struct InsertColumnState {
	int column = 0;
	int count = 0;
	int width = 0;
};
struct DeleteRowState {
	int row = 0;
	int count = 0;
};
struct DeleteColumnState {
	int column = 0;
	int count = 0;
};
struct SpanCellState {
	int row = 0;
	int column = 0;
	int rowSpan = 1;
	int columnSpan = 1;
	QString text;
};
struct SpanState {
	using CellState = SpanCellState;

	int row = 0;
	int column = 0;
	int rowCount = 0;
	int columnCount = 0;
	std::map<qint64, SpanCellState> cells;
};
struct SetRowHeightState {
	int row = 0;
	int oldHeight = 0;
	int newHeight = 0;
	int nextRow = -1;
	int nextOldHeight = 0;
	int nextNewHeight = 0;
	CellKeyMap cellInitDraw;
};
struct SetColumnWidthState {
	int column = 0;
	int oldWidth = 0;
	int newWidth = 0;
	int nextColumn = -1;
	int nextOldWidth = 0;
	int nextNewWidth = 0;
	CellKeyMap cellInitDraw;
};

// Cells taken out of the table, one vector per row (or column), owned by
// the command while they are out.
class SavedCells final {
public:
	SavedCells() = default;
	SavedCells(const SavedCells &other) = delete;
	SavedCells &operator=(const SavedCells &other) = delete;
	~SavedCells();

	[[nodiscard]] bool empty() const;
	[[nodiscard]] QTableWidgetItem *item(int line, int index) const;
	void setItem(int line, int index, int length, QTableWidgetItem *item);
	void setOwned(bool owned);
	[[nodiscard]] bool owned() const;

private:
	std::map<int, std::vector<QTableWidgetItem*>> _items;
	bool _owned = false;

};

// Which way a structure command runs: over rows or over columns.
enum class Axis {
	Row,
	Column,
};

// Rows or columns inserted at a position; the first redo creates the
// cells, later ones put the same items back.
template <Axis A>
class InsertLines : public Command::Base {
public:
	using State = std::conditional_t<
		A == Axis::Row,
		InsertRowState,
		InsertColumnState>;
	InsertLines(
		Element *table,
		const State &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Command::Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

	[[nodiscard]] QTableWidgetItem *item(int row, int column) const;
	[[nodiscard]] bool ownsItems() const;

private:
	Element *_table = nullptr;
	State _state;
	SavedCells _items;

};

// Rows or columns deleted with their cells, sizes and spans.
template <Axis A>
class DeleteLines : public Command::Base {
public:
	using State = std::conditional_t<
		A == Axis::Row,
		DeleteRowState,
		DeleteColumnState>;
	DeleteLines(
		Element *table,
		const State &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Command::Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

	[[nodiscard]] QTableWidgetItem *item(int row, int column) const;
	[[nodiscard]] bool ownsItems() const;

protected:
	// The saved height of a row (width of a column), 0 when none is saved.
	[[nodiscard]] int savedSize(int line) const;

private:
	Element *_table = nullptr;
	State _state;
	SavedCells _items;
	std::map<qint64, std::tuple<int, int>> _spans;
	std::map<int, int> _sizes;

};

// The size of a row or column a border drag left; the first redo, run by
// the push, changes nothing.
template <Axis A>
class ResizeLine : public Command::Base {
public:
	using State = std::conditional_t<
		A == Axis::Row,
		SetRowHeightState,
		SetColumnWidthState>;
	ResizeLine(
		Element *table,
		const State &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Command::Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

private:
	Element *_table = nullptr;
	State _state;
	bool _firstRun = true;

};

// A rectangle of cells whose spans change; keeps the init draw states
// of its cells from the first redo.
class SpanBase : public Command::Base {
public:
	using State = SpanState;
	SpanBase(
		const QString &text,
		Element *table,
		const State &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Command::Base *parent);

	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

protected:
	[[nodiscard]] Element *table() const;
	[[nodiscard]] const State &state() const;

	// Records the states on the first run, then clears them.
	void setCellChangedState();
	// Puts the recorded states back on the cells that have an item.
	void resetCellChangedState() const;
	void selectCells(bool withCurrent);

private:
	Element *_table = nullptr;
	State _state;
	InitDrawStates _cellInitDraw;
	bool _firstRun = true;

};

// Rows inserted at a position (id 65).
class InsertRow final : public InsertLines<Axis::Row> {
public:
	using InsertLines::InsertLines;
};

// Columns inserted at a position (id 66).
class InsertColumn final : public InsertLines<Axis::Column> {
public:
	using InsertLines::InsertLines;
};

// Rows deleted with their cells, sizes and spans (id 67).
class DeleteRow final : public DeleteLines<Axis::Row> {
public:
	using DeleteLines::DeleteLines;

	[[nodiscard]] int rowHeight(int row) const {
		return savedSize(row);
	}
};

// Columns deleted with their cells, sizes and spans (id 68).
class DeleteColumn final : public DeleteLines<Axis::Column> {
public:
	using DeleteLines::DeleteLines;

	[[nodiscard]] int columnWidth(int column) const {
		return savedSize(column);
	}
};

// A span command of a fixed id, with the constructor all of them share.
template <int kId>
class SpanCommand : public SpanBase {
public:
	SpanCommand(
		Element *table,
		const State &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Command::Base *parent = nullptr)
	: SpanBase(Text(kId), table, state, scene, std::move(callback), parent) {
	}

	[[nodiscard]] int id() const override {
		return kId;
	}
};

// One span over a rectangle of cells (id 69).
class MergeCell final : public SpanCommand<Id::TableMergeCell> {
public:
	using SpanCommand::SpanCommand;

	void undo() override;
	void redo() override;

};

// A merged cell split back into its cells (id 70); undo brings back the
// texts the split emptied.
class SplitCell final : public SpanCommand<Id::TableSplitCell> {
public:
	using SpanCommand::SpanCommand;

	void undo() override;
	void redo() override;

};

// The row heights a border drag left (id 71).
class SetRowHeight final : public ResizeLine<Axis::Row> {
public:
	using ResizeLine::ResizeLine;
};

// The column widths a border drag left (id 72).
class SetColumnWidth final : public ResizeLine<Axis::Column> {
public:
	using ResizeLine::ResizeLine;
};

} // namespace Graphics::Item::Command::Table
