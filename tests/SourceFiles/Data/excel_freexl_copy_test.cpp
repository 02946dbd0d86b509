// What FreeXL reads of a .xls book: only a copy of the book our own reader
// checked, in a compound file of our plain layout. Run under valgrind too,
// since FreeXL is not built with the sanitizers.
#include "Data/data_excel_document.h"
#include "Data/excel_xls_records.h"
#include "data_test_support.h"
#include "support/wait_cap.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QtEndian>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <freexl.h>

namespace {

using Data::DataExcelDocument;
using Data::Excel::details::PlainCompoundFile;
using Data::Excel::details::ReadBookStream;

QByteArray ReadAll(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes) {
	auto file = QFile(path);
	return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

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

// All FreeXL reads of a book: its sheets, their names and cells.
QStringList FreeXlReading(const QString &path) {
	auto handle = (const void*)nullptr;
	const auto name = QFile::encodeName(path);
	if (freexl_open(name.constData(), &handle) != FREEXL_OK) {
		if (handle) {
			freexl_close(handle);
		}
		return { "no book" };
	}
	auto result = QStringList();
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
		for (auto row = 0U; row != rows; ++row) {
			for (auto column = 0; column != columns; ++column) {
				auto value = FreeXL_CellValue();
				if (freexl_get_cell_value(handle, row, (unsigned short)column, &value)
					!= FREEXL_OK) {
					continue;
				}
				auto shown = QString();
				switch (value.type) {
				case FREEXL_CELL_INT: shown = QString::number(value.value.int_value); break;
				case FREEXL_CELL_DOUBLE: shown = QString::number(value.value.double_value, 'g', 17); break;
				case FREEXL_CELL_NULL: continue;
				default: shown = QString::fromUtf8(value.value.text_value); break;
				}
				result.push_back(QString("%1,%2 %3 %4").arg(row).arg(column).arg(value.type).arg(shown));
			}
		}
	}
	freexl_close(handle);
	return result;
}

class XlsFreeXlCopy : public ::testing::Test {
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

// Books whose book by the compound-file rules is clean, where FreeXL's own
// rules find another one, most of them the crafted book whose text FreeXL
// copies 65,284 bytes past its buffer, or read for seconds and gigabytes.
TEST_F(XlsFreeXlCopy, BooksFreeXlFindsElsewhereAreRefusedOrReadAsChecked) {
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
	const auto check = [&](const QString &layout, const QString &refusal) {
		SCOPED_TRACE(layout.toStdString());
		const auto path = file(layout + ".xls");
		const auto changed = (layout == "changed");
		ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", changed
			? QStringList{ "entries", path, "stream:Book:clean" }
			: QStringList{ "layout", path, layout }));
		const auto crafted = file(layout + "-crafted.xls");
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
				EXPECT_TRUE(_log.contains(refusal)) << _log.lines().join('\n').toStdString();
				return;
			}
			ASSERT_EQ(document.sheetCount, 1) << _log.lines().join('\n').toStdString();
			EXPECT_EQ(document.sheetName(0).toStdString(), "Clean01");
			if (changed) {
				ASSERT_TRUE(QFile::remove(path));
				ASSERT_TRUE(QFile::rename(crafted, path));
			}
			const auto &sheet = document.sheetData(0);
			ASSERT_TRUE(sheet.loaded) << _log.lines().join('\n').toStdString();
			ASSERT_EQ(sheet.rows.size(), 1U);
			EXPECT_EQ(sheet.rows[0], (std::vector<QString>{
				QString::fromUtf8("café"), "0.1", "12/31/2023 08:05:09", "", "" }))
				<< sheet.rows[0][0].toStdString();
		}();
		EXPECT_LT(timer.elapsed(), test::WaitCap(2000));
		EXPECT_LT(memory.growthKiB(), 64 * 1024);
	};
	for (const auto &[layout, refusal] : layouts) {
		check(layout, refusal);
	}
}

// The copy of genuine books, small and large, is read by FreeXL as the
// books themselves are, and by our own reader as the same book.
TEST_F(XlsFreeXlCopy, FreeXlReadsTheCopyAsTheBook) {
	const auto small = file("small.xls");
	const auto large = file("large.xls");
	const auto biff5 = file("biff5.xls");
	ASSERT_TRUE(test::data::RunScript("make_xls_fixture.py", { small }));
	ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "bench", large, "3000" }));
	ASSERT_TRUE(test::data::RunScript("make_xls_cells.py", { "biff5", biff5 }));
	const struct {
		QString path;
		const char *name;
		qint64 size;
	} books[] = {
		{ small, "Workbook", 4096 },
		{ large, "Workbook", 0 },
		{ biff5, "Book", 0 },
	};
	for (const auto &[path, name, size] : books) {
		SCOPED_TRACE(path.toStdString());
		auto error = QString();
		const auto stream = ReadBookStream(ReadAll(path), error);
		ASSERT_TRUE(stream) << error.toStdString();
		if (size) {
			EXPECT_EQ(stream->size(), size);
		}
		const auto bytes = PlainCompoundFile(*stream, name);
		const auto again = ReadBookStream(bytes, error);
		ASSERT_TRUE(again) << error.toStdString();
		EXPECT_GE(again->size(), 8192);
		EXPECT_EQ(again->size() % 4096, 0);
		EXPECT_EQ(again->left(stream->size()), *stream);
		EXPECT_EQ(again->mid(stream->size()), QByteArray(again->size() - stream->size(), '\0'));
		const auto copy = path + ".copy";
		ASSERT_TRUE(WriteAll(copy, bytes));
		const auto reading = FreeXlReading(path);
		EXPECT_GT(reading.size(), 1);
		EXPECT_EQ(FreeXlReading(copy), reading);
	}
	const auto reading = FreeXlReading(large);
	ASSERT_GE(reading.size(), 2);
	EXPECT_EQ(reading[0], "sheet Bench");
	EXPECT_EQ(reading.back(), QString("2999,4 %1 2999").arg(FREEXL_CELL_INT));

	// A book of 8 MiB takes an allocation table of more than the header's
	// 109 sectors: the rest are named by an extra table sector.
	auto error = QString();
	auto stream = ReadBookStream(ReadAll(biff5), error);
	ASSERT_TRUE(stream);
	const auto book = *stream + QByteArray((8 << 20) - stream->size(), '\0');
	const auto bytes = PlainCompoundFile(book, "Book");
	EXPECT_GT(qFromLittleEndian<quint32>(bytes.constData() + 44), 109U);
	EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 72), 1U);
	EXPECT_EQ(ReadBookStream(bytes, error), book) << error.toStdString();
	ASSERT_TRUE(WriteAll(file("eight.xls"), bytes));
	EXPECT_EQ(FreeXlReading(file("eight.xls")), FreeXlReading(biff5));
}

} // namespace
