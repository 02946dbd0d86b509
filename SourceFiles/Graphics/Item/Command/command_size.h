#pragma once

#include "Graphics/Item/Command/command_records.h"

#include <QtCore/QLineF>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QPolygonF>
#include <QtCore/QSizeF>

#include <map>

namespace Graphics::Item {
class Line;
class Table;
} // namespace Graphics::Item

namespace Graphics::Item::Command {

// A width or height typed into the size bar (id 25); the push applies it.
class ChangeSize : public ElementCommand {
public:
	struct SizeState {
		QGraphicsItem *item = nullptr;
		QSizeF oldSize;
		QSizeF newSize;
		bool oldFixedWidth = false;
		bool newFixedWidth = false;
	};

	ChangeSize(
		const SizeState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	ChangeSize(
		const SizeState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

protected:
	[[nodiscard]] QSizeF oldSize() const;
	[[nodiscard]] QSizeF newSize() const;

private:
	void apply(QSizeF size, bool fixedWidth);
	void syncPair();

	QSizeF _oldSize;
	QSizeF _newSize;
	bool _oldFixedWidth = false;
	bool _newFixedWidth = false;
	// The first redo is the user's edit; it records the flag it left.
	bool _newRecorded = false;
	TextGeometry _geometry;

};

// The JSON init draw states of table cells, by cell key (the column
// shifted left by 32 bits, or-ed with the row).
using CellInitDraw = std::map<qint64, bool>;

// The states of every cell of a table; false where a cell has none.
[[nodiscard]] CellInitDraw CaptureCellInitDraw(const Graphics::Item::Table *table);
// Clears the state of every cell.
void ClearCellInitDraw(Graphics::Item::Table *table);
// Gives every cell its recorded state, false where none is recorded.
void RestoreCellInitDraw(Graphics::Item::Table *table, const CellInitDraw &states);

// A width or height of a table typed into the size bar (id 25): the cells
// are laid out afresh, and undo gives their stored lines back.
class ChangeTableSize final : public ChangeSize {
public:
	using ChangeSize::ChangeSize;

	void undo() override;
	void redo() override;

	// The widths of the columns, the heights of the rows and the
	// rectangle of a table: a resize spreads whole units over the columns,
	// so undo and redo give back the ones each side had.
	struct Layout {
		QList<int> columns;
		QList<int> rows;
		QRectF rect;
	};

private:
	CellInitDraw _cellInitDraw;
	Layout _before;
	Layout _after;
	bool _capturePending = true;

};

// A resize of a table with the mouse (id 26); the push lays the cells out
// afresh, as every redo does, and undo and redo give back the columns and
// rows each side had.
class DragTableScale final : public ElementCommand {
public:
	struct ScaleInfo {
		Graphics::Item::Table *item = nullptr;
		QRectF oldRect;
		QRectF newRect;
		CellInitDraw cellInitDraw;
		// The widths and heights before the drag; none: not known.
		QList<int> oldColumns;
		QList<int> oldRows;
	};

	DragTableScale(
		const ScaleInfo &info,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	DragTableScale(
		const ScaleInfo &info,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

private:
	QRectF _oldRect;
	QRectF _newRect;
	CellInitDraw _cellInitDraw;
	ChangeTableSize::Layout _before;
	ChangeTableSize::Layout _after;
	bool _firstRedo = true;

};

// A resize with the mouse (id 26); the push changes nothing. A redo gives
// the fixed-width flag back as the drag left it (a height drag leaves a
// free width free); the mirror copy follows.
class DragScale final : public ElementCommand {
public:
	struct ScaleInfo {
		QGraphicsItem *item = nullptr;
		QRectF oldRect;
		QRectF newRect;
		bool oldFixedWidth = false;
		QPointF oldPos;
		QPointF newPos;
		double oldTextWidth = 0.;
		double newTextWidth = 0.;
		// A bound element's outline, from the top-left of its rectangle:
		// the same rectangle can hold the tab above the content or inside
		// it, by the way it was reached. Empty: not bound.
		QPolygonF oldOutline;
		QPolygonF newOutline;
		// The position and the point the element turns about, as they
		// were and as the drag left them; unknown unless placed.
		struct Place {
			QPointF pos;
			QPointF origin;
			// The rectangle's corner they go with.
			QPointF corner;
		};
		bool placed = false;
		Place oldPlace;
		Place newPlace;
	};

	DragScale(
		const ScaleInfo &info,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	DragScale(
		const ScaleInfo &info,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

private:
	void apply(
		QPointF pos,
		const QRectF &rect,
		bool fixedWidth,
		double textWidth,
		const QPolygonF &outline);
	void place(const ScaleInfo::Place &place);

	ScaleInfo _info;
	bool _firstRedo = false;
	bool _newFixedWidth = true;

};

// An end drag of a line (id 26, its own text); the push changes nothing.
// Undo gives the rotation back before the ends, redo the ends first.
class DragLineScale final : public ElementCommand {
public:
	struct LineInfo {
		Graphics::Item::Line *item = nullptr;
		QLineF oldLine;
		double oldRotation = 0.;
		QLineF newLine;
		double newRotation = 0.;
		// Where the line stood and the point it turned about, at the
		// press and the release; unknown unless placed. Turning about
		// the centre of another segment would leave it elsewhere.
		bool placed = false;
		QPointF oldPos;
		QPointF oldOrigin;
		QPointF newPos;
		QPointF newOrigin;
	};

	DragLineScale(
		const LineInfo &info,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

private:
	[[nodiscard]] Graphics::Item::Line *line() const;
	void place(QPointF pos, QPointF origin);

	LineInfo _info;
	bool _firstRedo = false;

};

} // namespace Graphics::Item::Command
