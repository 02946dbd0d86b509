/*
 * Shows the selected text elements in a side panel and writes edits back to them: a content box on
 * top, a block of style controls below. bind() hands the selection to the style editor, fills the
 * controls from the first element and follows that element until the next bind. Typing runs the
 * other way, from the box into the elements captured at focus-in, and focus-out closes that edit.
 * Values shown in the content box are written under a signal blocker, so they are not taken for
 * typing.
 */
#include "panels/text_page.h"

#include "Graphics/Item/item_text.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/text_property.h"
#include "panels/text_style_editor.h"
#include "styles/style_RightBar.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/label.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/text_edit.h"

namespace RightBar {
namespace {

constexpr auto kContentLimit = 100000;

} // namespace

Text::Text(QWidget *parent, int maxFontSize)
: EmbeddablePage(parent) {
	setInner(object_ptr<Inner>(new Inner(this, this, maxFontSize)));
}

Text::~Text() = default;

int Text::type() const {
	return TextPage;
}

Text::Inner *Text::inner() const {
	// The cast is unchecked; it relies on the constructor having installed an Inner.
	return static_cast<Inner*>(pageInner());
}

void Text::showEvent(QShowEvent *e) {
	ScrolledPage::showEvent(e);
	if (const auto inner = this->inner()) {
		// Repeated shows cost little: the editor returns early while its font list is in place.
		inner->initFontProperty();
	}
}

Text::Inner::Inner(QWidget *parent, Text *page, int maxFontSize)
: ElementPageInner(parent)
, _title(new Ui::Label(
	this,
	Lang::details::Current(lng_text_content),
	st::textPageStyle.titleLabel))
, _content(new Ui::TextEdit(this))
, _property(new TextProperty(this, false, maxFontSize))
, _page(page) {
	_titleFont = _title->font();
	// Qt rejects a pixel size of zero or less, so a small scale still has to give 1.
	_titleFont.setPixelSize(std::max(style::ConvertScale(14), 1));
	_titleFont.setWeight(QFont::Medium);
	_title->setFont(_titleFont);
	_content->setMaxLength(kContentLimit);
	Ui::SetStyleSheet(_content, "QTextEdit {   background: #FFFFFF;   "
		"border: 1px solid #EAEBEF;   border-radius: 4px;}");
	// Made after _property, because the editor connects to the controls of the block as it is
	// constructed.
	_editor = std::make_unique<TextStyleEditor>(
		_property.data(),
		page,
		TextStyleEditor::Options{
			.element = QString::fromUtf8("文本"),
			.familyFromIndex = true,
			.direction = true,
			.highlight = true,
			.autoSize = true,
		});

	_content->textChanges.events(
	) | rpl::start_with_next([=, this](const QString &text) {
		contentChanged(text);
	}, lifetime());
	_content->focusedIn.events(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		contentFocusIn();
	}, lifetime());
	_content->focusedOut.events(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		contentFocusOut();
	}, lifetime());
}

Text::Inner::~Inner() = default;

Ui::TextEdit *Text::Inner::contentBox() const {
	return _content.data();
}

TextProperty *Text::Inner::property() const {
	return _property.data();
}

TextStyleEditor *Text::Inner::editor() const {
	return _editor.get();
}

bool Text::Inner::isMultiple() const {
	return _editor->isMultiple();
}

void Text::Inner::initFontProperty() {
	_editor->initFontProperty();
}

// An empty list hides the auto-size row and follows nothing. With several elements the content box
// and the style controls keep what they showed; the lock state and the auto-size switch come from
// the first element, the highlight switch from all of them.
void Text::Inner::bind(QList<Graphics::Item::Text*> items) {
	// What an earlier bind followed ends here.
	_bindLifetime.destroy();
	_editor->setItems(items);
	const auto first = _editor->first();
	if (!first) {
		_property->setAutoFontSizeVisible(false);
		relayout();
		return;
	}
	if (!isMultiple()) {
		{
			const auto blocker = QSignalBlocker(_content.data());
			_content->setPlainText(first->text());
		}
		first->textChanging(
		) | rpl::start_with_next([=, this](const QString&) {
			const auto now = first->text();
			// Text typed in the box can come back through this signal. Skipping an equal text
			// keeps setPlainText() from resetting the cursor in the middle of typing.
			if (now != _content->toPlainText()) {
				const auto blocker = QSignalBlocker(_content.data());
				_content->setPlainText(now);
			}
		}, _bindLifetime);
		_editor->showStyle(first);
		first->alignmentChanges(
		) | rpl::start_with_next([=, this](Qt::Alignment alignment) {
			_editor->showAlignment(alignment);
		}, _bindLifetime);
		first->textDirectionChange(
		) | rpl::start_with_next([=, this](Graphics::Item::TextDirection d) {
			_editor->showDirection(int(d));
		}, _bindLifetime);
	}
	_property->setEnabled(!first->isLocked());
	first->lockedChanges(
	) | rpl::start_with_next([=, this](bool locked) {
		_property->setEnabled(!locked);
	}, _bindLifetime);
	_editor->showHighlight();

	const auto bound = first->isBoundLayoutEnabled();
	// Besides the auto-size row this switches the font and spacing rows, so relayout() has to
	// follow.
	_property->setAutoFontSizeVisible(bound);
	{
		const auto button = _property->autoFontSizeBtn();
		const auto blocker = QSignalBlocker(button);
		button->setChecked(bound && first->autoPixelSize());
	}
	if (bound) {
		first->autoPixelSizeChanges(
		) | rpl::start_with_next([=, this](bool) {
			{
				const auto button = _property->autoFontSizeBtn();
				const auto blocker = QSignalBlocker(button);
				button->setChecked(first->autoPixelSize());
			}
			// Switching auto-size can change the size as well. Without the blocker the refreshed
			// number would be applied as a new size edit.
			const auto box = _property->fontSizeBox();
			const auto blocker = QSignalBlocker(box);
			box->setCurrentText(QString::number(first->pixelSize()));
		}, _bindLifetime);
	}
	relayout();
}

void Text::Inner::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	// The controls are read again from the element, so undo and redo need the same work.
	Q_UNUSED(action);
	_editor->onUndoCommand(id);
}

void Text::Inner::setIsMatchExcel(bool bound) {
	setContentHidden(bound);
}

void Text::Inner::setContentHidden(bool hidden) {
	_contentHidden = hidden;
	_title->setVisible(!hidden);
	_content->setVisible(!hidden);
	relayout();
}

void Text::Inner::relayout() {
	// The width is unchanged; the call is there to recompute positions and height after parts were
	// shown or hidden.
	resizeToWidth(width());
}

void Text::Inner::contentFocusIn() {
	// A snapshot, so a selection that changes before focus-out does not redirect the typing to
	// other elements.
	_editing = BoundItems<Graphics::Item::Text>(
		BoundItems<Graphics::Item::Text>(_editor->items()).unlocked());
	for (const auto item : _editing.all()) {
		item->setEditStart(false);
	}
}

void Text::Inner::contentChanged(const QString &text) {
	// Typing without a focus-in (a paste through the menu) edits the
	// unlocked elements too.
	const auto targets = _editing.empty()
		? BoundItems<Graphics::Item::Text>(_editor->items()).unlocked()
		: _editing.all();
	for (const auto item : targets) {
		item->setText(text);
	}
}

void Text::Inner::contentFocusOut() {
	const auto placeholder = Lang::details::Current(lng_draw_default_text);
	for (const auto item : _editing.all()) {
		item->setEditFinish();
		if (item->text().isEmpty()) {
			item->setText(placeholder);
			// Cleared after setText(), so the placeholder ends up as not edited whatever the text
			// change did to the flag.
			item->setIsEdited(false);
			const auto mirror = dynamic_cast<Graphics::Item::Text*>(
				item->mirrorItem());
			// Null when there is no mirror or when it is not a text element.
			if (mirror) {
				mirror->setIsEdited(false);
			}
		}
	}
	_editing = BoundItems<Graphics::Item::Text>();
}

int Text::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::textPageStyle;
	const auto width = newWidth - 2 * st.paddingLeft;
	const auto x = st.paddingLeft;
	auto y = st.paddingTop;
	if (!_contentHidden) {
		_title->setGeometry(x, y, width, _title->height());
		y += _title->height() + st.titleSkip;
		_content->setGeometry(x, y, width, st.contentHeight);
		y += _content->height() + st.groupSkip;
	}
	// The block works out its height from the width, so it is resized before its height is read
	// below.
	_property->resizeToWidth(width);
	_property->move(x, y);
	return y + _property->height();
}

} // namespace RightBar
