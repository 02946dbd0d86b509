/*
 * Exercises font choosing on two levels: the plain functions behind it (reading a font file, the
 * recent list, saved file names) and then a live chooser attached to a drop-down field. Small
 * helpers build the JSON records and font bytes, and ChooserFixture puts the services' data in
 * place before it creates the chooser. The chooser tests choose through updateDisplayText, then
 * compare the field's text, the recent list on disk and the family the field reported. Downloads
 * are recorded with their path and callbacks, so a test plays one by writing the file and then
 * calling done.
 */
#include "panel_test_support.h"
#include "panels/custom_list_view.h"
#include "panels/font_property.h"
#include "panels/remote_font_item_delegate.h"
#include "support/crafted_pictures.h"
#include "util/json_util.h"
#include "widgets_extra/drop_down_controller.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using RightBar::FontData;
using RightBar::FontProperty;

// The id is 0 for each record, so entries made here differ by name and family alone.
[[nodiscard]] FontData Record(const QString &name, const QString &family) {
	auto result = FontData();
	result.fontID = 0;
	result.fontName = name;
	result.fontDatabaseName = family;
	return result;
}

// Keeps the order and the length, so comparing the result also catches a misplaced or doubled
// entry. An entry without a name comes out as an empty string.
[[nodiscard]] QStringList Names(const QJsonArray &recent) {
	auto result = QStringList();
	for (const auto &value : recent) {
		result.push_back(value.toObject().value("fontName").toString());
	}
	return result;
}

// The default entry has two names: it is listed as "System default" but carries kDefaultFontFamily
// as its family. Other names serve as both.
[[nodiscard]] QJsonArray Recent(const QStringList &names) {
	auto result = QJsonArray();
	for (const auto &name : names) {
		result.push_back(RightBar::FontDataToJson((name == "System default")
			? Record(name, RightBar::kDefaultFontFamily)
			: Record(name, name)));
	}
	return result;
}

// A collection whose faces are all one face, its tables found from the
// collection's start.
[[nodiscard]] QByteArray Collection(const QByteArray &face, quint32 count) {
	// The length is passed because the header contains zero bytes; without it the array would end
	// right after "ttcf".
	auto result = QByteArray("ttcf\0\1\0\0", 8);
	// Writes the value high byte first, as font files store numbers. A negative position appends
	// four bytes, otherwise four existing bytes are overwritten in place.
	const auto number = [](QByteArray &to, int at, quint32 value) {
		for (auto k = 0; k != 4; ++k) {
			const auto byte = char((value >> (24 - 8 * k)) & 0xFF);
			if (at < 0) {
				to.append(byte);
			} else {
				to[at + k] = byte;
			}
		}
	};
	number(result, -1, count);
	// The face starts after the 12 header bytes and one 4-byte offset per face, so at 20 for two
	// faces. The offsets all point there, which keeps the file small: 10,000 faces add 40,012
	// bytes to a single one.
	const auto offset = quint32(12 + 4 * count);
	for (auto i = quint32(0); i != count; ++i) {
		number(result, -1, offset);
	}
	// Table offsets count from the start of the whole file, so putting a header in front of the
	// face makes them wrong until the header's length is added to each.
	auto moved = face;
	// The table count is a 16-bit number in bytes 4 and 5. The casts through uchar keep a byte of
	// 0x80 or more from turning negative.
	const auto tables = (int(uchar(moved[4])) << 8) | int(uchar(moved[5]));
	for (auto i = 0; i != tables; ++i) {
		// Table records are 16 bytes long, follow a 12-byte header and hold their offset 8 bytes
		// in: record 0 has it at 20, record 1 at 36.
		const auto at = 12 + 16 * i + 8;
		const auto value = (quint32(uchar(moved[at])) << 24)
			| (quint32(uchar(moved[at + 1])) << 16)
			| (quint32(uchar(moved[at + 2])) << 8)
			| quint32(uchar(moved[at + 3]));
		number(moved, at, value + offset);
	}
	return result + moved;
}

// The services without the font library read a font file through the
// gate: a collection of more faces than the bound, or anything but a
// regular file, is refused before Qt's database reads it.
TEST(FontChooserRulesTest, PlainServicesReadFontsThroughTheGate) {
	auto system = QFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
	ASSERT_TRUE(system.open(QIODevice::ReadOnly));
	const auto face = system.readAll();
	ASSERT_FALSE(face.isEmpty());
	auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	const auto write = [&](const QString &name, const QByteArray &bytes) {
		const auto path = folder.filePath(name);
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(bytes);
		return path;
	};
	// A plain PanelServices rather than the ServicesScope of the other tests, so the font reading
	// under test is its own.
	auto services = RightBar::PanelServices();
	auto added = std::vector<int>();
	// Qt's font database belongs to the whole process, so the ids that were accepted are kept and
	// removed at the end; otherwise the fonts would still be there for later tests.
	const auto add = [&](const QString &path) {
		const auto id = services.addFontToFontDatabase(path);
		if (id >= 0) {
			added.push_back(id);
		}
		return id;
	};
	const auto plain = add(write("plain.ttf", face));
	ASSERT_GE(plain, 0);
	EXPECT_EQ(services.fontFamilyNameByID(plain), "DejaVu Sans");
	EXPECT_GE(add(write("two.ttc", Collection(face, 2))), 0);
	// Starts at a value other than the expected -1, so the check below cannot pass unless the call
	// assigned its result.
	auto many = 0;
	// The cost includes building and writing the collection, since both happen inside the measured
	// call.
	const auto cost = test::Measure([&] {
		many = add(write("many.ttc", Collection(face, 10'000)));
	});
	test::ExpectBounded(cost, "a collection of 10,000 faces");
	EXPECT_EQ(many, -1);
	EXPECT_EQ(add(folder.path()), -1);
	EXPECT_EQ(add(folder.filePath("missing.ttf")), -1);
	for (const auto id : added) {
		QFontDatabase::removeApplicationFont(id);
	}
}

TEST(FontChooserRulesTest, RecentlyUsedList) {
	const auto services = test::ServicesScope();
	struct Case {
		QStringList before;
		QString chosen;
		QStringList after;
	};
	// "System default" stays first and the chosen font goes right behind it. Choosing E from a
	// list of five pushes D off the end, so the length stays at five. Choosing B, which is listed
	// already, moves it instead of adding it twice, and choosing the default leaves one entry even
	// if the list was empty.
	for (const auto &[before, chosen, after] : {
			Case{ { "System default" }, "Arial", { "System default", "Arial" } },
			Case{
				{ "System default", "A", "B", "C", "D" },
				"E",
				{ "System default", "E", "A", "B", "C" } },
			Case{
				{ "System default", "A", "B", "C" },
				"B",
				{ "System default", "B", "A", "C" } },
			Case{ { "System default" }, "System default", { "System default" } },
			Case{ {}, "System default", { "System default" } },
		}) {
		SCOPED_TRACE(chosen.toStdString());
		const auto moved = RightBar::MoveToRecent(
			Recent(before),
			(chosen == "System default")
				? Record(chosen, RightBar::kDefaultFontFamily)
				: Record(chosen, chosen));
		ASSERT_TRUE(moved.has_value());
		EXPECT_EQ(Names(*moved), after);
	}
	// A record that carries the default family as its name, not "System default", yields no list
	// at all, so there is nothing to save.
	EXPECT_FALSE(RightBar::MoveToRecent(
		Recent({ "System default" }),
		Record(RightBar::kDefaultFontFamily, RightBar::kDefaultFontFamily)));
	// The first entry is replaced, not pushed down: A is gone and B keeps its place.
	EXPECT_EQ(
		Names(RightBar::FixRecentFirst(Recent({ "A", "B" }))),
		(QStringList{ "System default", "B" }));
}

TEST(FontChooserRulesTest, SavedNamesStayInTheFolder) {
	const auto uuid = QUuid("{01234567-89ab-cdef-0123-456789abcdef}");
	const auto digits = QString("0123456789abcdef0123456789abcdef");
	struct Case {
		QString url;
		QString suffix;
	};
	// The name comes from the uuid's digits, and the URL gives at most the suffix. Query and
	// fragment are ignored, the case of the suffix is kept (TTC), and a suffix such as woff2, or
	// none, becomes ttf. In x.ttf/../../evil the last segment has no suffix, so ttf there is the
	// fallback.
	for (const auto &[url, suffix] : {
			Case{ "https://cdn.example/fonts/a.otf", "otf" },
			Case{ "https://cdn.example/fonts/a.TTC?v=2", "TTC" },
			Case{ "https://cdn.example/fonts/a.woff2", "ttf" },
			Case{ "https://cdn.example/fonts/noext", "ttf" },
			Case{ "https://cdn.example/x.ttf/../../evil", "ttf" },
			Case{ "https://cdn.example/f.ttf#../../x", "ttf" },
			Case{ "no url at all", "ttf" },
		}) {
		SCOPED_TRACE(url.toStdString());
		const auto name = RightBar::FontSavedName(url, uuid);
		EXPECT_EQ(name, digits + '.' + suffix);
		EXPECT_TRUE(RightBar::IsPlainFontFileName(name));
	}
	for (const auto name : { "", ".", "..", "../x.ttf", "a/b.ttf", "a\\b" }) {
		EXPECT_FALSE(RightBar::IsPlainFontFileName(name)) << name;
	}
}

// A chooser on its field with the recorder's font folder and catalogue.
struct ChooserFixture {
	explicit ChooserFixture(
			QJsonArray catalogue = QJsonArray(),
			std::vector<RightBar::RemoteFontRow> rows = {}) {
		// The table and the catalogue file are set before the chooser is created, so its
		// constructor finds them if it reads them.
		services->fontTable = std::move(rows);
		if (!catalogue.isEmpty()) {
			services->cachePath = services->fontFolder() + "catalogue.json";
			Util::JsonUtil::saveJsonToFile(catalogue, services->cachePath);
		}
		field = new Ui::DropDownController(&parent, false, false);
		chooser = new FontProperty(field);
		field->setDropDownWidget(chooser);
		parent.resize(300, 60);
		field->resize(240, 40);
		parent.show();
		// Connected last, so texts set while the fixture is being built are not counted as
		// reports.
		QObject::connect(
			field,
			&Ui::DropDownController::currentTextChanged,
			[this](QString text) { reported.push_back(text); });
	}

	// Reads the file from disk, so it shows what was saved and not what the list displays.
	[[nodiscard]] QStringList recentNames() const {
		return Names(Util::JsonUtil::loadJsonArrayFromFile(
			services->fontFolder() + RightBar::kRecentFontsFile));
	}

	// Declared first and so destroyed last: the field and the chooser go with parent while the
	// services still exist.
	test::ServicesScope services;
	QWidget parent;
	Ui::DropDownController *field = nullptr;
	FontProperty *chooser = nullptr;
	QStringList reported;
};

TEST(FontChooserTest, DefaultFamilyIsShownAsSystemDefault) {
	auto f = ChooserFixture();
	EXPECT_EQ(f.recentNames(), QStringList{ "System default" });
	f.field->setCurrentText(RightBar::kDefaultFontFamily);
	EXPECT_EQ(f.field->currentText(), "System default");
	f.chooser->show();
	EXPECT_EQ(f.chooser->recentList()->model()->rowCount(), 1);

	// Choosing the default face in the local list adds no entry.
	const auto local = f.chooser->localList();
	const auto index = local->findTextInListView(RightBar::kDefaultFontFamily);
	ASSERT_TRUE(index.isValid());
	f.chooser->updateDisplayText(index, false);
	EXPECT_EQ(f.field->currentText(), "System default");
	EXPECT_EQ(f.recentNames(), QStringList{ "System default" });

	// A local family becomes the newest entry.
	const auto other = local->model()->index(
		(index.row() == 0) ? 1 : 0,
		0);
	// The row next to the default one, or row 0 if the default is elsewhere, so the test does not
	// depend on which fonts are installed.
	const auto family = other.data().toString();
	ASSERT_NE(family, QString(RightBar::kDefaultFontFamily));
	f.chooser->updateDisplayText(other, false);
	EXPECT_EQ(f.field->currentText(), family);
	EXPECT_EQ(f.recentNames(), (QStringList{ "System default", family }));
	ASSERT_FALSE(f.reported.isEmpty());
	EXPECT_EQ(f.reported.back(), family);

	// And back: the field reports the embedded family.
	f.chooser->updateDisplayText(index, false);
	EXPECT_EQ(f.reported.back(), RightBar::kDefaultFontFamily);
}

[[nodiscard]] QJsonObject CloudFont(int id, const QString &name, const QString &url) {
	return QJsonObject{
		{ "fontID", id },
		{ "fontName", name },
		{ "fontTypeID", 7 },
		{ "fontResourceUrl", url },
	};
}

// One group has no type name, one has an empty object between its two fonts, and one has no fonts
// and a string for its id. The chooser is expected to make a list for "Handwriting" alone, with
// two rows.
[[nodiscard]] QJsonArray Catalogue() {
	return QJsonArray{
		QJsonObject{ { "fontType", "" }, { "fontTypeID", 3 },
			{ "fontList", QJsonArray{ CloudFont(9, "Hidden", "https://h/h.ttf") } } },
		QJsonObject{ { "fontType", "Handwriting" }, { "fontTypeID", 7 },
			{ "fontList", QJsonArray{
				CloudFont(1, "One", "https://h/one.otf"),
				QJsonObject(),
				CloudFont(2, "Two", "https://h/two") } } },
		QJsonObject{ { "fontType", "Empty" }, { "fontTypeID", "8" },
			{ "fontList", QJsonArray() } },
	};
}

TEST(FontChooserTest, CloudFontsDownloadAndTheLastOneStartedIsChosen) {
	auto f = ChooserFixture(Catalogue());
	const auto lists = f.chooser->remoteLists();
	ASSERT_EQ(lists.size(), 1);
	const auto list = lists.front();
	EXPECT_EQ(list->model()->rowCount(), 2);
	EXPECT_EQ(list->height(), 3 * st::fontPageStyle.cloudItemHeight);

	// Not on disk: nothing to preview.
	const auto one = list->model()->index(0, 0);
	const auto two = list->model()->index(1, 0);
	EXPECT_TRUE(f.chooser->getHighlightedText(list, one).isEmpty());

	f.chooser->updateDisplayText(one, true);
	f.chooser->updateDisplayText(two, true);
	ASSERT_EQ(f.services->downloads.size(), 2u);
	const auto &first = f.services->downloads[0];
	const auto &second = f.services->downloads[1];
	EXPECT_TRUE(first.path.endsWith(".otf"));
	// The second URL has no suffix, so the saved file gets .ttf.
	EXPECT_TRUE(second.path.endsWith(".ttf"));
	EXPECT_TRUE(first.path.startsWith(f.services->fontFolder()));
	EXPECT_EQ(f.chooser->downloadingFontId(), 2);
	const auto delegate = qobject_cast<RightBar::RemoteFontStyledItemDelegate*>(
		list->itemDelegate());
	ASSERT_NE(delegate, nullptr);
	// 50 of 200 bytes is 25 percent. It belongs to row 0, the font that reports it, although the
	// other download started later.
	first.progress(50, 200);
	EXPECT_EQ(delegate->progress(0), 25);

	// The file closes when the lambda returns, so the bytes are on disk before done is called. A
	// failed assertion in here leaves the lambda, not the test.
	const auto write = [](const QString &path) {
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("font");
	};
	write(first.path);
	first.done(true);
	EXPECT_NE(f.field->currentText(), "One"); // Only registered.
	EXPECT_EQ(f.services->fontTable.size(), 1u);
	EXPECT_EQ(f.chooser->getHighlightedText(list, one), "Family of "
		+ QFileInfo(first.path).completeBaseName());

	write(second.path);
	second.done(true);
	EXPECT_EQ(f.field->currentText(), "Two");
	EXPECT_EQ(f.recentNames(), (QStringList{ "System default", "Two" }));
	EXPECT_EQ(f.chooser->downloadingFontId(), -1);
	ASSERT_FALSE(f.reported.isEmpty());
	// The field shows the catalogue name "Two" but reports the family that registering the file
	// gave.
	EXPECT_EQ(
		f.reported.back(),
		"Family of " + QFileInfo(second.path).completeBaseName());
}

TEST(FontChooserTest, AStoredNameOutsideTheFolderIsNotADownloadedFont) {
	// A table row that names a file outside the font folder, with a file
	// really there.
	auto f = ChooserFixture(
		Catalogue(),
		{ { 1, "One", "../outside.ttf", "Fam", "https://h/one.otf" } });
	// The file really exists beside the font folder, so an empty preview shows that the stored
	// name was refused, not that the file was missing.
	auto outside = QFile(f.services->fontFolder() + "../outside.ttf");
	ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
	outside.write("font");
	outside.close();

	const auto list = f.chooser->remoteLists().front();
	const auto one = list->model()->index(0, 0);
	EXPECT_TRUE(f.chooser->getHighlightedText(list, one).isEmpty());
	f.chooser->updateDisplayText(one, true);
	ASSERT_EQ(f.services->downloads.size(), 1u); // Downloaded again, inside.
	EXPECT_TRUE(f.services->downloads[0].path.startsWith(
		f.services->fontFolder()));
	// A failed download must leave the earlier choice in the field.
	f.services->downloads[0].done(false);
	EXPECT_EQ(f.field->currentText(), "System default");
	// The file lies outside the font folder, so the test removes it itself.
	outside.remove();
}

} // namespace
