#include "dialogs/device_details.h"

#include "core/core_settings.h"
#include "dialogs/device_access.h"
#include "dialogs/device_pictures.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/firmware_update_dialog.h"
#include "lang/lang_instance.h"
#include "printing/usb_printer.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QVBoxLayout>

namespace Dialog {
namespace {

// The dialog's transparent margin around the card, at every side.
constexpr auto kMargin = 10;
// The close button's dialog goes this long after the printer list shows.
constexpr auto kCloseDelay = 200;

int Scaled(int value) {
	return style::ConvertScale(value);
}

void StyleLabel(Ui::PlainLabel &label, int pixelSize, int weight, QRgb colour) {
	auto font = CurrentSettings().defaultFont();
	font.setPixelSize(Scaled(pixelSize));
	font.setWeight(weight);
	label.setFont(font);
	auto palette = label.palette();
	palette.setColor(QPalette::WindowText, QColor(colour));
	label.setPalette(palette);
}

// The object is the dialog or one of its own, such as a combo's popup
// window that may lie outside the dialog.
bool OwnedBy(const QObject *object, const QObject *owner) {
	for (auto i = object; i; i = i->parent()) {
		if (i == owner) {
			return true;
		}
	}
	return false;
}

void PlainText(Ui::PlainLabel &label, const QString &text) {
	label.setText(text);
	label.adjustSize();
}

} // namespace

bool DeviceDetails::isView = false;

DeviceDetails::DeviceDetails(bool flag, QWidget *parent)
: QDialog(parent)
, _card(new CustomWidget(this)) {
	Q_UNUSED(flag);

	setAttribute(Qt::WA_TranslucentBackground);
	const auto margin = Scaled(kMargin);
	setFixedSize(
		_card->width() + 2 * margin,
		_card->height() + 2 * margin);
	setObjectName("DeviceDetailsClassDialog");
	Ui::SetStyleSheet(this,
		"#DeviceDetailsClassDialog {background: transparent; border: none;}");
	setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(margin, margin, margin, margin);
	layout->addWidget(_card, 0, Qt::AlignCenter);

	_card->requests() | rpl::start_with_next([=, this](int value) {
		request(value);
	}, _lifetime);

	// Fired on the manager's worker threads.
	PrinterManager()->usbChangedEvent() | rpl::start_with_next([=, this](int value) {
		if (value != 0) {
			return;
		}
		QMetaObject::invokeMethod(this, [=, this] {
			showView();
			close();
		}, Qt::QueuedConnection);
	}, _lifetime);

	QCoreApplication::instance()->installEventFilter(this);
}

DeviceDetails::~DeviceDetails() {
	_lifetime.destroy();
	isView = false;
	QCoreApplication::instance()->removeEventFilter(this);
}

void DeviceDetails::request(int value) {
	if (value == 0 || value == 1) {
		showView();
		CallAfter(kCloseDelay, this, [=, this] { reject(); });
	} else if (value == 2) {
		const auto box = new FirmwareUpdateDialog(Window::DialogWindow());
		Dialog::show(object_ptr<Content>(box), LayerOption::ReplaceShown);
		reject();
	}
}

void DeviceDetails::showView() {
	if (_view) {
		_view->setVisible(true);
	}
}

void DeviceDetails::viewDetails(QWidget *view) {
	setAttribute(Qt::WA_DeleteOnClose);
	setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
	setModal(false);
	_view = view;
	moveView();
	QDialog::show();
	isView = true;
}

void DeviceDetails::moveView() {
	if (!_view) {
		return;
	}
	const auto margin = Scaled(kMargin);
	move(_view->mapToGlobal(QPoint()) - QPoint(margin, margin));
}

bool DeviceDetails::eventFilter(QObject *watched, QEvent *event) {
	if (event->type() == QEvent::MouseButtonPress) {
		const auto global = static_cast<QMouseEvent*>(event)->globalPos();
		if (!OwnedBy(watched, this) && !rect().contains(mapFromGlobal(global))) {
			reject();
			isView = false;
			showView();
			return true;
		}
	} else if (event->type() == QEvent::Move) {
		moveView();
	}
	return QDialog::eventFilter(watched, event);
}

void DeviceDetails::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
}

void DeviceDetails::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
}

DeviceDetails::CustomWidget::CustomWidget(QWidget *parent)
: QWidget(parent) {
	using Lang::details::Current;

	_close = object_ptr<Ui::IconButton>(new Ui::IconButton(
		this,
		st::deviceDetail.backButton,
		QString(),
		Qt::AlignRight,
		Ui::RadiusPosition::All));
	_close->assignClickCallback([=, this] {
		_requests.fire(0);
		DeviceDetails::isView = false;
	});

	_labelPanel = new LabelInfoWidget(this);
	if (_labelPanel->isNeedView()) {
		_labelHeight = _labelPanel->height();
		_extraHeight += _labelHeight;
	}
	if (_labelPanel->isK59()) {
		_settingsPanel = new PrinterFunctionWidget(this);
		_settingsHeight = _settingsPanel->height();
		_extraHeight += _settingsHeight;
		// Fired on the printer's polling thread.
		const auto panel = _labelPanel;
		PrinterManager()->connection().statusChangedEvent.events(
		) | rpl::start_with_next([=](int) {
			QMetaObject::invokeMethod(panel, [=] {
				panel->refreshK59();
			}, Qt::QueuedConnection);
		}, _lifetime);
	}

	const auto shadow = new QGraphicsDropShadowEffect(this);
	shadow->setBlurRadius(10);
	shadow->setColor(QColor(0, 0, 0, 40));
	shadow->setOffset(0, 0);
	setGraphicsEffect(shadow);

	setObjectName("contentWidget");
	Ui::SetStyleSheet(this,
		"#contentWidget {background: white; border: none; border-radius: 8px; }");
	const auto margins = Scaled(2 * kMargin);
	setFixedSize(
		st::deviceDetail.size.width() - margins,
		st::deviceDetail.size.height() - margins + _extraHeight);

	const auto connection = &PrinterManager()->connection();
	const auto reply = connection->deviceInfo();
	_powerIndicator = (reply.bytes[5 - 4] & 0x80) != 0;
	_record = connection->connectedPrinter();

	for (const auto label : {
			&_picture, &_title, &_name, &_state, &_power, &_separator,
			&_firmwareCaption, &_hardwareCaption,
			&_firmwareValue, &_hardwareValue }) {
		label->setParent(this);
	}
	StyleLabel(_title, 14, QFont::Medium, 0x1F2124);
	StyleLabel(_name, 14, QFont::Medium, 0x1F2124);
	StyleLabel(_firmwareCaption, 14, QFont::Normal, 0x53565A);
	StyleLabel(_hardwareCaption, 14, QFont::Normal, 0x53565A);
	StyleLabel(_firmwareValue, 14, QFont::Normal, 0x1F2124);
	StyleLabel(_hardwareValue, 14, QFont::Normal, 0x1F2124);
	StyleLabel(_state, 12, QFont::Normal, 0x1FABA5);

	const auto serial = QString::fromUtf8(_record.serialNumber);
	PlainText(_title, Current(lng_fireware_update_msg14));
	PlainText(_name, serial.isEmpty()
		? QString::fromUtf8(_record.deviceName)
		: serial);
	PlainText(_state, Current(lng_device_connected));
	PlainText(_firmwareCaption, Current(lng_fireware_update_msg4));
	PlainText(_hardwareCaption, Current(lng_fireware_update_msg5));
	PlainText(_firmwareValue, QString::fromUtf8(_record.firmwareVersion));
	PlainText(_hardwareValue, QString::fromUtf8(_record.hardwareVersion));

	for (const auto label : { &_power, &_separator }) {
		Ui::SetStyleSheet(label,
			"QLabel{background: transparent; border: none; color: #EBEBEB;}");
		label->setFixedSize(Scaled(21), Scaled(11));
		label->setVisible(_powerIndicator);
	}
	SetPreparedPicture(_power, ":/Dialog/power");
	_separator.setAlignment(Qt::AlignCenter);
	_separator.setText("|");

	_picture.setFixedSize(Scaled(44), Scaled(44));
	_picture.setScaledContents(true);
	SetPrinterPicture(
		_picture,
		PrinterManager()->getPrinterImage(QString::fromUtf8(_record.deviceName)));

	if (_record.firmwareUpdateAvailable) {
		_banner = new updateFirewareWidget(
			QString::fromUtf8(_record.newestFirmwareVersion),
			this);
		_banner->show();
		_banner->move(
			(width() - _banner->width()) / 2,
			height() - _banner->height() - Scaled(7));
		_banner->requests() | rpl::start_with_next([=, this](int) {
			_requests.fire(2);
		}, _lifetime);
	} else {
		setFixedHeight(Scaled(223) + _extraHeight);
	}
	_close->show();
}

DeviceDetails::CustomWidget::~CustomWidget() {
	// No status notification reaches the card from here on.
	_lifetime.destroy();
}

bool DeviceDetails::CustomWidget::showsUpdateDot() const {
	return _record.firmwareUpdateAvailable
		&& _record.newestFirmwareVersion[0] != '\0';
}

void DeviceDetails::CustomWidget::paintEvent(QPaintEvent *e) {
	QWidget::paintEvent(e);

	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::TextAntialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	auto pen = QPen(QColor(0xEB, 0xEB, 0xEB));
	pen.setWidth(1);
	pen.setStyle(Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	const auto line = Scaled(112) + _labelHeight;
	p.drawLine(Scaled(16), line, width() - Scaled(16), line);
	if (showsUpdateDot()) {
		p.setPen(Qt::NoPen);
		p.setBrush(QColor(0xD4, 0x30, 0x30));
		p.drawEllipse(QRect(
			Scaled(360),
			Scaled(140) + _extraHeight,
			Scaled(6),
			Scaled(6)));
	}
}

void DeviceDetails::CustomWidget::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);

	const auto w = width();
	const auto extra = _extraHeight;
	_close->move(Scaled(16), Scaled(14));
	_title.move(Scaled(40), Scaled(14));
	_picture.move(Scaled(16), Scaled(56));
	_name.move(Scaled(68), Scaled(58));
	_state.move(Scaled(68), Scaled(81));
	_separator.move(Scaled(68) + _state.width(), Scaled(85));
	_power.move(
		Scaled(68) + _state.width() + _separator.width(),
		Scaled(85));
	_labelPanel->move((w - _labelPanel->width()) / 2, Scaled(110));
	if (_settingsPanel) {
		_settingsPanel->move(
			(w - _settingsPanel->width()) / 2,
			Scaled(118) + _labelHeight);
	}
	_firmwareCaption.move(Scaled(28), Scaled(122) + extra);
	_firmwareValue.move(
		w - Scaled(28) - _firmwareValue.width(),
		Scaled(122) + extra);
	_hardwareCaption.move(Scaled(28), Scaled(160) + extra);
	_hardwareValue.move(
		w - Scaled(28) - _hardwareValue.width(),
		Scaled(160) + extra);
}

} // namespace Dialog
