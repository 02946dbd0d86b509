#pragma once

#include "panels/page.h"
#include "ui/object_ptr.h"

#include <QtCore/QPointer>

#include <memory>

namespace Graphics::Item {
class Address;
class Text;
} // namespace Graphics::Item

namespace Ui {
class ScrollArea;
} // namespace Ui

namespace RightBar {

class TextProperty;
class TextStyleEditor;

// The page of address elements: the text block without its direction and
// highlight rows.
class Address : public Page {
public:
	explicit Address(QWidget *parent);
	~Address();

	void bind(QList<QGraphicsItem*> items) override;
	[[nodiscard]] int type() const override;
	void onSelectChanged(bool selected) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;

	class Inner;
	[[nodiscard]] Inner *inner() const;

protected:
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	object_ptr<Ui::ScrollArea> _scroll;
	QPointer<Inner> _inner;

};

class Address::Inner : public Ui::RpWidget {
public:
	Inner(QWidget *parent, Address *page);
	~Inner();

	void bind(QList<Graphics::Item::Address*> items);
	void onSelectChanged(bool selected);
	void onUndoCommand(int id, Graphics::Item::Command::Action action);
	void initFontProperty();

	[[nodiscard]] TextProperty *property() const;
	[[nodiscard]] TextStyleEditor *editor() const;

protected:
	int resizeGetHeight(int newWidth) override;

private:
	object_ptr<TextProperty> _property;
	std::unique_ptr<TextStyleEditor> _editor;
	Address *_page = nullptr;
	rpl::lifetime _bindLifetime;

};

} // namespace RightBar
