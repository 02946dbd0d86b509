/*
 * Shows the text controls for address elements. Showing the page initialises the fonts, bind()
 * hands the elements to the style editor as text elements and follows the first one, and undo
 * commands go to the same editor, apart from those for settings this page leaves out.
 */
#include "panels/address_page.h"

#include "Graphics/Item/item_address.h"
#include "panels/text_property.h"
#include "panels/text_style_editor.h"
#include "styles/style_RightBar.h"

namespace RightBar {

Address::Address(QWidget *parent)
: ScrolledPage(parent) {
	setInner(object_ptr<Inner>(new Inner(this, this)));
}

Address::~Address() = default;

int Address::type() const {
	return AddressPage;
}

Address::Inner *Address::inner() const {
	return static_cast<Inner*>(pageInner());
}

void Address::showEvent(QShowEvent *e) {
	ScrolledPage::showEvent(e);
	if (const auto inner = this->inner()) {
		inner->initFontProperty();
	}
}

Address::Inner::Inner(QWidget *parent, Address *page)
: ElementPageInner(parent)
, _property(new TextProperty(this, false, 1000))
, _page(page) {
	// The address page has no use for the direction and highlight rows.
	_property->setDirectionVisible(false);
	_property->setTextHighlightVisible(false);
	_editor = std::make_unique<TextStyleEditor>(
		_property.data(),
		page,
		TextStyleEditor::Options{
			.element = QString::fromUtf8("地址"),
			.familyFromIndex = false,
			.direction = false,
			.highlight = false,
			.autoSize = false,
		});
}

Address::Inner::~Inner() = default;

TextProperty *Address::Inner::property() const {
	return _property.data();
}

TextStyleEditor *Address::Inner::editor() const {
	return _editor.get();
}

void Address::Inner::initFontProperty() {
	_editor->initFontProperty();
}

void Address::Inner::bind(QList<Graphics::Item::Address*> items) {
	// Ends the subscriptions to the element shown before, so its later changes no longer reach the
	// controls, even when the new list is empty.
	_bindLifetime.destroy();
	auto texts = QList<Graphics::Item::Text*>();
	for (const auto item : items) {
		texts.push_back(item);
	}
	_editor->setItems(texts);
	const auto first = _editor->first();
	if (!first) {
		return;
	}
	_editor->showStyle(first);
	first->alignmentChanges(
	) | rpl::start_with_next([=, this](Qt::Alignment alignment) {
		_editor->showAlignment(alignment);
	}, _bindLifetime);
	// The lock of the first element enables or disables the whole block, also when several
	// elements are bound.
	_property->setEnabled(!first->isLocked());
	first->lockedChanges(
	) | rpl::start_with_next([=, this](bool locked) {
		_property->setEnabled(!locked);
	}, _bindLifetime);
}

void Address::Inner::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	Q_UNUSED(action);
	// These three settings are switched off in the editor's options, so their commands stop here.
	if (id == Graphics::Item::Command::Id::FontTextDirection
		|| id == Graphics::Item::Command::Id::TextHighlight
		|| id == Graphics::Item::Command::Id::AutoPixelSize) {
		return;
	}
	_editor->onUndoCommand(id);
}

int Address::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::textPageStyle;
	// With a left padding of 10, a width of 300 gives the block 280. The returned height includes
	// the top padding but none at the bottom.
	_property->resizeToWidth(newWidth - 2 * st.paddingLeft);
	_property->move(st.paddingLeft, st.paddingTop);
	return st.paddingTop + _property->height();
}

} // namespace RightBar
