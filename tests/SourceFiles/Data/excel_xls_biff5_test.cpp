// BIFF5 books read by our own record reader: crafted books are refused or
// read within bounds of time and memory, clean books read as FreeXL reads
// them, and compound files that a looser reader reads otherwise are read
// by their own rules. Run under valgrind too.
#include "Data/data_excel_document.h"
#include "Data/excel_book.h"
#include "data_test_support.h"
#include "support/slowness.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <freexl.h>

#include <set>

namespace {

using Data::DataExcelDocument;
using Rows = std::vector<std::vector<QString>>;

// The bounds of one crafted book, opened and every sheet read.
constexpr auto kMaxMilliseconds = 2000;
constexpr auto kMaxGrowthKiB = 64 * 1024;

// A line of /proc/self/status, in KiB.
qint64 StatusKiB(const char *key) {
	auto file = QFile("/proc/self/status");
	if (!file.open(QIODevice::ReadOnly)) {
		return -1;
	}
	for (const auto &line : file.readAll().split('\n')) {
		if (line.startsWith(key)) {
			return line.mid(int(qstrlen(key))).trimmed().split(' ')[0].toLongLong();
		}
	}
	return -1;
}

// The growth of the resident memory's peak while a call runs.
class PeakMemory final {
public:
	PeakMemory() {
		// Sets the peak back to what is resident now.
		auto file = QFile("/proc/self/clear_refs");
		EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("5") == 1);
		file.close();
		_resident = StatusKiB("VmRSS:");
	}
	[[nodiscard]] qint64 growthKiB() const {
		return StatusKiB("VmHWM:") - _resident;
	}

private:
	qint64 _resident = 0;

};

// A reading of a book, one line per sheet and per cell: texts as they
// stand, numbers in full, dates by their day; booleans and errors, which
// FreeXL reads as numbers, are left out of both readings.
using Reading = QStringList;

QString NumberLine(int row, int column, double value) {
	return QString("%1,%2 number %3").arg(row).arg(column).arg(value, 0, 'g', 17);
}

Reading FreeXlReading(const QString &path, const std::set<std::pair<int, int>> &skip) {
	auto handle = (const void*)nullptr;
	const auto name = QFile::encodeName(path);
	if (freexl_open(name.constData(), &handle) != FREEXL_OK) {
		if (handle) {
			freexl_close(handle);
		}
		return { "no book" };
	}
	auto result = Reading();
	auto count = 0U;
	freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
	for (auto i = 0U; i != count; ++i) {
		const char *text = nullptr;
		freexl_get_worksheet_name(handle, (unsigned short)i, &text);
		result.push_back(QString("sheet %1").arg(QString::fromUtf8(text)));
		freexl_select_active_worksheet(handle, (unsigned short)i);
		auto rows = 0U;
		auto columns = (unsigned short)0;
		freexl_worksheet_dimensions(handle, &rows, &columns);
		for (auto row = 0; row != int(rows); ++row) {
			for (auto column = 0; column != int(columns); ++column) {
				auto value = FreeXL_CellValue();
				if (skip.count({ int(i) << 20 | row, column })
					|| freexl_get_cell_value(handle, row, (unsigned short)column, &value)
						!= FREEXL_OK) {
					continue;
				}
				const auto at = QString("%1,%2").arg(row).arg(column);
				switch (value.type) {
				case FREEXL_CELL_NULL: break;
				case FREEXL_CELL_INT:
					result.push_back(NumberLine(row, column, value.value.int_value));
					break;
				case FREEXL_CELL_DOUBLE:
					result.push_back(NumberLine(row, column, value.value.double_value));
					break;
				case FREEXL_CELL_DATE:
				case FREEXL_CELL_DATETIME:
					result.push_back(at + " date " + QString::fromUtf8(value.value.text_value).left(10));
					break;
				default:
					result.push_back(at + " text " + QString::fromUtf8(value.value.text_value));
					break;
				}
			}
		}
	}
	freexl_close(handle);
	return result;
}

// Our reading but for the cells skipped; the cells of booleans and errors
// join them. Cells are keyed by the sheet in the high bits of the row.
Reading OwnReading(const QString &path, std::set<std::pair<int, int>> &skip) {
	auto reader = Data::Excel::CreateReader(Data::Excel::BookKind::Xls);
	if (!reader->load(path)) {
		return { "no book" };
	}
	auto result = Reading();
	for (auto i = 0; i != reader->sheetCount(); ++i) {
		result.push_back("sheet " + reader->sheetName(i));
		const auto cells = reader->readSheet(i);
		if (!cells) {
			result.push_back("unread");
			continue;
		}
		for (const auto &cell : cells->cells) {
			const auto key = std::pair(i << 20 | cell.row, cell.column);
			const auto at = QString("%1,%2").arg(cell.row).arg(cell.column);
			if (cell.type == Data::Excel::CellType::Boolean
				|| cell.type == Data::Excel::CellType::Error) {
				skip.insert(key);
			} else if (skip.count(key)) {
				continue;
			} else if (cell.type == Data::Excel::CellType::Text) {
				result.push_back(at + " text " + cell.text);
			} else if (!cell.date) {
				result.push_back(NumberLine(cell.row, cell.column, cell.number));
			} else if (const auto parts = reader->dateUnpack(cell.number)) {
				result.push_back(at + QString(" date %1-%2-%3").arg(
					parts->year, 4, 10, QChar('0')).arg(
					parts->month, 2, 10, QChar('0')).arg(
					parts->day, 2, 10, QChar('0')));
			} else {
				result.push_back(at + " no date");
			}
		}
	}
	return result;
}

class XlsOwnReader : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
	}
	QString file(const QString &name) const {
		return _dir.filePath(name);
	}
	QString log() const {
		return _log.lines().join('\n');
	}

	QTemporaryDir _dir;
	test::data::DebugCapture _log;
};

// Books crafted against readers of BIFF5: each is refused with its reason
// or read, opened with all its sheets read within the bounds. FreeXL
// crashes on the first, reads past its buffer on the second and takes
// 271 MB for each sheet of the third.
TEST_F(XlsOwnReader, CraftedBiff5BooksAreRefusedOrReadWithinBounds) {
	const auto text = QString("x");
	const struct {
		const char *name;
		// Empty where the book opens.
		const char *refusal;
		// The rows of each sheet; nothing for a sheet refused.
		std::vector<std::optional<Rows>> sheets;
		// What is logged of a sheet refused.
		const char *sheetRefusal = "";
		// The one sheet fills the largest BIFF5 sheet, A1 to IV16384.
		bool largest = false;
	} cases[] = {
		// Shared strings are not of a BIFF5 book: its SST and the cell
		// that names one are not read.
		{ "sst", "", { Rows{ { text } } } },
		{
			"past-end",
			"",
			{ Rows{ { text } }, std::nullopt },
			"sheet 1: the sheet's records run past the end of the stream",
		},
		// The cells come from their records, never from the size a sheet
		// gives itself.
		{ "dimension", "", std::vector<std::optional<Rows>>(8, Rows{ { text } }) },
		{ "nested", "", { Rows{ { text } } } },
		{ "corners", "", { std::nullopt }, "", true },
		{
			"outside",
			"",
			{ std::nullopt },
			"sheet 0: cell EV65536 lies outside the 16384 rows and 256 columns of a BIFF5 sheet",
		},
		{
			"text-past-record",
			"",
			{ std::nullopt },
			"sheet 0: a text record of 12 bytes whose text doesn't fit it",
		},
		{ "name-past-record", "the name of sheet 1 runs past its record" },
		{ "codepage", "a BIFF5 book in code page 12345, whose texts can't be read" },
		{
			"sheet-offset",
			"",
			{ std::nullopt },
			"sheet 0: the sheet starts without a BOF record",
		},
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		const auto path = file(QString("%1.xls").arg(entry.name));
		ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "hostile", path, entry.name }));
		_log.clear();
		const auto memory = PeakMemory();
		auto timer = QElapsedTimer();
		timer.start();
		[&] {
			auto document = DataExcelDocument(path);
			if (*entry.refusal) {
				EXPECT_EQ(document.sheetCount, 0);
				EXPECT_TRUE(_log.contains("load excel file failed: " + path));
				EXPECT_TRUE(_log.contains(entry.refusal)) << log().toStdString();
				return;
			}
			ASSERT_EQ(document.sheetCount, int(entry.sheets.size())) << log().toStdString();
			for (auto i = 0; i != document.sheetCount; ++i) {
				const auto &sheet = document.sheetData(i);
				const auto &expected = entry.sheets[std::size_t(i)];
				if (entry.largest) {
					ASSERT_TRUE(sheet.loaded) << log().toStdString();
					EXPECT_EQ(sheet.rowCount, 16384);
					EXPECT_EQ(sheet.colCount, 256);
					EXPECT_EQ(sheet.cell(0, 0), "x");
					EXPECT_EQ(sheet.cell(16383, 255), "z");
				} else if (expected) {
					ASSERT_TRUE(sheet.loaded) << log().toStdString();
					EXPECT_EQ(sheet.rows(), *expected);
				} else {
					EXPECT_FALSE(sheet.loaded);
					EXPECT_TRUE(_log.contains(entry.sheetRefusal)) << log().toStdString();
				}
			}
		}();
		EXPECT_LT(timer.elapsed(), test::Scaled(kMaxMilliseconds));
		EXPECT_LT(memory.growthKiB(), kMaxGrowthKiB);
	}
}

// Books that FreeXL read wrongly or lost cells of, and books it can't
// read, read by their records: a cell given twice keeps its last value,
// the size a sheet gives is not looked at, a book without a code page is
// in the Western one.
TEST_F(XlsOwnReader, Biff5BooksReadByTheirRecords) {
	const auto date = QString("12/31/2023 08:05:09");
	const struct {
		const char *mode;
		const char *option;
		QString name;
		Rows rows;
	} books[] = {
		{ "biff5", "--text-again", QString::fromUtf8("Données"), { { "", "0.1", date, "", "" } } },
		{ "biff5", "--size-twice", QString::fromUtf8("Données"), { { QString::fromUtf8("café"), "0.1", date, "", "" } } },
		{
			"biff5",
			"--cell-outside",
			QString::fromUtf8("Données"),
			{ { "0.1", date, "", "", "", "", "", "", QString::fromUtf8("café") } },
		},
		{ "biff5", "--no-codepage", QString::fromUtf8("Données"), { { QString::fromUtf8("café"), "0.1", date, "", "" } } },
	};
	for (const auto &[mode, option, name, rows] : books) {
		SCOPED_TRACE(option);
		const auto path = file(QString("%1%2.xls").arg(mode, option));
		ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { mode, path, option }));
		auto document = DataExcelDocument(path);
		ASSERT_EQ(document.sheetCount, 1) << log().toStdString();
		EXPECT_EQ(document.sheetName(0), name);
		EXPECT_EQ(document.sheetData(0).rows(), rows);
	}
}

// Clean books in single- and double-byte code pages, with every cell
// record, read the same by both readers. FreeXL doesn't read rich texts
// and formula results: their cells are compared with what the documents
// show.
TEST_F(XlsOwnReader, CleanBiff5BooksReadAsFreeXlReadsThem) {
	const auto biff5 = file("biff5.xls");
	ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "biff5", biff5 }));
	struct Book {
		QString path;
		int sheets = 0;
	};
	auto books = std::vector<Book>{ { biff5, 0 } };
	for (const auto &[name, sheets] : { std::pair("cp1251", 2), std::pair("cp1250", 1), std::pair("cp932", 1), std::pair("rows", 0) }) {
		books.push_back({ file(QString("%1.xls").arg(name)), sheets });
		ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "clean", books.back().path, name }));
	}
	for (const auto &[path, sheets] : books) {
		SCOPED_TRACE(path.toStdString());
		auto skip = std::set<std::pair<int, int>>();
		for (auto i = 0; i != sheets; ++i) {
			skip.insert({ i << 20 | 0, 4 });
			skip.insert({ i << 20 | 2, 0 });
			skip.insert({ i << 20 | 2, 1 });
		}
		const auto own = OwnReading(path, skip).join('\n').toStdString();
		const auto freexl = FreeXlReading(path, skip).join('\n').toStdString();
		EXPECT_GT(own.size(), 20U);
		EXPECT_EQ(own, freexl);
	}
	// And as the documents show them.
	auto document = DataExcelDocument(books[1].path);
	ASSERT_EQ(document.sheetCount, 2);
	EXPECT_EQ(document.sheetName(0), QString::fromUtf8("Данные"));
	EXPECT_EQ(document.sheetName(1), QString::fromUtf8("Лист2"));
	EXPECT_EQ(document.sheetData(0).rows(), (Rows{
		{ QString::fromUtf8("Привет, мир"), "0.1", "7", "1.25", QString::fromUtf8("жирный текст") },
		{ "-3", "123.45", "1048576", "", "" },
		{ "2.5", QString::fromUtf8("итог № 5"), "12/31/2023", "", "" },
		{ "", "", "", "", "" },
	}));
	auto japanese = DataExcelDocument(books[3].path);
	ASSERT_EQ(japanese.sheetCount, 1);
	const auto &sheet = japanese.sheetData(0);
	EXPECT_EQ(sheet.rowCount, 4);
	EXPECT_EQ(sheet.cell(0, 4), QString::fromUtf8("ｶﾅ 太字"));
	EXPECT_EQ(sheet.cell(2, 1), QString::fromUtf8("合計 ①"));
}

// Compound files whose book by the compound-file rules is clean, where a
// looser reader finds another one, most of them the crafted book whose
// text counts 65,284 bytes in a record of 12, or reads for seconds and
// gigabytes.
TEST_F(XlsOwnReader, CompoundFilesAreReadByTheirOwnRules) {
	const struct {
		const char *layout;
		// Empty where the book is read.
		const char *refusal;
	} layouts[] = {
		{ "small-start", "" },
		{ "root-name", "" },
		{ "cut-off", "" },
		{ "no-small-table", "a small book stream without its small-sector table of 0 sectors" },
		{ "extra-loop", "the header counts 4294967295 extra table sectors for 1 allocation table sectors, which take 0" },
		{ "root-loop", "" },
		// The file is replaced by the crafted book between opening and
		// reading the sheet.
		{ "changed", "" },
	};
	for (const auto &entry : layouts) {
		const auto layout = entry.layout;
		const auto refusal = QString::fromUtf8(entry.refusal);
		SCOPED_TRACE(layout);
		const auto path = file(QString("%1.xls").arg(layout));
		const auto changed = (QByteArray(layout) == "changed");
		ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", changed
			? QStringList{ "entries", path, "stream:Book:clean" }
			: QStringList{ "layout", path, layout }));
		const auto crafted = file(QString("%1-crafted.xls").arg(layout));
		if (changed) {
			ASSERT_TRUE(test::data::RunScript(
				"make_xls_cells.py",
				{ "entries", crafted, "stream:Book:crafted" }));
		}
		_log.clear();
		const auto memory = PeakMemory();
		auto timer = QElapsedTimer();
		timer.start();
		[&] {
			auto document = DataExcelDocument(path);
			if (!refusal.isEmpty()) {
				EXPECT_EQ(document.sheetCount, 0);
				EXPECT_TRUE(_log.contains(refusal)) << log().toStdString();
				return;
			}
			ASSERT_EQ(document.sheetCount, 1) << log().toStdString();
			EXPECT_EQ(document.sheetName(0).toStdString(), "Clean01");
			if (changed) {
				ASSERT_TRUE(QFile::remove(path));
				ASSERT_TRUE(QFile::rename(crafted, path));
			}
			const auto &sheet = document.sheetData(0);
			ASSERT_TRUE(sheet.loaded) << log().toStdString();
			EXPECT_EQ(sheet.rows(), (Rows{ {
				QString::fromUtf8("café"), "0.1", "12/31/2023 08:05:09", "", "" } }));
		}();
		EXPECT_LT(timer.elapsed(), test::Scaled(kMaxMilliseconds));
		EXPECT_LT(memory.growthKiB(), kMaxGrowthKiB);
	}
}

} // namespace
