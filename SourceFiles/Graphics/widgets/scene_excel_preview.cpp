// Showing one spreadsheet row, the preview scene's earlier elements and
// the two bound texts of a cable label.
#include "Graphics/widgets/graphics_scene.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/Command/command_bound_layout.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/widgets/graphics_scene_excel.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"
#include "gsl/gsl"

#include <cmath>
#include <utility>

namespace Graphics {
namespace {

// Writes the cells of one selected row into the scene's bound elements, manages the preview's
// bound elements, and switches the layout of two linked texts. setExcelPreviewSourceData stores
// the document and selection that the row methods read; without them, or with a position outside
// the selected rows, those methods do nothing. RowsHolding makes that check and ForEachRowText
// then matches columns to elements. Hidden elements stay in the scene until
// removeHiddenExcelPreviewItems restores or deletes them. Layout changes of the two texts go
// through a command pushed to the view, not through direct edits.
[[nodiscard]] bool Aligned(const Item::Excel *element) {
	return element->horizontalAlign != 0 || element->verticalAlign != 0;
}

// The mirror partner of a source element while it is in a scene.
[[nodiscard]] Item::Excel *LivePartner(const Item::Excel *element) {
	if (element->getIsMirrorSelected() || element->mirrorId().isEmpty()) {
		return nullptr;
	}
	const auto partner = dynamic_cast<Item::Excel*>(element->mirrorItem());
	return (partner && partner->scene()) ? partner : nullptr;
}

// Captures what the layout command needs to know about one text. A follower is recorded as not
// editable even when its own flag says otherwise.
[[nodiscard]] Item::Command::BoundTextLayout::Snapshot SnapshotOf(
		Item::Text *text) {
	auto result = Item::Command::BoundTextLayout::Snapshot();
	result.item = text;
	result.rotation = text->rotation();
	result.editable = text->isEditable() && !text->isBoundTextFollower();
	result.text = text->text();
	result.edited = text->isEdited();
	result.selected = text->isSelected();
	result.style = text->captureBoundStyle();
	return result;
}

// The selected rows of a scene showing a sheet, when the position is one of
// them.
[[nodiscard]] const std::vector<int> *RowsHolding(
		SceneExcelState &excel,
		int position) {
	if (!excel.selection || !excel.document) {
		return nullptr;
	}
	// The position counts within the selected rows, not within the sheet: with three selected
	// rows, 0 to 2 are accepted and 3 gives null.
	const auto &rows = SelectedRows(excel, excel.selection);
	return (position >= 0 && position < int(rows.size())) ? &rows : nullptr;
}

// Calls callback(element, text) for every bound element that has a text in
// the row, in the selection's column order.
template <typename Callback>
void ForEachRowText(
		SceneExcelState &excel,
		const std::vector<int> &rows,
		int position,
		Callback &&callback) {
	// Selection and document are dereferenced unchecked here, so callers must first get their rows
	// from RowsHolding. Several elements bound to one column each get their own call.
	const auto &selection = *excel.selection;
	for (const auto column : selection.columnOrder) {
		for (const auto &bound : excel.items) {
			const auto element = bound.data();
			if (!element || element->excelTextColumn != column) {
				continue;
			}
			const auto text = ExcelDisplayText(
				*excel.document,
				selection,
				rows,
				position,
				column,
				Core::GraphicsType(element->type()));
			if (text) {
				callback(element, *text);
			}
		}
	}
}

} // namespace

void Scene::previewExcelText(int position) {
	auto &excel = _impl->excel;
	const auto rows = RowsHolding(excel, position);
	if (!rows) {
		return;
	}
	// Stored before any text is set, and left alone when the position is rejected above.
	excel.rowIndex = position;
	// The flag is up while texts change and goes back to its previous value on every exit, so a
	// nested call doesn't clear it too early.
	const auto showing = gsl::finally([&, was = std::exchange(_impl->showingRow, true)] {
		_impl->showingRow = was;
	});
	auto collected = static_cast<Item::Excel*>(nullptr);
	auto collectedCount = 0;
	ForEachRowText(excel, *rows, position, [&](
			Item::Excel *element,
			const QString &text) {
		// Unchanged text skips both the mirror partner's update and the realignment.
		if (text != element->text()) {
			element->setText(text);
			if (const auto partner = LivePartner(element)) {
				partner->setText(text);
			}
			if (Aligned(element)) {
				element->moveAlign();
			}
		}
		// Counted even if its text did not change. Mirror copies are left out, so a selected
		// source and its copy count as one.
		if (!element->getIsMirrorSelected() && element->isSelected()) {
			collected = element;
			++collectedCount;
		}
	});
	// Serial numbers take no cell text, so they are looked up among all scene items and follow the
	// position itself.
	for (const auto item : items()) {
		const auto element = dynamic_cast<Item::Excel*>(item);
		if (element
			&& element->isMatchSerialNumber()
			&& element->serialNoIndex != position) {
			element->serialNoIndex = position;
			element->updateSerialNumberText();
			if (Aligned(element)) {
				element->moveAlign();
			}
		}
	}
	// The signal needs exactly one selected element that had a text in this row; with two
	// selected, the count is 2 and nothing fires. Selection is tested again because the updates
	// above ran in between.
	if (collectedCount == 1 && collected->isSelected()) {
		_impl->excelPreviewContentChanged.fire(collected->text());
	}
}

void Scene::previewExcelCodes(int position) {
	showExcelCodeTexts(excelCodeTexts(position));
}

// Only gathers the QR code and barcode texts and changes no element, so the result can be applied
// later through showExcelCodeTexts.
std::vector<std::pair<Item::Excel*, QString>> Scene::excelCodeTexts(
		int position) {
	using Type = Core::GraphicsType;
	auto result = std::vector<std::pair<Item::Excel*, QString>>();
	auto &excel = _impl->excel;
	const auto rows = RowsHolding(excel, position);
	if (!rows) {
		return result;
	}
	ForEachRowText(excel, *rows, position, [&](
			Item::Excel *element,
			const QString &text) {
		const auto kind = Type(element->type());
		if (kind == Type::QrCode || kind == Type::BarCode) {
			result.emplace_back(element, text);
		}
	});
	return result;
}

// The pairs hold raw pointers, so the elements must still exist when this runs. The stored row
// index is not touched.
void Scene::showExcelCodeTexts(
		const std::vector<std::pair<Item::Excel*, QString>> &texts) {
	const auto showing = gsl::finally([&, was = std::exchange(_impl->showingRow, true)] {
		_impl->showingRow = was;
	});
	for (const auto &[element, text] : texts) {
		if (text == element->text()) {
			continue;
		}
		element->setText(text);
		if (const auto partner = LivePartner(element)) {
			partner->setText(text);
		}
		if (Aligned(element)) {
			element->moveAlign();
		}
	}
}

void Scene::fitToLabel() {
	// The order of the three passes matters: sizes are refreshed first, copies then take over
	// their source's lines, and alignment comes last because it has to work with the final sizes.
	const auto all = items();
	for (const auto item : all) {
		if (const auto text = dynamic_cast<Item::Text*>(item)) {
			text->refreshSize();
		}
	}
	// A text's copy breaks its text where its source does.
	for (const auto item : all) {
		const auto copy = dynamic_cast<Item::Text*>(item);
		const auto source = (copy && copy->getIsMirrorSelected())
			? dynamic_cast<Item::Text*>(copy->mirrorItem())
			: nullptr;
		if (source) {
			copy->restoreLines({ source->text(), source->textList() });
		}
	}
	for (const auto item : all) {
		const auto element = dynamic_cast<Item::Excel*>(item);
		if (element
			&& (element->isMatchExcel() || element->isMatchSerialNumber())
			&& Aligned(element)) {
			element->moveAlign();
		}
	}
}

// Hands each element its text for the row in advance; neither the shown row index nor the showing
// flag changes here.
void Scene::prepareExcelText(int position) {
	auto &excel = _impl->excel;
	if (const auto rows = RowsHolding(excel, position)) {
		ForEachRowText(excel, *rows, position, [](
				Item::Excel *element,
				const QString &text) {
			element->prepareText(text);
		});
	}
}

void Scene::setExcelPreviewSourceData(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		bool keep,
		bool keepOrigins) {
	auto &excel = _impl->excel;
	excel.document = std::move(document);
	// The scene keeps its own copy of the selection, while the document stays shared with the
	// caller.
	excel.selection = selection ? selection->copy() : nullptr;
	excel.previewKeepOrigins = keepOrigins;
	// The earlier elements are recorded once. Later calls leave that list alone until
	// clearExcelPreviewItems resets the flag, so elements added for the preview don't get counted
	// as earlier ones.
	if (keep && !excel.previewOriginSaved && excelTextItemsCount() > 0) {
		excel.previewOriginItems = excel.items;
		excel.previewOriginSaved = true;
	}
}

void Scene::hideExcelPreviewItems() {
	if (!isPreviewScene()) {
		return;
	}
	for (const auto &bound : _impl->excel.items) {
		if (bound) {
			bound->setSelected(false);
			bound->setVisible(false);
		}
	}
}

void Scene::clearExcelPreviewItems() {
	auto &excel = _impl->excel;
	cancelExcelTextItemLoad();
	for (const auto item : itemList(false)) {
		const auto bindable = dynamic_cast<Item::Excel*>(item);
		if (bindable && bindable->isMatchExcel()) {
			removeExcelTextItem(bindable);
			removeItem(bindable);
			// removeItem hands ownership back to the caller, so the element has to be deleted
			// here.
			delete bindable;
		}
	}
	excel.items.clear();
	excel.previewOriginItems.clear();
	excel.originTexts.clear();
	excel.previewOriginSaved = false;
	excel.lastRowIndex = -1;
}

// Handles only the hidden elements. With restoreKept, those recorded as earlier return as ordinary
// unbound elements; the other hidden ones are deleted, and without restoreKept the earlier ones
// are too.
void Scene::removeHiddenExcelPreviewItems(bool restoreKept) {
	if (!isPreviewScene()) {
		return;
	}
	auto &excel = _impl->excel;
	const auto unbind = [](Item::Excel *element) {
		element->setMatchExcel(false);
		syncTextWidthAfterExcelConversion(element);
	};
	// Walks a copy of the list, so removing elements along the way can't disturb the iteration.
	for (const auto &bound : QList(excel.items)) {
		const auto element = bound.data();
		if (!element || element->isVisible()) {
			continue;
		}
		const auto earlier = excel.previewOriginItems.contains(bound);
		if (earlier && restoreKept) {
			// Original texts are looked up by column and element type together. Without an entry
			// the element keeps its current text.
			const auto key = std::make_pair(
				element->excelTextColumn,
				element->type());
			if (const auto i = excel.originTexts.find(key);
				i != excel.originTexts.end()) {
				element->setText(i->second);
				if (const auto text = qobject_cast<Item::Text*>(element)) {
					text->refreshSize();
				}
			}
			if (const auto partner = dynamic_cast<Item::Excel*>(
					element->mirrorItem())) {
				unbind(partner);
			}
			unbind(element);
			element->setVisible(true);
			element->setSelected(false);
			element->update();
		} else {
			// Dropped from the list before the delete, while the entry still refers to the
			// element.
			excel.previewOriginItems.removeAll(bound);
			removeExcelTextItem(element);
			if (element->scene() == this) {
				removeItem(element);
			}
			delete element;
		}
	}
}

// Layouts 0 and 1 make the second text follow the first, 2 and 3 let it stand alone; 1 and 3 also
// turn it by 180 degrees.
void Scene::applyBoundTextLayout(int layout) {
	using Snapshot = Item::Command::BoundTextLayout::Snapshot;
	if (!view() || layout < 0 || layout > 3) {
		return;
	}
	auto leading = static_cast<Item::Text*>(nullptr);
	auto second = static_cast<Item::Text*>(nullptr);
	for (const auto item : itemList(false)) {
		const auto text = qobject_cast<Item::Text*>(
			Item::CovertBaseItem(item));
		if (!text || !text->isBoundLayoutEnabled()) {
			continue;
		} else if (text->boundSlot() == Item::Text::FirstSlot) {
			leading = text;
		} else if (text->boundSlot() == Item::Text::SecondSlot) {
			second = text;
		}
	}
	if (!leading || !second) {
		return;
	}
	// Editing ends before the layouts are compared and the snapshots taken, so it ends even when
	// the requested layout is already in place.
	leading->setEditFinish();
	second->setEditFinish();
	// Works out the present layout from the second text: one standing alone at 180 degrees gives 2
	// + 1 = 3, a follower at 0 gives 0. Exactly 90 degrees still counts as unturned.
	const auto current = (second->isBoundTextFollower() ? 0 : 2)
		+ ((std::abs(second->rotation()) > 90.) ? 1 : 0);
	if (current == layout) {
		return;
	}
	auto leadingAfter = SnapshotOf(leading);
	leadingAfter.rotation = 0.;
	auto secondAfter = SnapshotOf(second);
	secondAfter.rotation = (layout == 1 || layout == 3) ? 180. : 0.;
	secondAfter.editable = (layout == 2 || layout == 3);
	if (layout == 0 || layout == 1) {
		secondAfter.text = leading->text();
		secondAfter.edited = leading->isEdited();
		// Only a text that stops following gets the default text and style. Going from 2 to 3
		// keeps its own content and just turns it.
		secondAfter.style = leading->captureBoundStyle();
	} else if (second->isBoundTextFollower()) {
		secondAfter.text = Item::Text::boundDefaultPlainText(Item::Text::SecondSlot);
		secondAfter.edited = true;
		secondAfter.style = Item::Text::boundDefaultStyle();
	}
	auto state = Item::Command::BoundTextLayout::State();
	state.before = QList<Snapshot>{ SnapshotOf(leading), SnapshotOf(second) };
	state.after = QList<Snapshot>{ leadingAfter, secondAfter };
	view()->push(new Item::Command::BoundTextLayout(
		state,
		this,
		_impl->undoCallback));
}

void Scene::relayoutBoundTexts() {
	for (const auto item : itemList(false)) {
		const auto text = qobject_cast<Item::Text*>(Item::CovertBaseItem(item));
		if (text && text->isBoundLayoutEnabled()) {
			text->applyBoundGeometry();
		}
	}
}

} // namespace Graphics
