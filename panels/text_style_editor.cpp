/*
 * Turns changes in the text controls into edits of the selected elements, and shows the elements'
 * values in the controls. Each handler checks its input, gathers the unlocked elements with their
 * old values and passes both to the page's converter. The show methods and onUndoCommand() go the
 * other way and block the signals of boxes and switches, so a shown value does not return as an
 * edit. Font previews bypass the converter: the saved families and edited flags let endPreview()
 * put the elements back, which has to happen before the selection changes or a family is applied.
 */
#include "panels/text_style_editor.h"

#include "Graphics/Item/item_text.h"
#include "panels/font_property.h"
#include "panels/page.h"
#include "panels/panel_services.h"
#include "panels/property_change.h"
#include "panels/text_property.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/switch_button.h"
#include "widgets_extra/custom_double_spin_box.h"
#include "widgets_extra/drop_down_controller.h"

namespace RightBar {
namespace {

using Graphics::Item::Text;

constexpr auto kLeft = 1;
constexpr auto kRight = 2;
constexpr auto kJustify = 8;
// Qt::AlignHCenter with Qt::AlignVCenter, 4 + 128, the pair that the centre button sends.
// Horizontal centring alone, 4, matches none of these values.
constexpr auto kCentre = 132;

[[nodiscard]] QString AlignValue(int alignment) {
	switch (alignment) {
	case kLeft: return QString::fromUtf8("左对齐");
	case kRight: return QString::fromUtf8("右对齐");
	case kJustify: return QString::fromUtf8("两端对齐");
	case kCentre: return QString::fromUtf8("居中对齐");
	}
	// Other combinations have no name and are reported with an empty value.
	return QString();
}

void SetSpin(Ui::CustomDoubleSpinBox *box, double value) {
	// The handlers listen for text changes, so without the blocker showing a value would run
	// spacingChanged() and create an edit.
	const auto blocker = QSignalBlocker(box);
	box->setValue(value);
}

void SetSize(Ui::ComboBox *box, int size) {
	const auto blocker = QSignalBlocker(box);
	box->setCurrentText(QString::number(size));
}

} // namespace

// Zero stands for no usable size, which lets callers test the result directly: " 12 " gives 12,
// while an empty text, "0", "-3" and "12.5" give 0.
int ValidFontSize(const QString &text) {
	auto ok = false;
	const auto value = text.trimmed().toInt(&ok, 10);
	return (ok && value > 0) ? value : 0;
}

// Tries the default locale first and then the plain form with a point, so "1,5" is read where the
// comma is the decimal sign. A failure is an empty optional and not 0, because 0 is a valid
// spacing.
std::optional<double> ValidSpacing(const QString &text) {
	auto ok = false;
	const auto trimmed = text.trimmed();
	auto value = QLocale().toFloat(trimmed, &ok);
	if (!ok) {
		value = trimmed.toFloat(&ok);
	}
	if (!ok) {
		return std::nullopt;
	}
	return double(value);
}

// The block must exist, since its controls are connected at once. The page may be null; change()
// then returns null and the handlers apply nothing.
TextStyleEditor::TextStyleEditor(
	TextProperty *block,
	Page *page,
	Options options)
: _block(block)
, _page(page)
, _options(std::move(options)) {
	connect();
	initFontProperty();
}

TextStyleEditor::~TextStyleEditor() = default;

PropertyChange *TextStyleEditor::change() const {
	return _page ? _page->propertyChange() : nullptr;
}

void TextStyleEditor::event(
		const QString &key,
		const QString &value,
		const QString &type) {
	Services().addEvent(key, value, _options.element, type);
}

void TextStyleEditor::setItems(const QList<Text*> &items) {
	// Must run while _items still holds the old selection, otherwise those elements would keep the
	// previewed font.
	endPreview();
	_items = BoundItems<Text>(items);
	resetFamilies();
}

QList<Text*> TextStyleEditor::items() const {
	return _items.all();
}

Text *TextStyleEditor::first() const {
	return _items.first();
}

bool TextStyleEditor::isMultiple() const {
	return _items.isMultiple();
}

// Records the committed family of each element by its id. applyFamily() takes old values from here
// and endPreview() restores from here, because during a preview the element itself reports the
// previewed family.
void TextStyleEditor::resetFamilies() {
	_families.clear();
	for (const auto item : _items.all()) {
		_families.insert(item->elementId(), item->family());
	}
}

QList<QString> TextStyleEditor::savedFamilies() const {
	return ValuesOf<QString>(_items.all(), [&](Text *t) {
		// An element without a record falls back to its current family.
		return _families.value(t->elementId(), t->family());
	});
}

// The handlers capture the editor but are tied to the block's lifetime, so the editor has to be
// there for as long as the controls can send signals.
void TextStyleEditor::connect() {
	const auto block = _block;
	block->slantBtn()->assignClickCallback([=, this] { styleClicked(0); });
	block->boldBtn()->assignClickCallback([=, this] { styleClicked(1); });
	block->underLineBtn()->assignClickCallback([=, this] { styleClicked(2); });
	block->fontAlignLeftBtn()->assignClickCallback([=, this] {
		alignClicked(Qt::AlignLeft);
	});
	block->fontAlignRightBtn()->assignClickCallback([=, this] {
		alignClicked(Qt::AlignRight);
	});
	block->fontAlignCenterBtn()->assignClickCallback([=, this] {
		alignClicked(Qt::AlignHCenter | Qt::AlignVCenter);
	});
	block->fontAlignJustifyBtn()->assignClickCallback([=, this] {
		alignClicked(Qt::AlignJustify);
	});
	// A page without this option leaves the two buttons unconnected.
	if (_options.direction) {
		block->directionHBtn()->assignClickCallback([=, this] {
			directionClicked(0);
		});
		block->directionVBtn()->assignClickCallback([=, this] {
			directionClicked(1);
		});
	}
	QObject::connect(
		block->fontSizeBox(),
		&Ui::CustomComboBox::currentTextChanged,
		block,
		[=, this](const QString &text) { sizeChanged(text); });
	QObject::connect(
		block->fontSpaceBox(),
		&QDoubleSpinBox::textChanged,
		block,
		[=, this](const QString &text) { spacingChanged(true, text); });
	QObject::connect(
		block->rowSpaceBox(),
		&QDoubleSpinBox::textChanged,
		block,
		[=, this](const QString &text) { spacingChanged(false, text); });
	const auto family = block->fontTypeBox();
	// Exactly one of the two signals is connected; with both, a single choice could be applied
	// twice.
	if (_options.familyFromIndex) {
		QObject::connect(
			family,
			&Ui::DropDownController::currentIndexChanged,
			block,
			[=, this](QModelIndex index) { familyChosen(index); });
	} else {
		QObject::connect(
			family,
			&Ui::DropDownController::currentTextChanged,
			block,
			[=, this](QString text) { familyTyped(text); });
	}
	// Moving through the list previews a font. Leaving the drop-down, hiding the list, applying a
	// family or binding other elements ends the preview.
	QObject::connect(
		family,
		&Ui::DropDownController::textHighlighted,
		block,
		[=, this](QString text) { preview(text); });
	family->recevieDropDownWidgetLeaveEvent(
	) | rpl::start_with_next([=, this](const QString&) {
		endPreview();
	}, block->lifetime());
	if (_options.highlight) {
		block->textHighlightBtn()->statusChanged(
		) | rpl::start_with_next([=, this](bool on) {
			highlightChanged(on);
		}, block->lifetime());
	}
	if (_options.autoSize) {
		block->autoFontSizeBtn()->statusChanged(
		) | rpl::start_with_next([=, this](bool on) {
			autoSizeChanged(on);
		}, block->lifetime());
	}
}

void TextStyleEditor::initFontProperty() {
	const auto field = _block->fontTypeBox();
	// Safe to repeat: a new list is made just when there is none or the field has lost its
	// drop-down.
	if (_fontProperty && field->dropDownWidget()) {
		return;
	}
	_fontProperty = new FontProperty(field, st::fontPageStyle);
	field->setDropDownWidget(_fontProperty);
	QObject::connect(
		_fontProperty.data(),
		&FontProperty::hidden,
		_block,
		[=, this] { endPreview(); });
}

FontProperty *TextStyleEditor::fontProperty() const {
	return _fontProperty.data();
}

// The boxes are written under blockers because their handlers react to any text change; the style
// buttons are connected through click callbacks.
void TextStyleEditor::showStyle(Text *from) {
	if (!from) {
		return;
	}
	_block->slantBtn()->setChecked(from->italic());
	_block->boldBtn()->setChecked(from->bold());
	_block->underLineBtn()->setChecked(from->underline());
	SetSize(_block->fontSizeBox(), from->pixelSize());
	SetSpin(_block->fontSpaceBox(), from->letterSpacing());
	SetSpin(_block->rowSpaceBox(), from->rowSpacing());
	showAlignment(from->alignment());
	{
		const auto field = _block->fontTypeBox();
		const auto blocker = QSignalBlocker(field);
		field->setCurrentText(from->family());
	}
	if (_options.direction) {
		showDirection(int(from->direction()));
	}
}

void TextStyleEditor::showAlignment(Qt::Alignment alignment) {
	const auto value = int(alignment);
	// Compares whole values, so at most one button is checked, and an alignment outside the four
	// clears them all.
	_block->fontAlignLeftBtn()->setChecked(value == kLeft);
	_block->fontAlignCenterBtn()->setChecked(value == kCentre);
	_block->fontAlignRightBtn()->setChecked(value == kRight);
	_block->fontAlignJustifyBtn()->setChecked(value == kJustify);
}

void TextStyleEditor::showDirection(int direction) {
	_block->directionHBtn()->setChecked(direction == 0);
	_block->directionVBtn()->setChecked(direction == 1);
	// Underline is not offered for vertical text, direction 1.
	_block->underLineBtn()->setDisabled(direction == 1);
}

void TextStyleEditor::showHighlight() {
	const auto all = _items.all();
	if (all.isEmpty()) {
		return;
	}
	const auto first = all.front();
	auto mixed = false;
	for (const auto item : all) {
		mixed = mixed || (item->isHighlightText() != first->isHighlightText());
	}
	const auto button = _block->textHighlightBtn();
	const auto blocker = QSignalBlocker(button);
	// A mixed selection shows as off: elements with on, off and on leave the switch unchecked.
	// Locked elements count here too.
	button->setChecked(!mixed && first->isHighlightText());
}

// Reads the control named by the id again from the first element and returns whether the id was
// recognised. A recognised id gives true even when the page lacks that option; an empty selection
// gives false.
bool TextStyleEditor::onUndoCommand(int id) {
	namespace Id = Graphics::Item::Command::Id;
	const auto first = _items.first();
	if (!first) {
		return false;
	}
	switch (id) {
	case Id::FontFamily: {
		const auto field = _block->fontTypeBox();
		const auto blocker = QSignalBlocker(field);
		field->setCurrentText(first->family());
		// The undo changed the committed families. Stale records would give the next edit a wrong
		// old value and make a preview restore the wrong font.
		resetFamilies();
	} return true;
	case Id::FontSize:
		SetSize(_block->fontSizeBox(), first->pixelSize());
		return true;
	case Id::FontItalic:
		_block->slantBtn()->setChecked(first->italic());
		return true;
	case Id::FontBold:
		_block->boldBtn()->setChecked(first->bold());
		return true;
	case Id::FontUnderline:
		_block->underLineBtn()->setChecked(first->underline());
		return true;
	case Id::FontAlign:
		showAlignment(first->alignment());
		return true;
	case Id::FontTextDirection:
		if (_options.direction) {
			showDirection(int(first->direction()));
		}
		return true;
	case Id::LetterSpacing:
		SetSpin(_block->fontSpaceBox(), first->letterSpacing());
		return true;
	case Id::RowSpacing:
		SetSpin(_block->rowSpaceBox(), first->rowSpacing());
		return true;
	case Id::TextHighlight:
		if (_options.highlight) {
			const auto button = _block->textHighlightBtn();
			const auto blocker = QSignalBlocker(button);
			button->setChecked(first->isHighlightText());
		}
		return true;
	case Id::AutoPixelSize:
		if (_options.autoSize) {
			{
				const auto button = _block->autoFontSizeBtn();
				const auto blocker = QSignalBlocker(button);
				button->setChecked(first->autoPixelSize());
			}
			// Auto-size affects the pixel size too, so both controls are refreshed.
			SetSize(_block->fontSizeBox(), first->pixelSize());
		}
		return true;
	}
	return false;
}

// The index picks both the reported name and the property: 0 italic, 1 bold, 2 underline. The new
// value is the opposite of what the button shows, and the whole unlocked selection receives it, so
// mixed elements become alike.
void TextStyleEditor::styleClicked(int which) {
	const auto converter = change();
	if (!converter || _items.empty()) {
		return;
	}
	static const auto values = std::array{
		QString::fromUtf8("斜体"),
		QString::fromUtf8("加粗"),
		QString::fromUtf8("下划线"),
	};
	event("text_set_fontstyle", values[which], QString());
	const auto unlocked = _items.unlocked();
	// Elements and old values are built from one list, so they match by position. The other
	// handlers keep the same rule.
	const auto items = ToItems(unlocked);
	switch (which) {
	case 0:
		converter->onFontItalicChanged(
			items,
			ValuesOf<bool>(unlocked, [](Text *t) { return t->italic(); }),
			!_block->slantBtn()->isChecked());
		break;
	case 1:
		converter->onFontBoldChanged(
			items,
			ValuesOf<bool>(unlocked, [](Text *t) { return t->bold(); }),
			!_block->boldBtn()->isChecked());
		break;
	case 2:
		converter->onFontUnderlineChanged(
			items,
			ValuesOf<bool>(unlocked, [](Text *t) { return t->underline(); }),
			!_block->underLineBtn()->isChecked());
		break;
	}
}

// Runs for a size that is typed, picked or stepped with the buttons, as all of them end in a text
// change. Text that is not a positive whole number is ignored.
void TextStyleEditor::sizeChanged(const QString &text) {
	const auto converter = change();
	const auto size = ValidFontSize(text);
	if (!converter || !size) {
		return;
	}
	event("text_set_fontSize", text, QString());
	const auto unlocked = _items.unlocked();
	converter->onFontSizeChanged(
		ToItems(unlocked),
		ValuesOf<int>(unlocked, [](Text *t) { return t->pixelSize(); }),
		size,
		QList<bool>());
}

void TextStyleEditor::spacingChanged(bool letter, const QString &text) {
	const auto converter = change();
	const auto value = ValidSpacing(text);
	if (!converter || !value) {
		return;
	}
	event(
		"text_set_spacing",
		text,
		QString::fromUtf8(letter ? "字间距" : "行间距"));
	const auto unlocked = _items.unlocked();
	if (letter) {
		converter->onLetterSpacingChanged(
			ToItems(unlocked),
			ValuesOf<double>(unlocked, [](Text *t) {
				return t->letterSpacing();
			}),
			*value);
	} else {
		converter->onRowSpacingChanged(
			ToItems(unlocked),
			ValuesOf<double>(unlocked, [](Text *t) {
				return t->rowSpacing();
			}),
			*value);
	}
}

void TextStyleEditor::alignClicked(Qt::Alignment alignment) {
	const auto converter = change();
	if (!converter) {
		return;
	}
	event("text_set_fontAlign", AlignValue(int(alignment)), QString());
	// Elements that already have the alignment are left out, and if none differs no command is
	// made. Of three elements with one already on the left, a click on left passes two.
	auto differing = QList<Text*>();
	for (const auto item : _items.unlocked()) {
		if (item->alignment() != alignment) {
			differing.push_back(item);
		}
	}
	if (!differing.isEmpty()) {
		converter->onFontAlignChanged(
			ToItems(differing),
			ValuesOf<Qt::Alignment>(differing, [](Text *t) {
				return t->alignment();
			}),
			alignment);
	}
}

void TextStyleEditor::directionClicked(int direction) {
	const auto converter = change();
	const auto button = direction
		? _block->directionVBtn()
		: _block->directionHBtn();
	// A click on the direction already shown is neither reported nor applied.
	if (!converter || button->isChecked()) {
		return;
	}
	event(
		"text_set_direction",
		QString::fromUtf8(direction ? "纵向" : "横向"),
		QString());
	const auto unlocked = _items.unlocked();
	converter->onTextDirectionChanged(
		ToItems(unlocked),
		ValuesOf<Graphics::Item::TextDirection>(unlocked, [](Text *t) {
			return t->direction();
		}),
		Graphics::Item::TextDirection(direction));
}

void TextStyleEditor::highlightChanged(bool on) {
	const auto converter = change();
	if (!converter) {
		return;
	}
	event(
		"text_set_reverse",
		QString::fromUtf8(on ? "打开" : "关闭"),
		QString());
	const auto unlocked = _items.unlocked();
	const auto olds = ValuesOf<bool>(unlocked, [](Text *t) {
		return t->isHighlightText();
	});
	// The highlight marks a placeholder as edited: undo gives the flag back.
	const auto edited = ValuesOf<bool>(unlocked, [](Text *t) {
		return t->isEdited();
	});
	// The old highlight and edited flags were read above, before this loop changes the elements;
	// read later, they would hold the new state and undo would restore nothing.
	for (const auto item : unlocked) {
		item->setHighlightText(on);
	}
	converter->onTextHighlightChanged(ToItems(unlocked), olds, on, edited);
}

void TextStyleEditor::autoSizeChanged(bool on) {
	const auto converter = change();
	if (!converter) {
		return;
	}
	auto changing = QList<Text*>();
	for (const auto item : _items.unlocked()) {
		// Takes elements with a bound layout whose setting really changes, so switching on a
		// selection that is already on makes no command.
		if (item->isBoundLayoutEnabled() && item->autoPixelSize() != on) {
			changing.push_back(item);
		}
	}
	if (changing.isEmpty()) {
		return;
	}
	converter->onAutoPixelSizeChanged(
		ToItems(changing),
		ValuesOf<bool>(changing, [](Text *t) { return t->autoPixelSize(); }),
		on);
}

// Prefers the font record stored with the row, whose database name can differ from the text on
// display. A row without a record uses its display text, with font id 0 and an empty address.
void TextStyleEditor::familyChosen(const QModelIndex &index) {
	if (!index.isValid() || !index.model()) {
		return;
	}
	const auto data = index.data(Qt::UserRole);
	const auto record = data.canConvert<FontData*>()
		? data.value<FontData*>()
		: nullptr;
	const auto name = record
		? record->fontDatabaseName
		: index.data(Qt::DisplayRole).toString();
	if (name.isEmpty()) {
		return;
	}
	applyFamily(
		name,
		record ? record->fontID : 0,
		record ? record->fontResourceUrl : QString());
}

void TextStyleEditor::familyTyped(const QString &family) {
	if (family.isEmpty()) {
		return;
	}
	// Typed text carries no record, so the id and address are looked up by name; a name that is
	// not found gets 0 and an empty address.
	const auto row = Services().remoteFontFromDatabase(family);
	applyFamily(
		family,
		row ? row->fontID : 0,
		row ? row->url : QString());
}

void TextStyleEditor::applyFamily(
		const QString &family,
		int fontId,
		const QString &url) {
	const auto converter = change();
	if (!converter) {
		return;
	}
	// Ends the preview first, so the elements have their committed family and edited flag back
	// before the change. If A is committed, B previewed and C chosen, the old value passed on is A
	// and the new one C.
	endPreview();
	const auto remote = Services().remoteFontName(family);
	event(
		"text_set_font",
		remote.isEmpty() ? family : remote,
		QString::fromUtf8(remote.isEmpty() ? "本地" : "云端"));
	const auto unlocked = _items.unlocked();
	auto olds = QList<QString>();
	for (const auto item : unlocked) {
		const auto id = item->elementId();
		olds.push_back(_families.value(id, item->family()));
		// The new family becomes the committed one, so a later preview returns to it.
		_families.insert(id, family);
	}
	for (const auto item : unlocked) {
		item->setFontId(fontId);
		item->setFontUrl(url);
	}
	converter->onFontFamilyChanged(ToItems(unlocked), olds, family);
}

// Writes to the elements directly and makes no command, so moving through the list leaves nothing
// to undo.
void TextStyleEditor::preview(const QString &family) {
	if (family.isEmpty()) {
		return;
	}
	const auto unlocked = _items.unlocked();
	// The edited flags are saved at the first highlighted font alone; a later one would record
	// flags the preview itself may have changed.
	if (!_previewing) {
		_previewing = true;
		_editedBeforePreview.clear();
		for (const auto item : unlocked) {
			_editedBeforePreview.insert(item->elementId(), item->isEdited());
		}
	}
	for (const auto item : unlocked) {
		item->setFamily(family, false);
	}
}

// Several events can end the same preview, and the flag turns the extra calls into no-ops.
void TextStyleEditor::endPreview() {
	if (!_previewing) {
		return;
	}
	_previewing = false;
	for (const auto item : _items.unlocked()) {
		const auto id = item->elementId();
		item->setFamily(_families.value(id, item->family()), false);
		const auto edited = _editedBeforePreview.find(id);
		if (edited != _editedBeforePreview.end()) {
			// Restored after setFamily(), so the saved flag has the last word. An element with no
			// saved flag keeps its own.
			item->setIsEdited(*edited);
		}
	}
	_editedBeforePreview.clear();
}

} // namespace RightBar
