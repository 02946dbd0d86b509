// Books crafted to cost a reader much: each is refused with its reason or
// read, opened with its sheets read, within 2 s and 64 MiB over what the
// process held before. Memory follows the cells a sheet holds, not the
// range they span.
#include "Data/data_excel_document.h"
#include "Data/excel_book.h"
#include "data_test_support.h"
#include "excel_fixtures.h"
#include "support/memory_use.h"
#include "support/slowness.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using Data::DataExcelDocument;
using namespace test::excel;

// Milliseconds, handed to test::Scaled before the comparison. The growth limit next to it is in
// bytes, 64 << 20 = 67,108,864, and is widened to qint64 so that it compares with a difference of
// memory sizes without narrowing.
constexpr auto kMaxMilliseconds = 2000;
constexpr auto kMaxGrowth = qint64(64) << 20;
// Under AddressSanitizer reading takes some times longer and freed memory
// stays resident: neither shows the reader's own bounds.
constexpr auto kBoundsShown = test::PeakMemoryShowsBounds();

const auto kHeader = QByteArray(
	"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
const auto kMain = QByteArray(
	"http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const auto kRelationships = QByteArray(
	"http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Overwrites the data of the first entry with exactly this name and leaves it at its place in the
// list, its bzip2 flag included; a name not found is appended. Keeping the place matters:
// DuplicatePartNamesAreRefused expects the sheet to remain the fifth entry.
void Replace(std::vector<ZipEntry> &entries, const QString &name, QByteArray data) {
	for (auto &entry : entries) {
		if (entry.name == name) {
			entry.data = std::move(data);
			return;
		}
	}
	entries.push_back({ name, std::move(data) });
}

// A workbook whose sheets each name the relationship of its id.
QByteArray Workbook(const std::vector<QByteArray> &ids) {
	// Names and sheetIds come from the position and the relationship from the given id. Eight
	// times "rId1" thus gives S1 to S8 with distinct sheetIds, and the part behind them is the one
	// thing they share. The ids go in unescaped.
	auto result = kHeader + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\""
		+ kRelationships + "\"><sheets>";
	for (auto i = 0; i != int(ids.size()); ++i) {
		result += "<sheet name=\"S" + QByteArray::number(i + 1)
			+ "\" sheetId=\"" + QByteArray::number(i + 1)
			+ "\" r:id=\"" + ids[std::size_t(i)] + "\"/>";
	}
	return result + "</sheets></workbook>";
}

// The workbook's relationships: the sheets' targets by id.
QByteArray SheetRelationships(const std::vector<QByteArray> &targets) {
	// Ids are numbered from rId1 in the order of the targets, so callers that pass ids to Workbook
	// must number them the same way. Put in place of the part MinimalBook makes, this also drops
	// the relationships to the styles and the shared strings.
	auto result = kHeader + "<Relationships xmlns=\"http://schemas.openxmlformats"
		".org/package/2006/relationships\">";
	for (auto i = 0; i != int(targets.size()); ++i) {
		result += "<Relationship Id=\"rId" + QByteArray::number(i + 1)
			+ "\" Type=\"" + kRelationships + "/worksheet\" Target=\""
			+ targets[std::size_t(i)] + "\"/>";
	}
	return result + "</Relationships>";
}

// A book whose sheet is in the encoding its declaration names, with the
// space given before the encoding; a row of 80,000 attributes where that
// is not UTF-8.
std::vector<ZipEntry> Declared(
		const char *encoding,
		const QByteArray &space,
		const QByteArray &far) {
	// Attribute names are numbered because XML forbids two of one name in an element: a repeated
	// name would make the sheet malformed, and it could be refused for that instead.
	auto attributes = QString();
	if (QByteArray(encoding) != "UTF-8") {
		for (auto i = 0; i != 80000; ++i) {
			attributes += " a" + QString::number(i) + "=\"\"";
		}
	}
	const auto codec = QTextCodec::codecForName(encoding);
	EXPECT_NE(codec, nullptr);
	// The sheet made from far is replaced right below, so what the reader meets there is a single
	// cell A1 holding 1.
	auto entries = MinimalBook(far);
	// The declaration is written as plain ASCII and what follows it goes through the codec. With
	// IBM037 the two halves are therefore in different encodings, and the declared name is what
	// tells so. The space pushes that name away from the start: 19 bytes up to the version's
	// closing quote, 600 spaces and 11 bytes of encoding=" with its leading space put it at offset
	// 630.
	Replace(entries, "xl/worksheets/sheet1.xml",
		"<?xml version=\"1.0\"" + space + " encoding=\"" + encoding + "\"?>"
		+ codec->fromUnicode("<worksheet xmlns=\"" + QString::fromLatin1(kMain)
			+ "\"><sheetData><row r=\"1\"" + attributes
			+ "><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>"));
	return entries;
}

class ExcelCostTest : public ::testing::Test {
protected:
	void SetUp() override {
		// A fatal failure here makes GoogleTest skip the test's body, so no book is written to a
		// directory that does not exist.
		ASSERT_TRUE(_dir.isValid());
	}
	QString file(const QString &name) const {
		return _dir.filePath(name);
	}
	QString zip(const QString &name, const std::vector<ZipEntry> &entries) const {
		const auto path = file(name);
		// EXPECT is used since ASSERT returns without a value and so fits void functions alone.
		// The path is returned after a failure too, and the test goes on to fail on what it reads.
		EXPECT_TRUE(WriteZip(path, entries));
		return path;
	}
	// The name serves twice: as the stem of the file and as the script's last argument, which
	// picks the book to make.
	QString xls(const QString &name) const {
		const auto path = file(name + ".xls");
		EXPECT_TRUE(test::data::RunScript("make_xls_cells.py", { "costly", path, name }));
		return path;
	}
	QString log() const {
		return _log.lines().join('\n');
	}

	QTemporaryDir _dir;
	test::data::DebugCapture _log;
};

// Walks a table of books, each with one of three outcomes: refused at opening, opened with its
// first sheet refused, or read and checked. The first filled field of refusal and sheetRefusal
// decides; with both empty, check runs. Time and peak memory are printed for each case and held to
// the limits where kBoundsShown is set.
TEST_F(ExcelCostTest, CraftedBooksAreRefusedOrReadWithinBounds) {
	// The rows below leave trailing fields out, and those stay empty. A row with neither refusal
	// must therefore set check, since calling an empty std::function throws.
	struct Case {
		const char *name;
		// A function rather than a path, so a book is made when its turn comes and not while the
		// table is built.
		std::function<QString()> make;
		// Logged when the book is refused at opening; empty where it opens.
		QString refusal;
		// Logged when its first sheet is refused; empty where it is read.
		QString sheetRefusal;
		// Checks the book opened, its sheets read.
		std::function<void(DataExcelDocument&)> check;
	};
	// XFD is the last column: 24 * 676 + 6 * 26 + 4 = 16,384. The two cells lie in opposite
	// corners of 610 * 16,384 = 9,994,240 positions, so a reader that filled the range would pay
	// for nearly ten million cells. The texts are inline, so no shared strings are needed.
	const auto far = QByteArray(
		"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"
		"<row r=\"610\"><c r=\"XFD610\" t=\"inlineStr\"><is><t>z</t></is></c></row>"
		"</sheetData>");
	const auto cases = std::vector<Case>{
		{
			"xls: two cells 65,536 rows and 152 columns apart",
			[&] { return xls("far-cells"); },
			{},
			{},
			[](DataExcelDocument &document) {
				// The range spans 65,536 * 152 = 9,961,472 positions for two cells. Positions
				// without a cell must still read as empty text, and the last row must still be as
				// wide as the sheet.
				const auto &sheet = document.sheetData(0);
				ASSERT_TRUE(sheet.loaded);
				EXPECT_EQ(sheet.rowCount, 65536);
				EXPECT_EQ(sheet.colCount, 152);
				EXPECT_EQ(sheet.cell(0, 0), "first");
				EXPECT_EQ(sheet.cell(65535, 151), "last");
				EXPECT_EQ(sheet.cell(65535, 150), "");
				EXPECT_EQ(sheet.rowData(65535).size(), 152u);
			},
		},
		{
			"xls: eight sheets naming one stream",
			[&] { return xls("one-sheet-8-names"); },
			"sheets 1 and 2 start at the same record",
		},
		{
			"xls: 1.6 M empty shared strings",
			[&] { return xls("empty-strings"); },
			{},
			{},
			[](DataExcelDocument &document) {
				const auto &sheet = document.sheetData(0);
				ASSERT_TRUE(sheet.loaded);
				EXPECT_EQ(sheet.cell(0, 0), "");
				EXPECT_EQ(sheet.cell(0, 1), "x");
			},
		},
		{
			"xls: a formula's text of 10,000 characters in STRING and CONTINUE records",
			[&] { return xls("formula-text"); },
			{},
			{},
			[](DataExcelDocument &document) {
				// The letters run a to z over and over, so a piece lost or doubled where one
				// record continues in the next shifts what follows. The last letter, at 9,999, is
				// 9,999 % 26 = 15, a "p". The cell "after" shows that reading goes on at the right
				// record.
				auto text = QString();
				for (auto i = 0; i != 10000; ++i) {
					text.append(QChar(u'a' + i % 26));
				}
				const auto &sheet = document.sheetData(0);
				ASSERT_TRUE(sheet.loaded);
				EXPECT_EQ(sheet.cell(0, 0), text);
				EXPECT_EQ(sheet.cell(0, 1), "after");
			},
		},
		{
			"xls of 5 MiB",
			[&] {
				const auto path = xls("formula-text");
				auto out = QFile(path);
				EXPECT_TRUE(out.open(QIODevice::Append));
				// As many bytes as the limit itself are appended, so the file passes it whatever
				// the size of the book in front. The file object is closed on leaving the lambda,
				// before the document opens the path.
				out.write(QByteArray(int(Data::Excel::kMaxFileBytes), '\0'));
				return path;
			},
			"not below the limit of 5242880 bytes",
		},
		{
			"xlsx of 5 MiB",
			[&] {
				auto entries = MinimalBook(far);
				auto noise = QByteArray(int(Data::Excel::kMaxFileBytes), '\0');
				// Random bytes hardly compress; zeros would deflate to a few KiB and leave the
				// archive under the limit. The fixed seed gives the same bytes on each run, and
				// the count is in 32-bit values, hence the division by 4.
				QRandomGenerator(83).fillRange(
					reinterpret_cast<quint32*>(noise.data()),
					noise.size() / 4);
				entries.push_back({ "xl/media/noise.bin", noise });
				return zip("large.xlsx", entries);
			},
			"not below the limit of 5242880 bytes",
		},
		{
			"xlsx: two cells 610 rows and 16,384 columns apart",
			[&] { return zip("far.xlsx", MinimalBook(far)); },
			{},
			{},
			[](DataExcelDocument &document) {
				const auto &sheet = document.sheetData(0);
				ASSERT_TRUE(sheet.loaded);
				EXPECT_EQ(sheet.rowCount, 610);
				EXPECT_EQ(sheet.colCount, 16384);
				EXPECT_EQ(sheet.cell(609, 16383), "z");
			},
		},
		{
			"xlsx: eight sheets naming one part",
			[&] {
				auto entries = MinimalBook(far);
				// MinimalBook ties rId1 to sheet1.xml, so eight sheets lead to that one part. The
				// refusal names the first pair that clashes.
				Replace(entries, "xl/workbook.xml", Workbook(
					std::vector<QByteArray>(8, "rId1")));
				return zip("eight.xlsx", entries);
			},
			"sheets 1 and 2 are both the part xl/worksheets/sheet1.xml",
		},
		{
			"xlsx: two sheets naming one part in another case",
			[&] {
				auto entries = MinimalBook(far);
				Replace(entries, "xl/workbook.xml", Workbook({ "rId1", "rId2" }));
				// The first target is relative to the workbook's folder xl, the second starts at
				// the package's root. Both must be resolved, and then compared without regard to
				// case, before they are seen to be one part.
				Replace(entries, "xl/_rels/workbook.xml.rels", SheetRelationships({
					"worksheets/sheet1.xml",
					"/XL/Worksheets/Sheet1.xml",
				}));
				return zip("case.xlsx", entries);
			},
			"sheets 1 and 2 are both the part XL/Worksheets/Sheet1.xml",
		},
		{
			"xlsx: 60,000 sheets",
			[&] {
				auto ids = std::vector<QByteArray>();
				auto targets = std::vector<QByteArray>();
				// None of these parts is in the archive, whose one sheet is sheet1.xml. The book
				// must still open and list its sheets, so the check looks at the count and the
				// last name and not at cells.
				for (auto i = 1; i <= 60000; ++i) {
					ids.push_back("rId" + QByteArray::number(i));
					targets.push_back("worksheets/s" + QByteArray::number(i) + ".xml");
				}
				auto entries = MinimalBook(far);
				Replace(entries, "xl/workbook.xml", Workbook(ids));
				Replace(entries, "xl/_rels/workbook.xml.rels", SheetRelationships(targets));
				return zip("many.xlsx", entries);
			},
			{},
			{},
			[](DataExcelDocument &document) {
				EXPECT_EQ(document.sheetCount, 60000);
				EXPECT_EQ(document.sheetName(59999), "S60000");
			},
		},
		{
			"xlsx: an element of 30,000 attributes",
			[&] {
				// With r the row holds 30,001 attributes. The book itself opens, since the refusal
				// is expected when the sheet is read.
				auto row = QByteArray("<sheetData><row r=\"1\"");
				for (auto i = 0; i != 30000; ++i) {
					row += " a" + QByteArray::number(i) + "=\"\"";
				}
				row += "><c r=\"A1\"><v>1</v></c></row></sheetData>";
				return zip("attributes.xlsx", MinimalBook(row));
			},
			{},
			"an element holds more than 64 attributes",
		},
		{
			"xlsx: shared strings of 80 MiB, bzip2 to a few KiB",
			[&] {
				auto strings = QByteArray();
				const auto text = "<si><t>" + QByteArray(1 << 20, 'a') + "</t></si>";
				for (auto i = 0; i != 80; ++i) {
					strings += text;
				}
				auto entries = MinimalBook(far, QByteArray(), strings);
				// MinimalBook appends the shared strings after the other parts, so back() is that
				// entry. The cells of far hold inline text, so the 80 strings of 1 MiB are what
				// runs the budget out.
				entries.back().bzip2 = true;
				return zip("strings.xlsx", entries);
			},
			{},
			Data::Excel::BookBudget::Refusal(),
		},
		{
			"xlsx: a million nested elements, bzip2",
			[&] {
				// Opening and closing tags balance, so the part is well-formed, and 7 MB of XML
				// holds almost nothing but depth.
				auto entries = MinimalBook("<sheetData>"
					+ QByteArray("<x>").repeated(1'000'000)
					+ QByteArray("</x>").repeated(1'000'000)
					+ "</sheetData>");
				for (auto &entry : entries) {
					entry.bzip2 = true;
				}
				return zip("nested.xlsx", entries);
			},
			{},
			Data::Excel::BookBudget::Refusal(),
		},
		{
			"xlsx: 300,000 sheets, bzip2",
			[&] {
				// Five times the sheets of the case that opens. Here the lists of sheets and
				// relationships use up the budget, so the refusal comes at opening and no sheet is
				// listed.
				auto ids = std::vector<QByteArray>();
				auto targets = std::vector<QByteArray>();
				for (auto i = 1; i <= 300000; ++i) {
					ids.push_back("rId" + QByteArray::number(i));
					targets.push_back("worksheets/s" + QByteArray::number(i) + ".xml");
				}
				auto entries = MinimalBook(far);
				Replace(entries, "xl/workbook.xml", Workbook(ids));
				Replace(entries, "xl/_rels/workbook.xml.rels", SheetRelationships(targets));
				for (auto &entry : entries) {
					entry.bzip2 = true;
				}
				return zip("sheets.xlsx", entries);
			},
			Data::Excel::BookBudget::Refusal(),
		},
		{
			"xlsx: a row of 80,000 attributes declared in EBCDIC",
			[&] { return zip("ebcdic.xlsx", Declared("IBM037", "", far)); },
			{},
			"the part declares an encoding other than UTF-8 and UTF-16",
		},
		{
			"xlsx: the same, 600 spaces before the encoding",
			[&] {
				return zip("ebcdic-far.xlsx", Declared("IBM037", QByteArray(600, ' '), far));
			},
			{},
			"the part declares an encoding other than UTF-8 and UTF-16",
		},
		{
			"xlsx: the same in UTF-8, 600 spaces before the encoding",
			[&] {
				return zip("utf8-far.xlsx", Declared("UTF-8", QByteArray(600, ' '), far));
			},
			{},
			{},
			[](DataExcelDocument &document) {
				const auto &sheet = document.sheetData(0);
				ASSERT_TRUE(sheet.loaded);
				EXPECT_EQ(sheet.cell(0, 0), "1");
			},
		},
		{
			"xlsx: a sheet of 20,000 cells in UTF-16",
			[&] {
				auto cells = QString("<sheetData>");
				for (auto i = 1; i <= 200; ++i) {
					// The cells carry no reference, so their columns follow from their order. 200
					// rows of 100 make 20,000 cells, the last of them at (199, 99).
					cells += "<row r=\"" + QString::number(i) + "\">"
						+ QString("<c t=\"inlineStr\"><is><t>\u00e9</t></is></c>").repeated(100)
						+ "</row>";
				}
				cells += "</sheetData>";
				const auto part = "<worksheet xmlns=\"" + QString::fromLatin1(kMain)
					+ "\">" + cells + "</worksheet>";
				auto entries = MinimalBook(far);
				const auto utf16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + part;
				// The units are copied as they lie in memory, two bytes for each QChar, behind the
				// little-endian byte order mark FF FE. The two agree on a little-endian host.
				Replace(entries, "xl/worksheets/sheet1.xml", "\xFF\xFE" + QByteArray(
					reinterpret_cast<const char*>(utf16.utf16()),
					int(utf16.size() * 2)));
				return zip("utf16.xlsx", entries);
			},
			{},
			{},
			[](DataExcelDocument &document) {
				const auto &sheet = document.sheetData(0);
				ASSERT_TRUE(sheet.loaded);
				EXPECT_EQ(sheet.rowCount, 200);
				EXPECT_EQ(sheet.cell(199, 99), QString::fromUtf16(u"\u00e9"));
			},
		},
		{
			"xlsx: 2 M cells",
			[&] {
				auto cells = QByteArray("<sheetData>");
				// 1,000 cells of 15 bytes and 11 bytes of row tags make 15,011 bytes a row, about
				// 30 MB for the 2,000 rows. Neither rows nor cells carry a reference.
				const auto row = "<row>" + QByteArray("<c><v>1</v></c>").repeated(1000) + "</row>";
				for (auto i = 0; i != 2000; ++i) {
					cells += row;
				}
				cells += "</sheetData>";
				return zip("cells.xlsx", MinimalBook(cells));
			},
			{},
			Data::Excel::BookBudget::Refusal(),
		},
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		// The order matters: the book is made first so that its time and memory are not charged to
		// the reader, and the log is cleared after it so that an earlier line cannot pass for this
		// case's reason. The memory held before is taken last, as the base for the growth.
		const auto path = entry.make();
		_log.clear();
		test::ResetPeakMemory();
		const auto before = test::ResidentMemory();
		auto timer = QElapsedTimer();
		timer.start();
		// A lambda called on the spot keeps a failed ASSERT or a return within this case: the cost
		// is still printed and checked, and the next case still runs. The document is also
		// destroyed inside it, so the time includes its release.
		[&] {
			auto document = DataExcelDocument(path);
			// What a book that opens costs: its first sheets read.
			for (auto i = 0; i < std::min(document.sheetCount, 8); ++i) {
				(void)document.sheetData(i);
			}
			if (!entry.refusal.isEmpty()) {
				EXPECT_EQ(document.sheetCount, 0);
				EXPECT_TRUE(_log.contains(entry.refusal)) << log().toStdString();
				return;
			}
			// Past this point the book must have opened, also where its first sheet is to be
			// refused.
			ASSERT_GT(document.sheetCount, 0) << log().toStdString();
			if (!entry.sheetRefusal.isEmpty()) {
				EXPECT_FALSE(document.sheetData(0).loaded);
				EXPECT_TRUE(_log.contains(entry.sheetRefusal)) << log().toStdString();
				return;
			}
			entry.check(document);
		}();
		std::printf(
			"[ cost     ] %s: %lld ms, %lld KiB peak\n",
			entry.name,
			static_cast<long long>(timer.elapsed()),
			static_cast<long long>((test::PeakResidentMemory() - before) / 1024));
		// The figures are printed above in either case; this decides whether they can fail the
		// test.
		if (kBoundsShown) {
			EXPECT_LT(timer.elapsed(), test::Scaled(kMaxMilliseconds));
			EXPECT_LT(test::PeakResidentMemory() - before, kMaxGrowth);
		}
	}
}

// Which of two entries of one name is the part is a guess that readers
// make differently: a book with two is refused, names compared exactly and
// in any case.
TEST_F(ExcelCostTest, DuplicatePartNamesAreRefused) {
	// Gives a whole sheet part with one inline text in A1, so the text read tells which of two
	// entries was taken.
	const auto sheet = [](const char *text) {
		return kHeader + "<worksheet xmlns=\"" + kMain + "\"><sheetData><row r=\"1\">"
			"<c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>"
			"</row></sheetData></worksheet>";
	};
	const struct {
		const char *what;
		// The second entry's name; patched to the first's where it differs
		// only in its last letter's case.
		QString second;
		// True where the entry is first written as "sheet1.xmL" and renamed in the finished file.
		// WriteZip does not ask libzip to overwrite, so adding a name that exists already would
		// fail.
		bool exact;
	} cases[] = {
		{ "the same name", "xl/worksheets/sheet1.xmL", true },
		{ "the name in capitals", "XL/WORKSHEETS/SHEET1.XML", false },
		{ "the file name in capitals", "xl/worksheets/SHEET1.XML", false },
	};
	auto index = 0;
	for (const auto &[what, second, exact] : cases) {
		SCOPED_TRACE(what);
		auto entries = MinimalBook("<sheetData/>");
		Replace(entries, "xl/worksheets/sheet1.xml", sheet("first"));
		entries.push_back({ second, sheet("second") });
		const auto path = zip(QString("dup%1.xlsx").arg(++index), entries);
		if (exact) {
			auto bytes = QByteArray();
			{
				auto in = QFile(path);
				ASSERT_TRUE(in.open(QIODevice::ReadOnly));
				bytes = in.readAll();
			}
			// An entry's name stands once in its local header and once in the central directory,
			// and both must change. The new name has the same 24 bytes, so no offset or length in
			// the archive moves.
			ASSERT_EQ(bytes.count(second.toUtf8()), 2);
			bytes.replace(second.toUtf8(), "xl/worksheets/sheet1.xml");
			// Opening for writing alone truncates the file. Leaving the block closes it, so the
			// document below reads the patched bytes in full.
			auto out = QFile(path);
			ASSERT_TRUE(out.open(QIODevice::WriteOnly));
			out.write(bytes);
		}
		_log.clear();
		auto document = DataExcelDocument(path);
		EXPECT_EQ(document.sheetCount, 0);
		// Entries are counted from 1: MinimalBook without styles and strings makes five, the sheet
		// last, and the added one is the sixth.
		EXPECT_TRUE(_log.contains("entries 5 and 6 are both named")) << log().toStdString();
	}
	// One of them alone is read.
	auto entries = MinimalBook("<sheetData/>");
	Replace(entries, "xl/worksheets/sheet1.xml", sheet("first"));
	auto document = DataExcelDocument(zip("single.xlsx", entries));
	ASSERT_EQ(document.sheetCount, 1);
	EXPECT_EQ(document.sheetData(0).cell(0, 0), "first");
}

// Elements up to the limit of attributes are read, declarations and
// comments aside.
TEST_F(ExcelCostTest, AttributesUpToTheLimitAreRead) {
	// The count starts at 1 because r is an attribute too: r and a1 to a63 make the 64 allowed.
	// The values hold "=" and ">" to show that quoted text neither adds to the count nor ends the
	// tag; the comment in front and the CDATA below look like attributes and must not count
	// either.
	auto row = QByteArray("<!-- a=\"1\" b=\"2\" --><sheetData><row r=\"1\"");
	for (auto i = 1; i != Data::Excel::kMaxAttributes; ++i) {
		row += " a" + QByteArray::number(i) + "=\"x=y > z\"";
	}
	row += "><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<t a=1 b=2>]]></t></is></c></row></sheetData>";
	auto document = DataExcelDocument(zip("limit.xlsx", MinimalBook(row)));
	ASSERT_EQ(document.sheetCount, 1);
	const auto &sheet = document.sheetData(0);
	ASSERT_TRUE(sheet.loaded) << log().toStdString();
	// Text in CDATA is taken literally, so what looks like a tag comes back as the cell's text.
	EXPECT_EQ(sheet.cell(0, 0), "<t a=1 b=2>");
}

} // namespace
