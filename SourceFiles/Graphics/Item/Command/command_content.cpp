#include "Graphics/Item/Command/command_content.h"

#include "Graphics/Item/item_font.h"
#include "Graphics/Item/item_text.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>

namespace Graphics::Item::Command {
namespace {

[[nodiscard]] QString Placeholder() {
	return Lang::details::Current(lng_draw_default_text);
}

} // namespace

Content::Content(
	const ContentState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: Base(text, scene, std::move(callback), parent)
, _items(Guard(state.items))
, _state(state) {
}

void Content::updateMirrorItem(const MirrorMap &map) {
	Remap(_items, map);
}

QList<QGraphicsItem*> Content::getItems() const {
	return ItemsOf(_items);
}

TextContent::TextContent(
	const ContentState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: Content(state, Command::Text(Id::TextContent), scene, std::move(callback), parent) {
}

void TextContent::undo() {
	const auto placeholder = Placeholder();
	for (auto i = 0; i != _items.size(); ++i) {
		const auto element = _items[i].data();
		if (!element) {
			continue;
		}
		const auto old = _state.oldTexts.value(i);
		const auto rect = _state.oldRects.value(i);
		const auto text = qobject_cast<Graphics::Item::Text*>(element);
		if (!text) {
			element->setRect(rect, true);
			continue;
		}
		const auto wasEdited = (i < _state.oldEdited.size())
			? _state.oldEdited[i]
			: !old.isEmpty();
		const auto isPlaceholder = (old == placeholder);
		auto target = rect;
		if (wasEdited && !old.isEmpty() && !isPlaceholder) {
			text->setPlainText(old, true);
		} else {
			text->setPlainText(placeholder, true);
			// A placeholder shown before keeps the rectangle it had; an
			// empty text gets the placeholder's own width.
			if (old.isEmpty() || target.isEmpty()) {
				const auto advance = QFontMetricsF(text->font()).horizontalAdvance(
					text->toPlainText());
				target.setWidth(advance
					+ st::itemBorder.width
					+ 2 * st::defaultTextItem.spareX);
			}
		}
		text->setRowSpacing(text->getFont().lineSpacing());
		element->setRect(target, false);
		// The lines break for the rectangle given back, not for the one
		// of the text that is undone.
		if (text->isFixedWidth()) {
			text->setTextWidth(
				std::max(target.width() - text->stretchSize().width(), 0.));
		}
		// A recorded flag comes back as it was (a font edit marks even the
		// placeholder as edited).
		text->setIsEdited((i < _state.oldEdited.size())
			? _state.oldEdited[i]
			: (wasEdited && !old.isEmpty() && !isPlaceholder));
	}
	Base::undo();
}

void TextContent::redo() {
	if (!_firstRedo) {
		_firstRedo = true;
		return;
	}
	const auto placeholder = Placeholder();
	const auto edited = _state.newEdited && !_state.newText.isEmpty();
	for (auto i = 0; i != _items.size(); ++i) {
		const auto element = _items[i].data();
		if (!element) {
			continue;
		}
		const auto text = qobject_cast<Graphics::Item::Text*>(element);
		if (text) {
			text->setPlainText(edited ? _state.newText : placeholder, true);
			text->setRowSpacing(text->getFont().lineSpacing());
		}
		const auto rect = _state.newRects.value(i);
		if (!text) {
			element->setRect(rect, true);
		} else {
			// The rectangle as it was, without the size change of a
			// user's edit: that would fix the width of a free text, or
			// lay it out again for a label it was not laid out for.
			element->setRect(rect, false);
			if (text->isFixedWidth()) {
				text->setTextWidth(
					std::max(rect.width() - text->stretchSize().width(), 0.));
				// The document laid out at that width may measure its lines
				// otherwise than the edit did: the height is the one kept.
				element->setRect(rect, false);
			}
		}
		if (text) {
			text->setIsEdited(edited);
			if (!_state.newEdited) {
				const auto partner = qobject_cast<Graphics::Item::Text*>(
					element->mirrorItem());
				if (partner && partner->scene()) {
					partner->setIsEdited(false);
				}
			}
		}
	}
	Base::redo();
}

int TextContent::id() const {
	return Id::TextContent;
}

} // namespace Graphics::Item::Command
