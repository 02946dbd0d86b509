/*
 * Keeps one list of printers seen over USB and Bluetooth, links to one of them at a time and
 * passes pages and raw exchanges to it. Blocking work runs on an exchange thread, a second thread
 * retries listed USB printers, and Bluetooth calls and their results go through the GUI thread's
 * queue. The list and the pending arrivals share one mutex, opening and closing share another, and
 * a third guards the reply bytes and the number of the current Bluetooth link. That number lets
 * late work for an old link be told from work for the present one. stop() has to end the threads
 * before the connection goes.
 */
#include "usb_printer.h"

#include "bluetooth_client.h"
#include "bluetooth_link.h"
#include "page_fit.h"
#include "serial_worker.h"

#include "base/logs.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

namespace Ui::Platform {
namespace {

constexpr auto kCheckIntervalMs = 5000;
constexpr auto kReplyWaitMs = 2000;
// Waits are cut into slices so that a closing link is noticed early: 2000 / 50 gives at most 40 of
// them.
constexpr auto kReplySliceMs = 50;
// Type of the blank record getOnlinePrinters() adds when printers are available but none is
// connected.
constexpr auto kNothingConnected = 26;

// Both are read once, when the shared instance is made; setting them later does not change that
// instance.
PrinterManagerServices *DefaultServices = nullptr;
BluetoothLink *DefaultBluetooth = nullptr;

// The comparison stops at the field's size, so a name that fills it needs no terminator. A null or
// empty name matches nothing, which keeps two unnamed records apart.
bool SameName(const PrinterBaseInfo &info, const char *name) {
	return name && name[0] && !std::strncmp(info.deviceName, name, sizeof(info.deviceName));
}

// The file name of a picture URL, kept inside its folder.
QString SafeFileName(const QString &url) {
	// Decoding comes before cutting, so that escaped separators are cut too: "/img/..%5Cx.png"
	// gives "..\x.png" after the last slash and then "x.png".
	const auto path = QUrl(url).path(QUrl::FullyDecoded);
	auto name = path.mid(path.lastIndexOf('/') + 1);
	name = name.mid(name.lastIndexOf('\\') + 1);
	// A URL ending in a slash leaves an empty name, and the dot names mean folders, not files.
	if (name.isEmpty() || name == "." || name == "..") {
		return QString();
	}
	return name;
}

} // namespace

UsbPrinter::UsbPrinter(
	std::shared_ptr<DVLibUsb> usb,
	PrinterManagerServices *services,
	BluetoothLink *bluetooth,
	PrinterClock &clock)
: _usb(std::move(usb))
, _services(services)
, _bluetooth(bluetooth)
, _clock(clock)
, _connection(std::make_unique<doPrinting>(_usb, this, clock))
, _exchanges(std::make_unique<SerialWorker>()) {
	_connection->setFirmwareInfoService(this);
	// Started last, because the task uses the connection as soon as it runs.
	_checkThread = std::thread([this] { checkPrinterTask(); });
}

UsbPrinter::~UsbPrinter() {
	// The link's reports no longer reach a manager on its way out.
	if (const auto object = dynamic_cast<QObject*>(_bluetooth)) {
		QObject::disconnect(object, nullptr, this, nullptr);
	}
	stop();
	// Dropped while the manager's other members still exist, since the connection was given a
	// pointer to the manager.
	_connection = nullptr;
}

// Ends the work in order: the check thread, which could open a printer, then the exchanges, then
// the print thread, then the USB watch. The tests for a joinable thread and for null let it run
// twice, as it does when StopInstance() comes before the destructor.
void UsbPrinter::stop() {
	{
		const auto lock = std::lock_guard(_checkMutex);
		// Set under the mutex so that the check thread cannot miss it between testing its
		// condition and going to sleep.
		_stopping = true;
	}
	_checkWake.notify_all();
	if (_checkThread.joinable()) {
		_checkThread.join();
	}
	// A running exchange gives up its wait at once, since the GUI thread
	// that would carry its bytes waits here.
	if (_exchanges) {
		{
			const auto lock = std::lock_guard(_replyMutex);
			_closingBluetooth = true;
		}
		_replyWake.notify_all();
		_exchanges = nullptr;
	}
	// The print thread reaches the manager through _connection until it
	// has ended.
	if (_connection) {
		_connection->shutdown();
	}
	if (_usb) {
		_usb->end_watch();
	}
}

bool UsbPrinter::stopping() const {
	return _stopping;
}

// Call this before the first getInstance(), which reads both pointers. The manager keeps them as
// raw pointers and does not delete them itself.
void UsbPrinter::SetDefaults(PrinterManagerServices *services, BluetoothLink *bluetooth) {
	DefaultServices = services;
	DefaultBluetooth = bluetooth;
}

namespace {

std::once_flag InstanceOnce;
std::shared_ptr<UsbPrinter> Instance;
// Lets StopInstance() see whether there is a manager without making one.
std::atomic<bool> InstanceMade = false;

} // namespace

void UsbPrinter::StopInstance() {
	if (InstanceMade) {
		Instance->stop();
	}
}

std::shared_ptr<UsbPrinter> UsbPrinter::getInstance() {
	auto &instance = Instance;
	// Threads that ask at the same time wait here until the first of them has built the manager.
	std::call_once(InstanceOnce, [&] {
		// Without a link installed the manager gets the Bluetooth client
		// as its child.
		const auto client = DefaultBluetooth
			? nullptr
			: new BluetoothClient(nullptr);
		instance = std::make_shared<UsbPrinter>(
			std::make_shared<DVLibUsb>(),
			DefaultServices,
			client ? client : DefaultBluetooth);
		if (client) {
			// QObject deletes its children after ~UsbPrinter() has run, so the client is still
			// there during stop().
			client->setParent(instance.get());
			ConnectToManager(client, instance.get());
		}
		InstanceMade = true;
	});
	return instance;
}

doPrinting &UsbPrinter::connection() {
	return *_connection;
}

rpl::producer<int> UsbPrinter::usbChangedEvent() const {
	return _usbChangedEvent.events();
}

rpl::producer<std::tuple<int, QString, int>> UsbPrinter::bluetoothScaningEvent() const {
	return _bluetoothScaningEvent.events();
}

rpl::producer<FirmwareNotice> UsbPrinter::noticeFirmwareUpdateEvent() const {
	return _noticeFirmwareUpdateEvent.events();
}

// Gives a copy, so callers walk it without the lock, and changes made to it do not reach the list.
std::list<PrinterBaseInfo> UsbPrinter::printers() const {
	const auto lock = std::lock_guard(_listMutex);
	return _printers;
}

bool UsbPrinter::onGuiThread() const {
	return QThread::currentThread() == thread();
}

// Queued even when asked on the GUI thread, so the callback runs after the current handler
// returns. Qt drops it if the manager is destroyed first.
void UsbPrinter::postToGui(std::function<void()> callback) {
	QMetaObject::invokeMethod(this, std::move(callback), Qt::QueuedConnection);
}

// Polls the print flag and gives up after steps * stepMs: 500 and 10 allow about 5 s, 1000 and 10
// about 10 s.
void UsbPrinter::waitForPrintThread(int stepMs, int steps) {
	// A program that ends does not wait: its stop joins the print thread.
	for (auto i = 0; i != steps && doPrinting::isRunPrintTask && !_stopping; ++i) {
		_clock.sleep(stepMs);
	}
}

void UsbPrinter::init_hotplug(QObject *context, std::function<void()> done) {
	// The watch starts before the listing, so a printer plugged in while the listing runs is still
	// reported.
	_usb->init_hotplug(&UsbPrinter::usb_events_notice_mac);
	// On this path done is not called.
	if (_stopping || !_exchanges) {
		return;
	}
	const auto guard = QPointer<QObject>(context);
	_exchanges->post([=, this] {
		connectFirstListed();
		postToGui([=] {
			if (guard && done) {
				done();
			}
		});
	});
}

void UsbPrinter::connectFirstListed() {
	auto first = std::optional<PrinterBaseInfo>();
	auto listed = _usb->get_online_printers();
	if (!listed.empty()) {
		// Copied before the merge below, so the printer opened is the first one on USB, not one
		// that only a scan has found.
		first = listed.front();
	}
	// The check pass connects none of them before.
	const auto guard = std::lock_guard(_connectLock);
	{
		// Printers a Bluetooth scan found meanwhile stay listed.
		const auto lock = std::lock_guard(_listMutex);
		for (const auto &entry : _printers) {
			const auto i = std::find_if(begin(listed), end(listed), [&](const PrinterBaseInfo &info) {
				return SameName(info, entry.deviceName);
			});
			if (i == end(listed)) {
				listed.push_back(entry);
			} else if (entry.foundByBluetooth) {
				i->foundByBluetooth = true;
			}
		}
		_printers = std::move(listed);
	}
	// A program that ends opens no printer.
	if (first && !_stopping) {
		connect(&*first, 0);
	}
}

// Entry point for the USB watch. The printer record is used only until this returns: the queued
// call gets copies of its numbers, read after the notice has put in the model table's ids.
void UsbPrinter::usb_events_notice_mac(int arrived, PrinterBaseInfo *printer) {
	const auto manager = getInstance();
	manager->usb_events_notice(arrived, printer);
	if (arrived) {
		const auto bus = printer->busNumber;
		const auto address = printer->deviceAddress;
		const auto vendorId = unsigned(printer->vendorId);
		const auto productId = unsigned(printer->productId);
		manager->postToGui([=, raw = manager.get()] {
			raw->slotsDeviceChanged(bus, address, vendorId, productId);
		});
	}
}

// Handles a plug or unplug notice. Models missing from the table are ignored. A new printer is
// only parked among the pending arrivals, because it is listed by serial number and reading that
// opens the device; takeArrivals() does it later.
void UsbPrinter::usb_events_notice(int arrived, PrinterBaseInfo *printer) {
	const auto row = FindModelByIds(printer->vendorId, printer->productId);
	if (!row) {
		return;
	}
	printer->type = row->type;
	printer->vendorId = row->vendorId;
	printer->productId = row->productId;
	std::memcpy(printer->modelName, row->modelName, sizeof(printer->modelName));

	const auto connected = _connection->connectedPrinter();
	// The printer linked over Bluetooth may also be on the cable. Then only its USB presence
	// changes and the link goes on.
	const auto sameAsConnected = _connection->isConnected()
		&& !connected.connectedOverUsb
		&& (SameName(connected, printer->deviceName)
			|| (printer->deviceName[0]
				&& !std::strncmp(connected.serialNumber, printer->deviceName, 24)));
	if (sameAsConnected) {
		_connection->updateConnectedPrinter([&](PrinterBaseInfo &info) {
			info.presentOnUsb = (arrived != 0);
		});
	}
	auto lock = std::unique_lock(_listMutex);
	const auto i = std::find_if(begin(_printers), end(_printers), [&](const PrinterBaseInfo &info) {
		return info.productId == printer->productId
			&& info.vendorId == printer->vendorId
			&& info.busNumber == printer->busNumber
			&& info.deviceAddress == printer->deviceAddress;
	});
	if (i != end(_printers)) {
		// A repeated arrival for a device already listed changes nothing.
		if (arrived) {
			return;
		}
		// Stopping can take seconds, so the lock is let go for it. Another thread may change the
		// list meanwhile, which is why the row is copied here and looked up again by name.
		auto entry = *i;
		lock.unlock();
		if (_connection->isConnected()
			&& entry.connected
			&& entry.connectedOverUsb
			&& _connection->stop(&entry) == 1) {
			waitForPrintThread(500, 10);
		}
		lock.lock();
		const auto j = std::find_if(begin(_printers), end(_printers), [&](const PrinterBaseInfo &info) {
			return SameName(info, entry.deviceName);
		});
		if (j != end(_printers)) {
			// A printer that a scan has found keeps its row and loses its USB state. Clearing
			// closedByUser lets the check thread open it when it is plugged in again.
			if (j->foundByBluetooth) {
				j->presentOnUsb = false;
				j->connectedOverUsb = false;
				j->closedByUser = false;
			} else {
				_printers.erase(j);
			}
		}
		lock.unlock();
		_usbChangedEvent.fire_forward(0);
	} else if (arrived) {
		printer->presentOnUsb = true;
		// The list lock is still held here and guards this queue too.
		_pendingArrivals.push_front(*printer);
	}
}

void UsbPrinter::slotsDeviceChanged(
		unsigned char bus,
		unsigned char address,
		unsigned int vendorId,
		unsigned int productId) {
	Q_UNUSED(bus);
	Q_UNUSED(address);
	DEBUG_LOG(("UsbPrinter::slotsDeviceChanged: %1  %2").arg(
		QString::number(vendorId, 16),
		QString::number(productId, 16)));
	if (!onGuiThread()) {
		takeArrivals();
	} else if (!_stopping && _exchanges) {
		// Reading a serial number opens the device.
		_exchanges->post([this] { takeArrivals(); });
	}
}

void UsbPrinter::takeArrivals() {
	auto arrivals = std::list<PrinterBaseInfo>();
	{
		const auto lock = std::lock_guard(_listMutex);
		// Taking the whole queue at once keeps the lock short; notices that come during the slow
		// reads below form the next batch.
		arrivals = std::exchange(_pendingArrivals, {});
	}
	for (auto &arrival : arrivals) {
		char serial[64] = {};
		// The serial number becomes the row's name, so a device that does not give one is left
		// out.
		if (_stopping || !_usb->get_serial_number(
				arrival.busNumber,
				arrival.deviceAddress,
				arrival.vendorId,
				arrival.productId,
				serial)) {
			continue;
		}
		CopyText(arrival.deviceName, serial);
		const auto lock = std::lock_guard(_listMutex);
		const auto i = std::find_if(begin(_printers), end(_printers), [&](const PrinterBaseInfo &info) {
			return SameName(info, arrival.deviceName);
		});
		// A printer already known by name, for instance from a Bluetooth scan, gets the new USB
		// place in its old row instead of a second row.
		if (i == end(_printers)) {
			_printers.push_back(arrival);
		} else {
			i->type = arrival.type;
			i->vendorId = arrival.vendorId;
			i->productId = arrival.productId;
			std::memcpy(i->modelName, arrival.modelName, sizeof(i->modelName));
			i->busNumber = arrival.busNumber;
			i->deviceAddress = arrival.deviceAddress;
			i->presentOnUsb = true;
			i->connectedOverUsb = false;
		}
	}
	auto first = std::optional<PrinterBaseInfo>();
	{
		const auto lock = std::lock_guard(_listMutex);
		if (_printers.empty()) {
			return;
		}
		// The front of the whole list is tried, which need not be the printer that has just
		// arrived. close() and failed attempts move rows to the back.
		first = _printers.front();
	}
	if (!_connection->isConnected() && !_stopping) {
		connect(&*first, 0);
	}
	_usbChangedEvent.fire_forward(1);
}

// Any device may advertise a printer's name: the one chosen before is
// known by its address too.
bool UsbPrinter::chosenBluetoothPrinter(const QString &name) const {
	if (!_services || !_bluetooth || name.isEmpty()) {
		return false;
	}
	const auto address = _services->lastBluetoothAddress();
	return (_services->lastBluetoothPrinter() == name)
		&& !address.isEmpty()
		&& !_bluetooth->deviceAddress(name).compare(address, Qt::CaseInsensitive);
}

void UsbPrinter::checkPrinterTask() {
	auto lock = std::unique_lock(_checkMutex);
	while (true) {
		// Wakes after the interval, on notifyCheckPrinterTask() or on stop().
		_checkWake.wait_for(lock, _clock.waitDuration(kCheckIntervalMs), [&] {
			return _checkWakeUp || _stopping;
		});
		if (_stopping) {
			return;
		}
		_checkWakeUp = false;
		// Released while connecting, which may take seconds, so that stop() and
		// notifyCheckPrinterTask() are not held up.
		lock.unlock();
		auto candidates = std::list<PrinterBaseInfo>();
		if (!_connection->isConnected()) {
			candidates = printers();
		}
		// A pass that finds this lock taken is skipped, not delayed; the next one comes within the
		// interval.
		auto check = std::unique_lock(_checkLock, std::try_to_lock);
		if (!candidates.empty() && check.owns_lock()) {
			for (auto &entry : candidates) {
				// The candidates are a snapshot. Once one of them is connected, the automatic
				// connect() of the others returns at once. Printers the user closed are left
				// alone.
				if (!entry.connected && entry.presentOnUsb && !entry.closedByUser) {
					connect(&entry, 1);
				}
			}
		}
		// Assigning an empty lock releases _checkLock before _checkMutex is taken again.
		check = {};
		lock.lock();
	}
}

void UsbPrinter::notifyCheckPrinterTask() {
	{
		const auto lock = std::lock_guard(_checkMutex);
		// Set under the mutex, or the wake could fall between the thread's test and its sleep and
		// be lost.
		_checkWakeUp = true;
	}
	_checkWake.notify_all();
}

// Tries USB first, then Bluetooth. An automatic call leaves an existing link alone, while a user's
// call closes it first. The result 1 means the program is ending; 0 does not prove a connection,
// since a Bluetooth link is only requested here and a failed USB start also ends in 0.
int UsbPrinter::connect(PrinterBaseInfo *printer, int automatic) {
	// close() below takes this lock again, and connectFirstListed() calls with it held, so the
	// mutex has to be recursive.
	const auto guard = std::lock_guard(_connectLock);
	if (_connection->isConnected()) {
		if (automatic) {
			return 0;
		}
		auto current = _connection->connectedPrinter();
		if (current.connectedOverUsb) {
			close(&current, false);
		} else {
			// Ends the Bluetooth link without waiting on the GUI thread.
			_connection->stop(0);
		}
		waitForPrintThread(500, 10);
	}
	// Asked again here because the wait above may have been cut short by stop().
	if (_stopping) {
		return 1;
	}
	if (printer->presentOnUsb && _connection->start(printer) == 0) {
		{
			const auto lock = std::lock_guard(_listMutex);
			for (auto &entry : _printers) {
				if (SameName(entry, printer->deviceName)) {
					entry.connected = true;
					entry.connectedOverUsb = true;
					CopyText(entry.serialNumber, printer->serialNumber);
					break;
				}
			}
		}
		if (_services) {
			_services->setLastPrinterModel(getPrinterModel(printer->deviceName, 0));
			_services->saveSettings();
		}
		_connection->connectStateEvent.fire_forward(1);
		_usbChangedEvent.fire_forward(1);
		return 0;
	}
	// Bluetooth printers are connected by themselves only when the user
	// chose them before.
	const auto chosen = !automatic
		|| (_services && _services->lastBluetoothPrinter() == QString(printer->deviceName));
	if (printer->foundByBluetooth && _bluetooth && chosen) {
		const auto name = QString(printer->deviceName);
		// The link is used on the GUI thread. Its outcome comes later through
		// bluetoothConnected(), and an automatic attempt must also match the saved address there.
		postToGui([=, this] {
			if (!automatic || chosenBluetoothPrinter(name)) {
				_bluetooth->connectToDevice(name);
			}
		});
	} else {
		const auto lock = std::lock_guard(_listMutex);
		// Nothing could be tried, so the row goes to the back and the next attempt that takes the
		// front gets another printer. A list of one has nothing to reorder.
		if (_printers.size() > 1) {
			const auto i = std::find_if(begin(_printers), end(_printers), [&](const PrinterBaseInfo &info) {
				return SameName(info, printer->deviceName);
			});
			if (i != end(_printers)) {
				_printers.splice(end(_printers), _printers, i);
			}
		}
	}
	return 0;
}

int UsbPrinter::connectBluetooth(PrinterBaseInfo *printer) {
	if (!printer || !_bluetooth) {
		return 1;
	}
	return _bluetooth->connectToDevice(QString(printer->deviceName)) ? 0 : 1;
}

// Closes over the transport named in the caller's record, then updates the row. The connect lock
// is held through the wait at the end, so no other connect() starts while the print thread is
// still finishing.
int UsbPrinter::close(PrinterBaseInfo *printer, bool reconnect) {
	const auto guard = std::lock_guard(_connectLock);
	if (printer->connectedOverUsb) {
		_connection->stop(printer);
	} else {
		// Passing false for once lets a user's close through even when this link is already being
		// closed.
		closeLink(currentLink(), reconnect, false);
	}
	{
		const auto lock = std::lock_guard(_listMutex);
		const auto i = std::find_if(begin(_printers), end(_printers), [&](const PrinterBaseInfo &info) {
			return SameName(info, printer->deviceName);
		});
		if (i != end(_printers)) {
			i->connected = false;
			if (printer->connectedOverUsb) {
				i->connectedOverUsb = false;
				// Keeps checkPrinterTask() from opening the printer again while it stays plugged
				// in.
				i->closedByUser = true;
			}
			_printers.splice(end(_printers), _printers, i);
		}
	}
	waitForPrintThread(1000, 10);
	return 0;
}

bool UsbPrinter::requestConnect(
		const PrinterBaseInfo &printer,
		QObject *context,
		std::function<void(int)> done) {
	return requestLink(printer, [=, this](PrinterBaseInfo &copy) {
		return connect(&copy, 0);
	}, context, std::move(done));
}

bool UsbPrinter::requestClose(
		const PrinterBaseInfo &printer,
		bool reconnect,
		QObject *context,
		std::function<void(int)> done) {
	return requestLink(printer, [=, this](PrinterBaseInfo &copy) {
		return close(&copy, reconnect);
	}, context, std::move(done));
}

// Runs one connect or close at a time on the exchange thread. False means the request was not
// taken and done will not be called. Otherwise done gets the result on the GUI thread, provided
// the context still exists.
bool UsbPrinter::requestLink(
		const PrinterBaseInfo &printer,
		std::function<int(PrinterBaseInfo &printer)> work,
		QObject *context,
		std::function<void(int)> done) {
	if (_linkBusy || _stopping || !_exchanges) {
		return false;
	}
	_linkBusy = true;
	// The name may fill its field without a terminator, so its length is bounded by the field.
	_linkName = QString::fromUtf8(
		printer.deviceName,
		int(qstrnlen(printer.deviceName, sizeof(printer.deviceName))));
	const auto guard = QPointer<QObject>(context);
	_exchanges->post([=, this] {
		auto copy = printer;
		const auto result = work(copy);
		postToGui([=, this] {
			// Cleared even when the context is gone, or later requests would all be refused.
			_linkBusy = false;
			_linkName = QString();
			if (guard && done) {
				done(result);
			}
		});
	});
	return true;
}

QString UsbPrinter::linkRequest() const {
	return _linkBusy ? _linkName : QString();
}

// The connection closes the link it ran on, once. Its stop may come late
// from the print thread, after a close that asked for a reconnect: the
// link that came up since goes on.
void UsbPrinter::closeBluetooth(bool reconnect) {
	closeLink(_connection->bluetoothLink(), reconnect, true);
}

int UsbPrinter::currentLink() {
	const auto lock = std::lock_guard(_replyMutex);
	return _link;
}

// Closes the link with the given number and ignores numbers that are no longer current. With once
// set, a second request for the same link does nothing more than wake the waiting exchanges.
void UsbPrinter::closeLink(int link, bool reconnect, bool once) {
	auto close = false;
	{
		const auto lock = std::lock_guard(_replyMutex);
		if (link == _link) {
			// Exchanges waiting for a reply give up at once.
			_closingBluetooth = true;
			// exchange() returns the number closed before. With link 3 and an old value of 2 the
			// first call closes; the next one gets 3 back and closes only if once is false.
			close = (std::exchange(_closingLink, link) != link) || !once;
		}
	}
	_replyWake.notify_all();
	if (!close || !_bluetooth) {
		return;
	}
	const auto disconnect = [=, this] {
		// Asked again because a new link may have come up between posting this and running it.
		if (currentLink() == link) {
			_bluetooth->disconnectDevice(reconnect);
		}
	};
	if (onGuiThread()) {
		disconnect();
	} else {
		postToGui(disconnect);
	}
}

bool UsbPrinter::scanBluetooth(int mode, bool connectAfterScan) {
	_scanning = true;
	// Read in discoveryFinished(), which then connects the printer chosen last.
	_connectAfterScan = connectAfterScan;
	return _bluetooth && _bluetooth->startDiscovery(mode);
}

// Forgets scan results of kind 2, either the named one or, for an empty name, the whole scan. Rows
// that are connected or on USB lose only the Bluetooth mark, since they are still needed.
void UsbPrinter::clearPrinter(const QString &name, int kind) {
	if (kind != 2) {
		return;
	}
	const auto lock = std::lock_guard(_listMutex);
	for (auto i = begin(_printers); i != end(_printers);) {
		if (!i->foundByBluetooth
			|| (!name.isEmpty() && QString(i->deviceName) != name)) {
			++i;
		} else if (i->connected || i->presentOnUsb) {
			i->foundByBluetooth = false;
			++i;
		} else {
			i = _printers.erase(i);
		}
	}
}

void UsbPrinter::addPrinter(const QString &name, int kind) {
	Q_UNUSED(kind);
	// A scan reports devices of any sort, so names that match no model are dropped here.
	const auto row = FindModelByName(name);
	if (!row) {
		DEBUG_LOG(("UsbPrinter::addPrinter~~~~~~ %1").arg(name));
		return;
	}
	auto record = PrinterBaseInfo();
	CopyText(record.deviceName, name.toUtf8());
	{
		const auto lock = std::lock_guard(_listMutex);
		const auto i = std::find_if(begin(_printers), end(_printers), [&](const PrinterBaseInfo &info) {
			return SameName(info, record.deviceName);
		});
		if (i != end(_printers)) {
			i->foundByBluetooth = true;
			// Type 0 means the row has no model yet. Values already there are kept.
			if (!i->type) {
				i->type = row->type;
				i->vendorId = row->vendorId;
				i->productId = row->productId;
				std::memcpy(i->modelName, row->modelName, sizeof(i->modelName));
			}
		} else {
			record.type = row->type;
			record.vendorId = row->vendorId;
			record.productId = row->productId;
			std::memcpy(record.modelName, row->modelName, sizeof(record.modelName));
			record.foundByBluetooth = true;
			_printers.push_back(record);
		}
	}
	const auto connected = _connection->connectedPrinter();
	if (_connection->isConnected()
		&& (SameName(connected, record.deviceName)
			|| !std::strncmp(connected.serialNumber, record.deviceName, 24))) {
		// The connection holds its own record of the printer, so the mark has to be set there as
		// well as in the list.
		_connection->updateConnectedPrinter([](PrinterBaseInfo &info) {
			info.foundByBluetooth = true;
		});
	}
}

// Adds to both lists without clearing them, so pass them empty: the blank record at the end
// depends on connected being empty.
void UsbPrinter::getOnlinePrinters(
		std::list<PrinterBaseInfo> &connected,
		std::list<PrinterBaseInfo> &available) {
	const auto current = _connection->isConnected()
		? _connection->connectedPrinter()
		: PrinterBaseInfo();
	for (const auto &entry : printers()) {
		if (!entry.connected) {
			available.push_back(entry);
		} else if (SameName(current, entry.deviceName)
			|| (entry.deviceName[0]
				&& !std::strncmp(current.serialNumber, entry.deviceName, 24))) {
			// The connection's own record stands in for the list row.
			connected.push_back(current);
		} else {
			connected.push_back(entry);
		}
	}
	// With no printers at all, both lists stay as they were.
	if (connected.empty() && !available.empty()) {
		auto nothing = PrinterBaseInfo();
		nothing.type = kNothingConnected;
		connected.push_back(nothing);
	}
}

void UsbPrinter::setConnectState(unsigned char state, PrinterBaseInfo *printer) {
	const auto lock = std::lock_guard(_listMutex);
	for (auto &entry : _printers) {
		if (SameName(entry, printer->deviceName)) {
			entry.connected = (state != 0);
			break;
		}
	}
}

void UsbPrinter::setConnectState(uint8_t state, const PrinterBaseInfo &printer) {
	auto copy = printer;
	setConnectState(static_cast<unsigned char>(state), &copy);
}

void UsbPrinter::modiPrinterSN(const char *name, const char *serialNumber) {
	const auto lock = std::lock_guard(_listMutex);
	for (auto &entry : _printers) {
		if (SameName(entry, name)) {
			CopyText(entry.serialNumber, serialNumber);
			break;
		}
	}
}

void UsbPrinter::labelChanged(const QString &name) {
	if (_services) {
		_services->labelChanged(name);
	}
}

void UsbPrinter::resetLabelRecord() {
	if (_services) {
		_services->resetLabelRecord();
	}
}

int UsbPrinter::machineTypeFromPrinterName(const QString &name) {
	return _services ? _services->machineTypeFromPrinterName(name) : -1;
}

QString UsbPrinter::localMachineType(const QString &name) {
	return getPrinterModel(name, 1);
}

void UsbPrinter::requestFirmware(
		const QList<QPair<QString, QString>> &query,
		std::function<void(const QJsonValue &data)> onData) {
	if (_services) {
		_services->requestFirmware(query, std::move(onData));
	}
}

void UsbPrinter::firmwareInfoReceived(
		const std::string &deviceName,
		const std::string &version,
		const std::string &url,
		int machineType) {
	_noticeFirmwareUpdateEvent.fire_forward({ deviceName, version, url, machineType });
}

// Returns true when the page was refused and false once it is queued, which does not yet mean
// printed. A page is refused without a connection, without usable head parameters or when a
// printer is named.
bool UsbPrinter::print(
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
		QSize labelSize) {
	if (!_connection->isConnected()) {
		return true;
	}
	const auto &head = _connection->printer();
	const auto width = head.getPrintHeaderWidth();
	const auto mould = head.getMouldType();
	if (width < 1 || mould > 2) {
		return true;
	}
	// A job for a named printer is not queued here: report it.
	if (!printerName.isEmpty()) {
		return true;
	}
	auto job = _PrinterData();
	job.copies = 1;
	job.darkness = uint8_t(darkness);
	job.labelType = labelType;
	job.cutOption = cutOption;
	job.printNumber = printNumber;
	job.printTotal = printTotal;
	job.reportNumber = reportNumber;
	// Types without head parameters (21 among them) never get here.
	job.image = FitPageToHead(page, width, mould, true);
	job.rfidEnabled = rfidEnabled;
	job.rfidData = std::move(rfid);
	job.printerName = printerName;
	job.labelSize = labelSize;
	_connection->print(std::move(job));
	return false;
}

QString UsbPrinter::getPrinterModel(const QString &name, int asTypeId) const {
	if (!_services) {
		return QString();
	}
	for (const auto &row : _services->machineTypes()) {
		// The first matching row wins, so the order of the table matters when one prefix begins
		// another: with "K5" listed before "K57", a name starting with "K57" gets the "K5" row.
		if (name.startsWith(row.serialPrefix)) {
			return asTypeId ? QString::number(row.typeId) : row.typeName;
		}
	}
	return QString();
}

QString UsbPrinter::getPrinterImage(const QString &name) const {
	auto result = QString(":/ToolBar/default_printer.png");
	if (!_services) {
		return result;
	}
	const auto folder = QDir(_services->printerImagePath());
	// Below zero, so that even an empty prefix, of length 0, can win if nothing longer matches.
	auto best = -1;
	for (const auto &row : _services->machineTypes()) {
		if (!name.startsWith(row.serialPrefix) || row.imageUrl.isEmpty()) {
			continue;
		}
		const auto file = SafeFileName(row.imageUrl);
		if (file.isEmpty()) {
			continue;
		}
		const auto path = folder.filePath(file);
		// The longest prefix whose picture exists wins: for "K57A", "K5" sets best to 2 and "K57"
		// then replaces it with 3. On equal lengths the first row stays.
		if (QFileInfo::exists(path) && row.serialPrefix.size() > best) {
			best = int(row.serialPrefix.size());
			result = path;
		}
	}
	return result;
}

bool UsbPrinter::isCheckLabel(const QString &name) {
	// Compared from the first letter and with case, which is why "HK57" needs an entry beside
	// "K57".
	static const char *prefixes[] = {
		"K94", "K57", "K54", "V24", "K27U", "K7", "HK57", "HK25", "K37",
		"K34", "K59", "K28",
	};
	return std::any_of(std::begin(prefixes), std::end(prefixes), [&](const char *prefix) {
		return name.startsWith(QLatin1String(prefix));
	});
}

void UsbPrinter::deviceDiscovered(const QString &name) {
	if (name.isEmpty()) {
		return;
	}
	LOG(("BluetoothClient::deviceDiscovered ...... %1").arg(name));
	addPrinter(name, 2);
	// The first value tells the kind of event: 1 found, 2 scan over, 3 connect outcome, 4 link
	// gone, 5 error. Here -999 fills the place of a number that does not apply.
	_bluetoothScaningEvent.fire_forward({ 1, name, -999 });
}

void UsbPrinter::discoveryFinished() {
	_scanning = false;
	LOG(("BluetoothClient::discoveryFinished ......"));
	_bluetoothScaningEvent.fire_forward({ 2, QString(), -999 });
	const auto last = _services ? _services->lastBluetoothPrinter() : QString();
	// The saved name alone is not enough; the address seen in this scan has to match as well.
	if (_connection->isConnected() || !_connectAfterScan || !chosenBluetoothPrinter(last)) {
		return;
	}
	for (auto entry : printers()) {
		if (QString(entry.deviceName) == last) {
			requestConnect(entry, nullptr, nullptr);
			break;
		}
	}
}

void UsbPrinter::bluetoothConnected(const QString &name, int mode, bool isConnected) {
	auto link = 0;
	if (isConnected) {
		// A new link: exchanges may go on it.
		const auto lock = std::lock_guard(_replyMutex);
		// Numbered before anything is queued, so that a close still under way for the previous
		// link no longer matches.
		link = ++_link;
		_closingBluetooth = false;
	}
	postToGui([=, this] {
		LOG(("BluetoothClient::connected .... %1").arg(ConnectionModeName(mode)));
		if (!isConnected) {
			_bluetoothScaningEvent.fire_forward({ 3, name, 3 });
			// While the link is reconnecting by itself, a failed attempt must not tear it down.
			if (_bluetooth && !_bluetooth->isManualReconnecting()) {
				_bluetooth->disconnectDevice(false);
			}
			return;
		}
		auto entry = std::optional<PrinterBaseInfo>();
		for (const auto &info : printers()) {
			if (QString(info.deviceName) == name) {
				entry = info;
				break;
			}
		}
		if (!entry || !_exchanges) {
			// An unlisted printer counts as a failed start, which drops the link.
			bluetoothStarted(name, mode, link, false);
			return;
		}
		// The start's exchanges wait for replies that come through this
		// thread's event loop: they run on the exchange thread.
		_exchanges->post([=, this, printer = *entry]() mutable {
			const auto started = (_connection->bluetoothStart(&printer, link) == 0);
			postToGui([=, this] {
				bluetoothStarted(name, mode, link, started);
			});
		});
	});
}

// Finishes a Bluetooth start on the GUI thread: on success it marks the row and saves the choice,
// otherwise it drops a link that is still up.
void UsbPrinter::bluetoothStarted(
		const QString &name,
		int mode,
		int link,
		bool started) {
	if (started && (currentLink() != link || !_bluetooth || !_bluetooth->isLinkConnected())) {
		// The link went while the printer was being asked.
		_connection->stop(0);
		started = false;
	}
	if (started) {
		{
			const auto lock = std::lock_guard(_listMutex);
			for (auto &info : _printers) {
				if (QString(info.deviceName) == name) {
					info.connected = true;
					info.connectedOverUsb = false;
					// Over Bluetooth the device name serves as the serial number.
					CopyText(info.serialNumber, name.toUtf8());
					break;
				}
			}
		}
		if (_services) {
			_services->setLastBluetoothPrinter(name);
			// Saved together with the name, because chosenBluetoothPrinter() needs both to match
			// before connecting by itself.
			_services->setLastBluetoothAddress(_bluetooth ? _bluetooth->deviceAddress(name) : QString());
			_services->saveSettings();
		}
		_usbChangedEvent.fire_forward(1);
		_bluetoothScaningEvent.fire_forward({ 3, name, mode });
	} else if (_bluetooth && _bluetooth->isLinkConnected()) {
		_bluetooth->disconnectDevice(false);
	}
}

// Runs blocking work on the exchange thread, after whatever was posted before it, and hands the
// result back through the context. Without that thread done is still posted, with false.
void UsbPrinter::exchange(
		std::function<bool()> work,
		QObject *context,
		std::function<void(bool)> done) {
	const auto guard = QPointer<QObject>(context);
	if (!_exchanges) {
		PostTo(guard, [=] {
			if (done) {
				done(false);
			}
		});
		return;
	}
	_exchanges->post([=] {
		const auto result = work();
		PostTo(guard, [=] {
			if (done) {
				done(result);
			}
		});
	});
}

void UsbPrinter::bluetoothDisconnected(const QString &name) {
	LOG(("BluetoothClient::disconnected .... %1").arg(name));
	// Stopped before the row is cleared. The row's USB presence is kept, so the check thread may
	// open the printer over the cable.
	_connection->stop(0);
	{
		const auto lock = std::lock_guard(_listMutex);
		for (auto &info : _printers) {
			if (QString(info.deviceName) == name) {
				info.connected = false;
				info.connectedOverUsb = false;
				break;
			}
		}
	}
	_bluetoothScaningEvent.fire_forward({ 4, name, -999 });
}

void UsbPrinter::bluetoothError(int number, const QString &text) {
	LOG(("error(%1): %2").arg(number).arg(text));
	_bluetoothScaningEvent.fire_forward({ 5, text, number });
}

void UsbPrinter::dataReceived(const QByteArray &bytes) {
	DEBUG_LOG(("rx hex=%1").arg(QString::fromLatin1(bytes.toHex())));
	if (bytes.isEmpty()) {
		return;
	}
	{
		const auto lock = std::lock_guard(_replyMutex);
		// Bytes that come outside an exchange are dropped, so that they are not taken for the
		// start of the next reply.
		if (!_collecting) {
			return;
		}
		_replyBytes += bytes;
	}
	_replyWake.notify_all();
}

// Reads a frame's total length from its header, whose layout depends on the printer type. The
// caller must make sure that three bytes are there from the given position.
int UsbPrinter::expectedReplyLength(const QByteArray &bytes, int from) const {
	const auto type = _connection->printer().getPrinterType();
	// Through uchar, so that bytes from 0x80 up do not turn negative.
	const auto byte = [&](int i) { return int(uchar(bytes[from + i])); };
	if (type == PrinterK34) {
		return (doPrinting::isRunUpdateTask && byte(1) >= 0x50 && byte(1) <= 0x59)
			? byte(2)
			: byte(1);
	} else if (IsBleFamily(type)) {
		return byte(1);
	}
	// Low byte first: 66 2C 01 gives 44 | (1 << 8) = 300.
	return byte(1) | (byte(2) << 8);
}

// Sends one frame and waits for one reply, on a thread other than the GUI's. Gives 0 with the
// reply, -1 when the exchange could not begin, 3 when the frame was not sent in time and 2 when no
// usable reply came. The reply buffer must hold kReplyCapacity bytes.
int UsbPrinter::bluetoothWrite(const uchar *data, int length, uchar *reply, int *replyLength) {
	if (!data || !reply || !replyLength || length <= 0 || !_bluetooth) {
		return -1;
	}
	*replyLength = 0;
	if (!_bluetooth->isLinkConnected() || _closingBluetooth) {
		return -1;
	}
	// There is one reply buffer, so a second exchange is refused at once instead of queued.
	auto writing = std::unique_lock(_bluetoothWriteLock, std::try_to_lock);
	if (!writing.owns_lock()) {
		return -1;
	}
	{
		const auto lock = std::lock_guard(_replyMutex);
		// Collecting starts before the frame is sent, or a quick reply would be lost.
		_replyBytes.clear();
		_collecting = true;
	}
	const auto finish = [&](int result) {
		const auto lock = std::lock_guard(_replyMutex);
		_collecting = false;
		_replyBytes.clear();
		return result;
	};
	if (onGuiThread()) {
		// The reply comes through this thread's event loop, which must not
		// run under the caller: exchanges go from other threads.
		LOG(("UsbPrinter::bluetoothWrite asked on the GUI thread, refused."));
		return finish(-1);
	}
	const auto frame = QByteArray(reinterpret_cast<const char*>(data), length);
	// The GUI thread sends; this thread never blocks it and gives up
	// when the link is being closed.
	struct Send {
		bool done = false;
		bool result = false;
	};
	// Shared, because the send may report back after this function has given up and its locals are
	// gone.
	const auto send = std::make_shared<Send>();
	postToGui([=, this] {
		_bluetooth->sendDataThen(frame, [=, this](bool result) {
			{
				const auto lock = std::lock_guard(_replyMutex);
				send->done = true;
				send->result = result;
			}
			_replyWake.notify_all();
		});
	});
	auto sent = false;
	{
		auto lock = std::unique_lock(_replyMutex);
		// Each pass counts as a full slice even when it wakes early, so the limit is a number of
		// waits, not measured time.
		for (auto waited = 0; !send->done && !_closingBluetooth && waited < kReplyWaitMs; waited += kReplySliceMs) {
			_replyWake.wait_for(lock, _clock.waitDuration(kReplySliceMs));
		}
		sent = send->done && send->result;
	}
	if (!sent) {
		return finish(3);
	}
	auto complete = false;
	auto start = 0;
	auto expected = 0;
	// Looks for a whole frame under the reply lock. The position is kept between calls, since the
	// bytes before it are already ruled out.
	const auto check = [&] {
		// Bytes before the first 0x66 are skipped.
		while (true) {
			start = int(_replyBytes.indexOf(char(0x66), start));
			if (start < 0) {
				start = 0;
				return false;
			} else if (_replyBytes.size() - start < 3) {
				return false;
			}
			expected = expectedReplyLength(_replyBytes, start);
			// The header alone takes three bytes, so a shorter length means this 0x66 was no frame
			// start. With one-byte lengths, 66 00 66 05 is skipped at position 0 and read at
			// position 2, where five bytes are then awaited.
			if (expected > 2) {
				return _replyBytes.size() - start >= expected;
			}
			++start;
		}
	};
	for (auto waited = 0; waited < kReplyWaitMs - 1 && !_closingBluetooth; waited += kReplySliceMs) {
		{
			const auto lock = std::lock_guard(_replyMutex);
			if ((complete = check())) {
				break;
			}
		}
		auto lock = std::unique_lock(_replyMutex);
		_replyWake.wait_for(lock, _clock.waitDuration(kReplySliceMs), [&] {
			return _closingBluetooth || check();
		});
	}
	auto lock = std::unique_lock(_replyMutex);
	if (!complete) {
		// Takes in bytes that came during the last wait.
		complete = check();
	}
	auto result = 2;
	// A frame longer than the caller's buffer is not copied, not even in part, and ends as 2 like
	// a timeout.
	if (complete && expected <= kReplyCapacity) {
		std::memcpy(reply, _replyBytes.constData() + start, expected);
		*replyLength = expected;
		result = 0;
	} else if (complete) {
		DEBUG_LOG(("UsbPrinter::bluetoothWrite invalid expectLen=%1").arg(expected));
	} else {
		DEBUG_LOG(("UsbPrinter::bluetoothWrite wait response timeout(2s)/incomplete, got=%1 hex=%2").arg(
			QString::number(_replyBytes.size()),
			QString::fromLatin1(_replyBytes.toHex())));
	}
	// finish() takes the same mutex, so it has to be free by then.
	lock.unlock();
	return finish(result);
}

} // namespace Ui::Platform
