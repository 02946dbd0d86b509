#pragma once

#include "panels/page.h"
#include "panels/page_items.h"
#include "ui/object_ptr.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>

#include <memory>

namespace Graphics::Item {
class Text;
} // namespace Graphics::Item

namespace Ui {
class Label;
class ScrollArea;
class TextEdit;
} // namespace Ui

namespace RightBar {

class TextProperty;
class TextStyleEditor;

// The page of text elements: the content box and the text block.
class Text : public Page {
public:
	Text(QWidget *parent, int maxFontSize);
	~Text();

	void bind(QList<QGraphicsItem*> items) override;
	[[nodiscard]] int type() const override;
	void onSelectChanged(bool selected) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;
	void setExcelParent(Excel *parent) override;
	void setSerialNumberParent(SerialNumber *parent) override;
	[[nodiscard]] int resizeHeight() override;

	class Inner;
	[[nodiscard]] Inner *inner() const;

protected:
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	object_ptr<Ui::ScrollArea> _scroll;
	QPointer<Inner> _inner;

};

class Text::Inner : public Ui::RpWidget {
public:
	Inner(QWidget *parent, Text *page, int maxFontSize);
	~Inner();

	void bind(QList<Graphics::Item::Text*> items);
	void onSelectChanged(bool selected);
	void onUndoCommand(int id, Graphics::Item::Command::Action action);
	void setContentHidden(bool hidden);
	void initFontProperty();
	[[nodiscard]] bool isMultiple() const;

	[[nodiscard]] Ui::TextEdit *contentBox() const;
	[[nodiscard]] TextProperty *property() const;
	[[nodiscard]] TextStyleEditor *editor() const;
	[[nodiscard]] bool isContentHidden() const {
		return _contentHidden;
	}

protected:
	int resizeGetHeight(int newWidth) override;

private:
	void contentFocusIn();
	void contentChanged(const QString &text);
	void contentFocusOut();
	void relayout();

	object_ptr<Ui::Label> _title;
	object_ptr<Ui::TextEdit> _content;
	object_ptr<TextProperty> _property;
	std::unique_ptr<TextStyleEditor> _editor;
	QFont _titleFont;
	Text *_page = nullptr;
	bool _contentHidden = false;
	// The elements a content edit started on, from focus in to focus out.
	BoundItems<Graphics::Item::Text> _editing;
	rpl::lifetime _bindLifetime;

};

} // namespace RightBar
