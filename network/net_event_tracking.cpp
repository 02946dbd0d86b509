/*
 * Completes usage events, stores them in a queue and uploads them together with a device
 * description. A single-shot timer drives the uploads: a tick takes a snapshot of the consent and,
 * if it is given, starts a worker thread that reads the queue and builds the bodies. The worker's
 * requests are asynchronous, so the REST client hands them to the application's thread, and the
 * answers arrive there, possibly after the worker has ended. Atomic flags carry the consent and
 * the progress between the threads.
 */
#include "network/net_event_tracking.h"

#include "Data/usage_event_keys.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "network/data_manager.h"
#include "network/data_print_log.h"
#include "network/net_rest_client.h"
#include "printing/usb_printer.h"
#include "util/json_util.h"
#include "util/machine_util.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtCore/QTimer>

namespace Network {
namespace {

constexpr auto kSystem = "LINUX";
constexpr auto kDeviceSystem = "Unknown";

[[nodiscard]] bool OnGuiThread() {
	const auto app = QCoreApplication::instance();
	return app && (QThread::currentThread() == app->thread());
}

[[nodiscard]] bool ReadPermission() {
	if (!Core::Application::Instance) {
		return false;
	}
	const auto &settings = Core::App().settings();
	return (settings.dataCollection() == 1)
		&& (settings.usagePolicyState() == 0);
}

[[nodiscard]] std::string Utf8(const QString &text) {
	return text.toStdString();
}

[[nodiscard]] QByteArray Dumped(const nlohmann::json &value) {
	return QByteArray::fromStdString(Util::JsonUtil::dumpJson11(value));
}

[[nodiscard]] QString LanguageName() {
	return Core::Settings::LanguageName;
}

[[nodiscard]] QString DefaultPrinterModel() {
	const auto manager = Ui::Platform::UsbPrinter::getInstance();
	if (manager) {
		const auto printer = manager->connection().connectedPrinter();
		if (printer.connected) {
			// The length is capped at the field's size, so a name that fills it without a
			// terminating null is not read past its end.
			const auto name = QString::fromUtf8(
				printer.deviceName,
				int(qstrnlen(printer.deviceName, sizeof(printer.deviceName))));
			return manager->getPrinterModel(name, 0);
		}
	}
	return Core::Application::Instance
		? Core::App().settings().lastPrinterModel()
		: QString();
}

} // namespace

EventTracking *EventTracking::instance() {
	// Built in place on the first call, which a QObject needs as it cannot be copied; the null
	// queue makes queue() use the data manager's.
	static auto result = EventTracking();
	return &result;
}

EventTracking::EventTracking(
	Data::EventTracking *queue,
	EventTrackingSources sources)
: _queue(queue)
, _sources(std::move(sources)) {
}

EventTracking::~EventTracking() {
	// The timer goes first, so that no further tick can start a worker; the wait is needed because
	// the worker's code uses this object.
	stopEventTracking();
	if (const auto worker = _worker.data()) {
		worker->wait();
	}
}

Data::EventTracking &EventTracking::queue() const {
	return _queue ? *_queue : Data::Manager::instance()->eventTracking();
}

QString EventTracking::printerModel() const {
	return _sources.printerModel
		? _sources.printerModel()
		: DefaultPrinterModel();
}

QString EventTracking::deviceId() const {
	return _sources.deviceId
		? _sources.deviceId()
		: Util::MachineUtil::getUniqueDeviceID();
}

void EventTracking::addEvent(
		QString key,
		QString value,
		QString element,
		QString type) {
	// Storing is looser than uploading: only 0 drops the event here, while ReadPermission() wants
	// exactly 1, so with a value of 2 an event would be stored but not sent.
	if (!Core::Application::Instance
		|| Core::App().settings().dataCollection() == 0) {
		return;
	}
	auto record = Data::EventTrackingData();
	record.eventType = std::move(key);
	record.value = std::move(value);
	record.element = std::move(element);
	record.type = std::move(type);
	convertEventData(record);
	queue().updateEventTrackingData(record);
}

void EventTracking::convertEventData(Data::EventTrackingData &data) {
	// The name is looked up from the event type, so the caller must have set that before.
	data.eventTypeName = Data::eventTypeName(data.eventType);
	data.system = kSystem;
	data.language = LanguageName();
	data.model = printerModel();
	data.number = 1;
	data.time = queue().today();
}

void EventTracking::initEventTracking(QObject *parent) {
	if (_timer) {
		return;
	}
	const auto timer = new QTimer(parent);
	// Single-shot, since tick() starts it again itself; with the 0 below, the first tick comes
	// from the event loop and not inside this call.
	timer->setSingleShot(true);
	QObject::connect(timer, &QTimer::timeout, this, [=, this] { tick(); });
	// The parent may delete the timer first: the QPointer then turns null, and running() reports
	// false.
	_timer = timer;
	timer->start(0);
}

void EventTracking::stopEventTracking() {
	if (const auto timer = _timer.data()) {
		_timer = nullptr;
		timer->stop();
		delete timer;
	}
}

bool EventTracking::running() const {
	return _timer != nullptr;
}

bool EventTracking::uploadPermitted() const {
	// The settings are read directly on the GUI thread only; a worker gets the value stored by the
	// last tick.
	return OnGuiThread() ? ReadPermission() : _permitted.load();
}

bool EventTracking::firstRun() const {
	return _firstRun;
}

bool EventTracking::deviceInfoSent() const {
	return _deviceInfoSent;
}

void EventTracking::tick() {
	// Stored before the worker starts, because both of its steps check it through
	// uploadPermitted().
	_permitted = ReadPermission();
	if (_permitted) {
		const auto worker = QThread::create([=, this] {
			userDeviceInfoRun();
			eventTrackingRun(_firstRun);
			// Cleared once the run returns, without waiting for the upload's answer.
			_firstRun = false;
		});
		QObject::connect(
			worker,
			&QThread::finished,
			worker,
			&QObject::deleteLater);
		_worker = worker;
		worker->start();
	}
	// Armed again without consent too, so that consent given later is noticed at a following tick,
	// at most 300000 ms away.
	if (_timer) {
		_timer->start(kUploadInterval);
	}
}

void EventTracking::userDeviceInfoRun() {
	if (_deviceInfoSent || !uploadPermitted()) {
		return;
	}
	requestUserDeviceInfoData([=, this](bool ok) {
		// A failure leaves the flag false, and the next permitted tick sends the description
		// again.
		_deviceInfoSent = ok;
	}, false);
}

void EventTracking::requestUserDeviceInfoData(
		std::function<void(bool)> done,
		bool sync) {
	post(
		Data::Manager::userDeviceInfoUrl(),
		DeviceInfoJson(
			deviceId(),
			LanguageName(),
			Util::MachineUtil::getSystemVersion()),
		sync,
		std::move(done));
}

void EventTracking::eventTrackingRun(bool firstRun) {
	if (!uploadPermitted()) {
		return;
	}
	auto ids = std::vector<int>();
	const auto events = firstRun
		? queue().eventTrackingDatas(ids, -1, false)
		: queue().eventTrackingDatas(ids, kPageSize, true);
	// The numbers as they go into this upload, in the order of the events; the queue settles
	// against these and not against values read after the answer.
	auto numbers = std::vector<int>();
	numbers.reserve(events.size());
	for (const auto &event : events) {
		numbers.push_back(event.number);
	}
	requestEventTrackingData(events, ids, [=, this](
			bool ok,
			std::vector<int> sent) {
		if (ok) {
			queue().settleUploadedEventTrackingData(sent, numbers);
		}
	}, false);
}

void EventTracking::requestEventTrackingData(
		const QList<Data::EventTrackingData> &events,
		std::vector<int> ids,
		std::function<void(bool, std::vector<int>)> done,
		bool sync) {
	// With nothing to send, done is not called at all, not even with false.
	if (events.isEmpty()) {
		return;
	}
	post(
		Data::Manager::eventTrackingUrl(),
		EventsJson(events),
		sync,
		[=](bool ok) {
			if (done) {
				done(ok, ok ? ids : std::vector<int>());
			}
		});
}

void EventTracking::post(
		const QString &url,
		const QByteArray &json,
		bool sync,
		std::function<void(bool)> done) {
	const auto issued = Net::RestClient::post(
		url,
		Data::PrintLog::EncryptBody(json),
		sync,
		{ { "Content-Type", "application/json" } },
		[=](QByteArray body) {
			if (done) {
				done(ReplySucceeded(body));
			}
		},
		[=](QNetworkReply::NetworkError) {
			if (done) {
				done(false);
			}
		});
	// The client returns false only when it has run neither callback, so this reports the failure
	// without calling done twice.
	if (!issued && done) {
		done(false);
	}
}

QByteArray EventTracking::DeviceInfoJson(
		const QString &deviceId,
		const QString &language,
		const QString &systemVersion) {
	return Dumped({
		{ "device", Utf8(deviceId) },
		{ "language", Utf8(language) },
		{ "system", kDeviceSystem },
		{ "region", "" },
		{ "systemVersion", Utf8(systemVersion) },
		{ "softVersion", kSoftVersion },
	});
}

QByteArray EventTracking::EventsJson(
		const QList<Data::EventTrackingData> &events) {
	auto result = nlohmann::json::array();
	for (const auto &event : events) {
		// A list whose items are all pairs starting with a string becomes a JSON object, so each
		// event is one object in the array.
		result.push_back({
			{ "eventType", Utf8(event.eventType) },
			{ "language", Utf8(event.language) },
			{ "system", Utf8(event.system) },
			{ "model", Utf8(event.model) },
			{ "value", Utf8(event.value) },
			{ "element", Utf8(event.element) },
			{ "type", Utf8(event.type) },
			{ "number", std::int64_t(event.number) },
			{ "time", Utf8(event.time) },
		});
	}
	return Dumped(result);
}

bool EventTracking::ReplySucceeded(const QByteArray &body) {
	// A body that does not parse gives a null document, which is no object and so counts as a
	// failure.
	const auto document = QJsonDocument::fromJson(body);
	if (!document.isObject()) {
		return false;
	}
	const auto object = document.object();
	const auto code = object.value("code");
	// The type must match as well: {"code":200} passes, "200" as a string does not, and 200.5 is
	// no whole number, so toInt() falls back to 0.
	return object.contains("code") && code.isDouble() && code.toInt(0) == 200;
}

} // namespace Network
