/*
 * Declares a writer that gathers one file's contents in a memory buffer, through writeData() and
 * writeEncrypted() and then finish(), and a read structure that receives the version, the bytes
 * and a stream from ReadFile().
 */
#pragma once

#include "Storage/hash.h"
#include "core/version.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QString>

#include <memory>

namespace Storage {

class AuthKey;

namespace details {

struct EncryptedDescriptor;

inline constexpr char kMagic[] = { 'K', 'o', 'r', 'v', 'i', 'd', '$' };
// Must equal the number of characters in kMagic, which has no terminating zero: the seven entries
// run from 'K' to '$'.
inline constexpr int kMagicSize = 7;
// Follows the application version, so raising that changes this value too.
inline constexpr qint32 kVersion = Core::kAppVersion;

// Builds a signed container in memory and hands it to the writer thread.
class FileWriteDescriptor final {
public:
	FileWriteDescriptor(const QString &name, const QString &basePath, bool sync);
	FileWriteDescriptor(const QString &path, bool sync);
	FileWriteDescriptor(const FileWriteDescriptor &other) = delete;
	FileWriteDescriptor &operator=(const FileWriteDescriptor &other) = delete;
	~FileWriteDescriptor();

	void writeData(const QByteArray &bytes);
	void writeEncrypted(
		EncryptedDescriptor &data,
		const std::shared_ptr<AuthKey> &key);
	void finish();

private:
	void init();

	QString _base;
	QBuffer _buffer;
	QDataStream _stream;
	QByteArray _payload;
	QString _path;
	HashMd5 _md5;
	qint32 _fullSize = 0;
	bool _sync = false;
	bool _finished = false;

};

struct FileReadDescriptor final {
	FileReadDescriptor() = default;
	FileReadDescriptor(const FileReadDescriptor &other) = delete;
	FileReadDescriptor &operator=(const FileReadDescriptor &other) = delete;

	qint32 version = 0;
	QByteArray data;
	QBuffer buffer;
	// Declared after the buffer and so destroyed before it; a stream attached to that buffer never
	// outlives it.
	QDataStream stream;
};

[[nodiscard]] bool ReadFile(FileReadDescriptor &result, const QString &path);
[[nodiscard]] bool CheckStreamStatus(QDataStream &stream);

// Blocks until every queued write has been written.
void WaitForWrites();

} // namespace details
} // namespace Storage
