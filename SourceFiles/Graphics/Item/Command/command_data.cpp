/*
 * Switches the serial numbering of elements between its old and new values. The constructor pairs
 * guarded pointers with the recorded values, and undo and redo both go through apply, which writes
 * one side and has the element rebuild its text.
 */
#include "Graphics/Item/Command/command_data.h"

#include "Graphics/Item/item_excel.h"

namespace Graphics::Item::Command {

SerialNumber::SerialNumber(
	const QList<ItemParm> &items,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: Base(text, scene, std::move(callback), parent) {
	_records.reserve(items.size());
	for (const auto &item : items) {
		_records.push_back({ ElementPtr(item.item), item.parms });
	}
}

SerialNumber::SerialNumber(
	const QList<ItemParm> &items,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: SerialNumber(items, Text(Id::SerialNumber), scene, std::move(callback), parent) {
}

void SerialNumber::apply(bool redo) {
	for (const auto &record : _records) {
		// The cast gives null both for an element that is gone and for one that is no Excel, so
		// both are skipped.
		const auto element = dynamic_cast<Graphics::Item::Excel*>(record.item.data());
		if (!element) {
			continue;
		}
		const auto &parms = record.parms;
		element->setStart(redo ? parms.newStart : parms.oldStart);
		element->setIncrement(redo ? parms.newIncrement : parms.oldIncrement);
		element->serialNoPrefix = redo ? parms.newPrefix : parms.oldPrefix;
		element->serialNoSuffix = redo ? parms.newSuffix : parms.oldSuffix;
		element->setNumberLength(redo ? parms.newLength : parms.oldLength);
		// Must come after the five values above, since the shown number is made anew from them.
		element->updateSerialNumberText();
	}
}

void SerialNumber::undo() {
	apply(false);
	Base::undo();
}

void SerialNumber::redo() {
	// The early return leaves out Base::redo as well, so that call is made from the second redo
	// on.
	if (!_firstRedo) {
		_firstRedo = true;
		return;
	}
	apply(true);
	Base::redo();
}

int SerialNumber::id() const {
	return Id::SerialNumber;
}

void SerialNumber::updateMirrorItem(const MirrorMap &map) {
	for (auto &record : _records) {
		Remap(record.item, map);
	}
}

QList<QGraphicsItem*> SerialNumber::getItems() const {
	auto result = QList<QGraphicsItem*>();
	result.reserve(_records.size());
	for (const auto &record : _records) {
		// An element that is gone leaves a null entry in the list, so callers must check for it.
		result.push_back(record.item.data());
	}
	return result;
}

} // namespace Graphics::Item::Command
