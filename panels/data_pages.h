#pragma once

#include "core/graphics_type.h"
#include "panels/page.h"
#include "ui/object_ptr.h"

#include <QtCore/QPointer>

class QStackedWidget;

namespace RightBar {

// The first stand of the data-bound pages: enough for the panel's dispatch
// (type, embedding the element page, passing binds and undo notices on).
// Their controls come with the data-bound pages.

// The page of elements bound to a spreadsheet column (page type 10).
class Excel : public Page {
public:
	explicit Excel(QWidget *parent);
	~Excel();

	[[nodiscard]] int type() const override;
	void bind(QList<QGraphicsItem*> items) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;

	void setCurrentPage(Page *page);
	[[nodiscard]] Page *currentPage() const;
	[[nodiscard]] Core::GraphicsType bindGraphicsType() const {
		return _bindType;
	}
	void setExcelContent(const QString &text);
	void setExcelCodeType(Core::GraphicsType type, int codeType);
	void updateError(const QString &text);
	void updateContentLimit(const QString &text);

	[[nodiscard]] QString excelContent() const {
		return _content;
	}
	[[nodiscard]] QString errorText() const {
		return _error;
	}
	[[nodiscard]] QString contentLimit() const {
		return _limit;
	}

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<QStackedWidget> _stack;
	QPointer<Page> _page;
	Core::GraphicsType _bindType = Core::GraphicsType::Text;
	QString _content;
	QString _error;
	QString _limit;

};

// The page of serial-number elements and of elements bound to a serial
// number (page type 9).
class SerialNumber : public Page {
public:
	explicit SerialNumber(QWidget *parent);
	~SerialNumber();

	[[nodiscard]] int type() const override;
	void bind(QList<QGraphicsItem*> items) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;

	void setCurrentPage(Page *page);
	[[nodiscard]] Page *currentPage() const;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<QStackedWidget> _stack;
	QPointer<Page> _page;

};

// The table page (page type 11).
class Table : public Page {
public:
	explicit Table(QWidget *parent);

	[[nodiscard]] int type() const override;

};

// The RFID page (page type 12).
class Rfid : public Page {
public:
	explicit Rfid(QWidget *parent);

	[[nodiscard]] int type() const override;

};

} // namespace RightBar
