/*
 * Makes the Excel files that tests read, in two ways. Sheets described as lists of cells go
 * through libxlsxwriter, which gives ordinary books; parts given as raw bytes go through libzip,
 * which stores them without looking at their XML, so a test can craft them at will. MinimalBook
 * returns its parts unwritten, so that a test can alter them before WriteZip stores them in the
 * same order. PatchDeclaredSize works on an archive already closed. Functions that write files
 * report failure by returning false.
 */
#include "excel_fixtures.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QTextStream>

#include <xlsxwriter.h>
#include <zip.h>

#include <map>

namespace test::excel {
namespace {

using Kind = XlsxCell::Kind;

// Rows and columns count from zero here and in the helpers below, as in libxlsxwriter: (0, 0) is
// A1.
XlsxCell Text(int row, int column, const QString &text) {
	return { .row = row, .column = column, .kind = Kind::Text, .text = text };
}

XlsxCell Number(
		int row,
		int column,
		double number,
		const QString &format = QString()) {
	return {
		.row = row,
		.column = column,
		.kind = Kind::Number,
		.number = number,
		.format = format,
	};
}

// An invalid date or time is passed on as zeros; QTime().hour() would give -1. With QDate() and
// 8:05:09 the year is 0, which libxlsxwriter takes as a time without a date: 29,109 / 86,400,
// about 0.3369 of a day.
XlsxCell Date(
		int row,
		int column,
		QDate date,
		QTime time,
		const QString &format) {
	return {
		.row = row,
		.column = column,
		.kind = Kind::DateTime,
		.year = date.isValid() ? date.year() : 0,
		.month = date.isValid() ? date.month() : 0,
		.day = date.isValid() ? date.day() : 0,
		.hour = time.isValid() ? time.hour() : 0,
		.minute = time.isValid() ? time.minute() : 0,
		.second = time.isValid() ? time.second() : 0,
		.format = format,
	};
}

// Reads the lowest byte first, as ZIP stores numbers: 50 4B 01 02 gives 0x02014b50. The step
// through quint8 is needed because char may be signed, and a byte such as 0xFF would then fill the
// higher bits. The caller must keep at + 3 within the bytes.
quint32 Read32(const QByteArray &bytes, int at) {
	return quint32(quint8(bytes[at]))
		| (quint32(quint8(bytes[at + 1])) << 8)
		| (quint32(quint8(bytes[at + 2])) << 16)
		| (quint32(quint8(bytes[at + 3])) << 24);
}

quint16 Read16(const QByteArray &bytes, int at) {
	return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

// Overwrites four bytes in place, lowest first, so the length and the offsets after them stay:
// 0x01020304 is stored as 04 03 02 01.
void Write32(QByteArray &bytes, int at, quint32 value) {
	for (auto i = 0; i != 4; ++i) {
		bytes[at + i] = char((value >> (8 * i)) & 0xFF);
	}
}

} // namespace

// A failed cell is remembered and the rest is still written. Once the workbook exists, each way
// out goes through workbook_close, which both writes the file and frees the workbook.
bool WriteXlsx(const QString &path, const std::vector<XlsxSheet> &sheets) {
	const auto name = QFile::encodeName(path);
	const auto workbook = workbook_new(name.constData());
	if (!workbook) {
		return false;
	}
	// One format for each code, reused by the cells that share it. The workbook owns the formats
	// and frees them on closing, so bare pointers suffice here.
	auto formats = std::map<QString, lxw_format*>();
	const auto format = [&](const QString &code) -> lxw_format* {
		if (code.isEmpty()) {
			return nullptr;
		}
		auto &result = formats[code];
		if (!result) {
			result = workbook_add_format(workbook);
			// "#14" picks the built-in format 14, other text is a format code of its own. A custom
			// code therefore cannot start with "#": "#,##0" would be taken as number 0.
			if (code.startsWith('#')) {
				format_set_num_format_index(result, uint8_t(code.mid(1).toInt()));
			} else {
				format_set_num_format(result, code.toUtf8().constData());
			}
		}
		return result;
	};
	auto ok = true;
	for (const auto &sheet : sheets) {
		const auto sheetName = sheet.name.toUtf8();
		// A null name lets the library choose one, such as Sheet1.
		const auto worksheet = workbook_add_worksheet(
			workbook,
			sheetName.isEmpty() ? nullptr : sheetName.constData());
		if (!worksheet) {
			ok = false;
			// Leaves the loop rather than the function, so that the workbook is still closed.
			break;
		}
		for (const auto &cell : sheet.cells) {
			const auto row = lxw_row_t(cell.row);
			const auto column = lxw_col_t(cell.column);
			const auto text = cell.text.toUtf8();
			auto error = LXW_NO_ERROR;
			switch (cell.kind) {
			case Kind::Text:
				error = worksheet_write_string(
					worksheet, row, column, text.constData(), format(cell.format));
				break;
			case Kind::Number:
				error = worksheet_write_number(
					worksheet, row, column, cell.number, format(cell.format));
				break;
			case Kind::DateTime: {
				auto value = lxw_datetime{
					cell.year,
					cell.month,
					cell.day,
					cell.hour,
					cell.minute,
					double(cell.second),
				};
				error = worksheet_write_datetime(
					worksheet, row, column, &value, format(cell.format));
			} break;
			case Kind::Formula:
				// For a formula, format holds its code, and text or number the result stored with
				// it, as the library does not calculate. Empty text means a numeric result:
				// "=B1*2" with 6 stores 6, while "ab" goes in as a string.
				error = cell.text.isEmpty()
					? worksheet_write_formula_num(
						worksheet,
						row,
						column,
						cell.format.toUtf8().constData(),
						nullptr,
						cell.number)
					: worksheet_write_formula_str(
						worksheet,
						row,
						column,
						cell.format.toUtf8().constData(),
						nullptr,
						text.constData());
				break;
			case Kind::Boolean:
				error = worksheet_write_boolean(
					worksheet, row, column, int(cell.number), nullptr);
				break;
			}
			ok = ok && (error == LXW_NO_ERROR);
		}
	}
	// Closing stands first in the condition: with ok in front, a failed cell would skip it and
	// leave the workbook unwritten and not freed.
	return (workbook_close(workbook) == LXW_NO_ERROR) && ok;
}

bool WriteCasesBook(const QString &path) {
	const auto eve = QDate(2023, 12, 31);
	const auto morning = QTime(8, 5, 9);
	const auto formula = [](int row, int column, QString code, double number, QString text) {
		return XlsxCell{
			.row = row,
			.column = column,
			.kind = Kind::Formula,
			.text = text,
			.number = number,
			.format = code,
		};
	};
	// Gathers cells that are easy to misread: the text "007" that is no number, a number of 19
	// digits, more than a double keeps exactly, dates by built-in and custom formats, and a time
	// without a date. Row 4 of the first sheet starts at column B, the second sheet's cells start
	// at C3, and the third has none.
	return WriteXlsx(path, {
		{
			"Data",
			{
				Text(0, 0, "Name"),
				Number(0, 1, 3),
				Number(0, 2, 0.1),
				Number(0, 3, 1234567890123456789.),
				Number(0, 4, 1e20),
				Text(1, 0, "007"),
				Date(1, 1, eve, QTime(), "#14"),
				Date(1, 2, eve, morning, "yyyy-mm-dd hh:mm:ss"),
				Date(1, 3, QDate(), morning, "hh:mm:ss"),
				Number(1, 4, 5, "0 \"days\""),
				formula(2, 0, "=B1*2", 6, QString()),
				formula(2, 1, "=\"a\"&\"b\"", 0, "ab"),
				{ .row = 2, .column = 2, .kind = Kind::Boolean, .number = 1 },
				Number(2, 3, 3.5, "0.00"),
				Date(2, 4, QDate(2024, 2, 29), QTime(), "#15"),
				Text(3, 1, QString::fromUtf8("Ünïcödé 数据")),
			},
		},
		{
			"Range",
			{
				Text(2, 2, "a"),
				Text(3, 3, "b"),
				Number(2, 4, 1),
			},
		},
		{ "Empty", {} },
		{ QString::fromUtf8("数据"), { Text(0, 0, QString::fromUtf8("中文")) } },
	});
}

// Writes the same rows to a book and to a CSV file, so that the two can be read side by side. The
// CSV is opened first, and if that fails no book is written.
bool WriteBenchBook(const QString &xlsx, const QString &csv, int rows) {
	auto sheet = XlsxSheet{ .name = "Sheet1" };
	// One row more than asked for, for the header, times six columns.
	sheet.cells.reserve(std::size_t(rows + 1) * 6);
	auto file = QFile(csv);
	if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
		return false;
	}
	auto out = QTextStream(&file);
	out.setCodec("UTF-8");
	const auto header = QStringList{
		"Name", "Code", "Amount", "Ratio", "Date", "Note" };
	for (auto c = 0; c != header.size(); ++c) {
		sheet.cells.push_back(Text(0, c, header[c]));
	}
	out << header.join(',') << '\n';
	const auto start = QDate(2023, 1, 1);
	for (auto r = 1; r <= rows; ++r) {
		// The remainder keeps the dates within 2023: row 1 is January 2, row 364 is December 31
		// and row 365 is January 1 again.
		const auto date = start.addDays(r % 365);
		const auto amount = r * 1.25;
		const auto ratio = r / 7.;
		sheet.cells.push_back(Text(r, 0, QString("Item %1").arg(r)));
		sheet.cells.push_back(Number(r, 1, r));
		sheet.cells.push_back(Number(r, 2, amount, "0.00"));
		sheet.cells.push_back(Number(r, 3, ratio));
		sheet.cells.push_back(Date(r, 4, date, QTime(), "#14"));
		sheet.cells.push_back(Text(r, 5, QString("Note %1").arg(r % 97)));
		// Fifteen significant digits, as the default of six would cut 1 / 7 to 0.142857 where the
		// sheet holds the full double. No field contains a comma or a quote, so none needs
		// quoting.
		out << QString("Item %1").arg(r) << ','
			<< QString::number(r) << ','
			<< QString::number(amount, 'g', 15) << ','
			<< QString::number(ratio, 'g', 15) << ','
			<< date.toString("MM/dd/yyyy") << ','
			<< QString("Note %1").arg(r % 97) << '\n';
	}
	out.flush();
	file.close();
	return WriteXlsx(xlsx, { sheet });
}

// Entries are stored in the order given. The names are not compared here, but libzip refuses one
// it already holds in exactly the same spelling.
bool WriteZip(const QString &path, const std::vector<ZipEntry> &entries) {
	auto error = 0;
	const auto name = QFile::encodeName(path);
	const auto archive = zip_open(name.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive) {
		return false;
	}
	for (const auto &entry : entries) {
		// The final 0 leaves the bytes owned by the entry. libzip does not copy them and reads
		// them in zip_close, so the entries must live until then.
		const auto source = zip_source_buffer(
			archive,
			entry.data.constData(),
			zip_uint64_t(entry.data.size()),
			0);
		if (!source) {
			zip_discard(archive);
			return false;
		}
		const auto utf8 = entry.name.toUtf8();
		const auto index = zip_file_add(
			archive,
			utf8.constData(),
			source,
			ZIP_FL_ENC_UTF_8);
		if (index < 0) {
			// The archive takes over the source when adding succeeds. After a failure it is still
			// ours and must be freed apart from the archive, unlike in the branch below.
			zip_source_free(source);
			zip_discard(archive);
			return false;
		} else if (entry.bzip2
			&& zip_set_file_compression(
				archive,
				zip_uint64_t(index),
				ZIP_CM_BZIP2,
				9) != 0) {
			zip_discard(archive);
			return false;
		}
	}
	return zip_close(archive) == 0;
}

// Changes the unpacked size that an entry claims and leaves its data as it is, so the claim and
// the content disagree. Returns false without writing when the directory cannot be followed or no
// entry has the name.
bool PatchDeclaredSize(const QString &path, const QString &name, quint32 size) {
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadWrite)) {
		return false;
	}
	auto bytes = file.readAll();
	// The end record closes the archive, so the search runs from the back; the same four bytes may
	// also occur earlier, in packed data. The number of entries lies at 10 in it and the
	// directory's offset at 16.
	const auto end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
	if (end < 0) {
		return false;
	}
	const auto count = Read16(bytes, end + 10);
	auto at = int(Read32(bytes, end + 16));
	auto patched = false;
	for (auto i = 0; i != count; ++i) {
		// Each step depends on the lengths read before it, so the signature is checked before the
		// fields of a record are used.
		if (Read32(bytes, at) != 0x02014b50) {
			return false;
		}
		const auto nameLength = Read16(bytes, at + 28);
		const auto extra = Read16(bytes, at + 30);
		const auto comment = Read16(bytes, at + 32);
		const auto local = int(Read32(bytes, at + 42));
		if (bytes.mid(at + 46, nameLength) == name.toUtf8()) {
			// The size stands twice, at 24 in the directory's record and at 22 in the local
			// header. Both are changed so that a reader finds the same claim in either.
			Write32(bytes, at + 24, size);
			Write32(bytes, local + 22, size);
			patched = true;
		}
		// A record is 46 fixed bytes and three fields of varying length: with the name
		// "xl/worksheets/sheet1.xml" and neither extra data nor comment, the next one starts 46 +
		// 24 = 70 bytes on.
		at += 46 + nameLength + extra + comment;
	}
	// Reading left the position at the end. The length has not changed, so writing from the start
	// replaces the old bytes exactly.
	file.seek(0);
	return patched && (file.write(bytes) == bytes.size());
}

// Returns five parts in a fixed order, the sheet fifth, then styles and shared strings where
// given; tests rely on these positions. The arguments are inserted as they are, so sheetData must
// bring its own sheetData element and may be malformed on purpose.
std::vector<ZipEntry> MinimalBook(
		const QByteArray &sheetData,
		const QByteArray &styles,
		const QByteArray &sharedStrings,
		bool date1904) {
	const auto main = QByteArray(
		"http://schemas.openxmlformats.org/spreadsheetml/2006/main");
	const auto relationships = QByteArray(
		"http://schemas.openxmlformats.org/officeDocument/2006/relationships");
	const auto header = QByteArray(
		"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
	auto result = std::vector<ZipEntry>{
		{
			"[Content_Types].xml",
			header + "<Types xmlns=\"http://schemas.openxmlformats.org/"
				"package/2006/content-types\"/>",
		},
		{
			"_rels/.rels",
			header + "<Relationships xmlns=\"http://schemas.openxmlformats.org/"
				"package/2006/relationships\"><Relationship Id=\"rId1\" "
				"Type=\"" + relationships + "/officeDocument\" "
				"Target=\"xl/workbook.xml\"/></Relationships>",
		},
		{
			"xl/workbook.xml",
			header + "<workbook xmlns=\"" + main + "\" xmlns:r=\""
				+ relationships + "\">"
				+ (date1904 ? "<workbookPr date1904=\"1\"/>" : "")
				+ "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
				"</sheets></workbook>",
		},
		{
			"xl/_rels/workbook.xml.rels",
			header + "<Relationships xmlns=\"http://schemas.openxmlformats.org/"
				"package/2006/relationships\">"
				"<Relationship Id=\"rId1\" Type=\"" + relationships
				+ "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
				"<Relationship Id=\"rId2\" Type=\"" + relationships
				+ "/styles\" Target=\"styles.xml\"/>"
				"<Relationship Id=\"rId3\" Type=\"" + relationships
				+ "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>"
				"</Relationships>",
		},
		{
			"xl/worksheets/sheet1.xml",
			header + "<worksheet xmlns=\"" + main + "\">" + sheetData
				+ "</worksheet>",
		},
	};
	// Without styles or strings the part is left out, while the relationships above still name it,
	// so the reader meets a target that is not in the archive.
	if (!styles.isEmpty()) {
		result.push_back({
			"xl/styles.xml",
			header + "<styleSheet xmlns=\"" + main + "\">" + styles
				+ "</styleSheet>",
		});
	}
	if (!sharedStrings.isEmpty()) {
		result.push_back({
			"xl/sharedStrings.xml",
			header + "<sst xmlns=\"" + main + "\">" + sharedStrings + "</sst>",
		});
	}
	return result;
}

} // namespace test::excel
