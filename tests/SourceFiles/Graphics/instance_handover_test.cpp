// Label documents another instance hands over to the running program
// while a document of many pictures opens: the program that opens them
// (the start-up with a window of label tabs) in a private runtime folder.
#include "core/sandbox.h"
#include "support/instance_runs.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtNetwork/QLocalSocket>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr auto kPictures = 30;
constexpr auto kHandOvers = 10;

class HandOverTest : public test::InstanceRuns {
protected:
	HandOverTest() : InstanceRuns(KORVID_GRAPHICS_INSTANCE_HELPER) {
	}

	int count(const QString &name, const QString &start) const {
		auto result = 0;
		for (const auto &line : events(name)) {
			result += line.startsWith(start) ? 1 : 0;
		}
		return result;
	}

	// A label of many large pictures, each its own file, in the working
	// folder of the instance that opens it.
	QString document(const QString &name) const {
		const auto folder = workdir(name) + "pictures/";
		QDir().mkpath(folder);
		auto layers = nlohmann::json::array();
		for (auto i = 0; i != kPictures; ++i) {
			auto picture = QImage(1600, 1200, QImage::Format_RGB32);
			picture.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
			auto painter = QPainter(&picture);
			painter.drawEllipse(QRect(100 + i, 100, 1200, 900));
			painter.end();
			const auto path = folder + QString("picture-%1.png").arg(i);
			EXPECT_TRUE(picture.save(path, "PNG"));
			layers.push_back({
				{ "type", 0 },
				{ "x", 2. * (i % 6) },
				{ "y", 2. * (i / 6) },
				{ "width", 40. },
				{ "height", 30. },
				{ "rotationAngle", 0 },
				{ "locked", false },
				{ "zIndex", i + 1 },
				{ "data", path.toStdString() },
			});
		}
		const auto result = workdir(name) + "many.korvid";
		auto file = QFile(result);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(QByteArray::fromStdString(nlohmann::json{
			{ "size", {
				{ "labelId", "7" },
				{ "labelName", "K50-30" },
				{ "width", 50 },
				{ "height", 30 },
				{ "machineType", "12" },
			} },
			{ "layers", layers },
		}.dump()));
		return result;
	}
};

// The running program answers at once while a document of many pictures
// opens (its pictures held until the test lets them go), its tab shows
// before the pictures; clients that go away at once, with or without their
// answer, are removed without harm; each file handed over opens after the
// document opening before it, the same one again among them.
TEST_F(HandOverTest, AnsweredAtOnceWhileADocumentOfManyPicturesOpens) {
	_environment.insert("KORVID_HOLD_PICTURES", "1");
	const auto first = start("first", {});
	ASSERT_TRUE(waitFor([&] { return count("first", "window") > 0; }));
	const auto path = document("first");

	// The second instance hands the file over and is answered.
	EXPECT_EQ(run("second", { path }), 0);
	EXPECT_FALSE(log("second").contains("no answer from the running instance"))
		<< log("second").toStdString();
	ASSERT_TRUE(waitFor([&] { return count("first", "shown ") > 0; }));
	EXPECT_EQ(count("first", "placed "), 0);

	const auto message = "SEND:" + Core::EscapeCommandText(path) + ";CMD:show;";
	for (auto i = 0; i != kHandOvers; ++i) {
		auto client = std::make_unique<QLocalSocket>();
		client->connectToServer(serverName());
		ASSERT_TRUE(client->waitForConnected(-1)) << i;
		client->write(message.toLatin1());
		ASSERT_TRUE(client->waitForBytesWritten(-1));
		if (i % 2) {
			// Gone before its answer.
			client = nullptr;
			continue;
		}
		auto reply = QByteArray();
		EXPECT_TRUE(waitFor([&] {
			client->waitForReadyRead(20);
			reply += client->readAll();
			return reply.endsWith("_1;");
		})) << reply.toStdString();
		// Gone as soon as it has its answer, while the document opens.
		client = nullptr;
	}
	EXPECT_EQ(count("first", "placed "), 0);
	EXPECT_EQ(count("first", "open "), 1);
	EXPECT_EQ(first->state(), QProcess::Running);

	auto release = QFile(workdir("first") + "release");
	ASSERT_TRUE(release.open(QIODevice::WriteOnly));
	release.close();
	ASSERT_TRUE(waitFor([&] {
		return count("first", "placed ") == kHandOvers + 1
			|| first->state() == QProcess::NotRunning;
	}));
	EXPECT_EQ(first->state(), QProcess::Running);
	auto opened = 0;
	auto placed = 0;
	for (const auto &line : events("first")) {
		if (line.startsWith("open ")) {
			EXPECT_EQ(line, "open " + path);
			// Each once the one before is open.
			EXPECT_EQ(opened, placed);
			++opened;
		} else if (line.startsWith("placed ")) {
			++placed;
		}
	}
	EXPECT_EQ(opened, kHandOvers + 1);

	EXPECT_EQ(run("third", { "-quit" }), 0);
	ASSERT_TRUE(first->waitForFinished(-1));
	EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(first->exitCode(), 0);
}

// The first instance is held in its start-up where the secret store waits
// for the user to unlock it: a second one is answered at once, and the
// file it handed over opens once the start-up is done.
TEST_F(HandOverTest, AnsweredWhileTheSecretStoreHoldsTheStartUp) {
	_environment.insert("KORVID_HOLD_SECRETS", "1");
	const auto first = start("first", {});
	ASSERT_TRUE(waitFor([&] { return count("first", "secrets") > 0; }));
	const auto path = document("first");

	EXPECT_EQ(run("second", { path }), 0);
	EXPECT_FALSE(log("second").contains("no answer from the running instance"))
		<< log("second").toStdString();
	EXPECT_EQ(count("first", "window"), 0);
	EXPECT_EQ(count("first", "open "), 0);
	EXPECT_EQ(first->state(), QProcess::Running);

	auto unlock = QFile(workdir("first") + "unlock");
	ASSERT_TRUE(unlock.open(QIODevice::WriteOnly));
	unlock.close();
	ASSERT_TRUE(waitFor([&] {
		return count("first", "placed ") > 0
			|| first->state() == QProcess::NotRunning;
	}));
	auto seen = events("first");
	seen.erase(std::remove_if(seen.begin(), seen.end(), [](const QString &line) {
		return line.startsWith("shown ") || line.startsWith("placed ");
	}), seen.end());
	EXPECT_EQ(seen, (QStringList{ "secrets", "window", "open " + path }))
		<< events("first").join('\n').toStdString();

	EXPECT_EQ(run("third", { "-quit" }), 0);
	ASSERT_TRUE(first->waitForFinished(-1));
	EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
	EXPECT_EQ(first->exitCode(), 0);
}

} // namespace
