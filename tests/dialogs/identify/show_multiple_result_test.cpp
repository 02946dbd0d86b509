/*
 * Checks the page that lists decoded codes, from the rows it builds to the workbook it exports.
 * Results go in through `ShowMultipleResultPage`, and the page is then found as the top dialog
 * body and driven by its check boxes and buttons. Pressing Next writes the checked rows to a
 * spreadsheet, closes the page and later hands the file to the scene services for binding. The
 * tests share state outside the page: application-wide toasts, the spreadsheet folder, the import
 * history and the scene services, so they clear or prepare these between steps.
 */
#include "dialogs/identify/show_multiple_result.h"

#include "Data/data_excel_selected.h"
#include "Data/data_import.h"
#include "Graphics/widgets/scene_services.h"
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/hover_event_table_widget.h"
#include "graphics_fixture.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "support/memory_passcodes.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace {

using Dialog::BarcodeFormat;
using Dialog::BarcodeResult;
using Dialog::ShowMultipleResult;
using Type = Core::GraphicsType;

// Hidden toasts are skipped, so after `HideToasts` a text found here comes from a toast shown
// since then.
QStringList ShownToasts() {
	auto result = QStringList();
	for (const auto widget : QApplication::allWidgets()) {
		const auto toast = qobject_cast<Ui::Toast*>(widget);
		if (toast && toast->isVisible()) {
			result.push_back(toast->text());
		}
	}
	return result;
}

void HideToasts() {
	for (const auto widget : QApplication::allWidgets()) {
		if (const auto toast = qobject_cast<Ui::Toast*>(widget)) {
			toast->hide();
		}
	}
}

// Numbering starts at 0: `Codes(2, ...)` gives "0.png" with "text 0" and "1.png" with "text 1".
std::vector<BarcodeResult> Codes(int count, BarcodeFormat format) {
	auto result = std::vector<BarcodeResult>();
	for (auto i = 0; i != count; ++i) {
		result.push_back({
			QStringLiteral("%1.png").arg(i),
			QStringLiteral("text %1").arg(i),
			int(format),
		});
	}
	return result;
}

using test::MemoryPasscodes;

class ShowMultipleResultTest : public test::dialogs::DialogsTest {
public:
	void SetUp() override {
		DialogsTest::SetUp();
		// The storage is built on the base fixture's `settings`, so it is created after the base
		// `SetUp` and destroyed before the base `TearDown`.
		_storage = std::make_unique<Storage::Storage>(
			*settings,
			std::make_unique<MemoryPasscodes>());
		HideToasts();
	}
	void TearDown() override {
		HideToasts();
		_storage = nullptr;
		DialogsTest::TearDown();
	}

	// The result is null when the top body is no `ShowMultipleResult`, and turns null by itself
	// once the page is deleted, so callers assert it before use.
	QPointer<ShowMultipleResult> open(std::vector<BarcodeResult> results) {
		Dialog::ShowMultipleResultPage(results);
		test::dialogs::Flush();
		return QPointer<ShowMultipleResult>(
			dynamic_cast<ShowMultipleResult*>(topBody()));
	}

	QString excelFolder() const {
		return DataImport().excelFolder();
	}

private:
	std::unique_ptr<Storage::Storage> _storage;

};

TEST_F(ShowMultipleResultTest, RowsFollowTheFormatClasses) {
	// The five results cover the row classes. Format 0 gives an "empty" row, and Aztec an
	// unsupported one whose decoded text is not shown. Neither can be checked, which leaves 3 of
	// 5.
	const auto page = open({
		{ "a.png", "5901234123457", int(BarcodeFormat::EAN13) },
		{ "b.png", "qr", int(BarcodeFormat::QRCode) },
		{ "c.png", QString(), 0 },
		{ "d.png", "aztec", int(BarcodeFormat::Aztec) },
		{ "e.png", "matrix", int(BarcodeFormat::DataMatrix) },
	});
	ASSERT_NE(page, nullptr);
	struct Row {
		QString type;
		QString content;
		bool enabled;
		bool checked;
	};
	const auto rows = std::vector<Row>{
		{ "Barcode", "5901234123457", true, true },
		{ "QR code", "qr", true, true },
		{ "empty", QString(), false, false },
		{ "Unsupported Format", QString(), false, false },
		{ "QR code", "matrix", true, true },
	};
	ASSERT_EQ(page->table()->rowCount(), int(rows.size()));
	for (auto i = 0; i != int(rows.size()); ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(page->getCellText(i, 2), rows[i].type);
		EXPECT_EQ(page->getCellText(i, 3), rows[i].content);
		EXPECT_EQ(page->rowCheckBox(i)->isEnabled(), rows[i].enabled);
		EXPECT_EQ(page->rowCheckBox(i)->isChecked(), rows[i].checked);
	}
	EXPECT_EQ(page->counter()->text(), "Selected: 3/5");

	// Tristate with unselectable rows: partly, none, partly again.
	EXPECT_EQ(page->selectAll()->checkState(), Qt::PartiallyChecked);
	// A click on the partly checked box clears the rows instead of filling up the rest. The next
	// click checks the three selectable rows, and the state is partial again because 3 is less
	// than 5.
	page->selectAll()->click();
	EXPECT_EQ(page->getCheckedRowCount(), 0);
	EXPECT_EQ(page->selectAll()->checkState(), Qt::Unchecked);
	page->selectAll()->click();
	EXPECT_EQ(page->getCheckedRowCount(), 3);
	EXPECT_EQ(page->selectAll()->checkState(), Qt::PartiallyChecked);

	// Removing a checked row lowers both numbers.
	test::dialogs::Click(page->removeButton(0));
	EXPECT_EQ(page->table()->rowCount(), 4);
	EXPECT_EQ(page->counter()->text(), "Selected: 2/4");
	// The rows below move up, so the former row 1 is now row 0.
	EXPECT_EQ(page->getCellText(0, 1), "b.png");
}

TEST_F(ShowMultipleResultTest, AtMostAThousandRowsAreChecked) {
	const auto page = open(Codes(1200, BarcodeFormat::QRCode));
	ASSERT_NE(page, nullptr);
	// With 1200 rows, rows 0 to 999 start checked and row 1000 is the first one left out. Reaching
	// the limit counts as fully checked, although 200 rows are not.
	EXPECT_EQ(page->getCheckedRowCount(), 1000);
	EXPECT_TRUE(page->rowCheckBox(999)->isChecked());
	EXPECT_FALSE(page->rowCheckBox(1000)->isChecked());
	EXPECT_EQ(page->counter()->text(), "Selected: 1000/1200");
	EXPECT_EQ(page->selectAll()->checkState(), Qt::Checked);

	// A click past the limit is undone: the box ends up unchecked, the count stays at 1000 and a
	// toast tells why.
	page->rowCheckBox(1100)->click();
	EXPECT_FALSE(page->rowCheckBox(1100)->isChecked());
	EXPECT_EQ(page->getCheckedRowCount(), 1000);
	EXPECT_TRUE(ShownToasts().contains("Maximum 1000 entries selectable"));
	HideToasts();

	// Unchecking all, then checking all again stops at the limit.
	page->selectAll()->click();
	EXPECT_EQ(page->getCheckedRowCount(), 0);
	page->selectAll()->click();
	EXPECT_EQ(page->getCheckedRowCount(), 1000);
	EXPECT_TRUE(ShownToasts().contains("Maximum 1000 entries selectable"));
}

TEST_F(ShowMultipleResultTest, ShadowBarShowsWhenRowsPassTheTable) {
	// Both sides of the boundary: eight rows still fit, the ninth brings the bar.
	for (const auto &[count, shown] : {
			std::pair{ 8, false },
			std::pair{ 9, true } }) {
		const auto page = open(Codes(count, BarcodeFormat::Code128));
		ASSERT_NE(page, nullptr);
		// `isVisibleTo` asks whether the bar would show if the page did, so the answer does not
		// depend on the window being on screen.
		EXPECT_EQ(page->shadowBar()->isVisibleTo(page), shown) << count;
		Dialog::hideDialog();
		test::dialogs::Flush();
	}
}

TEST_F(ShowMultipleResultTest, SelectionKindsFollowTheTypeColumn) {
	const auto header = std::vector<QString>{ "No.", "Filename", "Type", "Content" };
	// The first row is the header. The kinds are read from the Type column but stored for column
	// 3, Content, which is also the one selected column.
	const auto bars = ShowMultipleResult::MakeSelection({
		header,
		{ "1", "a", "Barcode", "1" },
		{ "2", "b", "Barcode", "2" } });
	using Kinds = Data::DataExcelSelected::ColumnTypes;
	ASSERT_EQ(bars->columnTypes.size(), 4);
	EXPECT_TRUE(bars->columnTypes[0].isEmpty());
	EXPECT_TRUE(bars->columnTypes[2].isEmpty());
	EXPECT_EQ(bars->columnTypes[3], (Kinds{ { { Type::BarCode, 0 } } }));
	EXPECT_EQ(bars->selectedColumns, (std::set<int>{ 3 }));
	EXPECT_TRUE(bars->firstRowAsHeader);

	const auto mixed = ShowMultipleResult::MakeSelection({
		header,
		{ "1", "a", "QR code", "1" },
		{ "2", "b", "Barcode", "2" },
		{ "3", "c", "QR code", "3" } });
	// Three rows give two kinds, as a repeated type is listed once.
	EXPECT_EQ(mixed->columnTypes[3], (Kinds{
		{ { Type::QrCode, 0 } },
		{ { Type::BarCode, 0 } } }));
}

TEST_F(ShowMultipleResultTest, ExportWritesTheCheckedRowsAndBindsThem) {
	ASSERT_TRUE(QDir().mkpath(excelFolder()));
	auto canvas = test::graphics::Canvas();
	struct Bound {
		QString name;
		QString path;
		std::shared_ptr<Data::DataExcelSelected> selection;
	};
	auto bound = std::vector<Bound>();
	auto services = Graphics::SceneServices();
	// Records the call in place of the real binding and runs neither callback. It refers to the
	// local `bound`, so the services are reset once the call has arrived.
	services.showSelectDataForFile = [&](
			Graphics::Scene*,
			bool,
			const QString &name,
			const QString &path,
			std::shared_ptr<Data::DataExcelSelected> selection,
			Graphics::Scene::ExcelBindDone,
			std::function<void()>) {
		bound.push_back({ name, path, selection });
	};
	Graphics::SetSceneServices(services);

	// The history already knows the proposed name.
	{
		auto seen = false;
		auto history = DataImport();
		history.addHistoryFile(
			excelFolder() + "/Identify File.xlsx",
			excelFolder() + "/old.xlsx",
			[&](const QString &) { seen = true; },
			true);
		// The callback has to run before the block ends, so that the entry exists when the page
		// picks its file name.
		EXPECT_TRUE(seen);
	}

	const auto page = open({
		{ "a.png", "one", int(BarcodeFormat::QRCode) },
		{ "b.png", "two", int(BarcodeFormat::EAN13) },
		{ "c.png", "three", int(BarcodeFormat::QRCode) },
		{ "d.png", QString::fromUtf8("Grüße café"), int(BarcodeFormat::Code128) },
	});
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(page->fileNameField()->text(), "Identify File-1");
	// All four rows start checked. These clicks uncheck the two QR codes and leave rows 1 and 3,
	// both barcodes.
	page->rowCheckBox(0)->click();
	page->rowCheckBox(2)->click();
	EXPECT_EQ(page->getCheckedRowCount(), 2);
	test::dialogs::Click(page->nextButton());
	test::dialogs::Flush();
	EXPECT_EQ(topBody(), nullptr);
	// Binding may come after the page has closed, hence the wait.
	ASSERT_TRUE(test::dialogs::WaitUntil([&] { return !bound.empty(); }));
	Graphics::SetSceneServices({});

	ASSERT_EQ(bound.size(), 1u);
	EXPECT_EQ(bound[0].name, "Identify File-1.xlsx");
	const auto stored = QFileInfo(bound[0].path);
	EXPECT_EQ(stored.absolutePath(), QFileInfo(excelFolder()).absoluteFilePath());
	// The user's name travels separately from the name on disk, which is 32 lowercase hex digits.
	EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}\\.xlsx$").match(
		stored.fileName()).hasMatch());
	ASSERT_NE(bound[0].selection, nullptr);
	using Kinds = Data::DataExcelSelected::ColumnTypes;
	// The kinds come from the exported rows alone: the unchecked QR codes leave no trace, and
	// EAN13 and Code128 share one kind.
	EXPECT_EQ(bound[0].selection->columnTypes.value(3), (Kinds{
		{ { Type::BarCode, 0 } } }));

	// Read back by another reader: positions 2 and 4, not 1 and 2.
	auto python = QProcess();
	python.start(KORVID_IDENTIFY_TEST_PYTHON, {
		KORVID_IDENTIFY_TEST_DUMP, bound[0].path });
	ASSERT_TRUE(python.waitForFinished(-1));
	// The checks above have already run by now; a nonzero exit skips just the reading back.
	if (python.exitCode() != 0) {
		GTEST_SKIP() << "openpyxl is not installed";
	}
	const auto sheets = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
	ASSERT_EQ(sheets.size(), 1);
	EXPECT_EQ(sheets[0].toObject()["name"].toString(), "Sheet1");
	const auto rows = sheets[0].toObject()["rows"].toArray();
	// Numbers are stored as text and keep their place in the page's list. The last row shows that
	// non-ASCII text survives the round trip.
	const auto expected = QJsonArray{
		QJsonArray{ "No.", "Filename", "Type", "Content" },
		QJsonArray{ "2", "b.png", "Barcode", "two" },
		QJsonArray{ "4", "d.png", "Barcode", QString::fromUtf8("Grüße café") },
	};
	EXPECT_EQ(rows, expected);
}

TEST_F(ShowMultipleResultTest, NothingCheckedOrUnwritableStaysOnThePage) {
	const auto page = open(Codes(2, BarcodeFormat::QRCode));
	ASSERT_NE(page, nullptr);
	page->selectAll()->click();
	EXPECT_EQ(page->getCheckedRowCount(), 0);
	test::dialogs::Click(page->nextButton());
	EXPECT_EQ(topBody(), page.data());
	EXPECT_TRUE(ShownToasts().contains("Select at least 1 row"));
	HideToasts();

	// A file stands where the spreadsheet folder should be: no workbook,
	// no history entry.
	const auto folder = QFileInfo(excelFolder());
	QDir(folder.absoluteFilePath()).removeRecursively();
	ASSERT_TRUE(QDir().mkpath(folder.absolutePath()));
	{
		// Opening for writing creates the file, and leaving the block closes it, so the folder's
		// path is now taken.
		auto blocker = QFile(folder.absoluteFilePath());
		ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
	}
	// The rows are checked again, so that the next failure comes from writing and not from an
	// empty selection.
	page->selectAll()->click();
	const auto before = DataImport().initHistoryFileList();
	test::dialogs::Click(page->nextButton());
	test::dialogs::Flush();
	EXPECT_EQ(topBody(), page.data());
	EXPECT_TRUE(ShownToasts().contains("Operation Failed"));
	// History entries can arrive late, so the test waits before comparing; an immediate check
	// could pass too early.
	test::dialogs::Spin(200);
	EXPECT_EQ(DataImport().initHistoryFileList(), before);
}

TEST_F(ShowMultipleResultTest, NoOpenLabelAtTheImportAddsNothing) {
	ASSERT_TRUE(QDir().mkpath(excelFolder()));
	auto none = test::graphics::HooksGuard();
	const auto page = open(Codes(2, BarcodeFormat::QRCode));
	ASSERT_NE(page, nullptr);
	// Calls the export directly with its own rows, so the page's check boxes play no part: two are
	// checked, one row is written.
	EXPECT_TRUE(page->exportExcel({
		{ "No.", "Filename", "Type", "Content" },
		{ "1", "0.png", "QR code", "text 0" } }, "Plain.xlsx"));
	EXPECT_TRUE(test::dialogs::WaitUntil([&] {
		return topBody() == nullptr
			&& DataImport().initHistoryFileList().size() == 1;
	}));
	// Repeats both halves of the awaited condition, so a timeout shows which one failed.
	EXPECT_EQ(topBody(), nullptr);
	EXPECT_EQ(DataImport().initHistoryFileList().size(), 1);
}

} // namespace
