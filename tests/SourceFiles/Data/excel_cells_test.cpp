// One table of cells read from both kinds of book: the .xls written by xlwt,
// the .xlsx put together from raw XML; and the .xls book's own records.
#include "Data/data_excel_document.h"
#include "Data/excel_book.h"
#include "data_test_support.h"
#include "excel_fixtures.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QtEndian>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

namespace {

using Data::DataExcelDocument;
using Rows = std::vector<std::vector<QString>>;
using namespace test::excel;

struct CellCase {
	const char *what;
	// "number", "date", "text", "boolean" or "error".
	const char *kind;
	// Dates as "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD" or "HH:MM:SS".
	const char *value;
	// A number format code, "#N" for the built-in id N used without a
	// definition, "#N=code" for id N defined by the book; nullptr where
	// that kind of book can't be written with it.
	const char *xls;
	const char *xlsx;
	const char *expected;
};

const auto kCells = std::vector<CellCase>{
	// What a format hides of a date is still read.
	{ "date-time, date format", "date", "2024-02-29 23:59:58", "D-MMM-YY", "#15", "02/29/2024 23:59:58" },
	{ "date-time, custom date", "date", "2024-02-29 23:59:58", "dd.mm.yyyy", "dd.mm.yyyy", "02/29/2024 23:59:58" },
	{ "date-time, time format", "date", "2023-12-31 08:05:09", "h:mm:ss", "#21", "12/31/2023 08:05:09" },
	{ "date-time, custom time", "date", "2023-12-31 08:05:09", "HH:MM:SS", "HH:MM:SS", "12/31/2023 08:05:09" },
	{ "date-time, minutes", "date", "2023-12-31 08:05:09", "mm:ss", "#45", "12/31/2023 08:05:09" },
	{ "date alone", "date", "2023-12-31", "yyyy-mm-dd", "yyyy-mm-dd", "12/31/2023" },
	{ "date alone, built-in", "date", "2023-12-31", "M/D/YY", "#14", "12/31/2023" },
	{ "time alone", "date", "08:05:09", "h:mm", "#20", "08:05:09" },
	{ "midnight, time format", "date", "2023-12-31 00:00:00", "h:mm:ss", "#21", "12/31/2023" },
	// East Asian built-in date and time ids, without a definition.
	{ "built-in id 27", "date", "2023-12-31 08:05:09", "#27", "#27", "12/31/2023 08:05:09" },
	{ "built-in id 31", "date", "2023-12-31", "#31", "#31", "12/31/2023" },
	{ "built-in id 32", "date", "08:05:09", "#32", "#32", "08:05:09" },
	{ "built-in id 36", "date", "2023-12-31 08:05:09", "#36", "#36", "12/31/2023 08:05:09" },
	{ "built-in id 50", "date", "2023-12-31 08:05:09", "#50", "#50", "12/31/2023 08:05:09" },
	{ "built-in id 58", "date", "2023-12-31", "#58", "#58", "12/31/2023" },
	// Neighbours of the date ids, and dates only by their format.
	{ "built-in id 37", "number", "45291.5", "#37", "#37", "45291.5" },
	{ "built-in id 49", "number", "45291.5", "#49", "#49", "45291.5" },
	{ "built-in id 26", "number", "45291.5", "#26", "#26", "45291.5" },
	{ "a quoted d", "number", "45291", "0.0\" d\"", "0.0\" d\"", "45291" },
	{ "id 22 defined as a number", "number", "45291", nullptr, "#22=0.00", "45291" },
	{ "id 164 defined as a date", "number", "45291.5", nullptr, "#164=yyyy/mm/dd", "12/31/2023 12:00:00" },
	// Numbers, texts, booleans and errors.
	{ "integer", "number", "3", "General", "", "3" },
	{ "fraction", "number", "0.1", "General", "", "0.1" },
	{ "large", "number", "1234567890123456789", "General", "", "1.23456789012346e+18" },
	{ "negative", "number", "-2.5", "0.00", "0.00", "-2.5" },
	{ "text of digits", "text", "007", "", "", "007" },
	{ "text under a date format", "text", "12/31", "yyyy-mm-dd", "yyyy-mm-dd", "12/31" },
	{ "true", "boolean", "1", "", "", "" },
	{ "false", "boolean", "0", "", "", "" },
	{ "error #DIV/0!", "error", "#DIV/0!", "", "", "" },
	{ "error #REF!", "error", "#REF!", "", "", "" },
};

class ExcelCellsTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
	}

	QString file(const QString &name) const {
		return _dir.filePath(name);
	}

	QTemporaryDir _dir;
	test::data::DebugCapture _log;
};

std::optional<double> SerialOf(const QString &value) {
	auto parts = Data::Excel::DateParts();
	const auto stamp = QDateTime::fromString(value, "yyyy-MM-dd HH:mm:ss");
	const auto day = QDate::fromString(value, "yyyy-MM-dd");
	const auto time = QTime::fromString(value, "HH:mm:ss");
	if (stamp.isValid() || day.isValid()) {
		const auto date = stamp.isValid() ? stamp.date() : day;
		parts.year = date.year();
		parts.month = date.month();
		parts.day = date.day();
	}
	if (stamp.isValid() || time.isValid()) {
		const auto clock = stamp.isValid() ? stamp.time() : time;
		parts.hour = clock.hour();
		parts.minute = clock.minute();
		parts.second = clock.second();
	}
	return Data::Excel::SerialDate(parts, false);
}

// The .xlsx of the cases: one cell per row in column A, each with its own
// cell format.
std::vector<ZipEntry> XlsxOfCells(const std::vector<const CellCase*> &cases) {
	auto numFmts = QByteArray();
	auto xfs = QByteArray("<xf numFmtId=\"0\"/>");
	auto sheet = QByteArray("<sheetData>");
	auto custom = 200;
	for (auto i = 0; i != int(cases.size()); ++i) {
		const auto &entry = *cases[i];
		auto format = QString::fromUtf8(entry.xlsx);
		auto id = 0;
		if (format.startsWith('#')) {
			const auto equals = format.indexOf('=');
			id = format.mid(1, equals < 0 ? -1 : equals - 1).toInt();
			format = (equals < 0) ? QString() : format.mid(equals + 1);
		} else if (!format.isEmpty()) {
			id = custom++;
		}
		if (!format.isEmpty()) {
			numFmts += "<numFmt numFmtId=\"" + QByteArray::number(id)
				+ "\" formatCode=\"" + format.toHtmlEscaped().toUtf8() + "\"/>";
		}
		xfs += "<xf numFmtId=\"" + QByteArray::number(id) + "\"/>";
		const auto kind = QByteArray(entry.kind);
		const auto value = QByteArray(entry.value);
		const auto reference = "A" + QByteArray::number(i + 1);
		const auto style = QByteArray::number(i + 1);
		sheet += "<row r=\"" + QByteArray::number(i + 1) + "\"><c r=\""
			+ reference + "\" s=\"" + style + "\"";
		if (kind == "date") {
			const auto serial = SerialOf(QString::fromUtf8(value));
			EXPECT_TRUE(serial.has_value()) << entry.what;
			sheet += "><v>" + QByteArray::number(serial.value_or(0.), 'g', 17) + "</v>";
		} else if (kind == "number") {
			sheet += "><v>" + value + "</v>";
		} else if (kind == "text") {
			sheet += " t=\"inlineStr\"><is><t>" + value + "</t></is>";
		} else if (kind == "boolean") {
			sheet += " t=\"b\"><v>" + value + "</v>";
		} else {
			sheet += " t=\"e\"><v>" + value + "</v>";
		}
		sheet += "</c></row>";
	}
	sheet += "</sheetData>";
	const auto styles = "<numFmts>" + numFmts + "</numFmts><cellXfs>" + xfs
		+ "</cellXfs>";
	return MinimalBook(sheet, styles);
}

bool XlsOfCells(
		const QString &path,
		const QString &listPath,
		const std::vector<const CellCase*> &cases) {
	auto entries = QJsonArray();
	for (const auto entry : cases) {
		const auto kind = QString::fromUtf8(entry->kind);
		auto value = QJsonValue(QString::fromUtf8(entry->value));
		if (kind == "number") {
			value = QString::fromUtf8(entry->value).toDouble();
		} else if (kind == "boolean") {
			value = (QByteArray(entry->value) == "1");
		}
		entries.append(QJsonObject{
			{ "kind", kind },
			{ "value", value },
			{ "format", QString::fromUtf8(entry->xls) },
		});
	}
	auto file = QFile(listPath);
	if (!file.open(QIODevice::WriteOnly)) {
		return false;
	}
	file.write(QJsonDocument(entries).toJson());
	file.close();
	return test::data::RunScript("make_xls_cells.py", { "cells", path, listPath })
		.has_value();
}

TEST_F(ExcelCellsTest, BothKindsOfBookReadEachCellTheSameWay) {
	auto xlsCases = std::vector<const CellCase*>();
	auto xlsxCases = std::vector<const CellCase*>();
	for (const auto &entry : kCells) {
		if (entry.xls) {
			xlsCases.push_back(&entry);
		}
		if (entry.xlsx) {
			xlsxCases.push_back(&entry);
		}
	}
	const auto xls = file("cells.xls");
	ASSERT_TRUE(XlsOfCells(xls, file("cells.json"), xlsCases));
	const auto xlsx = file("cells.xlsx");
	ASSERT_TRUE(WriteZip(xlsx, XlsxOfCells(xlsxCases)));

	const auto check = [](
			const QString &path,
			const std::vector<const CellCase*> &cases) {
		SCOPED_TRACE(path.toStdString());
		auto document = DataExcelDocument(path);
		ASSERT_EQ(document.sheetCount, 1);
		const auto &sheet = document.sheetData(0);
		ASSERT_TRUE(sheet.loaded);
		ASSERT_EQ(sheet.colCount, 1);
		ASSERT_EQ(sheet.rowCount, int(cases.size()));
		for (auto i = 0; i != int(cases.size()); ++i) {
			EXPECT_EQ(sheet.cell(i, 0), QString::fromUtf8(cases[i]->expected))
				<< cases[i]->what;
		}
	};
	check(xls, xlsCases);
	check(xlsx, xlsxCases);
}

TEST_F(ExcelCellsTest, XlsTextsGoOnAcrossRecords) {
	// The shared strings pass the size of one record many times, so texts
	// break into the records after it, one or two bytes per character.
	auto texts = std::vector<QString>{
		QString(10000, 'a'),
		QString(5000, QChar(0x6570)),
		QString(9000, QChar(0xE9)),
		QString::fromUtf8("Ünïcödé 数据 😀"),
	};
	for (auto i = 0; i != 2000; ++i) {
		texts.push_back(QString("text %1 ").arg(i) + QString(i % 7, QChar(0x4E00 + i)));
	}
	auto entries = QJsonArray();
	for (const auto &text : texts) {
		entries.append(QJsonObject{ { "kind", "text" }, { "value", text } });
	}
	entries.append(QJsonObject{
		{ "kind", "rich" },
		{ "value", QJsonArray{ "plain ", "bold", QString::fromUtf8(" 数据") } },
	});
	texts.push_back(QString::fromUtf8("plain bold 数据"));
	const auto listPath = file("texts.json");
	{
		auto out = QFile(listPath);
		ASSERT_TRUE(out.open(QIODevice::WriteOnly));
		out.write(QJsonDocument(entries).toJson());
	}
	const auto path = file("texts.xls");
	ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "cells", path, listPath }));
	auto document = DataExcelDocument(path);
	ASSERT_EQ(document.sheetCount, 1);
	const auto &sheet = document.sheetData(0);
	ASSERT_EQ(sheet.rowCount, int(texts.size()));
	for (auto i = 0; i != int(texts.size()); ++i) {
		ASSERT_EQ(sheet.cell(i, 0), texts[std::size_t(i)]) << "row " << i;
	}
}

TEST_F(ExcelCellsTest, XlsBiff5BooksReadInTheirCodePage) {
	// Code page 1252 names and texts, a date with its time, a boolean and
	// an error.
	const auto path = file("biff5.xls");
	ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "biff5", path }));
	auto document = DataExcelDocument(path);
	ASSERT_EQ(document.sheetCount, 1);
	EXPECT_EQ(document.sheetName(0), QString::fromUtf8("Données"));
	EXPECT_EQ(document.sheetData(0).rows(), (Rows{
		{ QString::fromUtf8("café"), "0.1", "12/31/2023 08:05:09", "", "" } }));
}

TEST_F(ExcelCellsTest, XlsRecordsThatXlwtDoesNotWrite) {
	// A text record, numbers packed in one record, and the stored results
	// of formulas: a number, a text, a boolean and an error.
	const auto path = file("records.xls");
	ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "biff8", path }));
	auto document = DataExcelDocument(path);
	ASSERT_EQ(document.sheetCount, 1);
	EXPECT_EQ(document.sheetName(0), "Records");
	EXPECT_EQ(document.sheetData(0).rows(), (Rows{ {
		QString::fromUtf8("téxt"), "7", "1.25", "2.5", QString::fromUtf8("ok 数"), "", "" } }));
}

TEST_F(ExcelCellsTest, XlsOpeningReadsTheNamesOnly) {
	// A sheet whose cell records run past the end of the stream: opening
	// doesn't walk them, loading the sheet does and fails.
	const auto path = file("cut.xls");
	ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "bench", path, "200" }));
	auto bytes = QByteArray();
	{
		auto source = QFile(path);
		ASSERT_TRUE(source.open(QIODevice::ReadOnly));
		bytes = source.readAll();
	}
	// The last NUMBER record's size is patched to pass the stream's end.
	const auto number = QByteArray::fromHex("0302");
	const auto at = bytes.lastIndexOf(number + QByteArray::fromHex("0e00"));
	ASSERT_GT(at, 0);
	bytes[at + 2] = char(0xF0);
	bytes[at + 3] = char(0x7F);
	{
		auto target = QFile(path);
		ASSERT_TRUE(target.open(QIODevice::WriteOnly));
		target.write(bytes);
	}
	auto document = DataExcelDocument(path);
	ASSERT_EQ(document.sheetCount, 1);
	EXPECT_EQ(document.sheetName(0), "Bench");
	EXPECT_FALSE(document.sheets[0].loaded);
	EXPECT_FALSE(_log.contains("run past"));
	EXPECT_FALSE(document.sheetData(0).loaded);
	EXPECT_TRUE(_log.contains("sheet 0: the sheet's records run past the end of the stream"))
		<< _log.lines().join('\n').toStdString();
}

TEST_F(ExcelCellsTest, XlsBenchBookOpensAtOnceAndReadsItsDates) {
	const auto path = file("bench.xls");
	ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "bench", path, "10000" }));
	auto timer = QElapsedTimer();
	timer.start();
	auto document = DataExcelDocument(path);
	const auto opening = timer.elapsed();
	ASSERT_EQ(document.sheetCount, 1);
	// Reading 20,000 dates took about two seconds; the names alone take a
	// few milliseconds, here with room for a loaded, sanitized build.
	EXPECT_LT(opening, 1000);
	const auto &sheet = document.sheetData(0);
	ASSERT_TRUE(sheet.loaded);
	ASSERT_EQ(sheet.rowCount, 10000);
	EXPECT_EQ(sheet.rows()[9999], (std::vector<QString>{
		"text 9999", "14998.5", "02/29/2024 23:59:58", "12/31/2023 08:05:09", "9999" }));
}

TEST_F(ExcelCellsTest, CraftedXlsIsRefused) {
	// The first directory entry claims a name of 65,535 bytes in its 64-byte
	// field.
	const auto path = file("crafted.xls");
	ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "crafted", path }));
	auto document = DataExcelDocument(path);
	EXPECT_EQ(document.sheetCount, 0);
	EXPECT_TRUE(_log.contains("load excel file failed: " + path));
	EXPECT_TRUE(_log.contains(
		"directory entry 0 gives a name of 65535 bytes, past its field of 64 bytes"))
		<< _log.lines().join('\n').toStdString();

	// The same in a book of 2 KiB, written record by record.
	const auto small = file("crafted-biff5.xls");
	ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "biff5", small, "--crafted" }));
	_log.clear();
	EXPECT_EQ(DataExcelDocument(small).sheetCount, 0);
	EXPECT_TRUE(_log.contains(
		"directory entry 0 gives a name of 65535 bytes, past its field of 64 bytes"));

	// An encrypted book's records can't be read.
	const auto locked = file("biff5-password.xls");
	ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "biff5", locked, "--password" }));
	_log.clear();
	EXPECT_EQ(DataExcelDocument(locked).sheetCount, 0);
	EXPECT_TRUE(_log.contains("the book is protected by a password"))
		<< _log.lines().join('\n').toStdString();

	struct Case {
		const char *name;
		QByteArray bytes;
		const char *logged;
	};
	const auto cases = std::vector<Case>{
		{ "empty", QByteArray(), "not a compound file" },
		{ "a zip", QByteArray("PK\x03\x04", 4) + QByteArray(600, '\0'), "not a compound file" },
		{
			"a bare header",
			QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0'),
			"a compound file of unknown sector sizes",
		},
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		const auto bad = file(QString(entry.name) + ".xls");
		auto out = QFile(bad);
		ASSERT_TRUE(out.open(QIODevice::WriteOnly));
		out.write(entry.bytes);
		out.close();
		_log.clear();
		EXPECT_EQ(DataExcelDocument(bad).sheetCount, 0);
		EXPECT_TRUE(_log.contains(entry.logged)) << _log.lines().join('\n').toStdString();
	}
}


// Readers differ on which directory entry is the book: the first of any
// type named "Workbook" or "Book" with case, or without it, up to its
// first zero or not. A directory naming two books is refused whichever of
// them is the crafted one, whose text counts 65,284 bytes in a record of
// 12.
TEST_F(ExcelCellsTest, XlsWithTwoBooksIsRefused) {
	const struct {
		const char *what;
		QStringList entries;
	} layouts[] = {
		// A looser reader reads the crafted book of these.
		{ "WORKBOOK, then Workbook", { "stream:WORKBOOK:clean", "stream:Workbook:crafted" } },
		{ "a Workbook storage, then Book", { "storage:Workbook:crafted", "stream:Book:clean" } },
		{ "a free Workbook entry, then Book", { "free:Workbook:crafted", "stream:Book:clean" } },
		{ "Book with text after its zero, then Workbook", { "stream:Book\\0x:crafted", "stream:Workbook:clean" } },
		{ "Workbook without its zero, then Book", { "stream:Workbook:crafted:16", "stream:Book:clean" } },
		// And the clean one of these, but the rule is the same.
		{ "Book, then Workbook", { "stream:Book:clean", "stream:Workbook:crafted" } },
		{ "Workbook, then Book", { "stream:Workbook:clean", "stream:Book:crafted" } },
		{ "Workbook twice", { "stream:Workbook:clean", "stream:Workbook:crafted" } },
		{ "book, then BOOK", { "stream:book:clean", "stream:BOOK:clean" } },
	};
	auto index = 0;
	for (const auto &[what, entries] : layouts) {
		SCOPED_TRACE(what);
		const auto path = file(QString("two-books-%1.xls").arg(++index));
		ASSERT_TRUE(test::data::RunScript(
			"make_xls_cells.py",
			QStringList{ "entries", path } + entries));
		_log.clear();
		EXPECT_EQ(DataExcelDocument(path).sheetCount, 0);
		EXPECT_TRUE(_log.contains("load excel file failed: " + path));
		EXPECT_TRUE(_log.contains("directory entries 1 and 2 both name a book"))
			<< _log.lines().join('\n').toStdString();
	}

	// One book in the same files is read; a book beside another stream
	// too.
	const auto single = file("one-book.xls");
	ASSERT_TRUE(test::data::RunScript(
		"make_xls_cells.py",
		{ "entries", single, "stream:Book:clean" }));
	auto document = DataExcelDocument(single);
	ASSERT_EQ(document.sheetCount, 1);
	EXPECT_EQ(document.sheetName(0), "Clean01");
	EXPECT_EQ(document.sheetData(0).rows().front().front(), QString::fromUtf8("café"));
	const auto beside = file("book-and-stream.xls");
	ASSERT_TRUE(test::data::RunScript(
		"make_xls_cells.py",
		{ "entries", beside, "stream:Workbook:clean", "stream:Workbook2:crafted" }));
	EXPECT_EQ(DataExcelDocument(beside).sheetCount, 1);

	// Small streams are read from the root entry's: a directory whose root
	// isn't its one first entry is refused. A looser reader reads a second
	// root entry named Workbook as the book too.
	const auto roots = file("two-roots.xls");
	ASSERT_TRUE(test::data::RunScript(
		"make_xls_cells.py",
		{ "entries", roots, "root:Workbook:crafted", "stream:Book:clean" }));
	_log.clear();
	EXPECT_EQ(DataExcelDocument(roots).sheetCount, 0);
	EXPECT_TRUE(_log.contains("directory entry 1 is a second root entry"))
		<< _log.lines().join('\n').toStdString();
	auto bytes = QByteArray();
	{
		auto source = QFile(single);
		ASSERT_TRUE(source.open(QIODevice::ReadOnly));
		bytes = source.readAll();
	}
	const auto directory = 512 + 512 * qFromLittleEndian<quint32>(bytes.constData() + 48);
	ASSERT_EQ(bytes[directory + 66], char(5));
	bytes[directory + 66] = char(1);
	const auto rootless = file("rootless.xls");
	{
		auto target = QFile(rootless);
		ASSERT_TRUE(target.open(QIODevice::WriteOnly));
		target.write(bytes);
	}
	_log.clear();
	EXPECT_EQ(DataExcelDocument(rootless).sheetCount, 0);
	EXPECT_TRUE(_log.contains("directory entry 0 is no root entry"))
		<< _log.lines().join('\n').toStdString();
}

} // namespace
