#pragma once

#include "Storage/recent_image.h"
#include "core/application.h"
#include "rpl/producer.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace Core {
class Settings;
} // namespace Core

namespace Storage {

class PasscodeStore;

// The application's storage: the encrypted settings file and the label,
// JSON and sticker catalogue files.
class Storage final : public Core::Service {
public:
	Storage(
		Core::Settings &settings,
		std::unique_ptr<PasscodeStore> passcodes);
	~Storage();

	// Queues a write of every stored setting (merged with a queued one).
	void writeSettings() const;
	void readSettings();

	// Writes the text as Base64 through a save file; false on failure.
	bool writeTemplate(const QString &path, const QString &json);
	// Plain JSON, Base64 or the container form; empty on failure.
	[[nodiscard]] QString readTemplate(const QString &path) const;
	void writeStickers(const QString &path, const QString &json);
	[[nodiscard]] QString readStickers(const QString &path) const;

	// Puts the image first (a sticker image as a copy, also in the
	// caller's pointer) and saves the list of at most 200 entries.
	void pushRecentImage(std::shared_ptr<RecentImage> &image);
	[[nodiscard]] QList<std::shared_ptr<RecentImage>> getRecentImages() const;
	[[nodiscard]] rpl::producer<> recentImagesChanged() const;

	// The settings are only read in this run: the secret store that keeps
	// their passcode could not be reached.
	[[nodiscard]] bool settingsReadOnly() const;
	// Called once per run, at the first write asked for while the settings
	// are read-only, so that the user learns that changes are not kept.
	void setNotStoredHandler(std::function<void()> handler);

	class Impl;

private:
	const std::unique_ptr<Impl> _impl;

};

[[nodiscard]] Storage &instance();

} // namespace Storage
