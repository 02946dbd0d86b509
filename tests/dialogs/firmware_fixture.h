#pragma once

#include "device_fixture.h"
#include "dialogs/firmware_download.h"
#include "dialogs/firmware_update_dialog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace test::dialogs {

// The firmware update dialog over the printer manager, with the printer
// description it reads.
class FirmwareTest : public DeviceTest {
public:
	using Step = Dialog::FirmwareUpdateDialog::Step;

	void TearDown() override {
		if (dialog) {
			delete dialog.data();
		}
		Dialog::SetFirmwareDownloader(nullptr);
		DeviceTest::TearDown();
		Ui::Platform::doPrinting::isRunPrintTask = false;
	}

	// What the back end said about the connected printer's firmware.
	void offer(const QString &url) {
		connection().updateConnectedPrinter([&](Ui::Platform::PrinterBaseInfo &info) {
			Ui::Platform::CopyText(info.newestFirmwareVersion, "V2.0.0");
			Ui::Platform::CopyText(info.firmwareUrl, url.toUtf8());
			info.firmwareUpdateAvailable = true;
		});
	}

	void open() {
		const auto box = new Dialog::FirmwareUpdateDialog(window.get());
		dialog = box;
		ASSERT_EQ(Dialog::show(object_ptr<Dialog::Content>(box), Dialog::LayerOption::ReplaceShown), 0);
	}

	[[nodiscard]] bool waitEnded() {
		return WaitLong([&] { return !dialog || dialog->step() == Step::Ended; });
	}

	[[nodiscard]] QString firmwarePath(const QString &name) const {
		return QDir(settings->updateFolder()).filePath(name);
	}

	// A firmware image: binary bytes of that size.
	[[nodiscard]] static QByteArray Image(int size) {
		auto result = QByteArray(size, '\0');
		for (auto i = 0; i != size; ++i) {
			result[i] = char((i * 37) ^ (i >> 7));
		}
		return result;
	}

	QPointer<Dialog::FirmwareUpdateDialog> dialog;

};

} // namespace test::dialogs
