// A label opened from elsewhere whose spreadsheet has a working copy on
// record: the scene downloads the copy again under its own name.
#include "scene_excel_fixture.h"

#include "Data/data_excel_network.h"
#include "Data/data_import.h"
#include "Data/excel_backend.h"
#include "database/database.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <deque>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;

// Downloads from a queue of bodies, each cut short by an error or whole.
class Downloads final : public Data::ExcelBackend {
public:
	// One scripted reply: the full body, and whether it breaks off after its first half.
	struct Transfer {
		QByteArray body;
		bool cutShort = false;
	};
	// Used up from the front, one entry per download. Once it is empty, download() returns false
	// and calls none of its callbacks.
	std::deque<Transfer> transfers;

	bool get(const QString&, bool, const Headers&, const Query&, DataCallback, ErrorCallback) override {
		return false;
	}
	bool post(const QString&, const QByteArray&, bool, const Headers&, DataCallback, ErrorCallback) override {
		return false;
	}
	bool download(
			const QString &,
			bool,
			std::function<void()> finished,
			std::function<void(QByteArray)> block,
			std::function<void(qint64, qint64)>,
			ErrorCallback error,
			std::function<void(qint64)>) override {
		if (transfers.empty()) {
			return false;
		}
		const auto transfer = transfers.front();
		transfers.pop_front();
		// The reply comes from the event loop after download() has returned true, as a network
		// reply would. The lambda copies the transfer and the callbacks, because the popped entry
		// and the arguments are gone by then.
		QTimer::singleShot(0, [=] {
			const auto half = transfer.body.size() / 2;
			block(transfer.body.left(half));
			// Half the body has already been delivered here, so the receiver is left holding
			// partial data when the error comes, and finished() is not called.
			if (transfer.cutShort) {
				error(QNetworkReply::RemoteHostClosedError);
				return;
			}
			block(transfer.body.mid(half));
			finished();
		});
		return true;
	}
	bool parseJson(const QByteArray&, const std::function<void(const nlohmann::json&)>&) override {
		return false;
	}
	QString excelFileListUrl() const override { return {}; }
	QString uploadExcelUrl() const override { return {}; }
	QString excelDeleteFileUrl() const override { return {}; }
	int userId() const override { return 3; }
};

// An unreadable file and an empty one both give an empty array, so callers check that what they
// compare against is not empty.
QByteArray ReadAll(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The condition is tested before any events are processed, so one that already holds returns at
// once.
bool WaitFor(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return condition();
}

// A download cut short leaves the listed copy as it was and the label is
// offered another file; a whole one replaces the copy and binds it.
TEST(SceneExcelFetch, AListedCopyIsReplacedOnlyByAWholeDownload) {
	// Static, so the folder outlives the test body: the settings provider stays installed
	// afterwards and keeps naming this path.
	static auto database = QTemporaryDir();
	Database::SetSettingsProvider([path = database.path()] {
		return Database::Settings{ .workingDir = path };
	});
	auto services = SheetServices();
	auto rebinds = 0;
	// Taken after SheetServices has installed its own set, so only the bind list is replaced on
	// top of it.
	auto installed = Graphics::InstalledSceneServices();
	installed.showExcelBindList = [&](auto&&...) { ++rebinds; };
	Graphics::SetSceneServices(installed);
	const auto backend = std::make_shared<Downloads>();
	Data::SetExcelBackend(backend);
	const auto network = Data::DataExcelNetwork::instance();
	network->deleteFileParamsFromDatabase();

	// The temporary SheetFile lives to the end of the statement, so its folder still exists while
	// the bytes are read.
	const auto old = ReadAll(SheetFile({ { "Name" }, { "Alice" } }).path());
	const auto fresh = ReadAll(SheetFile({ { "Name" }, { "Bob" }, { "Cy" } }).path());
	ASSERT_FALSE(old.isEmpty());
	const auto folder = DataImport().excelFolder();
	ASSERT_TRUE(QDir().mkpath(folder));
	const auto copy = folder + "/people.xlsx";
	{
		auto file = QFile(copy);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(old);
	}
	DataImport().addHistoryFile("people.xlsx", copy, nullptr, true);
	const auto url = QString("https://oss/business/app/excel/people.xlsx");
	auto record = Data::ExcelFileParams{
		.fileId = 4,
		.fileOriginalName = "people.xlsx",
		.fileUrl = url,
		.localFileName = "people.xlsx",
		.localPath = copy,
	};
	network->addFileParamsToDatabase(&record);
	const auto label = nlohmann::json{
		{ "excelPath", url.toStdString() },
		{ "layers", nlohmann::json::array() },
	};

	// Both transfers carry the same bytes, so only completeness tells the two cases apart.
	backend->transfers = { { fresh, true }, { fresh, false } };
	{
		auto canvas = Canvas();
		canvas.scene()->parseExcel(label);
		ASSERT_TRUE(WaitFor([&] { return rebinds == 1; }));
		EXPECT_EQ(ReadAll(copy), old);
		EXPECT_EQ(canvas.scene()->excelDoc(), nullptr);
	}
	{
		auto canvas = Canvas();
		canvas.scene()->parseExcel(label);
		ASSERT_TRUE(WaitFor([&] { return canvas.scene()->excelDoc() != nullptr; }));
		EXPECT_EQ(canvas.scene()->excelDoc()->path, copy);
		EXPECT_EQ(ReadAll(copy), fresh);
		// Still the one from the cut download: a whole download offers no other file.
		EXPECT_EQ(rebinds, 1);
	}
	// Neither download may leave a partial or second file beside the copy.
	EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{ "people.xlsx" });
	network->deleteFileParamsFromDatabase();
	Data::SetExcelBackend(nullptr);
}

} // namespace
