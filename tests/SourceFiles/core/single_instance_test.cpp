#include "core/sandbox.h"
#include "support/instance_runs.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A Unix socket's address holds 107 bytes and a zero.
constexpr auto kSocketPathLimit = 107;

// Starts of the real program start-up (with a recording main window) in
// a private runtime folder.
class SingleInstanceTest : public test::InstanceRuns {
protected:
	SingleInstanceTest() : InstanceRuns(KORVID_INSTANCE_HELPER) {
	}

	// A private folder whose path is `length` bytes long.
	QString folderOfLength(const QString &name, int length) const {
		auto result = _dir.path() + '/' + name;
		result += '/' + QString(length - int(result.size()) - 1, 'x');
		EXPECT_TRUE(QDir().mkpath(result));
		QFile::setPermissions(result, QFileDevice::ReadOwner
			| QFileDevice::WriteOwner
			| QFileDevice::ExeOwner);
		return result;
	}

	QProcess *startFirst() {
		const auto first = start("first", {});
		EXPECT_TRUE(waitFor([&] { return events("first").contains("window"); }));
		return first;
	}

	QString touch(const QString &name) const {
		const auto path = _dir.path() + '/' + name;
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		return path;
	}
};

TEST_F(SingleInstanceTest, SecondStartHandsOverAndQuitEndsTheFirst) {
	const auto first = startFirst();
	const auto plain = touch("a.korvid");
	const auto special = touch(QString::fromUtf8("caf\xc3\xa9 100%;x.korvid"));

	EXPECT_EQ(run("second", { plain, special, "-key", "topsecret" }), 0);
	EXPECT_TRUE(waitFor([&] { return events("first").size() >= 4; }));
	// The command runs as it is read; the paths open after the read.
	EXPECT_EQ(events("first"), QStringList({
		"window",
		"activate",
		"open " + plain,
		"open " + special,
	}));
	EXPECT_TRUE(events("second").isEmpty());
	EXPECT_FALSE(log("second").contains("topsecret"));

	EXPECT_EQ(run("third", { "-quit" }), 0);
	ASSERT_TRUE(first->waitForFinished(-1));
	EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(first->exitCode(), 0);
	EXPECT_FALSE(QFile::exists(serverName()));
}

// A zero byte spoils only its own message; a client that never ends its
// message is cut off once its bytes pass the bound.
TEST_F(SingleInstanceTest, MalformedMessagesAreDroppedAlone) {
	const auto first = startFirst();
	auto client = QLocalSocket();
	client.connectToServer(serverName());
	ASSERT_TRUE(client.waitForConnected(-1));
	client.write(QByteArray("SEND:a\0b;CMD:show;", 19));
	ASSERT_TRUE(client.waitForBytesWritten(-1));
	auto reply = QByteArray();
	EXPECT_TRUE(waitFor([&] {
		client.waitForReadyRead(20);
		reply += client.readAll();
		return reply.endsWith("_1;");
	})) << reply.toStdString();
	EXPECT_TRUE(log("first").contains("1 malformed messages dropped"));

	client.write(QByteArray(Core::kMaxChannelBuffer + 1, 'x'));
	EXPECT_TRUE(waitFor([&] {
		client.waitForDisconnected(20);
		return client.state() == QLocalSocket::UnconnectedState;
	}));
	EXPECT_TRUE(waitFor([&] {
		return log("first").contains("without an end of message, disconnecting");
	}));
	EXPECT_EQ(run("second", { "-quit" }), 0);
	EXPECT_TRUE(first->waitForFinished(-1));
}

TEST_F(SingleInstanceTest, QuitWithoutRunningInstanceMakesNoWindow) {
	EXPECT_EQ(run("alone", { "-quit" }), 0);
	EXPECT_TRUE(events("alone").isEmpty());
	EXPECT_TRUE(log("alone").contains("This is the only instance"));
}

TEST_F(SingleInstanceTest, StaleSocketIsReplaced) {
	const auto path = QFile::encodeName(serverName());
	const auto stale = socket(AF_UNIX, SOCK_STREAM, 0);
	auto address = sockaddr_un();
	address.sun_family = AF_UNIX;
	std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
	ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
	close(stale);
	ASSERT_TRUE(QFile::exists(serverName()));

	const auto first = startFirst();
	EXPECT_TRUE(log("first").contains(QString(
		"Socket connect error %1, starting server and app..."
	).arg(int(QLocalSocket::ConnectionRefusedError))));
	EXPECT_EQ(run("second", {}), 0);
	EXPECT_TRUE(waitFor([&] { return events("first").contains("activate"); }));
	EXPECT_EQ(run("third", { "-quit" }), 0);
	EXPECT_TRUE(first->waitForFinished(-1));
}

TEST_F(SingleInstanceTest, SilentInstanceTimesOut) {
	// A running instance that reads the commands and never answers.
	auto server = QLocalServer();
	ASSERT_TRUE(server.listen(serverName()));
	const auto second = start("second", { "--", "korvid://open" });
	auto accepted = false;
	while (second->state() != QProcess::NotRunning) {
		if (server.waitForNewConnection(100)) {
			accepted = true;
		}
		second->waitForFinished(100);
	}
	EXPECT_TRUE(accepted);
	EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(second->exitCode(), 0);
	EXPECT_TRUE(log("second").contains("no answer from the running instance"));
}

// A runtime folder too long for a socket's address: the channel moves to
// the private folder and works as ever.
TEST_F(SingleInstanceTest, LongRuntimeFolderMovesTheChannel) {
	const auto longRuntime = folderOfLength("long", 80);
	_environment.insert("XDG_RUNTIME_DIR", longRuntime);
	const auto name = serverName();
	EXPECT_LE(QFile::encodeName(name).size(), kSocketPathLimit);
	EXPECT_TRUE(name.startsWith(_dir.path() + "/tmp/")) << name.toStdString();

	const auto first = startFirst();
	EXPECT_TRUE(QFile::exists(name));
	EXPECT_EQ(run("second", {}), 0);
	EXPECT_TRUE(waitFor([&] { return events("first").contains("activate"); }));
	EXPECT_EQ(run("third", { "-quit" }), 0);
	EXPECT_TRUE(first->waitForFinished(-1));
}

// With no folder short enough the program says why and fails.
TEST_F(SingleInstanceTest, ChannelThatCannotListenFailsLoudly) {
	_environment.insert("XDG_RUNTIME_DIR", folderOfLength("long", 80));
	_environment.insert("TMPDIR", folderOfLength("temp", 90));
	ASSERT_GT(QFile::encodeName(serverName()).size(), kSocketPathLimit);

	auto process = QProcess();
	process.setProcessEnvironment(_environment);
	process.start(KORVID_INSTANCE_HELPER, { "-workdir", workdir("alone") });
	ASSERT_TRUE(process.waitForFinished(-1));
	EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
	EXPECT_NE(process.exitCode(), 0);
	const auto error = QString::fromLocal8Bit(process.readAllStandardError());
	EXPECT_TRUE(error.contains("cannot open the single-instance channel"))
		<< error.toStdString();
	EXPECT_TRUE(events("alone").isEmpty());
	EXPECT_TRUE(log("alone").contains("Failed to start listening"));
}

} // namespace
