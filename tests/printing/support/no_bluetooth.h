/*
 * Refuses each request on the spot and keeps no state: queries, sends and discovery return false,
 * an address lookup gives an empty string, and a disconnect does nothing as there is no link to
 * end.
 */
#pragma once

#include "printing/usb_printer.h"

namespace Ui::Platform::Testing {

// A Bluetooth link that finds nothing and connects nothing.
class NoBluetooth final : public BluetoothLink {
public:
	bool isLinkConnected() const override {
		return false;
	}
	bool isManualReconnecting() const override {
		return false;
	}
	bool connectToDevice(const QString &) override {
		return false;
	}
	void disconnectDevice(bool) override {
	}
	bool sendData(const QByteArray &) override {
		return false;
	}
	bool startDiscovery(int) override {
		return false;
	}
	QString deviceAddress(const QString &) const override {
		return QString();
	}
};

} // namespace Ui::Platform::Testing
