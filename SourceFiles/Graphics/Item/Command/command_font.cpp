/*
 * Performs and reverts text style edits by running setters over the recorded elements and putting
 * edited flags and geometry back around them. A font or spacing redo saves the earlier state
 * before its setters run; the first one then realigns the texts and records where they ended up,
 * while later ones restore that recorded geometry. Undo sets the old values first and gives back
 * flags and geometry afterwards, since the setters can alter both. The spacing commands keep no
 * edited flags, and the highlight and automatic sizing commands keep no geometry. SourceLeftOut
 * serves the constructors, which add the source of a copy edited alone.
 */
#include "Graphics/Item/Command/command_font.h"

#include "Graphics/Item/item_text.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"

namespace Graphics::Item::Command {
namespace {

using TextElement = Graphics::Item::Text;

// A scene without a view counts as not being in the cable editor, so the size commands then leave
// automatic sizing as the size setter left it.
[[nodiscard]] bool InCableEditor(const Graphics::Scene *scene) {
	const auto view = scene->view();
	return view && view->editorKind == int(Graphics::View::EditorKind::Cable);
}

// A text aligned to the label stands at its alignment again once its new
// font gave it another size, as it does when the label is opened: it kept
// its place and came back elsewhere.
void Realign(const QList<QGraphicsItem*> &items) {
	// Runs on a first redo only, between the setters and captureAfter, so that the recorded
	// geometry includes the move. Later redos restore that record instead of aligning again.
	for (const auto item : items) {
		const auto text = dynamic_cast<TextElement*>(item);
		// A text with neither alignment set keeps its place.
		if (text && (text->horizontalAlign || text->verticalAlign)) {
			text->moveAlign();
		}
	}
}

} // namespace

namespace details {

QGraphicsItem *SourceLeftOut(
		QGraphicsItem *item,
		const QList<QGraphicsItem*> &items) {
	// Only an element marked as a mirror copy can lead to a source; anything else yields null.
	const auto copy = CovertBaseItem(item);
	if (!copy || !copy->getIsMirrorSelected()) {
		return nullptr;
	}
	const auto source = copy->mirrorItem();
	// The source must not be marked as a copy itself, must share the copy's scene and must not be
	// listed yet. WithSources appends each source it finds to the items, so a second record
	// leading to the same source gets null here and the source is added once.
	if (!source
		|| source->getIsMirrorSelected()
		|| source->scene() != copy->scene()
		|| items.contains(source)) {
		return nullptr;
	}
	return source;
}

} // namespace details

void EditedFlags::capture(const QList<QGraphicsItem*> &items) {
	// Each redo calls this, but only the first call counts: another pass would append a second set
	// of flags and break the pairing by position.
	if (_captured) {
		return;
	}
	_captured = true;
	for (const auto item : items) {
		const auto text = dynamic_cast<TextElement*>(item);
		// Elements that are not texts get false as a filler, which keeps the indexes aligned: an
		// edited text, a bar code and an unedited text give true, false, false.
		_edited.push_back(text && text->isEdited());
	}
}

void EditedFlags::restore(const QList<QGraphicsItem*> &items) const {
	if (!_captured) {
		return;
	}
	// Flags are matched by position, so the items must come in the order they were captured in.
	// The loop ends with the shorter list: three flags and two items restore two.
	for (auto i = 0; i != items.size() && i != _edited.size(); ++i) {
		if (const auto text = dynamic_cast<TextElement*>(items[i])) {
			text->setIsEdited(_edited[i]);
		}
	}
}

void TextFontFamily::undo() {
	forEach<TextElement>([](TextElement *text, const FontFamilyState &state) {
		text->setFamily(state.oldFamily, true);
	});
	// Must follow the setters, which would otherwise mark a placeholder text as edited again.
	_edited.restore(getItems());
	_geometry.restore(getItems(), false);
	Base::undo();
}

void TextFontFamily::redo() {
	// Read before captureBefore, to tell the redo that first records the geometry from the later
	// ones.
	const auto first = !_geometry.captured();
	_geometry.captureBefore(getItems());
	// Taken before the setters run, while the flags still hold their values from before the edit.
	_edited.capture(getItems());
	forEach<TextElement>([](TextElement *text, const FontFamilyState &state) {
		text->setFamily(state.newFamily, true);
	});
	if (first) {
		Realign(getItems());
		_geometry.captureAfter(getItems());
	} else {
		_geometry.restore(getItems(), true);
	}
	Base::redo();
}

void TextFontSize::undo() {
	// The editor is looked up on each undo and redo, not stored with the command.
	const auto cable = InCableEditor(scene());
	forEach<TextElement>([&](TextElement *text, const FontSizeState &state) {
		// Setting the size switches a bound text's automatic sizing off.
		text->setPixelSize(state.oldSize);
		// The order matters: with an old size of 12 and automatic sizing on, setting 12 turns the
		// sizing off and this turns it on again. If any of the three conditions fails, the sizing
		// stays as setPixelSize left it.
		if (cable && text->isBoundLayoutEnabled() && state.autoPixelSizeApplies) {
			text->setAutoPixelSize(state.oldAutoPixelSize);
		}
	});
	_edited.restore(getItems());
	_geometry.restore(getItems(), false);
	Base::undo();
}

void TextFontSize::redo() {
	const auto first = !_geometry.captured();
	_geometry.captureBefore(getItems());
	_edited.capture(getItems());
	const auto cable = InCableEditor(scene());
	forEach<TextElement>([&](TextElement *text, const FontSizeState &state) {
		text->setPixelSize(state.newSize);
		// As in undo, this comes after the size, or the size setter would undo it.
		if (cable && text->isBoundLayoutEnabled() && state.autoPixelSizeApplies) {
			text->setAutoPixelSize(state.newAutoPixelSize);
		}
	});
	if (first) {
		Realign(getItems());
		_geometry.captureAfter(getItems());
	} else {
		_geometry.restore(getItems(), true);
	}
	Base::redo();
}

void TextFontItalic::undo() {
	forEach<TextElement>([](TextElement *text, const FontItalicState &state) {
		text->setItalic(state.oldValue);
	});
	_edited.restore(getItems());
	_geometry.restore(getItems(), false);
	Base::undo();
}

void TextFontItalic::redo() {
	const auto first = !_geometry.captured();
	_geometry.captureBefore(getItems());
	_edited.capture(getItems());
	forEach<TextElement>([](TextElement *text, const FontItalicState &state) {
		text->setItalic(state.newValue);
	});
	if (first) {
		Realign(getItems());
		_geometry.captureAfter(getItems());
	} else {
		_geometry.restore(getItems(), true);
	}
	Base::redo();
}

void TextFontBold::undo() {
	forEach<TextElement>([](TextElement *text, const FontBoldState &state) {
		text->setBold(state.oldValue);
	});
	_edited.restore(getItems());
	_geometry.restore(getItems(), false);
	Base::undo();
}

void TextFontBold::redo() {
	const auto first = !_geometry.captured();
	_geometry.captureBefore(getItems());
	_edited.capture(getItems());
	forEach<TextElement>([](TextElement *text, const FontBoldState &state) {
		text->setBold(state.newValue);
	});
	if (first) {
		Realign(getItems());
		_geometry.captureAfter(getItems());
	} else {
		_geometry.restore(getItems(), true);
	}
	Base::redo();
}

void TextFontUnderline::undo() {
	forEach<TextElement>([](TextElement *text, const FontUnderlineState &state) {
		text->setUnderline(state.oldValue);
	});
	_edited.restore(getItems());
	_geometry.restore(getItems(), false);
	Base::undo();
}

void TextFontUnderline::redo() {
	const auto first = !_geometry.captured();
	_geometry.captureBefore(getItems());
	_edited.capture(getItems());
	forEach<TextElement>([](TextElement *text, const FontUnderlineState &state) {
		text->setUnderline(state.newValue);
	});
	if (first) {
		Realign(getItems());
		_geometry.captureAfter(getItems());
	} else {
		_geometry.restore(getItems(), true);
	}
	Base::redo();
}

void TextFontAlign::undo() {
	forEach<TextElement>([](TextElement *text, const FontAlignState &state) {
		text->setAlignment(state.oldAlignment);
	});
	_edited.restore(getItems());
	_geometry.restore(getItems(), false);
	Base::undo();
}

void TextFontAlign::redo() {
	const auto first = !_geometry.captured();
	_geometry.captureBefore(getItems());
	_edited.capture(getItems());
	forEach<TextElement>([](TextElement *text, const FontAlignState &state) {
		text->setAlignment(state.newAlignment);
	});
	if (first) {
		Realign(getItems());
		_geometry.captureAfter(getItems());
	} else {
		_geometry.restore(getItems(), true);
	}
	Base::redo();
}

void FontTextDirection::undo() {
	forEach<TextElement>([](TextElement *text, const FontTextDirectionState &state) {
		text->setDirection(state.oldDirection);
	});
	_edited.restore(getItems());
	_geometry.restore(getItems(), false);
	Base::undo();
}

void FontTextDirection::redo() {
	const auto first = !_geometry.captured();
	_geometry.captureBefore(getItems());
	_edited.capture(getItems());
	forEach<TextElement>([](TextElement *text, const FontTextDirectionState &state) {
		text->setDirection(state.newDirection);
	});
	if (first) {
		Realign(getItems());
		_geometry.captureAfter(getItems());
	} else {
		_geometry.restore(getItems(), true);
	}
	Base::redo();
}

// No edited flags are kept for spacing, so only the spacing and the geometry are given back.
void LetterSpacing::undo() {
	forEach<TextElement>([](TextElement *text, const LetterSpacingState &state) {
		text->setLetterSpacing(state.oldSpacing);
	});
	_geometry.restore(getItems(), false);
	Base::undo();
}

void LetterSpacing::redo() {
	const auto first = !_geometry.captured();
	_geometry.captureBefore(getItems());
	forEach<TextElement>([](TextElement *text, const LetterSpacingState &state) {
		text->setLetterSpacing(state.newSpacing);
	});
	if (first) {
		Realign(getItems());
		_geometry.captureAfter(getItems());
	} else {
		_geometry.restore(getItems(), true);
	}
	Base::redo();
}

void RowSpacing::undo() {
	forEach<TextElement>([](TextElement *text, const RowSpacingState &state) {
		text->setRowSpacing(state.oldSpacing);
	});
	_geometry.restore(getItems(), false);
	Base::undo();
}

void RowSpacing::redo() {
	const auto first = !_geometry.captured();
	_geometry.captureBefore(getItems());
	forEach<TextElement>([](TextElement *text, const RowSpacingState &state) {
		text->setRowSpacing(state.newSpacing);
	});
	if (first) {
		Realign(getItems());
		_geometry.captureAfter(getItems());
	} else {
		_geometry.restore(getItems(), true);
	}
	Base::redo();
}

void TextHighlight::apply(bool redo) {
	forEach<TextElement>([&](TextElement *text, const TextHighlightState &state) {
		// Any non-zero value switches the highlight on, so 2 acts like 1.
		text->setHighlightText((redo ? state.newHighlight : state.oldHighlight) != 0);
	});
}

void TextHighlight::undo() {
	apply(false);
	forEach<TextElement>([](TextElement *text, const TextHighlightState &state) {
		// The flag comes from the record because the panel has already applied the highlight by
		// the first redo, too late to capture it here. With -1 the text's flag is left alone; 0
		// clears it and 1 sets it.
		if (state.oldEdited >= 0) {
			text->setIsEdited(state.oldEdited != 0);
		}
	});
	Base::undo();
}

void TextHighlight::redo() {
	// False until the first redo has run, which returns without calling Base::redo; later redos
	// make that call.
	if (!_firstRedo) {
		// The panel has highlighted what it shows; the source of a copy
		// shown alone takes it here.
		_firstRedo = true;
		apply(true);
		return;
	}
	apply(true);
	Base::redo();
}

void AutoPixelSize::apply(bool automatic, int size, QGraphicsItem *element) const {
	const auto text = dynamic_cast<TextElement*>(element);
	if (!text) {
		return;
	}
	text->setAutoPixelSize(automatic);
	// The size matters only when automatic sizing goes off. If the command was built at size 20
	// and automatic sizing has since made it 14, switching off sets 20 and updates the follower;
	// if the size is still 20, neither call is made.
	if (!automatic && size != text->pixelSize()) {
		text->setPixelSize(size);
		text->syncBoundFollowerText();
	}
}

void AutoPixelSize::undo() {
	const auto items = getItems();
	for (auto i = 0; i != items.size(); ++i) {
		// Items and records are paired by index, so getItems must match states() in order and must
		// not be longer.
		const auto &state = states()[i];
		apply(state.oldAutoPixelSize, state.pixelSize, items[i]);
	}
	_edited.restore(getItems());
	Base::undo();
}

void AutoPixelSize::redo() {
	// Comes before apply, so that undo can give back the flags as they were before the command.
	_edited.capture(getItems());
	const auto items = getItems();
	for (auto i = 0; i != items.size(); ++i) {
		const auto &state = states()[i];
		// Undo and redo pass the same recorded size; whichever of them switches automatic sizing
		// off is the one that uses it.
		apply(state.newAutoPixelSize, state.pixelSize, items[i]);
	}
	Base::redo();
}

} // namespace Graphics::Item::Command
