#pragma once

#include "panels/page.h"
#include "panels/page_items.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <vector>


namespace Graphics::Item {
class Rfid;
} // namespace Graphics::Item

namespace Ui {
class ButtonGroup;
class IconButton;
class Label;
class PushButton;
class ScrollArea;
class TextEdit;
} // namespace Ui

namespace RightBar {

// The check of RFID content against a data type (0 ASCII, 1 hexadecimal):
// the message to show, empty when the content is valid. Empty content is
// an error in both; an odd number of hex digits is valid.
[[nodiscard]] QString RfidContentError(const QString &text, int dataType);

// The table of the data-type tips: how each data type ends up on the tag.
class DataTypeContent : public Ui::RpWidget {
public:
	explicit DataTypeContent(QWidget *parent);

	// Row by row, column by column.
	[[nodiscard]] QStringList cellTexts() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	std::vector<object_ptr<Ui::Label>> _cells;
	std::vector<object_ptr<Ui::PlainLabel>> _arrows;

};

// The hover popup of the data-type tips button.
class RfidDataTypeTips : public Ui::RpWidget {
public:
	explicit RfidDataTypeTips(QWidget *parent);

	void initUI();
	[[nodiscard]] DataTypeContent *table() const;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::RpWidget> _note;
	object_ptr<Ui::PlainLabel> _noteIcon;
	object_ptr<Ui::Label> _noteText;
	object_ptr<DataTypeContent> _table;
	object_ptr<Ui::Label> _footnote;

};

// The page of the RFID element (page type 12): data type, storage area
// and content, checked while typed; embedded in the spreadsheet and
// serial-number pages when the element is bound, without its content.
class Rfid : public Page {
public:
	explicit Rfid(QWidget *parent);
	~Rfid();

	void bind(QList<QGraphicsItem*> items) override;
	[[nodiscard]] int type() const override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;
	void setExcelParent(Excel *excel) override;
	void setSerialNumberParent(SerialNumber *parent) override;
	[[nodiscard]] int resizeHeight() override;
	void checkEditText(const QString &text) override;

	void updateError(const QString &text);
	void setDataType(int type);
	void setStorageArea(int id);

	class Inner;
	[[nodiscard]] Inner *inner() const;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	QPointer<Inner> _inner;
	object_ptr<Ui::ScrollArea> _scroll;
	QPointer<Excel> _excel;

};

class Rfid::Inner : public Ui::RpWidget {
public:
	explicit Inner(Rfid *page);
	~Inner();

	void bind(QList<Graphics::Item::Rfid*> elements);
	void resetRfidPropertys();
	void updateRfidErrorTips();
	[[nodiscard]] QString checkContent(const QString &text) const;
	void checkInputContent(const QString &text);
	void setIsMatchExcel(bool bound);
	void setDataType(int type, bool silent);
	void setStorageArea(int id, bool silent);
	void onUndoCommand(int id, Graphics::Item::Command::Action action);

	[[nodiscard]] bool isBound() const {
		return _bound;
	}
	[[nodiscard]] int dataType() const {
		return _dataType;
	}
	[[nodiscard]] Ui::TextEdit *contentField() const;
	[[nodiscard]] Ui::ButtonGroup *dataTypeGroup() const;
	[[nodiscard]] Ui::ButtonGroup *storageGroup() const;
	[[nodiscard]] Ui::PushButton *optionButton(int index) const;
	[[nodiscard]] Ui::IconButton *tipsButton() const;
	[[nodiscard]] RfidDataTypeTips *tips() const;
	[[nodiscard]] QWidget *notice() const;
	[[nodiscard]] Ui::Label *errorText() const;
	[[nodiscard]] Ui::PlainLabel *errorIcon() const;

protected:
	int resizeGetHeight(int newWidth) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	[[nodiscard]] Graphics::Item::Rfid *element() const;
	void dataTypeToggled(int id, bool checked);
	void storageToggled(int id, bool checked);
	void contentChanged(const QString &text);
	void contentFocusIn();
	void contentFocusOut();
	void invalidInput();
	void record(
		Graphics::Item::Rfid *element,
		int dataType,
		int storageArea,
		const QString &oldText,
		const QString &newText);
	void setContentText(const QString &text);

	object_ptr<QWidget> _notice;
	object_ptr<Ui::PlainLabel> _noticeIcon;
	object_ptr<Ui::Label> _noticeText;
	object_ptr<Ui::Label> _dataTypeTitle;
	object_ptr<Ui::IconButton> _tipsButton;
	object_ptr<Ui::ButtonGroup> _dataTypeGroup;
	object_ptr<Ui::PushButton> _ascii;
	object_ptr<Ui::PushButton> _hex;
	object_ptr<Ui::Label> _storageTitle;
	object_ptr<Ui::ButtonGroup> _storageGroup;
	object_ptr<Ui::PushButton> _epc;
	object_ptr<Ui::PushButton> _user;
	object_ptr<Ui::Label> _contentTitle;
	object_ptr<Ui::TextEdit> _content;
	object_ptr<Ui::PlainLabel> _errorIcon;
	object_ptr<Ui::Label> _errorText;
	Rfid *_page = nullptr;
	BoundItems<Graphics::Item::Rfid> _elements;
	QString _contentBefore;
	bool _bound = false;
	bool _editing = false;
	int _dataType = 0;
	QPointer<RfidDataTypeTips> _tips;
	rpl::lifetime _bindLifetime;

};

} // namespace RightBar
