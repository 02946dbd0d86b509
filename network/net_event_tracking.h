#pragma once

#include "network/data_event_tracking.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <vector>

class QThread;
class QTimer;

namespace Network {

// Where the usage events learn what they cannot know themselves.
struct EventTrackingSources {
	// The model of the printer in use (or of the last USB one); the
	// printer manager and the settings by default.
	std::function<QString()> printerModel;
	// The machine identifier of the device information.
	std::function<QString()> deviceId;
};

// The usage statistics: completes and stores events, and uploads the
// waiting ones with a short device description every five minutes while
// the user allows it.
class EventTracking final : public QObject {
public:
	static constexpr auto kUploadInterval = 300000;
	static constexpr auto kPageSize = 100;
	static constexpr auto kSoftVersion = "1.9.0";

	// The program's one instance, on the hub's queue.
	[[nodiscard]] static EventTracking *instance();

	// Tests make their own over a queue of theirs; null means the hub's.
	explicit EventTracking(
		Data::EventTracking *queue = nullptr,
		EventTrackingSources sources = {});
	// Waits for a worker run that is still going.
	~EventTracking();

	// Stores one event unless the usage statistics are off.
	void addEvent(QString key, QString value, QString element, QString type);
	void convertEventData(Data::EventTrackingData &data);

	// Starts the upload timer (first tick at once); nothing while running.
	void initEventTracking(QObject *parent);
	// Stops the timer; a request in flight still completes.
	void stopEventTracking();
	[[nodiscard]] bool running() const;

	// The steps of one worker run, also usable on the GUI thread.
	void userDeviceInfoRun();
	void eventTrackingRun(bool firstRun);
	void requestUserDeviceInfoData(std::function<void(bool)> done, bool sync);
	void requestEventTrackingData(
		const QList<Data::EventTrackingData> &events,
		std::vector<int> ids,
		std::function<void(bool, std::vector<int>)> done,
		bool sync);

	// Uploads go out only with the usage statistics on and the usage
	// policy accepted.
	[[nodiscard]] bool uploadPermitted() const;
	[[nodiscard]] bool firstRun() const;
	[[nodiscard]] bool deviceInfoSent() const;

	// The bodies as written before encryption.
	[[nodiscard]] static QByteArray DeviceInfoJson(
		const QString &deviceId,
		const QString &language,
		const QString &systemVersion);
	[[nodiscard]] static QByteArray EventsJson(
		const QList<Data::EventTrackingData> &events);
	// The reply of an upload has the integer code 200.
	[[nodiscard]] static bool ReplySucceeded(const QByteArray &body);

private:
	void tick();
	[[nodiscard]] Data::EventTracking &queue() const;
	[[nodiscard]] QString printerModel() const;
	[[nodiscard]] QString deviceId() const;
	void post(
		const QString &url,
		const QByteArray &json,
		bool sync,
		std::function<void(bool)> done);

	Data::EventTracking *_queue = nullptr;
	EventTrackingSources _sources;
	QPointer<QTimer> _timer;
	QPointer<QThread> _worker;
	std::atomic<bool> _firstRun = true;
	std::atomic<bool> _deviceInfoSent = false;
	// The consent as the last tick saw it, for the worker threads.
	std::atomic<bool> _permitted = false;

};

} // namespace Network
