/*
 * Checks the history of imported Excel files: display names, listing order, the stored format,
 * deletions and the timing of callbacks. Each test has its own working folder with one history
 * file, which all DataImport objects share, so the tests create a new object for nearly every
 * call. The helpers add entries and read the list or the raw file back. Several tests write the
 * history file directly to reach states that plain adding would not give; plain JSON is read as
 * well as Base64.
 */
#include "Data/data_import.h"

#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "data_test_support.h"
#include "support/memory_passcodes.h"
#include "support/slowness.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

namespace {

using test::MemoryPasscodes;

class ImportHistoryTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
		// The closing slash matters, because paths are built by appending to this string.
		gWorkingDir = _dir.path() + '/';
		_settings = std::make_unique<Core::Settings>();
		// Storage is given a reference to the settings, so they are created first and destroyed
		// last.
		_storage = std::make_unique<Storage::Storage>(
			*_settings,
			std::make_unique<MemoryPasscodes>());
		_folder = gWorkingDir + "Korvid/File/Excel";
		ASSERT_TRUE(QDir().mkpath(_folder));
	}
	void TearDown() override {
		_storage = nullptr;
		_settings = nullptr;
		gWorkingDir = QString();
	}

	// A working copy in the Excel folder.
	QString copy(const QString &name) const {
		const auto path = _folder + '/' + name;
		auto file = QFile(path);
		// Opening for writing creates an empty file, which is enough, as these tests look at names
		// and existence and not at content.
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		return path;
	}
	QString add(const QString &imported, const QString &copyName) {
		auto name = QString();
		// The final true makes the callback run inside the call. The local name is captured by
		// reference and returned right after, so a later callback would come too late.
		DataImport().addHistoryFile(
			"/somewhere/" + imported,
			copy(copyName),
			[&](const QString &value) { name = value; },
			true);
		return name;
	}
	QStringList names() const {
		auto result = QStringList();
		for (const auto &entry : DataImport().initHistoryFileList()) {
			// An entry is the copy's path, a bar and the display name. This takes all that follows
			// the first bar.
			result.push_back(entry.section('|', 1));
		}
		return result;
	}
	QByteArray historyBytes() const {
		auto file = QFile(gWorkingDir + "Korvid/DataHistory");
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	}
	// Undoes the Base64 and returns the entries in stored order, oldest first, which is the
	// reverse of names().
	QJsonArray historyEntries() const {
		return QJsonDocument::fromJson(
			QByteArray::fromBase64(historyBytes())).object()["Data"].toArray();
	}

	QTemporaryDir _dir;
	QString _folder;
	std::unique_ptr<Core::Settings> _settings;
	std::unique_ptr<Storage::Storage> _storage;
};

TEST_F(ImportHistoryTest, DisplayNamesAreUniquePerExtension) {
	EXPECT_EQ(add("report.xlsx", "a.xlsx"), "report.xlsx");
	EXPECT_EQ(add("report.xlsx", "b.xlsx"), "report-1.xlsx");
	EXPECT_EQ(add("report.xlsx", "c.xlsx"), "report-2.xlsx");
	// Names are counted per extension, and letter case counts too: neither .xls nor .XLSX collides
	// with the three .xlsx reports.
	EXPECT_EQ(add("report.xls", "d.xls"), "report.xls");
	EXPECT_EQ(add("report.XLSX", "e.xlsx"), "report.XLSX");
	// A number that came with the imported name is part of that name, so the second import gets a
	// further -1 instead of 2025.
	EXPECT_EQ(add("sales-2024.xlsx", "f.xlsx"), "sales-2024.xlsx");
	EXPECT_EQ(add("sales-2024.xlsx", "g.xlsx"), "sales-2024-1.xlsx");
	EXPECT_EQ(add("v1.2 prices.xlsx", "h.xlsx"), "v1.2 prices.xlsx");
	EXPECT_EQ(add("v1.2 prices.xlsx", "i.xlsx"), "v1.2 prices-1.xlsx");
	// This works out the next name without storing it, so asking again gives the same answer.
	EXPECT_EQ(DataImport().renameHistoryFileName("/x/report.xlsx"), "report-3.xlsx");

	// The highest number counts; a freed number is used again only once
	// nothing above it is left.
	DataImport().deleteHistoryFile(1, nullptr);
	// Indexes count from the oldest entry. Removing report-1 and then report leaves report-2, so
	// the next number is 3. The index 0 further down removes report-2 itself, and the plain name
	// is free again.
	DataImport().deleteHistoryFile(0, nullptr);
	EXPECT_EQ(DataImport().renameHistoryFileName("/x/report.xlsx"), "report-3.xlsx");
	DataImport().deleteHistoryFile(0, nullptr);
	EXPECT_EQ(DataImport().renameHistoryFileName("/x/report.xlsx"), "report.xlsx");

	auto file = QFile(gWorkingDir + "Korvid/DataHistory");
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(R"({"Data":[{"FileName":"report.xlsx"},{"FileName":"report-5.xlsx"}]})");
	// Closing flushes the text to disk, which must happen before the next object reads the
	// history.
	file.close();
	EXPECT_EQ(DataImport().renameHistoryFileName("/x/report.xlsx"), "report-6.xlsx");
	// Index 1 is report-5. With it gone, only the plain name is taken and the count starts at 1
	// again.
	DataImport().deleteHistoryFile(1, nullptr);
	EXPECT_EQ(DataImport().renameHistoryFileName("/x/report.xlsx"), "report-1.xlsx");
}

// Numbers after the dash count at any length, and the name is built in one
// pass, whatever the names hold.
TEST_F(ImportHistoryTest, DisplayNamesFromAnyNumberOrText) {
	// Leading zeros are dropped, so 000199 leads to 200. A zero, a signed or an empty tail is no
	// number to count from, yet such an entry still moves the next name to 2 instead of 1.
	const struct {
		const char *stored;
		const char *expected;
	} cases[] = {
		{ "x-2147483647.xlsx", "x-2147483648.xlsx" },
		{ "x-1000000000000000.xlsx", "x-1000000000000001.xlsx" },
		{ "x-1000000000000001.xlsx", "x-1000000000000002.xlsx" },
		{ "x-9223372036854775807.xlsx", "x-9223372036854775808.xlsx" },
		{ "x-99999999999999999999999999.xlsx", "x-100000000000000000000000000.xlsx" },
		{ "x-000199.xlsx", "x-200.xlsx" },
		{ "x-00.xlsx", "x-2.xlsx" },
		{ "x-+5.xlsx", "x-2.xlsx" },
		{ "x-.xlsx", "x-2.xlsx" },
	};
	for (const auto &[stored, expected] : cases) {
		auto file = QFile(gWorkingDir + "Korvid/DataHistory");
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(QJsonDocument(QJsonObject{ { "Data", QJsonArray{
			QJsonObject{ { "FileName", "x.xlsx" } },
			QJsonObject{ { "FileName", stored } },
		} } }).toJson());
		file.close();
		EXPECT_EQ(DataImport().renameHistoryFileName("/x/x.xlsx"), expected) << stored;
	}
	// A number past what a 64-bit counter holds still counts on.
	{
		// The braces end the life of the file object, so its text is written out before add()
		// reads the history.
		auto file = QFile(gWorkingDir + "Korvid/DataHistory");
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(R"({"Data":[{"File":"/x/1.xlsx","FileName":"a-1000000000000001.xlsx"}]})");
	}
	// The plain name is not in the history, but the numbered entry alone is enough to continue
	// from it.
	EXPECT_EQ(add("a.xlsx", "a1.xlsx"), "a-1000000000000002.xlsx");
	EXPECT_EQ(add("a.xlsx", "a2.xlsx"), "a-1000000000000003.xlsx");
	// An imported name that itself ends in a taken number gets a suffix of its own, and its number
	// is not raised.
	EXPECT_EQ(add("a-1000000000000001.xlsx", "a3.xlsx"), "a-1000000000000001-1.xlsx");
	const auto listed = names();
	// A set drops duplicates, so equal sizes mean that all names differ.
	EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size())
		<< listed.join(", ").toStdString();

	DataImport().clearHistoryFile(nullptr);
	// These names contain %2 and %1, which QString::arg() would take for placeholders if the name
	// were filled in step by step.
	EXPECT_EQ(add("a%2b%1.xlsx", "a.xlsx"), "a%2b%1.xlsx");
	EXPECT_EQ(add("a%2b%1.xlsx", "b.xlsx"), "a%2b%1-1.xlsx");
	EXPECT_EQ(add("a%2b%1.xlsx", "c.xlsx"), "a%2b%1-2.xlsx");
}

// No Linux file name passes 255 bytes: a longer history name is damaged,
// shown as its working copy's name and never given again, and a name cut
// to fit is given once.
TEST_F(ImportHistoryTest, NamesLongerThanAFileNameAreDamaged) {
	// This is 32767 characters, far past the limit with or without an extension.
	const auto damaged = "a-" + QString(32765, '9');
	const auto first = copy("1.xlsx");
	const auto second = copy("2.xlsx");
	{
		auto file = QFile(gWorkingDir + "Korvid/DataHistory");
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(QJsonDocument(QJsonObject{ { "Data", QJsonArray{
			QJsonObject{ { "File", first }, { "FileName", damaged } },
			QJsonObject{ { "File", second }, { "FileName", damaged + ".xlsx" } },
		} } }).toJson());
	}
	// The newest entry comes first, so the second copy leads.
	EXPECT_EQ(names(), (QStringList{ "2.xlsx", "1.xlsx" }));
	EXPECT_EQ(DataImport().readExcelRealName(first), "");
	EXPECT_EQ(DataImport().getLastHistoryFileName(), "2.xlsx");

	// The limit counts UTF-8 bytes and the extension is kept. With two-byte letters, 125 * 2 + 5
	// is 255. With three-byte ones, 83 * 3 + 4 is 253 and one more would pass the limit. The
	// four-byte emoji fits 63 times, as 252 bytes. In the last row 251 + 5 is one byte too many,
	// so one x goes.
	const struct {
		QString imported;
		// The name given first, cut to 255 bytes or less.
		QString expected;
	} cases[] = {
		{ damaged, "a-" + QString(253, '9') },
		{ damaged + ".xlsx", "a-" + QString(248, '9') + ".xlsx" },
		{ QString(300, QChar(0x00E9)) + ".xlsx", QString(125, QChar(0x00E9)) + ".xlsx" },
		{ QString(100, QChar(0x6570)) + ".xls", QString(83, QChar(0x6570)) + ".xls" },
		{ QString::fromUtf8("😀").repeated(200), QString::fromUtf8("😀").repeated(63) },
		{ QString(251, 'x') + ".xlsx", QString(250, 'x') + ".xlsx" },
	};
	auto index = 0;
	for (const auto &[imported, expected] : cases) {
		SCOPED_TRACE(imported.left(8).toStdString());
		auto given = QStringList();
		// Twelve imports of one name, so that the suffixes have room to grow while the whole name
		// must stay within the limit.
		for (auto i = 0; i != 12; ++i) {
			given.push_back(add(imported, QString("c%1.xlsx").arg(++index)));
			const auto bytes = given.back().toUtf8();
			EXPECT_LE(bytes.size(), 255);
			// The round trip fails if a cut has split a surrogate pair.
			EXPECT_EQ(QString::fromUtf8(bytes), given.back());
		}
		EXPECT_EQ(given.front(), expected);
		EXPECT_EQ(QSet<QString>(given.begin(), given.end()).size(), given.size())
			<< given.join(", ").toStdString();
	}
	// Looks across all the cases together, including the two damaged entries from the start.
	const auto listed = names();
	EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
}

// A name from the server may be as long as a text of the history: it is
// cut to a file name in one pass, not one character at a time.
TEST_F(ImportHistoryTest, LongNamesAreCutInOnePass) {
	// The same limit at the greatest lengths: 85 * 3 is 255, and 2 + 63 * 4 is 254, where another
	// emoji would not fit.
	const struct {
		QString imported;
		QString expected;
	} cases[] = {
		{ QString(32767, QChar(0x6570)), QString(85, QChar(0x6570)) },
		{ QString(32762, QChar(0x00E9)) + ".xlsx", QString(125, QChar(0x00E9)) + ".xlsx" },
		// toUtf8() writes a lone surrogate as one '?'.
		{ QString(32767, QChar(0xD800)), QString(255, QChar(0xD800)) },
		{ "ab" + QString::fromUtf8("😀").repeated(16000), "ab" + QString::fromUtf8("😀").repeated(63) },
	};
	for (const auto &[imported, expected] : cases) {
		SCOPED_TRACE(imported.left(4).toStdString());
		auto timer = QElapsedTimer();
		timer.start();
		const auto name = DataImport().renameHistoryFileName(imported);
		// Encoding the rest again after each dropped character would repeat the work some thirty
		// thousand times, and the time limit guards against that.
		EXPECT_LT(timer.elapsed(), test::Scaled(1000));
		EXPECT_EQ(name, expected);
	}
}

TEST_F(ImportHistoryTest, HistoryFileIsBase64OfCompactJson) {
	const auto path = copy("0123.xlsx");
	// A null callback is accepted, and the name is taken from the last part of the path.
	DataImport().addHistoryFile("C:/data/report.xlsx", path, nullptr, false);
	const auto text = QByteArray::fromBase64(historyBytes());
	EXPECT_TRUE(text.startsWith(R"({"Data":[{"File":")")) << text.toStdString();
	const auto entries = historyEntries();
	ASSERT_EQ(entries.size(), 1);
	const auto entry = entries[0].toObject();
	// The first entry gets 1, so the value is the number of entries before it plus one.
	EXPECT_EQ(entry["Index"].toInt(), 1);
	EXPECT_EQ(entry["File"].toString(), path);
	EXPECT_EQ(entry["FileName"].toString(), "report.xlsx");
	EXPECT_TRUE(QRegularExpression(R"(^\d{4}/\d\d/\d\d \d\d:\d\d$)")
		.match(entry["Time"].toString()).hasMatch());

	// Index counts the entries before; it is never renumbered.
	add("b.xlsx", "b.xlsx");
	DataImport().deleteHistoryFile(0, nullptr);
	add("c.xlsx", "c.xlsx");
	const auto indexes = historyEntries();
	ASSERT_EQ(indexes.size(), 2);
	EXPECT_EQ(indexes[0].toObject()["Index"].toInt(), 2);
	// Both entries hold 2: b was added second, and once the first entry was gone c was added
	// second too.
	EXPECT_EQ(indexes[1].toObject()["Index"].toInt(), 2);

	// Deleting the last entries writes the fixed empty history.
	DataImport().deleteHistoryFileList({ 0, 1 }, nullptr);
	// This fixed text has a space after the colon, unlike the compact form written for a history
	// with entries.
	EXPECT_EQ(QByteArray::fromBase64(historyBytes()), R"({"Data": []})");
}

TEST_F(ImportHistoryTest, ListsNewestFirst) {
	auto file = QFile(gWorkingDir + "Korvid/DataHistory");
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	const auto kept = copy("kept.xlsx");
	// Stored oldest first. Entries with a missing or empty File are left out of the list. A
	// FileName that is empty or not text is replaced by the copy's own file name. The last entry
	// is listed although its copy does not exist.
	file.write(QString(R"({"Data":[
		{"File":"%1","FileName":"first.xlsx"},
		{"FileName":"no copy.xlsx"},
		{"File":"","FileName":"empty copy.xlsx"},
		{"File":"%1","FileName":7},
		{"File":"%2/gone.xlsx","FileName":""}]})").arg(kept, _folder).toUtf8());
	file.close();
	const auto history = DataImport();
	EXPECT_EQ(history.initHistoryFileList(), (QList<QString>{
		_folder + "/gone.xlsx|gone.xlsx",
		kept + "|kept.xlsx",
		kept + "|first.xlsx",
	}));
	// Two entries share this copy, and the one with a usable stored name answers.
	EXPECT_EQ(history.readExcelRealName(kept), "first.xlsx");
	EXPECT_EQ(history.readExcelRealName(""), "");
	EXPECT_EQ(history.readExcelRealName(_folder + "/other.xlsx"), "");
	// The newest names no file that exists.
	EXPECT_EQ(history.getLastHistoryFileName(), "");
	DataImport().deleteLastHistoryFile(nullptr);
	// Deleting the last entry uncovers the one whose FileName is 7, so the name of its copy is
	// shown.
	EXPECT_EQ(DataImport().getLastHistoryFileName(), "kept.xlsx");
}

TEST_F(ImportHistoryTest, DeletionsRemoveEntriesAndCopiesThenCallBack) {
	const auto copies = QStringList{ "a", "b", "c", "d" };
	for (const auto &name : copies) {
		add(name + ".xlsx", name + ".xlsx");
	}
	auto called = 0;
	auto elapsed = QElapsedTimer();
	elapsed.start();
	// An index out of range or an empty path removes nothing and drops its callback, so these
	// three must not raise the count.
	DataImport().deleteHistoryFile(5, [&] { ++called; });
	DataImport().deleteHistoryFile(-1, [&] { ++called; });
	DataImport().deleteHistoryFile(QString(), [&] { ++called; });
	// Repeated and missing indexes are ignored. Of a, b, c and d, the indexes 0 and 2 remove a and
	// c, with one callback for the whole list.
	DataImport().deleteHistoryFileList({ 0, 2, 2, 9 }, [&] { ++called; });
	EXPECT_EQ(called, 0);
	EXPECT_TRUE(test::data::WaitFor([&] { return called == 1; }));
	// The callback is delayed by a timer and not merely queued, so it takes about a tenth of a
	// second at the least.
	EXPECT_GE(elapsed.elapsed(), 90);
	EXPECT_EQ(names(), (QStringList{ "d.xlsx", "b.xlsx" }));
	// The directory listing is sorted by name, so its order differs from the newest-first history
	// above.
	EXPECT_EQ(QDir(_folder).entryList(QDir::Files), (QStringList{ "b.xlsx", "d.xlsx" }));

	DataImport().deleteHistoryFile(_folder + "/d.xlsx", [&] { ++called; });
	EXPECT_TRUE(test::data::WaitFor([&] { return called == 2; }));
	EXPECT_EQ(names(), (QStringList{ "b.xlsx" }));
	EXPECT_FALSE(QFile::exists(_folder + "/d.xlsx"));

	// This file has no history entry, yet clearing the history empties the whole folder.
	copy("stray.xlsx");
	DataImport().clearHistoryFile([&] { ++called; });
	EXPECT_TRUE(QDir(_folder).entryList(QDir::Files).isEmpty());
	EXPECT_TRUE(names().isEmpty());
	EXPECT_EQ(QByteArray::fromBase64(historyBytes()), R"({"Data": []})");
	EXPECT_TRUE(test::data::WaitFor([&] { return called == 3; }));

	// An empty history deletes nothing and never calls back.
	DataImport().deleteHistoryFileList({ 0 }, [&] { ++called; });
	DataImport().deleteLastHistoryFile([&] { ++called; });
	// Gives a wrongly scheduled callback time to arrive before the count is checked.
	test::data::RunEventsFor(250);
	EXPECT_EQ(called, 3);
}

TEST_F(ImportHistoryTest, RemovalsStayInsideTheExcelFolder) {
	const auto outside = gWorkingDir + "precious.xlsx";
	auto file = QFile(outside);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.close();
	// This path begins with the folder's path but leads out of it through "..", so comparing the
	// start of the text would not be enough.
	const auto sneaky = _folder + "/../precious.xlsx";
	DataImport().addHistoryFile(outside, outside, nullptr, true);
	DataImport().addHistoryFile(sneaky, sneaky, nullptr, true);
	DataImport().addHistoryFile("inside.xlsx", copy("inside.xlsx"), nullptr, true);

	// The entries go even when their files may not be removed. Here the second entry goes, and the
	// indexes 0 and 1 then cover the remaining two.
	DataImport().deleteHistoryFile(sneaky, nullptr);
	DataImport().deleteHistoryFileList({ 0, 1 }, nullptr);
	EXPECT_TRUE(QFile::exists(outside));
	EXPECT_FALSE(QFile::exists(_folder + "/inside.xlsx"));
	EXPECT_TRUE(names().isEmpty());
}

TEST_F(ImportHistoryTest, ObjectsAliveAtOnceKeepEachOthersEntries) {
	auto panel = DataImport();
	auto dialog = DataImport();
	panel.addHistoryFile("one.xlsx", copy("1.xlsx"), nullptr, true);
	dialog.addHistoryFile("two.xlsx", copy("2.xlsx"), nullptr, true);
	// The first object adds again after the second has written. Working from a list loaded earlier
	// would lose two.xlsx here.
	panel.addHistoryFile("one.xlsx", copy("3.xlsx"), nullptr, true);
	EXPECT_EQ(names(), (QStringList{ "one-1.xlsx", "two.xlsx", "one.xlsx" }));
	// An entry added through one object can be removed through the other.
	dialog.deleteHistoryFile(_folder + "/1.xlsx", nullptr);
	EXPECT_EQ(names(), (QStringList{ "one-1.xlsx", "two.xlsx" }));
}

TEST_F(ImportHistoryTest, AnEmptyHistoryFileIsResetAndCopiesStay) {
	const auto kept = copy("kept.xlsx");
	auto file = QFile(gWorkingDir + "Korvid/DataHistory");
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.close();
	// Reading the empty file also writes it anew as an empty history. Copies in the folder are not
	// treated as leftovers.
	EXPECT_TRUE(DataImport().initHistoryFileList().isEmpty());
	EXPECT_EQ(QByteArray::fromBase64(historyBytes()), R"({"Data": []})");
	EXPECT_TRUE(QFile::exists(kept));

	// Text that is not JSON reads as an empty history.
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	// The Base64 itself is valid, so it is the decoded text that fails to parse.
	file.write(QByteArray("{not json}").toBase64());
	file.close();
	EXPECT_TRUE(DataImport().initHistoryFileList().isEmpty());
	EXPECT_EQ(DataImport().getLastHistoryFileName(), "");
}

TEST_F(ImportHistoryTest, CallbacksFollowLaterUnlessDirect) {
	auto direct = QString();
	DataImport().addHistoryFile("a.xlsx", copy("a.xlsx"), [&](const QString &name) {
		direct = name;
	}, true);
	EXPECT_EQ(direct, "a.xlsx");
	auto later = QString();
	DataImport().addHistoryFile("a.xlsx", copy("b.xlsx"), [&](const QString &name) {
		later = name;
	}, false);
	// Still empty after the call has returned. The variable is captured by reference and must live
	// until the wait below ends.
	EXPECT_TRUE(later.isEmpty());
	EXPECT_TRUE(test::data::WaitFor([&] { return !later.isEmpty(); }));
	EXPECT_EQ(later, "a-1.xlsx");
}

} // namespace
