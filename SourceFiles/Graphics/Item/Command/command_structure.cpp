/*
 * Undo commands that put elements into a scene or take them out, where the undo of one kind makes
 * the same scene call as the redo of the other. Constructors take a hold on the elements and
 * destructors release it. The scene has done its work by the time a command is made, so the first
 * redo just sets _firstRedo; later ones go through doAddOldItem or doDeleteNewItem. The Excel
 * path, selection and row index are kept to be handed to the scene when elements are added again.
 * Paste and Cut change the text and the id.
 */
#include "Graphics/Item/Command/command_structure.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/widgets/graphics_scene.h"

namespace Graphics::Item::Command {

Add::Add(
	gsl::not_null<Graphics::Scene*> scene,
	const QList<Item> &items,
	const QString &text,
	QString excelPath,
	std::shared_ptr<Data::DataExcelSelected> selection,
	int rowIndex,
	Callback callback,
	Base *parent)
: Base(text, scene, std::move(callback), parent)
, _excelPath(std::move(excelPath))
, _selection(std::move(selection))
, _rowIndex(rowIndex) {
	_records.reserve(items.size());
	for (const auto &item : items) {
		_records.push_back({ ElementPtr(item.item), item.removed });
		Hold(_records.back().item);
	}
}

Add::Add(
	gsl::not_null<Graphics::Scene*> scene,
	const QList<Item> &items,
	QString excelPath,
	std::shared_ptr<Data::DataExcelSelected> selection,
	int rowIndex,
	Callback callback,
	Base *parent)
: Add(
	scene,
	items,
	Text(Id::Add),
	std::move(excelPath),
	std::move(selection),
	rowIndex,
	std::move(callback),
	parent) {
}

Add::~Add() {
	// An element another command or the scene still needs stays.
	for (const auto &record : _records) {
		Release(record.item);
	}
}

void Add::undo() {
	auto list = QList<QGraphicsItem*>();
	for (const auto &record : _records) {
		// A record whose pointer has become null is skipped, so the scene gets live elements.
		if (record.item) {
			list.push_back(record.item.data());
		}
	}
	scene()->doDeleteNewItem(list);
	// Only an element out of every scene is the command's to free.
	for (auto &record : _records) {
		// The flag is read from where the element stands after the call: one still in a scene, or
		// a null pointer, counts as not removed.
		record.removed = record.item && !record.item->scene();
	}
	Base::undo();
}

void Add::redo() {
	// False means that no redo has run yet. This first run also skips Base::redo().
	if (!_firstRedo) {
		_firstRedo = true;
		return;
	}
	auto list = QList<QGraphicsItem*>();
	for (const auto &record : _records) {
		// An element that is already in a scene is left out, so it is not added twice.
		if (record.item && !record.item->scene()) {
			list.push_back(record.item.data());
		}
	}
	scene()->doAddOldItem(
		list,
		_excelPath,
		_selection,
		_rowIndex,
		ContainsBound(list));
	for (auto &record : _records) {
		// An element the scene did not take back stays marked as removed.
		record.removed = record.item && !record.item->scene();
	}
	Base::redo();
}

int Add::id() const {
	return Id::Add;
}

void Add::updateMirrorItem(const MirrorMap &map) {
	for (auto &record : _records) {
		RemapHeld(record.item, map);
	}
}

QList<QGraphicsItem*> Add::getItems() const {
	auto result = QList<QGraphicsItem*>();
	result.reserve(_records.size());
	for (const auto &record : _records) {
		// Null pointers keep their place in the list, so an index here matches the one removed()
		// takes.
		result.push_back(record.item.data());
	}
	return result;
}

bool Add::removed(int index) const {
	// An index out of range gives false instead of reading past the records.
	return (index >= 0 && index < _records.size())
		&& _records[index].removed;
}

Paste::Paste(
	gsl::not_null<Graphics::Scene*> scene,
	const QList<Item> &items,
	QString excelPath,
	std::shared_ptr<Data::DataExcelSelected> selection,
	int rowIndex,
	Callback callback,
	Base *parent)
: Add(
	scene,
	items,
	Text(Id::Paste),
	std::move(excelPath),
	std::move(selection),
	rowIndex,
	std::move(callback),
	parent) {
}

int Paste::id() const {
	return Id::Paste;
}

Delete::Delete(
	gsl::not_null<Graphics::Scene*> scene,
	const QList<QGraphicsItem*> &items,
	const QString &text,
	QString excelPath,
	std::shared_ptr<Data::DataExcelSelected> selection,
	int rowIndex,
	Callback callback,
	Base *parent)
: Base(text, scene, std::move(callback), parent)
, _items(Guard(items))
, _excelPath(std::move(excelPath))
, _selection(std::move(selection))
, _rowIndex(rowIndex) {
	for (const auto &item : _items) {
		Hold(item);
	}
}

Delete::Delete(
	gsl::not_null<Graphics::Scene*> scene,
	const QList<QGraphicsItem*> &items,
	QString excelPath,
	std::shared_ptr<Data::DataExcelSelected> selection,
	int rowIndex,
	Callback callback,
	Base *parent)
: Delete(
	scene,
	items,
	Text(Id::Delete),
	std::move(excelPath),
	std::move(selection),
	rowIndex,
	std::move(callback),
	parent) {
}

Delete::~Delete() {
	// An element another command or the scene still needs stays: a
	// removal pushed after this one was undone holds the same element.
	for (const auto &item : _items) {
		Release(item);
	}
}

void Delete::undo() {
	auto list = QList<QGraphicsItem*>();
	for (const auto &item : _items) {
		// The same element may have come back by another way; one that is in a scene is not added
		// again.
		if (item && !item->scene()) {
			list.push_back(item.data());
		}
	}
	scene()->doAddOldItem(
		list,
		_excelPath,
		_selection,
		_rowIndex,
		ContainsBound(list));
	Base::undo();
}

void Delete::redo() {
	// The elements were removed before the command was made, so the first run records that and
	// leaves the scene alone.
	if (!_firstRedo) {
		_firstRedo = true;
		return;
	}
	auto list = QList<QGraphicsItem*>();
	for (const auto &item : _items) {
		// Unlike the undo, this does not look at the scene of an element: every live one is passed
		// on.
		if (item) {
			list.push_back(item.data());
		}
	}
	scene()->doDeleteNewItem(list);
	Base::redo();
}

int Delete::id() const {
	return Id::Delete;
}

void Delete::updateMirrorItem(const MirrorMap &map) {
	RemapHeld(_items, map);
}

QList<QGraphicsItem*> Delete::getItems() const {
	return ItemsOf(_items);
}

Cut::Cut(
	gsl::not_null<Graphics::Scene*> scene,
	const QList<QGraphicsItem*> &items,
	QString excelPath,
	std::shared_ptr<Data::DataExcelSelected> selection,
	int rowIndex,
	Callback callback,
	Base *parent)
: Delete(
	scene,
	items,
	Text(Id::Cut),
	std::move(excelPath),
	std::move(selection),
	rowIndex,
	std::move(callback),
	parent) {
}

int Cut::id() const {
	return Id::Cut;
}

} // namespace Graphics::Item::Command
