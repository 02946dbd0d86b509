/*
 * Hands binding and undo commands on to the page embedded in a data-bound page, and swaps that
 * embedded page. Excel and SerialNumber do the swap through Embed(), and each first sets itself as
 * the page's parent and clears the other kind, so a shared page belongs to one of them at a time.
 * Table and Rfid just report their page type.
 */
#include "panels/data_pages.h"

#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QStackedWidget>

namespace RightBar {
namespace {

// Takes the embedded page out of the stack without deleting it and shows
// the new one there.
void Embed(QStackedWidget *stack, QPointer<Page> &current, Page *page) {
	// Embedding the same page again must not take it out first. A page destroyed in the meantime
	// reads as null here, so nothing is removed for it.
	if (current && current != page) {
		stack->removeWidget(current);
	}
	current = page;
	// A null page empties the slot: the old page is out by now and nothing replaces it.
	if (page) {
		if (stack->indexOf(page) < 0) {
			stack->addWidget(page);
		}
		stack->setCurrentWidget(page);
		page->show();
	}
}

} // namespace

Excel::Excel(QWidget *parent)
: Page(parent)
, _stack(new QStackedWidget(this)) {
}

Excel::~Excel() = default;

int Excel::type() const {
	return ExcelPage;
}

void Excel::bind(QList<QGraphicsItem*> items) {
	// The first item decides the kind. An empty list keeps the earlier kind but is still passed to
	// the page.
	if (!items.isEmpty() && items.front()) {
		_bindType = Core::GraphicsType(items.front()->type());
	}
	if (_page) {
		_page->bind(items);
	}
}

void Excel::onUndoCommand(int id, Graphics::Item::Command::Action action) {
	if (_page) {
		_page->onUndoCommand(id, action);
	}
}

void Excel::setCurrentPage(Page *page) {
	if (page) {
		page->setSerialNumberParent(nullptr);
		page->setExcelParent(this);
	}
	Embed(_stack.data(), _page, page);
}

Page *Excel::currentPage() const {
	return _page.data();
}

void Excel::setExcelContent(const QString &text) {
	_content = text;
}

void Excel::setExcelCodeType(Core::GraphicsType type, int codeType) {
	Q_UNUSED(type);
	Q_UNUSED(codeType);
}

void Excel::updateError(const QString &text) {
	_error = text;
}

void Excel::updateContentLimit(const QString &text) {
	_limit = text;
}

void Excel::resizeEvent(QResizeEvent *e) {
	Page::resizeEvent(e);
	// No layout manages the stack, so it has to follow the page's size here.
	_stack->setGeometry(rect());
}

SerialNumber::SerialNumber(QWidget *parent)
: Page(parent)
, _stack(new QStackedWidget(this)) {
}

SerialNumber::~SerialNumber() = default;

int SerialNumber::type() const {
	return SerialNumberPage;
}

void SerialNumber::bind(QList<QGraphicsItem*> items) {
	if (_page) {
		_page->bind(items);
	}
}

void SerialNumber::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	if (_page) {
		_page->onUndoCommand(id, action);
	}
}

void SerialNumber::setCurrentPage(Page *page) {
	if (page) {
		page->setExcelParent(nullptr);
		page->setSerialNumberParent(this);
	}
	Embed(_stack.data(), _page, page);
}

Page *SerialNumber::currentPage() const {
	return _page.data();
}

void SerialNumber::resizeEvent(QResizeEvent *e) {
	Page::resizeEvent(e);
	_stack->setGeometry(rect());
}

Table::Table(QWidget *parent)
: Page(parent) {
}

int Table::type() const {
	return TablePage;
}

Rfid::Rfid(QWidget *parent)
: Page(parent) {
}

int Rfid::type() const {
	return RfidPage;
}

} // namespace RightBar
