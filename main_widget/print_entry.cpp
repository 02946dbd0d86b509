#include "main_widget/print_entry.h"

#include "core/global.h"
#include "printing/do_printing.h"
#include "printing/pdp_printer.h"
#include "printing/usb_printer.h"

#include <QtCore/QRegularExpression>

namespace Main {
namespace {

// Cut after the last ")", and without a last bracketed part of digits.
[[nodiscard]] QString CutBrackets(const QString &name) {
	const auto close = name.lastIndexOf(')');
	auto result = name.left(close + 1);
	const auto open = result.lastIndexOf('(');
	if (open >= 0) {
		const auto inner = result.mid(open + 1, result.size() - open - 2);
		static const auto digits = QRegularExpression("^[0-9]+$");
		if (digits.match(inner).hasMatch()) {
			result = result.left(open);
		}
	}
	return result;
}

[[nodiscard]] bool HasBrackets(const QString &name) {
	const auto open = name.indexOf('(');
	return (open >= 0) && (name.indexOf(')', open) > open);
}

} // namespace

PrinterState ReadPrinterState() {
	auto result = PrinterState();
	const auto manager = Ui::Platform::UsbPrinter::getInstance();
	if (!manager) {
		return result;
	}
	auto &connection = manager->connection();
	const auto status = connection.deviceInfo();
	const auto printer = connection.connectedPrinter();
	result.connected = printer.connected;
	result.errorCode = status.bytes[0] & 0x3F;
	result.rfidCapable = (status.bytes[2] & 0x40) != 0;
	result.labelName = Ui::Platform::GetLabelType(status);
	result.type = int(printer.type);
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

bool LabelCompartRule(QString a, QString b) {
	if (a.isEmpty() || b.isEmpty()) {
		return false;
	}
	if (a.startsWith(b, Qt::CaseInsensitive)
		|| b.startsWith(a, Qt::CaseInsensitive)) {
		return true;
	}
	const auto wide = [](QString &text) {
		text.replace(QString::fromUtf8("（"), "(");
		text.replace(QString::fromUtf8("）"), ")");
	};
	wide(a);
	wide(b);
	if (a == b) {
		return true;
	}
	const auto slashA = a.lastIndexOf('/');
	const auto slashB = b.lastIndexOf('/');
	if (slashA >= 0 && slashB >= 0 && a.left(slashA) == b.left(slashB)) {
		return true;
	}
	return HasBrackets(a) && HasBrackets(b) && CutBrackets(a) == CutBrackets(b);
}

} // namespace Main
