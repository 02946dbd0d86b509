#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QNetworkReply>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QNetworkAccessManager;

namespace Net {

// Requests that end together: the synchronous requests and downloads that
// a thread issues while a Scope of the group lives on it. After cancel()
// those in flight fail with OperationCanceledError, and so does every
// later one, at once and without a connection. Safe from any thread.
class CancelGroup final {
public:
	void cancel();
	[[nodiscard]] bool cancelled() const;

	// Puts the calling thread's requests into the group while it lives.
	class Scope final {
	public:
		explicit Scope(std::shared_ptr<CancelGroup> group);
		~Scope();

		Scope(const Scope &) = delete;
		Scope &operator=(const Scope &) = delete;

	private:
		std::shared_ptr<CancelGroup> _group;
		CancelGroup *_previous = nullptr;

	};

	// The group of the calling thread's scope, null outside one.
	[[nodiscard]] static CancelGroup *Current();

	// False when the group is cancelled: the reply is not taken.
	bool add(QNetworkReply *reply);
	void remove(QNetworkReply *reply);

private:
	mutable std::mutex _mutex;
	bool _cancelled = false;
	std::vector<QNetworkReply*> _replies;

};

using Headers = QMap<QString, QString>;
using Query = QMap<QString, QString>;
using DataCallback = std::function<void(QByteArray body)>;
using ErrorCallback = std::function<void(QNetworkReply::NetworkError error)>;

// The one HTTP client of the back end. Every call builds a fresh request
// ("Connection" "close", a transfer time-out, the caller's raw headers,
// "Accept-Encoding" "identity") on the calling thread's own network
// manager. Only a success status with a plain body is data. Asynchronous
// get, post and put from another thread move to the GUI thread, so their
// callbacks run there. A synchronous call is for threads other than the
// GUI thread: it waits in a local event loop of its thread. One made on
// the GUI thread still works (the transfer runs on a thread of its own
// while the GUI thread waits without running any event, and the callbacks
// run on the GUI thread before it returns) but holds the window for as
// long as the transfer takes, so it is logged and counted. Only http and
// https addresses are requested. Nothing is retried.
class RestClient final : public QObject {
public:
	// The error given to a background request that could not be made.
	static constexpr auto kNotIssuedError = QNetworkReply::NetworkError(99);
	// The error of a reply whose body grew beyond its bound: the transfer
	// stops there, nothing of the body is handed on.
	static constexpr auto kTooLargeError = QNetworkReply::NetworkError(98);
	// The error of a reply whose body came encoded (gzip, deflate, ...)
	// although every request asks for it as it stands: the transfer stops
	// as its headers arrive, nothing of the body is handed on.
	static constexpr auto kEncodedError = QNetworkReply::NetworkError(97);
	// The largest body that get, post and put take; downloads stream
	// their blocks and their callers keep their own bounds.
	static constexpr auto kMaxReplyBody = qint64(64) * 1024 * 1024;

	// False when no request could be made (no callback runs then). A body
	// beyond maxBody fails with kTooLargeError while it arrives.
	static bool get(
		const QString &url,
		bool sync,
		const Headers &headers,
		const Query &query,
		DataCallback onData,
		ErrorCallback onError,
		qint64 maxBody = kMaxReplyBody);
	static bool post(
		const QString &url,
		const QByteArray &body,
		bool sync,
		const Headers &headers,
		DataCallback onData,
		ErrorCallback onError);
	static bool put(
		const QString &url,
		const QByteArray &body,
		bool sync,
		const Headers &headers,
		DataCallback onData,
		ErrorCallback onError);
	// Always on the calling thread, which must run an event loop when not
	// sync.
	static bool download(
		const QString &url,
		bool sync,
		std::function<void()> onFinished,
		std::function<void(QByteArray chunk)> onChunk,
		std::function<void(qint64 received, qint64 total)> onProgress,
		ErrorCallback onError,
		std::function<void(qint64 size)> onSize);

	// On a detached thread of their own; the callbacks run on the GUI thread.
	static void getInBackground(
		const QString &url,
		const Headers &headers,
		const Query &query,
		DataCallback onData,
		ErrorCallback onError);
	static void postInBackground(
		const QString &url,
		const QByteArray &body,
		const Headers &headers,
		DataCallback onData,
		ErrorCallback onError);

	// Ends the calling thread's synchronous transfer in flight, from one of
	// its own callbacks: it fails with OperationCanceledError.
	static void abortCurrentTransfer();
	// Deletes the calling thread's manager; for threads that end.
	static void releaseThreadManager();

	// On the GUI thread as the application starts: Qt's network
	// configuration is built there, not on the first other thread that
	// asks, and requests of other threads are made again after a Shutdown.
	static void Start();
	// On the GUI thread before the application object goes. Synchronous
	// requests of other threads in flight are aborted, later ones fail at
	// once with OperationCanceledError and their managers are no longer
	// made or deleted; the call waits up to kShutdownWait for those in
	// flight to end.
	static void Shutdown();
	static constexpr auto kShutdownWait = 5000;

	// A GET of the bare base URL: true when it answers without an error
	// within the probe time. For threads other than the GUI thread.
	static bool isNetworkAvailable();
	// The same probe without waiting, for the GUI thread: done runs there
	// later, never inside the call.
	static void probeNetwork(std::function<void(bool available)> done);

	// How many synchronous calls the GUI thread made, each of which held
	// it until its transfer ended; for tests.
	[[nodiscard]] static int GuiThreadWaits();

	// The calling thread's manager, made on its first request.
	[[nodiscard]] static QNetworkAccessManager *manager();

	// Milliseconds without a byte moving after which a transfer fails, and
	// the probe's limit.
	struct Timeouts {
		int get = 15000;
		int post = 8000;
		int download = 10000;
		int probe = 5000;
	};
	[[nodiscard]] static Timeouts CurrentTimeouts();
	// For tests.
	static void SetTimeouts(Timeouts timeouts);

private:
	RestClient() = delete;

};

} // namespace Net
