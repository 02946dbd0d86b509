#include "panels/line_page.h"

#include "Graphics/Item/item_line.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/line_property.h"
#include "panels/outline_edits.h"
#include "panels/property_change.h"
#include "styles/style_RightBar.h"

namespace RightBar {
namespace {

using Element = Graphics::Item::Line;

} // namespace

Line::Line(QWidget *parent)
: ScrolledPage(parent) {
	setInner(object_ptr<Inner>(new Inner(this, this)));
}

Line::~Line() = default;

int Line::type() const {
	return LinePage;
}

Line::Inner *Line::inner() const {
	return static_cast<Inner*>(pageInner());
}

Line::Inner::Inner(QWidget *parent, Line *page)
: ElementPageInner(parent)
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
	ShowOutline(_property.data(), first);
	setEnabled(!first->isLocked());
	first->lockedChanges(
	) | rpl::start_with_next([=, this](bool locked) {
		setEnabled(!locked);
	}, _bindLifetime);
	_updating = false;
}

void Line::Inner::styleChosen(int row) {
	const auto converter = _page ? _page->propertyChange() : nullptr;
	if (!_updating && converter) {
		PushLinePattern(converter, _items.unlocked(), row);
	}
}

void Line::Inner::widthChosen() {
	const auto converter = _page ? _page->propertyChange() : nullptr;
	if (!_updating && converter) {
		PushLineWidth(converter, _items.unlocked(), _property.data());
	}
}

void Line::Inner::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	Q_UNUSED(action);
	if (const auto first = _items.first()) {
		_updating = true;
		RefreshOutline(_property.data(), id, first);
		_updating = false;
	}
}

int Line::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::linePageStyle;
	_property->resizeToWidth(newWidth - 2 * st.paddingLeft);
	// The block's own margins stand outside the area.
	_property->moveToLeft(st.paddingLeft, st.paddingTop, newWidth);
	return st.paddingTop + _property->height();
}

} // namespace RightBar
