#pragma once

#include "panels/page.h"
#include "panels/page_items.h"
#include "ui/object_ptr.h"
#include "ui/widgets/text_edit.h"
#include "util/code_types.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QFont>

#include <vector>

namespace Graphics::Item {
class BarCode;
} // namespace Graphics::Item

namespace Ui {
class ComboBox;
class IconButton;
class Label;
class ScrollArea;
} // namespace Ui

namespace RightBar {

class TextProperty;

// The verdict on a bar-code content: empty when valid, else the message.
// Without completion (a spreadsheet-bound element) short EAN/UPC and odd
// Code 128C or ITF texts are not completed.
[[nodiscard]] QString CheckBarCodeContent(
	const QString &text,
	Graphics::Item::BarCodeType type,
	bool complete);
// The symbology list texts and the usage-event values.
[[nodiscard]] QString BarCodeTypeText(int index);
[[nodiscard]] QString BarCodeTypeEventValue(int index);

// The content input of the bar-code page.
class BarCodeInput : public Ui::TextEdit {
public:
	using Ui::TextEdit::TextEdit;

};

// The page of bar codes: symbology, text position and alignment, font
// size and the content with its check and counter.
class BarCode : public Page {
public:
	explicit BarCode(QWidget *parent);
	~BarCode();

	void bind(QList<QGraphicsItem*> items) override;
	[[nodiscard]] int type() const override;
	void onSelectChanged(bool selected) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;
	void setExcelParent(Excel *parent) override;
	void setSerialNumberParent(SerialNumber *parent) override;
	[[nodiscard]] int resizeHeight() override;
	void checkEditText(const QString &text) override;

	void setCodeFormat(Graphics::Item::BarCodeType type);
	void updateError(const QString &text);

	class Inner;
	[[nodiscard]] Inner *inner() const;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::ScrollArea> _scroll;
	QPointer<Inner> _inner;
	QPointer<Excel> _excelParent;

};

class BarCode::Inner : public Ui::RpWidget {
public:
	explicit Inner(QWidget *parent);
	~Inner();

	void bind(QList<Graphics::Item::BarCode*> items);
	void onSelectChanged(bool selected);
	void onUndoCommand(int id, Graphics::Item::Command::Action action);
	void setIsMatchExcel(bool bound);
	[[nodiscard]] QString checkError(const QString &text) const;
	void updateCodeControlState();
	[[nodiscard]] bool isMultiple() const;
	void setCodeFormat(Graphics::Item::BarCodeType type);

	[[nodiscard]] Ui::ComboBox *typeBox() const;
	[[nodiscard]] Ui::IconButton *positionButton(int position) const;
	[[nodiscard]] BarCodeInput *input() const;
	[[nodiscard]] Ui::Label *message() const;
	[[nodiscard]] Ui::Label *counter() const;
	[[nodiscard]] TextProperty *property() const;
	[[nodiscard]] bool errorShown() const {
		return _errorShown;
	}
	[[nodiscard]] QRectF groupFrame() const {
		return _frame;
	}

protected:
	int resizeGetHeight(int newWidth) override;
	void paintEvent(QPaintEvent *e) override;

private:
	[[nodiscard]] PropertyChange *change() const;
	[[nodiscard]] Graphics::Item::BarCodeType currentType() const;
	bool validate(const QString &text);
	void revalidate(Graphics::Item::BarCode *element);
	void updateCounter(const QString &text);
	void syncErrorSheet();
	void contentChanged();
	void snapshot();
	void commit();
	void typeChosen(int index);
	void positionClicked(int position);
	void alignClicked(Qt::Alignment alignment);
	void sizeChanged(const QString &text);

	BoundItems<Graphics::Item::BarCode> _items;
	object_ptr<Ui::Label> _typeTitle;
	object_ptr<Ui::ComboBox> _typeBox;
	object_ptr<Ui::Label> _positionTitle;
	object_ptr<Ui::IconButton> _below;
	object_ptr<Ui::IconButton> _hidden;
	object_ptr<Ui::IconButton> _above;
	object_ptr<Ui::Label> _contentTitle;
	object_ptr<BarCodeInput> _input;
	object_ptr<Ui::Label> _message;
	object_ptr<Ui::Label> _counter;
	object_ptr<TextProperty> _property;
	// The focus-in snapshot: the unlocked elements then, with their texts
	// and rectangles; the commit is built from it alone.
	struct Snapshot {
		QPointer<Graphics::Item::BarCode> element;
		QString text;
		QRectF rect;
	};
	std::vector<Snapshot> _snapshot;
	bool _editing = false;
	BarCode *_page = nullptr;
	bool _bound = false;
	QFont _titleFont;
	QString _errorSheet;
	QString _normalSheet;
	bool _errorShown = false;
	QRectF _frame;
	rpl::lifetime _bindLifetime;

};

} // namespace RightBar
