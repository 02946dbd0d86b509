/*
 * Lets the user change the kind and outline of the selected shape elements. Binding copies the
 * first element's values into the kind grid and the outline controls. A choice by the user goes
 * the other way, through the page's PropertyChange, and covers only the unlocked elements.
 * onUndoCommand then reads the first element again after a command. All of these share the
 * _updating flag, which is raised while code fills the controls so that their change handlers
 * return without pushing another change.
 */
#include "panels/shape_page.h"

#include "Graphics/Item/item_shape.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/line_property.h"
#include "panels/panel_services.h"
#include "panels/outline_edits.h"
#include "panels/property_change.h"
#include "styles/style_RightBar.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/label.h"

namespace RightBar {
namespace {

using Element = Graphics::Item::Shape;

} // namespace

// The index ties three things together: the kind, the style entry shapeButtons[i] and the cell at
// row i / 3, column i % 3. Index 5, the right triangle, sits in row 1, column 2. A reordering here
// must be made in the style as well.
const std::array<int, 9> &ShapeButtonKinds() {
	static const auto result = std::array<int, 9>{
		Graphics::Item::ShapeRectangle,
		Graphics::Item::ShapeRoundedRectangle,
		Graphics::Item::ShapeCircle,
		Graphics::Item::ShapeTriangleDown,
		Graphics::Item::ShapeTriangleUp,
		Graphics::Item::ShapeRightTriangle,
		Graphics::Item::ShapeParallelogram,
		Graphics::Item::ShapeEllipse,
		Graphics::Item::ShapeDiamond,
	};
	return result;
}

// The values are fixed texts that do not go through the language files, so an event reads the same
// in every interface language. An empty result makes kindChosen skip the event but still apply the
// kind.
QString ShapeEventValue(int kind) {
	switch (kind) {
	case Graphics::Item::ShapeRectangle: return QString::fromUtf8("矩形");
	case Graphics::Item::ShapeRoundedRectangle:
		return QString::fromUtf8("圆角矩形");
	case Graphics::Item::ShapeCircle: return QString::fromUtf8("圆形");
	case Graphics::Item::ShapeTriangleDown:
		return QString::fromUtf8("等边三角形（反）");
	case Graphics::Item::ShapeTriangleUp:
		return QString::fromUtf8("等边三角形（正）");
	case Graphics::Item::ShapeRightTriangle:
		return QString::fromUtf8("直角三角形");
	case Graphics::Item::ShapeParallelogram:
		return QString::fromUtf8("平行四边形");
	case Graphics::Item::ShapeEllipse: return QString::fromUtf8("椭圆形");
	case Graphics::Item::ShapeDiamond: return QString::fromUtf8("菱形");
	}
	return QString();
}

Shape::Shape(QWidget *parent)
: ScrolledPage(parent) {
	setInner(object_ptr<Inner>(new Inner(this, this)));
}

Shape::~Shape() = default;

int Shape::type() const {
	return ShapePage;
}

Shape::Inner *Shape::inner() const {
	// The cast relies on the constructor having passed an Inner to setInner.
	return static_cast<Inner*>(pageInner());
}

Shape::Inner::Inner(QWidget *parent, Shape *page)
: ElementPageInner(parent)
, _title(new Ui::Label(
	this,
	Lang::details::Current(lng_selectshape_text),
	st::textPageStyle.titleLabel))
, _group(std::make_shared<ShapeButtonGroup>(0))
, _page(page) {
	const auto &kinds = ShapeButtonKinds();
	for (auto i = 0; i != 9; ++i) {
		_buttons[i] = object_ptr<ShapeButton>(new ShapeButton(
			this,
			_group,
			kinds[i],
			st::shapePageStyle.shapeButtons[i]));
	}
	_property = object_ptr<LineProperty>(new LineProperty(
		this,
		Lang::details::Current(lng_linestyle_text),
		Lang::details::Current(lng_linewidthstyle_text)));
	_titleFont = _title->font();
	// QFont rejects a pixel size of zero or less, so a very small scale is held at 1.
	_titleFont.setPixelSize(std::max(style::ConvertScale(14), 1));
	_title->setFont(_titleFont);
	_title->setColor(QColor(31, 33, 36));
	_group->setChangedCallback([=, this](int kind) { kindChosen(kind); });
	QObject::connect(
		_property->typeBox(),
		&Ui::CustomComboBox::currentIndexChanged,
		this,
		[=, this](int index) { patternChosen(index); });
	QObject::connect(
		_property->widthBox(),
		&Ui::CustomComboBox::currentIndexChanged,
		this,
		[=, this](int) { widthChosen(); });
}

Shape::Inner::~Inner() {
	// The buttons were given the group too, so it may outlive this object; the callback captures
	// this and has to be dropped first.
	_group->setChangedCallback(nullptr);
}

ShapeButton *Shape::Inner::button(int index) const {
	return (index >= 0 && index < 9) ? _buttons[index].data() : nullptr;
}

LineProperty *Shape::Inner::property() const {
	return _property.data();
}

int Shape::Inner::groupValue() const {
	return _group->value();
}

PropertyChange *Shape::Inner::change() const {
	return _page ? _page->propertyChange() : nullptr;
}

void Shape::Inner::bind(QList<Element*> items) {
	// Ends the subscriptions to the former selection before anything else, so they stop even when
	// the new selection is empty.
	_bindLifetime.destroy();
	_items = BoundItems<Element>(items);
	const auto first = _items.first();
	if (!first) {
		return;
	}
	_updating = true;
	_group->setValue(first->shapeType());
	ShowOutline(_property.data(), first);
	setEnabled(!first->isLocked());
	_updating = false;
	// The page follows the lock of the first element alone. In a mixed selection the handlers
	// still leave out locked elements through _items.unlocked().
	first->lockedChanges(
	) | rpl::start_with_next([=, this](bool locked) {
		setEnabled(!locked);
	}, _bindLifetime);
	first->initUpdated(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		_updating = true;
		ShowOutline(_property.data(), first);
		_property->typeBox()->update();
		_property->widthBox()->update();
		_updating = false;
	}, _bindLifetime);
}

void Shape::Inner::kindChosen(int kind) {
	if (_updating) {
		return;
	}
	const auto value = ShapeEventValue(kind);
	if (!value.isEmpty()) {
		Services().addEvent(
			"shape_switch",
			value,
			QString::fromUtf8("形状"),
			QString());
	}
	const auto converter = change();
	if (!converter) {
		return;
	}
	// The present kinds and rectangles are collected before the call, from the same unlocked list
	// that supplies the items.
	const auto unlocked = _items.unlocked();
	converter->onShapeChanged(
		ToItems(unlocked),
		ValuesOf<int>(unlocked, [](Element *e) { return e->shapeType(); }),
		ValuesOf<QRectF>(unlocked, [](Element *e) {
			return e->boundingRect();
		}),
		kind);
}

void Shape::Inner::patternChosen(int index) {
	const auto converter = change();
	if (!_updating && converter) {
		PushLinePattern(converter, _items.unlocked(), index);
	}
}

void Shape::Inner::widthChosen() {
	const auto converter = change();
	if (!_updating && converter) {
		PushLineWidth(converter, _items.unlocked(), _property.data());
	}
}

void Shape::Inner::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	namespace Id = Graphics::Item::Command::Id;
	Q_UNUSED(action);
	const auto first = _items.first();
	if (!first) {
		return;
	}
	_updating = true;
	// RefreshOutline goes first, and the kind buttons are set only when it returns false and the
	// id is that of a shape command.
	if (!RefreshOutline(_property.data(), id, first) && id == Id::Shape) {
		_group->setValue(first->shapeType());
	}
	_updating = false;
}

int Shape::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::shapePageStyle;
	const auto x0 = st.paddingLeft;
	const auto g = st.buttonSpacing;
	_title->setGeometryToLeft(
		x0,
		st.paddingTop,
		newWidth - 2 * x0,
		_title->height(),
		newWidth);
	auto y = st.paddingTop + _title->height() + g;
	for (auto row = 0; row != 3; ++row) {
		auto x = 2 * x0;
		for (auto column = 0; column != 3; ++column) {
			const auto button = _buttons[row * 3 + column].data();
			// Neighbours stand one pixel closer than the spacing: with a width of 40 and a spacing
			// of 8, the next button starts 47 further on.
			button->moveToLeft(x, y, newWidth);
			x += button->width() - 1 + g;
		}
		y += _buttons[0]->height() + g;
	}
	// The loop has already added one spacing below the last row, so it is taken off again. With a
	// groupSkip of 20 and a spacing of 8, 12 is added and the gap is 20.
	y += st.groupSkip - g;
	_property->resizeToWidth(newWidth - 2 * x0);
	_property->moveToLeft(x0, y, newWidth);
	return y + _property->height();
}

} // namespace RightBar
