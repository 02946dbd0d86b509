/*
 * Shows the printer's settings and turns each change into a three-byte command. The constructor
 * fills the controls from the connected printer's record and only then connects their handlers.
 * The handlers all go through send, which lets one command run at a time and hands the outcome to
 * a callback in the GUI thread. That callback shows a toast, records an accepted power-off time,
 * or puts the sound switch back after a refusal; the self-test passes no callback and reports
 * nothing.
 */
#include "dialogs/device_details.h"

#include "core/core_settings.h"
#include "dialogs/device_access.h"
#include "dialogs/device_pictures.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "printing/usb_printer.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>

namespace Dialog {
namespace {

constexpr auto kSetParameter = uint8_t(0x14);
constexpr auto kRunAction = uint8_t(0x16);
constexpr auto kSoundParameter = uint8_t(1);
constexpr auto kPowerOffParameter = uint8_t(2);
constexpr auto kCalibrationParameter = uint8_t(1);
constexpr auto kCalibration = uint8_t(0x14);
constexpr auto kSelfTestParameter = uint8_t(2);
constexpr auto kSelfTest = uint8_t(0xFF);
constexpr auto kToastTime = 3000;

int Scaled(int value) {
	return style::ConvertScale(value);
}

// Maps the combo box rows to minutes: row 0 is 10, row 1 is 20, row 2 is 30. An index outside the
// list, such as -1 for no selection, also gives 10. The constructor does the reverse mapping, so a
// change to the rows has to be made in both places.
uint8_t PowerOffMinutes(int index) {
	switch (index) {
	case 1: return 20;
	case 2: return 30;
	}
	return 10;
}

void Toast(const QString &text, bool success) {
	Ui::Toast::showToast(
		Window::DialogWindow(),
		text,
		success ? Ui::Toast::Success : Ui::Toast::Fail,
		kToastTime);
}

void ResultToast(bool success) {
	Toast(Lang::details::Current(success
		? lng_savetemplate_login_message12
		: lng_savetemplate_login_message13), success);
}

} // namespace

DeviceDetails::PrinterFunctionWidget::PrinterFunctionWidget(QWidget *parent)
: QWidget(parent)
, _hintIcon(this)
, _hintText(this)
, _powerOffCaption(this)
, _calibrationCaption(this)
, _soundCaption(this)
, _selfTestCaption(this)
, _calibration(new Ui::PushButton(
	Lang::details::Current(lng_device_details_msg11),
	this,
	st::deviceDetail.optionButton,
	false))
, _selfTest(new Ui::PushButton(
	Lang::details::Current(lng_device_details_msg13),
	this,
	st::deviceDetail.optionButton2,
	false))
, _sound(new Ui::SwitchButton(this, st::deviceDetail.switchButton))
, _powerOff(new Ui::ComboBox(this)) {
	using Lang::details::Current;

	setFixedSize(Scaled(353), Scaled(162));
	Ui::SetStyleSheet(this,
		"QWidget {background: transparent; border: none; border-radius: 4px;}");

	const auto style = QString("QLabel{background: transparent; border: none; %1}");
	auto font = CurrentSettings().defaultFont();
	font.setWeight(QFont::Normal);
	font.setPixelSize(Scaled(13));
	for (const auto label : {
			&_powerOffCaption, &_calibrationCaption,
			&_soundCaption, &_selfTestCaption }) {
		label->setFont(font);
		Ui::SetStyleSheet(label, style.arg("color: #53565A"));
	}
	font.setPixelSize(Scaled(12));
	_hintText.setFont(font);
	Ui::SetStyleSheet(&_hintText, style.arg("color: #1FABA5"));
	Ui::SetStyleSheet(&_hintIcon, style.arg(QString()));

	_hintText.setText(Current(lng_device_details_msg9));
	_powerOffCaption.setText(Current(lng_device_details_msg3));
	_calibrationCaption.setText(Current(lng_device_details_msg10));
	_soundCaption.setText(Current(lng_device_details_msg8));
	_selfTestCaption.setText(Current(lng_device_details_msg12));
	for (const auto label : {
			&_hintText, &_powerOffCaption, &_calibrationCaption,
			&_soundCaption, &_selfTestCaption }) {
		label->adjustSize();
	}
	_hintIcon.setFixedSize(Scaled(14), Scaled(14));
	SetPreparedPicture(_hintIcon, ":/Homepage/waring2");

	_buttonFont = QFont(CurrentSettings().defaultFont().family());
	_buttonFont.setPixelSize(Scaled(11));
	for (const auto button : { _calibration.data(), _selfTest.data() }) {
		// The buttons get a pointer to the font, so it is a member and not a local of this
		// constructor.
		button->setOverrideFont(&_buttonFont);
		// Comes after the font is set, so the size can follow the font in use.
		button->initButtonSize();
	}

	_powerOff->setFixedSize(Scaled(116), Scaled(20));
	_powerOff->setComboBoxNoBoder(true);
	_powerOff->setComboBoxItemAlign(Ui::AlignmentCenter);
	_powerOff->setComboBoxEditorAlign(Ui::AlignmentRight);
	_powerOff->setPopupArrowDirection(Ui::ArrowRight);
	_powerOff->addItems({
		Current(lng_device_details_msg4),
		Current(lng_device_details_msg5),
		Current(lng_device_details_msg6),
	});

	_record = PrinterManager()->connection().connectedPrinter();
	const auto minutes = _record.autoPowerOffTime;
	// A stored time other than 20 or 30 selects the first row, so 45 would be shown as 10 minutes;
	// the record itself is not changed by this.
	_powerOff->setCurrentIndex((minutes == 20) ? 1 : (minutes == 30) ? 2 : 0);
	// The printer's value is inverted: 0 means sound on. soundTurned sends it the same way round.
	_sound->setChecked(_record.powerSound == 0);

	// Only now: the values set above send nothing.
	_sound->statusChanged() | rpl::start_with_next([=, this](bool on) {
		soundTurned(on);
	}, _lifetime);
	connect(
		_powerOff.data(),
		&Ui::CustomComboBox::currentIndexChanged,
		this,
		[=, this](int index) { powerOffChosen(index); });
	_calibration->assignClickCallback([=, this] {
		send(kRunAction, kCalibrationParameter, kCalibration, [](bool accepted) {
			ResultToast(accepted);
		});
	});
	_selfTest->assignClickCallback([=, this] {
		// With a null callback the self-test stays silent, both when the printer answers and when
		// another command is still running.
		send(kRunAction, kSelfTestParameter, kSelfTest, nullptr);
	});
}

DeviceDetails::PrinterFunctionWidget::~PrinterFunctionWidget() {
	// Ends the switch subscription while the members its handler uses still exist.
	_lifetime.destroy();
}

// There is no queue: a command that arrives while another is running is dropped, not delayed. Its
// callback then gets false at once, before send returns, while a command that was sent gets its
// answer later. Callbacks therefore have to work in both cases.
void DeviceDetails::PrinterFunctionWidget::send(
		uint8_t command,
		uint8_t parameter,
		uint8_t value,
		std::function<void(bool accepted)> done) {
	if (_sending) {
		// The command before still waits for its reply.
		if (done) {
			done(false);
		}
		return;
	}
	// Set before the exchange starts, so a second click made while the printer is still answering
	// finds it and is turned away.
	_sending = true;
	// The exchange runs off the GUI thread; its answer comes back here
	// while this widget lives.
	const auto manager = PrinterManager();
	manager->exchange([raw = manager.get(), command, parameter, value] {
		return raw->connection().setSpecialParms(command, parameter, value);
	}, this, [=, this](bool accepted) {
		// Cleared before the callback runs, so a callback may itself send the next command.
		_sending = false;
		if (done) {
			done(accepted);
		}
	});
}

void DeviceDetails::PrinterFunctionWidget::powerOffChosen(int index) {
	const auto minutes = PowerOffMinutes(index);
	send(kSetParameter, kPowerOffParameter, minutes, [=, this](bool accepted) {
		// The new time is stored only once the printer has accepted it, both in this widget's copy
		// and in the connection's record. A panel built later reads the connection's record, so it
		// starts from the new time.
		if (accepted) {
			_record.autoPowerOffTime = minutes;
			PrinterManager()->connection().updateConnectedPrinter([&](
					Ui::Platform::PrinterBaseInfo &info) {
				info.autoPowerOffTime = minutes;
			});
		}
		ResultToast(accepted);
	});
}

void DeviceDetails::PrinterFunctionWidget::soundTurned(bool on) {
	// Turning the sound on sends 0 and turning it off sends 1. The switch has already moved by the
	// time this runs, which is why a refusal has to move it back.
	send(kSetParameter, kSoundParameter, on ? 0 : 1, [=, this](bool accepted) {
		if (accepted) {
			Toast(Lang::details::Current(on
				? lng_device_details_msg15
				: lng_device_details_msg16), true);
		} else {
			// Back to the printer's state, without a second command.
			const auto blocker = QSignalBlocker(_sound.data());
			_sound->setChecked(!on);
			ResultToast(false);
		}
	});
}

void DeviceDetails::PrinterFunctionWidget::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);

	const auto w = width();
	// Aligns controls of different widths to one right edge, 6 from the panel's: the 116 wide
	// combo box starts at 353 - 116 - 6 = 231 before scaling.
	const auto right = [&](QWidget *widget) {
		return w - widget->width() - Scaled(6);
	};
	_powerOffCaption.move(Scaled(12), Scaled(8));
	_powerOff->move(right(_powerOff), Scaled(8));
	_soundCaption.move(Scaled(12), Scaled(42));
	_sound->move(right(_sound), Scaled(42));
	_hintIcon.move(Scaled(12), Scaled(66));
	_hintText.move(Scaled(30), Scaled(64));
	_calibrationCaption.move(Scaled(12), Scaled(98));
	_calibration->move(right(_calibration), Scaled(98));
	_selfTestCaption.move(Scaled(12), Scaled(134));
	_selfTest->move(right(_selfTest), Scaled(134));
}

} // namespace Dialog
