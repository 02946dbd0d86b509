/*
 * Gives the targets a working folder, a storage and a way in and out of the signed container.
 * WriteContainer puts down a salt and then the encrypted block, and ReadContainer takes them in
 * the same order, deriving the key from the salt it finds. FreshWorkingFolder comes first, as it
 * sets the global folder the storage's paths start from.
 */
#include "storage_support.h"

#include "fuzz_support.h"

#include "Storage/local_key.h"
#include "Storage/storage_file.h"
#include "core/settings_globals.h"

#include <QtCore/QDir>

namespace fuzz {

QString FreshWorkingFolder() {
	gWorkingDir = FreshFolder();
	QDir().mkpath(gWorkingDir + "Korvid/File/Stickers");
	return gWorkingDir;
}

std::unique_ptr<Storage::Storage> MakeStorage(Core::Settings &settings) {
	return std::make_unique<Storage::Storage>(
		settings,
		std::make_unique<EmptyPasscodeStore>());
}

void WriteContainer(const QString &path, const QByteArray &content) {
	using namespace Storage::details;
	const auto salt = QByteArray(32, 's');
	auto file = FileWriteDescriptor(path, true);
	file.writeData(salt);
	auto data = EncryptedDescriptor(uint(content.size()));
	data.stream.writeRawData(content.constData(), int(content.size()));
	file.writeEncrypted(data, CreateLegacyLocalKey(QByteArray(), salt));
}

QByteArray ReadContainer(const QString &path) {
	using namespace Storage::details;
	auto file = FileReadDescriptor();
	if (!ReadFile(file, path)) {
		return QByteArray();
	}
	auto salt = QByteArray();
	auto encrypted = QByteArray();
	file.stream >> salt >> encrypted;
	auto data = EncryptedDescriptor();
	if (!CheckStreamStatus(file.stream)
		|| !DecryptLocal(data, encrypted, CreateLegacyLocalKey(QByteArray(), salt))) {
		return QByteArray();
	}
	// Drops the four bytes that stand before the content in the decrypted data.
	return data.data.mid(4);
}

} // namespace fuzz
