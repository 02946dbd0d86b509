/*
 * Carries property edits from the pages to the undo stack of the scene's view and passes undo
 * notifications back to subscribers. Font sizes get a preview stage: each preview call changes the
 * elements at once, and the first call of a run also records their old values. The commit call
 * ends the run and reports one change from the recorded values to the last previewed size, however
 * many steps lay between. Elements and tables may be deleted during a run, so a commit uses only
 * what its guards still hold.
 */
#include "panels/property_change.h"

#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "core/global.h"

#include <QtWidgets/QTableWidgetItem>
#include <QtWidgets/QUndoCommand>

namespace RightBar {

// The state of one table preview run. The raw table pointer and the cells may be used only while
// the guard is set, since the guard turns null when the table is destroyed.
struct PropertyChange::TablePreview {
	bool active = false;
	QPointer<QObject> guard;
	Graphics::Item::Table *table = nullptr;
	bool wholeTable = false;
	QList<QTableWidgetItem*> cells;
	QList<int> oldSizes;
	// The default font's size before a whole-table preview changed it.
	int oldDefaultSize = 0;
	bool defaultChanged = false;
	int size = 0;
};

PropertyChange::PropertyChange()
: _callback([=, this](int id, Action action) {
	onUndoCommandCallback(id, action);
})
, _table(std::make_unique<TablePreview>()) {
}

// Tells the subscribers that no more events will come; without an earlier undoCommandEvent() call
// there is no stream to finish.
PropertyChange::~PropertyChange() {
	if (_events) {
		_events->fire_done();
	}
}

void PropertyChange::setScene(gsl::not_null<Graphics::Scene*> scene) {
	_scene = scene.get();
	_sceneGuard = scene.get();
}

Graphics::Scene *PropertyChange::scene() const {
	return _sceneGuard ? _scene : nullptr;
}

bool PropertyChange::hasScene() const {
	return scene() != nullptr;
}

// The stream is made at the first request. Notifications that arrive earlier are dropped and not
// replayed to a later subscriber.
auto PropertyChange::undoCommandEvent()
-> rpl::producer<std::tuple<int, Action>> {
	if (!_events) {
		_events = std::make_unique<rpl::event_stream<std::tuple<int, Action>>>();
	}
	return _events->events();
}

void PropertyChange::onUndoCommandCallback(int id, Action action) {
	if (Global::isQuitingApp()) {
		return;
	}
	if (_events) {
		_events->fire(std::make_tuple(id, action));
	}
}

Graphics::Item::Command::Callback PropertyChange::callback() const {
	return _callback;
}

void PropertyChange::beginFontSizeRepeat() {
	_repeat = true;
}

void PropertyChange::endFontSizeRepeat() {
	_repeat = false;
}

bool PropertyChange::canPush() const {
	const auto current = scene();
	return current && current->view();
}

// Takes ownership in every case: a command that cannot be pushed is deleted here, so the caller
// must not touch it after the call.
void PropertyChange::push(QUndoCommand *command) const {
	if (!command) {
		return;
	} else if (!canPush()) {
		delete command;
		return;
	}
	scene()->view()->push(command);
}

bool PropertyChange::isCableEditor() const {
	const auto current = scene();
	const auto view = current ? current->view() : nullptr;
	return view && (view->editorKind == int(Graphics::View::EditorKind::Cable));
}

// With a size of 12 and previews of 14 and 18, only the first call records the 12, and the commit
// reports 12 to 18. The commit works on the elements of the first call, so a run has to keep the
// same selection.
void PropertyChange::previewFontSize(const Items &items, int size) {
	if (items.isEmpty()) {
		return;
	}
	if (!_previewActive) {
		_previewActive = true;
		_previewItems = Graphics::Item::Command::Guard(items);
		_previewOldSizes.clear();
		_previewOldAutoSizes.clear();
		for (const auto item : items) {
			if (const auto text = dynamic_cast<Graphics::Item::Text*>(item)) {
				_previewOldSizes.push_back(text->pixelSize());
			} else if (const auto code = dynamic_cast<Graphics::Item::BarCode*>(
					item)) {
				_previewOldSizes.push_back(code->pixelSize());
			} else {
				// A placeholder for elements without a font size keeps the list index-aligned with
				// the guarded items.
				_previewOldSizes.push_back(0);
			}
		}
		// Outside the cable editor this list stays empty, and the commit recognises that by its
		// length.
		if (isCableEditor()) {
			for (const auto item : items) {
				const auto text = dynamic_cast<Graphics::Item::Text*>(item);
				_previewOldAutoSizes.push_back(text
					&& text->isBoundLayoutEnabled()
					&& text->autoPixelSize());
			}
		}
	}
	_previewSize = size;
	for (const auto item : items) {
		if (const auto text = dynamic_cast<Graphics::Item::Text*>(item)) {
			text->setPixelSize(size);
		} else if (const auto code = dynamic_cast<Graphics::Item::BarCode*>(
				item)) {
			code->setPixelSize(size);
		}
	}
}

void PropertyChange::commitFontSizePreview() {
	if (!_previewActive) {
		return;
	}
	// The run's state is moved out and the flag cleared before anything is reported, so a preview
	// started from within that report begins a new run.
	const auto guarded = std::exchange(_previewItems, {});
	const auto oldSizes = std::exchange(_previewOldSizes, {});
	const auto oldAutoSizes = std::exchange(_previewOldAutoSizes, {});
	const auto size = _previewSize;
	_previewActive = false;

	// Elements deleted meanwhile drop out with their old values.
	auto items = Items();
	auto sizes = QList<int>();
	auto autos = QList<bool>();
	// If the second of three elements with sizes 12, 14 and 16 was deleted, the first and third
	// remain with 12 and 16; filtering the lists separately would pair the third with 14.
	for (auto i = 0; i != guarded.size(); ++i) {
		if (const auto item = Graphics::Item::Command::ItemOf(guarded[i])) {
			items.push_back(item);
			sizes.push_back(oldSizes.value(i));
			if (oldAutoSizes.size() == guarded.size()) {
				autos.push_back(oldAutoSizes[i]);
			}
		}
	}
	const auto changed = std::any_of(sizes.begin(), sizes.end(), [&](int s) {
		return s != size;
	});
	if (changed) {
		onFontSizeChanged(items, sizes, size, autos);
		return;
	}
	// No size changed, but in the cable editor the automatic-size flag may still differ from the
	// recorded one. One such text is enough to report the whole selection, once.
	if (!isCableEditor() || autos.size() != items.size()) {
		return;
	}
	for (auto i = 0; i != items.size(); ++i) {
		const auto text = dynamic_cast<Graphics::Item::Text*>(items[i]);
		if (text
			&& text->isBoundLayoutEnabled()
			&& text->autoPixelSize() != autos[i]) {
			onFontSizeChanged(items, sizes, size, autos);
			return;
		}
	}
}

void PropertyChange::previewTableFontSize(
		Graphics::Item::Table *table,
		bool wholeTable,
		const QList<QTableWidgetItem*> &cells,
		int size) {
	if (!table || cells.isEmpty()) {
		return;
	}
	auto &preview = *_table;
	if (!preview.active) {
		preview.active = true;
		preview.table = table;
		preview.guard = table;
		preview.wholeTable = wholeTable;
		preview.cells = cells;
		preview.oldDefaultSize = table->defaultFont().pixelSize();
		preview.defaultChanged = false;
		preview.oldSizes.clear();
		for (const auto cell : cells) {
			// QFont gives -1 for a font set in points, which then counts as changed for any real
			// pixel size.
			preview.oldSizes.push_back(
				cell->data(Qt::FontRole).value<QFont>().pixelSize());
		}
	}
	preview.size = size;
	if (wholeTable) {
		auto font = table->defaultFont();
		font.setPixelSize(size);
		table->setDefaultFont(font);
		preview.defaultChanged = true;
	}
	for (const auto cell : cells) {
		auto font = cell->data(Qt::FontRole).value<QFont>();
		font.setPixelSize(size);
		cell->setData(Qt::FontRole, font);
	}
}

void PropertyChange::commitTableFontSizePreview() {
	auto &preview = *_table;
	if (!preview.active) {
		return;
	}
	// When the table is gone this is null, and both the restoring of the default font and the
	// report are skipped.
	const auto table = preview.guard ? preview.table : nullptr;
	const auto wholeTable = preview.wholeTable;
	const auto cells = std::exchange(preview.cells, {});
	const auto oldSizes = std::exchange(preview.oldSizes, {});
	const auto size = preview.size;
	const auto oldDefaultSize = preview.oldDefaultSize;
	const auto defaultChanged = std::exchange(preview.defaultChanged, false);
	preview.active = false;
	preview.table = nullptr;
	preview.guard = nullptr;
	if (table && defaultChanged) {
		// The command keeps the default it finds for its undo: give it the
		// one from before the preview.
		auto font = table->defaultFont();
		// With a default of 12 previewed at 20, the default returns to 12 while the cells stay at
		// 20; their old sizes are handed over separately.
		font.setPixelSize(oldDefaultSize);
		table->setDefaultFont(font);
	}
	const auto changed = std::any_of(
		oldSizes.begin(),
		oldSizes.end(),
		[&](int s) { return s != size; });
	if (changed && table) {
		onTableFontSizeChanged(table, wholeTable, cells, oldSizes, size);
	}
}

} // namespace RightBar
