/*
 * Reads and writes the container files: magic, version, data and an MD5 over data, data size,
 * version and magic. A FileWriteDescriptor collects the data in memory and hands it over in
 * finish(), at the latest from its destructor. All container writes run on one worker thread,
 * where a WriteManager keeps at most one waiting entry per path. Reading takes place on the
 * calling thread and does not wait for queued writes, which is what WaitForWrites is for.
 */
#include "Storage/storage_file.h"

#include "Storage/local_key.h"
#include "base/logs.h"
#include "base/platform/base_platform_file_utilities.h"
#include "crl/crl_object_async.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QtEndian>

#include <cstring>
#include <deque>

namespace Storage::details {
namespace {

// One finished file: the hash is already computed, and WriteBody adds just magic and version.
struct WriteEntry {
	QString base;
	QString path;
	QByteArray data;
	QByteArray md5;
};

// Fixes the byte order whatever the machine: 260 becomes 04 01 00 00.
QByteArray LittleEndian(qint32 value) {
	auto result = QByteArray(4, Qt::Uninitialized);
	qToLittleEndian(value, result.data());
	return result;
}

// Opens the file, creating a missing base folder on the first failure.
bool OpenForWrite(QFileDevice &file, const QString &base) {
	if (file.open(QIODevice::WriteOnly)) {
		return true;
	}
	const auto dir = QDir(base);
	// If the folder exists, the failure has another cause and a second try would not help.
	if (dir.exists() || !QDir().mkpath(dir.absolutePath())) {
		return false;
	}
	return file.open(QIODevice::WriteOnly);
}

bool WriteBody(QFileDevice &file, const WriteEntry &entry) {
	return file.write(kMagic, kMagicSize) == kMagicSize
		&& file.write(LittleEndian(kVersion)) == 4
		&& file.write(entry.data) == entry.data.size()
		&& file.write(entry.md5) == entry.md5.size();
}

// Writes beside the target and renames, so the file at path is not opened for writing itself. For
// "setting" the new data goes to "settings", and if that way fails, to "setting0".
void WriteFile(const WriteEntry &entry) {
	const auto &path = entry.path;
	const auto saveName = path + 's';
	const auto fallbackName = path + '0';
	const auto oldName = path + '1';

	auto save = QSaveFile(saveName);
	if (OpenForWrite(save, entry.base)) {
		if (WriteBody(save, entry) && save.commit()) {
			// The leftovers go only after the new data is committed under its own name.
			QFile::remove(fallbackName);
			QFile::remove(oldName);
			if (base::Platform::RenameWithOverwrite(saveName, path)) {
				base::Platform::SyncParentDirectory(path);
				base::Platform::RemoveStaleSaveFiles(saveName);
				return;
			}
		}
		LOG(("Storage Error: Could not commit '%1'.").arg(saveName));
	} else {
		LOG(("Storage Error: Could not open '%1' for writing.").arg(saveName));
	}

	// The fallback ends at the path the reader reads.
	auto fallback = QFile(fallbackName);
	if (!OpenForWrite(fallback, entry.base)) {
		LOG(("Storage Error: Could not open '%1' for writing."
			).arg(fallbackName));
		return;
	}
	WriteBody(fallback, entry);
	base::Platform::FlushFileData(fallback);
	fallback.close();
	QFile::remove(oldName);
	if (!base::Platform::RenameWithOverwrite(fallbackName, path)) {
		LOG(("Storage Error: Could not rename '%1' to '%2'."
			).arg(fallbackName, path));
	} else {
		base::Platform::SyncParentDirectory(path);
	}
}

// Used on its own thread alone, through sync() and async(), which is why the queue has no lock.
class WriteManager final {
public:
	explicit WriteManager(crl::weak_on_thread<WriteManager> weak)
	: _weak(weak) {
	}

	// A newer entry for a waiting path takes over its place in the queue: A, B and then a new A
	// give two writes, the new A and B.
	void put(WriteEntry &&entry) {
		const auto i = find(entry.path);
		if (i != end(_queue)) {
			i->base = std::move(entry.base);
			i->data = std::move(entry.data);
			i->md5 = std::move(entry.md5);
		} else {
			_queue.push_back(std::move(entry));
		}
		writeNextAsync();
	}

	void writeNow(WriteEntry &&entry) {
		const auto i = find(entry.path);
		if (i != end(_queue)) {
			// An older entry left waiting would later overwrite the newer data written here.
			_queue.erase(i);
		}
		WriteFile(entry);
	}

	void writeAll() {
		while (writeNext()) {
		}
	}

private:
	std::deque<WriteEntry>::iterator find(const QString &path) {
		return std::find_if(begin(_queue), end(_queue), [&](
				const WriteEntry &entry) {
			return entry.path == path;
		});
	}

	// Writes one file per task, so a put or writeNow can get in between two files.
	void writeNextAsync() {
		_weak.with([](WriteManager &that) {
			if (that.writeNext()) {
				that.writeNextAsync();
			}
		});
	}

	// Writes the front entry; true while entries remain.
	bool writeNext() {
		if (_queue.empty()) {
			return false;
		}
		auto entry = std::move(_queue.front());
		_queue.pop_front();
		WriteFile(entry);
		return !_queue.empty();
	}

	crl::weak_on_thread<WriteManager> _weak;
	std::deque<WriteEntry> _queue;

};

// Lives until the process ends; the worker thread is never stopped.
crl::object_on_thread<WriteManager> &Manager() {
	static const auto result = new crl::object_on_thread<WriteManager>();
	return *result;
}

QString HexBytes(const QByteArray &bytes) {
	auto result = QStringList();
	for (const auto byte : bytes) {
		// Going through uchar avoids sign extension: the byte FF would otherwise print as
		// FFFFFFFF.
		result.push_back(QString::asprintf("%02X", uint(uchar(byte))));
	}
	return result.join(' ');
}

} // namespace

FileWriteDescriptor::FileWriteDescriptor(
	const QString &name,
	const QString &basePath,
	bool sync)
: _base(basePath)
, _path(basePath + name)
, _sync(sync) {
	init();
}

// Takes the path apart and joins it again: "b.bin" becomes "./b.bin". The queue compares paths as
// text, so two spellings of one file count as two.
FileWriteDescriptor::FileWriteDescriptor(const QString &path, bool sync)
: _base(QFileInfo(path).path() + '/')
, _path(_base + QFileInfo(path).fileName())
, _sync(sync) {
	init();
}

void FileWriteDescriptor::init() {
	_buffer.setBuffer(&_payload);
	_buffer.open(QIODevice::WriteOnly);
	_stream.setDevice(&_buffer);
}

FileWriteDescriptor::~FileWriteDescriptor() {
	finish();
}

// Feeds the hash with the same bytes that QDataStream writes: a big-endian length, FFFFFFFF for a
// null array, then the content. A salt of 32 bytes adds 36 to _fullSize.
void FileWriteDescriptor::writeData(const QByteArray &bytes) {
	if (_finished) {
		return;
	}
	_stream << bytes;
	const auto size = quint32(bytes.isNull() ? 0xFFFFFFFFU : bytes.size());
	uchar count[4];
	qToBigEndian(size, count);
	_md5.feed(count, 4);
	_md5.feed(bytes.constData(), bytes.size());
	_fullSize += bytes.size() + 4;
}

void FileWriteDescriptor::writeEncrypted(
		EncryptedDescriptor &data,
		const std::shared_ptr<AuthKey> &key) {
	writeData(PrepareEncrypted(data, key));
}

void FileWriteDescriptor::finish() {
	if (_finished) {
		return;
	}
	// From here on writeData does nothing, and the destructor's call does not write a second time.
	_finished = true;
	_stream.setDevice(nullptr);
	// ReadFile builds the same tail of size, version and magic, so the order has to stay equal in
	// both.
	const auto tail = LittleEndian(_fullSize) + LittleEndian(kVersion);
	_md5.feed(tail.constData(), tail.size());
	_md5.feed(kMagic, kMagicSize);
	_buffer.close();

	auto entry = WriteEntry{
		_base,
		_path,
		_payload,
		QByteArray(reinterpret_cast<const char*>(_md5.result()), 16),
	};
	if (_sync) {
		// Capturing by reference works here because sync() returns only after the lambda has run.
		Manager().sync([&](WriteManager &manager) {
			manager.writeNow(std::move(entry));
		});
	} else {
		Manager().async([entry = std::move(entry)](
				WriteManager &manager) mutable {
			manager.put(std::move(entry));
		});
	}
}

// Checks everything before it fills the result, so a false leaves the descriptor untouched.
bool ReadFile(FileReadDescriptor &result, const QString &path) {
	if (path.isEmpty()) {
		return false;
	}
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		DEBUG_LOG(("App Info: failed to open '%1' for reading").arg(path));
		return false;
	}
	const auto magic = file.read(kMagicSize);
	if (magic.size() != kMagicSize) {
		DEBUG_LOG(("App Info: failed to read magic from '%1'").arg(path));
		return false;
	}
	if (std::memcmp(magic.constData(), kMagic, kMagicSize) != 0) {
		DEBUG_LOG(("App Info: bad magic %1 in '%2'"
			).arg(HexBytes(magic), path));
		return false;
	}
	const auto versionBytes = file.read(4);
	if (versionBytes.size() != 4) {
		DEBUG_LOG(("App Info: failed to read version from '%1'").arg(path));
		return false;
	}
	const auto version = qFromLittleEndian<qint32>(versionBytes.constData());
	// Files of older versions are accepted, those of newer ones refused.
	if (version > kVersion) {
		DEBUG_LOG(("App Info: version too big %1 for '%2', my version %3"
			).arg(version).arg(path).arg(kVersion));
		return false;
	}
	auto bytes = file.readAll();
	if (bytes.size() < 16) {
		DEBUG_LOG(("App Info: bad file '%1', could not read sign part"
			).arg(path));
		return false;
	}
	// The last 16 bytes are the MD5: of 100 bytes after the version, 84 are data.
	const auto dataSize = qint32(bytes.size() - 16);
	auto md5 = HashMd5(bytes.constData(), dataSize);
	const auto tail = LittleEndian(dataSize) + versionBytes + magic;
	md5.feed(tail.constData(), tail.size());
	if (std::memcmp(md5.result(), bytes.constData() + dataSize, 16) != 0) {
		DEBUG_LOG(("App Info: bad file '%1', signature did not match"
			).arg(path));
		return false;
	}
	// Cuts off the MD5, so that atEnd() on the stream means the end of the data.
	bytes.resize(dataSize);
	result.version = version;
	result.data = std::move(bytes);
	result.buffer.setBuffer(&result.data);
	result.buffer.open(QIODevice::ReadOnly);
	result.stream.setDevice(&result.buffer);
	// A fixed format keeps the parsing the same whichever Qt the program is built with.
	result.stream.setVersion(QDataStream::Qt_5_1);
	return true;
}

bool CheckStreamStatus(QDataStream &stream) {
	if (stream.status() != QDataStream::Ok) {
		LOG(("Bad data stream status: %1").arg(int(stream.status())));
		return false;
	}
	return true;
}

// Writes queued by this thread before the call reach the manager first, so writeAll covers them.
void WaitForWrites() {
	Manager().sync([](WriteManager &manager) {
		manager.writeAll();
	});
}

} // namespace Storage::details
