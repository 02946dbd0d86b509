/*
 * Reads and writes a file encrypted as a counter-mode stream behind a header of magic, plain salt
 * and an encrypted check of the key. open() leads through attemptOpen() to the header methods,
 * which create _state; reading and writing depend on it. _encryptionOffset counts from the end of
 * the salt and has to move together with the position of _data, or the wrong part of the key
 * stream is applied. Positions given to seek() and returned by offset() count from the first byte
 * after the header.
 */
#include "storage/storage_encrypted_file.h"

#include "base/assertion.h"
#include "base/platform/base_platform_file_utilities.h"
#include "base/random.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <array>

namespace Storage {
namespace {

constexpr auto kMagic = std::array<char, 4>{ 'R', 'V', 'L', 'F' };
constexpr auto kCheckValueOffset = kSaltSize + 16;

// Ties the key to the header by hashing the key, the salt and the 16 bytes after it. It needs
// those bytes in plain form, so writeHeader() calls it before encrypting and readHeader() after
// decrypting.
[[nodiscard]] std::array<bytes::type, 32> CheckValue(
		const EncryptionKey &key,
		bytes::const_span record) {
	return Sha256({
		bytes::const_span(key.data()),
		record.subspan(0, kCheckValueOffset),
	});
}

[[nodiscard]] char *Chars(bytes::span bytes) {
	return reinterpret_cast<char*>(bytes.data());
}

} // namespace

File::Result File::open(
		const QString &path,
		Mode mode,
		const EncryptionKey &key) {
	close();

	const auto info = QFileInfo(path);
	if (mode != Mode::Read) {
		const auto folder = info.absoluteDir();
		if (!folder.exists() && !QDir().mkpath(folder.absolutePath())) {
			return Result::Failed;
		}
	}
	_data.setFileName(info.absoluteFilePath());
	const auto result = attemptOpen(mode, key);
	// A failed open ends in close(), so the object is never left half open with a lock or a state.
	if (result != Result::Success) {
		close();
	}
	return result;
}

File::Result File::attemptOpen(Mode mode, const EncryptionKey &key) {
	switch (mode) {
	// Reading takes no lock, so a file that cannot be opened gives Failed here and LockFailed in
	// the other modes.
	case Mode::Read:
		if (!_data.open(QIODevice::ReadOnly)) {
			return Result::Failed;
		}
		return readHeader(key);
	case Mode::ReadAppend:
		if (!_lock.lock(_data, QIODevice::ReadWrite)) {
			return Result::LockFailed;
		}
		// An empty file gets a new header. In an existing one the position ends up at the start of
		// the data, so the caller must read or seek to the end before appending.
		return (_data.size() > 0) ? readHeader(key) : writeHeader(key);
	case Mode::Write:
		if (!_lock.lock(_data, QIODevice::WriteOnly | QIODevice::Truncate)) {
			return Result::LockFailed;
		}
		return writeHeader(key);
	}
	Unexpected("Mode in Storage::File::attemptOpen.");
}

File::Result File::writeHeader(const EncryptionKey &key) {
	Expects(!_state.has_value());
	Expects(_data.pos() == 0);

	auto record = std::array<bytes::type, kHeaderRecordSize>();
	const auto salt = bytes::span(record).subspan(0, kSaltSize);
	base::RandomFill(salt);
	_state = key.prepareCtrState(salt);
	// Format 0 and 15 zero bytes follow the salt.
	const auto check = CheckValue(key, record);
	std::copy(check.begin(), check.end(), record.begin() + kCheckValueOffset);

	if (_data.write(kMagic.data(), kMagic.size()) != qint64(kMagic.size())) {
		// The salt is written directly and not through write(), because readHeader() needs it in
		// plain form to build the state.
		return Result::Failed;
	} else if (_data.write(Chars(salt), kSaltSize) != kSaltSize) {
		return Result::Failed;
	} else if (!write(bytes::span(record).subspan(kSaltSize))) {
		return Result::Failed;
	}
	_dataSize = 0;
	return Result::Success;
}

File::Result File::readHeader(const EncryptionKey &key) {
	Expects(!_state.has_value());
	Expects(_data.pos() == 0);

	auto record = std::array<bytes::type, kHeaderRecordSize>();
	if (!_data.seek(kMagic.size())
		|| _data.read(Chars(record), kHeaderRecordSize) != kHeaderRecordSize) {
		return Result::Failed;
	}
	const auto salt = bytes::span(record).subspan(0, kSaltSize);
	_state = key.prepareCtrState(salt);
	decrypt(bytes::span(record).subspan(kSaltSize));

	const auto check = CheckValue(key, record);
	// A damaged header fails this comparison just as a wrong key does, so both give WrongKey.
	if (!std::equal(
			check.begin(),
			check.end(),
			record.begin() + kCheckValueOffset)) {
		return Result::WrongKey;
	} else if (record[kSaltSize] != bytes::type(0)) {
		return Result::Failed;
	}
	// Leaves out an incomplete last block: with blocks of 16 bytes, 100 bytes of data count as 96.
	const auto data = _data.size() - kDataOffset;
	_dataSize = data - (data % kBlockSize);
	return Result::Success;
}

void File::decrypt(bytes::span bytes) {
	Expects(_state.has_value());

	_state->decrypt(bytes, _encryptionOffset);
	_encryptionOffset += bytes.size();
}

void File::encrypt(bytes::span bytes) {
	Expects(_state.has_value());

	_state->encrypt(bytes, _encryptionOffset);
	_encryptionOffset += bytes.size();
}

// Returns the number of bytes read in whole blocks, and 0 both at the end and on an error. With
// blocks of 16 bytes, 40 bytes available give 32, and the position steps back by 8 to stay on a
// block border.
std::int64_t File::read(bytes::span bytes) {
	Expects(bytes.size() % kBlockSize == 0);

	auto count = _data.read(Chars(bytes), bytes.size());
	if (count <= 0) {
		return 0;
	}
	if (const auto surplus = count % kBlockSize) {
		if (!_data.seek(_data.pos() - surplus)) {
			return 0;
		}
		count -= surplus;
	}
	decrypt(bytes.subspan(0, count));
	return count;
}

// Reads a length that need not fill whole blocks. For 20 bytes with 16-byte blocks it reads 16
// directly, then a full block of which 4 bytes are copied, so the position moves by 32. A short
// read returns only what arrived.
std::int64_t File::readWithPadding(bytes::span bytes) {
	const auto size = std::int64_t(bytes.size());
	const auto full = size - (size % kBlockSize);
	const auto tail = size - full;
	if (full > 0) {
		const auto count = read(bytes.subspan(0, full));
		if (count != full) {
			return count;
		}
	}
	if (!tail) {
		return size;
	}
	auto block = std::array<bytes::type, kBlockSize>();
	if (!read(block)) {
		return full;
	}
	std::copy(block.begin(), block.begin() + tail, bytes.begin() + full);
	return size;
}

// Encrypts in the caller's buffer: after success it holds the encrypted bytes, after a failed
// write the plain ones again.
bool File::write(bytes::span bytes) {
	Expects(bytes.size() % kBlockSize == 0);

	if (!isOpen()) {
		return false;
	}
	encrypt(bytes);
	const auto count = _data.write(Chars(bytes), bytes.size());
	if (count == qint64(bytes.size())) {
		_dataSize = std::max(_dataSize, offset());
		return true;
	}
	// encrypt() has moved the offset on, so it must go back before decrypting with the same part
	// of the stream.
	_encryptionOffset -= bytes.size();
	_state->decrypt(bytes, _encryptionOffset);
	if (count > 0) {
		_data.seek(_data.pos() - count);
	}
	return false;
}

bool File::writeWithPadding(bytes::span bytes) {
	const auto size = std::int64_t(bytes.size());
	const auto full = size - (size % kBlockSize);
	const auto tail = size - full;
	if (full > 0 && !write(bytes.subspan(0, full))) {
		return false;
	}
	if (!tail) {
		return true;
	}
	auto block = std::array<bytes::type, kBlockSize>();
	std::copy(bytes.begin() + full, bytes.end(), block.begin());
	// The filler is random and not marked in the file, so the reader has to know the real length.
	base::RandomFill(bytes::span(block).subspan(tail));
	if (write(block)) {
		return true;
	}
	// The whole blocks were written and left encrypted by the first write(), so they are restored
	// here. The tail was encrypted in a copy and needs no undoing.
	if (full > 0) {
		_encryptionOffset -= full;
		_state->decrypt(bytes.subspan(0, full), _encryptionOffset);
		_data.seek(_data.pos() - full);
	}
	return false;
}

// The end of the data is allowed, so that appending can start there. A refused position changes
// nothing.
bool File::seek(std::int64_t position) {
	if (position < 0 || position > _dataSize) {
		return false;
	} else if (!_data.seek(kDataOffset + position)) {
		return false;
	}
	_encryptionOffset = kHeaderStreamSize + position;
	return true;
}

bool File::truncateHere() {
	const auto position = offset();
	// seek() still checks against the old _dataSize, so that is updated only once both steps
	// succeed.
	if (!_data.resize(kDataOffset + position) || !seek(position)) {
		return false;
	}
	_dataSize = position;
	return true;
}

// Stays at 0 while the header is being written, when the stream offset is still within the header.
std::int64_t File::offset() const {
	return std::max(_encryptionOffset - kHeaderStreamSize, std::int64_t(0));
}

bool File::flush() {
	return _data.flush();
}

void File::close() {
	_lock.unlock();
	_data.close();
	_data.setFileName(QString());
	_encryptionOffset = _dataSize = 0;
	// The header methods assert that there is no state, so reopening depends on this reset.
	_state = std::nullopt;
}

// QFile::rename() does not replace an existing file, so the destination is removed first, and only
// if its lock can be taken, which fails while another holder keeps it.
bool File::Move(const QString &from, const QString &to) {
	if (!QFile::exists(from)) {
		return false;
	} else if (QFile::exists(to)) {
		auto destination = QFile(to);
		auto lock = base::FileLock();
		if (!lock.lock(destination, QIODevice::ReadWrite)) {
			return false;
		}
		lock.unlock();
		destination.close();
		if (!destination.remove()) {
			return false;
		}
	}
	if (!QFile::rename(from, to)) {
		return false;
	}
	base::Platform::SyncParentDirectory(to);
	return true;
}

} // namespace Storage
