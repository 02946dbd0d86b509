// In-place edits of texts and table cells become undo steps when they end
// with a change.
#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/Item/Command/command_content.h"
#include "Graphics/Item/Command/command_table.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/global.h"

#include <QtCore/QPointer>
#include <QtWidgets/QTableWidgetItem>

#include <memory>

namespace Graphics {
namespace {

// How a text is laid out: its lines, the width they break at, its
// rectangle and place.
struct TextLayout {
	QPointer<Item::Text> text;
	QStringList lines;
	double width = -1.;
	QRectF rect;
	QPointF position;

	static TextLayout Of(Item::Text *text) {
		if (!text) {
			return {};
		}
		return {
			text,
			text->textList(),
			text->textWidth(),
			text->rect(),
			text->pos(),
		};
	}
	void restore() const {
		if (!text) {
			return;
		}
		text->restoreSharedTextList(lines);
		text->setTextWidth(width);
		text->setRect(rect, false);
		if (text->pos() != position) {
			// A locked text refuses to move.
			const auto locked = text->isLocked();
			text->setLocked(false);
			text->setPos(position);
			text->setLocked(locked);
		}
	}
};

struct TextEditStart {
	QString text;
	QRectF rect;
	bool edited = false;
	TextLayout layout;
	// A mirror copy follows its source's edit.
	TextLayout copy;
};

} // namespace

void Scene::connectTextEditCommit(Item::Base *element) {
	const auto text = qobject_cast<Item::Text*>(element);
	if (!text) {
		return;
	}
	const auto start = std::make_shared<TextEditStart>();
	const auto weak = QPointer<Item::Text>(text);
	text->editStatusChanged(
	) | rpl::start_with_next([=, this](bool editing) {
		_impl->textEditing = editing;
		if (!weak) {
			return;
		} else if (editing) {
			*start = {
				weak->text(),
				weak->rect(),
				weak->isEdited(),
				TextLayout::Of(weak.data()),
				TextLayout::Of(qobject_cast<Item::Text*>(weak->mirrorItem())),
			};
			return;
		}
		// An emptied text has lost its edited flag by now; it still is a
		// change of the user's text.
		const auto now = weak->text();
		const auto placeholder = now.isEmpty() && !start->edited;
		if (placeholder
			|| (now == start->text && weak->isEdited() == start->edited)) {
			// Nothing changed: the text keeps its lines and size, not ones
			// laid out again for the label as it is now. A placeholder
			// emptied shows again.
			if (placeholder) {
				weak->setText(start->text);
				weak->setIsEdited(false);
			}
			start->layout.restore();
			start->copy.restore();
			return;
		} else if (!weak->isEdited() && !(start->edited && now.isEmpty())) {
			return;
		}
		// An emptied text is recorded as it shows, with the placeholder.
		if (now.isEmpty()) {
			weak->placeholderOnLeave();
		} else {
			weak->setText(now);
		}
		auto state = Item::Command::Content::ContentState();
		state.items = { weak.data() };
		state.oldTexts = { start->text };
		state.oldEdited = { start->edited };
		state.newText = now;
		state.newEdited = now.isEmpty() ? false : weak->isEdited();
		state.oldRects = { start->rect };
		state.newRects = { weak->rect() };
		if (const auto shown = view()) {
			shown->push(new Item::Command::TextContent(
				state,
				this,
				_impl->undoCallback));
		}
	}, _impl->lifetime);
}

void Scene::connectTableEditCommit(Item::Base *element) {
	const auto table = dynamic_cast<Item::Table*>(element);
	if (!table) {
		return;
	}
	const auto old = std::make_shared<QString>();
	const auto weak = QPointer<Item::Table>(table);
	table->beginEditEvent(
	) | rpl::start_with_next([=](std::tuple<int, int> cell) {
		const auto &[row, column] = cell;
		const auto item = weak ? weak->item(row, column) : nullptr;
		*old = item ? item->text() : QString();
	}, table->lifetime());
	table->endEditEvent(
	) | rpl::start_with_next([=, this](std::tuple<int, int> cell) {
		if (Global::isQuitingApp() || !weak) {
			return;
		}
		const auto &[row, column] = cell;
		const auto item = weak->item(row, column);
		if (!item || item->text() == *old) {
			return;
		}
		auto state = Item::Command::Table::CellState<QString>();
		state.item = item;
		state.oldValue = *old;
		state.newValue = item->text();
		// An editor released twice reports its end twice: the text it
		// left is what a second report compares with.
		*old = item->text();
		if (const auto shown = view()) {
			shown->push(new Item::Command::Table::Content(
				weak.data(),
				{ state },
				this,
				_impl->undoCallback));
		}
	}, table->lifetime());
}

void Scene::finishInPlaceEdits() {
	for (const auto item : items()) {
		if (const auto table = dynamic_cast<Item::Table*>(item)) {
			if (table->isEditing()) {
				table->closeCurrentEditor();
			}
		} else if (const auto text = dynamic_cast<Item::Text*>(item)) {
			if (!text->isEditing()) {
				continue;
			}
			// Ended as a click elsewhere ends it: an emptied text shows
			// its placeholder again.
			if (text->hasFocus()) {
				text->clearFocus();
			}
			if (text->isEditing()) {
				text->setEditFinish();
			}
		}
	}
}

} // namespace Graphics
