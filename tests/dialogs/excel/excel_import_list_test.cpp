#include "dialogs/excel/excel_import_list.h"

#include "Data/data_excel_network.h"
#include "Data/data_import.h"
#include "Data/excel_backend.h"
#include "database/database.h"
#include "dialogs/dialog_layer_widget.h"
#include "dialogs/excel/excel_files.h"
#include "excel_fixture.h"
#include "main_widget/window_controller.h"
#include "ui/widgets/icon_button.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using test::dialogs::Flush;
using test::dialogs::WaitUntil;

// Only the user's id: no request is ever started.
class UserOnly final : public Data::ExcelBackend {
public:
	bool get(const QString&, bool, const Headers&, const Query&, DataCallback, ErrorCallback) override {
		return false;
	}
	bool post(const QString&, const QByteArray&, bool, const Headers&, DataCallback, ErrorCallback) override {
		return false;
	}
	bool download(
			const QString&,
			bool,
			std::function<void()>,
			std::function<void(QByteArray)>,
			std::function<void(qint64, qint64)>,
			ErrorCallback,
			std::function<void(qint64)>) override {
		return false;
	}
	bool parseJson(const QByteArray&, const std::function<void(const nlohmann::json&)>&) override {
		return false;
	}
	QString excelFileListUrl() const override { return {}; }
	QString uploadExcelUrl() const override { return {}; }
	QString excelDeleteFileUrl() const override { return {}; }
	int userId() const override { return user; }

	int user = 7;
};

class ImportListTest : public test::excel::ExcelTest {
public:
	static void SetUpTestSuite() {
		static auto folder = QTemporaryDir();
		Database::SetSettingsProvider([path = folder.path()] {
			return Database::Settings{ .workingDir = path };
		});
	}
	void SetUp() override {
		ExcelTest::SetUp();
		backend = std::make_shared<UserOnly>();
		Data::SetExcelBackend(backend);
		network().deleteFileParamsFromDatabase();
	}
	void TearDown() override {
		Window::Controller::SetFileDialogs(nullptr, nullptr);
		network().deleteFileParamsFromDatabase();
		Data::SetExcelBackend(nullptr);
		ExcelTest::TearDown();
	}
	static Data::DataExcelNetwork &network() {
		return *Data::DataExcelNetwork::instance();
	}
	QString source(const QString &name, qint64 size = 0) {
		const auto path = _dir.path() + '/' + name;
		if (size > 0) {
			auto file = QFile(path);
			EXPECT_TRUE(file.open(QIODevice::WriteOnly));
			EXPECT_TRUE(file.resize(size));
		} else {
			EXPECT_TRUE(test::excel::WriteBook(path, test::excel::Rows(2, 2)));
		}
		return path;
	}
	// Imports through the panel's button with the file dialog answered.
	QString import(Dialog::ExcelImportList &list, const QString &path) {
		Window::Controller::SetFileDialogs(
			[=](QString, QString, QString) { return path; },
			nullptr);
		list.openExcelFile();
		// Taken or refused, the import's work has ended.
		WaitUntil([&] { return !list.busy(); });
		return list.entries().empty() ? QString() : list.entries().front().path;
	}

	// Clear asks first: confirms it.
	void confirmClear() {
		auto frame = QPointer<Dialog::DialogLayerWidget>();
		ASSERT_TRUE(WaitUntil([&] {
			frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
			return frame != nullptr;
		}));
		test::dialogs::Click(frame->button(0));
		Flush();
	}

	std::shared_ptr<UserOnly> backend;
};

TEST(ExcelFiles, WorkingCopiesStayInTheFolder) {
	struct Case {
		QString name;
		QString suffix;
	};
	for (const auto &c : {
			Case{ "sales.2024.xlsx", "xlsx" },
			Case{ "a.xlsx/../x", "xlsx" },
			Case{ "book.xls", "xls" },
			Case{ "noext", "xlsx" } }) {
		const auto path = Dialog::WorkingCopyPath("/w/Excel/", c.name);
		const auto info = QFileInfo(path);
		EXPECT_EQ(info.path(), "/w/Excel") << c.name.toStdString();
		EXPECT_EQ(info.suffix(), c.suffix) << c.name.toStdString();
		EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(info.completeBaseName()).hasMatch());
	}
}

TEST_F(ImportListTest, SizeLimitAndImportedAgainUnderANewName) {
	auto opened = std::vector<std::pair<QString, QString>>();
	auto holder = std::make_unique<Dialog::ExcelImportList>(
		window.get(),
		false,
		nullptr,
		[&](const QString &name, const QString &path, auto) {
			opened.emplace_back(name, path);
		},
		QString(),
		true);
	auto &list = *holder;
	EXPECT_TRUE(import(list, source("big.xlsx", Dialog::kMaxExcelFileSize)).isEmpty());
	EXPECT_TRUE(list.entries().empty());

	const auto taken = import(list, source("edge.xlsx", Dialog::kMaxExcelFileSize - 1));
	ASSERT_EQ(list.entries().size(), 1u);
	EXPECT_TRUE(QFileInfo(taken).isFile());
	EXPECT_TRUE(taken.startsWith(DataImport().excelFolder()));

	const auto products = source("products.xlsx");
	import(list, products);
	import(list, products);
	ASSERT_TRUE(WaitUntil([&] { return opened.size() == 3; }));
	EXPECT_EQ(opened[1].first, "products.xlsx");
	EXPECT_EQ(opened[2].first, "products-1.xlsx");
	EXPECT_EQ(list.entries().front().name, "products-1.xlsx");
}

TEST_F(ImportListTest, FailedCopyRecordsNothing) {
	auto list = Dialog::ExcelImportList(window.get(), false, nullptr, nullptr, QString(), true);
	const auto folder = DataImport().excelFolder();
	QDir().mkpath(QFileInfo(folder).path());
	QDir(folder).removeRecursively();
	// A plain file where the folder should be: no copy can be made.
	{
		auto blocker = QFile(folder);
		ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
	}
	EXPECT_TRUE(import(list, source("products.xlsx")).isEmpty());
	Flush();
	EXPECT_TRUE(list.entries().empty());
	EXPECT_TRUE(DataImport().initHistoryFileList().isEmpty());
	QFile::remove(folder);
}

TEST_F(ImportListTest, ClearRemovesOnlyTheCheckedEntriesAndTheUsersRows) {
	auto list = Dialog::ExcelImportList(window.get(), false, nullptr, [](auto&&...) {}, QString(), true);
	const auto first = import(list, source("one.xlsx"));
	const auto second = import(list, source("two.xlsx"));
	const auto third = import(list, source("three.xlsx"));
	ASSERT_EQ(list.entries().size(), 3u);
	const auto stray = DataImport().excelFolder() + "/stray.xlsx";
	ASSERT_TRUE(QFile::copy(first, stray));

	auto mine = Data::ExcelFileParams{ .fileId = 11, .localPath = second };
	network().addFileParamsToDatabase(&mine);
	backend->user = 8;
	auto theirs = Data::ExcelFileParams{ .fileId = 12, .localPath = second };
	network().addFileParamsToDatabase(&theirs);
	backend->user = 7;

	// A row shows its file mark, and its check box in edit mode instead.
	ASSERT_EQ(list.rows().size(), 3u);
	EXPECT_FALSE(list.rows().front()->fileIcon()->isHidden());
	EXPECT_TRUE(list.rows().front()->checkBox()->isHidden());
	list.refreshByDeleteExcelHistory(true);
	ASSERT_TRUE(list.editMode());
	const auto rows = list.rows();
	ASSERT_EQ(rows.size(), 3u);
	EXPECT_TRUE(rows.front()->fileIcon()->isHidden());
	EXPECT_FALSE(rows.front()->checkBox()->isHidden());
	for (const auto row : rows) {
		if (row->entry().path != first) {
			row->checkBox()->click();
		}
	}
	EXPECT_EQ(list.selectAllBox()->checkState(), Qt::PartiallyChecked);
	list.clearButton()->click();
	confirmClear();

	ASSERT_EQ(list.entries().size(), 1u);
	EXPECT_EQ(list.entries().front().path, first);
	EXPECT_TRUE(QFileInfo(first).isFile());
	EXPECT_FALSE(QFileInfo(second).exists());
	EXPECT_FALSE(QFileInfo(third).exists());
	EXPECT_TRUE(QFileInfo(stray).isFile());
	EXPECT_FALSE(network().getFileParamsFromDatabase(11));
	backend->user = 8;
	EXPECT_TRUE(network().getFileParamsFromDatabase(12));
}

TEST_F(ImportListTest, DeletionFollowsTheEntryNotItsRowNumber) {
	auto list = Dialog::ExcelImportList(window.get(), false, nullptr, [](auto&&...) {}, QString(), true);
	const auto older = import(list, source("older.xlsx"));
	// An entry without a working copy is not listed.
	DataImport().addHistoryFile(source("lost.xlsx"), QString(), nullptr, true);
	const auto newer = import(list, source("newer.xlsx"));
	ASSERT_EQ(list.entries().size(), 2u);
	ASSERT_EQ(list.entries().back().path, older);

	list.refreshByDeleteExcelHistory(true);
	list.rows().back()->checkBox()->click();
	list.clearButton()->click();
	confirmClear();
	ASSERT_EQ(list.entries().size(), 1u);
	EXPECT_EQ(list.entries().front().path, newer);
	EXPECT_TRUE(QFileInfo(newer).isFile());
	EXPECT_FALSE(QFileInfo(older).exists());
}

// An entry whose working copy is gone is listed as missing: it opens
// nothing and offers no upload, and it can still be deleted.
TEST_F(ImportListTest, AnEntryWhoseCopyIsGoneIsShownMissing) {
	auto opened = 0;
	auto list = Dialog::ExcelImportList(
		window.get(),
		false,
		nullptr,
		[&](auto&&...) { ++opened; },
		QString(),
		true);
	const auto kept = import(list, source("kept.xlsx"));
	const auto lost = import(list, source("lost.xlsx"));
	ASSERT_TRUE(WaitUntil([&] { return opened == 2; }));
	ASSERT_TRUE(QFile::remove(lost));
	list.initExcelParams();
	const auto rows = list.rows();
	ASSERT_EQ(rows.size(), 2u);
	const auto missing = rows.front();
	ASSERT_EQ(missing->entry().path, lost);
	EXPECT_TRUE(missing->missing());
	EXPECT_FALSE(rows.back()->missing());
	EXPECT_NE(missing->openButton()->toolTip(), missing->openButton()->text());

	missing->showButtons(true);
	EXPECT_TRUE(missing->uploadButton()->isHidden());
	EXPECT_FALSE(missing->deleteButton()->isHidden());
	missing->openButton()->click();
	Flush();
	EXPECT_EQ(opened, 2);

	rows.back()->openButton()->click();
	ASSERT_TRUE(WaitUntil([&] { return opened == 3; }));
	EXPECT_TRUE(QFileInfo(kept).isFile());
}

TEST_F(ImportListTest, TemplateIsSavedWhereTheUserChose) {
	const auto target = _dir.path() + "/template.xlsx";
	auto proposed = QString();
	Window::Controller::SetSaveFileDialog([&](QString, QString name, QString) {
		proposed = name;
		return target;
	});
	auto list = Dialog::ExcelImportList(window.get(), false, nullptr, nullptr, QString(), true);
	list.templateButton()->click();
	Window::Controller::SetSaveFileDialog(nullptr);
	EXPECT_TRUE(proposed.endsWith("Batch Print Excel Template.xlsx"));
	auto book = Data::DataExcelDocument(target);
	ASSERT_EQ(book.sheetCount, 1);
	const auto &sheet = book.sheetData(0);
	EXPECT_EQ(sheet.rowCount, 4);
	EXPECT_EQ(sheet.colCount, 3);
	EXPECT_EQ(sheet.cell(0, 0), "Product Name");
	EXPECT_TRUE(QFileInfo(":/excel_templates/import_template_zh.xlsx").exists());
}

} // namespace
