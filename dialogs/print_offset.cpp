/*
 * Two spin fields take a horizontal and a vertical print offset in millimetres, and two free
 * functions turn such an offset into a shift of the page image. In the spinner, a typed number, a
 * button step and a range change all end in setValue(), which clamps, rewrites the text, updates
 * the buttons and then signals a real change. OffsetSpinView pairs two spinners with captions and
 * hands out their values. OffsetToDots() converts millimetres to dots at a resolution, and
 * ShiftPageImage() takes its shift in dots, so the conversion comes first.
 */
#include "dialogs/print_offset.h"

#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/toast.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QIntValidator>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace Dialog {
namespace {

// The top byte is zero, but QColor built from a QRgb ignores alpha, so the captions are drawn
// opaque.
constexpr auto kCaptionColor = QRgb(0x1F2124);

int Scaled(int value) {
	return style::ConvertScale(value);
}

} // namespace

OffsetSpinWidget::OffsetSpinWidget(
	QString decreaseIcon,
	QString decreaseHoverIcon,
	QString increaseIcon,
	QString increaseHoverIcon,
	QWidget *parent)
: QWidget(parent)
, _decreaseIcon(std::move(decreaseIcon))
, _decreaseHoverIcon(std::move(decreaseHoverIcon))
, _increaseIcon(std::move(increaseIcon))
, _increaseHoverIcon(std::move(increaseHoverIcon)) {
	// Has to come first: applyStyles() and setValue() use the field and buttons created here. The
	// value is already 0, so the setValue(0) below emits nothing and just fills in the text and
	// the button states.
	setupUi();
	applyStyles();
	setValue(0);
}

// Clamps first, so with the default range 35 is stored as 20. The text is compared separately from
// the value, which turns a typed "07" into "7" even when the number stays the same.
void OffsetSpinWidget::setValue(int value) {
	const auto bounded = clampValue(value);
	const auto old = _value;
	_value = bounded;
	const auto text = QString::number(_value, 10);
	if (_edit->text() != text) {
		// Blocks the signals of the line edit alone; valueChanged below still goes out.
		const auto blocker = QSignalBlocker(_edit);
		_edit->setText(text);
	}
	updateButtonState();
	// Sent last, so a slot that reads value() or the field finds them already updated.
	if (_value != old) {
		Q_EMIT valueChanged(_value);
	}
}

// Accepts the limits in either order: (5, -5) gives -5 to 5. The current value is clamped again,
// so narrowing the range to 10 while the value is 15 moves it to 10 and emits valueChanged.
void OffsetSpinWidget::setRange(int a, int b) {
	_minimum = std::min(a, b);
	_maximum = std::max(a, b);
	_validator->setRange(_minimum, _maximum);
	setValue(_value);
}

void OffsetSpinWidget::stepBy(int step) {
	setValue(_value + step);
}

void OffsetSpinWidget::changeEvent(QEvent *e) {
	if (e->type() == QEvent::EnabledChange) {
		// A button at its limit must stay disabled when the widget is enabled again, so the state
		// is computed from the value instead of copied from the widget.
		updateButtonState();
		_edit->setEnabled(isEnabled());
	}
	QWidget::changeEvent(e);
}

// Text that gives no number (empty, a lone sign, a failed parse) keeps the old value, and
// setValue() then puts that value back into the field.
void OffsetSpinWidget::commitEdit() {
	const auto text = _edit->text().trimmed();
	auto candidate = _value;
	if (!text.isEmpty() && text != "-" && text != "+") {
		auto ok = false;
		const auto parsed = text.toInt(&ok, 10);
		if (ok) {
			candidate = parsed;
		}
	}
	setValue(candidate);
}

void OffsetSpinWidget::updateButtonState() {
	const auto enabled = isEnabled();
	_decrease->setEnabled(enabled && _minimum < _value);
	_increase->setEnabled(enabled && _value < _maximum);
}

// std::clamp needs the minimum not above the maximum; setRange() ensures that by sorting its
// arguments.
int OffsetSpinWidget::clampValue(int value) const {
	return std::clamp(value, _minimum, _maximum);
}

void OffsetSpinWidget::setupUi() {
	setObjectName("OffsetSpinWidget");
	setFixedSize(Scaled(100), Scaled(40));
	setFocusPolicy(Qt::ClickFocus);
	// A plain QWidget subclass does not paint its style sheet background and border without this
	// attribute.
	setAttribute(Qt::WA_StyledBackground);

	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(Scaled(8), 0, Scaled(8), 0);
	layout->setSpacing(0);

	// The object name ties each button to its selectors in applyStyles(). Passing this as the
	// context ends the connection together with the widget.
	const auto button = [&](const char *name, int step) {
		const auto result = new QToolButton(this);
		result->setObjectName(name);
		result->setCursor(Qt::PointingHandCursor);
		result->setFocusPolicy(Qt::NoFocus);
		result->setAutoRaise(true);
		result->setFixedSize(Scaled(26), Scaled(26));
		connect(result, &QToolButton::clicked, this, [=, this] { stepBy(step); });
		return result;
	};
	_decrease = button("OffsetSpinLeftButton", -1);
	_increase = button("OffsetSpinRightButton", 1);

	_edit = new QLineEdit(this);
	_edit->setObjectName("OffsetSpinEdit");
	_edit->setAlignment(Qt::AlignCenter);
	_edit->setFrame(false);
	_validator = new QIntValidator(_minimum, _maximum, _edit);
	_edit->setValidator(_validator);
	// Enter sends both signals, so commitEdit() runs twice; the second run finds text and value in
	// agreement and changes nothing.
	connect(_edit, &QLineEdit::editingFinished, this, [=, this] { commitEdit(); });
	connect(_edit, &QLineEdit::returnPressed, this, [=, this] { commitEdit(); });

	layout->addWidget(_decrease, 0, Qt::AlignVCenter);
	layout->addWidget(_edit, 1);
	layout->addWidget(_increase, 0, Qt::AlignVCenter);
}

void OffsetSpinWidget::applyStyles() {
	// The disabled rules repeat the normal icons (%4 and %6) and stand after the hover rules, so a
	// button at its limit shows no hover icon under the mouse. One arg() call with all the strings
	// keeps a percent sign inside an icon path from being taken for a placeholder.
	Ui::SetStyleSheet(this, QString(
		"QWidget#OffsetSpinWidget {"
		" background: #FFFFFF; border: 1px solid %1; border-radius: 4px; }"
		"QWidget#OffsetSpinWidget:hover { border: 1px solid %2; }"
		"QLineEdit#OffsetSpinEdit {"
		" background: transparent; border: none; color: %3;"
		" padding: 0px; margin: 0px; }"
		"QToolButton#OffsetSpinLeftButton, QToolButton#OffsetSpinRightButton {"
		" background: transparent; border: none; padding: 0px; margin: 0px; }"
		"QToolButton#OffsetSpinLeftButton { image: url(%4); }"
		"QToolButton#OffsetSpinLeftButton:hover,"
		" QToolButton#OffsetSpinLeftButton:pressed { image: url(%5); }"
		"QToolButton#OffsetSpinLeftButton:disabled { image: url(%4); }"
		"QToolButton#OffsetSpinRightButton { image: url(%6); }"
		"QToolButton#OffsetSpinRightButton:hover,"
		" QToolButton#OffsetSpinRightButton:pressed { image: url(%7); }"
		"QToolButton#OffsetSpinRightButton:disabled { image: url(%6); }"
	).arg(
		st::comboBoxBorderColor->c.name(),
		st::themeColor->c.name(),
		st::themeFontColor->c.name(),
		Ui::imageName(_decreaseIcon),
		Ui::imageName(_decreaseHoverIcon),
		Ui::imageName(_increaseIcon),
		Ui::imageName(_increaseHoverIcon)));
	if (const auto &font = st::defaultNumberPicker.font) {
		_edit->setFont(font->font);
	} else {
		auto fallback = QFont();
		fallback.setPixelSize(14);
		_edit->setFont(fallback);
	}
}

// Left and up decrease, right and down increase, which matches image coordinates: a positive dy in
// ShiftPageImage() moves the page down.
OffsetSpinView::OffsetSpinView(QWidget *parent)
: QWidget(parent)
, _horizontalCaption(this)
, _verticalCaption(this)
, _horizontal(new OffsetSpinWidget(
	":/Print/left_arrow",
	":/Print/left_arrow_hover",
	":/Print/right_arrow",
	":/Print/right_arrow_hover",
	this))
, _vertical(new OffsetSpinWidget(
	":/Print/up_arrow",
	":/Print/up_arrow_hover",
	":/Print/down_arrow",
	":/Print/down_arrow_hover",
	this)) {
	auto font = CurrentSettings().defaultFont();
	font.setWeight(QFont::Normal);
	font.setPixelSize(Scaled(14));
	auto palette = QPalette();
	palette.setColor(QPalette::All, QPalette::WindowText, QColor(kCaptionColor));
	for (const auto caption : { &_horizontalCaption, &_verticalCaption }) {
		caption->setFont(font);
		caption->setPalette(palette);
	}
	Ui::SetStyleSheet(this, "QWidget{background: transparent; border: 0px;}");
	_horizontalCaption.setText(Lang::details::Current(lng_msg_1_9_0_12));
	_verticalCaption.setText(Lang::details::Current(lng_msg_1_9_0_13));
	_horizontalCaption.adjustSize();
	_verticalCaption.adjustSize();
	setFixedSize(Scaled(230), Scaled(64));
	hide();
}

int OffsetSpinView::getHorValue() const {
	return _horizontal->value();
}

int OffsetSpinView::getVerValue() const {
	return _vertical->value();
}

// Before scaling, the second column starts at 120 and ends at 220 of the fixed width 230; the
// spinners start at 24 and, 40 high, end exactly at the fixed height 64.
void OffsetSpinView::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	_horizontalCaption.move(0, 0);
	_verticalCaption.move(Scaled(120), 0);
	_horizontal->move(0, Scaled(24));
	_vertical->move(Scaled(120), Scaled(24));
}

// For example, 3 mm at 203 dpi is 6090 / 254, which gives 23 dots, and -3 mm gives -23. The
// product is formed in 64 bits so that it does not overflow before the division.
int OffsetToDots(int millimetres, int dotsPerInch) {
	// dots per millimetre is dpi / 25.4; whole numbers keep the
	// truncation exact.
	return int((qint64(millimetres) * dotsPerInch * 10) / 254);
}

QImage ShiftPageImage(const QImage &page, int dx, int dy) {
	if ((!dx && !dy) || page.isNull()) {
		return page;
	}
	const auto format = page.format();
	// QPainter cannot draw on an Indexed8 image, so the palette formats are composed in RGB32 and
	// converted back at the end.
	const auto paintable = (format != QImage::Format_Mono)
		&& (format != QImage::Format_MonoLSB)
		&& (format != QImage::Format_Indexed8);
	auto result = QImage(
		page.size(),
		paintable ? format : QImage::Format_RGB32);
	// A new QImage has a default resolution; copying the page's keeps its physical size.
	result.setDotsPerMeterX(page.dotsPerMeterX());
	result.setDotsPerMeterY(page.dotsPerMeterY());
	// QImage leaves new pixels uninitialised, so the uncovered strip would otherwise hold garbage.
	result.fill(Qt::white);
	{
		auto source = page;
		// With a ratio of 2 the painter would draw the page at half size; at 1 each image pixel is
		// one dot. Setting it on a copy leaves the caller's page alone.
		source.setDevicePixelRatio(1.);
		// The inner scope ends the painter before the image is converted or returned.
		auto p = QPainter(&result);
		p.drawImage(QPoint(dx, dy), source);
	}
	return paintable
		? result
		: result.convertToFormat(format, Qt::ThresholdDither);
}

} // namespace Dialog
