#include "do_printing.h"

#include "base/logs.h"

#include <algorithm>
#include <cstring>

namespace Ui::Platform {
namespace {

// A printer that stays busy this long is taken as not answering.
constexpr auto kBusyWaitLimitMs = 60'000;
constexpr auto kBusyPollMs = 50;
// A block the printer keeps asking for again is given up.
constexpr auto kMaxResends = 50;
constexpr auto kIdleWaitMs = 1000;

// A text ended by a 0 byte from position, never past end.
QByteArray ReplyText(const uchar *reply, int &position, int end) {
	const auto from = position;
	while (position < end && reply[position] != 0) {
		++position;
	}
	const auto result = QByteArray(
		reinterpret_cast<const char*>(reply + from),
		position - from);
	++position;
	return result;
}

} // namespace

std::atomic<bool> doPrinting::isRunPrintTask = false;
std::atomic<bool> doPrinting::isRunUpdateTask = false;

doPrinting::doPrinting(
	std::shared_ptr<PrinterTransport> usb,
	PrinterHost *host,
	PrinterClock &clock)
: _usb(std::move(usb))
, _host(host)
, _clock(clock) {
}

doPrinting::~doPrinting() {
	shutdown();
}

void doPrinting::shutdown() {
	stop(0);
	joinPrintThread();
}

namespace {

thread_local const doPrinting *PrintThreadOf = nullptr;

} // namespace

bool doPrinting::onPrintThread() const {
	return PrintThreadOf == this;
}

void doPrinting::joinPrintThread() {
	if (onPrintThread()) {
		return;
	}
	auto thread = std::thread();
	{
		const auto lock = std::lock_guard(_threadMutex);
		thread = std::move(_printThread);
	}
	if (thread.joinable()) {
		thread.join();
	}
}

KorvidPrinter doPrinting::type() const {
	return _pdp.getPrinterType();
}

void doPrinting::clearStatus() {
	const auto lock = std::lock_guard(_statusMutex);
	std::memset(_lastStatus, 0, sizeof(_lastStatus));
	std::memset(_labelStatus, 0, sizeof(_labelStatus));
}

void doPrinting::startPrintThread() {
	// One print thread per connection: the previous one has ended or
	// is ending, since connected was false until now.
	joinPrintThread();
	isRunPrintTask = true;
	const auto lock = std::lock_guard(_threadMutex);
	_printThread = std::thread([this] {
		PrintThreadOf = this;
		printTask();
	});
}

int doPrinting::start(PrinterBaseInfo *printer) {
	auto session = std::unique_lock(_stopLock);
	joinPrintThread();
	_lastPause = 0;
	_usbInUse = true;
	_printerFlag = false;
	clearStatus();
	_currentLabelName = QString();
	_pdp.setPrinterType(KorvidPrinter(printer->type));

	if (!_usb || _usb->open(printer) != 0 || !heartbeat_check(0)) {
		_pdp.setPrinterType(PrinterNone);
		connectStateEvent.fire_forward(3);
		return 3;
	}
	printer->connected = true;
	printer->connectedOverUsb = true;
	printer->printerFlag = _printerFlag ? 1 : 0;
	{
		const auto lock = std::lock_guard(_printerMutex);
		_connectedPrinter = *printer;
	}
	_lastError = 0;
	_pendingControl = 0xFF;
	_lastControlSent = 0xFF;
	_connected = true;
	_pdp.set_device_parm(printer->type, uint8_t(std::max(_headVariant.load(), 0)));
	_threadExit = false;

	if (isRunUpdateTask) {
		isRunPrintTask = false;
		connectStateEvent.fire_forward(1);
		return 0;
	}
	if (getVersion(printer->hardwareVersion, printer->firmwareVersion, printer->serialNumber)) {
		const auto lock = std::lock_guard(_printerMutex);
		CopyText(_connectedPrinter.hardwareVersion, printer->hardwareVersion);
		CopyText(_connectedPrinter.firmwareVersion, printer->firmwareVersion);
		CopyText(_connectedPrinter.serialNumber, printer->serialNumber);
		CopyText(_connectedPrinter.deviceName, printer->deviceName);
		const auto name = QByteArray(printer->deviceName);
		if (name.startsWith("RK04") || name.startsWith("RL04")) {
			CopyText(_connectedPrinter.serialNumber, "");
		}
	}
	// The new print thread may stop the connection itself.
	session.unlock();
	startPrintThread();
	connectStateEvent.fire_forward(1);
	return 0;
}

int doPrinting::bluetoothStart(PrinterBaseInfo *printer, int link) {
	auto session = std::unique_lock(_stopLock);
	joinPrintThread();
	_usbInUse = false;
	_bluetoothLink = link;
	_pendingControl = 0xFF;
	_lastControlSent = 0xFF;
	_headVariant = -1;
	clearStatus();
	_currentLabelName = QString();
	_pdp.setPrinterType(KorvidPrinter(printer->type));
	{
		const auto lock = std::lock_guard(_printerMutex);
		_connectedPrinter = *printer;
	}
	if (!heartbeat_check(0)) {
		return 1;
	}
	const auto variant = [&] {
		return uint8_t(std::max(_headVariant.load(), 0));
	};
	_pdp.set_device_parm(printer->type, variant());
	printer->connected = true;
	printer->printerFlag = _printerFlag ? 1 : 0;

	if (!isRunUpdateTask) {
		const auto name = QByteArray(printer->deviceName);
		if (name.startsWith("K54") || name.startsWith("K24")) {
			auto reported = 0;
			if (send_ae_k54(reported)) {
				_headVariant = (reported == 1 || reported == 4) ? 0 : 1;
				_pdp.set_device_parm(printer->type, variant());
			}
		} else {
			getVersion(
				printer->hardwareVersion,
				printer->firmwareVersion,
				printer->serialNumber);
			if (name.size() > 3 && name.startsWith("K59")) {
				getSpecialParms(printer);
			}
		}
	}
	_connected = true;
	{
		const auto lock = std::lock_guard(_printerMutex);
		_connectedPrinter = *printer;
	}
	_lastPause = 0;
	_lastError = 0;
	_threadExit = false;

	if (isRunUpdateTask) {
		isRunPrintTask = false;
	} else {
		if (_host) {
			_host->resetLabelRecord();
		}
		connectStateEvent.fire_forward(1);
		session.unlock();
		startPrintThread();
	}
	return 0;
}

void doPrinting::stop(int reason) {
	auto lock = std::unique_lock(_stopLock, std::try_to_lock);
	if (!lock.owns_lock()) {
		return;
	}
	const auto active = _connected || reason != 0;
	if (active) {
		{
			const auto queue = std::lock_guard(_queueMutex);
			_connected = false;
		}
		_wakeUp.notify_all();
		if (_usbInUse) {
			if (_usb) {
				_usb->close();
			}
		} else if (_host) {
			_host->closeBluetooth(reason == 9);
		}
	}
	// Every exchange of the print thread is bounded and it leaves at the
	// next wake-up, so the wait for it is bounded too.
	const auto own = onPrintThread();
	joinPrintThread();
	if (!active) {
		return;
	}
	auto previous = PrinterBaseInfo();
	{
		const auto guard = std::lock_guard(_printerMutex);
		previous = std::exchange(_connectedPrinter, PrinterBaseInfo());
	}
	if (_host) {
		_host->setConnectState(0, previous);
	}
	// Whoever rebuilds a printer list on this finds the entry unconnected.
	connectStateEvent.fire_forward(0);
	if (!own) {
		isRunPrintTask = false;
	}
}

int doPrinting::bluetoothLink() const {
	return _bluetoothLink;
}

int doPrinting::stop(PrinterBaseInfo *printer) {
	const auto same = [&] {
		const auto lock = std::lock_guard(_printerMutex);
		return printer->busNumber == _connectedPrinter.busNumber
			&& printer->deviceAddress == _connectedPrinter.deviceAddress
			&& printer->vendorId == _connectedPrinter.vendorId
			&& printer->productId == _connectedPrinter.productId;
	}();
	if (!same) {
		return 0;
	}
	stop(0);
	return 1;
}

void doPrinting::print(_PrinterData job) {
	{
		const auto lock = std::lock_guard(_printerMutex);
		job.queuedFor = QByteArray(_connectedPrinter.deviceName);
	}
	{
		const auto lock = std::lock_guard(_queueMutex);
		_queue.push_back(std::move(job));
	}
	_wakeUp.notify_one();
}

void doPrinting::setPendingControl(uint8_t control) {
	_pendingControl = control;
}

void doPrinting::clearQueue() {
	const auto lock = std::lock_guard(_queueMutex);
	_queue.clear();
}

size_t doPrinting::queuedJobs() const {
	const auto lock = std::lock_guard(_queueMutex);
	return _queue.size();
}

void doPrinting::printTask() {
	auto lock = std::unique_lock(_queueMutex);
	isRunPrintTask = true;
	auto idle = 0;
	const auto leave = [&] {
		return !_connected || _threadExit || isRunUpdateTask;
	};
	while (!leave()) {
		const auto woken = _wakeUp.wait_for(
			lock,
			_clock.waitDuration(kIdleWaitMs),
			[&] { return !_queue.empty() || leave(); });
		if (leave()) {
			break;
		}
		if (!woken) {
			if (idle % 3 == 0) {
				lock.unlock();
				const auto result = heartbeat(true);
				lock.lock();
				if (result == Heartbeat::Failed) {
					break;
				}
			}
			++idle;
			continue;
		}
		_printing = true;
		while (!_queue.empty()) {
			auto job = std::move(_queue.front());
			_queue.pop_front();
			lock.unlock();
			doPrint(std::move(job));
			lock.lock();
		}
		_printing = false;
	}
	lock.unlock();
	if (!isRunUpdateTask) {
		stop(0);
	}
	lock.lock();
	isRunPrintTask = false;
	_threadExit = true;
}

void doPrinting::fireResult(int result, int number, int report) {
	printResultEvent.fire_forward({ result, number, report });
}

void doPrinting::doPrint(_PrinterData job) {
	// Jobs exchange without the protocol lock of their own, but hold it
	// so that version and parameter requests of other threads cannot
	// replace the reply the job is reading.
	const auto protocol = std::lock_guard(_protocolLock);
	const auto result = doPrintMain(job);
	if (result != 0) {
		fireResult(result, job.printNumber, job.reportNumber);
	}
}

int doPrinting::doPrintMain(const _PrinterData &job) {
	const auto release = [&](int result) {
		_pdp.print_over();
		return result;
	};
	if (!_connected) {
		return release(6);
	}
	{
		// Jobs never print on another printer than the one they were
		// queued for.
		const auto lock = std::lock_guard(_printerMutex);
		if (job.queuedFor != QByteArray(_connectedPrinter.deviceName)) {
			return release(6);
		} else if (_connectedPrinter.type == PrinterNone) {
			return release(-1);
		}
	}
	auto rfid = job.rfidData;
	auto header = _dvPrinterData();
	std::memset(&header, 0, sizeof(header));
	const auto height = job.image.height();
	header.width = job.image.width();
	header.height = height;
	header.copies = job.copies;
	header.sourceBytesPerLine = height ? int(job.image.sizeInBytes() / height) : 0;
	header.darkness = job.darkness;
	header.cutOption = uint8_t(job.cutOption & 0xFF);
	header.labelType = uint8_t(job.labelType & 0xFF);
	header.printTotal = uint16_t(job.printTotal & 0xFFFF);
	header.printNumber = uint16_t(job.printNumber & 0xFFFF);
	header.bits = job.image.constBits();
	if (job.rfidEnabled
		&& rfid.epcData.size() + rfid.userData.size() <= kMaxRfidTextLength) {
		header.rfidLength = uint8_t(setRfidData(
			reinterpret_cast<char*>(header.rfidBlock),
			kRfidBlockCapacity,
			&rfid));
	}
	if (_pdp.set_print_data(header, ExchangesRasterBytes(type())) != 0) {
		return release(2);
	}
	if (IsK34Family(type())) {
		return release(doPrint_k34(job));
	} else if (IsBleFamily(type())) {
		const auto result = doPrint_k54(job);
		_pdp.print_over();
		fireResult(result, job.printNumber, job.reportNumber);
		return 0;
	}
	if (const auto ready = waitOk()) {
		return release(ready);
	}
	auto lastState = 0;
	auto replyLength = 0;
	for (auto copy = 0; copy < header.copies; ++copy) {
		auto length = 0;
		if (header.rfidLength > 0) {
			const auto frame = _pdp.get_rfid_data(&length);
			if (usbWrite(frame, length, &replyLength, false)) {
				return release(10);
			}
		}
		for (auto block = 0; block != _pdp.getBlockCount(); ++block) {
			for (auto resend = 0;; ++resend) {
				const auto frame = _pdp.get_data(block, &length);
				if (!frame) {
					return release(2);
				}
				if (lastState == 3) {
					if (const auto ready = waitOk()) {
						return release(ready);
					}
				}
				if (usbWrite(frame, length, &replyLength, true)) {
					return release(4);
				}
				procPauseState(replyLength);
				lastState = protocolState();
				if (lastState == 1) {
					return release(3);
				} else if (lastState == 7) {
					return release(7);
				} else if (lastState != 4 && !lastStatusAsksResend()) {
					break;
				} else if (resend == kMaxResends) {
					return release(4);
				}
				// Sent again once the printer is ready, busy or not.
				_clock.sleep(20);
				if (const auto ready = waitOk()) {
					return release(ready);
				}
			}
		}
		if (doControlState() == 3) {
			clearQueue();
			return release(3);
		}
		fireResult(0, copy + 1, job.reportNumber);
	}
	return release(0);
}

int doPrinting::doPrint_k34(const _PrinterData &job) {
	const auto failed = [&] {
		fireResult(-1, job.printNumber, job.reportNumber);
		return 0;
	};
	auto length = 0;
	const auto modeFlag = [&] {
		const auto lock = std::lock_guard(_statusMutex);
		return (_lastStatus[6] >> 3) & 1;
	}();
	if (_pdp.getBlockCount() < 1 || !_pdp.get_data_k34_ad(&length, modeFlag)) {
		return failed();
	}
	auto replyLength = 0;
	auto accepted = false;
	for (auto attempt = 0; attempt != 6 && !accepted; ++attempt) {
		if (attempt) {
			_clock.sleep(1000);
		}
		if (waitOk_k34() != 0) {
			continue;
		}
		// The status queries use frames of their own: rebuild the header.
		const auto frame = _pdp.get_data_k34_ad(&length, modeFlag);
		accepted = !usbWrite(frame, length, &replyLength, true)
			&& replyLength == 5
			&& _reply[2] == 0xAD
			&& _reply[3] == 0;
	}
	if (!accepted || connectedPrinter().type == PrinterNone) {
		return failed();
	}
	const auto blocks = _pdp.getBlockCount();
	for (auto copy = 0; copy < _pdp.header().copies; ++copy) {
		for (auto block = 0; block != blocks; ++block) {
			auto sent = false;
			for (auto attempt = 0; attempt != 6 && !sent; ++attempt) {
				if (attempt) {
					_clock.sleep(500);
				}
				const auto frame = _pdp.get_data_k34(block, blocks - block - 1, &length);
				if (!frame || !length) {
					return failed();
				}
				sent = !usbWrite(frame, length, &replyLength, true)
					&& replyLength > 3
					&& _reply[3] == 0;
			}
			if (!sent) {
				return failed();
			}
		}
		fireResult(0, copy + 1, job.reportNumber);
	}
	return 0;
}

int doPrinting::doPrint_k54(const _PrinterData &job) {
	const auto blocks = _pdp.getBlockCount();
	if (blocks < 1) {
		return 2;
	}
	auto accepted = false;
	for (auto attempt = 0; attempt != 30 && !accepted; ++attempt) {
		if (attempt) {
			_clock.sleep(500);
		}
		auto variant = 0;
		accepted = send_ae_k54(variant);
	}
	if (!accepted) {
		return 1;
	}
	auto replyLength = 0;
	if (int8_t(job.darkness) > 0) {
		exchange(Frames::BleDarkness(job.darkness), &replyLength, true);
	}
	for (auto block = 0; block != blocks; ++block) {
		auto sent = false;
		for (auto attempt = 0; attempt != 5 && !sent; ++attempt) {
			auto length = 0;
			const auto header = _pdp.get_header_k54(block, &length);
			if (usbWrite(header, length, &replyLength, true)) {
				continue;
			}
			const auto data = _pdp.get_data_k54(block, 0, &length);
			sent = data && !usbWrite(data, length, &replyLength, true);
		}
		if (!sent) {
			return 2;
		}
	}
	return exchange(Frames::BleEnd(), &replyLength, true) ? 0 : 2;
}

doPrinting::Heartbeat doPrinting::heartbeat(bool withControl) {
	auto lock = std::unique_lock(_protocolLock, std::try_to_lock);
	if (!lock.owns_lock()) {
		return Heartbeat::LockHeld;
	}
	if (IsK34Family(type())) {
		return heartbeat_check_k34(withControl ? 1 : 0)
			? Heartbeat::Answered
			: Heartbeat::Failed;
	} else if (IsBleFamily(type())) {
		return heartbeat_check_k54(0) ? Heartbeat::Answered : Heartbeat::Failed;
	}
	if (withControl) {
		doControlState();
	}
	auto replyLength = 0;
	if (!exchange(Frames::Status(), &replyLength, true)) {
		DEBUG_LOG(("UsbPrinter::printer_activity_check......error...."));
		lock.unlock();
		stop(0);
		return Heartbeat::Failed;
	}
	if (withControl) {
		procPauseState(replyLength);
		auto labelChanged = false;
		{
			const auto guard = std::lock_guard(_statusMutex);
			if (std::memcmp(_reply + 4, _labelStatus + 4, kReplyCapacity - 4)) {
				std::memcpy(_labelStatus, _reply, kReplyCapacity);
				labelChanged = true;
			}
		}
		if (labelChanged) {
			if (ReplyErrorCode(_reply)) {
				statusChangedEvent.fire_forward(0);
			} else {
				_newLabelName = GetLabelType(DeviceInfo::FromReply(_reply));
				if (_newLabelName != _currentLabelName) {
					_currentLabelName = _newLabelName;
					if (_host) {
						_host->labelChanged(_currentLabelName);
					}
				}
				statusChangedEvent.fire_forward(1);
			}
		}
	} else {
		_headVariant = _reply[6] & 0x07;
		_printerFlag = (_reply[6] >> 3) & 1;
	}
	return Heartbeat::Answered;
}

bool doPrinting::heartbeat_check(int withControl) {
	return heartbeat(withControl != 0) == Heartbeat::Answered;
}

bool doPrinting::heartbeat_check_k34(int statusOnly) {
	auto replyLength = 0;
	if (!exchange(Frames::K34Status(), &replyLength, true)) {
		return false;
	}
	if (statusOnly) {
		syncK34Staus();
	} else {
		syncK34Info();
	}
	return true;
}

bool doPrinting::heartbeat_check_k54(int) {
	auto replyLength = 0;
	return exchange(Frames::BleHeartbeat(), &replyLength, true)
		&& replyLength > 3
		&& _reply[3] == 0x55;
}

void doPrinting::syncK34Info() {
	const auto options = _reply[12];
	_headVariant = _reply[14];
	const auto lock = std::lock_guard(_statusMutex);
	std::memset(_lastStatus + 10, 0, 10);
	std::memcpy(_lastStatus + 10, "K34", 3);
	_lastStatus[6] = uchar((_reply[14] & 0x07)
		| (((options >> 2) & 1) << 3)
		| (((options >> 0) & 1) << 4)
		| (((options >> 1) & 1) << 5)
		| (((options >> 3) & 1) << 6)
		| (((options >> 4) & 1) << 7));
	_printerFlag = (_lastStatus[6] >> 3) & 1;
}

void doPrinting::syncK34Staus() {
	_k34Status = uint16_t(_reply[3] | (_reply[4] << 8));
}

int doPrinting::waitOk() {
	auto replyLength = 0;
	const auto start = _clock.now();
	while (true) {
		if (!_connected || _clock.now() - start >= kBusyWaitLimitMs) {
			return 1;
		}
		if (!exchange(Frames::Status(), &replyLength, true)) {
			return 1;
		}
		procPauseState(replyLength);
		if ((_reply[35] & 0x60) == 0x60) {
			return 3;
		} else if (ReplyErrorCode(_reply)) {
			return 7;
		} else if (!(_reply[4] & 0x80)) {
			return 0;
		}
		_clock.sleep(kBusyPollMs);
	}
}

int doPrinting::waitOk_k34() {
	for (auto attempt = 0; attempt != 10; ++attempt) {
		if (!heartbeat_check_k34(1)) {
			return 1;
		} else if (_k34Status == 0xFFFF) {
			return 0;
		}
		_clock.sleep(500);
	}
	return 1;
}

bool doPrinting::send_ae_k54(int &variant) {
	auto lock = std::unique_lock(_protocolLock, std::try_to_lock);
	if (!lock.owns_lock()) {
		return false;
	}
	auto replyLength = 0;
	if (!exchange(Frames::BleQuery(), &replyLength, true) || replyLength < 5) {
		return false;
	}
	variant = _reply[4];
	return _reply[3] == 0;
}

bool doPrinting::lastStatusAsksResend() const {
	const auto lock = std::lock_guard(_statusMutex);
	return ReplyAsksResend(_lastStatus);
}

int doPrinting::protocolState() const {
	const auto lock = std::lock_guard(_statusMutex);
	return ProtocolState(_lastStatus);
}

int doPrinting::doControlState() {
	const auto control = _pendingControl.exchange(0);
	if (control == 0 || control == 0xFF) {
		return 0;
	}
	_lastControlSent = control;
	auto replyLength = 0;
	if (!exchange(Frames::Status(control), &replyLength, true)) {
		return 1;
	}
	procPauseState(replyLength);
	const auto model = QByteArray(
		reinterpret_cast<const char*>(_reply + 10),
		int(strnlen(reinterpret_cast<const char*>(_reply + 10), 10)));
	if ((_reply[35] & 0x60) == 0 && model == "K27") {
		pauseStateEvent.fire_forward(control);
	}
	return control;
}

void doPrinting::procPauseState(int replyLength) {
	if (replyLength < 5) {
		return;
	}
	const auto length = std::min(replyLength, kReplyCapacity);
	{
		const auto lock = std::lock_guard(_statusMutex);
		if (std::memcmp(_reply + 4, _lastStatus + 4, length - 4)) {
			std::memcpy(_lastStatus, _reply, kReplyCapacity);
		}
	}
	const auto pause = uint8_t(ReplyPauseValue(_reply));
	if (pause != _lastPause) {
		_lastPause = pause;
		if (pause) {
			pauseStateEvent.fire_forward((_lastControlSent == 3 && pause == 2) ? 3 : pause);
		}
		_lastControlSent = 0;
	}
	const auto error = uint8_t(ReplyErrorCode(_reply));
	if (error != _lastError) {
		_lastError = error;
		printerErrorEvent.fire_forward(error);
	}
}

bool doPrinting::exchange(const QByteArray &frame, int *replyLength, bool statusReply) {
	return !usbWrite(
		reinterpret_cast<const uchar*>(frame.constData()),
		int(frame.size()),
		replyLength,
		statusReply);
}

bool doPrinting::usbWrite(
		const uchar *data,
		int length,
		int *replyLength,
		bool statusReply) {
	if (!data || length <= 0) {
		return true;
	}
	if (!_usbInUse) {
		return btWrite(data, length, replyLength, statusReply) != 0;
	}
	std::memset(_reply, 0, sizeof(_reply));
	*replyLength = 0;
	return !_usb || !_usb->usbWrite(data, length, _reply, kReplyCapacity, replyLength);
}

int doPrinting::btWrite(
		const uchar *data,
		int length,
		int *replyLength,
		bool statusReply) {
	std::memset(_reply, 0, sizeof(_reply));
	*replyLength = 0;
	if (!_host) {
		return -1;
	}
	const auto result = _host->bluetoothWrite(data, length, _reply, replyLength);
	if (result != 0) {
		return result;
	}
	const auto main = !IsK34Family(type()) && !IsBleFamily(type());
	if (main && !statusReply) {
		procPauseState(*replyLength);
	}
	return 0;
}

bool doPrinting::getVersion(
		char *hardwareVersion,
		char *firmwareVersion,
		char *serialNumber) {
	if (type() == PrinterJ34) {
		return false;
	}
	auto lock = std::unique_lock(_protocolLock, std::try_to_lock);
	if (!lock.owns_lock()) {
		return false;
	}
	const auto query = IsK34Family(type())
		? Frames::K34VersionQuery()
		: Frames::VersionQuery();
	auto replyLength = 0;
	if (!exchange(query, &replyLength, true)) {
		return false;
	}
	// Texts that do not end inside the reply end with it.
	const auto end = std::clamp(replyLength, 0, kReplyCapacity);
	auto position = 4;
	const auto hardware = ReplyText(_reply, position, end);
	const auto firmware = ReplyText(_reply, position, end);
	const auto serial = ReplyText(_reply, position, end);
	std::strncpy(hardwareVersion, hardware.left(15).constData(), 16);
	hardwareVersion[15] = 0;
	std::strncpy(firmwareVersion, firmware.left(15).constData(), 16);
	firmwareVersion[15] = 0;
	if (!serial.isEmpty() && serial.left(23) != QByteArray(serialNumber)) {
		std::strncpy(serialNumber, serial.left(23).constData(), 24);
		serialNumber[23] = 0;
	}
	return true;
}

bool doPrinting::getSpecialParms(PrinterBaseInfo *info) {
	if (type() == PrinterK34) {
		return false;
	}
	auto lock = std::unique_lock(_protocolLock, std::try_to_lock);
	if (!lock.owns_lock()) {
		return false;
	}
	auto replyLength = 0;
	if (!exchange(Frames::SpecialParamsQuery(), &replyLength, true)) {
		return false;
	}
	auto connected = std::unique_lock(_printerMutex, std::defer_lock);
	if (!info) {
		connected.lock();
		info = &_connectedPrinter;
	}
	const auto apply = [&](int at) {
		if (_reply[at] == 1) {
			info->powerSound = _reply[at + 2];
		} else if (_reply[at] == 2) {
			info->autoPowerOffTime = _reply[at + 2];
		}
	};
	if (replyLength > 6) {
		apply(4);
	}
	if (replyLength > 9) {
		apply(7);
	}
	auto &time = info->autoPowerOffTime;
	if (time > 30) {
		time = 30;
	} else if (time != 10 && time != 20 && time != 30) {
		time = 10;
	}
	return true;
}

bool doPrinting::setSpecialParms(uint8_t command, uint8_t parameter, uint8_t value) {
	auto lock = std::unique_lock(_protocolLock, std::try_to_lock);
	if (!lock.owns_lock()) {
		return false;
	}
	auto replyLength = 0;
	const auto done = exchange(
		Frames::SpecialParamWrite(command, parameter, value),
		&replyLength,
		true) && replyLength == 6 && _reply[4] == 1;
	if (done && command == 0x14 && parameter == 2) {
		const auto guard = std::lock_guard(_printerMutex);
		_connectedPrinter.autoPowerOffTime = value;
	}
	return done;
}

bool doPrinting::isConnected() const {
	return _connected;
}

bool doPrinting::isPrinting() const {
	return _printing;
}

DeviceInfo doPrinting::deviceInfo() {
	const auto lock = std::lock_guard(_statusMutex);
	if (!_connected) {
		std::memset(_lastStatus, 0, sizeof(_lastStatus));
	}
	return DeviceInfo::FromReply(_lastStatus);
}

PrinterBaseInfo doPrinting::connectedPrinter() const {
	const auto lock = std::lock_guard(_printerMutex);
	return _connectedPrinter;
}

void doPrinting::updateConnectedPrinter(
		const std::function<void(PrinterBaseInfo&)> &change) {
	const auto lock = std::lock_guard(_printerMutex);
	change(_connectedPrinter);
}

int doPrinting::headVariant() const {
	return _headVariant;
}

PDP_Printer &doPrinting::printer() {
	return _pdp;
}

} // namespace Ui::Platform
