#pragma once

#include "Storage/file_download/file_download.h"
#include "base/timer.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkReply>

#include <deque>
#include <map>
#include <memory>
#include <variant>
#include <vector>

class QNetworkAccessManager;
class webFileLoader;

namespace Storage {

// The cache key of a web file: SHA-256 of the URL's UTF-8 bytes, bytes
// 0-3 and 12-13 in the first value (bits 40-41 forced on, so the key is
// never zero) and bytes 4-11 in the second, little-endian.
[[nodiscard]] Cache::Key UrlCacheKey(const QString &url);

} // namespace Storage

// Every web download of the process on one thread of its own: waiting
// requests in generations (the newest 200 ms first), at most 8 in flight,
// at most 5 redirects each, bodies of at most 10 MiB.
class WebLoadManager final : public base::has_weak_ptr {
public:
	struct Progress {
		std::int64_t ready = 0;
		std::int64_t total = 0;
	};
	struct Error {
	};
	using Update = std::variant<Progress, QByteArray, Error>;

	WebLoadManager();
	~WebLoadManager();

	// GUI thread.
	void enqueue(gsl::not_null<webFileLoader*> loader);
	void remove(gsl::not_null<webFileLoader*> loader);
	[[nodiscard]] rpl::producer<Update> updates(
		gsl::not_null<webFileLoader*> loader) const;

	static constexpr auto kMaxInFlight = 8;
	static constexpr auto kMaxRedirects = 5;
	static constexpr auto kResetGenerationTimeout = crl::time(200);

private:
	struct UpdateForLoader {
		gsl::not_null<webFileLoader*> loader;
		Update data;
	};
	struct Enqueued {
		int id = 0;
		QString url;
	};
	struct Sent {
		QString url;
		gsl::not_null<QNetworkReply*> reply;
		QByteArray data;
		std::int64_t ready = 0;
		std::int64_t total = 0;
		int redirectsLeft = kMaxRedirects;
	};

	// Manager thread.
	void enqueue(int id, const QString &url);
	void remove(int id);
	void resetGeneration();
	void checkSendNext();
	void send(const Enqueued &entry);
	[[nodiscard]] gsl::not_null<QNetworkReply*> send(int id, const QString &url);
	[[nodiscard]] Sent *findSent(int id, gsl::not_null<QNetworkReply*> reply);
	void removeSent(int id);
	void progress(
		int id,
		gsl::not_null<QNetworkReply*> reply,
		std::int64_t ready,
		std::int64_t total);
	void failed(
		int id,
		gsl::not_null<QNetworkReply*> reply,
		QNetworkReply::NetworkError error);
	void failed(int id, gsl::not_null<QNetworkReply*> reply);
	// Ends a reply whose body passed the bound.
	void held(int id, gsl::not_null<QNetworkReply*> reply);
	void redirect(int id, gsl::not_null<QNetworkReply*> reply);
	void notify(
		int id,
		gsl::not_null<QNetworkReply*> reply,
		std::int64_t ready,
		std::int64_t total);
	void finished(int id, gsl::not_null<QNetworkReply*> reply);
	void deleteDeferred(gsl::not_null<QNetworkReply*> reply);
	void queueProgressUpdate(int id, std::int64_t ready, std::int64_t total);
	void queueFailedUpdate(int id);
	void queueFinishedUpdate(int id, const QByteArray &data);
	void handleNetworkErrors();
	void clear();

	// GUI thread.
	void sendUpdate(int id, Update &&data);

	QThread _thread;
	std::unique_ptr<QNetworkAccessManager> _network;
	base::Timer _resetGenerationTimer;

	rpl::event_stream<UpdateForLoader> _updates;
	int _autoincrement = 0;
	std::map<gsl::not_null<webFileLoader*>, int> _ids;

	std::deque<Enqueued> _queue;
	std::deque<Enqueued> _previousGeneration;
	std::map<int, Sent> _sent;
	std::vector<QPointer<QNetworkReply>> _repliesBeingDeleted;

};

// The loader of one web file, always into memory and the cache.
class webFileLoader final : public FileLoader {
public:
	webFileLoader(
		const QString &url,
		const QString &to,
		LoadFromCloudSetting fromCloud,
		bool autoLoading,
		std::uint8_t cacheTag);
	~webFileLoader();

	[[nodiscard]] QString url() const;

	std::int64_t currentOffset() const override;

	void loadProgress(std::int64_t ready, std::int64_t total);
	void loadFinished(const QByteArray &data);
	void loadFailed();

private:
	Storage::Cache::Key cacheKey() const override;
	std::optional<FileLocationKey> fileLocationKey() const override;
	void cancelHook() override;
	void startLoading() override;

	void cancelRequest();

	QString _url;
	std::int64_t _ready = 0;
	std::shared_ptr<WebLoadManager> _manager;
	rpl::lifetime _managerLifetime;

};
