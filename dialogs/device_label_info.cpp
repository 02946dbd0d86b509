/*
 * Turns the printer's status reply into the label panel: stock name, remaining count, fill bar and
 * a warning when nothing remains. refreshK59 copies the connected printer's record and status
 * bytes into the widget, and ReadLabelStock decodes them. The constructor then derives the
 * warning, height, visibility and bar from that stored state, so the refresh has to come first. A
 * later refreshK59 call rewrites the texts and counts and moves the children, but leaves the bar's
 * value and colour, the height and the visibility as they were built.
 */
#include "dialogs/device_details.h"

#include "core/core_settings.h"
#include "dialogs/device_access.h"
#include "dialogs/device_pictures.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "printing/usb_printer.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"

#include <cstring>

namespace Dialog {
namespace {

// Status reply bytes the panel keeps: 4 to 56.
constexpr auto kFirstByte = 4;
constexpr auto kLastByte = 56;
constexpr auto kNameByte = 20;
// Above this many, the counts are millimetres of a long roll.
constexpr auto kMillimetreTotal = 1000;

int Scaled(int value) {
	return style::ConvertScale(value);
}

// Low byte first: 0x2C followed by 0x01 gives 44 + 256 = 300.
int U16(const uchar *reply, int at) {
	return int(reply[at]) | (int(reply[at + 1]) << 8);
}

} // namespace

// The reply must hold at least 57 bytes, since the name may run through byte 56. That leaves 56 -
// 20 + 1 = 37 bytes for it, and strnlen stops there when no zero byte ends the name.
LabelStock ReadLabelStock(const uchar *reply) {
	auto result = LabelStock();
	result.errorBits = reply[4] & 0x3F;
	result.remaining = U16(reply, 16);
	result.total = U16(reply, 18);
	const auto from = reinterpret_cast<const char*>(reply + kNameByte);
	const auto capacity = kLastByte - kNameByte + 1;
	result.name = QString::fromUtf8(from, int(strnlen(from, capacity))).trimmed();
	return result;
}

// Integer division rounds down before the thresholds apply: 150 of 230 is 65 and teal, 50 of 230
// is 21 and orange, 7 of 230 is 3 and red. 1 of 230 gives 0 and keeps the grey, empty bar, as does
// a total of zero, which returns before the division.
FillBar FillBarFor(int remaining, int total) {
	auto result = FillBar{ 0, QColor(0xEB, 0xEB, 0xEB) };
	if (total == 0) {
		return result;
	}
	const auto percent = remaining * 100 / total;
	if (percent >= 60) {
		result.colour = QColor(0x1F, 0xAB, 0xA5);
	} else if (percent >= 20) {
		result.colour = QColor(0xF5, 0x9A, 0x00);
	} else if (percent >= 1) {
		result.colour = QColor(0xD4, 0x30, 0x30);
	} else {
		return result;
	}
	result.percent = percent;
	return result;
}

DeviceDetails::LabelInfoWidget::LabelInfoWidget(QWidget *parent)
: QWidget(parent)
, _labelStyle("QLabel{background: transparent; border: none; %1}")
, _modelCaption(this)
, _labelName(this)
, _remainingCaption(this)
, _count(this)
, _warningIcon(this)
, _warningText(this)
, _bar(new Ui::ProgressBar(this)) {
	using Lang::details::Current;

	const auto font = [](int pixelSize) {
		auto result = CurrentSettings().defaultFont();
		result.setWeight(QFont::Normal);
		result.setPixelSize(Scaled(pixelSize));
		return result;
	};
	for (const auto label : {
			&_modelCaption, &_labelName, &_remainingCaption, &_count }) {
		label->setFont(font(13));
	}
	_warningText.setFont(font(12));
	Ui::SetStyleSheet(&_modelCaption, _labelStyle.arg("color: #53565A"));
	Ui::SetStyleSheet(&_remainingCaption, _labelStyle.arg("color: #53565A"));
	Ui::SetStyleSheet(&_labelName, _labelStyle.arg("color: #1F2124"));
	Ui::SetStyleSheet(&_count, _labelStyle.arg("color: #1F2124"));
	Ui::SetStyleSheet(&_warningIcon, _labelStyle.arg(QString()));
	Ui::SetStyleSheet(&_warningText, _labelStyle.arg("color: #D43030"));

	_warningIcon.setFixedSize(Scaled(16), Scaled(16));
	SetPreparedPicture(_warningIcon, ":/Homepage/waring");

	_modelCaption.setText(Current(lng_device_details_msg2));
	_remainingCaption.setText(Current(lng_device_details_msg7));
	_warningText.setText(Current(lng_device_details_msg14));
	_modelCaption.adjustSize();
	_remainingCaption.adjustSize();
	_warningText.adjustSize();

	// Fills _record, _remaining and _total, which the lines below read. It also runs updateLayout,
	// so the warning text must already have its final width.
	refreshK59();

	const auto empty = (_remaining == 0);
	_warningIcon.setVisible(empty);
	_warningText.setVisible(empty);
	// The extra 14 pixels make room for the warning row, which starts at 68.
	setFixedSize(Scaled(353), Scaled(empty ? 92 : 78));
	setVisible(isNeedView());
	Ui::SetStyleSheet(this,
		"QWidget {background: transparent; border: none; border-radius: 4px;}");

	const auto bar = FillBarFor(_remaining, _total);
	_barColour = bar.colour;
	_bar->setFixedSize(Scaled(70), Scaled(6));
	_bar->setRange(0, 100);
	_bar->setTextVisible(false);
	_bar->setValue(bar.percent);
	Ui::SetStyleSheet(_bar, QString(
		"QProgressBar { border-radius: 3px; background-color: #ebebeb; height: 6px; }"
		"                     "
		"QProgressBar::chunk { background-color: qlineargradient("
		"x1:0, y1:0, x2:1, y2:0,stop:0 %1, stop:1 %1); border-radius: 3px; }"
	).arg(bar.colour.name()));
}

DeviceDetails::LabelInfoWidget::~LabelInfoWidget() = default;

// Matches by prefix, so a longer model name that begins with K59 or K28 counts too.
bool DeviceDetails::LabelInfoWidget::isK59() const {
	const auto name = QString::fromUtf8(_record.deviceName);
	return name.startsWith(QLatin1String("K59"))
		|| name.startsWith(QLatin1String("K28"));
}

// _status starts at reply byte 4, so _status[0] holds the same six error bits that ReadLabelStock
// puts in errorBits.
bool DeviceDetails::LabelInfoWidget::isNeedView() const {
	return Ui::Platform::UsbPrinter::isCheckLabel(
		QString::fromUtf8(_record.deviceName))
		&& !(_status[0] & 0x3F);
}

void DeviceDetails::LabelInfoWidget::refreshK59() {
	const auto connection = &PrinterManager()->connection();
	_record = connection->connectedPrinter();
	// Zeros while no printer is connected.
	const auto info = connection->deviceInfo();
	// The stored bytes begin at reply byte 4. Copying them to that offset in a zeroed 128-byte
	// buffer lets ReadLabelStock use the reply's own byte positions; info.bytes must fit in the
	// 124 bytes after it.
	auto reply = std::array<uchar, 128>();
	std::memcpy(reply.data() + kFirstByte, info.bytes, sizeof(info.bytes));
	std::memcpy(_status.data(), reply.data() + kFirstByte, _status.size());

	const auto stock = ReadLabelStock(reply.data());
	auto name = stock.name;
	auto count = QString();
	// The name decides whether the counts are used. Without one both become 0, whatever the reply
	// held, and the constructor then shows the warning.
	if (!name.isEmpty()) {
		_remaining = quint16(stock.remaining);
		_total = quint16(stock.total);
		count = QString("%1/%2").arg(_remaining).arg(_total);
		if (_total > kMillimetreTotal) {
			_remainingCaption.setText(
				Lang::details::Current(lng_device_details_msg71));
			_remainingCaption.adjustSize();
		}
	} else {
		name = QStringLiteral("unkonw");
		count = QStringLiteral("0/0");
		_remaining = 0;
		_total = 0;
	}
	_labelName.setText(name);
	_count.setText(count);
	_labelName.adjustSize();
	_count.adjustSize();
	updateLayout();
}

void DeviceDetails::LabelInfoWidget::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	updateLayout();
}

void DeviceDetails::LabelInfoWidget::updateLayout() {
	const auto w = width();
	_modelCaption.move(Scaled(12), Scaled(8));
	_labelName.move(w - _labelName.width() - Scaled(12), Scaled(8));
	_remainingCaption.move(Scaled(12), Scaled(42));
	_count.move(w - _count.width() - Scaled(14), Scaled(42));
	// The bar depends on the count's width: for a count 40 wide in a panel of 353 it spans 223 to
	// 293 and the count starts at 299, so the gap stays 6 before scaling.
	_bar->move(
		w - _count.width() - Scaled(70) - Scaled(20),
		Scaled(50));
	_warningIcon.move(
		w - _warningText.width() - Scaled(16) - Scaled(12),
		Scaled(68));
	_warningText.move(w - _warningText.width() - Scaled(12), Scaled(68));
}

} // namespace Dialog
