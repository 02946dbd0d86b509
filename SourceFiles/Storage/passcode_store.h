#pragma once

#include <QtCore/QByteArray>

#include <memory>
#include <optional>

namespace Storage {

// Keeps the passcode of the settings file outside the working folder.
class PasscodeStore {
public:
	virtual ~PasscodeStore() = default;

	// Whether the store can be reached now.
	[[nodiscard]] virtual bool available() = 0;
	// The stored passcode; nullopt when none is stored or on an error.
	[[nodiscard]] virtual std::optional<QByteArray> load() = 0;
	[[nodiscard]] virtual bool save(const QByteArray &passcode) = 0;
};

// The desktop secret store (freedesktop Secret Service).
[[nodiscard]] std::unique_ptr<PasscodeStore> CreateSecretServicePasscodeStore();

} // namespace Storage
