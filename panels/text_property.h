#pragma once

#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <array>

namespace Ui {
class ComboBox;
class CustomDoubleSpinBox;
class DropDownController;
class IconButton;
class Label;
class SwitchButton;
} // namespace Ui

namespace RightBar {

class PropertyChange;
class TextHighlightTips;

// The sizes the size box offers: 5 to 34 in the compact form; otherwise 5,
// 10 to min(50, maximum), then the larger steps up to the maximum, and the
// maximum itself last.
[[nodiscard]] QStringList FontSizeList(bool compact, int maxFontSize);
// The fix-up of a typed size: a number is clamped into the range, any
// other text stays.
[[nodiscard]] QString FixFontSize(const QString &text, int bottom, int top);
// The size text of the box as a whole number; 0 when it is not one.
[[nodiscard]] int FontSizeValue(const QString &text);

// The block of text controls the text, address, time, bar-code and table
// pages share; the page connects its controls. Its size buttons step the
// size box and, while held, run the page converter's size preview.
class TextProperty : public Ui::RpWidget {
public:
	TextProperty(QWidget *parent, bool compact, int maxFontSize);
	~TextProperty();

	[[nodiscard]] Ui::DropDownController *fontTypeBox() const;
	[[nodiscard]] Ui::ComboBox *fontSizeBox() const;
	[[nodiscard]] Ui::IconButton *fontSizeUpBtn() const;
	[[nodiscard]] Ui::IconButton *fontSizeDownBtn() const;
	[[nodiscard]] Ui::IconButton *slantBtn() const;
	[[nodiscard]] Ui::IconButton *boldBtn() const;
	[[nodiscard]] Ui::IconButton *underLineBtn() const;
	[[nodiscard]] Ui::IconButton *fontAlignLeftBtn() const;
	[[nodiscard]] Ui::IconButton *fontAlignCenterBtn() const;
	[[nodiscard]] Ui::IconButton *fontAlignRightBtn() const;
	[[nodiscard]] Ui::IconButton *fontAlignJustifyBtn() const;
	[[nodiscard]] Ui::CustomDoubleSpinBox *rowSpaceBox() const;
	[[nodiscard]] Ui::CustomDoubleSpinBox *fontSpaceBox() const;
	[[nodiscard]] Ui::IconButton *directionHBtn() const;
	[[nodiscard]] Ui::IconButton *directionVBtn() const;
	[[nodiscard]] Ui::SwitchButton *textHighlightBtn() const;
	[[nodiscard]] Ui::SwitchButton *autoFontSizeBtn() const;
	[[nodiscard]] TextHighlightTips *highlightTips() const;

	void setDirectionVisible(bool visible);
	void setTextHighlightVisible(bool visible);
	void setAutoFontSizeVisible(bool visible);
	[[nodiscard]] bool isAutoFontSizeVisible() const;

	void changeFontSizeBy(int delta);
	void beginFontSizeRepeat();
	void finishFontSizeRepeat();

	// The converter of the nearest page around the block, or null.
	[[nodiscard]] PropertyChange *propertyChange() const;

	// The group frames as laid out last (style, alignment, direction).
	[[nodiscard]] QRectF frame(int index) const;

protected:
	int resizeGetHeight(int newWidth) override;
	void paintEvent(QPaintEvent *e) override;

private:
	// The spacing, direction and highlight rows, labels included.
	[[nodiscard]] std::array<QWidget*, 10> spacingRows() const;

	object_ptr<Ui::DropDownController> _fontTypeBox;
	object_ptr<Ui::ComboBox> _fontSizeBox;
	object_ptr<Ui::IconButton> _fontSizeUp;
	object_ptr<Ui::IconButton> _fontSizeDown;
	object_ptr<Ui::Label> _title;
	object_ptr<Ui::IconButton> _italic;
	object_ptr<Ui::IconButton> _bold;
	object_ptr<Ui::IconButton> _underline;
	object_ptr<Ui::IconButton> _alignLeft;
	object_ptr<Ui::IconButton> _alignCenter;
	object_ptr<Ui::IconButton> _alignRight;
	object_ptr<Ui::IconButton> _alignJustify;
	object_ptr<Ui::Label> _rowSpaceLabel;
	object_ptr<Ui::CustomDoubleSpinBox> _rowSpace;
	object_ptr<Ui::Label> _fontSpaceLabel;
	object_ptr<Ui::CustomDoubleSpinBox> _fontSpace;
	object_ptr<Ui::Label> _directionLabel;
	object_ptr<Ui::IconButton> _directionH;
	object_ptr<Ui::IconButton> _directionV;
	object_ptr<Ui::Label> _highlightLabel;
	object_ptr<Ui::IconButton> _highlightHint;
	object_ptr<Ui::SwitchButton> _highlight;
	object_ptr<Ui::Label> _autoSizeLabel;
	object_ptr<Ui::SwitchButton> _autoSize;
	object_ptr<QWidget> _separator;
	TextHighlightTips *_tips = nullptr;
	std::array<QRectF, 3> _frames;
	QFont _labelFont;
	const bool _compact = false;

};

} // namespace RightBar
