/*
 * Exchanges elements of a scene for others and back, and adds or removes their mirror copies.
 * ExchangeRecords keeps the old and new side of an exchange and holds the elements while they are
 * out of the scene; ChangeType and ImportExcel use it to take one side out and put the other back
 * with the matching spreadsheet path, selection and row. The first redo of these two changes no
 * element and just notes who is outside, so the exchange must be done before the push. Mirror does
 * its work from the first redo on, and when it makes new copies it points the commands of the undo
 * stack at them.
 */
#include "Graphics/Item/Command/command_exchange.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"

#include <algorithm>
#include <utility>

namespace Graphics::Item::Command {

ExchangeRecords::ExchangeRecords(
		const QList<ExchangeItem> &oldItems,
		const QList<ExchangeItem> &newItems) {
	for (const auto &item : oldItems) {
		_old.push_back({ ElementPtr(item.item), item.removed });
		// Both sides are held for the life of the command, whichever is in the scene now; the
		// destructor gives back each of these holds with Release.
		Hold(_old.back().item);
	}
	for (const auto &item : newItems) {
		_new.push_back({ ElementPtr(item.item), item.removed });
		Hold(_new.back().item);
	}
}

ExchangeRecords::~ExchangeRecords() {
	// An element another command or the scene still needs stays.
	for (const auto list : { &_new, &_old }) {
		for (const auto &record : *list) {
			Release(record.item);
		}
	}
}

QList<ExchangeRecords::Record> &ExchangeRecords::side(bool newSide) {
	return newSide ? _new : _old;
}

const QList<ExchangeRecords::Record> &ExchangeRecords::side(
		bool newSide) const {
	return newSide ? _new : _old;
}

// Elements already out of the scene, or gone, are not passed on, so a repeated call gives the
// scene an empty list. The marks are refreshed last because they are read from the scene the
// elements are in.
void ExchangeRecords::takeOut(Graphics::Scene *scene, bool newSide) {
	auto list = QList<QGraphicsItem*>();
	for (const auto &record : side(newSide)) {
		if (record.item && record.item->scene()) {
			list.push_back(record.item.data());
		}
	}
	scene->doDeleteNewItem(list);
	mark(newSide);
}

QList<QGraphicsItem*> ExchangeRecords::outside(bool newSide) const {
	auto result = QList<QGraphicsItem*>();
	for (const auto &record : side(newSide)) {
		if (record.item && !record.item->scene()) {
			result.push_back(record.item.data());
		}
	}
	return result;
}

void ExchangeRecords::putBack(
		Graphics::Scene *scene,
		bool newSide,
		const QString &excelPath,
		const std::shared_ptr<Data::DataExcelSelected> &selection,
		int rowIndex,
		bool bind) {
	// The list has to be made before the call, while scene() still tells which elements are
	// outside. Binding is asked for by the caller or forced by a bound element in the list.
	const auto list = outside(newSide);
	scene->doAddOldItem(
		list,
		excelPath,
		selection,
		rowIndex,
		bind || ContainsBound(list));
	mark(newSide);
}

void ExchangeRecords::mark(bool newSide) {
	for (auto &record : side(newSide)) {
		// The flag follows where the element really is, not what was asked: one that the scene did
		// not take back stays marked as removed. An element that is gone counts as not removed.
		record.removed = record.item && !record.item->scene();
	}
}

void ExchangeRecords::remap(const MirrorMap &map) {
	for (const auto list : { &_new, &_old }) {
		for (auto &record : *list) {
			// These entries were passed to Hold, so they take RemapHeld rather than the plain
			// Remap used for lists that hold nothing.
			RemapHeld(record.item, map);
		}
	}
}

bool ExchangeRecords::contains(bool newSide, const QGraphicsItem *item) const {
	const auto &list = side(newSide);
	// A null item is answered with false before the search, and records that are gone are skipped.
	// Both sides are compared as QGraphicsItem pointers, since the address of a base subobject can
	// differ from that of the element.
	return item && std::any_of(list.begin(), list.end(), [&](const Record &record) {
		return record.item && static_cast<const QGraphicsItem*>(record.item.data()) == item;
	});
}

bool ExchangeRecords::removed(bool newSide, int index) const {
	const auto &list = side(newSide);
	// An index outside the list answers false, like an element that is not removed.
	return (index >= 0 && index < list.size()) && list[index].removed;
}

namespace {

[[nodiscard]] QList<ElementPtr> Elements(const QList<ExchangeItem> &items) {
	auto result = QList<ElementPtr>();
	for (const auto &item : items) {
		result.push_back(ElementPtr(item.item));
	}
	return result;
}

} // namespace

ChangeType::ChangeType(
	gsl::not_null<Graphics::Scene*> scene,
	const QList<Item> &oldItems,
	const QList<Item> &newItems,
	const QString &text,
	QString excelPath,
	std::shared_ptr<Data::DataExcelSelected> selectionBefore,
	std::shared_ptr<Data::DataExcelSelected> selectionAfter,
	int rowIndex,
	Callback callback,
	Base *parent)
: Base(text, scene, std::move(callback), parent)
, _records(oldItems, newItems)
, _excelPath(std::move(excelPath))
, _selectionBefore(std::move(selectionBefore))
, _selectionAfter(std::move(selectionAfter))
, _rowIndex(rowIndex)
, _oldItems(Elements(oldItems))
, _newItems(Elements(newItems)) {
}

ChangeType::ChangeType(
	gsl::not_null<Graphics::Scene*> scene,
	const QList<Item> &oldItems,
	const QList<Item> &newItems,
	QString excelPath,
	std::shared_ptr<Data::DataExcelSelected> selectionBefore,
	std::shared_ptr<Data::DataExcelSelected> selectionAfter,
	int rowIndex,
	Callback callback,
	Base *parent)
: ChangeType(
	scene,
	oldItems,
	newItems,
	Text(Id::ChangeType),
	std::move(excelPath),
	std::move(selectionBefore),
	std::move(selectionAfter),
	rowIndex,
	std::move(callback),
	parent) {
}

void ChangeType::undo() {
	// Tells getItems which side to return: 0 for the old elements, 1 for the new ones.
	_lastAction = 0;
	_records.takeOut(scene(), true);
	_records.putBack(
		scene(),
		false,
		_excelPath,
		_selectionBefore,
		_rowIndex,
		false);
	Base::undo();
}

void ChangeType::redo() {
	if (!_firstRedo) {
		// The scene has exchanged the elements: the old ones out of it are
		// the command's from now on.
		_firstRedo = true;
		_records.mark(false);
		_records.mark(true);
		return;
	}
	_lastAction = 1;
	// The new side goes in before the old one comes out, the reverse of undo. The row is the one
	// the scene has at this moment, read before anything is added, while undo uses the recorded
	// one.
	_records.putBack(
		scene(),
		true,
		_excelPath,
		_selectionAfter,
		scene()->lastExcelRowIndex(),
		false);
	_records.takeOut(scene(), false);
	Base::redo();
}

int ChangeType::id() const {
	return Id::ChangeType;
}

void ChangeType::updateMirrorItem(const MirrorMap &map) {
	_records.remap(map);
	// The two plain lists are separate from the records and feed getItems, so they must be
	// remapped too or they would keep pointing at replaced copies.
	Remap(_newItems, map);
	Remap(_oldItems, map);
}

QList<QGraphicsItem*> ChangeType::getItems() const {
	return ItemsOf((_lastAction == 1) ? _newItems : _oldItems);
}

bool ChangeType::removed(bool newSide, int index) const {
	return _records.removed(newSide, index);
}

ImportExcel::ImportExcel(
	gsl::not_null<Graphics::Scene*> scene,
	const QList<Item> &oldItems,
	const QList<Item> &newItems,
	const QString &text,
	QString excelPathBefore,
	std::shared_ptr<Data::DataExcelSelected> selectionBefore,
	int rowIndexBefore,
	QString excelPathAfter,
	std::shared_ptr<Data::DataExcelSelected> selectionAfter,
	QList<QGraphicsItem*> selectAfterUndo,
	Callback callback,
	Base *parent)
: Base(text, scene, std::move(callback), parent)
, _records(oldItems, newItems)
, _excelPathBefore(std::move(excelPathBefore))
, _selectionBefore(std::move(selectionBefore))
, _rowIndexBefore(rowIndexBefore)
, _excelPathAfter(std::move(excelPathAfter))
, _selectionAfter(std::move(selectionAfter))
, _selectAfterUndo(Guard(selectAfterUndo)) {
	// After a redo the first new element stands for the whole import; an import that made none
	// falls back to the undo list.
	_selectAfterRedo = newItems.isEmpty()
		? _selectAfterUndo
		: QList<ElementPtr>{ ElementPtr(newItems.front().item) };
}

ImportExcel::ImportExcel(
	gsl::not_null<Graphics::Scene*> scene,
	const QList<Item> &oldItems,
	const QList<Item> &newItems,
	QString excelPathBefore,
	std::shared_ptr<Data::DataExcelSelected> selectionBefore,
	int rowIndexBefore,
	QString excelPathAfter,
	std::shared_ptr<Data::DataExcelSelected> selectionAfter,
	QList<QGraphicsItem*> selectAfterUndo,
	Callback callback,
	Base *parent)
: ImportExcel(
	scene,
	oldItems,
	newItems,
	Text(Id::ImportExcel),
	std::move(excelPathBefore),
	std::move(selectionBefore),
	rowIndexBefore,
	std::move(excelPathAfter),
	std::move(selectionAfter),
	std::move(selectAfterUndo),
	std::move(callback),
	parent) {
}

// With either selection missing there is no change to report. If the first row was data before and
// is a header after, the result is true, and undo and redo then ask for binding.
bool ImportExcel::headerChanged() const {
	return _selectionBefore
		&& _selectionAfter
		&& (_selectionBefore->firstRowAsHeader
			!= _selectionAfter->firstRowAsHeader);
}

QSizeF ImportExcel::CommittedFrame(const Graphics::Item::Base *item) {
	if (const auto code = qobject_cast<const QrCode*>(item)) {
		return code->committedFrame();
	} else if (const auto bar = qobject_cast<const BarCode*>(item)) {
		// Only the width counts for a bar code; the height of 1 keeps the size from being empty. A
		// width of 120 gives 120 by 1, which restoreKept applies, while a width of 0 gives an
		// empty size, which it skips.
		return QSizeF(bar->committedWidth(), 1.);
	}
	// The default QSizeF is empty, which restoreKept takes as no frame to restore.
	return QSizeF();
}

QSizeF ImportExcel::AskedFrame(const Graphics::Item::Base *item) {
	if (const auto code = qobject_cast<const QrCode*>(item)) {
		return code->askedFrame();
	} else if (const auto bar = qobject_cast<const BarCode*>(item)) {
		return QSizeF(bar->askedWidth(), 1.);
	}
	return QSizeF();
}

double ImportExcel::CommittedDots(const Graphics::Item::Base *item) {
	const auto code = qobject_cast<const QrCode*>(item);
	// Elements other than QrCode have no dots, and 0 stands for that.
	return code ? code->stepCommittedDots() : 0.;
}

double ImportExcel::AskedDots(const Graphics::Item::Base *item) {
	const auto code = qobject_cast<const QrCode*>(item);
	return code ? code->stepAskedDots() : 0.;
}

void ImportExcel::setBinding(Binding binding) {
	// The guarded list runs parallel to the kept entries of the binding, index for index, and
	// restoreKept relies on that. It is filled before the move, which may leave the argument
	// empty.
	_kept.clear();
	for (const auto &kept : binding.kept) {
		_kept.push_back(ElementPtr(kept.item));
	}
	_binding = std::move(binding);
}

void ImportExcel::restoreKept(bool after) {
	if (!_binding) {
		return;
	}
	auto items = QList<QGraphicsItem*>();
	for (auto i = 0; i != _kept.size(); ++i) {
		const auto element = _kept[i].data();
		// Added before the checks below, so the list passed to the geometry has one entry per kept
		// element, in order, with null for one that is gone.
		items.push_back(element);
		const auto bindable = dynamic_cast<Graphics::Item::Excel*>(element);
		// An element that is gone, unbindable, or in another scene or none gets no text, frame or
		// position here.
		if (!bindable || bindable->scene() != scene()) {
			continue;
		}
		const auto &kept = _binding->kept[i];
		const auto &text = after ? kept.textAfter : kept.textBefore;
		// Text, frame and position are set in this order, so a later step overrides what an
		// earlier one did to the layout. Equal texts are not set again.
		if (bindable->text() != text) {
			bindable->setText(text);
		}
		const auto frame = after ? kept.frameAfter : kept.frameBefore;
		if (!frame.isEmpty()) {
			if (const auto code = qobject_cast<QrCode*>(bindable)) {
				code->restoreFrame(
					frame,
					after ? kept.dotsAfter : kept.dotsBefore);
			} else if (const auto bar = qobject_cast<BarCode*>(bindable)) {
				bar->restoreWidth(frame.width());
			}
		}
		const auto pos = after ? kept.posAfter : kept.posBefore;
		// A locked element is not moved by this step, whatever position was recorded.
		if (bindable->pos() != pos && !bindable->isLocked()) {
			bindable->setPos(pos);
		}
	}
	// The recorded geometry comes after the whole loop and so has the last word over the steps
	// above.
	_binding->geometry.restore(items, after);
}

void ImportExcel::undo() {
	_lastAction = 0;
	const auto switched = _binding
		&& (_binding->documentBefore != _binding->documentAfter);
	// Without a document from before, the scene keeps the one it has, and the switch alone does
	// not ask for binding below. The document is set before putBack so that elements bound there
	// meet the document of their own side.
	if (switched && _binding->documentBefore) {
		scene()->setExcelDoc(_binding->documentBefore);
	}
	_records.takeOut(scene(), true);
	_records.putBack(
		scene(),
		false,
		_excelPathBefore,
		_selectionBefore,
		_rowIndexBefore,
		headerChanged() || (switched && _binding->documentBefore));
	// Comes after the exchange, so that the recorded texts and frames replace what binding may
	// have written to the kept elements.
	restoreKept(false);
	Base::undo();
}

void ImportExcel::redo() {
	if (!_firstRedo) {
		_firstRedo = true;
		// The import has already been carried out at this point; only the removed flags are
		// brought up to date.
		_records.mark(false);
		_records.mark(true);
		return;
	}
	_lastAction = 1;
	const auto switched = _binding
		&& (_binding->documentBefore != _binding->documentAfter);
	if (switched) {
		scene()->setExcelDoc(_binding->documentAfter);
	}
	// With a binding the row recorded for the import is used; otherwise it is the row the scene
	// has now. Here a switch of documents always asks for binding, unlike in undo.
	_records.putBack(
		scene(),
		true,
		_excelPathAfter,
		_selectionAfter,
		_binding ? _binding->rowIndexAfter : scene()->lastExcelRowIndex(),
		headerChanged() || switched);
	_records.takeOut(scene(), false);
	restoreKept(true);
	Base::redo();
}

int ImportExcel::id() const {
	return Id::ImportExcel;
}

void ImportExcel::updateMirrorItem(const MirrorMap &map) {
	_records.remap(map);
	// Only the guarded list changes; the entries of the binding keep their values and are still
	// found by the same index.
	Remap(_kept, map);
	Remap(_selectAfterUndo, map);
	Remap(_selectAfterRedo, map);
}

QList<QGraphicsItem*> ImportExcel::getItems() const {
	return ItemsOf((_lastAction == 1) ? _selectAfterRedo : _selectAfterUndo);
}

bool ImportExcel::made(const QGraphicsItem *item) const {
	// Asks the new side alone, so an element that the import replaced answers false.
	return _records.contains(true, item);
}

bool ImportExcel::removed(bool newSide, int index) const {
	return _records.removed(newSide, index);
}

Mirror::Mirror(
	gsl::not_null<Graphics::Scene*> scene,
	const QList<Graphics::Item::Base*> &elements,
	std::shared_ptr<Data::DataExcelSelected> selection,
	bool removeMode,
	Callback callback)
: Base(Text(Id::Mirror), scene, std::move(callback))
, _removeMode(removeMode)
, _selection(std::move(selection)) {
	for (const auto element : elements) {
		_elements.push_back(ElementPtr(element));
	}
}

Mirror::~Mirror() {
	freeHeld();
}

void Mirror::freeHeld() {
	// The list is emptied before the first Release runs, so nothing that happens during the loop
	// can find a half-released list, and a second call has nothing to do.
	for (const auto &copy : std::exchange(_held, {})) {
		Release(copy);
	}
}

void Mirror::remove() {
	// Filled anew below with element id to copy id; the next add uses it to tell which removed
	// copy a new one replaces.
	_removedCopies.clear();
	for (const auto &element : _elements) {
		if (!element) {
			continue;
		}
		const auto copy = element->mirrorItem();
		if (!element->mirrorId().isEmpty() && copy) {
			if (const auto holder = copy->scene()) {
				// After removeItem the scene no longer owns the copy, so it is held by this
				// command until add replaces it or the command is destroyed.
				holder->removeItem(copy);
			}
			_removedCopies.insert(element->elementId(), copy->elementId());
			_held.push_back(ElementPtr(copy));
			Hold(_held.back());
		}
		// Undoing an add that replaced a copy held out of the scene: the
		// command holding it now holds this copy, which stays the
		// element's partner under the mirror id the element had.
		const auto i = _removeMode
			? _before.cend()
			: _before.constFind(element->elementId());
		if (copy && i != _before.cend() && i->heldCopy) {
			element->setMirrorId(i->mirrorId);
			copy->setMirrorId(i->mirrorId);
			continue;
		}
		// Both ends of the link are cleared on the element, so a later add finds no old copy on it
		// and relies on the ids noted above.
		element->setMirrorId(QString());
		element->setMirrorItem(nullptr);
	}
}

// Makes a copy for each living element and leads the undo stack from old copies to new ones. If
// copy c1 was removed and c2 is made now, the map gets c1 to c2, the commands that pointed at c1
// are moved to c2, and then c1 is released. That order matters: freed earlier, c1 would read as
// null in those commands and could not be matched.
void Mirror::add() {
	auto map = MirrorMap();
	// A copy an element still has is replaced too, and freed once the
	// stack points at its replacement.
	auto stale = QList<ElementPtr>();
	_before.clear();
	for (const auto &element : _elements) {
		if (!element) {
			continue;
		}
		// The old copy and the mirror id are read before addMirrorItem, which gives the element a
		// new partner. The flag is true just for a copy that exists outside a scene, and remove
		// reads it when this add is undone.
		const auto old = ElementPtr(element->mirrorItem());
		_before.insert(
			element->elementId(),
			{ element->mirrorId(), old && !old->scene() });
		if (old) {
			stale.push_back(old);
		}
		const auto copy = scene()->addMirrorItem(element.data());
		if (!copy) {
			// The old copy is already on the stale list and will be deleted below, so the element
			// must not keep pointing at it.
			if (old) {
				element->setMirrorItem(nullptr);
			}
			continue;
		}
		const auto i = _removedCopies.constFind(element->elementId());
		if (i != _removedCopies.cend()) {
			map.insert(i.value(), copy);
			// The copy made anew stands where the removed one stood: it
			// has its alignments, not its source's.
			const auto made = dynamic_cast<Graphics::Item::Excel*>(copy);
			for (const auto &held : _held) {
				const auto was = dynamic_cast<Graphics::Item::Excel*>(held.data());
				// The held copy is found by its old id, because the new one has an id of its own.
				if (made && was && was->elementId() == i.value()) {
					made->horizontalAlign = was->horizontalAlign;
					made->verticalAlign = was->verticalAlign;
				}
			}
		}
		if (old) {
			map.insert(old->elementId(), copy);
			// A copy held out of the scene comes back as this one: the
			// same for its alignments.
			const auto made = dynamic_cast<Graphics::Item::Excel*>(copy);
			const auto was = dynamic_cast<Graphics::Item::Excel*>(old.data());
			// A copy that is still in a scene does not pass on its alignments; the new one keeps
			// those it was made with.
			if (made && was && !was->scene()) {
				made->horizontalAlign = was->horizontalAlign;
				made->verticalAlign = was->verticalAlign;
			}
		}
	}
	if (const auto view = scene()->view()) {
		// The stack is reached through the view, so a scene without one gets no remapping.
		UpdateMirrorItems(view->undoStack(), map);
	}
	for (const auto &old : stale) {
		// The guard reads null if the copy is already gone, and deleting null does nothing.
		delete old.data();
	}
	// Every command now points at the new copies; a copy that got no
	// replacement reads as null wherever it was held.
	freeHeld();
}

void Mirror::undo() {
	// Undoing a removal makes new copies instead of returning the held ones, hence the remapping
	// in add.
	if (_removeMode) {
		add();
	} else {
		remove();
	}
	Base::undo();
}

void Mirror::redo() {
	if (_removeMode) {
		remove();
	} else {
		add();
	}
	Base::redo();
}

int Mirror::id() const {
	return Id::Mirror;
}

void Mirror::updateMirrorItem(const MirrorMap &map) {
	// The held copies are left out: add looks them up by their old ids and then releases them.
	Remap(_elements, map);
}

QList<QGraphicsItem*> Mirror::getItems() const {
	return ItemsOf(_elements);
}

int Mirror::heldCopies() const {
	// Counts the copies that still exist; entries whose copy was destroyed elsewhere stay in the
	// list but are not counted.
	return int(std::count_if(_held.begin(), _held.end(), [](const ElementPtr &copy) {
		return !copy.isNull();
	}));
}

} // namespace Graphics::Item::Command
