#pragma once

#include "do_printing.h"
#include "dv_lib_usb.h"
#include "printer_event.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace Ui::Platform {

class SerialWorker;

// Newest firmware of a printer: device name, version, download URL,
// machine type.
using FirmwareNotice = std::tuple<std::string, std::string, std::string, int>;

// One row of the local machine type table.
struct MachineTypeRow {
	QString serialPrefix;
	int typeId = 0;
	QString typeName;
	QString imageUrl;
};

// What the manager needs of the settings, the database and the catalogue.
class PrinterManagerServices {
public:
	virtual ~PrinterManagerServices() = default;

	[[nodiscard]] virtual QString lastBluetoothPrinter() const = 0;
	// The radio address of that printer.
	[[nodiscard]] virtual QString lastBluetoothAddress() const = 0;
	virtual void setLastPrinterModel(const QString &model) = 0;
	virtual void setLastBluetoothPrinter(const QString &name) = 0;
	virtual void setLastBluetoothAddress(const QString &address) = 0;
	virtual void saveSettings() = 0;
	// The working folder followed by "Korvid/File/Printer/".
	[[nodiscard]] virtual QString printerImagePath() const = 0;
	[[nodiscard]] virtual std::vector<MachineTypeRow> machineTypes() const = 0;
	virtual void labelChanged(const QString &name) = 0;
	virtual void resetLabelRecord() = 0;
	// Of the back-end client, for the firmware question.
	[[nodiscard]] virtual int machineTypeFromPrinterName(const QString &name) = 0;
	virtual void requestFirmware(
		const QList<QPair<QString, QString>> &query,
		std::function<void(const QJsonValue &data)> onData) = 0;
};

// What the manager needs of the Bluetooth client; called on the GUI thread.
class BluetoothLink {
public:
	virtual ~BluetoothLink() = default;

	[[nodiscard]] virtual bool isLinkConnected() const = 0;
	[[nodiscard]] virtual bool isManualReconnecting() const = 0;
	virtual bool connectToDevice(const QString &name) = 0;
	virtual void disconnectDevice(bool reconnect) = 0;
	virtual bool sendData(const QByteArray &data) = 0;
	// sendData for links whose writes go on after it returns: done gets
	// whether every byte went, at once or later from the event loop.
	virtual void sendDataThen(const QByteArray &data, std::function<void(bool)> done) {
		done(sendData(data));
	}
	virtual bool startDiscovery(int mode) = 0;
	// The address of the printer of that name in the last scan; empty
	// when the scan did not record it.
	[[nodiscard]] virtual QString deviceAddress(const QString &name) const = 0;
};

// The process-wide printer manager.
class UsbPrinter final
	: public QObject
	, public PrinterHost
	, public FirmwareInfoService {
public:
	UsbPrinter(
		std::shared_ptr<DVLibUsb> usb,
		PrinterManagerServices *services,
		BluetoothLink *bluetooth,
		PrinterClock &clock = PrinterClock::Default());
	~UsbPrinter();

	// Installs what the manager of getInstance is built with.
	static void SetDefaults(PrinterManagerServices *services, BluetoothLink *bluetooth);
	[[nodiscard]] static std::shared_ptr<UsbPrinter> getInstance();
	// stop() of getInstance's manager, when one was made.
	static void StopInstance();

	// Ends the printer check, the print and the USB watch threads for
	// good, for the program's end while the application still stands.
	// GUI thread.
	void stop();
	// stop() has begun. Any thread.
	[[nodiscard]] bool stopping() const;

	// Starts the USB watch. Listing the printers on USB and connecting
	// the first one wait for the devices: they run on the exchange thread,
	// and done runs on the GUI thread once they are over, connected or
	// not, unless the context is gone by then. A manager that stops
	// connects nothing more; once stopped it lists nothing and done never
	// runs. GUI thread.
	void init_hotplug(
		QObject *context = nullptr,
		std::function<void()> done = nullptr);
	void getOnlinePrinters(
		std::list<PrinterBaseInfo> &connected,
		std::list<PrinterBaseInfo> &available);
	// 0 done or nothing to do, 1 the manager is stopping.
	int connect(PrinterBaseInfo *printer, int automatic);
	int connectBluetooth(PrinterBaseInfo *printer);
	int close(PrinterBaseInfo *printer, bool reconnect);
	// connect(printer, 0) and close asked on the GUI thread: they run on
	// the exchange thread and done gets the result back on the GUI thread,
	// unless the context is gone by then. One at a time: false, and
	// nothing runs, while another one is under way or the manager stops.
	bool requestConnect(
		const PrinterBaseInfo &printer,
		QObject *context,
		std::function<void(int)> done);
	bool requestClose(
		const PrinterBaseInfo &printer,
		bool reconnect,
		QObject *context,
		std::function<void(int)> done);
	// The device name of the printer a request works on; empty when none
	// runs. GUI thread.
	[[nodiscard]] QString linkRequest() const;
	bool scanBluetooth(int mode, bool connectAfterScan);
	void clearPrinter(const QString &name, int kind);
	void addPrinter(const QString &name, int kind);
	// False when the page was queued, true when it was not.
	bool print(
		const QImage &page,
		LabelType labelType,
		CutOption cutOption,
		int darkness,
		int printNumber,
		int printTotal,
		int reportNumber,
		bool rfidEnabled,
		RfidData rfid,
		const QString &printerName,
		QSize labelSize);
	[[nodiscard]] QString getPrinterModel(const QString &name, int asTypeId) const;
	[[nodiscard]] QString getPrinterImage(const QString &name) const;
	[[nodiscard]] static bool isCheckLabel(const QString &name);
	void setConnectState(unsigned char state, PrinterBaseInfo *printer);
	void modiPrinterSN(const char *name, const char *serialNumber);
	void notifyCheckPrinterTask();

	void usb_events_notice(int arrived, PrinterBaseInfo *printer);
	static void usb_events_notice_mac(int arrived, PrinterBaseInfo *printer);
	// Takes in the printers that arrived: their serial numbers are read
	// and the first printer listed is connected when none is, on the
	// exchange thread (a call on the GUI thread is passed there).
	void slotsDeviceChanged(unsigned char bus, unsigned char address, unsigned int vendorId, unsigned int productId);

	// Bluetooth client events, on the GUI thread.
	void deviceDiscovered(const QString &name);
	void discoveryFinished();
	void bluetoothConnected(const QString &name, int mode, bool isConnected);
	void bluetoothDisconnected(const QString &name);
	void bluetoothError(int number, const QString &text);
	void dataReceived(const QByteArray &bytes);

	[[nodiscard]] doPrinting &connection();
	// Runs work (exchanges with the connected printer among it) on the
	// manager's exchange thread, one after another, and gives done its
	// result on the GUI thread, unless the context is gone by then. An
	// exchange over Bluetooth needs the GUI thread's event loop for its
	// bytes: it never runs on the GUI thread.
	void exchange(
		std::function<bool()> work,
		QObject *context,
		std::function<void(bool)> done);
	[[nodiscard]] std::list<PrinterBaseInfo> printers() const;

	// 1 printer added or connected, 0 printer removed.
	[[nodiscard]] rpl::producer<int> usbChangedEvent() const;
	// (kind, text, value) of a Bluetooth event.
	[[nodiscard]] rpl::producer<std::tuple<int, QString, int>> bluetoothScaningEvent() const;
	// (device name, newest firmware version, download URL, machine type).
	[[nodiscard]] rpl::producer<FirmwareNotice> noticeFirmwareUpdateEvent() const;

	// PrinterHost.
	int bluetoothWrite(const uchar *data, int length, uchar *reply, int *replyLength) override;
	void closeBluetooth(bool reconnect) override;
	void setConnectState(uint8_t state, const PrinterBaseInfo &printer) override;
	void labelChanged(const QString &name) override;
	void resetLabelRecord() override;

	// FirmwareInfoService.
	int machineTypeFromPrinterName(const QString &name) override;
	QString localMachineType(const QString &name) override;
	void requestFirmware(
		const QList<QPair<QString, QString>> &query,
		std::function<void(const QJsonValue &data)> onData) override;
	void firmwareInfoReceived(
		const std::string &deviceName,
		const std::string &version,
		const std::string &url,
		int machineType) override;

private:
	[[nodiscard]] bool chosenBluetoothPrinter(const QString &name) const;
	void bluetoothStarted(const QString &name, int mode, int link, bool started);
	void checkPrinterTask();
	// Exchange thread: lists the printers on USB and connects the first.
	void connectFirstListed();
	void takeArrivals();
	void waitForPrintThread(int stepMs, int steps);
	[[nodiscard]] bool onGuiThread() const;
	void postToGui(std::function<void()> callback);
	[[nodiscard]] int expectedReplyLength(const QByteArray &bytes, int from) const;
	// Closes the Bluetooth link of that mark unless a newer one is up;
	// once: not when a close of it was asked already.
	void closeLink(int link, bool reconnect, bool once);
	[[nodiscard]] int currentLink();
	bool requestLink(
		const PrinterBaseInfo &printer,
		std::function<int(PrinterBaseInfo &printer)> work,
		QObject *context,
		std::function<void(int)> done);

	std::shared_ptr<DVLibUsb> _usb;
	PrinterManagerServices *_services = nullptr;
	BluetoothLink *_bluetooth = nullptr;
	PrinterClock &_clock;
	std::unique_ptr<doPrinting> _connection;
	// Held by connect and close, whichever thread calls them: they never
	// run twice at once. Connect closes under it.
	std::recursive_mutex _connectLock;
	std::mutex _checkLock;
	std::mutex _checkMutex;
	std::condition_variable _checkWake;
	bool _checkWakeUp = false;
	mutable std::mutex _listMutex;
	std::list<PrinterBaseInfo> _printers;
	std::list<PrinterBaseInfo> _pendingArrivals;
	std::atomic<bool> _stopping = false;
	std::mutex _bluetoothWriteLock;
	std::mutex _replyMutex;
	std::condition_variable _replyWake;
	QByteArray _replyBytes;
	bool _collecting = false;
	std::atomic<bool> _closingBluetooth = false;
	// Under _replyMutex: the mark of the newest Bluetooth link that came
	// up, and of the last one whose close was asked.
	int _link = 0;
	int _closingLink = -1;
	// GUI thread: a request runs, for the printer of that name.
	bool _linkBusy = false;
	QString _linkName;
	bool _scanning = false;
	bool _connectAfterScan = false;
	std::thread _checkThread;
	PrinterEvent<int> _usbChangedEvent;
	PrinterEvent<std::tuple<int, QString, int>> _bluetoothScaningEvent;
	PrinterEvent<FirmwareNotice> _noticeFirmwareUpdateEvent;
	// Last: its thread ends before the rest goes.
	std::unique_ptr<SerialWorker> _exchanges;

};

} // namespace Ui::Platform
