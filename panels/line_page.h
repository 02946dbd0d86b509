#pragma once

#include "panels/scrolled_page.h"

namespace Graphics::Item {
class Line;
} // namespace Graphics::Item

namespace RightBar {

class LineProperty;

// The page of lines: dash pattern and width.
class Line : public ScrolledPage {
public:
	explicit Line(QWidget *parent);
	~Line();

	[[nodiscard]] int type() const override;

	class Inner;
	[[nodiscard]] Inner *inner() const;

};

class Line::Inner : public ElementPageInner<Graphics::Item::Line> {
public:
	Inner(QWidget *parent, Line *page);
	~Inner();

	void bind(QList<Graphics::Item::Line*> items) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;

	[[nodiscard]] LineProperty *property() const;

protected:
	int resizeGetHeight(int newWidth) override;

private:
	void styleChosen(int row);
	void widthChosen();

	BoundItems<Graphics::Item::Line> _items;
	object_ptr<LineProperty> _property;
	bool _updating = false;
	Line *_page = nullptr;
	rpl::lifetime _bindLifetime;

};

} // namespace RightBar
