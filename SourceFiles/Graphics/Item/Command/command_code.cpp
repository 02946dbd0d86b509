/*
 * Undoes and redoes changes to bar codes and two-dimensional codes: text position, symbology,
 * format and error-correction level. Undo and redo choose a side with a bool, write that side's
 * values to the elements through the inherited forEach or setValues, and then call the base
 * method. For symbology and format, a code bound to a spreadsheet also brings in the selection of
 * the same side. No redo is skipped here, so the one that runs when QUndoStack takes the command
 * writes the new values as well.
 */
#include "Graphics/Item/Command/command_code.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/Command/command_selection.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_qrcode.h"

namespace Graphics::Item::Command {
namespace {

using BarCodeElement = Graphics::Item::BarCode;
using QrCodeElement = Graphics::Item::QrCode;

// Adapts the stored int to the setter's enum, for both directions. The cast checks no range, so
// the levels recorded in the state must already be values of that enum.
void SetErrLevel(QrCodeElement *code, int level) {
	code->setErrLevel(Graphics::Item::QrcodeErrLevel(level));
}

} // namespace

void BarCodeTextPos::apply(bool redo) {
	forEach<BarCodeElement>([&](BarCodeElement *code, const BarCodeTextPosState &state) {
		// On undo the text position goes first and the recorded geometry last, so the old
		// rectangle and position override any change of geometry made by setTextPos.
		code->setTextPos(redo ? state.newTextPos : state.oldTextPos);
		if (!redo) {
			code->setRect(state.oldRect, true);
			code->setPos(state.oldPos);
		}
	});
}

void BarCodeTextPos::undo() {
	apply(false);
	Base::undo();
}

void BarCodeTextPos::redo() {
	apply(true);
	Base::redo();
}

BarCodeType::BarCodeType(
	const QList<BarCodeTypeState> &states,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	std::shared_ptr<Data::DataExcelSelected> before,
	std::shared_ptr<Data::DataExcelSelected> after,
	Callback callback,
	Base *parent)
: StateCommand(states, text, scene, std::move(callback), parent)
, _before(std::move(before))
, _after(std::move(after)) {
}

BarCodeType::BarCodeType(
	const QList<BarCodeTypeState> &states,
	gsl::not_null<Graphics::Scene*> scene,
	std::shared_ptr<Data::DataExcelSelected> before,
	std::shared_ptr<Data::DataExcelSelected> after,
	Callback callback,
	Base *parent)
: BarCodeType(
	states,
	Text(Id::BarCodeType),
	scene,
	std::move(before),
	std::move(after),
	std::move(callback),
	parent) {
}

// The side is chosen once for the whole list, but the selection is put in again for each bound
// code: with five codes, two of them bound, it is put in twice. If none is bound, this method
// leaves the scene's selection alone.
void BarCodeType::apply(bool redo) {
	const auto &selection = redo ? _after : _before;
	forEach<BarCodeElement>([&](BarCodeElement *code, const BarCodeTypeState &state) {
		// The selection goes in before the bound element's own update.
		if (code->isMatchExcel()) {
			PutExcelSelected(scene(), selection);
		}
		code->setCodeType(redo ? state.newType : state.oldType);
	});
}

void BarCodeType::undo() {
	apply(false);
	Base::undo();
}

void BarCodeType::redo() {
	apply(true);
	Base::redo();
}

int BarCodeType::id() const {
	return Id::BarCodeType;
}

QrCodeFormat::QrCodeFormat(
	const QrCodeFormatState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	std::shared_ptr<Data::DataExcelSelected> before,
	std::shared_ptr<Data::DataExcelSelected> after,
	Callback callback,
	Base *parent)
: FormatCommand(state, text, scene, std::move(callback), parent)
, _before(std::move(before))
, _after(std::move(after)) {
}

QrCodeFormat::QrCodeFormat(
	const QrCodeFormatState &state,
	gsl::not_null<Graphics::Scene*> scene,
	std::shared_ptr<Data::DataExcelSelected> before,
	std::shared_ptr<Data::DataExcelSelected> after,
	Callback callback,
	Base *parent)
: QrCodeFormat(
	state,
	Text(Id::QrCodeFormat),
	scene,
	std::move(before),
	std::move(after),
	std::move(callback),
	parent) {
}

// Follows the same order as BarCodeType::apply, with the values coming from setValues as plain
// ints that are cast to the format enum unchecked.
void QrCodeFormat::apply(bool redo) const {
	const auto &selection = redo ? _after : _before;
	setValues<QrCodeElement>(redo, [&](QrCodeElement *code, int format) {
		// The selection goes in before the bound element's own update.
		if (code->isMatchExcel()) {
			PutExcelSelected(scene(), selection);
		}
		code->setFormat(Graphics::Item::QrcodeFormat(format));
	});
}

void QrCodeFormat::undo() {
	apply(false);
	Base::undo();
}

void QrCodeFormat::redo() {
	apply(true);
	Base::redo();
}

// The base gets a list of old levels but a single new one: codes that had levels 0 and 2 can both
// go to 3, and undo needs the list, in the order of the items, to tell them apart again.
QrCodeErrLevel::QrCodeErrLevel(
	const QrCodeErrLevelState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ValueListCommand(
	state.items,
	state.oldLevels,
	state.newLevel,
	text,
	scene,
	std::move(callback),
	parent) {
}

QrCodeErrLevel::QrCodeErrLevel(
	const QrCodeErrLevelState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: QrCodeErrLevel(state, Text(Id::QrCodeErrLevel), scene, std::move(callback), parent) {
}

void QrCodeErrLevel::undo() {
	setValues<QrCodeElement>(false, SetErrLevel);
	Base::undo();
}

void QrCodeErrLevel::redo() {
	setValues<QrCodeElement>(true, SetErrLevel);
	Base::redo();
}

int QrCodeErrLevel::id() const {
	return Id::QrCodeErrLevel;
}

} // namespace Graphics::Item::Command
