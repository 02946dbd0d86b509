/*
 * Runs one download from cache lookup to result. start() asks the cache first; the answer is
 * decoded on the thread pool if it is a complete value, returns to the main thread in localLoaded,
 * and either finishes the loader or lets the subclass transfer begin. The subclass hands in its
 * parts through writeResultPart and ends with finalizeResult, while cancel() ends the work early.
 * _localStatus records how far the lookup got; it steers repeated start() calls and whether the
 * result is stored. A loader must be finished or cancelled before it is destroyed.
 */
#include "Storage/file_download/file_download.h"

#include "base/assertion.h"
#include "core/application.h"
#include "crl/crl_main_queue.h"
#include "storage/cache/storage_cache_database.h"
#include "ui/image/image_prepare.h"

#include <QtCore/QRunnable>
#include <QtCore/QThreadPool>

#include <memory>

namespace {

constexpr auto kPartialPrefix = "partial:";
// The length of the prefix without its terminating zero; localLoaded cuts this many bytes off a
// partial value.
constexpr auto kPartialPrefixSize = 8;

[[nodiscard]] bool IsPartial(const QByteArray &value) {
	return value.startsWith(kPartialPrefix);
}

[[nodiscard]] Storage::Cache::Database &CacheDatabase() {
	const auto holder = dynamic_cast<Storage::DownloadCacheHolder*>(
		Core::App().session());
	Assert(holder != nullptr);
	return holder->cache();
}

// Decodes a cached picture on the thread pool and hands the result on.
template <typename Done>
class DecodeTask final : public QRunnable {
public:
	DecodeTask(QByteArray bytes, Done &&done)
	: _bytes(std::move(bytes))
	, _done(std::move(done)) {
	}

	// Runs on a pool thread. Bytes that are no picture are still passed on, with an empty format
	// and a null image, and localLoaded takes them as a plain result.
	void run() override {
		auto read = Images::Read({ .content = _bytes });
		if (read.image.isNull()) {
			read.format = QByteArray();
		}
		_done(std::move(_bytes), std::move(read.format), std::move(read.image));
	}

private:
	QByteArray _bytes;
	Done _done;

};

} // namespace

FileLoader::FileLoader(
	const QString &toFile,
	std::int64_t loadSize,
	std::int64_t fullSize,
	LocationType locationType,
	LoadToCacheSetting toCache,
	LoadFromCloudSetting fromCloud,
	bool autoLoading,
	std::uint8_t cacheTag)
: _loadSize(loadSize)
, _fullSize(fullSize)
, _autoLoading(autoLoading)
, _cacheTag(cacheTag)
, _filename(toFile)
, _file(_filename)
, _toCache(toCache)
, _fromCloud(fromCloud)
, _locationType(locationType) {
	Expects(_loadSize <= _fullSize);
	Expects(!_filename.isEmpty()
		|| (_fullSize <= Storage::kMaxFileInMemory));
}

// cancel() reaches the pure virtual cancelHook(), which can no longer be dispatched to a subclass
// here, so the subclass destructor has to cancel an unfinished loader itself.
FileLoader::~FileLoader() {
	Expects(_finished);
}

std::uint64_t FileLoader::objId() const {
	return 0;
}

std::int64_t FileLoader::currentOffset() const {
	// Gaps are taken off the size. A part of 100 bytes at offset 50 of an empty buffer makes the
	// size 150 and _skippedBytes 50, so 100 is reported; the missing 50 bytes at offset 0 then
	// bring _skippedBytes back to 0 and the result to 150.
	return (_fileIsOpen ? _file.size() : _data.size()) - _skippedBytes;
}

void FileLoader::startLoadingWithPartial(const QByteArray &data) {
	Q_UNUSED(data);
	startLoading();
}

rpl::producer<rpl::empty_value, FileLoader::Error> FileLoader::updates() const {
	return _updates.events();
}

double FileLoader::currentProgress() const {
	if (_finished) {
		return 1.;
	} else if (!_loadSize) {
		return 0.;
	}
	const auto result = double(currentOffset()) / double(_loadSize);
	return std::clamp(result, 0., 1.);
}

// A failed decode is not remembered, so a call made with more data tries again; a picture once
// decoded is returned whatever limit is passed later. A limit of 0 reads the whole buffer.
QImage FileLoader::imageData(int progressiveSizeLimit) {
	if (_imageData.isNull() && _locationType == UnknownFileLocation) {
		auto read = Images::Read({
			.content = progressiveSizeLimit
				? _data.left(progressiveSizeLimit)
				: _data,
		});
		if (!read.image.isNull()) {
			_imageData = std::move(read.image);
			_imageFormat = std::move(read.format);
		}
	}
	return _imageData;
}

bool FileLoader::setFileName(const QString &filename) {
	// A name can be added only while there is none and the loader keeps its data for the cache.
	// Otherwise nothing changes and the result tells whether the request agrees with the present
	// name; an empty request does.
	if (_toCache != LoadToCacheAsWell || !_filename.isEmpty()) {
		return filename.isEmpty() || (filename == _filename);
	}
	_filename = filename;
	_file.setFileName(_filename);
	return true;
}

void FileLoader::permitLoadFromCloud() {
	_fromCloud = LoadFromCloudOrLocal;
}

void FileLoader::increaseLoadSize(std::int64_t size, bool autoLoading) {
	Expects(size > _loadSize);
	Expects(size <= _fullSize);

	_loadSize = size;
	_autoLoading = autoLoading;
}

void FileLoader::notifyAboutProgress() {
	_updates.fire({});
}

void FileLoader::start() {
	if (_finished || tryLoadLocal()) {
		return;
	} else if (_fromCloud == LoadFromLocalOnly) {
		cancel();
		return;
	}
	if (checkForOpen()) {
		startLoading();
	}
}

bool FileLoader::checkForOpen() {
	// With LoadToCacheAsWell the parts stay in memory and the file is written at the end, so it is
	// not opened here.
	if (_filename.isEmpty()
		|| (_toCache != LoadToFileOnly)
		|| _fileIsOpen) {
		return true;
	}
	_fileIsOpen = _file.open(QIODevice::WriteOnly);
	if (_fileIsOpen) {
		return true;
	}
	cancel(FailureReason::FileWriteFailure);
	return false;
}

// True stops start(): a lookup is pending or the loader has finished. False lets it go on to the
// transfer.
bool FileLoader::tryLoadLocal() {
	if (_localStatus == LocalStatus::NotFound
		|| _localStatus == LocalStatus::Loaded) {
		return false;
	} else if (_localStatus == LocalStatus::Loading) {
		return true;
	}
	if (_toCache == LoadToCacheAsWell) {
		const auto key = cacheKey();
		if (Storage::IsCacheKey(key)) {
			loadLocal(key);
			notifyAboutProgress();
		}
	}
	if (_localStatus != LocalStatus::NotTried) {
		return _finished;
	} else if (_localLoading.alive()) {
		_localStatus = LocalStatus::Loading;
		return true;
	}
	// No lookup was begun, because of LoadToFileOnly or a key of two zero halves; this counts as a
	// miss.
	_localStatus = LocalStatus::NotFound;
	return false;
}

void FileLoader::loadLocal(const Storage::Cache::Key &key) {
	const auto guard = std::make_shared<base::binary_guard>(
		_localLoading.make_guard());
	const auto weak = base::make_weak(this);
	auto done = [=](
			QByteArray &&value,
			QByteArray &&format,
			QImage &&image) mutable {
		// A decode ends on a pool thread, so the loader is looked up only after the hop to the
		// main thread; a dead guard or a destroyed loader drops the result.
		crl::on_main([=,
				value = std::move(value),
				format = std::move(format),
				image = std::move(image)]() mutable {
			if (!guard->alive()) {
				return;
			}
			if (const auto strong = weak.get()) {
				strong->localLoaded(value, format, image);
			}
		});
	};
	CacheDatabase().get(key, [=, done = std::move(done)](
			QByteArray &&value) mutable {
		// A partial value is passed on undecoded, and an empty one counts as not found.
		if (IsPartial(value)) {
			done(std::move(value), QByteArray(), QImage());
		} else if (value.isEmpty()) {
			done(QByteArray(), QByteArray(), QImage());
		} else {
			// The pool deletes the task after run(), which is the default of QRunnable.
			const auto task = new DecodeTask<decltype(done)>(
				std::move(value),
				std::move(done));
			QThreadPool::globalInstance()->start(task);
		}
	});
}

void FileLoader::localLoaded(
		const QByteArray &saved,
		const QByteArray &imageFormat,
		const QImage &imageData) {
	_localLoading = base::binary_guard();
	if (saved.isEmpty()) {
		_localStatus = LocalStatus::NotFound;
		// With the status now NotFound, start() passes the lookup and goes on to the transfer, or
		// cancels under LoadFromLocalOnly.
		start();
		return;
	}
	const auto partial = IsPartial(saved);
	// True while the saved part is shorter than wanted. For a _loadSize of 100 the limit is 107:
	// 99 saved bytes plus the prefix make 107 and the transfer goes on, 100 make 108 and are used
	// as the result.
	if (partial && saved.size() <= _loadSize + kPartialPrefixSize - 1) {
		_localStatus = LocalStatus::NotFound;
		if (checkForOpen()) {
			startLoadingWithPartial(saved);
		}
		return;
	}
	if (!imageData.isNull()) {
		_imageFormat = imageFormat;
		_imageData = imageData;
	}
	finishWithBytes(partial ? saved.mid(kPartialPrefixSize) : saved);
}

bool FileLoader::finishWithBytes(const QByteArray &bytes) {
	_data = bytes;
	_localStatus = LocalStatus::Loaded;
	if (!_filename.isEmpty() && _toCache == LoadToCacheAsWell) {
		if (!_fileIsOpen) {
			_fileIsOpen = _file.open(QIODevice::WriteOnly);
		}
		_file.seek(0);
		if (!_fileIsOpen || _file.write(_data) != qint64(_data.size())) {
			cancel(FailureReason::FileWriteFailure);
			return false;
		}
	}
	_finished = true;
	if (_fileIsOpen) {
		_file.close();
		_fileIsOpen = false;
	}
	_updates.fire_done();
	return true;
}

QByteArray FileLoader::readLoadedPartBack(std::int64_t offset, int size) {
	Expects(offset >= 0 && size > 0);

	if (_fileIsOpen) {
		// ReadWrite keeps what was written, where opening with WriteOnly again would truncate it.
		// Reading moves the file position, which writeResultPart sets anew before it writes.
		if (_file.openMode() == QIODevice::WriteOnly) {
			_file.close();
			_fileIsOpen = _file.open(QIODevice::ReadWrite);
			if (!_fileIsOpen) {
				cancel(FailureReason::FileWriteFailure);
				return QByteArray();
			}
		}
		if (!_file.seek(offset)) {
			return QByteArray();
		}
		auto result = _file.read(size);
		return (result.size() == size) ? result : QByteArray();
	}
	return (_data.size() >= offset + size)
		? _data.mid(offset, size)
		: QByteArray();
}

bool FileLoader::writeResultPart(std::int64_t offset, QByteArray bytes) {
	Expects(!_finished);

	if (bytes.isEmpty()) {
		return true;
	}
	if (_fileIsOpen) {
		const auto fsize = _file.size();
		if (offset < fsize) {
			_skippedBytes -= bytes.size();
		} else if (offset > fsize) {
			_skippedBytes += offset - fsize;
		}
		_file.seek(offset);
		if (_file.write(bytes) != qint64(bytes.size())) {
			cancel(FailureReason::FileWriteFailure);
			return false;
		}
		return true;
	}
	if (_data.isEmpty() && offset == 0) {
		// The whole body in one part: shared, not copied.
		_data = std::move(bytes);
		return true;
	}
	_data.reserve(offset + bytes.size());
	if (offset > _data.size()) {
		_skippedBytes += offset - _data.size();
		_data.resize(offset);
	}
	if (offset == _data.size()) {
		_data.append(bytes);
	} else {
		_skippedBytes -= bytes.size();
		if (offset + bytes.size() > _data.size()) {
			_data.resize(offset + bytes.size());
		}
		std::copy(bytes.cbegin(), bytes.cend(), _data.begin() + offset);
	}
	return true;
}

bool FileLoader::finalizeResult() {
	Expects(!_finished);

	if (!_filename.isEmpty() && _toCache == LoadToCacheAsWell) {
		if (!_fileIsOpen) {
			_fileIsOpen = _file.open(QIODevice::WriteOnly);
		}
		_file.seek(0);
		if (!_fileIsOpen || _file.write(_data) != qint64(_data.size())) {
			cancel(FailureReason::FileWriteFailure);
			return false;
		}
	}
	_finished = true;
	if (_fileIsOpen) {
		_file.close();
		_fileIsOpen = false;
	}
	const auto key = cacheKey();
	if (_localStatus == LocalStatus::NotFound
		&& _toCache == LoadToCacheAsWell
		&& _data.size() <= Storage::kMaxFileInMemory
		&& Storage::IsCacheKey(key)) {
		// With a known _fullSize of 1000 and 400 bytes here, the value gets the prefix and
		// localLoaded later sees it as a part; a _fullSize of 0 means unknown and stores the bytes
		// as they are.
		auto value = (_fullSize != 0 && _fullSize != _data.size())
			? (QByteArray(kPartialPrefix) + _data)
			: _data;
		CacheDatabase().put(
			key,
			Storage::Cache::TaggedValue(std::move(value), _cacheTag),
			nullptr);
	}
	_updates.fire_done();
	return true;
}

void FileLoader::cancel() {
	cancel(FailureReason::NoFailure);
}

void FileLoader::cancel(FailureReason reason) {
	// Read before the data is dropped, since currentOffset() would then give 0.
	const auto started = (currentOffset() > 0);

	cancelHook();

	_finished = true;
	_cancelled = true;
	if (_fileIsOpen) {
		_file.close();
		_fileIsOpen = false;
		_file.remove();
	}
	_data = QByteArray();

	const auto weak = base::make_weak(this);
	if (reason == FailureReason::NoFailure) {
		_updates.fire_done();
	} else {
		_updates.fire_error({ reason, started });
	}
	// A subscriber may have destroyed the loader during the notification. The name is cleared only
	// now, so that fileName() still answers while subscribers are told.
	if (weak.get()) {
		_filename = QString();
		_file.setFileName(_filename);
	}
}
