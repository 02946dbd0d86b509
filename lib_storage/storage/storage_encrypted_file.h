/*
 * Declares a file object that joins a QFile and a file lock with the counter-mode state for the
 * file's contents. Such a state can't exist before a key and a salt are at hand, so open() takes
 * the key and the state sits in an optional.
 */
#pragma once

#include "base/file_lock.h"
#include "storage/storage_encryption.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <optional>

namespace Storage {

// An encrypted file: "RVLF", a plain salt, an encrypted header with a
// check value, then whole 16-byte blocks of AES-256-CTR data.
class File {
public:
	enum class Mode {
		Read,
		ReadAppend,
		Write,
	};
	enum class Result {
		Failed,
		LockFailed,
		WrongKey,
		Success,
	};

	static constexpr auto kHeaderRecordSize = kSaltSize + 48;
	// 4 + 64 + 48 puts the data at byte 116. That is no multiple of 16, so raw file positions of
	// data blocks would fail the whole-block check in CtrState.
	static constexpr auto kDataOffset = 4 + kHeaderRecordSize;

	[[nodiscard]] Result open(
		const QString &path,
		Mode mode,
		const EncryptionKey &key);

	[[nodiscard]] std::int64_t read(bytes::span bytes);
	[[nodiscard]] std::int64_t readWithPadding(bytes::span bytes);
	[[nodiscard]] bool write(bytes::span bytes);
	[[nodiscard]] bool writeWithPadding(bytes::span bytes);
	[[nodiscard]] bool seek(std::int64_t position);

	// Drops the data behind the current position.
	[[nodiscard]] bool truncateHere();

	[[nodiscard]] std::int64_t size() const {
		return _dataSize;
	}
	[[nodiscard]] std::int64_t offset() const;
	[[nodiscard]] bool isOpen() const {
		return _data.isOpen();
	}
	[[nodiscard]] bool flush();
	void close();

	[[nodiscard]] static bool Move(const QString &from, const QString &to);

private:
	// Three cipher blocks, as CtrState accepts whole blocks only.
	static constexpr auto kHeaderStreamSize = 48;

	[[nodiscard]] Result attemptOpen(Mode mode, const EncryptionKey &key);
	[[nodiscard]] Result writeHeader(const EncryptionKey &key);
	[[nodiscard]] Result readHeader(const EncryptionKey &key);
	void decrypt(bytes::span bytes);
	void encrypt(bytes::span bytes);

	QFile _data;
	base::FileLock _lock;
	std::int64_t _encryptionOffset = 0;
	std::int64_t _dataSize = 0;
	std::optional<CtrState> _state;

};

} // namespace Storage
