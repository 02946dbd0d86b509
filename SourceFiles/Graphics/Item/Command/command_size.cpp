/*
 * Changes the size of one element and takes the change back. ChangeSize and ChangeTableSize make
 * the change in their first redo(), while DragScale and DragLineScale find the result of the drag
 * already in place and skip that call. DragTableScale sets its rectangle even then. Where the size
 * alone does not settle the outcome, the first redo() records the geometry, or the column and row
 * layout, and later calls put it back. The table commands share the helpers for cell flags and
 * layout. A destroyed element is left alone by undo() and redo().
 */
#include "Graphics/Item/Command/command_size.h"

#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/table_helper.h"

#include <QtWidgets/QTableWidgetItem>

namespace Graphics::Item::Command {

ChangeSize::ChangeSize(
	const SizeState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ElementCommand(Guard(state.item), text, scene, std::move(callback), parent)
, _oldSize(state.oldSize)
, _newSize(state.newSize)
, _oldFixedWidth(state.oldFixedWidth)
, _newFixedWidth(state.newFixedWidth) {
}

ChangeSize::ChangeSize(
	const SizeState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ChangeSize(state, Text(Id::ChangeSize), scene, std::move(callback), parent) {
}

// Resizes from the top left corner the element has now: a bounding rectangle of 40 x 20 at (5, 5)
// set to 60 x 20 still starts at (5, 5). The first redo() of an element that is no copy sets the
// flag before the rectangle; other calls set it after.
void ChangeSize::apply(QSizeF size, bool fixedWidth) {
	const auto item = element().data();
	auto rect = item->boundingRect();
	rect.setSize(size);
	// A mirror copy has its source's flag, whatever its own command says.
	const auto source = item->getIsMirrorSelected() ? item->mirrorItem() : nullptr;
	if (!_newRecorded && !source) {
		// The user's edit: a text's new rectangle fixes its width.
		item->setIsFixedWidth(fixedWidth);
		item->setRect(rect, true);
		return;
	}
	// The object lives until the end of the function, so it covers setRect(). The flag set after
	// that is the one the element ends with.
	const auto keep = Graphics::Item::Base::KeepFixedWidth();
	item->setRect(rect, true);
	item->setIsFixedWidth(source ? source->isFixedWidth() : fixedWidth);
}

// Works from either end of a pair: a copy leads to its source first. A source that is missing or
// outside a scene is passed over.
void ChangeSize::syncPair() {
	// The geometry given back moves no copy: the pair's copy takes its
	// source's frame again.
	const auto item = element().data();
	const auto source = item->getIsMirrorSelected() ? item->mirrorItem() : item;
	if (source && source->scene()) {
		source->syncToMirrorObj();
	}
}

void ChangeSize::undo() {
	if (!element()) {
		return;
	}
	apply(_oldSize, _oldFixedWidth);
	// Comes after apply(), so that the recorded geometry has the last word over what the resize
	// made of it.
	_geometry.restore(getItems(), false);
	syncPair();
	Base::undo();
}

void ChangeSize::redo() {
	if (!element()) {
		return;
	}
	const auto first = !_geometry.captured();
	_geometry.captureBefore(getItems());
	apply(_newSize, _newFixedWidth);
	if (!_newRecorded) {
		// The first setRect() may have changed the flag, so later redos use the one the element
		// ended with, not the one the caller gave.
		_newFixedWidth = element()->isFixedWidth();
		_newRecorded = true;
	}
	if (first) {
		_geometry.captureAfter(getItems());
	} else {
		_geometry.restore(getItems(), true);
		syncPair();
	}
	Base::redo();
}

int ChangeSize::id() const {
	return Id::ChangeSize;
}

QSizeF ChangeSize::oldSize() const {
	return _oldSize;
}

QSizeF ChangeSize::newSize() const {
	return _newSize;
}

CellInitDraw CaptureCellInitDraw(const Graphics::Item::Table *table) {
	auto result = CellInitDraw();
	for (auto row = 0; row != table->rowCount(); ++row) {
		for (auto column = 0; column != table->columnCount(); ++column) {
			result[Graphics::Item::CellKey(row, column)]
				= Graphics::Item::jsonInitDrawState(table->item(row, column));
		}
	}
	return result;
}

void ClearCellInitDraw(Graphics::Item::Table *table) {
	for (auto row = 0; row != table->rowCount(); ++row) {
		for (auto column = 0; column != table->columnCount(); ++column) {
			if (const auto item = table->item(row, column)) {
				Graphics::Item::setJsonInitDrawState(item, false);
			}
		}
	}
}

// States are found by row and column, not by cell item, so an item replaced since still gets the
// state of its place. A place with no recorded state gets false.
void RestoreCellInitDraw(Graphics::Item::Table *table, const CellInitDraw &states) {
	for (auto row = 0; row != table->rowCount(); ++row) {
		for (auto column = 0; column != table->columnCount(); ++column) {
			if (const auto item = table->item(row, column)) {
				const auto i = states.find(Graphics::Item::CellKey(row, column));
				Graphics::Item::setJsonInitDrawState(
					item,
					(i != states.end()) && i->second);
			}
		}
	}
}

namespace {

[[nodiscard]] ChangeTableSize::Layout LayoutOf(const Graphics::Item::Table *table) {
	auto result = ChangeTableSize::Layout();
	for (auto c = 0, count = table->columnCount(); c != count; ++c) {
		result.columns.push_back(table->columnWidth(c));
	}
	for (auto r = 0, count = table->rowCount(); r != count; ++r) {
		result.rows.push_back(table->rowHeight(r));
	}
	result.rect = table->rect();
	return result;
}

void ApplyLayout(
		Graphics::Item::Table *table,
		const ChangeTableSize::Layout &layout) {
	// A layout fits only a grid with the same number of columns and rows. After a change of either
	// count, or with a layout never recorded, the table stays as the resize left it.
	if (layout.columns.size() != table->columnCount()
		|| layout.rows.size() != table->rowCount()) {
		return;
	}
	for (auto c = 0; c != layout.columns.size(); ++c) {
		table->setColumnWidth(c, layout.columns[c], false);
	}
	for (auto r = 0; r != layout.rows.size(); ++r) {
		table->setRowHeight(r, layout.rows[r], false);
	}
	if (table->rect() != layout.rect) {
		table->setRect(layout.rect, true);
	}
}

} // namespace

void ChangeTableSize::redo() {
	const auto table = dynamic_cast<Graphics::Item::Table*>(element().data());
	if (!table) {
		return;
	}
	const auto wanted = newSize();
	// The cast cuts towards zero, so a change of less than one unit counts as none: from 50 to
	// 49.5 gives 0, not a shrink.
	const auto dw = int(wanted.width() - oldSize().width());
	const auto dh = int(wanted.height() - oldSize().height());
	const auto first = _capturePending;
	if (_capturePending) {
		// Must come before ClearCellInitDraw(), or undo would have only cleared states to give
		// back.
		_cellInitDraw = CaptureCellInitDraw(table);
		_before = LayoutOf(table);
		_capturePending = false;
	}
	ClearCellInitDraw(table);
	auto rect = table->contentRect();
	rect.setSize(wanted);
	table->setContentRect(rect, true);
	// A shrink of one side the table could not follow: keep what it took.
	const auto reached = table->contentRect();
	// Checked only when one side shrinks and the other stays. With 50 asked down to 30 and the
	// table stopping at 42, int(30 - 42) is -12 and the table fell short; stopping at 30.6 gives 0
	// and counts as reached.
	const auto short_ = (dw < 0 && dh == 0)
		? (int(wanted.width() - reached.width()) < 0)
		: (dw == 0 && dh < 0)
		? (int(wanted.height() - reached.height()) < 0)
		: false;
	if (short_) {
		table->setContentRect(reached, true);
	}
	if (first) {
		_after = LayoutOf(table);
	} else {
		// The same size can be shared out among columns and rows in different ways, so a repeated
		// redo sets the recorded widths and heights again.
		ApplyLayout(table, _after);
	}
	// The grid takes whole units; the value typed is kept beside them.
	const auto sides = ((wanted.width() != oldSize().width()) ? Qt::Horizontal : Qt::Orientations())
		| ((wanted.height() != oldSize().height()) ? Qt::Vertical : Qt::Orientations());
	table->takeAskedSize(wanted, sides);
	Base::redo();
}

void ChangeTableSize::undo() {
	const auto table = dynamic_cast<Graphics::Item::Table*>(element().data());
	if (!table) {
		return;
	}
	RestoreCellInitDraw(table, _cellInitDraw);
	auto rect = table->contentRect();
	rect.setSize(oldSize());
	table->setContentRect(rect, true);
	// Before the first redo() there is no recorded layout, only the old size.
	if (!_capturePending) {
		ApplyLayout(table, _before);
	}
	Base::undo();
}

DragTableScale::DragTableScale(
	const ScaleInfo &info,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ElementCommand(ElementPtr(info.item), text, scene, std::move(callback), parent)
, _oldRect(info.oldRect)
, _newRect(info.newRect)
, _cellInitDraw(info.cellInitDraw) {
	// The old layout comes from the caller, as by the time of the first redo() the table may
	// already carry the drag's sizes.
	_before.columns = info.oldColumns;
	_before.rows = info.oldRows;
	_before.rect = info.oldRect;
}

DragTableScale::DragTableScale(
	const ScaleInfo &info,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: DragTableScale(info, Text(Id::DragScale), scene, std::move(callback), parent) {
}

void DragTableScale::undo() {
	if (const auto table = dynamic_cast<Graphics::Item::Table*>(element().data())) {
		RestoreCellInitDraw(table, _cellInitDraw);
		table->setRect(_oldRect, true);
		ApplyLayout(table, _before);
	}
	Base::undo();
}

void DragTableScale::redo() {
	if (const auto table = dynamic_cast<Graphics::Item::Table*>(element().data())) {
		ClearCellInitDraw(table);
		table->setRect(_newRect, true);
		if (_firstRedo) {
			_after = LayoutOf(table);
		} else {
			ApplyLayout(table, _after);
		}
	}
	// Cleared even when the table is gone. DragScale and DragLineScale use a flag of this name the
	// other way round: there true means the first redo() has passed.
	_firstRedo = false;
	Base::redo();
}

int DragTableScale::id() const {
	return Id::DragScale;
}

DragScale::DragScale(
	const ScaleInfo &info,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ElementCommand(Guard(info.item), text, scene, std::move(callback), parent)
, _info(info) {
	_info.item = nullptr;
}

DragScale::DragScale(
	const ScaleInfo &info,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: DragScale(info, Text(Id::DragScale), scene, std::move(callback), parent) {
}

// Sets one end of the drag. The order matters: the pivot needs the new rectangle, the flag and
// text width follow the first setRect(), and the rectangle is then corrected for a text or an
// outline. The copy moves last, from the finished element.
void DragScale::apply(
		QPointF pos,
		const QRectF &rect,
		bool fixedWidth,
		double textWidth,
		const QPolygonF &outline) {
	const auto item = element().data();
	item->setPos(pos);
	item->setRect(rect, true);
	if (item->rotation() != 0.) {
		// The turn pivots about the centre of the new rectangle.
		const auto bounds = item->boundingRect();
		item->setTransformOriginPoint(
			bounds.x() + 0.5 * bounds.width(),
			bounds.y() + 0.5 * bounds.height());
		item->setRotation(item->rotation());
	}
	item->setIsFixedWidth(fixedWidth);
	// Only text elements break their lines at a width.
	if (const auto bindable = dynamic_cast<Graphics::Item::Excel*>(item)) {
		bindable->setTextWidth(textWidth);
	}
	// A text lays itself out for the new width: it keeps the rectangle
	// the drag gave it.
	if (dynamic_cast<Graphics::Item::Text*>(item) && item->rect() != rect) {
		item->setRect(rect, false);
	}
	// A bound element fits its outline by the one it had before: it gets
	// the outline it had at this end of the drag.
	const auto bound = dynamic_cast<Graphics::Item::Excel*>(item);
	if (bound && !outline.isEmpty()) {
		// The outline is kept relative to the rectangle's corner: one spanning (0, 0) to (40, 10)
		// with the corner at (5, 8) lands on (5, 8) to (45, 18). Those bounds replace the
		// rectangle of the drag.
		const auto placed = outline.translated(rect.topLeft());
		bound->setOutline(placed);
		item->setRect(placed.boundingRect(), false);
	}
	const auto copy = item->mirrorItem();
	if (!item->getIsMirrorSelected()
		&& !item->mirrorId().isEmpty()
		&& copy) {
		copy->setPos(item->pos());
		copy->moveMirrorItem();
	}
}

void DragScale::place(const ScaleInfo::Place &place) {
	// The element gets back its position, the point it turns about (a
	// typed size keeps the pivot of a turned one) and the corner its
	// rectangle starts at, as they were: the same points on the label,
	// and the same own rectangle for the later commands that give one
	// back.
	const auto item = element().data();
	if (!_info.placed || !item) {
		return;
	}
	// How far the rectangle must move to start at the recorded corner: corner (0, 0) with the
	// rectangle at (3, 2) gives (-3, -2).
	const auto shift = place.corner - item->rect().topLeft();
	if (shift.isNull()
		&& item->transformOriginPoint() == place.origin
		&& item->pos() == place.pos) {
		return;
	}
	if (!shift.isNull()) {
		const auto bound = dynamic_cast<Graphics::Item::Excel*>(item);
		if (bound && bound->isMatchExcel()) {
			// The outline of a bound element moves by the same shift as its rectangle, so the two
			// stay together.
			bound->setOutline(bound->outline().translated(shift));
		}
		item->setRect(item->rect().translated(shift), false);
	}
	item->setTransformOriginPoint(place.origin);
	item->setPos(place.pos);
	const auto copy = item->mirrorItem();
	if (!item->getIsMirrorSelected()
		&& !item->mirrorId().isEmpty()
		&& copy) {
		copy->setPos(item->pos());
		copy->moveMirrorItem();
	}
}

void DragScale::undo() {
	if (!element()) {
		return;
	}
	apply(
		_info.oldPos,
		_info.oldRect,
		_info.oldFixedWidth,
		_info.oldTextWidth,
		_info.oldOutline);
	// Must follow apply(), which moves the pivot of a turned element to the centre of its
	// rectangle.
	place(_info.oldPlace);
	Base::undo();
}

void DragScale::redo() {
	// The first call only notes the flag the drag left on the element, for later redos, and
	// returns without calling Base::redo().
	if (!_firstRedo) {
		_firstRedo = true;
		if (const auto item = element().data()) {
			_newFixedWidth = item->isFixedWidth();
		}
		return;
	} else if (!element()) {
		return;
	}
	apply(
		_info.newPos,
		_info.newRect,
		_newFixedWidth,
		_info.newTextWidth,
		_info.newOutline);
	place(_info.newPlace);
	Base::redo();
}

int DragScale::id() const {
	return Id::DragScale;
}

DragLineScale::DragLineScale(
	const LineInfo &info,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ElementCommand(
	ElementPtr(info.item),
	kDragLineScaleText,
	scene,
	std::move(callback),
	parent)
, _info(info) {
	_info.item = nullptr;
}

Graphics::Item::Line *DragLineScale::line() const {
	return dynamic_cast<Graphics::Item::Line*>(element().data());
}

// Takes the steps of redo() in the opposite order, rotation before line. In both, place() comes
// last, so the recorded pivot and position prevail.
void DragLineScale::undo() {
	const auto element = line();
	if (!element) {
		return;
	}
	element->resetRotation(_info.oldRotation);
	element->setLine(_info.oldLine);
	place(_info.oldPos, _info.oldOrigin);
	Base::undo();
}

void DragLineScale::redo() {
	if (!_firstRedo) {
		_firstRedo = true;
		return;
	}
	const auto element = line();
	if (!element) {
		return;
	}
	element->setLine(_info.newLine);
	element->resetRotation(_info.newRotation);
	place(_info.newPos, _info.newOrigin);
	Base::redo();
}

void DragLineScale::place(QPointF pos, QPointF origin) {
	const auto element = line();
	// Without recorded places the line stays where setLine() and resetRotation() left it.
	if (!_info.placed || !element) {
		return;
	} else if (element->transformOriginPoint() == origin && element->pos() == pos) {
		return;
	}
	element->setTransformOriginPoint(origin);
	element->setPos(pos);
	const auto copy = element->mirrorItem();
	if (!element->getIsMirrorSelected() && !element->mirrorId().isEmpty() && copy) {
		copy->moveMirrorItem();
	}
}

// The same id as DragScale and DragTableScale, so the id alone does not tell which class a command
// is.
int DragLineScale::id() const {
	return Id::DragScale;
}

} // namespace Graphics::Item::Command
