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

// The stored passcode, or a fresh one stored; nullopt while the store
// cannot be reached or keeps it locked.
[[nodiscard]] std::optional<QByteArray> AskPasscode(PasscodeStore &store);

// Asks the store now, on the calling thread (which may wait for the
// user to unlock it), and answers later from what it gave, touching the
// store no more.
[[nodiscard]] std::unique_ptr<PasscodeStore> ReadPasscodeAhead(
	std::unique_ptr<PasscodeStore> store);

} // namespace Storage
