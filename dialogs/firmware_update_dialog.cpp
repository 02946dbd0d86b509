#include "dialogs/firmware_update_dialog.h"

#include "Data/data_file_name.h"
#include "base/logs.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "dialogs/device_access.h"
#include "dialogs/device_pictures.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "printing/usb_printer.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtWidgets/QLabel>

#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

namespace Dialog {
namespace {

using Ui::Platform::doPrinting;
using Progress = std::tuple<int, int, int>;

// The attempt starts this long after the dialog shows.
constexpr auto kStartDelay = 1000;
// A running print job is checked again this often, at most this often.
constexpr auto kPrintCheckDelay = 1000;
constexpr auto kPrintChecks = 40;
constexpr auto kEndedHeight = 224;

constexpr auto kPrinterInUpdateMode = -1;
constexpr auto kUpdateSucceeded = 999999;
constexpr auto kUpdateFailed = 100000;

int Scaled(int value) {
	return style::ConvertScale(value);
}

void PostProgress(Progress value) {
	QMetaObject::invokeMethod(QCoreApplication::instance(), [=] {
		const auto [a, b, c] = value;
		Global::updateFirmwareProgress(a, b, c);
	}, Qt::QueuedConnection);
}

// On a thread of the global pool: the printer link reports on the GUI
// thread through the firmware progress stream. Its final report goes out
// once the file is deleted, so that nothing of this run is left when
// the dialog may start the next one.
void RunFirmwareUpdate(
		std::shared_ptr<Ui::Platform::UsbPrinter> manager,
		QString path) {
	QThreadPool::globalInstance()->start([=] {
		auto &connection = manager->connection();
		auto final = std::optional<Progress>();
		auto mutex = std::mutex();
		auto forward = rpl::lifetime();
		connection.firmwareProgressEvent.events(
		) | rpl::start_with_next([&](const Progress &value) {
			const auto b = std::get<1>(value);
			if (b == kUpdateSucceeded || b == kUpdateFailed) {
				const auto lock = std::lock_guard(mutex);
				final = value;
			} else {
				PostProgress(value);
			}
		}, forward);
		const auto bytes = path.toUtf8();
		connection.updateFireware(bytes.constData());
		forward.destroy();
		QFile::remove(path);
		const auto lock = std::lock_guard(mutex);
		PostProgress(final.value_or(Progress{ -1, kUpdateFailed, 0 }));
	});
}

Ui::PlainLabel *MakeLabel(
		QWidget *parent,
		const QString &text,
		int height,
		int pixelSize,
		int weight,
		QColor colour,
		Qt::Alignment align) {
	const auto result = new Ui::PlainLabel(parent);
	Ui::SetStyleSheet(result, "QLabel{background: transparent; border: none;}");
	auto font = CurrentSettings().defaultFont();
	font.setPixelSize(Scaled(pixelSize));
	font.setWeight(weight);
	result->setFont(font);
	auto palette = result->palette();
	palette.setColor(QPalette::WindowText, colour);
	result->setPalette(palette);
	result->setAlignment(align | Qt::AlignVCenter);
	result->setText(text);
	result->adjustSize();
	result->setFixedHeight(Scaled(height));
	return result;
}

Ui::PlainLabel *MakePicture(QWidget *parent, const QString &resource, int size) {
	const auto result = new Ui::PlainLabel(parent);
	Ui::SetStyleSheet(result, "QLabel{background: transparent; border: none;}");
	result->setFixedSize(Scaled(size), Scaled(size));
	SetPreparedPicture(*result, resource);
	return result;
}

} // namespace

FirmwareUpdateDialog::FirmwareUpdateDialog(QWidget *parent)
: Content(parent) {
	using Lang::details::Current;

	_bar = new Ui::ProgressBar(this);
	_bar->setRange(0, 100);
	_bar->setValue(0);
	_bar->setFixedSize(Scaled(452), Scaled(10));
	_bar->setTextVisible(false);
	Ui::SetStyleSheet(_bar,
		"QProgressBar { border-radius: 5px; background-color: #F7F7F7; height: 10px; }"
		"                     "
		"QProgressBar::chunk { background-color: qlineargradient("
		"x1:0, y1:0, x2:1, y2:0,stop:0 #1CA6A0, stop:1 #1FABA5); border-radius: 5px; }");

	_finish = new Ui::PushButton(
		Current(lng_device_close),
		this,
		st::firmwareUpdate.confirmButton,
		false);
	_exit = new Ui::PushButton(
		Current(lng_homepae_login_quit),
		this,
		st::firmwareUpdate.cancelButton,
		false);
	_finish->hide();
	_exit->hide();

	_picture = MakePicture(this, ":/update/fwUpdate", 52);
	_doneIcon = MakePicture(this, ":/update/update_complated16", 16);
	_warningIcon = MakePicture(this, ":/update/waring", 16);
	_doneIcon->hide();
	_warningIcon->hide();

	_title = MakeLabel(
		this,
		Current(lng_fireware_update_msg8),
		25,
		18,
		QFont::Medium,
		st::themeFontColor->c,
		Qt::AlignLeft);
	_hint = MakeLabel(
		this,
		Current(lng_fireware_update_msg9),
		17,
		12,
		QFont::Normal,
		QColor(0x53, 0x56, 0x5A),
		Qt::AlignLeft);
	_success = MakeLabel(
		this,
		Current(lng_fireware_update_msg10),
		17,
		12,
		QFont::Medium,
		QColor(0x1F, 0xAB, 0xA5),
		Qt::AlignLeft);
	_failure = MakeLabel(
		this,
		Current(lng_fireware_update_msg11),
		17,
		12,
		QFont::Medium,
		st::themeClearBtnBg->c,
		Qt::AlignLeft);
	_percent = MakeLabel(
		this,
		QStringLiteral("0%"),
		20,
		14,
		QFont::Medium,
		QColor(0x53, 0x56, 0x5A),
		Qt::AlignRight);
	_percent->setFixedSize(Scaled(50), Scaled(20));
	_success->hide();
	_failure->hide();

	_record = PrinterManager()->connection().connectedPrinter();
}

FirmwareUpdateDialog::~FirmwareUpdateDialog() {
	cancelAttempt();
}

void FirmwareUpdateDialog::cancelAttempt() {
	if (_step != Step::Downloading && _step != Step::WaitingForPrintJob) {
		return;
	}
	// Nothing reached the printer yet.
	_download = nullptr;
	releaseUpdateFlag();
	_step = Step::Ended;
	if (!_path.isEmpty()) {
		QFile::remove(_path);
	}
}

void FirmwareUpdateDialog::releaseUpdateFlag() {
	if (!std::exchange(_ownsUpdateFlag, false)) {
		return;
	}
	doPrinting::isRunUpdateTask = false;
	if (_step == Step::WaitingForPrintJob) {
		// The print thread may have left for the update already: the
		// printer connects anew and gets a new one.
		auto &connection = PrinterManager()->connection();
		if (connection.isConnected() && !doPrinting::isRunPrintTask) {
			connection.stop(9);
		}
	}
}

void FirmwareUpdateDialog::prepare() {
	setSize(st::firmwareUpdate.size);

	_finish->assignClickCallback([=, this] {
		if (_finished) {
			hideDialog();
		} else {
			start();
		}
	});
	_exit->assignClickCallback([] { hideDialog(); });

	Global::notifyUpdateFirmwareProgress(
	) | rpl::start_with_next([=, this](const Progress &value) {
		const auto [a, b, c] = value;
		// The printer link reports only to the attempt it was given.
		if (a >= 0 || _step == Step::HandedOff) {
			setProgress(a, b, c);
		}
	}, lifetime());

	CallAfter(kStartDelay, this, [=, this] {
		if (_step == Step::Waiting) {
			start();
		}
	});
}

void FirmwareUpdateDialog::start() {
	if (_step != Step::Waiting && _step != Step::Ended) {
		return;
	}
	++_attempt;
	_title->setText(Lang::details::Current(lng_fireware_update_msg8));
	_title->adjustSize();
	_finished = false;
	setSize(st::firmwareUpdate.size);

	_failure->hide();
	_success->hide();
	_warningIcon->hide();
	_doneIcon->hide();
	_hint->show();
	_exit->hide();
	_finish->hide();

	_path = QString();
	if (doPrinting::isRunUpdateTask) {
		// Another update of the printer is still running.
		LOG(("Firmware Error: an update is already running."));
		updateFinshed(false);
		return;
	}
	setProgress(0, 0, 0);

	_step = Step::Downloading;
	if (!downUpdateFile()) {
		updateFinshed(false);
	}
}

bool FirmwareUpdateDialog::downUpdateFile() {
	const auto address = QString::fromUtf8(_record.firmwareUrl);
	const auto url = QUrl(address, QUrl::StrictMode);
	if (address.isEmpty() || !IsFirmwareAddress(url)) {
		LOG(("Firmware Error: no https download address."));
		return false;
	}
	const auto folder = CurrentSettings().updateFolder();
	const auto name = Data::SafeFileName(address);
	if (name.isEmpty() || !QDir().mkpath(folder)) {
		return false;
	}
	_path = QDir(folder).filePath(name);
	QFile::remove(_path);

	const auto downloader = CurrentFirmwareDownloader();
	if (!downloader) {
		LOG(("Firmware Error: no downloader installed."));
		return false;
	}
	const auto attempt = _attempt;
	_download = downloader->start(url, kMaxFirmwareBytes, [=, this](
			FirmwareReply reply) {
		downloaded(attempt, std::move(reply));
	});
	return _download != nullptr;
}

void FirmwareUpdateDialog::downloaded(int attempt, FirmwareReply reply) {
	if (attempt != _attempt || _step != Step::Downloading) {
		return;
	}
	// The download ends here; its object may go after the callback.
	const auto done = std::move(_download);
	const auto error = CheckFirmwareImage(reply);
	if (error != FirmwareImageError::None) {
		LOG(("Firmware Error: the download is no firmware image (%1, status %2)."
			).arg(int(error)
			).arg(reply.status));
		updateFinshed(false);
		return;
	}
	if (!writeFile(reply.body)) {
		LOG(("Firmware Error: could not write the firmware file."));
		updateFinshed(false);
		return;
	}
	// From here the print thread leaves at its next wake-up and no new
	// one starts; a failed or cancelled download never stopped it.
	auto idle = false;
	if (!doPrinting::isRunUpdateTask.compare_exchange_strong(idle, true)) {
		LOG(("Firmware Error: an update is already running."));
		updateFinshed(false);
		return;
	}
	_ownsUpdateFlag = true;
	setProgress(5, 0, 0);
	_step = Step::WaitingForPrintJob;
	_printChecks = 0;
	waitForPrintJob(attempt);
}

bool FirmwareUpdateDialog::writeFile(const QByteArray &body) {
	const auto written = WriteFirmwareFile(_path, body);
	if (!written || !FirmwareFileMatches(_path, *written)) {
		return false;
	}
	_written = *written;
	return true;
}

void FirmwareUpdateDialog::waitForPrintJob(int attempt) {
	if (attempt != _attempt || _step != Step::WaitingForPrintJob) {
		return;
	}
	if (!doPrinting::isRunPrintTask) {
		handOff();
		return;
	} else if (_printChecks >= kPrintChecks) {
		LOG(("Firmware Error: a print job is still running."));
		updateFinshed(false);
		return;
	}
	++_printChecks;
	CallAfter(kPrintCheckDelay, this, [=, this] { waitForPrintJob(attempt); });
}

void FirmwareUpdateDialog::handOff() {
	if (!FirmwareFileMatches(_path, _written)) {
		LOG(("Firmware Error: the firmware file changed before the update."));
		updateFinshed(false);
		return;
	}
	setProgress(15, 0, 0);
	_step = Step::HandedOff;
	// The printer link clears the flag at the end of the update.
	_ownsUpdateFlag = false;
	RunFirmwareUpdate(PrinterManager(), _path);
}

void FirmwareUpdateDialog::setProgress(int a, int b, int c) {
	qDebug() << "FirmwareUpdateDialog::setProgress " << a << "  " << b << "  " << c;
	const auto show = [&](int value) {
		_bar->setValue(value);
		_percent->setText(QString("%1%").arg(value));
	};
	if (a >= 0) {
		show(a);
	} else if (b == kPrinterInUpdateMode) {
		show(30);
	} else if (b == kUpdateSucceeded) {
		show(100);
		updateFinshed(true);
	} else if (b == kUpdateFailed || c < 0) {
		updateFinshed(false);
	} else if (b != 0) {
		show(30 + (60 * c) / b);
	}
}

void FirmwareUpdateDialog::updateFinshed(bool ok) {
	using Lang::details::Current;

	_download = nullptr;
	releaseUpdateFlag();
	_step = Step::Ended;
	_finished = ok;
	setSize(st::firmwareUpdate.size.width(), Scaled(kEndedHeight));
	_hint->hide();
	if (ok) {
		_success->show();
		_doneIcon->show();
		_finish->setText(Current(lng_device_close));
	} else {
		_failure->show();
		_warningIcon->show();
		_exit->show();
		_finish->setText(Current(lng_fireware_update_msg12));
	}
	_title->setText(Current(lng_fireware_update_msg15));
	_title->adjustSize();
	_finish->show();
	if (!_path.isEmpty()) {
		QFile::remove(_path);
	}
}

void FirmwareUpdateDialog::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);

	_picture->move(Scaled(24), Scaled(24));
	_title->move(Scaled(91), Scaled(26));
	_hint->move(Scaled(91), Scaled(57));
	_success->move(Scaled(112), Scaled(57));
	_failure->move(Scaled(112), Scaled(57));
	_doneIcon->move(Scaled(91), Scaled(58));
	_warningIcon->move(Scaled(91), Scaled(58));
	_bar->move(Scaled(24), Scaled(98));
	_percent->move(width() - _percent->width() - Scaled(19), Scaled(120));
	_exit->move(Scaled(288), Scaled(166));
	_finish->move(Scaled(388), Scaled(166));
}

} // namespace Dialog
