#pragma once

#include "panels/scrolled_page.h"

#include <QtGui/QFont>

#include <array>
#include <memory>

namespace Graphics::Item {
class Shape;
} // namespace Graphics::Item

namespace Ui {
class Label;
} // namespace Ui

namespace RightBar {

class LineProperty;

// The kind of each button of the 3 by 3 grid, in button order, and the
// usage-event value of a kind (empty for an unknown one).
[[nodiscard]] const std::array<int, 9> &ShapeButtonKinds();
[[nodiscard]] QString ShapeEventValue(int kind);

// The page of shapes: the nine kinds and the outline.
class Shape : public ScrolledPage {
public:
	explicit Shape(QWidget *parent);
	~Shape();

	[[nodiscard]] int type() const override;

	class Inner;
	[[nodiscard]] Inner *inner() const;

};

class Shape::Inner : public ElementPageInner<Graphics::Item::Shape> {
public:
	Inner(QWidget *parent, Shape *page);
	~Inner();

	void bind(QList<Graphics::Item::Shape*> items) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;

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
