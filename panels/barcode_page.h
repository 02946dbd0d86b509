#pragma once

#include "panels/code_content_edit.h"
#include "panels/scrolled_page.h"
#include "ui/widgets/text_edit.h"
#include "util/code_types.h"

#include <QtCore/QRectF>
#include <QtGui/QFont>

namespace Graphics::Item {
class BarCode;
} // namespace Graphics::Item

namespace Ui {
class ComboBox;
class IconButton;
class Label;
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
class BarCode : public EmbeddablePage {
public:
	explicit BarCode(QWidget *parent);
	~BarCode();

	[[nodiscard]] int type() const override;
	void checkEditText(const QString &text) override;

	void setCodeFormat(Graphics::Item::BarCodeType type);

	class Inner;
	[[nodiscard]] Inner *inner() const;

};

class BarCode::Inner : public ElementPageInner<Graphics::Item::BarCode> {
public:
	explicit Inner(QWidget *parent);
	~Inner();

	void bind(QList<Graphics::Item::BarCode*> items) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;
	void setIsMatchExcel(bool bound) override;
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
	// From the input's focus-in to its focus-out.
	CodeContentEdit<Graphics::Item::BarCode> _edit;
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
