#pragma once

#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/core_settings.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

// The application's storage in a fresh working folder, for the targets of
// its files.
namespace fuzz {

// A secret store that is always there and holds the empty passcode, so
// that the settings file is read and written with the legacy key.
class EmptyPasscodeStore final : public Storage::PasscodeStore {
public:
	bool available() override {
		return true;
	}
	std::optional<QByteArray> load() override {
		return QByteArray();
	}
	bool save(const QByteArray &) override {
		return true;
	}
};

// Sets the working folder to a fresh one; the storage is made by the caller
// (it reads the settings file and the recent list when it is made).
QString FreshWorkingFolder();

[[nodiscard]] std::unique_ptr<Storage::Storage> MakeStorage(Core::Settings &settings);

// A signed container holding a 32-byte salt and one block with the given
// content, encrypted with the legacy key of the empty passcode.
void WriteContainer(const QString &path, const QByteArray &content);

// The decrypted content of such a container, empty when it does not read.
[[nodiscard]] QByteArray ReadContainer(const QString &path);

} // namespace fuzz
