#pragma once

#include "panels/page.h"
#include "panels/page_items.h"
#include "ui/object_ptr.h"

#include <QtCore/QPointer>

namespace Graphics::Item {
class Line;
} // namespace Graphics::Item

namespace Ui {
class ScrollArea;
} // namespace Ui

namespace RightBar {

class LineProperty;

// The page of lines: dash pattern and width.
class Line : public Page {
public:
	explicit Line(QWidget *parent);
	~Line();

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

private:
	object_ptr<Ui::ScrollArea> _scroll;
	QPointer<Inner> _inner;

};

class Line::Inner : public Ui::RpWidget {
public:
	Inner(QWidget *parent, Line *page);
	~Inner();

	void bind(QList<Graphics::Item::Line*> items);
	void onSelectChanged(bool selected);
	void onUndoCommand(int id, Graphics::Item::Command::Action action);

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
