#include "network/net_rest_client.h"

#include "Storage/file_download/plain_reply.h"
#include "Storage/file_download/web_transport.h"
#include "base/logs.h"
#include "network/data_environment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QThreadStorage>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace Net {
namespace {

enum class Method {
	Get,
	Post,
	Put,
	Download,
	Probe,
};

// What a download keeps unread at most before reading stops.
constexpr auto kDownloadBufferSize = qint64(1024) * 1024;

std::mutex TimeoutsMutex;
RestClient::Timeouts TimeoutValues;

// Synchronous requests of threads other than the GUI thread, which the
// closing application aborts and waits for.
struct OffThreadRequests {
	std::mutex mutex;
	std::condition_variable ended;
	int active = 0;
	bool closed = false;
	std::shared_ptr<CancelGroup> group = std::make_shared<CancelGroup>();
};

OffThreadRequests &OffThread() {
	static const auto result = new OffThreadRequests();
	return *result;
}

[[nodiscard]] bool OnGuiThread() {
	const auto app = QCoreApplication::instance();
	return app && (QThread::currentThread() == app->thread());
}

std::atomic<int> GuiWaits = 0;

// A synchronous call of the GUI thread holds the window until it ends:
// every caller there should send its request and take the answer later.
void NoteGuiThreadWait(const char *what, const QUrl &url) {
	++GuiWaits;
	LOG(("RestClient: a synchronous %1 of %2 holds the GUI thread."
		).arg(QString::fromLatin1(what), url.path()));
}

// Held by a thread other than the GUI thread while it makes, waits for
// and deletes a reply, or deletes its manager. Refused once the
// application has shut down.
class Activity final {
public:
	Activity() {
		if (OnGuiThread()) {
			return;
		}
		auto &state = OffThread();
		const auto lock = std::lock_guard(state.mutex);
		if (state.closed) {
			_refused = true;
			return;
		}
		++state.active;
		_closing = state.group;
	}
	~Activity() {
		if (!_closing) {
			return;
		}
		auto &state = OffThread();
		{
			const auto lock = std::lock_guard(state.mutex);
			--state.active;
		}
		state.ended.notify_all();
	}

	Activity(const Activity &) = delete;
	Activity &operator=(const Activity &) = delete;

	[[nodiscard]] bool refused() const {
		return _refused;
	}
	// Cancelled by the shutdown; null on the GUI thread.
	[[nodiscard]] CancelGroup *closing() const {
		return _closing.get();
	}

private:
	std::shared_ptr<CancelGroup> _closing;
	bool _refused = false;

};

// A thread's manager. Once the application has shut down, one of another
// thread is left undeleted: the network state of Qt that its destructor
// touches is going away.
struct ThreadManager {
	~ThreadManager() {
		const auto activity = Activity();
		if (!activity.refused()) {
			delete manager;
		}
	}

	QNetworkAccessManager *manager = nullptr;
};

// Never destroyed: managers of threads still running at exit stay valid.
QThreadStorage<ThreadManager*> &Managers() {
	static const auto result = new QThreadStorage<ThreadManager*>();
	return *result;
}

void ReleaseThreadManager() {
	if (Managers().hasLocalData()) {
		Managers().setLocalData(nullptr);
	}
}

thread_local CancelGroup *CurrentGroup = nullptr;
thread_local QNetworkReply *CurrentTransfer = nullptr;

// A synchronous call of the GUI thread, made on a thread of its own: the
// GUI thread waits for it without running any event, and runs the call's
// callbacks itself, in their order, as they come. So nothing else of the
// GUI thread runs under the caller.
class OffGuiCall final {
public:
	// The call's thread ends it through this group when a callback of the
	// GUI thread ends the transfer.
	CancelGroup group;

	// From the call's thread: runs on the GUI thread before run() returns.
	void post(std::function<void()> callback) {
		{
			const auto lock = std::lock_guard(_mutex);
			_callbacks.push_back(std::move(callback));
		}
		_wake.notify_all();
	}

	template <typename Work>
	bool run(Work work) {
		auto issued = false;
		auto thread = std::thread([&] {
			issued = work();
			{
				const auto lock = std::lock_guard(_mutex);
				_done = true;
			}
			_wake.notify_all();
		});
		auto lock = std::unique_lock(_mutex);
		while (true) {
			_wake.wait(lock, [&] { return _done || !_callbacks.empty(); });
			auto callbacks = std::exchange(_callbacks, {});
			const auto done = _done;
			lock.unlock();
			for (const auto &callback : callbacks) {
				callback();
			}
			lock.lock();
			if (done && _callbacks.empty()) {
				break;
			}
		}
		lock.unlock();
		thread.join();
		return issued;
	}

private:
	std::mutex _mutex;
	std::condition_variable _wake;
	std::vector<std::function<void()>> _callbacks;
	bool _done = false;

};

// The GUI thread's call in flight, on the GUI thread; the call's group on
// the call's own thread.
thread_local OffGuiCall *CurrentCall = nullptr;
thread_local CancelGroup *CallGroup = nullptr;

// A callback of the caller's, run on the caller's thread by the call.
template <typename ...Args>
[[nodiscard]] std::function<void(Args...)> OnCaller(
		OffGuiCall *call,
		std::function<void(Args...)> callback) {
	if (!callback) {
		return nullptr;
	}
	return [=](Args ...args) {
		call->post([=] {
			callback(args...);
		});
	};
}

// Runs a synchronous call of the GUI thread on a thread of its own, in
// the caller's cancel group, with the callbacks run back here.
template <typename Work>
bool OffGui(Work work) {
	auto call = OffGuiCall();
	const auto group = CurrentGroup;
	const auto previous = std::exchange(CurrentCall, &call);
	const auto result = call.run([&] {
		CurrentGroup = group;
		CallGroup = &call.group;
		const auto issued = work(&call);
		CallGroup = nullptr;
		CurrentGroup = nullptr;
		ReleaseThreadManager();
		return issued;
	});
	CurrentCall = previous;
	return result;
}

// A reply in a group until it ends; a group already cancelled aborts it.
class Membership final {
public:
	Membership(CancelGroup *group, QNetworkReply *reply)
	: _reply(reply)
	, _group((group && group->add(reply)) ? group : nullptr) {
		if (group && !_group) {
			reply->abort();
		}
	}
	~Membership() {
		end();
	}

	Membership(const Membership &) = delete;
	Membership &operator=(const Membership &) = delete;

	// Before the reply is deleted.
	void end() {
		if (const auto group = std::exchange(_group, nullptr)) {
			group->remove(_reply);
		}
	}

private:
	QNetworkReply *_reply = nullptr;
	CancelGroup *_group = nullptr;

};

// Ties a synchronous reply to the thread's group and to the shutdown's,
// and marks it as the thread's transfer in flight until it is done.
class SyncTransfer final {
public:
	SyncTransfer(QNetworkReply *reply, const Activity &activity)
	: _reply(reply)
	, _group(CurrentGroup, reply)
	, _call(CallGroup, reply)
	, _closing(activity.closing(), reply)
	, _previous(std::exchange(CurrentTransfer, reply)) {
	}
	~SyncTransfer() {
		end();
	}

	// Before the reply is deleted.
	void end() {
		_group.end();
		_call.end();
		_closing.end();
		if (_reply) {
			CurrentTransfer = _previous;
			_reply = nullptr;
		}
	}

private:
	QNetworkReply *_reply = nullptr;
	Membership _group;
	Membership _call;
	Membership _closing;
	QNetworkReply *_previous = nullptr;

};

[[nodiscard]] bool CancelledBeforeStart(const Activity &activity) {
	return activity.refused()
		|| (CurrentGroup && CurrentGroup->cancelled())
		|| (CallGroup && CallGroup->cancelled());
}

[[nodiscard]] int TransferTimeout(Method method) {
	const auto timeouts = RestClient::CurrentTimeouts();
	switch (method) {
	case Method::Get: return timeouts.get;
	case Method::Post:
	case Method::Put: return timeouts.post;
	case Method::Download: return timeouts.download;
	case Method::Probe: return 0;
	}
	return 0;
}

// Only web addresses: the network layer would also read local files.
[[nodiscard]] bool IsWebUrl(const QUrl &url) {
	const auto scheme = url.scheme().toLower();
	return url.isValid()
		&& !url.host().isEmpty()
		&& (scheme == "http" || scheme == "https");
}

[[nodiscard]] QNetworkRequest PrepareRequest(
		const QUrl &url,
		Method method,
		const Headers &headers) {
	auto result = QNetworkRequest(url);
	result.setRawHeader("Connection", "close");
	if (const auto timeout = TransferTimeout(method)) {
		result.setTransferTimeout(timeout);
	}
	for (auto i = headers.cbegin(); i != headers.cend(); ++i) {
		result.setRawHeader(i.key().toUtf8(), i.value().toUtf8());
	}
	Storage::AskPlainBody(result);
	return result;
}

[[nodiscard]] QNetworkReply *Issue(
		Method method,
		const QNetworkRequest &request,
		const QByteArray &body) {
	const auto manager = RestClient::manager();
	const auto result = [&]() -> QNetworkReply* {
		switch (method) {
		case Method::Get:
		case Method::Download:
		case Method::Probe: return manager->get(request);
		case Method::Post: return manager->post(request, body);
		case Method::Put: return manager->put(request, body);
		}
		return nullptr;
	}();
	Storage::BoundReply(result, (method == Method::Download)
		? Storage::ReplyKind::Download
		: Storage::ReplyKind::Small);
	return result;
}

// A reply ended by its time or rate bounds fails as a time-out.
[[nodiscard]] QNetworkReply::NetworkError ReplyError(QNetworkReply *reply) {
	return Storage::ReplyExpired(reply)
		? QNetworkReply::TimeoutError
		: reply->error();
}

[[nodiscard]] bool OnOtherThread() {
	const auto app = QCoreApplication::instance();
	return app && (QThread::currentThread() != app->thread());
}

// A positive Content-Length that the body does not match.
[[nodiscard]] bool LengthMismatch(QNetworkReply *reply, const QByteArray &body) {
	if (!reply->hasRawHeader("Content-Length")) {
		return false;
	}
	const auto length = reply->header(
		QNetworkRequest::ContentLengthHeader).toLongLong();
	return (length > 0) && (length != body.size());
}

// Takes a reply's body as it arrives and stops the transfer once the body
// (or its announced length) goes beyond the bound, or once the reply says
// its body is encoded.
class BoundedBody final {
public:
	BoundedBody(QNetworkReply *reply, qint64 limit) : _limit(limit) {
		// Reading from the network stops while this much waits unread.
		reply->setReadBufferSize(std::min(limit + 1, kReadBufferSize));
		QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [=, this] {
			const auto length = reply->header(
				QNetworkRequest::ContentLengthHeader);
			if (Storage::HasEncodedBody(reply)) {
				stop(reply, RestClient::kEncodedError);
			} else if (length.isValid() && length.toLongLong() > _limit) {
				stop(reply, RestClient::kTooLargeError);
			}
		});
		QObject::connect(reply, &QNetworkReply::readyRead, reply, [=, this] {
			take(reply);
		});
	}

	// The error of a body that was refused, or the reply's own.
	[[nodiscard]] QNetworkReply::NetworkError error(
			QNetworkReply *reply) const {
		return (_refused != QNetworkReply::NoError)
			? _refused
			: ReplyError(reply);
	}
	// The whole body, once the reply is finished.
	[[nodiscard]] QByteArray finish(QNetworkReply *reply) {
		if (reply->isOpen()) {
			take(reply);
		}
		return (_refused != QNetworkReply::NoError)
			? QByteArray()
			: std::move(_bytes);
	}

private:
	static constexpr auto kReadBufferSize = qint64(1024) * 1024;

	void take(QNetworkReply *reply) {
		if (_refused != QNetworkReply::NoError || !reply->isOpen()) {
			return;
		} else if (Storage::HasEncodedBody(reply)) {
			stop(reply, RestClient::kEncodedError);
			return;
		}
		const auto available = reply->bytesAvailable();
		if (_bytes.size() + available > _limit) {
			stop(reply, RestClient::kTooLargeError);
			return;
		}
		_bytes.append(reply->readAll());
	}
	void stop(QNetworkReply *reply, QNetworkReply::NetworkError error) {
		if (_refused != QNetworkReply::NoError) {
			return;
		}
		_refused = error;
		_bytes = QByteArray();
		if (!reply->isFinished()) {
			reply->abort();
		}
	}

	const qint64 _limit = 0;
	QByteArray _bytes;
	QNetworkReply::NetworkError _refused = QNetworkReply::NoError;

};

// A finished reply is a failure on a network error or a refused body, a
// status other than a success (a redirect included: its body is no
// data) or, for a GET, a body that its positive Content-Length does not
// match. The error is 0 for a status or a length.
[[nodiscard]] bool Failed(
		Method method,
		QNetworkReply *reply,
		QNetworkReply::NetworkError error,
		const QByteArray &body) {
	return (error != QNetworkReply::NoError)
		|| !Storage::HasSuccessStatus(reply)
		|| reply->attribute(
			QNetworkRequest::RedirectionTargetAttribute).isValid()
		|| (method == Method::Get && LengthMismatch(reply, body));
}

bool Request(
		Method method,
		const QString &url,
		const QByteArray &body,
		bool sync,
		const Headers &headers,
		const Query *query,
		DataCallback onData,
		ErrorCallback onError,
		qint64 maxBody = RestClient::kMaxReplyBody) {
	if (!sync && OnOtherThread()) {
		const auto queryCopy = query ? *query : Query();
		const auto hasQuery = (query != nullptr);
		QMetaObject::invokeMethod(QCoreApplication::instance(), [=] {
			Request(
				method,
				url,
				body,
				false,
				headers,
				hasQuery ? &queryCopy : nullptr,
				onData,
				onError,
				maxBody);
		}, Qt::QueuedConnection);
		return true;
	}
	auto parsed = QUrl(url, QUrl::TolerantMode);
	if (query) {
		// Whatever query the text carried is replaced by the map's.
		if (query->isEmpty()) {
			parsed.setQuery(QString());
		} else {
			// Every reserved character encoded, "+" included.
			auto items = QStringList();
			for (auto i = query->cbegin(); i != query->cend(); ++i) {
				items.push_back(QString::fromLatin1(
					QUrl::toPercentEncoding(i.key())
					+ '='
					+ QUrl::toPercentEncoding(i.value())));
			}
			parsed.setQuery(items.join('&'), QUrl::StrictMode);
		}
	}
	if (!IsWebUrl(parsed)) {
		return false;
	} else if (sync && OnGuiThread()) {
		NoteGuiThreadWait(
			(method == Method::Get) ? "GET"
				: (method == Method::Post) ? "POST"
				: "PUT",
			parsed);
		const auto queryCopy = query ? *query : Query();
		const auto hasQuery = (query != nullptr);
		return OffGui([&](OffGuiCall *call) {
			return Request(
				method,
				url,
				body,
				true,
				headers,
				hasQuery ? &queryCopy : nullptr,
				OnCaller(call, onData),
				OnCaller(call, onError),
				maxBody);
		});
	}
	// Until the reply is deleted; the callbacks run after it.
	auto activity = std::optional<Activity>(std::in_place);
	if (sync && CancelledBeforeStart(*activity)) {
		if (onError) {
			onError(QNetworkReply::OperationCanceledError);
		}
		return true;
	} else if (activity->refused()) {
		return false;
	}
	const auto reply = Issue(method, PrepareRequest(parsed, method, headers), body);
	if (!reply) {
		return false;
	}
	const auto bounded = std::make_shared<BoundedBody>(reply, maxBody);
	if (sync) {
		auto loop = QEventLoop();
		QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
		auto transfer = SyncTransfer(reply, *activity);
		if (!reply->isFinished()) {
			loop.exec((method == Method::Get)
				? QEventLoop::AllEvents
				: QEventLoop::ExcludeUserInputEvents);
		}
		transfer.end();
		// An aborted reply is closed already.
		const auto data = bounded->finish(reply);
		const auto error = bounded->error(reply);
		const auto failed = Failed(method, reply, error, data);
		reply->close();
		delete reply;
		activity.reset();
		if (failed) {
			if (onError) {
				onError(error);
			}
		} else if (onData) {
			onData(data);
		}
		return true;
	}
	QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
		const auto data = bounded->finish(reply);
		const auto error = bounded->error(reply);
		if (Failed(method, reply, error, data)) {
			if (onError) {
				onError(error);
			}
		} else if (onData) {
			onData(data);
		}
		reply->close();
		reply->deleteLater();
	});
	return true;
}

template <typename Callback, typename Value>
void PostToGui(const Callback &callback, Value value) {
	const auto app = QCoreApplication::instance();
	if (!callback || !app || QCoreApplication::closingDown()) {
		return;
	}
	QMetaObject::invokeMethod(app, [=] {
		if (!QCoreApplication::closingDown()) {
			callback(value);
		}
	}, Qt::QueuedConnection);
}

void InBackground(
		Method method,
		const QString &url,
		const QByteArray &body,
		const Headers &headers,
		const Query &query,
		DataCallback onData,
		ErrorCallback onError) {
	std::thread([=] {
		const auto data = [=](QByteArray bytes) {
			PostToGui(onData, std::move(bytes));
		};
		const auto error = [=](QNetworkReply::NetworkError code) {
			PostToGui(onError, code);
		};
		const auto issued = Request(
			method,
			url,
			body,
			true,
			headers,
			(method == Method::Get) ? &query : nullptr,
			data,
			error);
		if (!issued) {
			error(RestClient::kNotIssuedError);
		}
		ReleaseThreadManager();
	}).detach();
}

} // namespace

bool RestClient::get(
		const QString &url,
		bool sync,
		const Headers &headers,
		const Query &query,
		DataCallback onData,
		ErrorCallback onError,
		qint64 maxBody) {
	return Request(
		Method::Get,
		url,
		QByteArray(),
		sync,
		headers,
		&query,
		std::move(onData),
		std::move(onError),
		maxBody);
}

bool RestClient::post(
		const QString &url,
		const QByteArray &body,
		bool sync,
		const Headers &headers,
		DataCallback onData,
		ErrorCallback onError) {
	return Request(
		Method::Post,
		url,
		body,
		sync,
		headers,
		nullptr,
		std::move(onData),
		std::move(onError));
}

bool RestClient::put(
		const QString &url,
		const QByteArray &body,
		bool sync,
		const Headers &headers,
		DataCallback onData,
		ErrorCallback onError) {
	return Request(
		Method::Put,
		url,
		body,
		sync,
		headers,
		nullptr,
		std::move(onData),
		std::move(onError));
}

bool RestClient::download(
		const QString &url,
		bool sync,
		std::function<void()> onFinished,
		std::function<void(QByteArray chunk)> onChunk,
		std::function<void(qint64 received, qint64 total)> onProgress,
		ErrorCallback onError,
		std::function<void(qint64 size)> onSize) {
	const auto parsed = QUrl(url, QUrl::TolerantMode);
	if (!IsWebUrl(parsed)) {
		return false;
	} else if (sync && OnGuiThread()) {
		NoteGuiThreadWait("download", parsed);
		return OffGui([&](OffGuiCall *call) {
			return download(
				url,
				true,
				OnCaller(call, std::move(onFinished)),
				OnCaller(call, std::move(onChunk)),
				OnCaller(call, std::move(onProgress)),
				OnCaller(call, std::move(onError)),
				OnCaller(call, std::move(onSize)));
		});
	}
	// Until the reply is deleted; the callbacks of its end run after it.
	auto activity = std::optional<Activity>(std::in_place);
	if (sync && CancelledBeforeStart(*activity)) {
		if (onError) {
			onError(QNetworkReply::OperationCanceledError);
		}
		return true;
	} else if (activity->refused()) {
		return false;
	}
	const auto reply = Issue(
		Method::Download,
		PrepareRequest(parsed, Method::Download, {}),
		QByteArray());
	if (!reply) {
		return false;
	}
	// The blocks go to the caller as they come; no more than this waits.
	reply->setReadBufferSize(kDownloadBufferSize);
	// An encoded body ends the transfer as its headers arrive.
	const auto encoded = std::make_shared<bool>(false);
	const auto attach = [=](QObject *context) {
		QObject::connect(
			reply,
			&QNetworkReply::downloadProgress,
			context,
			[=](qint64 received, qint64 total) {
				if (onProgress && !*encoded) {
					onProgress(received, total);
				}
			});
		QObject::connect(reply, &QNetworkReply::readyRead, context, [=] {
			// The body of a failure or a redirect is no part of the file.
			const auto chunk = reply->readAll();
			if (onChunk && Storage::IsPlainSuccess(reply)) {
				onChunk(chunk);
			}
		});
		QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [=] {
			if (Storage::HasEncodedBody(reply)) {
				if (!std::exchange(*encoded, true) && !reply->isFinished()) {
					reply->abort();
				}
			} else if (const auto length = reply->header(
					QNetworkRequest::ContentLengthHeader);
					onSize && length.isValid()) {
				// A length Qt cannot read announces nothing.
				onSize(length.toLongLong());
			}
		});
	};
	const auto failure = [=](QNetworkReply::NetworkError error) {
		return *encoded
			? RestClient::kEncodedError
			: Storage::ReplyExpired(reply)
			? QNetworkReply::TimeoutError
			: error;
	};
	if (sync) {
		auto loop = QEventLoop();
		attach(&loop);
		QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
		auto transfer = SyncTransfer(reply, *activity);
		if (!reply->isFinished()) {
			loop.exec();
		}
		transfer.end();
		const auto error = failure(reply->error());
		const auto failed = Failed(Method::Download, reply, error, {});
		delete reply;
		activity.reset();
		if (failed) {
			if (onError) {
				onError(error);
			}
		} else if (onFinished) {
			onFinished();
		}
		return true;
	}
	attach(reply);
	// One failure report per download, also when the end follows an error.
	const auto reported = std::make_shared<bool>(false);
	QObject::connect(reply, &QNetworkReply::errorOccurred, reply, [=](
			QNetworkReply::NetworkError error) {
		if (!std::exchange(*reported, true) && onError) {
			onError(failure(error));
		}
		// The end follows at once and closes the reply: closing it here
		// would fail it a second time, which Qt warns of.
	});
	QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
		const auto error = failure(reply->error());
		if (Failed(Method::Download, reply, error, {})) {
			if (!std::exchange(*reported, true) && onError) {
				onError(error);
			}
		} else if (onFinished) {
			onFinished();
		}
		reply->close();
		reply->deleteLater();
	});
	return true;
}

void RestClient::getInBackground(
		const QString &url,
		const Headers &headers,
		const Query &query,
		DataCallback onData,
		ErrorCallback onError) {
	InBackground(
		Method::Get,
		url,
		QByteArray(),
		headers,
		query,
		std::move(onData),
		std::move(onError));
}

void RestClient::postInBackground(
		const QString &url,
		const QByteArray &body,
		const Headers &headers,
		DataCallback onData,
		ErrorCallback onError) {
	InBackground(
		Method::Post,
		url,
		body,
		headers,
		Query(),
		std::move(onData),
		std::move(onError));
}

void RestClient::abortCurrentTransfer() {
	if (const auto call = CurrentCall) {
		call->group.cancel();
	} else if (const auto reply = CurrentTransfer) {
		reply->abort();
	}
}

void RestClient::releaseThreadManager() {
	ReleaseThreadManager();
}

void CancelGroup::cancel() {
	const auto lock = std::lock_guard(_mutex);
	_cancelled = true;
	for (const auto reply : _replies) {
		// On the reply's own thread, which waits in its local loop; the
		// call is dropped with the reply when that ends first.
		QMetaObject::invokeMethod(reply, [=] {
			reply->abort();
		}, Qt::QueuedConnection);
	}
}

bool CancelGroup::cancelled() const {
	const auto lock = std::lock_guard(_mutex);
	return _cancelled;
}

bool CancelGroup::add(QNetworkReply *reply) {
	const auto lock = std::lock_guard(_mutex);
	if (_cancelled) {
		return false;
	}
	_replies.push_back(reply);
	return true;
}

void CancelGroup::remove(QNetworkReply *reply) {
	const auto lock = std::lock_guard(_mutex);
	_replies.erase(
		std::remove(_replies.begin(), _replies.end(), reply),
		_replies.end());
}

CancelGroup *CancelGroup::Current() {
	return CurrentGroup;
}

CancelGroup::Scope::Scope(std::shared_ptr<CancelGroup> group)
: _group(std::move(group))
, _previous(std::exchange(CurrentGroup, _group.get())) {
}

CancelGroup::Scope::~Scope() {
	CurrentGroup = _previous;
}

bool RestClient::isNetworkAvailable() {
	const auto url = QUrl(Data::baseUrl(), QUrl::TolerantMode);
	if (!IsWebUrl(url)) {
		return false;
	} else if (OnGuiThread()) {
		NoteGuiThreadWait("probe", url);
		auto result = false;
		OffGui([&](OffGuiCall *) {
			result = isNetworkAvailable();
			return true;
		});
		return result;
	}
	const auto activity = Activity();
	if (activity.refused()) {
		return false;
	}
	const auto reply = Issue(
		Method::Probe,
		PrepareRequest(url, Method::Probe, {}),
		QByteArray());
	if (!reply) {
		return false;
	}
	auto closing = Membership(activity.closing(), reply);
	auto loop = QEventLoop();
	auto timer = QTimer();
	auto timedOut = false;
	timer.setSingleShot(true);
	QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
		timedOut = true;
		reply->abort();
		loop.quit();
	});
	QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
	if (!reply->isFinished()) {
		timer.start(CurrentTimeouts().probe);
		loop.exec();
	}
	const auto result = !timedOut && (reply->error() == QNetworkReply::NoError);
	closing.end();
	delete reply;
	return result;
}

void RestClient::probeNetwork(std::function<void(bool available)> done) {
	const auto answer = [=](bool available) {
		if (done) {
			done(available);
		}
	};
	const auto later = [=](bool available) {
		if (const auto app = QCoreApplication::instance()) {
			QMetaObject::invokeMethod(app, [=] {
				answer(available);
			}, Qt::QueuedConnection);
		}
	};
	const auto url = QUrl(Data::baseUrl(), QUrl::TolerantMode);
	if (!IsWebUrl(url)) {
		later(false);
		return;
	} else if (OnOtherThread()) {
		later(isNetworkAvailable());
		return;
	}
	const auto reply = Issue(
		Method::Probe,
		PrepareRequest(url, Method::Probe, {}),
		QByteArray());
	if (!reply) {
		later(false);
		return;
	}
	const auto timedOut = std::make_shared<bool>(false);
	const auto timer = new QTimer(reply);
	timer->setSingleShot(true);
	QObject::connect(timer, &QTimer::timeout, reply, [=] {
		*timedOut = true;
		reply->abort();
	});
	QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
		timer->stop();
		const auto available = !*timedOut
			&& (reply->error() == QNetworkReply::NoError);
		reply->close();
		reply->deleteLater();
		answer(available);
	});
	timer->start(CurrentTimeouts().probe);
}

int RestClient::GuiThreadWaits() {
	return GuiWaits.load();
}

QNetworkAccessManager *RestClient::manager() {
	auto &managers = Managers();
	if (!managers.hasLocalData()) {
		// A thread not started by Qt gets its event dispatcher with its
		// first event loop: made here, before any reply, so that the
		// replies' time bounds and transfer time-outs can start.
		if (!QThread::currentThread()->eventDispatcher()) {
			[[maybe_unused]] const auto dispatcher = QEventLoop();
		}
		managers.setLocalData(new ThreadManager{ new Storage::NetworkManager() });
	}
	return managers.localData()->manager;
}

void RestClient::Start() {
	{
		auto &state = OffThread();
		const auto lock = std::lock_guard(state.mutex);
		if (std::exchange(state.closed, false)) {
			state.group = std::make_shared<CancelGroup>();
		}
	}
	// The first manager builds Qt's network configuration, which a worker
	// thread could otherwise be building as the application ends.
	[[maybe_unused]] const auto gui = manager();
}

void RestClient::Shutdown() {
	auto &state = OffThread();
	auto closing = std::shared_ptr<CancelGroup>();
	{
		const auto lock = std::lock_guard(state.mutex);
		state.closed = true;
		closing = state.group;
	}
	closing->cancel();
	auto lock = std::unique_lock(state.mutex);
	state.ended.wait_for(lock, std::chrono::milliseconds(kShutdownWait), [&] {
		return !state.active;
	});
}

RestClient::Timeouts RestClient::CurrentTimeouts() {
	const auto lock = std::lock_guard(TimeoutsMutex);
	return TimeoutValues;
}

void RestClient::SetTimeouts(Timeouts timeouts) {
	const auto lock = std::lock_guard(TimeoutsMutex);
	TimeoutValues = timeouts;
}

} // namespace Net
