#pragma once

#include "database/database.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <mutex>

namespace test {

// Keeps the messages that reach Qt's logger while it lives.
class QtMessages final {
public:
	QtMessages();
	~QtMessages();

	[[nodiscard]] QStringList lines() const;

private:
	static void Handle(
		QtMsgType type,
		const QMessageLogContext &context,
		const QString &message);

	QtMessageHandler _previous = nullptr;

};

// A database of its own in a temporary working folder.
struct TempDatabase {
	explicit TempDatabase(QByteArray passphrase = Database::DefaultPassphrase())
	: database(Database::Settings{
		.workingDir = dir.path(),
		.passphrase = passphrase,
	}) {
	}

	QTemporaryDir dir;
	Database::Database database;
};

} // namespace test
