/*
 * Switches an RFID element between its old and new data type, storage area and text. undo() and
 * redo() both go through apply(), which picks the side to set, and then call the base class even
 * when the element is gone. The element is reached only through the guarded pointer of
 * ElementCommand.
 */
#include "Graphics/Item/Command/command_rfid.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/Command/command_selection.h"
#include "Graphics/Item/item_rfid.h"

namespace Graphics::Item::Command {

RfidProperty::RfidProperty(
	const RfidPropertyState &state,
	gsl::not_null<Graphics::Scene*> scene,
	std::shared_ptr<Data::DataExcelSelected> oldExcelSelected,
	std::shared_ptr<Data::DataExcelSelected> newExcelSelected,
	Callback callback,
	Base *parent)
: RfidProperty(
	state,
	Text(Id::RfidProperty),
	scene,
	std::move(oldExcelSelected),
	std::move(newExcelSelected),
	std::move(callback),
	parent) {
}

RfidProperty::RfidProperty(
	const RfidPropertyState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	std::shared_ptr<Data::DataExcelSelected> oldExcelSelected,
	std::shared_ptr<Data::DataExcelSelected> newExcelSelected,
	Callback callback,
	Base *parent)
: ElementCommand(Guard(state.item), text, scene, std::move(callback), parent)
, _state(state)
, _oldExcelSelected(std::move(oldExcelSelected))
, _newExcelSelected(std::move(newExcelSelected)) {
	// The copied raw pointer would dangle once the element is destroyed, so it is dropped.
	_state.item = nullptr;
}

void RfidProperty::apply(bool redo) {
	const auto rfid = dynamic_cast<Graphics::Item::Rfid*>(element().data());
	if (!rfid) {
		return;
	}
	// Asked afresh at each step: an element not bound at this moment leaves the scene's selection
	// as it is.
	if (rfid->isMatchExcel()) {
		PutExcelSelected(scene(), redo ? _newExcelSelected : _oldExcelSelected);
	}
	rfid->setRfidDataType(redo ? _state.newDataType : _state.oldDataType);
	rfid->setRfidStorageArea(redo ? _state.newStorageArea : _state.oldStorageArea);
	rfid->setText(redo ? _state.newText : _state.oldText);
}

void RfidProperty::undo() {
	apply(false);
	Base::undo();
}

void RfidProperty::redo() {
	apply(true);
	Base::redo();
}

int RfidProperty::id() const {
	return Id::RfidProperty;
}

} // namespace Graphics::Item::Command
