#pragma once

#include "panels/scrolled_page.h"

#include <QtGui/QFont>

#include <memory>

namespace Graphics::Item {
class Text;
} // namespace Graphics::Item

namespace Ui {
class Label;
class TextEdit;
} // namespace Ui

namespace RightBar {

class TextProperty;
class TextStyleEditor;

// The page of text elements: the content box and the text block.
class Text : public EmbeddablePage {
public:
	Text(QWidget *parent, int maxFontSize);
	~Text();

	[[nodiscard]] int type() const override;

	class Inner;
	[[nodiscard]] Inner *inner() const;

protected:
	void showEvent(QShowEvent *e) override;

};

class Text::Inner : public ElementPageInner<Graphics::Item::Text> {
public:
	Inner(QWidget *parent, Text *page, int maxFontSize);
	~Inner();

	void bind(QList<Graphics::Item::Text*> items) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;
	void setContentHidden(bool hidden);
	// Embedded in a spreadsheet or serial-number page: no content box.
	void setIsMatchExcel(bool bound) override;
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
