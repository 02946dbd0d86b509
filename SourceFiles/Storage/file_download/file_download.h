#pragma once

#include "base/binary_guard.h"
#include "base/weak_ptr.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "storage/cache/storage_cache_types.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <optional>

namespace Storage {
namespace Cache {
class Database;
} // namespace Cache

// The largest file a loader holds in memory, the largest web download body
// and the largest value a loader stores in the cache database.
inline constexpr auto kMaxFileInMemory = std::int64_t(10 * 1024 * 1024);

// Where loaders find the cache database of downloads; the application's
// data session implements it.
class DownloadCacheHolder {
public:
	virtual ~DownloadCacheHolder() = default;

	[[nodiscard]] virtual Cache::Database &cache() = 0;
};

} // namespace Storage

enum LocationType : std::int32_t {
	UnknownFileLocation = 0,
};

enum LoadToCacheSetting : std::int32_t {
	LoadToFileOnly = 0,
	LoadToCacheAsWell = 1,
};

enum LoadFromCloudSetting : std::int32_t {
	LoadFromCloudOrLocal = 0,
	LoadFromLocalOnly = 1,
};

// A key that tells where a file lives; web files give none.
struct FileLocationKey {
	std::uint64_t type = 0;
	std::uint64_t id = 0;
};

// The base of every download: first the cache database, then the
// subclass's transfer, whose parts are held in memory or written to the
// target file; a complete in-memory result goes to the cache. GUI thread.
class FileLoader : public base::has_weak_ptr {
public:
	enum class FailureReason : std::int32_t {
		NoFailure = 0,
		FileWriteFailure = 1,
		OtherFailure = 2,
	};
	struct Error {
		FailureReason failureReason = FailureReason::NoFailure;
		bool started = false;
	};

	FileLoader(
		const QString &toFile,
		std::int64_t loadSize,
		std::int64_t fullSize,
		LocationType locationType,
		LoadToCacheSetting toCache,
		LoadFromCloudSetting fromCloud,
		bool autoLoading,
		std::uint8_t cacheTag);
	virtual ~FileLoader();

	[[nodiscard]] virtual std::uint64_t objId() const;
	[[nodiscard]] virtual std::int64_t currentOffset() const;

	void start();
	void cancel();

	// A value: progress (a cache lookup began or bytes arrived); done: the
	// loader finished, with its result or by a plain cancel; an error: it
	// was cancelled with a reason.
	[[nodiscard]] rpl::producer<rpl::empty_value, Error> updates() const;

	[[nodiscard]] rpl::lifetime &lifetime() {
		return _lifetime;
	}
	[[nodiscard]] const QByteArray &loadedBytes() const {
		return _data;
	}
	[[nodiscard]] bool finished() const {
		return _finished;
	}
	[[nodiscard]] bool wasCancelled() const {
		return _cancelled;
	}
	[[nodiscard]] bool autoLoading() const {
		return _autoLoading;
	}
	[[nodiscard]] std::uint8_t cacheTag() const {
		return _cacheTag;
	}
	[[nodiscard]] double currentProgress() const;
	[[nodiscard]] std::int64_t loadSize() const {
		return _loadSize;
	}
	[[nodiscard]] std::int64_t fullSize() const {
		return _fullSize;
	}
	[[nodiscard]] const QString &fileName() const {
		return _filename;
	}

	// The decoded picture; decoded from the data on the first call.
	[[nodiscard]] QImage imageData(int progressiveSizeLimit = 0);
	[[nodiscard]] const QByteArray &imageFormat() const {
		return _imageFormat;
	}
	[[nodiscard]] QByteArray readLoadedPartBack(std::int64_t offset, int size);

	bool setFileName(const QString &filename);
	void permitLoadFromCloud();
	void increaseLoadSize(std::int64_t size, bool autoLoading);

protected:
	enum class LocalStatus : std::int32_t {
		NotTried = 0,
		NotFound = 1,
		Loading = 2,
		Loaded = 3,
	};

	// Both halves 0: not cached.
	[[nodiscard]] virtual Storage::Cache::Key cacheKey() const = 0;
	[[nodiscard]] virtual std::optional<FileLocationKey> fileLocationKey() const = 0;
	virtual void cancelHook() = 0;
	virtual void startLoading() = 0;
	virtual void startLoadingWithPartial(const QByteArray &data);

	bool writeResultPart(std::int64_t offset, QByteArray bytes);
	bool finalizeResult();
	void notifyAboutProgress();
	void cancel(FailureReason reason);

	[[nodiscard]] LocalStatus localStatus() const {
		return _localStatus;
	}

	std::int64_t _loadSize = 0;
	std::int64_t _fullSize = 0;

private:
	[[nodiscard]] bool checkForOpen();
	[[nodiscard]] bool tryLoadLocal();
	void loadLocal(const Storage::Cache::Key &key);
	void localLoaded(
		const QByteArray &saved,
		const QByteArray &imageFormat,
		const QImage &imageData);
	bool finishWithBytes(const QByteArray &bytes);

	bool _autoLoading = false;
	std::uint8_t _cacheTag = 0;
	bool _finished = false;
	bool _cancelled = false;
	LocalStatus _localStatus = LocalStatus::NotTried;

	QString _filename;
	QFile _file;
	bool _fileIsOpen = false;

	LoadToCacheSetting _toCache = LoadToCacheAsWell;
	LoadFromCloudSetting _fromCloud = LoadFromCloudOrLocal;

	QByteArray _data;
	std::int64_t _skippedBytes = 0;
	LocationType _locationType = UnknownFileLocation;

	base::binary_guard _localLoading;
	QByteArray _imageFormat;
	QImage _imageData;

	rpl::lifetime _lifetime;
	rpl::event_stream<rpl::empty_value, Error> _updates;

};

namespace Storage {

// Whether a key names a cached file.
[[nodiscard]] inline bool IsCacheKey(const Cache::Key &key) {
	return key.high != 0 || key.low != 0;
}

} // namespace Storage
