#pragma once

#include "printer_base_info.h"

#include <QtCore/QString>

#include <cstdint>

namespace Ui::Platform {

// The USB side of a printer connection.
class PrinterTransport {
public:
	virtual ~PrinterTransport() = default;

	// 0 success, else the open result of the transport.
	virtual int open(PrinterBaseInfo *printer) = 0;
	virtual int close() = 0;
	// One write-then-read exchange; true when a reply led by 0x66 came.
	virtual bool usbWrite(
		const uchar *data,
		int length,
		uchar *reply,
		int replyCapacity,
		int *replyLength) = 0;
};

// What the connection needs of the printer manager and the rest of the
// program; the manager installs it.
class PrinterHost {
public:
	virtual ~PrinterHost() = default;

	// One Bluetooth exchange; 0 success.
	virtual int bluetoothWrite(
		const uchar *data,
		int length,
		uchar *reply,
		int *replyLength) = 0;
	// Drops the Bluetooth link of the connected printer.
	virtual void closeBluetooth(bool reconnect) = 0;
	// The connected printer is (no longer) connected.
	virtual void setConnectState(uint8_t state, const PrinterBaseInfo &printer) = 0;
	// The printer reports another label stock.
	virtual void labelChanged(const QString &name) = 0;
	// Forget the label looked up last, so the next one is looked up again.
	virtual void resetLabelRecord() = 0;
};

} // namespace Ui::Platform
