#pragma once

#include "core/label.h"

#include <QtCore/QString>

#include <functional>

namespace Main {

// What the print entry reads of the printer link, afresh each time.
struct PrinterState {
	bool connected = false;
	// The low six bits of the status's first byte; 0 is no error.
	int errorCode = 0;
	// Bit 6 of the status's third byte.
	bool rfidCapable = false;
	// The label name the printer reports.
	QString labelName;
	int type = 0;
	QString model;
	// The model is one that reports its label.
	bool checksLabel = false;
	bool jobBusy = false;
	bool updateRunning = false;
};

// The printer state of the connected printer (the printer link's).
[[nodiscard]] PrinterState ReadPrinterState();

struct PrintDocument {
	bool open = false;
	bool hasRfid = false;
	bool rfidContentError = false;
};

// Where the print entry stops before the preview, in the order of the
// checks; None lets the road go on.
enum class PrintStop {
	None,
	UnrecognisedLabel,
	NoPrinter,
	UpdateRunning,
	Busy,
	RfidContentError,
	RfidUnsupported,
	NoDocument,
};

[[nodiscard]] PrintStop FirstPrintStop(
	const PrinterState &printer,
	const PrintDocument &document);

// Whether the label stock of the document is compared with the printer's
// for a printer type (and model).
[[nodiscard]] bool ComparesLabelStock(int type, const QString &model);

// The label name installed in the printer: empty without a connected
// printer, while the status shows a fault, or when the name holds "unknown"
// or begins with "@#"; the override replaces the reported name when it is
// set.
[[nodiscard]] QString InstalledLabelName(
	const PrinterState &printer,
	const std::function<QString(QString)> &override);

// The label-stock record made from a catalogue detail: continuous stock
// (type 1) is 40 mm wide, the preview picture has its local path, and the
// catalogue's type id and machine type are not taken over.
[[nodiscard]] Core::Label RecordFromDetail(Core::Label detail);

} // namespace Main
