/*
 * Reads the printer's state and makes the decisions that come before a print preview.
 * ReadPrinterState() is the one function here that touches the printer link; the others work on
 * the values passed to them, so one snapshot can serve FirstPrintStop(), ComparesLabelStock() and
 * InstalledLabelName(). A snapshot does not follow later changes of the printer.
 */
#include "main_widget/print_entry.h"

#include "core/global.h"
#include "printing/do_printing.h"
#include "printing/pdp_printer.h"
#include "printing/usb_printer.h"

namespace Main {

PrinterState ReadPrinterState() {
	auto result = PrinterState();
	const auto manager = Ui::Platform::UsbPrinter::getInstance();
	// With no manager the default state goes back: not connected and no label check, which
	// FirstPrintStop() turns into NoPrinter.
	if (!manager) {
		return result;
	}
	auto &connection = manager->connection();
	const auto status = connection.deviceInfo();
	const auto printer = connection.connectedPrinter();
	result.connected = printer.connected;
	// The two high bits are cut off: 0xC5 gives error 5, and 0x40 gives 0, no error.
	result.errorCode = status.bytes[0] & 0x3F;
	result.rfidCapable = (status.bytes[2] & 0x40) != 0;
	result.labelName = Ui::Platform::GetLabelType(status);
	result.type = int(printer.type);
	// qstrnlen() stops at the size of modelName, so a name without a terminating zero is not read
	// past it.
	result.model = QString::fromLatin1(
		printer.modelName,
		int(qstrnlen(printer.modelName, sizeof(printer.modelName))));
	result.checksLabel = Ui::Platform::UsbPrinter::isCheckLabel(result.model);
	result.jobBusy = connection.isPrinting();
	result.updateRunning = Ui::Platform::doPrinting::isRunUpdateTask.load();
	return result;
}

PrintStop FirstPrintStop(
		const PrinterState &printer,
		const PrintDocument &document) {
	// Comes before the connection check, so a bad label name on a label-checking model wins over
	// NoPrinter.
	if (printer.checksLabel
		&& (printer.labelName.contains("unknown")
			|| printer.labelName.startsWith("@#"))) {
		return PrintStop::UnrecognisedLabel;
	} else if (!printer.connected) {
		return PrintStop::NoPrinter;
	} else if (printer.updateRunning) {
		return PrintStop::UpdateRunning;
	} else if (printer.jobBusy) {
		return PrintStop::Busy;
	} else if (document.hasRfid && printer.rfidCapable
		&& document.rfidContentError) {
		return PrintStop::RfidContentError;
	} else if (document.hasRfid && !printer.rfidCapable) {
		return PrintStop::RfidUnsupported;
	} else if (!document.open) {
		return PrintStop::NoDocument;
	}
	return PrintStop::None;
}

bool ComparesLabelStock(int type, const QString &model) {
	switch (type) {
	case 10: case 11: case 12: case 13: case 14: case 16: case 17: case 18:
		return false;
	case 4:
		// The size check keeps index 3 in range: "ABCU" is compared, "ABC" and "ABCD" are not.
		return model.size() > 3 && model[3] == QChar('U');
	}
	return true;
}

QString InstalledLabelName(
		const PrinterState &printer,
		const std::function<QString(QString)> &override) {
	if (!printer.connected || printer.errorCode != 0) {
		return QString();
	}
	const auto &name = printer.labelName;
	if (name.contains("unknown") || name.startsWith("@#")) {
		return QString();
	}
	return override ? override(name) : name;
}

Core::Label RecordFromDetail(Core::Label detail) {
	if (detail.labelType == 1) {
		detail.width = 40.f;
	}
	detail.typeId = 0;
	detail.machineType = 0;
	detail.previewLocalPath = Global::labelPreviewCanonicalPath(
		detail.previewUrl);
	return detail;
}

} // namespace Main
