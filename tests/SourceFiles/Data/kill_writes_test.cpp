// Spreadsheet copies and their history under a writer killed at random
// moments: what is left is read back by the test's own reader.
#include "Data/data_excel_network.h"
#include "Data/data_import.h"
#include "Data/excel_backend.h"
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "support/kill_driver.h"
#include "support/memory_passcodes.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <cstdio>

#include <unistd.h>

namespace {

using test::MemoryPasscodes;

// Sends its body in small blocks with a pause between them, so that a
// kill can land anywhere in the transfer.
class SlowBackend final : public Data::ExcelBackend {
public:
	QByteArray body;

	bool get(
			const QString &,
			bool,
			const Headers &,
			const Query &,
			DataCallback,
			ErrorCallback) override {
		return false;
	}
	bool post(
			const QString &,
			const QByteArray &,
			bool,
			const Headers &,
			DataCallback,
			ErrorCallback) override {
		return false;
	}
	bool download(
			const QString &,
			bool sync,
			std::function<void()> finished,
			std::function<void(QByteArray)> block,
			std::function<void(qint64, qint64)> progress,
			ErrorCallback,
			std::function<void(qint64)> size) override {
		if (!sync) {
			return false;
		}
		constexpr auto kBlock = 8 * 1024;
		size(body.size());
		for (auto from = 0; from < body.size(); from += kBlock) {
			block(body.mid(from, kBlock));
			progress(std::min(from + kBlock, int(body.size())), body.size());
			::usleep(300);
		}
		finished();
		return true;
	}
	bool parseJson(
			const QByteArray &,
			const std::function<void(const nlohmann::json &)> &) override {
		return false;
	}
	QString excelFileListUrl() const override {
		return QString();
	}
	QString uploadExcelUrl() const override {
		return QString();
	}
	QString excelDeleteFileUrl() const override {
		return QString();
	}
	int userId() const override {
		return 1;
	}
};

// A spreadsheet body that tells its version and whether it is whole.
QByteArray Body(char version, int size = 256 * 1024) {
	auto result = QByteArray(size, version);
	result.replace(0, 2, "PK");
	return result;
}

QByteArray ReadAll(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KilledWritesTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
		gWorkingDir = _dir.path() + '/';
		_settings = std::make_unique<Core::Settings>();
		_storage = std::make_unique<Storage::Storage>(
			*_settings,
			std::make_unique<MemoryPasscodes>());
		_folder = gWorkingDir + "Korvid/File/Excel";
		ASSERT_TRUE(QDir().mkpath(_folder));
	}
	void TearDown() override {
		Data::SetExcelBackend(nullptr);
		_storage = nullptr;
		_settings = nullptr;
		gWorkingDir = QString();
	}

	// The history as its file holds it, read without the program's reader:
	// Base64 of a JSON object whose "Data" lists the entries. A history
	// that does not read is a failure.
	QJsonArray history() const {
		auto file = QFile(gWorkingDir + "Korvid/DataHistory");
		if (!file.exists()) {
			return QJsonArray();
		}
		EXPECT_TRUE(file.open(QIODevice::ReadOnly));
		auto error = QJsonParseError();
		const auto document = QJsonDocument::fromJson(
			QByteArray::fromBase64(file.readAll()),
			&error);
		EXPECT_EQ(error.error, QJsonParseError::NoError) << "a torn history";
		EXPECT_TRUE(document.object().value("Data").isArray());
		return document.object().value("Data").toArray();
	}

	QTemporaryDir _dir;
	QString _folder;
	std::unique_ptr<Core::Settings> _settings;
	std::unique_ptr<Storage::Storage> _storage;
};

// A listed copy downloaded again under its own name, and a download into a
// new name: the name holds a whole old or new body, or nothing when there
// was none before, and the history never lists a torn or missing copy.
TEST_F(KilledWritesTest, DownloadsLandWholeOrNotAtAll) {
	const auto backend = std::make_shared<SlowBackend>();
	Data::SetExcelBackend(backend);
	struct Case {
		const char *name;
		bool listedBefore = false;
	};
	const auto cases = {
		Case{ "a listed copy downloaded again in place", true },
		Case{ "a download into a new name", false },
	};
	auto index = 0;
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		const auto copy = _folder + QString("/copy-%1.xlsx").arg(++index);
		const auto old = Body('o');
		if (entry.listedBefore) {
			auto file = QFile(copy);
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
			file.write(old);
			file.close();
			DataImport().addHistoryFile("/elsewhere/report.xlsx", copy, nullptr, true);
		}
		const auto bodies = std::vector<QByteArray>{ Body('a'), Body('b') };
		auto torn = 0;
		auto missing = 0;
		const auto report = test::KillAtRandom({ .rounds = 40, .maxDelay = 40'000 },
			[&](long long step) {
				backend->body = bodies[step % 2];
				Data::DataExcelNetwork::instance()->requestDownloadFile(
					"https://oss/business/app/excel/copy.xlsx",
					copy,
					nullptr,
					nullptr,
					nullptr,
					true);
			}, [&](int) {
				const auto exists = QFile::exists(copy);
				const auto bytes = ReadAll(copy);
				const auto whole = (bytes == bodies[0])
					|| (bytes == bodies[1])
					|| (entry.listedBefore && bytes == old);
				if (exists && !whole) {
					++torn;
				} else if (!exists && entry.listedBefore) {
					++missing;
				}
				for (const auto &listed : history()) {
					const auto path = listed.toObject().value("File").toString();
					EXPECT_TRUE(QFile::exists(path)) << "listed and gone: " << path.toStdString();
				}
			});
		EXPECT_EQ(report.kills, 40);
		EXPECT_EQ(torn, 0);
		EXPECT_EQ(missing, 0);
		std::printf(
			"[   KILLS  ] %s: %d kills, %lld downloads completed\n",
			entry.name,
			report.kills,
			report.steps);
	}
}

// Copies imported and their entries deleted in every way, the writer killed
// at random: every entry the history lists names a whole copy.
TEST_F(KilledWritesTest, DeletionsNeverListAMissingCopy) {
	const auto content = [](const QString &path) {
		return (QFileInfo(path).fileName() + ' ').toUtf8().repeated(512);
	};
	const auto import = [&](const QString &name) {
		const auto path = _folder + '/' + name;
		auto file = QFile(path);
		if (file.open(QIODevice::WriteOnly)) {
			file.write(content(path));
			file.close();
			DataImport().addHistoryFile("/elsewhere/" + name, path, nullptr, true);
		}
		return path;
	};
	for (auto i = 0; i != 4; ++i) {
		import(QString("seed-%1.xlsx").arg(i));
	}
	auto listedAndGone = 0;
	auto listedAndTorn = 0;
	const auto report = test::KillAtRandom({ .rounds = 40, .maxDelay = 150'000 },
		[&](long long step) {
			const auto prefix = QString("s%1-%2-").arg(::getpid()).arg(step);
			const auto older = import(prefix + "a.xlsx");
			const auto newer = import(prefix + "b.xlsx");
			switch (step % 3) {
			case 0:
				DataImport().deleteHistoryFile(0, nullptr);
				DataImport().deleteHistoryFile(newer, nullptr);
				break;
			case 1:
				DataImport().deleteHistoryFileList({ 0, 1 }, nullptr);
				break;
			default:
				DataImport().deleteHistoryFile(older, nullptr);
				DataImport().deleteLastHistoryFile(nullptr);
				break;
			}
		}, [&](int) {
			for (const auto &listed : history()) {
				const auto path = listed.toObject().value("File").toString();
				if (!QFile::exists(path)) {
					++listedAndGone;
				} else if (ReadAll(path) != content(path)) {
					++listedAndTorn;
				}
			}
		});
	EXPECT_EQ(report.kills, 40);
	EXPECT_EQ(listedAndGone, 0);
	EXPECT_EQ(listedAndTorn, 0);
	std::printf(
		"[   KILLS  ] import history: %d kills, %lld rounds of deletions completed\n",
		report.kills,
		report.steps);
}

} // namespace
