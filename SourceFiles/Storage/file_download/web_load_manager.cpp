/*
 * Loads web files over one shared network thread. A loader lives on the main thread and is known
 * to the network side by a number; _ids and the update stream belong to the main thread, while the
 * queues, _sent and the replies belong to the network thread. A request goes from enqueue through
 * a queue to send, its reply's signals end in progress, failure or a finished body, and the
 * outcome is posted back and matched to its loader by number. The manager lives as long as some
 * loader holds it.
 */
#include "Storage/file_download/web_load_manager.h"

#include "Storage/file_download/plain_reply.h"
#include "Storage/file_download/web_transport.h"

#include "base/algorithm.h"
#include "base/invoke_queued.h"
#include "base/logs.h"
#include "crl/crl_main_queue.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QUrl>
#include <QtNetwork/QAuthenticator>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

namespace {

constexpr auto kMaxBodySize = Storage::kMaxFileInMemory;

// Weak, so that this does not keep the manager alive: it ends with the last loader holding it, and
// the next download makes a new one. There is no lock, so calls belong on the main thread.
std::weak_ptr<WebLoadManager> &SharedManager() {
	static auto result = std::weak_ptr<WebLoadManager>();
	return result;
}

std::shared_ptr<WebLoadManager> TakeSharedManager() {
	auto &weak = SharedManager();
	if (auto strong = weak.lock()) {
		return strong;
	}
	auto result = std::make_shared<WebLoadManager>();
	weak = result;
	return result;
}

[[nodiscard]] std::uint64_t ReadLittleEndian(
		const QByteArray &bytes,
		int from,
		int count) {
	auto result = std::uint64_t(0);
	for (auto i = 0; i != count; ++i) {
		// The cast to an unsigned byte stops a value from 0x80 up from spreading its sign bit.
		// Bytes 01 02 give 0x0201, or 513.
		result |= std::uint64_t(std::uint8_t(bytes[from + i])) << (8 * i);
	}
	return result;
}

} // namespace

namespace Storage {

Cache::Key UrlCacheKey(const QString &url) {
	const auto digest = QCryptographicHash::hash(
		url.toUtf8(),
		QCryptographicHash::Sha256);
	// Digest bytes 0 to 3 go to bits 0 to 31, bytes 12 and 13 to bits 32 to 47. Bits 40 and 41 are
	// set in every key, so IsCacheKey() accepts it whatever the digest. Changing the layout would
	// leave entries stored earlier out of reach.
	const auto first = ReadLittleEndian(digest, 0, 4)
		| (ReadLittleEndian(digest, 12, 2) << 32)
		| (std::uint64_t(3) << 40);
	const auto second = ReadLittleEndian(digest, 4, 8);
	return Cache::Key{ first, second };
}

} // namespace Storage

WebLoadManager::WebLoadManager()
: _network(std::make_unique<Storage::NetworkManager>())
, _resetGenerationTimer(&_thread, [=, this] { resetGeneration(); }) {
	handleNetworkErrors();
	_network->moveToThread(&_thread);
	// Connected without a receiver object, so this runs on the network thread itself as it ends;
	// the access manager and its replies are destroyed on the thread they belong to.
	QObject::connect(&_thread, &QThread::finished, [=, this] {
		clear();
		_network = nullptr;
	});
	_thread.start();
}

WebLoadManager::~WebLoadManager() {
	_thread.quit();
	// Returns after the finished handler has run, so no network object is left when the members
	// go.
	_thread.wait();
}

void WebLoadManager::enqueue(gsl::not_null<webFileLoader*> loader) {
	const auto id = [&] {
		const auto i = _ids.find(loader);
		if (i != end(_ids)) {
			return i->second;
		}
		_ids.emplace(loader, ++_autoincrement);
		return _autoincrement;
	}();
	// Read here, because the loader may be gone when the queued call runs on the network thread.
	const auto url = loader->url();
	if (!_network || QCoreApplication::closingDown()) {
		return;
	}
	base::InvokeQueued(_network.get(), [=, this] {
		enqueue(id, url);
	});
}

void WebLoadManager::remove(gsl::not_null<webFileLoader*> loader) {
	const auto i = _ids.find(loader);
	if (i == end(_ids)) {
		return;
	}
	const auto id = i->second;
	// Erased at once: an update already on its way to the main thread then finds no loader in
	// sendUpdate() and is dropped.
	_ids.erase(i);
	if (!_network || QCoreApplication::closingDown()) {
		return;
	}
	base::InvokeQueued(_network.get(), [=, this] {
		remove(id);
	});
}

rpl::producer<WebLoadManager::Update> WebLoadManager::updates(
		gsl::not_null<webFileLoader*> loader) const {
	return rpl::make_producer<Update>([=, this](
			const rpl::consumer<Update> &consumer) {
		return _updates.events().start([=](const UpdateForLoader &update) {
			if (update.loader == loader) {
				consumer.put_next_copy(update.data);
			}
		}, [](rpl::no_error) {}, [] {});
	});
}

void WebLoadManager::enqueue(int id, const QString &url) {
	const auto sameId = [&](const Enqueued &entry) {
		return (entry.id == id);
	};
	if (std::find_if(begin(_queue), end(_queue), sameId) != end(_queue)) {
		return;
	}
	_previousGeneration.erase(
		std::remove_if(
			begin(_previousGeneration),
			end(_previousGeneration),
			sameId),
		end(_previousGeneration));
	_queue.push_back({ id, url });
	if (!_resetGenerationTimer.isActive()) {
		_resetGenerationTimer.start(
			kResetGenerationTimeout,
			Qt::PreciseTimer,
			base::Timer::Repeat::SingleShot);
	}
	checkSendNext();
}

void WebLoadManager::remove(int id) {
	const auto sameId = [&](const Enqueued &entry) {
		return (entry.id == id);
	};
	_queue.erase(
		std::remove_if(begin(_queue), end(_queue), sameId),
		end(_queue));
	_previousGeneration.erase(
		std::remove_if(
			begin(_previousGeneration),
			end(_previousGeneration),
			sameId),
		end(_previousGeneration));
	removeSent(id);
}

// Ages the waiting requests so that newer ones go first. With C in _queue and A, B in
// _previousGeneration, the older ones are put behind C, and the swap leaves C, A, B as the
// previous generation and an empty _queue, which checkSendNext() looks at first.
void WebLoadManager::resetGeneration() {
	if (!_previousGeneration.empty()) {
		std::copy(
			std::make_move_iterator(begin(_previousGeneration)),
			std::make_move_iterator(end(_previousGeneration)),
			std::back_inserter(_queue));
		_previousGeneration.clear();
	}
	std::swap(_queue, _previousGeneration);
}

void WebLoadManager::checkSendNext() {
	if (_sent.size() >= kMaxInFlight) {
		return;
	}
	const auto from = !_queue.empty()
		? &_queue
		: !_previousGeneration.empty()
		? &_previousGeneration
		: nullptr;
	if (!from) {
		return;
	}
	const auto entry = std::move(from->front());
	from->pop_front();
	send(entry);
}

void WebLoadManager::send(const Enqueued &entry) {
	const auto id = entry.id;
	const auto url = entry.url;
	_sent.emplace(id, Sent{ url, send(id, url) });
}

gsl::not_null<QNetworkReply*> WebLoadManager::send(
		int id,
		const QString &url) {
	auto request = QNetworkRequest(QUrl(url, QUrl::TolerantMode));
	request.setRawHeader("Connection", "close");
	Storage::AskPlainBody(request);
	const auto result = gsl::not_null<QNetworkReply*>(_network->get(request));
	Storage::BoundReply(result, Storage::ReplyKind::Download);
	const auto handleProgress = [=, this](qint64 ready, qint64 total) {
		progress(id, result, ready, total);
	};
	const auto handleError = [=, this](QNetworkReply::NetworkError error) {
		failed(id, result, error);
	};
	QObject::connect(
		result.get(),
		&QNetworkReply::downloadProgress,
		handleProgress);
	QObject::connect(
		result.get(),
		&QNetworkReply::errorOccurred,
		handleError);
	// Progress is reported now and then; a body past the bound is ended
	// as it arrives, before the reply holds much more of it.
	QObject::connect(result.get(), &QNetworkReply::readyRead, [=, this] {
		held(id, result);
	});
	return result;
}

void WebLoadManager::held(int id, gsl::not_null<QNetworkReply*> reply) {
	const auto sent = findSent(id, reply);
	// Counts what notify() has already taken plus what still waits in the reply; exactly 10485760
	// bytes are allowed, one more fails.
	if (sent && sent->data.size() + reply->bytesAvailable() > kMaxBodySize) {
		LOG(("Network Error: "
			"Body past its bound in WebLoadManager::held(): %1 bytes"
			).arg(sent->data.size() + reply->bytesAvailable()));
		failed(id, reply);
	}
}

WebLoadManager::Sent *WebLoadManager::findSent(
		int id,
		gsl::not_null<QNetworkReply*> reply) {
	const auto i = _sent.find(id);
	// The reply has to match too: after a redirect the id belongs to a new reply, and late signals
	// of the old one must find nothing.
	return (i != end(_sent) && i->second.reply == reply)
		? &i->second
		: nullptr;
}

void WebLoadManager::removeSent(int id) {
	const auto i = _sent.find(id);
	if (i == end(_sent)) {
		return;
	}
	deleteDeferred(i->second.reply);
	// Erased before the next request is sent, as the freed slot is what lets checkSendNext() go
	// on. A Sent pointer held by a caller is dead afterwards.
	_sent.erase(i);
	checkSendNext();
}

void WebLoadManager::progress(
		int id,
		gsl::not_null<QNetworkReply*> reply,
		std::int64_t ready,
		std::int64_t total) {
	// Reports keep coming from a reply already handled until it is
	// deleted: each of them would handle its status again.
	if (!findSent(id, reply)) {
		return;
	}
	const auto statusAttribute = reply->attribute(
		QNetworkRequest::HttpStatusCodeAttribute);
	const auto status = statusAttribute.isValid()
		? statusAttribute.toInt()
		: 0;
	if (!statusAttribute.isValid()) {
		notify(id, reply, ready, total);
	} else if (Storage::HasEncodedBody(reply)) {
		LOG(("Network Error: "
			"Encoded body refused in WebLoadManager::onProgress(): %1"
			).arg(reply->url().toString()));
		failed(id, reply);
	} else if (status == 301 || status == 302) {
		redirect(id, reply);
	} else if ((status == 200 || status == 206)
		&& Storage::HasSuccessStatus(reply)) {
		// A part is data only where it was asked for.
		notify(id, reply, ready, total);
	} else {
		LOG(("Network Error: "
			"Bad HTTP status received in WebLoadManager::onProgress() %1"
			).arg(status));
		failed(id, reply);
	}
}

void WebLoadManager::failed(
		int id,
		gsl::not_null<QNetworkReply*> reply,
		QNetworkReply::NetworkError error) {
	if (const auto sent = findSent(id, reply)) {
		LOG(("Network Error: Failed to request '%1', error %2 (%3)"
			).arg(sent->url
			).arg(int(error)
			).arg(reply->errorString()));
		failed(id, reply);
	}
}

void WebLoadManager::failed(int id, gsl::not_null<QNetworkReply*> reply) {
	if (findSent(id, reply)) {
		removeSent(id);
		queueFailedUpdate(id);
	}
}

void WebLoadManager::redirect(int id, gsl::not_null<QNetworkReply*> reply) {
	const auto sent = findSent(id, reply);
	if (!sent) {
		return;
	}
	const auto location = QString::fromLatin1(reply->rawHeader("Location"));
	if (location.isEmpty()) {
		LOG(("Network Error: "
			"Redirect without a Location in WebLoadManager::onProgress(): %1"
			).arg(sent->url));
		failed(id, reply);
		return;
	}
	// Followed only to secure addresses, relative ones resolved first.
	const auto target = QUrl(sent->url, QUrl::TolerantMode).resolved(
		QUrl(location, QUrl::TolerantMode));
	if (!target.isValid()
		|| target.scheme().compare("https", Qt::CaseInsensitive) != 0
		|| target.host().isEmpty()) {
		LOG(("Network Error: "
			"Refused HTTP redirect in WebLoadManager::onProgress(): %1"
			).arg(location));
		failed(id, reply);
		return;
	}
	// With one redirect left the count drops to 0 and this redirect is followed; the next one
	// fails.
	if (sent->redirectsLeft-- == 0) {
		LOG(("Network Error: "
			"Too many HTTP redirects in onFinished() for web file loader: %1"
			).arg(location));
		failed(id, reply);
		return;
	}
	// The entry stays in _sent and gets the new reply, so a redirected request keeps its slot.
	deleteDeferred(reply);
	sent->url = target.toString(QUrl::FullyEncoded);
	sent->reply = send(id, sent->url);
}

void WebLoadManager::notify(
		int id,
		gsl::not_null<QNetworkReply*> reply,
		std::int64_t ready,
		std::int64_t total) {
	const auto sent = findSent(id, reply);
	if (!sent) {
		return;
	}
	sent->ready = ready;
	sent->total = std::max(total, std::int64_t(0));
	// readAll() empties the reply, so the body gathers in sent->data and held() does not count it
	// twice.
	sent->data.append(reply->readAll());
	// A negative total means that the size is unknown, and such reports count as progress. With a
	// total of 1000, 400 ready is progress and 1000 ready finishes; a total of 0 fails.
	if (total == 0
		|| total > kMaxBodySize
		|| sent->data.size() > kMaxBodySize) {
		LOG(("Network Error: "
			"Bad size received for HTTP download progress "
			"in WebLoadManager::onProgress(): %1 / %2 (bytes %3)"
			).arg(ready
			).arg(total
			).arg(sent->data.size()));
		failed(id, reply);
	} else if (ready < total || total < 1) {
		queueProgressUpdate(id, ready, sent->total);
	} else {
		finished(id, reply);
	}
}

void WebLoadManager::finished(int id, gsl::not_null<QNetworkReply*> reply) {
	if (const auto sent = findSent(id, reply)) {
		const auto data = std::exchange(sent->data, QByteArray());
		removeSent(id);
		queueFinishedUpdate(id, data);
	}
}

void WebLoadManager::deleteDeferred(gsl::not_null<QNetworkReply*> reply) {
	// Deferred, because this is reached from the reply's own signals. The list remembers replies
	// whose deletion may still be pending when the thread ends; clear() deletes those.
	reply->deleteLater();
	_repliesBeingDeleted.erase(
		std::remove(
			begin(_repliesBeingDeleted),
			end(_repliesBeingDeleted),
			nullptr),
		end(_repliesBeingDeleted));
	_repliesBeingDeleted.emplace_back(reply.get());
}

void WebLoadManager::queueProgressUpdate(
		int id,
		std::int64_t ready,
		std::int64_t total) {
	crl::on_main(this, [=, this] {
		sendUpdate(id, Progress{ ready, total });
	});
}

void WebLoadManager::queueFailedUpdate(int id) {
	crl::on_main(this, [=, this] {
		sendUpdate(id, Error{});
	});
}

void WebLoadManager::queueFinishedUpdate(int id, const QByteArray &data) {
	crl::on_main(this, [=, this] {
		sendUpdate(id, QByteArray(data));
	});
}

void WebLoadManager::handleNetworkErrors() {
	const auto fail = [=, this](QNetworkReply *reply) {
		for (const auto &[id, sent] : _sent) {
			if (sent.reply == reply) {
				// Erases from the map being walked, so the loop must not go on afterwards.
				failed(id, reply);
				return;
			}
		}
	};
	QObject::connect(
		_network.get(),
		&QNetworkAccessManager::authenticationRequired,
		fail);
	QObject::connect(
		_network.get(),
		&QNetworkAccessManager::sslErrors,
		fail);
}

void WebLoadManager::clear() {
	_resetGenerationTimer.cancel();
	// take() empties _sent before the first abort(), so the signals that abort() emits find no
	// entry and neither report a failure nor send the next request.
	for (const auto &[id, sent] : base::take(_sent)) {
		sent.reply->abort();
		delete sent.reply;
	}
	for (const auto &reply : base::take(_repliesBeingDeleted)) {
		if (reply) {
			delete reply;
		}
	}
	_queue.clear();
	_previousGeneration.clear();
}

void WebLoadManager::sendUpdate(int id, Update &&data) {
	for (const auto &[loader, loaderId] : _ids) {
		if (loaderId == id) {
			// The loop is left right after firing, since a subscriber may call remove() and change
			// _ids.
			_updates.fire(UpdateForLoader{ loader, std::move(data) });
			return;
		}
	}
}

webFileLoader::webFileLoader(
	const QString &url,
	const QString &to,
	LoadFromCloudSetting fromCloud,
	bool autoLoading,
	std::uint8_t cacheTag)
: FileLoader(
	QString(),
	0,
	0,
	UnknownFileLocation,
	LoadToCacheAsWell,
	fromCloud,
	autoLoading,
	cacheTag)
, _url(url) {
	Q_UNUSED(to);
}

webFileLoader::~webFileLoader() {
	// Cancelled here, while cancelHook() still reaches this class; the base destructor requires a
	// finished loader.
	if (!finished()) {
		cancel();
	}
	_managerLifetime.destroy();
	_manager = nullptr;
}

QString webFileLoader::url() const {
	return _url;
}

std::int64_t webFileLoader::currentOffset() const {
	// The bytes stay with the manager until the body is complete, so the base's count of its own
	// data would read 0 until then.
	return _ready;
}

void webFileLoader::loadProgress(std::int64_t ready, std::int64_t total) {
	_fullSize = _loadSize = total;
	_ready = ready;
	notifyAboutProgress();
}

void webFileLoader::loadFinished(const QByteArray &data) {
	// The request is dropped before finalizeResult() notifies, as a subscriber may destroy the
	// loader then. If the write fails, it has already cancelled the loader.
	cancelRequest();
	if (writeResultPart(0, data)) {
		finalizeResult();
	}
}

void webFileLoader::loadFailed() {
	cancel(FailureReason::OtherFailure);
}

Storage::Cache::Key webFileLoader::cacheKey() const {
	return Storage::UrlCacheKey(_url);
}

std::optional<FileLocationKey> webFileLoader::fileLocationKey() const {
	return std::nullopt;
}

void webFileLoader::cancelHook() {
	cancelRequest();
}

void webFileLoader::startLoading() {
	if (finished()) {
		return;
	} else if (!_manager) {
		_manager = TakeSharedManager();
		// Subscribed before the request is queued, so no update can be missed; a repeated call
		// that finds a manager just enqueues again.
		_manager->updates(this) | rpl::start_with_next([=, this](
				const WebLoadManager::Update &data) {
			if (const auto progress = std::get_if<WebLoadManager::Progress>(&data)) {
				loadProgress(progress->ready, progress->total);
			} else if (const auto bytes = std::get_if<QByteArray>(&data)) {
				loadFinished(*bytes);
			} else {
				loadFailed();
			}
		}, _managerLifetime);
	}
	_manager->enqueue(this);
}

void webFileLoader::cancelRequest() {
	if (!_manager) {
		return;
	}
	// The subscription is to the manager's stream, so it ends before the manager is let go.
	// Dropping the last reference runs the manager's destructor, which blocks until its thread has
	// ended. A second call finds no manager and does nothing.
	_managerLifetime.destroy();
	_manager->remove(this);
	_manager = nullptr;
}
