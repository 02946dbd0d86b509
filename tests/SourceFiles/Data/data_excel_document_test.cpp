/*
 * Exercises DataExcelDocument end to end: books are written into a temporary folder, read back as
 * tables of texts and compared with expected rows. The input comes from a ready cases book, from
 * hand-written sheet XML packed into small archives, and from script-made files. A second fixture
 * replaces the reader behind the document with one in memory, so that reads can be counted and
 * made to fail. The log is captured as well; tests of failures clear it before the step they
 * check, so that an older message cannot satisfy them.
 */
#include "Data/data_excel_document.h"
#include "Data/excel_book.h"
#include "core/settings_globals.h"
#include "data_test_support.h"
#include "excel_fixtures.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <zip.h>

#include <array>

namespace {

using Data::DataExcelDocument;
using Data::DataSheet;
using Rows = std::vector<std::vector<QString>>;
using namespace test::excel;

// A value that is not a JSON string becomes an empty text here, so the dump has to give numbers
// and dates as strings too.
Rows ToRows(const QJsonArray &array) {
	auto result = Rows();
	for (const auto &row : array) {
		auto &values = result.emplace_back();
		for (const auto &value : row.toArray()) {
			values.push_back(value.toString());
		}
	}
	return result;
}

// The texts of one entry of an archive.
QByteArray ReadEntry(const QString &path, const char *name) {
	auto error = 0;
	const auto archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
	// An archive that cannot be opened gives the same empty result as a missing entry; the
	// contains checks of the callers then fail.
	if (!archive) {
		return QByteArray();
	}
	auto result = QByteArray();
	if (const auto file = zip_fopen(archive, name, 0)) {
		auto buffer = std::array<char, 4096>();
		// zip_fread gives 0 at the end and -1 on an error, and both end the loop. An error halfway
		// therefore returns the bytes read so far.
		for (auto read = zip_int64_t(); (read = zip_fread(file, buffer.data(), buffer.size())) > 0;) {
			result.append(buffer.data(), int(read));
		}
		zip_fclose(file);
	}
	// Discarding frees the archive without writing to the file, which was opened for reading only.
	zip_discard(archive);
	return result;
}

class ExcelDocumentTest : public ::testing::Test {
protected:
	void SetUp() override {
		// A fatal failure in SetUp keeps the test body from running, so no test works with an
		// invalid folder.
		ASSERT_TRUE(_dir.isValid());
		gWorkingDir = _dir.path() + '/';
	}
	void TearDown() override {
		// The global outlives the fixture while the folder is deleted with _dir, so the path is
		// cleared before it goes stale.
		gWorkingDir = QString();
	}

	QString file(const QString &name) const {
		return _dir.filePath(name);
	}

	// Gives the path back even when writing failed: the failure is recorded, and the test goes on
	// to fail at opening the book.
	QString writeZip(const QString &name, const std::vector<ZipEntry> &entries) {
		const auto path = file(name);
		EXPECT_TRUE(WriteZip(path, entries));
		return path;
	}

	QTemporaryDir _dir;
	test::data::DebugCapture _log;
};

// The first sheet of the cases book when the interface is not Chinese. Short rows are padded with
// empty texts to the five columns of the sheet, and the long number keeps 15 significant digits.
const auto kDataEnglish = Rows{
	{ "Name", "3", "0.1", "1.23456789012346e+18", "1e+20" },
	{ "007", "12/31/2023", "12/31/2023 08:05:09", "08:05:09", "5" },
	{ "6", "ab", "", "3.5", "02/29/2024" },
	{ "", QString::fromUtf8("Ünïcödé 数据"), "", "", "" },
};

TEST_F(ExcelDocumentTest, ReadsTheCasesBookAsTexts) {
	const auto path = file("cases.xlsx");
	ASSERT_TRUE(WriteCasesBook(path));
	auto document = DataExcelDocument(path);
	ASSERT_EQ(document.sheetCount, 4);
	EXPECT_EQ(document.sheetNames, (std::vector<QString>{
		"Data", "Range", "Empty", QString::fromUtf8("数据") }));
	ASSERT_EQ(document.sheets.size(), 4u);
	// Opening a book fills in the names and one unread entry per sheet; cells are read at the
	// first sheetData call for that sheet.
	EXPECT_FALSE(document.sheets[0].loaded);

	// This reference is used again at the end of the test, after other sheets were loaded, so
	// loading a sheet must not move the entries already handed out.
	const auto &data = document.sheetData(0);
	EXPECT_TRUE(data.loaded);
	EXPECT_EQ(data.rowCount, 4);
	EXPECT_EQ(data.colCount, 5);
	EXPECT_EQ(data.rows(), kDataEnglish);
	// The name of a sheet that was read is found in the document's sheetNames; the sheet's own
	// name stays empty.
	EXPECT_TRUE(data.sheetName.isEmpty());

	// Row 0 and column 0 are spreadsheet row 3 and column C.
	const auto &range = document.sheetData(1);
	EXPECT_EQ(range.rows(), (Rows{ { "a", "", "1" }, { "", "b", "" } }));
	EXPECT_EQ(range.cell(1, 1), "b");
	// cell gives an empty text outside the table, while rowData throws for a row that does not
	// exist.
	EXPECT_EQ(range.cell(5, 0), "");

	const auto &empty = document.sheetData(2);
	// An empty sheet counts as loaded. That tells it apart from a sheet whose reading failed,
	// which also has no rows.
	EXPECT_TRUE(empty.loaded);
	EXPECT_EQ(empty.rowCount, 0);
	EXPECT_EQ(empty.colCount, 0);
	EXPECT_TRUE(empty.rows().empty());

	EXPECT_EQ(document.sheetData(3).rows(), (Rows{ { QString::fromUtf8("中文") } }));
	EXPECT_THROW((void)document.sheetData(4), std::out_of_range);
	EXPECT_THROW((void)document.sheetName(-1), std::out_of_range);
	EXPECT_THROW((void)data.rowData(4), std::out_of_range);
}

TEST_F(ExcelDocumentTest, DatesFollowTheInterfaceLanguage) {
	const auto path = file("cases.xlsx");
	ASSERT_TRUE(WriteCasesBook(path));
	{
		// The language holds for this block only. Each block opens a new document because the
		// texts, dates included, are made when a sheet is read and then kept.
		const auto application = test::data::ScopedApplication(true);
		auto document = DataExcelDocument(path);
		const auto rows = document.sheetData(0).rows();
		EXPECT_EQ(rows[1], (std::vector<QString>{
			"007", "2023/12/31", "2023/12/31 08:05:09", "08:05:09", "5" }));
		EXPECT_EQ(rows[2][4], "2024/02/29");
	}
	{
		const auto application = test::data::ScopedApplication(false);
		auto document = DataExcelDocument(path);
		EXPECT_EQ(document.sheetData(0).rows(), kDataEnglish);
	}
}

// Compares every sheet with what a Python script using openpyxl reads from the same file, in both
// languages, so the expected rows do not come from the code under test.
TEST_F(ExcelDocumentTest, ReadingsAgreeWithOpenpyxl) {
	const auto path = file("cases.xlsx");
	ASSERT_TRUE(WriteCasesBook(path));
	for (const auto chinese : { false, true }) {
		const auto application = test::data::ScopedApplication(chinese);
		const auto output = test::data::RunScript(
			"openpyxl_dump.py",
			chinese ? QStringList{ path, "--chinese" } : QStringList{ path });
		// Has to be fatal, as the next line dereferences the output.
		ASSERT_TRUE(output.has_value());
		const auto expected = QJsonDocument::fromJson(*output).array();
		auto document = DataExcelDocument(path);
		// Fatal as well: the loop uses the document's indexes on the expected array.
		ASSERT_EQ(document.sheetCount, expected.size());
		for (auto i = 0; i != document.sheetCount; ++i) {
			const auto sheet = expected[i].toObject();
			EXPECT_EQ(document.sheetName(i), sheet["name"].toString());
			EXPECT_EQ(document.sheetData(i).rows(), ToRows(sheet["rows"].toArray()))
				<< "sheet " << i << (chinese ? " in Chinese" : "");
		}
	}
}

TEST_F(ExcelDocumentTest, BookKindComesFromTheSuffix) {
	const auto cases = file("cases.xlsx");
	ASSERT_TRUE(WriteCasesBook(cases));
	const auto upper = file("Data.XLSX");
	ASSERT_TRUE(QFile::copy(cases, upper));
	EXPECT_EQ(DataExcelDocument(upper).sheetCount, 4);

	// The bytes are those of a readable workbook; the suffix alone makes the document refuse them.
	const auto csv = file("data.csv");
	ASSERT_TRUE(QFile::copy(cases, csv));
	_log.clear();
	const auto document = DataExcelDocument(csv);
	EXPECT_EQ(document.sheetCount, 0);
	EXPECT_TRUE(document.sheets.empty());
	EXPECT_TRUE(_log.contains("create excel _book failed"));

	// An .xlsx named .xls is not a BIFF book.
	const auto misnamed = file("book.xls");
	ASSERT_TRUE(QFile::copy(cases, misnamed));
	_log.clear();
	EXPECT_EQ(DataExcelDocument(misnamed).sheetCount, 0);
	EXPECT_TRUE(_log.contains("load excel file failed: " + misnamed));

	_log.clear();
	const auto missing = file("missing.xlsx");
	EXPECT_EQ(DataExcelDocument(missing).sheetCount, 0);
	EXPECT_TRUE(_log.contains("load excel file failed: " + missing));

	// A document made for writing opens nothing.
	EXPECT_EQ(DataExcelDocument(cases, true).sheetCount, 0);
}

TEST_F(ExcelDocumentTest, ReadsHandMadeArchives) {
	// A cell's s attribute is an index into cellXfs: 0 general, 1 a date format with quoted text,
	// 2 a number format whose only d is quoted, 3 the built-in date and time format 22. The xf in
	// cellStyleXfs must not be counted. If it were, s="2" would land on format 164 and show 45291
	// as a date.
	const auto styles = QByteArray(
		"<numFmts count=\"2\">"
		"<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
		"<numFmt numFmtId=\"165\" formatCode=\"0.0&quot; d&quot;\"/>"
		"</numFmts>"
		"<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
		"<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
		"<xf numFmtId=\"165\"/><xf numFmtId=\"22\"/></cellXfs>");
	// Index 1 joins its two runs to "rich ", keeping the last space and leaving out the phonetic
	// text. Index 2 holds an escape that reads as a carriage return.
	const auto strings = QByteArray(
		"<si><t>plain</t></si>"
		"<si><r><t>ri</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">ch </t></r>"
		"<rPh><t>phonetic</t></rPh></si>"
		"<si><t>line_x000D_break</t></si>");
	struct Case {
		const char *name;
		QByteArray sheet;
		// Day 0 lies 1462 days later in the 1904 system, so 43829 there is the same day as 45291
		// in the default one: 12/31/2023.
		bool date1904 = false;
		// The expected table starts at the first used cell, not at A1: with B2 to C3 filled it has
		// two rows and two columns, whatever the dimension element says.
		Rows rows;
	};
	// Serial 45291.336909722222 is 12/31/2023 plus 29109 seconds, thus 08:05:09. A serial of 0.5
	// has no day and shows as a time alone, and -1 shows as nothing. An error cell is empty text
	// but still widens the table, as C1 does in the case of cached results; the formula without a
	// result in D1 and the styled blank in E1 do not.
	const auto cases = std::vector<Case>{
		{
			"inline strings, shared rich text, a false dimension",
			"<dimension ref=\"A1:Z100\"/><sheetData>"
			"<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>inline</t></is></c>"
			"<c r=\"C2\" t=\"s\"><v>1</v></c></row>"
			"<row r=\"3\"><c r=\"B3\" t=\"s\"><v>0</v></c>"
			"<c r=\"C3\" t=\"s\"><v>2</v></c></row></sheetData>",
			false,
			{ { "inline", "rich " }, { "plain", "line\rbreak" } },
		},
		{
			"cached results; a formula without one and styled blanks hold nothing",
			"<sheetData><row r=\"1\">"
			"<c r=\"A1\"><f>1+2</f><v>3</v></c>"
			"<c r=\"B1\" t=\"str\"><f>\"x\"</f><v>x</v></c>"
			"<c r=\"C1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
			"<c r=\"D1\"><f>NOW()</f></c><c r=\"E1\" s=\"2\"/></row></sheetData>",
			false,
			{ { "3", "x", "" } },
		},
		{
			"cells and rows without references follow the previous ones",
			"<sheetData><row><c><v>1</v></c><c><v>2</v></c></row>"
			"<row><c r=\"B2\"><v>3</v></c><c><v>4</v></c></row></sheetData>",
			false,
			{ { "1", "2", "" }, { "", "3", "4" } },
		},
		{
			"dates by custom and built-in formats, a quoted d is not a date",
			"<sheetData><row r=\"1\">"
			"<c r=\"A1\" s=\"1\"><v>45291</v></c>"
			"<c r=\"B1\" s=\"2\"><v>45291</v></c>"
			"<c r=\"C1\" s=\"3\"><v>45291.336909722222</v></c>"
			"<c r=\"D1\" s=\"3\"><v>-1</v></c>"
			"<c r=\"E1\" t=\"d\"><v>2023-12-31T08:05:09</v></c></row></sheetData>",
			false,
			{ { "12/31/2023", "45291", "12/31/2023 08:05:09", "", "12/31/2023 08:05:09" } },
		},
		{
			"the 1904 date system",
			"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>43829</v></c>"
			"<c r=\"B1\" s=\"3\"><v>0.5</v></c></row></sheetData>",
			true,
			{ { "12/31/2023", "12:00:00" } },
		},
		{
			"escapes are four hex digits exactly, as other readers take them",
			"<sheetData><row r=\"1\">"
			"<c r=\"A1\" t=\"inlineStr\"><is><t>_x 41 _</t></is></c>"
			"<c r=\"B1\" t=\"inlineStr\"><is><t>_x0x41_</t></is></c>"
			"<c r=\"C1\" t=\"inlineStr\"><is><t>_x+041_|_x-041_</t></is></c>"
			"<c r=\"D1\" t=\"str\"><v>_x004a__x004B_</v></c></row></sheetData>",
			false,
			{ { "_x 41 _", "_x0x41_", "_x+041_|_x-041_", "JK" } },
		},
		{
			"a single cell at the last row and column",
			"<sheetData><row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\">"
			"<is><t>far</t></is></c></row></sheetData>",
			false,
			{ { "far" } },
		},
	};
	auto index = 0;
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		const auto path = writeZip(
			QString("hand%1.xlsx").arg(index++),
			MinimalBook(entry.sheet, styles, strings, entry.date1904));
		auto document = DataExcelDocument(path);
		ASSERT_EQ(document.sheetCount, 1);
		EXPECT_EQ(document.sheetName(0), "Sheet1");
		const auto &sheet = document.sheetData(0);
		EXPECT_TRUE(sheet.loaded);
		EXPECT_EQ(sheet.rows(), entry.rows);
		EXPECT_EQ(sheet.rowCount, int(entry.rows.size()));
	}
}

TEST_F(ExcelDocumentTest, HugeRangesAndBombsFailWithinTheLimits) {
	using namespace Data::Excel;
	const auto sheetPart = QString("xl/worksheets/sheet1.xml");
	// Two cells at opposite corners span 1048576 x 16384 = 17179869184 cells, so a table sized by
	// the used range would be huge although the file is tiny. The product does not fit in 32 bits,
	// hence the 64-bit cast in the expected message.
	const auto far = QByteArray(
		"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
		"<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row></sheetData>");
	// One cell value padded with 1 MiB of spaces more than a token may hold; the number itself
	// comes after the limit.
	auto filler = QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>");
	filler += QByteArray(int(kMaxTokenBytes) + (1 << 20), ' ');
	filler += "1</v></c></row></sheetData>";
	// 2000 rows of at least 39 bytes each make over 70000 bytes of XML, far more than the 1000
	// bytes that one case declares for it.
	auto rows = QByteArray("<sheetData>");
	for (auto i = 1; i <= 2000; ++i) {
		rows += QByteArray("<row r=\"") + QByteArray::number(i)
			+ "\"><c r=\"A" + QByteArray::number(i) + "\"><v>1</v></c></row>";
	}
	rows += "</sheetData>";

	struct Case {
		const char *name;
		QByteArray sheet;
		// Declared sizes to patch in, by entry.
		std::vector<std::pair<QString, quint32>> declared;
		// True when the book still opens and only its sheet fails to read; false when the whole
		// book is refused at opening.
		bool loads = true;
		QString logged;
	};
	// In the last case no part declares more than a part may have; only the sum of the declared
	// sizes passes the book limit. The real contents stay small, so the refusal rests on the
	// declared sizes.
	const auto cases = std::vector<Case>{
		{
			"a used range past the cell limit",
			far,
			{},
			true,
			QString("the used range of %1 cells passes the limit of %2 cells").arg(
				std::int64_t(kMaxRows) * kMaxColumns).arg(kMaxSheetCells),
		},
		{
			"a text token past its limit",
			filler,
			{},
			true,
			QString("an XML token passes the limit of %1 bytes").arg(kMaxTokenBytes),
		},
		{
			"a part inflating past its declared size",
			rows,
			{ { sheetPart, 1000 } },
			true,
			"the part inflates past its declared size of 1000 bytes",
		},
		{
			"a part declaring more than the part limit",
			rows,
			{ { sheetPart, quint32(kMaxPartBytes + 1) } },
			true,
			QString("past the limit of %1 bytes").arg(kMaxPartBytes),
		},
		{
			"an archive declaring more than the book limit",
			rows,
			{
				{ sheetPart, quint32(kMaxPartBytes) },
				{ "xl/workbook.xml", quint32(kMaxPartBytes) },
				{ "[Content_Types].xml", quint32(kMaxPartBytes) },
			},
			false,
			QString("the archive declares more than the limit of %1 bytes").arg(
				kMaxBookBytes),
		},
	};
	auto index = 0;
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		const auto path = writeZip(
			QString("bomb%1.xlsx").arg(index++),
			MinimalBook(entry.sheet));
		// The sizes are patched after the archive is finished, since writing it records the real
		// ones.
		for (const auto &[name, size] : entry.declared) {
			ASSERT_TRUE(PatchDeclaredSize(path, name, size));
		}
		_log.clear();
		auto document = DataExcelDocument(path);
		if (!entry.loads) {
			EXPECT_EQ(document.sheetCount, 0);
			EXPECT_TRUE(_log.contains("load excel file failed: " + path));
			EXPECT_TRUE(_log.contains(entry.logged)) << _log.lines().join('\n').toStdString();
			// A refused book has no sheet to ask for.
			continue;
		}
		ASSERT_EQ(document.sheetCount, 1);
		// A sheet that passes a limit is reported through loaded and the log; sheetData still
		// returns an empty sheet and does not throw.
		const auto &sheet = document.sheetData(0);
		EXPECT_FALSE(sheet.loaded);
		EXPECT_TRUE(sheet.rows().empty());
		EXPECT_EQ(sheet.rowCount, 0);
		EXPECT_TRUE(_log.contains(entry.logged)) << _log.lines().join('\n').toStdString();
	}
}

// A book in memory that counts its reads.
class FakeReader final : public Data::Excel::BookReader {
public:
	// Kept apart from the reader, which the document receives through the factory, so that a test
	// can set it beforehand and look at the count afterwards.
	struct State {
		int reads = 0;
		// How many of the next reads fail before reads succeed again.
		int failuresLeft = 0;
		std::vector<Data::Excel::Cell> cells;
	};
	explicit FakeReader(State &state) : _state(state) {
	}
	// Accepts any path, so the file named by the test need not exist.
	bool load(const QString &) override {
		return true;
	}
	int sheetCount() const override {
		return 2;
	}
	QString sheetName(int index) const override {
		return QString("S%1").arg(index);
	}
	std::optional<Data::Excel::SheetCells> readSheet(int) override {
		// Failed reads are counted too.
		++_state.reads;
		if (_state.failuresLeft > 0) {
			--_state.failuresLeft;
			return std::nullopt;
		}
		// The last row and column are exclusive: rows 1 to 2 and columns 0 to 5 make a table of
		// one row and five columns for the five cells of the test.
		auto result = Data::Excel::SheetCells{
			.firstRow = 1,
			.lastRow = 2,
			.firstColumn = 0,
			.lastColumn = int(_state.cells.size()),
			.cells = _state.cells,
		};
		// The test's cells leave their row unset; they are moved to row 1, the only row inside the
		// range.
		for (auto &cell : result.cells) {
			cell.row = 1;
		}
		return result;
	}
	// Takes the serial as an hour: 7 becomes 07:00:00. A negative serial has no date, and its cell
	// ends up as an empty text.
	std::optional<Data::Excel::DateParts> dateUnpack(double serial) const override {
		if (serial < 0) {
			return std::nullopt;
		}
		return Data::Excel::DateParts{ .hour = int(serial) };
	}
private:
	// Not owned: the state has to outlive the readers made from it.
	State &_state;
};

class FakeBookTest : public ExcelDocumentTest {
protected:
	void SetUp() override {
		ExcelDocumentTest::SetUp();
		using namespace Data::Excel;
		// The factory is global and captures this fixture, and it hands out the fake reader for
		// whatever kind of book is asked.
		SetBookFactory({
			.reader = [this](BookKind) -> std::unique_ptr<BookReader> {
				return std::make_unique<FakeReader>(_state);
			},
		});
	}
	void TearDown() override {
		// Taken out while the fixture still exists; left in place, the factory would point to a
		// destroyed fixture in later tests.
		Data::Excel::SetBookFactory({});
		ExcelDocumentTest::TearDown();
	}

	FakeReader::State _state;
};

TEST_F(FakeBookTest, EachSheetIsReadOnceAndAFailedReadIsTriedAgain) {
	using Data::Excel::Cell;
	using Data::Excel::CellType;
	// Covers each way to a text: a date that unpacks, one that does not, a boolean and an error,
	// which both show as nothing, and plain text.
	_state.cells = {
		Cell{ .column = 0, .type = CellType::Number, .date = true, .number = 7 },
		Cell{ .column = 1, .type = CellType::Number, .date = true, .number = -1 },
		Cell{ .column = 2, .type = CellType::Boolean },
		Cell{ .column = 3, .type = CellType::Error },
		Cell{ .column = 4, .type = CellType::Text, .text = "t" },
	};
	_state.failuresLeft = 1;
	auto document = DataExcelDocument("fake.xlsx");
	ASSERT_EQ(document.sheetCount, 2);
	EXPECT_EQ(document.sheetNames, (std::vector<QString>{ "S0", "S1" }));

	// The failed read is not kept as a result: this call returns an unloaded sheet, and the next
	// call for the same index reads again.
	EXPECT_FALSE(document.sheetData(0).loaded);
	EXPECT_EQ(_state.reads, 1);
	const auto &sheet = document.sheetData(0);
	EXPECT_TRUE(sheet.loaded);
	EXPECT_EQ(sheet.rows(), (Rows{ { "07:00:00", "", "", "", "t" } }));
	EXPECT_EQ(_state.reads, 2);
	(void)document.sheetData(0);
	// The sheet is loaded by now, so the third call leaves the count at 2.
	EXPECT_EQ(_state.reads, 2);

	// Index 2 is the first one past the end. parseSheetData answers false without reaching the
	// reader, where sheetData would throw.
	auto outside = DataSheet();
	EXPECT_FALSE(document.parseSheetData(2, outside));
	EXPECT_FALSE(outside.loaded);
	EXPECT_EQ(_state.reads, 2);

	// The second sheet is read after the first, and a copy of the document
	// shares its book.
	auto copy = document;
	EXPECT_TRUE(copy.sheetData(1).loaded);
	EXPECT_EQ(_state.reads, 3);
	auto again = DataSheet();
	// The copy's loaded sheet does not serve this call: it reads once more, and the shared state
	// counts it as the fourth read.
	EXPECT_TRUE(document.parseSheetData(1, again));
	EXPECT_EQ(_state.reads, 4);
}

TEST_F(ExcelDocumentTest, WritesTextBooks) {
	const auto path = file("export.xlsx");
	auto unnamed = DataSheet();
	unnamed.setSheetData({ { "007", "a" }, { "", QString::fromUtf8("数据") } });
	auto named = DataSheet();
	named.setSheetName("Codes");
	named.setSheetData({ { "1e5" } });
	// Setting the data for writing touches neither loaded nor rowCount; these describe sheets that
	// were read.
	EXPECT_FALSE(unnamed.loaded);
	EXPECT_EQ(unnamed.rowCount, 0);

	auto writer = DataExcelDocument(path, true);
	// The null pointer is skipped, so three entries give two sheets, and the unnamed one is called
	// Sheet1. The sheets stay the caller's.
	ASSERT_TRUE(writer.createExcelFile({ &unnamed, nullptr, &named }));
	// Hidden files are listed too, so a temporary file left beside the export would show up.
	EXPECT_TRUE(QDir(_dir.path()).entryList(QDir::Hidden | QDir::Files)
		== QStringList{ "export.xlsx" });

	auto reader = DataExcelDocument(path);
	ASSERT_EQ(reader.sheetCount, 2);
	EXPECT_EQ(reader.sheetNames, (std::vector<QString>{ "Sheet1", "Codes" }));
	EXPECT_EQ(reader.sheetData(0).rows(), (Rows{ { "007", "a" }, { "", QString::fromUtf8("数据") } }));
	EXPECT_EQ(reader.sheetData(1).rows(), (Rows{ { "1e5" } }));

	// Text cells, centred in black.
	const auto sheet = ReadEntry(path, "xl/worksheets/sheet1.xml");
	// The cell refers to entry 0 of the shared strings, which makes "007" a text that keeps its
	// zeros instead of the number 7.
	EXPECT_TRUE(sheet.contains("<c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>")) << sheet.toStdString();
	const auto styles = ReadEntry(path, "xl/styles.xml");
	EXPECT_TRUE(styles.contains("horizontal=\"center\"")) << styles.toStdString();
}

TEST_F(ExcelDocumentTest, WrittenTextsReadBackAsWritten) {
	// Texts that look like an escape have to be escaped themselves, or "_x0041_" would read back
	// as "A". Those with three digits, a G or a capital X are no escapes and must come back
	// unchanged. XML 1.0 cannot hold the controls, U+FFFE or U+FFFF directly, and an XML parser
	// turns a bare carriage return into a line feed.
	const auto texts = std::vector<QString>{
		"_x0041_",
		"",
		"_x005F_",
		"__x0041__x0042_",
		"_x004_",
		"_x00G1_",
		"_X0041_",
		"tab\tand\nline",
		"carriage\rreturn",
		QString::fromUtf16(u"\u0001\u001F controls"),
		QString::fromUtf16(u"\uFFFE\uFFFF"),
		QString::fromUtf8("😀 数据 & <x>"),
	};
	auto sheet = DataSheet();
	// One text per row. The empty one lies between filled rows, so it stays inside the used range
	// and the row count still matches.
	auto given = Rows();
	for (const auto &text : texts) {
		given.push_back({ text });
	}
	sheet.setSheetData(given);
	const auto path = file("escapes.xlsx");
	ASSERT_TRUE(DataExcelDocument(path, true).createExcelFile({ &sheet }));
	auto reader = DataExcelDocument(path);
	ASSERT_EQ(reader.sheetCount, 1);
	const auto &read = reader.sheetData(0);
	ASSERT_EQ(read.rows().size(), texts.size());
	for (auto i = std::size_t(0); i != texts.size(); ++i) {
		EXPECT_EQ(read.rows()[i][0], texts[i]) << i;
	}
	// The escapes as the format writes them.
	const auto strings = ReadEntry(path, "xl/sharedStrings.xml");
	// The first underscore alone is escaped, as _x005F_; the rest, x0041_, follows as it is and no
	// longer forms an escape.
	EXPECT_TRUE(strings.contains("<t>_x005F_x0041_</t>")) << strings.toStdString();
	EXPECT_TRUE(strings.contains("carriage_x000D_return")) << strings.toStdString();
}

TEST_F(ExcelDocumentTest, AFailedWriteLeavesTheOldFile) {
	const auto path = file("export.xlsx");
	// This file object is opened again after every failed export to check that the contents are
	// still "old".
	auto old = QFile(path);
	ASSERT_TRUE(old.open(QIODevice::WriteOnly));
	old.write("old");
	old.close();

	auto first = DataSheet();
	first.setSheetData({ { "a" } });
	auto second = DataSheet();
	second.setSheetData({ { "b" } });
	auto tooLong = DataSheet();
	tooLong.setSheetName("t");
	// A cell in Excel holds at most 32767 characters.
	tooLong.setSheetData({ { QString(40000, 'x') } });
	auto withNul = DataSheet();
	// The length is given because fromUtf16 would otherwise stop at the NUL and leave just "a".
	withNul.setSheetData({ { "ok", QString::fromUtf16(u"a\0b", 3) } });
	auto halfPair = DataSheet();
	// A high surrogate followed by "x" instead of its low half, which has no valid UTF-8 form.
	halfPair.setSheetData({ { QString(QChar(0xD83D)) + "x" } });
	auto controlName = DataSheet();
	controlName.setSheetName("a\nb");
	controlName.setSheetData({ { "a" } });
	auto escapeName = DataSheet();
	escapeName.setSheetName(QString::fromUtf16(u"a\u0001b"));
	escapeName.setSheetData({ { "a" } });

	struct Case {
		const char *name;
		QString path;
		std::vector<DataSheet*> sheets;
		QString logged;
	};
	// The messages tell the stages apart: no writer for the suffix, a sheet that cannot be added,
	// or a file that cannot be written. In the first case neither sheet has a name, so both would
	// be called Sheet1.
	const auto cases = std::vector<Case>{
		{ "two sheets called Sheet1", path, { &first, &second }, "create excel _sheet failed" },
		{ "a text too long for a cell", path, { &tooLong }, "create excel file failed" },
		{ "a text holding NUL", path, { &withNul }, "create excel file failed" },
		{ "half a surrogate pair", path, { &halfPair }, "create excel file failed" },
		{ "a sheet name with a line feed", path, { &controlName }, "create excel _sheet failed" },
		{ "a sheet name with a control", path, { &escapeName }, "create excel _sheet failed" },
		{ "no .xls writer", file("export.xls"), { &first }, "create excel _book failed" },
		{ "a missing folder", file("missing/export.xlsx"), { &first }, "create excel file failed" },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		_log.clear();
		EXPECT_FALSE(DataExcelDocument(entry.path, true).createExcelFile(entry.sheets));
		EXPECT_TRUE(_log.contains(entry.logged));
		ASSERT_TRUE(old.open(QIODevice::ReadOnly));
		EXPECT_EQ(old.readAll(), "old");
		old.close();
		// Nothing but the old file may remain, neither a temporary file nor a half-written export.
		EXPECT_EQ(QDir(_dir.path()).entryList(QDir::Hidden | QDir::Files),
			QStringList{ "export.xlsx" });
	}
}

TEST_F(ExcelDocumentTest, ReadsXlsBooks) {
	const auto path = file("cases.xls");
	// The .xls input comes from a script, as the document has no writer for that format.
	ASSERT_TRUE(test::data::RunScript("make_xls_fixture.py", { path }));
	auto document = DataExcelDocument(path);
	ASSERT_EQ(document.sheetCount, 3);
	EXPECT_EQ(document.sheetNames, (std::vector<QString>{ "Data", "Range", "Empty" }));
	EXPECT_EQ(document.sheetData(0).rows(), (Rows{
		{ "Name", "3", "0.1", "1.23456789012346e+18" },
		{ "007", "12/31/2023", "12/31/2023 08:05:09", "08:05:09" },
		{ "", QString::fromUtf8("Ünïcödé 数据"), "", "" },
	}));
	EXPECT_EQ(document.sheetData(1).rows(), (Rows{ { "a", "", "1" }, { "", "b", "" } }));
	const auto &empty = document.sheetData(2);
	EXPECT_TRUE(empty.loaded);
	EXPECT_EQ(empty.rowCount, 0);
	{
		// The date order follows the language for .xls books as well; the cell is the date with
		// time in the second row.
		const auto application = test::data::ScopedApplication(true);
		auto chinese = DataExcelDocument(path);
		EXPECT_EQ(chinese.sheetData(0).rows()[1][2], "2023/12/31 08:05:09");
	}
}

} // namespace
