/*
 * Builds and lays out the block of text controls that several pages share, and keeps the rules for
 * font sizes. The controls are handed out through getters and connected elsewhere; the block
 * itself handles just the size buttons, which rewrite the size box and let its change signal apply
 * the size. Visibility drives the layout: the setters show or hide rows, and the next
 * resizeGetHeight() skips the hidden ones and records the group frames that paintEvent() draws. A
 * setter does not lay the block out again, so its caller must.
 */
#include "panels/text_property.h"

#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/page.h"
#include "panels/panel_tips.h"
#include "panels/property_change.h"
#include "styles/style_RightBar.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/switch_button.h"
#include "widgets_extra/custom_double_spin_box.h"
#include "widgets_extra/drop_down_controller.h"

#include <QtCore/QLocale>
#include <QtGui/QIntValidator>
#include <QtGui/QPainter>

#include <algorithm>

namespace RightBar {
namespace {

// A whole-number validator whose fix-up clamps a number into its range.
class FontSizeValidator final : public QIntValidator {
public:
	FontSizeValidator(int bottom, int top, QObject *parent)
	: QIntValidator(bottom, top, parent) {
	}

	// Qt calls this when editing ends on text the validator does not accept: with a range from 5
	// to 1000, a typed 3 becomes 5.
	void fixup(QString &input) const override {
		input = FixFontSize(input, bottom(), top());
	}

};

void SetLabelLook(Ui::Label *label, const QFont &font) {
	label->setFont(font);
	label->setColor(st::themeFontColor->c);
}

} // namespace

// The list is ascending and has at least one entry; the constructor and changeFontSizeBy() read
// its two ends as the allowed range. A maximum of 75 gives 5, 10 to 50, 60, 70 and 75; a maximum
// of 30 gives 5 and 10 to 30. The compact list ignores the maximum.
QStringList FontSizeList(bool compact, int maxFontSize) {
	auto result = QStringList();
	if (compact) {
		for (auto size = 5; size <= 34; ++size) {
			result.push_back(QString::number(size));
		}
		return result;
	}
	result.push_back(QStringLiteral("5"));
	for (auto size = 10; size <= std::min(maxFontSize, 50); ++size) {
		result.push_back(QString::number(size));
	}
	for (const auto size : {
			60, 70, 80, 90, 100, 120, 150, 180, 200, 300, 400, 500, 800, 1000 }) {
		if (size > maxFontSize) {
			break;
		}
		result.push_back(QString::number(size));
	}
	// Adds a maximum that falls between two steps, such as 75 after 70. A maximum that is already
	// the last entry is not repeated.
	if (result.back().toInt() < maxFontSize) {
		result.push_back(QString::number(maxFontSize));
	}
	return result;
}

QString FixFontSize(const QString &text, int bottom, int top) {
	auto ok = false;
	const auto value = QLocale::c().toInt(text.trimmed(), &ok);
	if (!ok) {
		return text;
	}
	// std::clamp() is undefined when the lower bound exceeds the upper one, so top is raised to
	// bottom first: a range of 5 to 3 acts as 5 to 5.
	return QString::number(std::clamp(value, bottom, std::max(bottom, top)));
}

int FontSizeValue(const QString &text) {
	auto ok = false;
	const auto value = text.trimmed().toInt(&ok, 10);
	return ok ? value : 0;
}

TextProperty::TextProperty(QWidget *parent, bool compact, int maxFontSize)
: RpWidget(parent)
, _fontTypeBox(new Ui::DropDownController(this, false, false, st::defaultDropDownController))
, _fontSizeBox(new Ui::ComboBox(this))
, _fontSizeUp(new Ui::IconButton(this, st::textPageStyle.fontSizeUpButton))
, _fontSizeDown(new Ui::IconButton(this, st::textPageStyle.fontSizeDownButton))
, _title(new Ui::Label(this,
	Lang::details::Current(lng_address_text_set),
	st::textPageStyle.titleLabel))
, _italic(new Ui::IconButton(this, st::textPageStyle.italicButton))
, _bold(new Ui::IconButton(this, st::textPageStyle.boldButton))
, _underline(new Ui::IconButton(this, st::textPageStyle.underlineButton))
, _alignLeft(new Ui::IconButton(this, st::textPageStyle.alignLeftButton))
, _alignCenter(new Ui::IconButton(this, st::textPageStyle.alignCenterButton))
, _alignRight(new Ui::IconButton(this, st::textPageStyle.alignRightButton))
, _alignJustify(new Ui::IconButton(this, st::textPageStyle.alignJustifyButton))
, _rowSpaceLabel(new Ui::Label(this,
	Lang::details::Current(lng_rowspace_lab),
	st::textPageStyle.spinLabel))
, _rowSpace(new Ui::CustomDoubleSpinBox(this))
, _fontSpaceLabel(new Ui::Label(this,
	Lang::details::Current(lng_fontspace_lab),
	st::textPageStyle.spinLabel))
, _fontSpace(new Ui::CustomDoubleSpinBox(this))
, _directionLabel(new Ui::Label(this,
	Lang::details::Current(lng_text_direction),
	st::textPageStyle.titleLabel))
, _directionH(new Ui::IconButton(this, st::textPageStyle.directionHorizontalButton))
, _directionV(new Ui::IconButton(this, st::textPageStyle.directionVerticalButton))
, _highlightLabel(new Ui::Label(this,
	Lang::details::Current(lng_text_highlight),
	st::textPageStyle.optionLabel))
, _highlightHint(new Ui::IconButton(this, st::textPageStyle.helpButton))
, _highlight(new Ui::SwitchButton(this, st::textPageStyle.switchButton))
, _autoSizeLabel(new Ui::Label(this,
	Lang::details::Current(lng_text_auto_font_size),
	st::textPageStyle.optionLabel))
, _autoSize(new Ui::SwitchButton(this, st::textPageStyle.switchButton))
, _separator(new QWidget(this))
, _compact(compact) {
	const auto &st = st::textPageStyle;

	Ui::SetStyleSheet(_separator, QString("QWidget{background:%1;}")
		.arg(st::grayBg->c.name()));
	_labelFont = _title->font();
	_labelFont.setPixelSize(std::max(style::ConvertScale(14), 1));
	_labelFont.setWeight(QFont::Medium);
	for (const auto label : {
			_title.data(),
			_rowSpaceLabel.data(),
			_fontSpaceLabel.data(),
			_directionLabel.data(),
			_highlightLabel.data(),
			_autoSizeLabel.data() }) {
		SetLabelLook(label, _labelFont);
	}

	if (_compact) {
		// The layout tests whether these rows are hidden, so hiding them here also removes their
		// space.
		for (const auto widget : spacingRows()) {
			widget->hide();
		}
	}

	_fontSizeBox->setFixedSize(st.fontSizeBoxSize);
	_rowSpace->setFixedSize(st.rowSpaceBoxSize);
	_fontSpace->setFixedSize(st.fontSpaceBoxSize);
	_highlight->setFixedSize(st.switchButton.width, st.switchButton.height);
	_autoSize->setFixedSize(st.switchButton.width, st.switchButton.height);
	// The block starts in its plain form; setAutoFontSizeVisible() switches to the other one.
	_autoSizeLabel->hide();
	_autoSize->hide();

	// The plain pointer is not an ownership gap: the block is the parent, and Qt deletes the tips
	// with it.
	_tips = new TextHighlightTips(this);
	_tips->hide();
	_highlightHint->setToolTip(_tips, true);

	_fontSizeBox->setEditable(true);
	_fontSizeBox->setComboBoxSelectAllOnFocus(true);
	const auto sizes = FontSizeList(_compact, maxFontSize);
	_fontSizeBox->addItems(sizes);
	// The range comes from the ends of the list, so a typed 55 is accepted although the list goes
	// from 50 to 60. The size box is the parent and owns the validator.
	const auto validator = new FontSizeValidator(
		sizes.front().toInt(),
		sizes.back().toInt(),
		_fontSizeBox.data());
	// Matches the locale used in FixFontSize(), so the check and the fix-up read digits alike. The
	// default locale could accept group separators as well.
	validator->setLocale(QLocale::c());
	_fontSizeBox->setValidator(validator);

	auto spinFont = _labelFont;
	spinFont.setWeight(QFont::Normal);
	spinFont.setPixelSize(std::max(style::ConvertScale(14), 1));
	// Row spacing runs from 0 to 5 in steps of 0.1 with one decimal. Letter spacing, set up below,
	// runs from -5 to 20 in whole numbers, so it can also pull letters together.
	_rowSpace->setMinimum(0.);
	_rowSpace->setMaximum(5.);
	{
		const auto blocker = QSignalBlocker(_rowSpace.data());
		_rowSpace->setValue(1.);
	}
	_rowSpace->setSingleStep(0.1);
	_rowSpace->setDecimals(1);
	// An empty special text makes the box show its minimum as an ordinary number.
	_rowSpace->setSpecialValueText(QString());
	_rowSpace->setFont(spinFont);
	_fontSpace->setMinimum(-5.);
	_fontSpace->setMaximum(20.);
	{
		const auto blocker = QSignalBlocker(_fontSpace.data());
		_fontSpace->setValue(0.);
	}
	_fontSpace->setSingleStep(1.);
	_fontSpace->setDecimals(0);
	_fontSpace->setSpecialValueText(QString());
	_fontSpace->setFont(spinFont);

	// A click makes one step. Holding the button opens a repeat on the page's converter, and
	// letting go closes it and commits the previewed size.
	const auto setupStep = [=, this](Ui::IconButton *button, int delta) {
		button->setLongClickMode(true);
		button->assignClickCallback([=, this] {
			changeFontSizeBy(delta);
		});
		button->assignLongClickCallback([=, this] {
			// Opened before the step, because the step changes the size box and so runs the size
			// handler, which should already find the repeat begun.
			beginFontSizeRepeat();
			changeFontSizeBy(delta);
		});
		button->assignRepeatFinishedCallback([=, this] {
			finishFontSizeRepeat();
		});
	};
	setupStep(_fontSizeUp.data(), 1);
	setupStep(_fontSizeDown.data(), -1);
}

TextProperty::~TextProperty() = default;

Ui::DropDownController *TextProperty::fontTypeBox() const {
	return _fontTypeBox.data();
}

Ui::ComboBox *TextProperty::fontSizeBox() const {
	return _fontSizeBox.data();
}

Ui::IconButton *TextProperty::fontSizeUpBtn() const {
	return _fontSizeUp.data();
}

Ui::IconButton *TextProperty::fontSizeDownBtn() const {
	return _fontSizeDown.data();
}

Ui::IconButton *TextProperty::slantBtn() const {
	return _italic.data();
}

Ui::IconButton *TextProperty::boldBtn() const {
	return _bold.data();
}

Ui::IconButton *TextProperty::underLineBtn() const {
	return _underline.data();
}

Ui::IconButton *TextProperty::fontAlignLeftBtn() const {
	return _alignLeft.data();
}

Ui::IconButton *TextProperty::fontAlignCenterBtn() const {
	return _alignCenter.data();
}

Ui::IconButton *TextProperty::fontAlignRightBtn() const {
	return _alignRight.data();
}

Ui::IconButton *TextProperty::fontAlignJustifyBtn() const {
	return _alignJustify.data();
}

Ui::CustomDoubleSpinBox *TextProperty::rowSpaceBox() const {
	return _rowSpace.data();
}

Ui::CustomDoubleSpinBox *TextProperty::fontSpaceBox() const {
	return _fontSpace.data();
}

Ui::IconButton *TextProperty::directionHBtn() const {
	return _directionH.data();
}

Ui::IconButton *TextProperty::directionVBtn() const {
	return _directionV.data();
}

Ui::SwitchButton *TextProperty::textHighlightBtn() const {
	return _highlight.data();
}

Ui::SwitchButton *TextProperty::autoFontSizeBtn() const {
	return _autoSize.data();
}

TextHighlightTips *TextProperty::highlightTips() const {
	return _tips;
}

void TextProperty::setDirectionVisible(bool visible) {
	_directionLabel->setVisible(visible);
	_directionH->setVisible(visible);
	_directionV->setVisible(visible);
}

// The label's state is what the layout looks at, so the three widgets have to be switched
// together.
void TextProperty::setTextHighlightVisible(bool visible) {
	_highlightLabel->setVisible(visible);
	_highlightHint->setVisible(visible);
	_highlight->setVisible(visible);
}

// Swaps two forms of the block: the auto-size row with its separator, or the font box with the
// spacing, direction and highlight rows. Passing false shows all of those rows again, including
// ones hidden through setDirectionVisible() or setTextHighlightVisible(), so such calls belong
// after this one.
void TextProperty::setAutoFontSizeVisible(bool visible) {
	_autoSizeLabel->setVisible(visible);
	_autoSize->setVisible(visible);
	_separator->setVisible(visible);
	_fontTypeBox->setVisible(!visible);
	for (const auto widget : spacingRows()) {
		widget->setVisible(!visible);
	}
}

// The array size must match the list: a missing entry would be a null pointer, and the callers use
// each entry without a test.
std::array<QWidget*, 10> TextProperty::spacingRows() const {
	return {
		_rowSpaceLabel.data(),
		_rowSpace.data(),
		_fontSpaceLabel.data(),
		_fontSpace.data(),
		_directionLabel.data(),
		_directionH.data(),
		_directionV.data(),
		_highlightLabel.data(),
		_highlightHint.data(),
		_highlight.data(),
	};
}

bool TextProperty::isAutoFontSizeVisible() const {
	// isHidden() is the widget's own state. isVisible() would also be false while a parent is
	// hidden, and the layout would then choose the wrong form.
	return !_autoSizeLabel->isHidden();
}

// Uses just the sign of delta and moves by one, not to the next list entry: up from 60 gives 61,
// not 70. At either end of the list the call changes nothing.
void TextProperty::changeFontSizeBy(int delta) {
	const auto count = _fontSizeBox->count();
	if (!count) {
		return;
	}
	auto value = FontSizeValue(_fontSizeBox->currentText());
	if (delta >= 1) {
		if (value >= _fontSizeBox->itemText(count - 1).toInt()) {
			return;
		}
		++value;
	} else {
		if (value <= _fontSizeBox->itemText(0).toInt()) {
			return;
		}
		--value;
	}
	// Left unblocked, unlike writes that merely show a value: the change signal of the box is what
	// applies the new size.
	_fontSizeBox->setCurrentText(QString::number(value));
}

PropertyChange *TextProperty::propertyChange() const {
	const auto page = FindPage(this);
	return page ? page->propertyChange() : nullptr;
}

void TextProperty::beginFontSizeRepeat() {
	if (const auto change = propertyChange()) {
		change->beginFontSizeRepeat();
	}
}

void TextProperty::finishFontSizeRepeat() {
	// The repeat is ended first, then both the text and the table preview are committed, since the
	// block does not know which kind of page surrounds it.
	if (const auto change = propertyChange()) {
		change->endFontSizeRepeat();
		change->commitFontSizePreview();
		change->commitTableFontSizePreview();
	}
}

// An index out of range gives an empty rectangle, the same as a frame that is not laid out.
QRectF TextProperty::frame(int index) const {
	return (index >= 0 && index < int(_frames.size()))
		? _frames[index]
		: QRectF();
}

int TextProperty::resizeGetHeight(int newWidth) {
	const auto &st = st::textPageStyle;
	const auto w = newWidth;
	// Without a usable width the controls and frames stay as they were.
	if (w < 1) {
		return 0;
	}
	const auto m = 1;
	const auto s = style::ConvertScale(1);
	const auto hgap = st.skip;
	const auto rowGap = st.titleSkip;
	const auto sectionGap = st.groupSkip;
	// Read once here, so one pass lays out a single form throughout.
	const auto autoSize = !_autoSizeLabel->isHidden();
	auto y = 0;

	_title->setGeometry(m, y, w - 2 * m, _title->height());
	y += _title->height();

	if (!autoSize) {
		_separator->setGeometry(m, y, 0, 0);
		y += rowGap;
	} else {
		y += sectionGap;
		const auto h = std::max(_autoSizeLabel->height(), _autoSize->height());
		// The taller of the two sets the row height and the other is centred: a label of 20 beside
		// a switch of 24 starts 2 lower.
		_autoSizeLabel->move(m, y + (h - _autoSizeLabel->height()) / 2);
		_autoSize->move(
			w - m - _autoSize->width(),
			y + (h - _autoSize->height()) / 2);
		y += h + sectionGap;
		_separator->setGeometry(m, y, w - 2 * m, style::ConvertScale(1));
		y += _separator->height() + sectionGap;
	}

	if (!_compact && !autoSize) {
		_fontTypeBox->setMaximumWidth(w - 2 * m);
		_fontTypeBox->setGeometry(m, y, w - 2 * m, st.rowHeight);
		y += _fontTypeBox->height() + rowGap;
	}

	{
		const auto boxWidth = std::max(
			w - 2 * m - _fontSizeUp->width() - _fontSizeDown->width()
				- 2 * hgap,
			_fontSizeBox->width());
		_fontSizeBox->setFixedWidth(boxWidth);
		_fontSizeBox->move(m, y);
		auto x = m + boxWidth + hgap;
		_fontSizeUp->move(x, y);
		x += _fontSizeUp->width() + hgap;
		_fontSizeDown->move(x, y);
		y += _fontSizeBox->height() + rowGap;
	}

	{
		// Three equal buttons with two gaps; the 4 keeps them inside the frame. For a width of 300
		// and a gap of 8 each gets (300 - 16 - 4) / 3 = 93, and the row runs from 2 to 297 within
		// a frame from 0 to 299.
		const auto width = (w - 2 * hgap - 4) / 3;
		auto x = m + 1;
		for (const auto button : {
				_italic.data(),
				_bold.data(),
				_underline.data() }) {
			button->resize(width, button->height());
			button->move(x, y);
			x += width + hgap;
		}
		const auto height = _italic->height();
		_frames[0] = QRectF(m - 1, y - 1, w - 1, height + 2);
		// In the compact form the alignment row keeps this y, and paintEvent() leaves out the
		// style frame. The two conditions belong together.
		if (!_compact) {
			y += height + 2 + rowGap;
		}
	}

	{
		// The same division with four buttons and three gaps: a width of 300 and a gap of 1 give
		// 293 / 4 = 73 each.
		const auto width = (w - 3 * s - 4) / 4;
		auto x = m + 1;
		for (const auto button : {
				_alignLeft.data(),
				_alignCenter.data(),
				_alignRight.data(),
				_alignJustify.data() }) {
			button->resize(width, button->height());
			button->move(x, y);
			x += width + s;
		}
		const auto height = _alignLeft->height();
		_frames[1] = QRectF(m - 1, y - 1, w - 1, height + 2);
		y += height + 2;
	}

	if (!autoSize && !_rowSpaceLabel->isHidden()) {
		y += sectionGap;
		_rowSpaceLabel->setGeometry(
			m,
			y,
			_rowSpace->width(),
			_rowSpaceLabel->height());
		// The letter-spacing column sits at the right edge but keeps clear of the row-spacing
		// label. With both boxes 120 wide and a minimum gap of 10, a width of 300 puts it at 179;
		// a width of 220 would put it at 99, so 131 is used.
		const auto spaceX = std::max(
			_rowSpaceLabel->x() + _rowSpaceLabel->width() + st.labelMinWidth,
			w - m - _fontSpace->width());
		_fontSpaceLabel->setGeometry(
			spaceX,
			y,
			_fontSpace->width(),
			_rowSpaceLabel->height());
		y += _rowSpaceLabel->height() + rowGap;
		_rowSpace->move(m, y);
		_fontSpace->move(spaceX, y);
		y += _fontSpace->height();
	}

	if (!autoSize && !_directionLabel->isHidden()) {
		y += sectionGap;
		_directionLabel->setGeometry(m, y, w - 2 * m, _directionLabel->height());
		y += _directionLabel->height() + rowGap;
		const auto width = (w - 2 * s - 4) / 2;
		auto x = m + 1;
		for (const auto button : { _directionH.data(), _directionV.data() }) {
			button->resize(width, button->height());
			button->move(x, y);
			x += width + s;
		}
		const auto height = _directionH->height();
		_frames[2] = QRectF(m - 1, y - 1, w - 1, height + 2);
		y += height + 2;
	} else {
		// A hidden row leaves no frame behind.
		_frames[2] = QRectF();
	}

	if (!autoSize && !_highlightLabel->isHidden()) {
		y += sectionGap;
		const auto h = std::max(_highlight->height(), _highlightLabel->height());
		_highlightLabel->move(m, y + (h - _highlightLabel->height()) / 2);
		_highlightHint->move(
			_highlightLabel->x() + _highlightLabel->width() + st.helpSkip,
			y + (h - _highlightHint->height()) / 2);
		_highlight->move(
			w - m - _highlight->width(),
			y + (h - _highlight->height()) / 2);
		y += h + rowGap;
	}

	// The reported height includes 50 pixels below the last row.
	return y + 50;
}

void TextProperty::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	const auto &st = st::textPageStyle;
	auto p = QPainter(this);
	p.setRenderHints(QPainter::Antialiasing
		| QPainter::TextAntialiasing
		| QPainter::SmoothPixmapTransform);
	auto pen = QPen(QColor(234, 235, 239));
	pen.setWidth(st.frameWidth);
	pen.setStyle(Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	p.setBrush(Qt::NoBrush);
	for (auto i = 0; i != int(_frames.size()); ++i) {
		const auto &frame = _frames[i];
		// Skips frames that were not laid out, such as that of a hidden direction row.
		if (frame.width() <= 0 || (i == 0 && _compact)) {
			continue;
		}
		p.drawRoundedRect(
			frame.adjusted(0.5, 0.5, -0.5, -0.5),
			st.frameRadius,
			st.frameRadius);
	}
}

} // namespace RightBar
