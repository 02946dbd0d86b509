#include "panels/line_page.h"

#include "Graphics/Item/item_line.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/line_property.h"
#include "panels/property_change.h"
#include "styles/style_RightBar.h"
#include "ui/widgets/scroll_area.h"

namespace RightBar {
namespace {

using Element = Graphics::Item::Line;

} // namespace

Line::Line(QWidget *parent)
: Page(parent)
, _scroll(new Ui::ScrollArea(this, st::defaultScrollArea, true)) {
	_inner = _scroll->setOwnedWidget(
		object_ptr<Inner>(new Inner(this, this)));
}

Line::~Line() = default;

void Line::bind(QList<QGraphicsItem*> items) {
	_scroll->scrollToY(0, -1);
	if (_inner) {
		_inner->bind(ElementsOf<Element>(items));
	}
}

int Line::type() const {
	return LinePage;
}

void Line::onSelectChanged(bool selected) {
	if (_inner) {
		_inner->onSelectChanged(selected);
	}
}

void Line::onUndoCommand(int id, Graphics::Item::Command::Action action) {
	if (_inner) {
		_inner->onUndoCommand(id, action);
	}
}

Line::Inner *Line::inner() const {
	return _inner.data();
}

void Line::resizeEvent(QResizeEvent *e) {
	Page::resizeEvent(e);
	if (_inner) {
		_inner->resizeToWidth(width());
	}
	_scroll->setGeometryToLeft(0, 0, width(), height());
}

Line::Inner::Inner(QWidget *parent, Line *page)
: RpWidget(parent)
, _property(new LineProperty(
	this,
	Lang::details::Current(lng_linestyle_lab),
	Lang::details::Current(lng_linewidth_lab)))
, _page(page) {
	QObject::connect(
		_property->typeBox(),
		&Ui::CustomComboBox::activated,
		this,
		[=, this](int row) { styleChosen(row); });
	QObject::connect(
		_property->widthBox(),
		&Ui::CustomComboBox::activated,
		this,
		[=, this](int) { widthChosen(); });
}

Line::Inner::~Inner() = default;

LineProperty *Line::Inner::property() const {
	return _property.data();
}

void Line::Inner::bind(QList<Element*> items) {
	_bindLifetime.destroy();
	_items = BoundItems<Element>(items);
	const auto first = _items.first();
	if (!first) {
		return;
	}
	_updating = true;
	_property->typeBox()->setCurrentIndex(first->linePattern());
	_property->widthBox()->setCurrentText(
		QString("%1").arg(first->lineWidth(), 0, 'g', -1));
	setEnabled(!first->isLocked());
	first->lockedChanges(
	) | rpl::start_with_next([=, this](bool locked) {
		setEnabled(!locked);
	}, _bindLifetime);
	_updating = false;
}

void Line::Inner::onSelectChanged(bool selected) {
	Q_UNUSED(selected);
}

void Line::Inner::styleChosen(int row) {
	const auto converter = _page ? _page->propertyChange() : nullptr;
	if (_updating || !converter) {
		return;
	}
	const auto unlocked = _items.unlocked();
	converter->onLineStyleChanged(
		ToItems(unlocked),
		ValuesOf<int>(unlocked, [](Element *e) { return e->linePattern(); }),
		row);
}

void Line::Inner::widthChosen() {
	const auto converter = _page ? _page->propertyChange() : nullptr;
	if (_updating || !converter) {
		return;
	}
	const auto unlocked = _items.unlocked();
	converter->onLineWidthChanged(
		ToItems(unlocked),
		ValuesOf<double>(unlocked, [](Element *e) { return e->lineWidth(); }),
		_property->widthBox()->currentText().toDouble());
}

void Line::Inner::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	namespace Id = Graphics::Item::Command::Id;
	Q_UNUSED(action);
	const auto first = _items.first();
	if (!first) {
		return;
	}
	_updating = true;
	if (id == Id::LineStyle) {
		_property->typeBox()->setCurrentIndex(first->linePattern());
	} else if (id == Id::LineWidth) {
		_property->widthBox()->setCurrentIndex(int(first->lineWidth() - 1));
	}
	_updating = false;
}

int Line::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::linePageStyle;
	_property->resizeToWidth(newWidth - 2 * st.paddingLeft);
	// The block's own margins stand outside the area.
	_property->moveToLeft(st.paddingLeft, st.paddingTop, newWidth);
	return st.paddingTop + _property->height();
}

} // namespace RightBar
