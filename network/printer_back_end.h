#pragma once

#include "printing/usb_printer.h"

namespace Net {

// The back-end half of the printer manager's services: the printer models
// of the local table, the model of a printer's name, the firmware question
// and the model pictures' folder. The layer that owns the settings and the
// catalogue completes it.
class PrinterBackEnd : public Ui::Platform::PrinterManagerServices {
public:
	[[nodiscard]] QString printerImagePath() const override;
	[[nodiscard]] std::vector<Ui::Platform::MachineTypeRow> machineTypes() const override;
	[[nodiscard]] int machineTypeFromPrinterName(const QString &name) override;
	// Asks "/version/firmware"; onData gets the reply's "data" on the GUI
	// thread, when the envelope holds one.
	void requestFirmware(
		const QList<QPair<QString, QString>> &query,
		std::function<void(const QJsonValue &data)> onData) override;
};

} // namespace Net
