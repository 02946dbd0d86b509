#pragma once

#include "printing/printer_base_info.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/object_ptr.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/switch_button.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>

#include <array>
#include <functional>

class QPushButton;

namespace Dialog {

// The label stock a printer reports in its 128-byte status reply.
struct LabelStock {
	int errorBits = 0;
	int remaining = 0;
	int total = 0;
	// From byte 20 to the first zero byte, at most to byte 56; trimmed.
	QString name;
};
[[nodiscard]] LabelStock ReadLabelStock(const uchar *reply);

// The label panel's fill bar for remaining of total.
struct FillBar {
	int percent = 0;
	QColor colour;
};
[[nodiscard]] FillBar FillBarFor(int remaining, int total);

// The connected printer's details, floating over the printer list popup
// and closing like a popup.
class DeviceDetails final : public QDialog {
public:
	class CustomWidget;
	class LabelInfoWidget;
	class PrinterFunctionWidget;
	class updateFirewareWidget;

	// True while a details dialog is shown; the printer list does not close
	// on outside presses then.
	static bool isView;

	// The flag has no effect.
	DeviceDetails(bool flag, QWidget *parent);
	~DeviceDetails();

	// Shows the dialog over the printer list popup, which it hides and
	// shows again when it closes (but not when a firmware update starts).
	void viewDetails(QWidget *view);
	void moveView();

	[[nodiscard]] CustomWidget *card() const {
		return _card;
	}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void request(int value);
	void showView();

	QPointer<QWidget> _view;
	CustomWidget *_card = nullptr;
	rpl::lifetime _lifetime;

};

// The white card: picture, name, connection and power, label stock,
// settings, versions and the firmware banner.
class DeviceDetails::CustomWidget final : public QWidget {
public:
	explicit CustomWidget(QWidget *parent);
	~CustomWidget();

	// 0 close, 2 start a firmware update.
	[[nodiscard]] rpl::producer<int> requests() const {
		return _requests.events();
	}

	[[nodiscard]] int extraHeight() const {
		return _extraHeight;
	}
	[[nodiscard]] LabelInfoWidget *labelPanel() const {
		return _labelPanel;
	}
	[[nodiscard]] PrinterFunctionWidget *settingsPanel() const {
		return _settingsPanel;
	}
	[[nodiscard]] updateFirewareWidget *banner() const {
		return _banner;
	}
	[[nodiscard]] Ui::IconButton *closeButton() const {
		return _close.data();
	}
	[[nodiscard]] const Ui::PlainLabel &nameLabel() const {
		return _name;
	}
	[[nodiscard]] const Ui::PlainLabel &powerIcon() const {
		return _power;
	}
	[[nodiscard]] const Ui::PlainLabel &separator() const {
		return _separator;
	}
	[[nodiscard]] const Ui::PlainLabel &firmwareValue() const {
		return _firmwareValue;
	}
	[[nodiscard]] const Ui::PlainLabel &hardwareValue() const {
		return _hardwareValue;
	}
	[[nodiscard]] const Ui::PlainLabel &picture() const {
		return _picture;
	}
	// The red dot beside the firmware version is painted.
	[[nodiscard]] bool showsUpdateDot() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	int _labelHeight = 0;
	int _settingsHeight = 0;
	int _extraHeight = 0;
	Ui::PlainLabel _picture;
	Ui::PlainLabel _title;
	Ui::PlainLabel _name;
	Ui::PlainLabel _state;
	Ui::PlainLabel _power;
	Ui::PlainLabel _separator;
	Ui::PlainLabel _firmwareCaption;
	Ui::PlainLabel _hardwareCaption;
	Ui::PlainLabel _firmwareValue;
	Ui::PlainLabel _hardwareValue;
	object_ptr<Ui::IconButton> _close = { nullptr };
	updateFirewareWidget *_banner = nullptr;
	LabelInfoWidget *_labelPanel = nullptr;
	PrinterFunctionWidget *_settingsPanel = nullptr;
	Ui::Platform::PrinterBaseInfo _record;
	rpl::event_stream<int> _requests;
	rpl::lifetime _lifetime;
	bool _powerIndicator = false;

};

// Which label stock the printer detected and how much of it is left.
class DeviceDetails::LabelInfoWidget final : public QWidget {
public:
	explicit LabelInfoWidget(QWidget *parent);
	~LabelInfoWidget();

	// The printer is a K59 or a K28: the card gets the settings panel.
	[[nodiscard]] bool isK59() const;
	// The printer detects its label stock and reports no error.
	[[nodiscard]] bool isNeedView() const;
	// Reads the printer's data again and rewrites the texts.
	void refreshK59();

	[[nodiscard]] int remaining() const {
		return _remaining;
	}
	[[nodiscard]] int total() const {
		return _total;
	}
	[[nodiscard]] const Ui::PlainLabel &labelName() const {
		return _labelName;
	}
	[[nodiscard]] const Ui::PlainLabel &remainingCaption() const {
		return _remainingCaption;
	}
	[[nodiscard]] const Ui::PlainLabel &count() const {
		return _count;
	}
	[[nodiscard]] const Ui::PlainLabel &warningText() const {
		return _warningText;
	}
	[[nodiscard]] Ui::ProgressBar *fillBar() const {
		return _bar.data();
	}
	[[nodiscard]] QColor barColour() const {
		return _barColour;
	}

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	// Right-aligned texts follow their widths.
	void updateLayout();

	quint16 _remaining = 0;
	quint16 _total = 0;
	QString _labelStyle;
	Ui::PlainLabel _modelCaption;
	Ui::PlainLabel _labelName;
	Ui::PlainLabel _remainingCaption;
	Ui::PlainLabel _count;
	Ui::PlainLabel _warningIcon;
	Ui::PlainLabel _warningText;
	object_ptr<Ui::ProgressBar> _bar = { nullptr };
	Ui::Platform::PrinterBaseInfo _record;
	std::array<uchar, 53> _status = {};
	QColor _barColour;

};

// Auto power-off, sound, label calibration and self-test of K59 and K28
// printers, each sent to the printer at once.
class DeviceDetails::PrinterFunctionWidget final : public QWidget {
public:
	explicit PrinterFunctionWidget(QWidget *parent);
	~PrinterFunctionWidget();

	[[nodiscard]] Ui::ComboBox *powerOffChoice() const {
		return _powerOff.data();
	}
	[[nodiscard]] Ui::SwitchButton *soundSwitch() const {
		return _sound.data();
	}
	[[nodiscard]] Ui::PushButton *calibrationButton() const {
		return _calibration.data();
	}
	[[nodiscard]] Ui::PushButton *selfTestButton() const {
		return _selfTest.data();
	}
	[[nodiscard]] const Ui::Platform::PrinterBaseInfo &record() const {
		return _record;
	}
	// A command was sent off and its answer has not come back yet.
	[[nodiscard]] bool sending() const {
		return _sending;
	}

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	// Runs one command unless another is still waiting for its reply;
	// done gets whether the printer took it, later from the event loop,
	// and not when the widget is gone by then.
	void send(
		uint8_t command,
		uint8_t parameter,
		uint8_t value,
		std::function<void(bool accepted)> done);
	void powerOffChosen(int index);
	void soundTurned(bool on);

	Ui::PlainLabel _hintIcon;
	Ui::PlainLabel _hintText;
	Ui::PlainLabel _powerOffCaption;
	Ui::PlainLabel _calibrationCaption;
	Ui::PlainLabel _soundCaption;
	Ui::PlainLabel _selfTestCaption;
	object_ptr<Ui::PushButton> _calibration = { nullptr };
	object_ptr<Ui::PushButton> _selfTest = { nullptr };
	object_ptr<Ui::SwitchButton> _sound = { nullptr };
	object_ptr<Ui::ComboBox> _powerOff = { nullptr };
	rpl::lifetime _lifetime;
	Ui::Platform::PrinterBaseInfo _record;
	QFont _buttonFont;
	bool _sending = false;

};

// "New firmware found" with the newest version and "Update Now".
class DeviceDetails::updateFirewareWidget final : public QWidget {
public:
	updateFirewareWidget(const QString &newestVersion, QWidget *parent);
	~updateFirewareWidget();

	// Fires 1 on the first click of the update button.
	[[nodiscard]] rpl::producer<int> requests() const {
		return _requests.events();
	}
	[[nodiscard]] QPushButton *updateButton() const {
		return _update;
	}
	[[nodiscard]] const Ui::PlainLabel &version() const {
		return _version;
	}

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	Ui::PlainLabel _icon;
	Ui::PlainLabel _title;
	Ui::PlainLabel _version;
	QPushButton *_update = nullptr;
	rpl::event_stream<int> _requests;
	bool _requested = false;

};

} // namespace Dialog
