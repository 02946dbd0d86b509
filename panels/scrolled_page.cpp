/*
 * Passes what the panel tells a scrolled page on to its inner widget, and lets such a page sit
 * inside a spreadsheet or serial-number page. The inner widget is reached through a QPointer, so
 * notices are dropped before setInner has run or once the widget is gone. Both parent setters
 * write the same flag of the inner widget, so the later call decides it.
 */
#include "panels/scrolled_page.h"

#include "panels/excel_page.h"
#include "styles/style_widgets.h"
#include "ui/widgets/scroll_area.h"

namespace RightBar {

void PageInner::onSelectChanged(bool) {
}

void PageInner::setIsMatchExcel(bool) {
}

ScrolledPage::ScrolledPage(QWidget *parent, OnBind onBind)
: Page(parent)
, _scroll(new Ui::ScrollArea(this, st::defaultScrollArea, true))
, _onBind(onBind) {
}

ScrolledPage::~ScrolledPage() = default;

void ScrolledPage::ownInner(PageInner *inner, object_ptr<QWidget> widget) {
	// The plain pointer is kept before the move, because the scroll area owns the widget from then
	// on.
	_inner = inner;
	_scroll->doSetOwnedWidget(std::move(widget));
}

void ScrolledPage::bind(QList<QGraphicsItem*> items) {
	if (_onBind == OnBind::ScrollToTop) {
		_scroll->scrollToY(0, -1);
	}
	if (_inner) {
		_inner->bindItems(items);
	}
}

void ScrolledPage::onSelectChanged(bool selected) {
	if (_inner) {
		_inner->onSelectChanged(selected);
	}
}

void ScrolledPage::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	if (_inner) {
		_inner->onUndoCommand(id, action);
	}
}

int ScrolledPage::innerHeight() const {
	return _inner ? _inner->height() : 0;
}

void ScrolledPage::resizeEvent(QResizeEvent *e) {
	Page::resizeEvent(e);
	// The inner widget takes its new width, and with it its height, before the scroll area is
	// fitted around it.
	if (_inner) {
		_inner->resizeToWidth(width());
	}
	_scroll->setGeometryToLeft(0, 0, width(), height());
}

void EmbeddablePage::setExcelParent(Excel *parent) {
	_excelParent = parent;
	if (const auto inner = pageInner()) {
		inner->setIsMatchExcel(parent != nullptr);
	}
}

void EmbeddablePage::setSerialNumberParent(SerialNumber *parent) {
	if (const auto inner = pageInner()) {
		inner->setIsMatchExcel(parent != nullptr);
	}
}

int EmbeddablePage::resizeHeight() {
	return innerHeight();
}

void EmbeddablePage::updateError(const QString &text) {
	if (const auto excel = _excelParent.data()) {
		excel->updateError(text);
	}
}

Excel *EmbeddablePage::excelParent() const {
	return _excelParent.data();
}

} // namespace RightBar
