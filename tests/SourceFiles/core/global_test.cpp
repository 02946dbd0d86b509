/*
 * Checks the label stock functions, flags and event streams of Global against an in-memory table
 * and a temporary preview folder. Global keeps its environment and table as process-wide state, so
 * the fixture installs both before each test and clears them afterwards. Tests then edit the
 * fake's rows or the files directly and compare what Global returns or stores. The flag, stream,
 * cable rule and copy tests need neither and run without the fixture.
 */
#include "core/global.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Label stocks in memory, in insertion order, like the stored table.
class FakeLabelTable final : public Global::LabelTable {
public:
	std::optional<Core::Label> findById(const QString &labelId) override {
		return find([&](const Core::Label &l) { return l.labelId == labelId; });
	}
	std::optional<Core::Label> findByName(const QString &labelName) override {
		return find([&](const Core::Label &l) { return l.labelName == labelName; });
	}
	bool insertOrReplace(const Core::Label &label, int languageType) override {
		// Noted before the failure check, so a refused write records its language too.
		writtenLanguage = languageType;
		if (failWrites) {
			return false;
		}
		for (auto &row : rows) {
			if (row.labelId == label.labelId) {
				// Replaced in place, so the row keeps its position, which decides who wins when
				// two rows share a name.
				row = label;
				return true;
			}
		}
		rows.push_back(label);
		return true;
	}
	bool updatePreviewLocalPath(
			const QString &labelId,
			const QString &path) override {
		// Counts the call even if no row matches, so a test can tell whether the table was asked
		// at all.
		++updates;
		for (auto &row : rows) {
			if (row.labelId == labelId) {
				row.previewLocalPath = path;
			}
		}
		return true;
	}

	std::vector<Core::Label> rows;
	bool failWrites = false;
	// -1 means that no write has been tried yet.
	int writtenLanguage = -1;
	int updates = 0;

private:
	// Returns a copy of the first match in insertion order, or nothing.
	template <typename Predicate>
	std::optional<Core::Label> find(Predicate predicate) const {
		for (const auto &row : rows) {
			if (predicate(row)) {
				return row;
			}
		}
		return std::nullopt;
	}

};

Core::Label Stock(QString id, QString name = QString(), QString scenes = {}) {
	auto result = Core::Label();
	result.labelId = id;
	result.labelName = name;
	result.sceneType = scenes;
	// Differs from the built-in widths 50 and 38, so the width alone tells a stored stock from a
	// built-in one.
	result.width = 30.f;
	return result;
}

class GlobalTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(folder.isValid());
		auto environment = Global::Environment();
		environment.newLabelText = [] { return QString("Etikett"); };
		environment.newCableLabelText = [] { return QString("Kabel"); };
		// Read through the fixture on each call, so a test that changes number sees it in the next
		// name.
		environment.newLabelNumber = [this] { return number; };
		// Ends in a slash because the file name is appended directly.
		environment.labelFolder = [this] { return folder.path() + '/'; };
		environment.languageType = [] { return 3; };
		environment.cableLabelPreviewUrl = "https://res.example.invalid/zt_49o.png";
		Global::SetEnvironment(std::move(environment));
		Global::SetLabelTable(table);
	}
	void TearDown() override {
		// The environment's lambdas capture the fixture and must not outlive it.
		Global::SetEnvironment({});
		Global::SetLabelTable(nullptr);
	}

	// Creates the file or replaces its content, so empty content leaves a file of size zero. The
	// QFile closes on return, so the data is on disk before the path is used.
	QString write(const QString &name, const QByteArray &content) {
		const auto path = folder.path() + '/' + name;
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(content);
		return path;
	}

	QTemporaryDir folder;
	int number = 4;
	// The fixture shares ownership with Global, so the rows can still be inspected after the table
	// was taken away from Global.
	std::shared_ptr<FakeLabelTable> table = std::make_shared<FakeLabelTable>();
};

TEST(GlobalFlags, QuittingAndLabelCheckBlocks) {
	EXPECT_FALSE(Global::isQuitingApp());
	Global::setIsQuitingApp(1);
	EXPECT_TRUE(Global::isQuitingApp());
	// The flag is process-wide, so it is put back for the tests that follow.
	Global::setIsQuitingApp(0);

	EXPECT_FALSE(Global::checkBlackCheckLabel());
	Global::blockCheckLabel(false);
	EXPECT_FALSE(Global::checkBlackCheckLabel());
	// The release at zero was not counted: one block blocks again.
	Global::blockCheckLabel(true);
	// The blocks are counted: two blocks and one release leave 1, still blocked, and the second
	// release reaches 0.
	Global::blockCheckLabel(true);
	Global::blockCheckLabel(false);
	EXPECT_TRUE(Global::checkBlackCheckLabel());
	Global::blockCheckLabel(false);
	EXPECT_FALSE(Global::checkBlackCheckLabel());
}

TEST(GlobalStreams, EachStreamReachesItsSubscribers) {
	auto events = QStringList();
	// All subscriptions hang on this one lifetime, so a single destroy() ends them together.
	auto lifetime = rpl::lifetime();
	const auto log = [&](QString text) { events.push_back(text); };

	Global::generalNotificationEvents() | rpl::start_with_next([&](
			const std::tuple<int, int, int, QString> &event) {
		const auto &[kind, second, third, text] = event;
		log(QString("general %1 %2 %3 %4").arg(kind).arg(second).arg(third).arg(text));
	}, lifetime);
	Global::notifySaveTemplateDialogClosed() | rpl::start_with_next([&](int tab) {
		log(QString("closed %1").arg(tab));
	}, lifetime);
	Global::notifyUpdateFirmwareProgress() | rpl::start_with_next([&](
			const std::tuple<int, int, int> &event) {
		const auto &[first, second, third] = event;
		log(QString("firmware %1 %2 %3").arg(first).arg(second).arg(third));
	}, lifetime);
	Global::saveTemplateNameChanged() | rpl::start_with_next([&](QString name) {
		log("name " + name);
	}, lifetime);
	Global::createLabelChanged() | rpl::start_with_next([&](Core::Label label) {
		log("create " + label.labelId);
	}, lifetime);
	Global::switchLabelChanged() | rpl::start_with_next([&](
			const std::tuple<Core::Label, bool> &event) {
		// The bool is formatted as a number, hence "switch 12 1" below.
		log(QString("switch %1 %2").arg(std::get<0>(event).labelId).arg(std::get<1>(event)));
	}, lifetime);
	// A second subscriber gets the events after the first.
	Global::notifySaveTemplateDialogClosed() | rpl::start_with_next([&](int tab) {
		log(QString("closed again %1").arg(tab));
	}, lifetime);

	Global::setGeneralNotificationEvents(2, 5, 17, "New name");
	Global::saveTemplateDialogClosed(9999);
	Global::updateFirmwareProgress(-1, 40, 3);
	Global::notifySaveTemplateNameChanged("Saved");
	Global::notifyCreateLabelChanged(Stock("304"));
	Global::notifySwitchLabelChanged(Stock("12"), true);
	// Compared without running an event loop: the subscribers are called before each notifying
	// function returns.
	EXPECT_EQ(events, QStringList({
		"general 2 5 17 New name",
		"closed 9999",
		"closed again 9999",
		"firmware -1 40 3",
		"name Saved",
		"create 304",
		"switch 12 1",
	}));

	// Nothing reaches a subscriber whose lifetime has ended.
	lifetime.destroy();
	// With live subscribers these two calls would add three entries, two for the closed dialog and
	// one for the created label. The count stays at 7.
	Global::saveTemplateDialogClosed(1);
	Global::notifyCreateLabelChanged(Stock("1"));
	EXPECT_EQ(events.size(), 7);
}

TEST_F(GlobalTest, BuiltInStocks) {
	const auto general = Global::defaultLabel();
	EXPECT_TRUE(general.isCustom);
	EXPECT_EQ(general.labelId, "0");
	EXPECT_EQ(general.labelName, "K24-94");
	EXPECT_EQ(general.width, 50.f);
	EXPECT_EQ(general.height, 20.f);
	EXPECT_EQ(general.labelSize, "50*20mm");
	EXPECT_EQ(general.savedLabelSize, "50*20mm");
	EXPECT_EQ(general.labelType, 2);
	EXPECT_EQ(general.direction, 0);
	// The environment's text followed by its number: "Etikett" and 4.
	EXPECT_EQ(general.templateName, "Etikett4");
	EXPECT_TRUE(general.sceneType.isEmpty());
	EXPECT_TRUE(general.previewUrl.isEmpty());
	EXPECT_TRUE(general.previewLocalPath.isEmpty());
	EXPECT_EQ(general.typeId, 0);
	EXPECT_EQ(general.machineType, 0);

	const auto cable = Global::defaultCableLabel();
	EXPECT_FALSE(cable.isCustom);
	EXPECT_EQ(cable.labelId, "304");
	EXPECT_EQ(cable.labelName, "ZT-49O");
	EXPECT_EQ(cable.width, 38.f);
	EXPECT_EQ(cable.height, 25.f);
	EXPECT_EQ(cable.labelSize, "38*25mm");
	EXPECT_EQ(cable.savedLabelSize, "38*25mm");
	EXPECT_EQ(cable.labelType, 2);
	EXPECT_EQ(cable.direction, 1);
	EXPECT_EQ(cable.templateName, "Kabel4");
	// The scene entry that labelSupportsCable looks for, so the built-in cable stock meets its own
	// rule.
	EXPECT_EQ(cable.sceneType, "10");
	EXPECT_EQ(cable.previewUrl, "https://res.example.invalid/zt_49o.png");
	EXPECT_EQ(cable.previewLocalPath, ":/Graphics/zt_49o.png");

	// The names follow the counter, which the stocks only read.
	number = 9;
	EXPECT_EQ(Global::defaultLabel().templateName, "Etikett9");
	// Building a stock must not use up a number.
	EXPECT_EQ(number, 9);

	// Before the application installs its texts the English ones hold.
	Global::SetEnvironment({});
	// Without callbacks the number falls back to 0.
	EXPECT_EQ(Global::defaultLabel().templateName, "Label0");
	EXPECT_EQ(Global::defaultCableLabel().templateName, "Edit Cable Label0");
}

// The text is a comma-separated list whose entries are trimmed and compared whole with "10". So
// "100", "1,0" and "1 0" fail, while "3,\t10\n,4" passes because its middle entry trims to "10".
TEST(GlobalCable, SceneTypeRule) {
	const auto cases = std::vector<std::pair<QString, bool>>{
		{ "", false },
		{ "100", false },
		{ "1,0", false },
		{ "3", false },
		{ ",", false },
		{ "10", true },
		{ "10,", true },
		{ "5, 10 ", true },
		{ "3,\t10\n,4", true },
		{ "1 0", false },
	};
	for (const auto &[scenes, expected] : cases) {
		EXPECT_EQ(Global::labelSupportsCable(scenes), expected)
			<< scenes.toStdString();
	}
}

TEST_F(GlobalTest, PreviewNames) {
	// The name is the last part of the decoded path, without the query, so the slash in "y=/b.png"
	// doesn't count. "..%2F..%2Fsettings" decodes to "../../settings" and gives "settings". A last
	// part that is empty, "." or ".." gives no name, and neither does "a\..\b.png", which holds
	// backslashes.
	const auto cases = std::vector<std::pair<QString, QString>>{
		{ "", "" },
		{ "https://res.example.invalid/label/a1.png?x=1&y=/b.png", "a1.png" },
		{ "https://res.example.invalid/label/my%20stock.png", "my stock.png" },
		{ "https://res.example.invalid/label/", "" },
		{ "https://res.example.invalid", "" },
		{ "https://res.example.invalid/label/.", "" },
		{ "https://res.example.invalid/label/..", "" },
		// Encoded separators split the path like plain ones.
		{ "https://res.example.invalid/label/..%2F..%2Fsettings", "settings" },
		{ "https://res.example.invalid/label/a%5C..%5Cb.png", "" },
		{ "https://res.example.invalid/label/%2E%2E", "" },
	};
	for (const auto &[url, name] : cases) {
		EXPECT_EQ(Global::labelPreviewFileName(url), name) << url.toStdString();
		// An empty name must give an empty path, not the bare folder.
		EXPECT_EQ(
			Global::labelPreviewCanonicalPath(url),
			name.isEmpty() ? QString() : (folder.path() + '/' + name))
			<< url.toStdString();
	}
}

TEST_F(GlobalTest, PreviewPathSkipsMissingAndEmptyFiles) {
	const auto url = QString("https://res.example.invalid/p/stock.png");
	const auto own = write("own.png", "own");
	auto label = Stock("7");
	label.previewUrl = url;
	label.previewLocalPath = own;

	// Canonical file missing, then empty: the stock's own path is next.
	EXPECT_EQ(Global::resolveLabelPreviewPath(label), own);
	// An empty file counts as missing, so the choice doesn't change yet.
	const auto canonical = write("stock.png", "");
	EXPECT_EQ(Global::resolveLabelPreviewPath(label), own);

	write("stock.png", "png");
	// With content in it, the canonical file wins over the stock's own path.
	EXPECT_EQ(Global::resolveLabelPreviewPath(label), canonical);

	// Without a URL there is no canonical name, so only the own path is left, and it too must
	// point to a file with content.
	label.previewUrl.clear();
	EXPECT_EQ(Global::resolveLabelPreviewPath(label), own);
	label.previewLocalPath = write("empty.png", "");
	EXPECT_EQ(Global::resolveLabelPreviewPath(label), QString());
	label.previewLocalPath.clear();
	EXPECT_EQ(Global::resolveLabelPreviewPath(label), QString());
}

TEST_F(GlobalTest, GetLabelById) {
	// An unknown id gives a built-in stock instead of an empty one: the general stock "0", or the
	// cable stock "304" when the second argument asks for cable support.
	const auto missing = Global::getLabelById("77", false);
	EXPECT_EQ(missing.labelId, "0");
	EXPECT_TRUE(missing.isCustom);
	EXPECT_EQ(missing.width, 50.f);
	EXPECT_EQ(missing.height, 20.f);
	EXPECT_EQ(missing.templateName, "Etikett4");
	EXPECT_EQ(Global::getLabelById("77", true).labelId, "304");

	// Only the second and third rows support cables, as their scene lists contain "10".
	table->rows = {
		Stock("3", "three", "3"),
		Stock("31", "three-ten", "3, 10"),
		Stock("304", "ZT-49O", "10"),
	};
	EXPECT_EQ(Global::getLabelById("3", false).labelName, "three");
	EXPECT_EQ(Global::getLabelById("3", true).labelName, "ZT-49O");
	// Stock "3" exists but doesn't support cables. Width 38 shows that the replacement is the
	// built-in cable stock and not the stored row "304", whose width is 30.
	EXPECT_EQ(Global::getLabelById("3", true).width, 38.f);
	const auto usable = Global::getLabelById("31", true);
	EXPECT_EQ(usable.labelName, "three-ten");
	// A usable stock without a picture is returned as stored; only "304" gets one filled in.
	EXPECT_TRUE(usable.previewLocalPath.isEmpty());

	// The stored built-in cable stock without a picture gets the built-in one.
	const auto builtIn = Global::getLabelById("304", true);
	// Still the stored row, with its width of 30; only the picture fields were completed.
	EXPECT_EQ(builtIn.width, 30.f);
	EXPECT_EQ(builtIn.previewUrl, "https://res.example.invalid/zt_49o.png");
	EXPECT_EQ(builtIn.previewLocalPath, ":/Graphics/zt_49o.png");
	// The picture is filled in only when a cable stock was asked for.
	EXPECT_TRUE(Global::getLabelById("304", false).previewLocalPath.isEmpty());

	// Without a table every id is missing.
	Global::SetLabelTable(nullptr);
	EXPECT_EQ(Global::getLabelById("3", false).labelId, "0");
}

TEST_F(GlobalTest, GetLabelByName) {
	table->rows = { Stock("1", "same"), Stock("2", "same") };
	// With duplicate names the row inserted first wins.
	EXPECT_EQ(Global::getLabelByName("same").labelId, "1");
	const auto none = Global::getLabelByName("other");
	// Unlike the lookup by id, an unknown name gives a blank label and no built-in stock. Its id
	// is empty but not null, so callers have to test isEmpty().
	EXPECT_TRUE(none.labelId.isEmpty());
	EXPECT_FALSE(none.labelId.isNull());
	EXPECT_EQ(none.width, 0.f);
	EXPECT_FALSE(none.isCustom);
}

TEST_F(GlobalTest, WritesKeepTheStoredPreviewPath) {
	auto first = Stock("5");
	first.previewLocalPath = "/p/5.png";
	EXPECT_TRUE(Global::insertOrReplaceLabel(first));
	// The language comes from the environment, not from the caller.
	EXPECT_EQ(table->writtenLanguage, 3);

	// Carries no preview path. The write must take over the new name but keep the stored
	// "/p/5.png".
	auto again = Stock("5", "renamed");
	EXPECT_TRUE(Global::insertOrReplaceLabel(again));
	ASSERT_EQ(table->rows.size(), 1u);
	EXPECT_EQ(table->rows[0].labelName, "renamed");
	EXPECT_EQ(table->rows[0].previewLocalPath, "/p/5.png");

	table->failWrites = true;
	EXPECT_FALSE(Global::insertOrReplaceLabel(again));
	// The table's refusal shows in the result of insertOrReplaceLabel, while cacheLabel returns
	// true all the same.
	EXPECT_TRUE(Global::cacheLabel(again));

	Global::SetLabelTable(nullptr);
	EXPECT_FALSE(Global::insertOrReplaceLabel(again));
}

TEST_F(GlobalTest, CacheLabelChoosesThePreviewPath) {
	const auto url = QString("https://res.example.invalid/p/cached.png");
	const auto canonical = folder.path() + "/cached.png";
	const auto own = write("own.png", "own");
	struct Case {
		QString url;
		QString own;
		QByteArray canonicalContent;  // empty: no file
		// The preview path expected in the table afterwards.
		QString stored;
	};
	// A canonical file with content comes first, then the stock's own path, then the canonical
	// path even though nothing is there yet. In the last case no URL means no canonical path, so
	// the own path is kept although its file doesn't exist.
	const auto cases = std::vector<Case>{
		// Never downloaded: the canonical path, where it will arrive.
		{ url, QString(), QByteArray(), canonical },
		{ url, own, QByteArray(), own },
		{ url, own, "png", canonical },
		{ QString(), "/missing.png", QByteArray(), "/missing.png" },
	};
	for (const auto &entry : cases) {
		// Each case starts without the canonical file, whatever the previous one wrote, while
		// own.png stays for all of them.
		QFile::remove(canonical);
		if (!entry.canonicalContent.isEmpty()) {
			write("cached.png", entry.canonicalContent);
		}
		// A row left from the previous case could lend its stored preview path to this write.
		table->rows.clear();
		auto label = Stock("8");
		label.previewUrl = entry.url;
		label.previewLocalPath = entry.own;
		EXPECT_TRUE(Global::cacheLabel(label));
		ASSERT_EQ(table->rows.size(), 1u);
		EXPECT_EQ(table->rows[0].previewLocalPath, entry.stored)
			<< entry.own.toStdString();
	}
}

TEST_F(GlobalTest, UpdatePreviewLocalPathOnlyForStoredStocks) {
	Global::updatePreviewLocalPath("9", "/p/9.png");
	// The table is not even asked to update when the id is unknown, and no row is created.
	EXPECT_EQ(table->updates, 0);
	EXPECT_TRUE(table->rows.empty());

	table->rows = { Stock("9") };
	// The two escaped bytes are one UTF-8 character. Reading the path as Latin-1 would store two
	// characters and fail the comparison.
	Global::updatePreviewLocalPath("9", "/p/\xc3\xa9.png");
	EXPECT_EQ(table->updates, 1);
	EXPECT_EQ(table->rows[0].previewLocalPath, QString::fromUtf8("/p/\xc3\xa9.png"));
}

TEST(CoreLabel, CopiesKeepBothSizeTexts) {
	const auto empty = Core::Label();
	// A default label has empty texts, not null ones.
	EXPECT_FALSE(empty.labelId.isNull());
	EXPECT_TRUE(empty.labelId.isEmpty());

	auto label = Core::Label();
	label.labelSize = "50*20mm";
	// Differs from labelSize on purpose, so a copy that fills both fields from one of them is
	// caught.
	label.savedLabelSize = "50*30mm";
	auto copy = label;
	// Changing the source afterwards must not reach the copy.
	label.labelSize = "changed";
	EXPECT_EQ(copy.labelSize, "50*20mm");
	EXPECT_EQ(copy.savedLabelSize, "50*30mm");
}

} // namespace
