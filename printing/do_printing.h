#pragma once

#include "pdp_printer.h"
#include "print_job.h"
#include "printer_base_info.h"
#include "printer_clock.h"
#include "printer_event.h"
#include "printer_transport.h"

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QRecursiveMutex>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <tuple>

namespace Ui::Platform {

// The back end's answer about the newest firmware, through the services
// of the back-end client.
class FirmwareInfoService {
public:
	virtual ~FirmwareInfoService() = default;

	// The machine type the back end knows for a printer name, or -1.
	[[nodiscard]] virtual int machineTypeFromPrinterName(const QString &name) = 0;
	// The machine type number of the local model table as text.
	[[nodiscard]] virtual QString localMachineType(const QString &name) = 0;
	// GET of the firmware address with these query items; onData gets the
	// reply's "data" when its envelope reports success.
	virtual void requestFirmware(
		const QList<QPair<QString, QString>> &query,
		std::function<void(const QJsonValue &data)> onData) = 0;
	// (device name, newest firmware version, download URL, machine type).
	virtual void firmwareInfoReceived(
		const std::string &deviceName,
		const std::string &version,
		const std::string &url,
		int machineType) = 0;
};

// The live connection to one printer at a time and its print thread.
class doPrinting final : public QObject {
public:
	doPrinting(
		std::shared_ptr<PrinterTransport> usb,
		PrinterHost *host,
		PrinterClock &clock = PrinterClock::Default());
	~doPrinting();

	static std::atomic<bool> isRunPrintTask;
	static std::atomic<bool> isRunUpdateTask;

	// 0 success, 3 failure.
	int start(PrinterBaseInfo *printer);
	// 0 success, 1 the printer did not answer. The link is the host's
	// mark of the Bluetooth link the connection runs on.
	int bluetoothStart(PrinterBaseInfo *printer, int link = 0);
	// The mark of the link this connection runs on; within a stop, of the
	// link that the stopping connection ran on.
	[[nodiscard]] int bluetoothLink() const;
	void stop(int reason);
	int stop(PrinterBaseInfo *printer);
	// Stops and waits for the print thread to end.
	void shutdown();

	void print(_PrinterData job);

	// 1 pause, 2 resume, 3 cancel; sent at the next chance.
	void setPendingControl(uint8_t control);

	bool getVersion(char *hardwareVersion, char *firmwareVersion, char *serialNumber);
	bool getSpecialParms(PrinterBaseInfo *info);
	bool setSpecialParms(uint8_t command, uint8_t parameter, uint8_t value);

	// Updates the connected printer from a firmware file; true on success.
	// Runs on a worker thread with isRunUpdateTask set.
	bool updateFireware(const char *path);

	// Asks the back end for the newest firmware of the connected printer;
	// on the GUI thread.
	void setFirmwareInfoService(FirmwareInfoService *service);
	void getUpdateInfo();

	// One exchange with the printer; true on failure.
	bool usbWrite(const uchar *data, int length, int *replyLength, bool statusReply);

	[[nodiscard]] bool isConnected() const;
	[[nodiscard]] bool isPrinting() const;
	[[nodiscard]] DeviceInfo deviceInfo();
	[[nodiscard]] PrinterBaseInfo connectedPrinter() const;
	void updateConnectedPrinter(const std::function<void(PrinterBaseInfo&)> &change);
	[[nodiscard]] int headVariant() const;
	[[nodiscard]] PDP_Printer &printer();
	[[nodiscard]] size_t queuedJobs() const;

	// 1 connected, 0 disconnected, 3 connecting failed.
	PrinterEvent<int> connectStateEvent;
	// 1 paused, 2 running again, 3 cancelled.
	PrinterEvent<int> pauseStateEvent;
	PrinterEvent<int> printerErrorEvent;
	PrinterEvent<int> statusChangedEvent;
	// (result, number, report number).
	PrinterEvent<std::tuple<int, int, int>> printResultEvent;
	// Firmware update progress: (-1, -1, 0) header, (-1, total, index)
	// chunk, (-1, 999999, 0) success, (-1, 100000, 0) failure.
	PrinterEvent<std::tuple<int, int, int>> firmwareProgressEvent;

private:
	enum class Heartbeat {
		Answered,
		Failed,
		LockHeld,
	};

	void printTask();
	void startPrintThread();
	void joinPrintThread();
	void doPrint(_PrinterData job);
	int doPrintMain(const _PrinterData &job);
	int doPrint_k34(const _PrinterData &job);
	int doPrint_k54(const _PrinterData &job);

	Heartbeat heartbeat(bool withControl);
	bool heartbeat_check(int withControl);
	bool heartbeat_check_k34(int statusOnly);
	bool heartbeat_check_k54(int ignored);
	int waitOk();
	int waitOk_k34();
	bool send_ae_k54(int &variant);
	int protocolState() const;
	[[nodiscard]] bool lastStatusAsksResend() const;
	int doControlState();
	void procPauseState(int replyLength);
	void syncK34Info();
	void syncK34Staus();
	int btWrite(const uchar *data, int length, int *replyLength, bool statusReply);
	bool exchange(const QByteArray &frame, int *replyLength, bool statusReply);
	void clearStatus();
	[[nodiscard]] bool onPrintThread() const;
	[[nodiscard]] KorvidPrinter type() const;
	void fireResult(int result, int number, int report);
	void clearQueue();

	std::atomic<bool> _printing = false;
	std::atomic<bool> _connected = false;
	bool _printerFlag = false;
	std::atomic<bool> _usbInUse = true;
	std::atomic<int> _bluetoothLink = 0;
	std::shared_ptr<PrinterTransport> _usb;
	PrinterHost *_host = nullptr;
	FirmwareInfoService *_firmwareInfo = nullptr;
	PrinterClock &_clock;
	QString _currentLabelName;
	QString _newLabelName;
	std::condition_variable _wakeUp;
	mutable std::mutex _queueMutex;
	std::atomic<bool> _threadExit = false;
	uchar _reply[kReplyCapacity] = {};
	mutable std::mutex _statusMutex;
	uchar _lastStatus[kReplyCapacity] = {};
	uchar _labelStatus[kReplyCapacity] = {};
	std::atomic<uint16_t> _k34Status = 0xFFFF;
	std::deque<_PrinterData> _queue;
	std::atomic<uint8_t> _pendingControl = 0;
	uint8_t _lastControlSent = 0;
	// Held by a stop and by a start for the whole of it: a new connection
	// never begins while a stop waits for the print thread of the last.
	// Recursive, for a start whose first status check fails and stops.
	std::recursive_mutex _stopLock;
	QRecursiveMutex _protocolLock;
	PDP_Printer _pdp;
	uint8_t _lastPause = 0;
	uint8_t _lastError = 0;
	std::atomic<int> _headVariant = -1;
	mutable std::mutex _printerMutex;
	PrinterBaseInfo _connectedPrinter;
	std::mutex _threadMutex;
	std::thread _printThread;

};

} // namespace Ui::Platform
