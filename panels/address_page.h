/*
 * Declares the page that edits address elements through a text block and its style editor. The
 * outer class is the scrolling shell, while the nested Inner owns the controls and follows the
 * bound elements.
 */
#pragma once

#include "panels/scrolled_page.h"

#include <memory>

namespace Graphics::Item {
class Address;
class Text;
} // namespace Graphics::Item

namespace RightBar {

class TextProperty;
class TextStyleEditor;

// The page of address elements: the text block without its direction and
// highlight rows.
class Address : public ScrolledPage {
public:
	explicit Address(QWidget *parent);
	~Address();

	[[nodiscard]] int type() const override;

	class Inner;
	[[nodiscard]] Inner *inner() const;

protected:
	void showEvent(QShowEvent *e) override;

};

class Address::Inner : public ElementPageInner<Graphics::Item::Address> {
public:
	Inner(QWidget *parent, Address *page);
	~Inner();

	void bind(QList<Graphics::Item::Address*> items) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;
	void initFontProperty();

	[[nodiscard]] TextProperty *property() const;
	[[nodiscard]] TextStyleEditor *editor() const;

protected:
	int resizeGetHeight(int newWidth) override;

private:
	object_ptr<TextProperty> _property;
	// Declared after _property, whose pointer it is given, so it is destroyed first.
	std::unique_ptr<TextStyleEditor> _editor;
	Address *_page = nullptr;
	// Subscriptions to the first bound element, ended at the start of bind().
	rpl::lifetime _bindLifetime;

};

} // namespace RightBar
