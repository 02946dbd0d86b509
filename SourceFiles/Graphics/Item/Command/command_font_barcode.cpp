/*
 * Puts font settings back and forth on barcode elements: family, pixel size, italic, bold,
 * underline and alignment. The undo and redo methods share one shape: forEach hands the callback
 * an element and a recorded state, the callback passes the old or the new value to the element's
 * setter, and the Base method runs last, when the elements already hold their values.
 */
#include "Graphics/Item/Command/command_font.h"

#include "Graphics/Item/item_barcode.h"

namespace Graphics::Item::Command {
namespace {

using BarCodeElement = Graphics::Item::BarCode;

} // namespace

void BarCodeFontFamily::undo() {
	// The old family comes with the state, not from one field of the command, so elements that
	// differed before the change can get different families back.
	forEach<BarCodeElement>([](BarCodeElement *code, const FontFamilyState &state) {
		code->setFamily(state.oldFamily, true);
	});
	Base::undo();
}

void BarCodeFontFamily::redo() {
	// Nothing is read from the element here, so the first redo and later ones do the same work.
	forEach<BarCodeElement>([](BarCodeElement *code, const FontFamilyState &state) {
		code->setFamily(state.newFamily, true);
	});
	Base::redo();
}

void BarCodeFontSize::undo() {
	forEach<BarCodeElement>([](BarCodeElement *code, const FontSizeState &state) {
		code->setPixelSize(state.oldSize);
	});
	Base::undo();
}

void BarCodeFontSize::redo() {
	forEach<BarCodeElement>([](BarCodeElement *code, const FontSizeState &state) {
		code->setPixelSize(state.newSize);
	});
	Base::redo();
}

void BarCodeFontItalic::undo() {
	forEach<BarCodeElement>([](BarCodeElement *code, const FontItalicState &state) {
		code->setItalic(state.oldValue);
	});
	Base::undo();
}

void BarCodeFontItalic::redo() {
	forEach<BarCodeElement>([](BarCodeElement *code, const FontItalicState &state) {
		code->setItalic(state.newValue);
	});
	Base::redo();
}

void BarCodeFontBold::undo() {
	forEach<BarCodeElement>([](BarCodeElement *code, const FontBoldState &state) {
		code->setBold(state.oldValue);
	});
	Base::undo();
}

void BarCodeFontBold::redo() {
	forEach<BarCodeElement>([](BarCodeElement *code, const FontBoldState &state) {
		code->setBold(state.newValue);
	});
	Base::redo();
}

void BarCodeFontUnderline::undo() {
	forEach<BarCodeElement>([](BarCodeElement *code, const FontUnderlineState &state) {
		code->setUnderline(state.oldValue);
	});
	Base::undo();
}

void BarCodeFontUnderline::redo() {
	forEach<BarCodeElement>([](BarCodeElement *code, const FontUnderlineState &state) {
		code->setUnderline(state.newValue);
	});
	Base::redo();
}

void BarCodeFontAlign::undo() {
	// A barcode takes its alignment through its own setter, setBarCodeAlignType().
	forEach<BarCodeElement>([](BarCodeElement *code, const FontAlignState &state) {
		code->setBarCodeAlignType(state.oldAlignment);
	});
	Base::undo();
}

void BarCodeFontAlign::redo() {
	forEach<BarCodeElement>([](BarCodeElement *code, const FontAlignState &state) {
		code->setBarCodeAlignType(state.newAlignment);
	});
	Base::redo();
}

} // namespace Graphics::Item::Command
