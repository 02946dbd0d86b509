#include "cache_test_support.h"

#include "storage/storage_encrypted_file.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

namespace test::cache {

Clock ManualClock::clock() {
	return {
		.unixtime = [state = state] { return state->seconds.load(); },
		.now = [state = state] { return state->milliseconds.load(); },
	};
}

Storage::EncryptionKey MakeKey(unsigned char fill) {
	auto bytes = std::vector<bytes::type>(Storage::EncryptionKey::kSize);
	for (auto i = 0; i != int(bytes.size()); ++i) {
		bytes[i] = bytes::type(fill + i);
	}
	return Storage::EncryptionKey(std::move(bytes));
}

QByteArray Bytes(int size, char fill) {
	return QByteArray(size, fill);
}

bool WaitFor(const std::function<bool()> &check) {
	while (!check()) {
		QCoreApplication::processEvents();
		QThread::msleep(2);
	}
	return true;
}

Settings FastSettings() {
	auto result = Settings();
	result.bundleWriteDelay = 1000;
	result.pruneDelay = 5;
	result.maxPruneCheckDelay = 20;
	result.readBlockSize = 64 * 1024;
	return result;
}

Engine::Engine(const QString &path, const Settings &settings, Clock clock)
: _object(path, settings, std::move(clock)) {
}

Engine::~Engine() {
	close();
}

Error Engine::open(const Storage::EncryptionKey &key) {
	auto result = Error{ Error::Type::IO, "not called" };
	sync([&](DatabaseObject &that) {
		auto copy = key;
		that.open(std::move(copy), [&](Error error) { result = error; });
	});
	return result;
}

void Engine::close() {
	sync([](DatabaseObject &that) { that.close(nullptr); });
}

Error Engine::put(const Key &key, const QByteArray &bytes, std::uint8_t tag) {
	auto result = Error{ Error::Type::IO, "not called" };
	sync([&](DatabaseObject &that) {
		auto copy = bytes;
		that.put(key, TaggedValue(std::move(copy), tag), [&](Error error) {
			result = error;
		});
	});
	return result;
}

TaggedValue Engine::get(const Key &key) {
	auto result = TaggedValue();
	sync([&](DatabaseObject &that) {
		that.get(key, [&](TaggedValue &&value) { result = std::move(value); });
	});
	return result;
}

Error Engine::remove(const Key &key) {
	auto result = Error{ Error::Type::IO, "not called" };
	sync([&](DatabaseObject &that) {
		that.remove(key, [&](Error error) { result = error; });
	});
	return result;
}

Error Engine::copy(const Key &from, const Key &to) {
	auto result = Error{ Error::Type::IO, "not called" };
	sync([&](DatabaseObject &that) {
		that.copyIfEmpty(from, to, [&](Error error) { result = error; });
	});
	return result;
}

Error Engine::move(const Key &from, const Key &to) {
	auto result = Error{ Error::Type::IO, "not called" };
	sync([&](DatabaseObject &that) {
		that.moveIfEmpty(from, to, [&](Error error) { result = error; });
	});
	return result;
}

Error Engine::clear() {
	auto result = Error{ Error::Type::IO, "not called" };
	sync([&](DatabaseObject &that) {
		that.clear([&](Error error) { result = error; });
	});
	return result;
}

void Engine::waitForCleaner() {
	auto semaphore = std::make_shared<QSemaphore>();
	sync([&](DatabaseObject &that) {
		that.waitForCleaner([=] { semaphore->release(); });
	});
	semaphore->acquire();
}

Stats Engine::stats() {
	auto result = Stats();
	sync([&](DatabaseObject &that) {
		auto lifetime = rpl::lifetime();
		that.stats() | rpl::start_with_next([&](Stats &&stats) {
			result = std::move(stats);
		}, lifetime);
	});
	return result;
}

int CountValueFiles(const QString &versionPath) {
	auto result = 0;
	auto i = QDirIterator(versionPath, QDir::Files, QDirIterator::Subdirectories);
	while (i.hasNext()) {
		const auto path = i.next();
		if (QFileInfo(path).dir() != QDir(versionPath)) {
			++result;
		}
	}
	return result;
}

QByteArray ReadBinlogData(
		const QString &path,
		const Storage::EncryptionKey &key) {
	auto file = Storage::File();
	if (file.open(path, Storage::File::Mode::Read, key)
		!= Storage::File::Result::Success) {
		return QByteArray();
	}
	auto result = QByteArray(file.size(), Qt::Uninitialized);
	if (file.read(bytes::make_detached_span(result)) != file.size()) {
		return QByteArray();
	}
	return result;
}

} // namespace test::cache
