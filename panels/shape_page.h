#pragma once

#include "panels/page.h"
#include "panels/page_items.h"
#include "ui/object_ptr.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>

#include <array>
#include <memory>

namespace Graphics::Item {
class Shape;
} // namespace Graphics::Item

namespace Ui {
class Label;
class ScrollArea;
} // namespace Ui

namespace RightBar {

class LineProperty;

// The kind of each button of the 3 by 3 grid, in button order, and the
// usage-event value of a kind (empty for an unknown one).
[[nodiscard]] const std::array<int, 9> &ShapeButtonKinds();
[[nodiscard]] QString ShapeEventValue(int kind);

// The page of shapes: the nine kinds and the outline.
class Shape : public Page {
public:
	explicit Shape(QWidget *parent);
	~Shape();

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

class Shape::Inner : public Ui::RpWidget {
public:
	Inner(QWidget *parent, Shape *page);
	~Inner();

	void bind(QList<Graphics::Item::Shape*> items);
	void onSelectChanged(bool selected);
	void onUndoCommand(int id, Graphics::Item::Command::Action action);

	[[nodiscard]] ShapeButton *button(int index) const;
	[[nodiscard]] LineProperty *property() const;
	[[nodiscard]] int groupValue() const;

protected:
	int resizeGetHeight(int newWidth) override;

private:
	[[nodiscard]] PropertyChange *change() const;
	void kindChosen(int kind);
	void patternChosen(int index);
	void widthChosen();
	void showLine(Graphics::Item::Shape *shape);

	BoundItems<Graphics::Item::Shape> _items;
	object_ptr<Ui::Label> _title;
	std::shared_ptr<ShapeButtonGroup> _group;
	std::array<object_ptr<ShapeButton>, 9> _buttons;
	object_ptr<LineProperty> _property;
	bool _updating = false;
	Shape *_page = nullptr;
	QFont _titleFont;
	rpl::lifetime _bindLifetime;

};

} // namespace RightBar
