/*
 * Writes the text of bar codes and two-dimensional codes on undo and redo, and then their
 * rectangles. Both commands share one template that differs by the element class it casts to: redo
 * gives the codes one new text, undo gives them their own old ones. The item, text and rectangle
 * lists are matched by index.
 */
#include "Graphics/Item/Command/command_code_content.h"

#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_qrcode.h"

namespace Graphics::Item::Command {
namespace {

// The code's data, then the recorded rectangle on every element.
template <typename Code>
void Apply(
		const QList<ElementPtr> &items,
		const QList<QString> &texts,
		const QString &text,
		const QList<QRectF> &rects,
		bool redo) {
	for (auto i = 0; i != items.size(); ++i) {
		const auto element = items[i].data();
		// An element that is gone is passed over but keeps its index, so the texts and rectangles
		// of those after it still match.
		if (!element) {
			continue;
		}
		if (const auto code = dynamic_cast<Code*>(element)) {
			if (redo) {
				code->setText(text);
			} else if (i < texts.size()) {
				code->setText(texts[i]);
			}
		}
		// This stands outside the cast, so an element of another class is resized too. It follows
		// setText so that the recorded rectangle has the last word; a list that is too short
		// leaves the remaining rectangles as they are.
		if (i < rects.size()) {
			element->setRect(rects[i], true);
		}
	}
}

} // namespace

BarCodeContent::BarCodeContent(
	const ContentState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: Content(state, Text(Id::BarCodeContent), scene, std::move(callback), parent) {
}

void BarCodeContent::undo() {
	Apply<Graphics::Item::BarCode>(_items, _state.oldTexts, QString(), _state.oldRects, false);
	Base::undo();
}

void BarCodeContent::redo() {
	Apply<Graphics::Item::BarCode>(_items, {}, _state.newText, _state.newRects, true);
	Base::redo();
}

int BarCodeContent::id() const {
	return Id::BarCodeContent;
}

QrCodeContent::QrCodeContent(
	const ContentState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: Content(state, Text(Id::QrCodeContent), scene, std::move(callback), parent) {
}

void QrCodeContent::undo() {
	Apply<Graphics::Item::QrCode>(_items, _state.oldTexts, QString(), _state.oldRects, false);
	Base::undo();
}

void QrCodeContent::redo() {
	Apply<Graphics::Item::QrCode>(_items, {}, _state.newText, _state.newRects, true);
	Base::redo();
}

int QrCodeContent::id() const {
	return Id::QrCodeContent;
}

} // namespace Graphics::Item::Command
