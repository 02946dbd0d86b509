/*
 * Checks the template lists of the login data from three sides: the readers that turn JSON into
 * keyed records, the lists filled from the local database or kept catalogue bodies, and the
 * searches that ask a back end. The fixture replaces the catalogue with hooks that serve stored
 * bodies and log each request, and a loopback server plays the back end. The lists live in a
 * shared instance and depend on the login token and user id, so each test starts and ends by
 * resetting them. Records are keyed by creation second, newest first, and much of the checking is
 * about what happens when two share a second.
 */
#include "Data/data_login_state.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "database/tables.h"
#include "lang/lang_instance.h"
#include "network/data_login.h"
#include "network_test_support.h"
#include "support/loopback_http.h"
#include "support/slowness.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using Login = Data::Login;
using List = Login::TemplateList;

// The key given to a record whose time cannot be read. It is later than the times in the rows, so
// such a record sorts to the front.
constexpr auto kNow = 1'800'000'000u;

// The built-in English texts while it lives.
class ScopedLanguage final {
public:
	ScopedLanguage() {
		Lang::SetInstance(&_instance);
	}
	// The body runs before _instance is destroyed, so the global pointer is reset while its object
	// still exists.
	~ScopedLanguage() {
		Lang::SetInstance(nullptr);
	}

private:
	Lang::Instance _instance;

};

// Reads the text as local time, as the readers do, so the expected keys hold in whatever zone the
// tests run.
[[nodiscard]] unsigned KeyOf(const char *time) {
	return unsigned(QDateTime::fromString(
		time,
		"yyyy-MM-dd HH:mm:ss").toSecsSinceEpoch());
}

[[nodiscard]] nlohmann::json Json(const char *text) {
	return nlohmann::json::parse(text);
}

// Keeps the order of the list, so a comparison checks the newest-first sorting as well as the
// keys.
[[nodiscard]] std::vector<unsigned> Keys(const List &list) {
	auto result = std::vector<unsigned>();
	for (const auto &[key, record] : list) {
		result.push_back(key);
	}
	return result;
}

[[nodiscard]] std::vector<std::string> Names(const List &list) {
	auto result = std::vector<std::string>();
	for (const auto &[key, record] : list) {
		result.push_back(record.templateName);
	}
	return result;
}

// The lists over the test database, a kept body of the catalogue and the
// fake back end.
class LoginLists : public ::testing::Test {
protected:
	void SetUp() override {
		clearTables();
		// Comes before the token is set, because clearing also logs the user out, and before the
		// hooks are installed, so that its "clear" does not enter the log.
		Login::instance()->clearCacheData();
		Data::CurrentLogin().setToken("list-token-5150");
		// Kept for TearDown, which puts it back; the tests themselves run as user 77.
		_userId = Core::App().settings().userId();
		Core::App().settings().setUserId(77);
		Login::SetCatalogue({
			.keptBody = [=, this](int kind, QString text, bool refresh) {
				const auto lock = std::lock_guard(_mutex);
				// An entry reads "kind text refresh". With an empty text two spaces meet, as in "1
				// true".
				_asked.push_back(QString("%1 %2 %3").arg(kind).arg(text, refresh ? "true" : "false"));
				const auto i = _bodies.find(kind);
				// A kind without a stored body answers with an empty string, which stands for
				// nothing kept yet.
				return (i != _bodies.end()) ? i->second : QString();
			},
			.clearCacheData = [=, this] {
				const auto lock = std::lock_guard(_mutex);
				_asked.push_back("clear");
			},
		});
	}
	void TearDown() override {
		// The hooks capture the fixture, so they go first; the clearing that follows then no
		// longer reaches them.
		Login::SetCatalogue({});
		Login::instance()->clearCacheData();
		Core::App().settings().setUserId(_userId);
		clearTables();
	}

	static Orm::Database &database() {
		return *Database::Database::instance()->database();
	}
	static void clearTables() {
		database().deleteObjects(Database::kTemplateRecordTable);
		database().deleteObjects(Database::kRecentlyUsedTable);
		database().deleteObjects(Database::kExcelRecordTable);
	}
	// The size is given twice, as width and height and as the labelSize text, so that a test can
	// make them differ and see which one the list shows. A failed insert ends only this helper:
	// the failure is recorded and the test goes on.
	static void addLocal(
			std::int64_t udt,
			const std::string &name,
			const std::string &msgKey = {},
			int width = 50,
			const std::string &labelSize = "50mm*30mm") {
		auto row = Database::Dao::TemplateRecord();
		row.isAutoIncrement = true;
		row.udt = udt;
		row.templateName = name;
		row.msgKey = msgKey;
		row.width = width;
		row.height = 30;
		row.labelSize = labelSize;
		row.labelType = 1;
		ASSERT_TRUE(database().insertObject(row, Database::kTemplateRecordTable));
	}
	static void addRecent(
			std::int64_t udt,
			const std::string &name,
			bool cloud,
			int userId,
			const std::string &msgKey = {}) {
		auto row = Database::Dao::RecentlyUsed();
		row.isAutoIncrement = true;
		row.udt = udt;
		row.templateName = name;
		row.isCloud = cloud;
		row.userId = userId;
		row.msgKey = msgKey;
		// A fixed number unlike the row ids, which shows that the list takes the template id from
		// this column.
		row.templateId = 900;
		ASSERT_TRUE(database().insertObject(row, Database::kRecentlyUsedTable));
	}
	// Replaces the body served for a kind from the next request on; lists already filled do not
	// change until they are refilled.
	void keep(int kind, const QString &body) {
		const auto lock = std::lock_guard(_mutex);
		_bodies[kind] = body;
	}
	// The result starts with a dummy record under key 1, so an empty copy proves that the call
	// replaced the contents and did not merely add nothing.
	static List copy(int type) {
		auto result = List{ { 1u, {} } };
		Login::instance()->getTemplatesData(type, result);
		return result;
	}

	ScopedLanguage _language;
	// Guards _bodies and _asked inside the hooks and in keep().
	std::mutex _mutex;
	std::map<int, QString> _bodies;
	// The hook calls in the order they came, which shows whether a list asked for a refresh.
	QStringList _asked;
	int _userId = 0;
};

TEST_F(LoginLists, CloudReaderSizesKindsAndSameSecondEntries) {
	// The old entry under key 5 must be gone afterwards, as the reader empties the list first.
	auto list = List{ { 5u, {} } };
	Login::ReadCloudTemplates(Json(R"([
		{"templateId":11,"createTime":"2026-03-01 10:00:00","customLabelSize":"40mm*30mm",
		 "labelType":1,"excelFileFlag":1,"imageUrl":"https://cdn/a.png","templateName":"A"},
		{"templateId":12,"createTime":"2026-03-01 10:00:00","customLabelSize":"",
		 "labelWidth":"40","labelHeight":"30","labelType":3},
		{"templateId":13,"createTime":"2026-03-01 10:00:00","customLabelName":"Own",
		 "labelList":[{"labelType":2,"width":"50","height":"20","labelName":"Stock"}]},
		{"templateId":14,"createTime":"2026-03-01 11:00:00",
		 "labelList":[{"labelType":2,"width":"50","height":"20","labelName":"Stock"}]},
		{"templateId":"15","createTime":42,"labelWidth":40,"labelList":{}}
	])"), list, kNow);

	const auto base = KeyOf("2026-03-01 10:00:00");
	// Three rows share 10:00:00. The first keeps base, the second moves up 20 seconds, and the
	// third finds both taken and moves 20 and then 19, to base + 39. The last row has no readable
	// time and gets kNow.
	EXPECT_EQ(Keys(list), (std::vector<unsigned>{
		kNow, KeyOf("2026-03-01 11:00:00"), base + 39, base + 20, base }));

	const auto &first = list.at(base);
	EXPECT_EQ(first.id, 11);
	EXPECT_EQ(first.templateId, 11);
	EXPECT_EQ(first.type, 2);
	EXPECT_TRUE(first.isCloud);
	EXPECT_TRUE(first.isExcel);
	// The unit after the width is dropped: "40mm*30mm" becomes "40*30mm".
	EXPECT_EQ(first.labelSize, "40*30mm");
	// The label type comes from the label list, not from the row's own labelType of 1, and this
	// row has no label list.
	EXPECT_EQ(first.labelType, 0);
	EXPECT_FALSE(first.isCustom);
	EXPECT_EQ(first.image, "https://cdn/a.png");
	EXPECT_EQ(first.createTime, "2026-03-01 10:00:00");

	const auto &second = list.at(base + 20);
	// An empty customLabelSize falls back to labelWidth and labelHeight.
	EXPECT_EQ(second.labelSize, "40*30mm");
	EXPECT_TRUE(second.isCustom);
	// A cloud template without a name keeps an empty one.
	EXPECT_EQ(second.templateName, "");

	// A custom label name wins over the first label of the list.
	const auto &custom = list.at(base + 39);
	EXPECT_EQ(custom.labelName, "Own");
	EXPECT_EQ(custom.labelType, 0);
	EXPECT_TRUE(custom.isCustom);
	// With a custom label name the list's first label is passed over altogether, so its 50 by 20
	// size is not used either.
	EXPECT_EQ(custom.labelSize, "");

	const auto &stock = list.at(KeyOf("2026-03-01 11:00:00"));
	EXPECT_EQ(stock.labelType, 2);
	EXPECT_EQ(stock.labelName, "Stock");
	EXPECT_EQ(stock.labelSize, "50*20mm");
	EXPECT_FALSE(stock.isCustom);

	// Values of the wrong type read as defaults.
	const auto &odd = list.at(kNow);
	// The id was the string "15", which is not converted to a number.
	EXPECT_EQ(odd.id, 0);
	EXPECT_EQ(odd.labelSize, "");
	EXPECT_EQ(odd.labelType, 0);
	EXPECT_TRUE(odd.isCustom);
}

TEST_F(LoginLists, CreateTimeKeysReadLocalTime) {
	// The same key as the format parser in local time, or now.
	const auto reference = [](const char *text) {
		// Qt's parser serves as the yardstick: an invalid result stands for a text that must give
		// kNow.
		const auto time = QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
		return time.isValid() ? unsigned(time.toSecsSinceEpoch()) : kNow;
	};
	// Ordinary times stand beside malformed ones. No answers are written down, since the reference
	// decides for each text whether it is readable and which second it means.
	const auto texts = {
		"2026-01-01 00:00:00",
		"2026-07-15 13:45:59",
		"2000-02-29 23:59:59",
		// A skipped and a repeated hour in the European zones.
		"2026-03-29 02:30:00",
		"2026-10-25 02:30:00",
		"2026-1-05 10:00:00",
		"2026-02-30 10:00:00",
		"2026-01-01 24:00:00",
		"2026-01-01T10:00:00",
		"2026-01-01 10:00:0x",
		"",
		"yesterday",
	};
	for (const auto zone : { "UTC", "Europe/Berlin", "America/New_York" }) {
		// The reference is computed while the same zone is set, so both sides resolve the skipped
		// and the repeated hour under the same rules.
		const auto scoped = test::ScopedEnvironment("TZ", zone);
		for (const auto text : texts) {
			EXPECT_EQ(Login::CreateTimeKey(text, kNow), reference(text))
				<< zone << " " << text;
		}
	}
}

TEST_F(LoginLists, CloudKeyGivesUpAfterTwentyTries) {
	auto list = List();
	auto key = 1000u;
	// Fills each place the search for a free key will try. The steps shrink from 20 to 1 and add
	// up to 210, so the keys run 1000, 1020, 1039 and so on to 1209, and the loop leaves key at
	// 1210.
	for (auto step = 20u; step != 0; --step) {
		list.emplace(key, Login::TemplateRecord{ .id = int(key) });
		key += step;
	}
	list.emplace(key, Login::TemplateRecord{ .id = -1 });
	Login::PutCloud(list, 1000u, Login::TemplateRecord{ .id = 7 });
	// With the last place taken too, the new record replaces the one at 1210: 21 records remain
	// and id -1 gives way to 7.
	EXPECT_EQ(list.size(), 21u);
	EXPECT_EQ(list.at(key).id, 7);
}

TEST_F(LoginLists, PrintAndIndustryReaders) {
	const auto language = ScopedLanguage();
	auto prints = List();
	Login::ReadPrintTemplates(Json(R"([
		{"id":3,"createTime":"2026-03-01 10:00:00","labelSize":"50*30mm","viewUrl":"https://v/3.png",
		 "labelName":"Stock","templateName":"Shelf","excelFileFlag":0},
		{"id":4,"createTime":"2026-03-01 10:00:00","excelFileFlag":2}
	])"), prints, kNow);
	const auto at = KeyOf("2026-03-01 10:00:00");
	// A record of the same second moves one second below: none is hidden.
	ASSERT_EQ(Keys(prints), (std::vector<unsigned>{ at, at - 1 }));
	// Here a clash moves the later record down by one second, unlike the cloud reader, which moves
	// it up in larger steps.
	EXPECT_EQ(prints.at(at).type, 3);
	EXPECT_EQ(prints.at(at).image, "https://v/3.png");
	EXPECT_FALSE(prints.at(at).isCustom);
	// A missing name gets the built-in English text, where the cloud reader leaves it empty. The
	// flag value 2 counts as an Excel file just as 1 does.
	EXPECT_EQ(prints.at(at - 1).templateName, "Untitled Template");
	EXPECT_TRUE(prints.at(at - 1).isCustom);
	EXPECT_TRUE(prints.at(at - 1).isExcel);

	// The same rows go through the list reader and the search reader, so that the differences
	// between the two show side by side.
	const auto industry = Json(R"([
		{"templateId":21,"createTime":"2026-03-02 09:00:00","typeName":"Food",
		 "customLabelName":"","labelList":[{"width":"0","height":"30","labelName":"First"}]},
		{"templateId":22,"createTime":"2026-03-02 08:00:00","customLabelSize":"60*40mm",
		 "labelName":"Mine","customLabelName":"Mine too","templateName":"Box"},
		{"templateId":23,"createTime":"2026-03-02 07:00:00",
		 "labelList":[{"width":"70","height":"50","labelName":"Big"}]}
	])");
	auto scenes = List();
	Login::ReadSceneTemplates(industry, scenes, kNow);
	auto found = List();
	Login::ReadSceneSearchTemplates(industry, found, kNow);
	const auto first = KeyOf("2026-03-02 09:00:00");
	const auto second = KeyOf("2026-03-02 08:00:00");
	const auto third = KeyOf("2026-03-02 07:00:00");

	// The list reader takes a width of "0" as no size at all, while the search reader writes it
	// out.
	EXPECT_EQ(scenes.at(first).labelSize, "");
	EXPECT_EQ(found.at(first).labelSize, "0*30mm");
	// The empty customLabelName does not count as a name, so the first label of the list supplies
	// it.
	EXPECT_EQ(scenes.at(first).labelName, "First");
	// Only the search reader fills in the type name.
	EXPECT_EQ(scenes.at(first).typeName, "");
	EXPECT_EQ(found.at(first).typeName, "Food");
	EXPECT_EQ(scenes.at(first).templateName, "Untitled Template");
	EXPECT_EQ(scenes.at(first).type, 4);
	EXPECT_FALSE(scenes.at(first).isCustom);

	EXPECT_EQ(scenes.at(second).labelSize, "60*40mm");
	EXPECT_EQ(scenes.at(second).labelName, "Mine");
	EXPECT_TRUE(scenes.at(second).isCustom);
	// The search reads the custom label name.
	EXPECT_EQ(found.at(second).labelName, "Mine too");

	EXPECT_EQ(scenes.at(third).labelSize, "70*50mm");
	EXPECT_EQ(found.at(third).labelSize, "70*50mm");

	// Readers empty their list first; a body that is no array leaves none.
	Login::ReadSceneTemplates(Json("{}"), scenes, kNow);
	EXPECT_TRUE(scenes.empty());
}

TEST_F(LoginLists, IndustrySearchBody) {
	// A search by text leaves out the type and the size, though 3, 40 and 30 were given. Quotes in
	// the text are escaped, and the keys stand in alphabetical order.
	EXPECT_EQ(
		Login::SceneSearchBody("Tea \"box\"", { 3, "40", "30", "" }, 2),
		R"({"adminFlag": 0, "languageType": 2, "pageNum": 1, "pageSize": 999, )"
		R"("templateName": "Tea \"box\""})");
	// Without a text the filters go out. Type 0 is a real value and is sent, whereas a height of
	// "-1" means no limit and is left out.
	EXPECT_EQ(
		Login::SceneSearchBody("", { 0, "40", "-1", "x" }, 1),
		R"({"adminFlag": 0, "languageType": 1, "pageNum": 1, "pageSize": 999, )"
		R"("typeId": 0, "width": "40"})");
	// A type of -1 is left out in the same way as a width of "-1".
	EXPECT_EQ(
		Login::SceneSearchBody("", { -1, "-1", "25", "" }, 1),
		R"({"adminFlag": 0, "height": "25", "languageType": 1, "pageNum": 1, )"
		R"("pageSize": 999})");
}


TEST_F(LoginLists, LocalListReadsTheFiftyNewestAndKeepsSameSecondRows) {
	// These rows take the seconds 1000 to 1059. With the two added below there are 62, so twelve
	// fall outside the 50 newest.
	for (auto i = 0; i != 60; ++i) {
		addLocal(1000 + i, "T" + std::to_string(i), "key " + std::to_string(i));
	}
	addLocal(1059, "Twin", "KEY twin");
	addLocal(1100, "Sized", "", 40, "60*40mm");

	const auto login = Login::instance();
	// No reload was asked for: taking the size of a list not yet loaded reads the rows.
	EXPECT_EQ(login->getTemplatesDataSize(1), 50);
	const auto list = copy(1);
	const auto names = Names(list);
	ASSERT_EQ(names.size(), 50u);
	EXPECT_EQ(names[0], "Sized");
	// Rows of the same second both show, the later read one below.
	EXPECT_EQ(list.begin()->first, 1100u);
	EXPECT_EQ(std::next(list.begin())->first, 1059u);
	// One of the two rows of 1059 took key 1058, so T58, whose own second that is, has to move
	// down as well.
	EXPECT_EQ(std::next(list.begin(), 2)->first, 1058u);
	// "Sized", the two rows of 1059 and the 47 rows from 1058 down to 1012 make 50, so T12 is the
	// last one in.
	EXPECT_EQ(names.back(), "T12");

	const auto &first = list.begin()->second;
	EXPECT_EQ(first.type, 1);
	EXPECT_FALSE(first.isCloud);
	EXPECT_FALSE(first.isCustom);
	EXPECT_EQ(first.id, first.templateId);
	// Built from the width and height columns, not from the stored labelSize of "60*40mm".
	EXPECT_EQ(first.labelSize, "40*30mm");
	EXPECT_EQ(std::next(list.begin())->second.labelSize, "50*30mm");

	// The search looks at the 50 newest only, by msgKey in any case.
	login->initLocalTemplates("key TWIN");
	EXPECT_EQ(Names(copy(1)), (std::vector<std::string>{ "Twin" }));
	// T3 has the key "key 3" itself but is missing from the result, because its second, 1003, lies
	// outside the 50 newest.
	login->initLocalTemplates("key 3");
	EXPECT_EQ(Names(copy(1)), (std::vector<std::string>{
		"T39", "T38", "T37", "T36", "T35", "T34", "T33", "T32", "T31", "T30" }));
}

TEST_F(LoginLists, ReloadsFromAnotherThreadHappenOnTheGuiThread) {
	addLocal(1000, "Late");
	addRecent(1001, "Recent", false, 0);
	// Joining at once means both calls have returned, yet the reloads still wait for the GUI
	// thread's event loop, which runs only inside WaitUntil below.
	std::thread([] {
		Login::instance()->initLocalTemplates(QString());
		Login::instance()->initRecentlyUsed(QString());
	}).join();
	// Nothing changed under the GUI thread's feet.
	EXPECT_TRUE(Names(copy(1)).empty());
	EXPECT_TRUE(Names(copy(0)).empty());
	// The recent list was asked for second, so once it has rows the local one is expected to be
	// filled too.
	ASSERT_TRUE(test::WaitUntil([] { return !Names(copy(0)).empty(); }));
	EXPECT_EQ(Names(copy(1)), std::vector<std::string>{ "Late" });
	EXPECT_EQ(Names(copy(0)), std::vector<std::string>{ "Recent" });
}

TEST_F(LoginLists, RecentListFiltersUsersCloudRowsAndTexts) {
	// This row belongs to user 5 but is no cloud row, so user 77 sees it all the same.
	addRecent(3000, "local note", false, 5, "Alpha");
	addRecent(3000, "cloud mine", true, 77, "beta");
	addRecent(2000, "cloud other", true, 12, "gamma");
	const auto login = Login::instance();

	auto events = std::vector<bool>();
	auto lifetime = rpl::lifetime();
	// Subscribed before the first load, so that the event of that load is recorded as well.
	login->recentlyUsedIsEmpty() | rpl::start_with_next([&](bool empty) {
		events.push_back(empty);
	}, lifetime);

	// Rows of one second both show; the other user's cloud row does not.
	EXPECT_EQ(login->getTemplatesDataSize(0), 2);
	// Type -1 copies the recently used list, as 0 does.
	const auto list = copy(-1);
	auto names = Names(list);
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{ "cloud mine", "local note" }));
	EXPECT_EQ(Keys(list), (std::vector<unsigned>{ 3000u, 2999u }));
	EXPECT_EQ(list.begin()->second.templateId, 900);
	EXPECT_EQ(list.begin()->second.type, 0);

	// Capitals find a name in small letters, not a msgKey.
	login->initRecentlyUsed("CLOUD");
	EXPECT_EQ(Names(copy(0)), (std::vector<std::string>{ "cloud mine" }));
	login->initRecentlyUsed("BETA");
	EXPECT_TRUE(copy(0).empty());
	login->initRecentlyUsed("Alpha");
	EXPECT_EQ(Names(copy(0)), (std::vector<std::string>{ "local note" }));

	// Logged out only the rows that are not cloud rows show.
	Data::CurrentLogin().setToken(QString());
	// The first search matches cloud rows only and so comes up empty; the second lifts the filter
	// and brings the local row back.
	login->initRecentlyUsed("cloud");
	login->initRecentlyUsed(QString());
	EXPECT_EQ(Names(copy(0)), (std::vector<std::string>{ "local note" }));
	// The first load and the "CLOUD" search both leave rows, yet a single false stands for them.
	// Then "BETA" gives true, "Alpha" false, the logged-out search true and the unfiltered reload
	// false.
	EXPECT_EQ(events, (std::vector<bool>{ false, true, false, true, false }));
}

TEST_F(LoginLists, CloudListFromTheKeptBody) {
	const auto login = Login::instance();
	auto counts = std::vector<int>();
	auto lifetime = rpl::lifetime();
	login->cloudTemplateNumsEvent() | rpl::start_with_next([&](int count) {
		counts.push_back(count);
	}, lifetime);

	// Nothing kept yet: the list stays and the total is asked again.
	login->setCloudTemplateTotal(0);
	EXPECT_EQ(login->getCloudTemplateNums(), 0);
	keep(1, R"({"code":200,"data":{"total":7,"rows":[
		{"templateId":1,"createTime":"2026-01-01 00:00:00","templateName":"One"},
		{"templateId":2,"createTime":"2026-01-01 00:00:00","templateName":"Two"}]}})");
	// A total of 0 makes this call read the kept body again. The 7 is the body's own total, not
	// the number of its rows.
	EXPECT_EQ(login->getCloudTemplateNums(), 7);
	// Both rows have the same second, so "Two" was moved 20 seconds up and now sorts before "One".
	EXPECT_EQ(Names(copy(2)), (std::vector<std::string>{ "Two", "One" }));
	EXPECT_EQ(login->getTemplatesDataSize(2), 2);
	// The event carries the rows in the list, 2, and not the total of 7.
	EXPECT_EQ(counts, (std::vector<int>{ 2 }));

	// A filtered refill leaves the total and the count alone.
	keep(1, R"({"code":200,"data":{"total":1,"rows":[
		{"templateId":3,"createTime":"2026-01-02 00:00:00","templateName":"Three"}]}})");
	login->initCloudTemplates("x", false);
	EXPECT_EQ(login->getCloudTemplateNums(), 7);
	EXPECT_EQ(counts, (std::vector<int>{ 2 }));

	// A body the envelope refuses keeps the list.
	keep(1, R"({"code":500,"msg":"down"})");
	login->initCloudTemplates(QString(), false);
	EXPECT_EQ(Names(copy(2)), (std::vector<std::string>{ "Three" }));

	EXPECT_EQ(_asked.front(), "1  true");

	// Without a token the copy is empty and the next refill empties it.
	Data::CurrentLogin().setToken(QString());
	EXPECT_TRUE(copy(2).empty());
	Data::CurrentLogin().setToken("list-token-5150");
	// The records were only hidden while no token was set; nothing was dropped.
	EXPECT_EQ(copy(2).size(), 1u);
	Data::CurrentLogin().setToken(QString());
	// This time a refill runs without a token, and the records stay away even after the token
	// returns.
	login->initCloudTemplates(QString(), false);
	Data::CurrentLogin().setToken("list-token-5150");
	EXPECT_TRUE(copy(2).empty());
}

TEST_F(LoginLists, PrintAndIndustryListsAndTheirTypeCodes) {
	const auto login = Login::instance();
	keep(2, R"({"code":200,"data":{"rows":[
		{"id":8,"createTime":"2026-01-01 00:00:00","templateName":"Printed"}]}})");
	keep(3, R"({"code":200,"data":{"rows":[
		{"templateId":9,"createTime":"2026-01-01 00:00:00","templateName":"Shop"}]}})");
	login->initPrintTemplates("abc");
	EXPECT_EQ(Names(copy(3)), (std::vector<std::string>{ "Printed" }));
	login->initSceneTemplates("shop");

	// The industry list is copied with 7 and counted with 4.
	EXPECT_EQ(Names(copy(7)), (std::vector<std::string>{ "Shop" }));
	EXPECT_TRUE(copy(4).empty());
	// A code the counting does not know gives 0 and no error, so mixing up 7 and 4 shows only as
	// an empty result.
	EXPECT_EQ(login->getTemplatesDataSize(7), 0);
	EXPECT_EQ(login->getTemplatesDataSize(4), 1);
	EXPECT_EQ(login->getTemplatesDataSize(3), 1);
	// The print list asks for a refresh even with a filter text, while the industry list takes
	// what is kept.
	EXPECT_TRUE(_asked.contains("2 abc true"));
	EXPECT_TRUE(_asked.contains("3 shop false"));

	// Forgetting the user keeps the industry list and drops the kept bodies.
	login->clearCacheData();
	EXPECT_TRUE(Data::CurrentLogin().token().isEmpty());
	EXPECT_EQ(_asked.back(), "clear");
	EXPECT_EQ(Names(copy(7)), (std::vector<std::string>{ "Shop" }));
	// Logged in again first, so that the empty print list below cannot be put down to the missing
	// token.
	Data::CurrentLogin().setToken("list-token-5150");
	EXPECT_TRUE(copy(3).empty());
}

TEST_F(LoginLists, SearchesAskTheBackEnd) {
	auto server = test::LoopbackHttpServer();
	// Points the requests at the loopback server for the length of the test.
	const auto base = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		server.url("/api"));
	// The route handler and the test body both use cloudReply, so it is read and replaced under
	// this lock.
	auto mutex = std::mutex();
	auto cloudReply = QByteArray(R"({"code":200,"data":{"saved":[
		{"templateId":31,"createTime":"2026-02-01 00:00:00","templateName":"Found"}]}})");
	server.route("/api/template/search", [&](const HttpRequest &request) {
		const auto keys = request.queryValue("searchKeys");
		if (keys == "first" || keys == "second") {
			// The first answers last.
			auto result = HttpResponse::Json(R"({"code":200,"data":{"saved":[
				{"templateId":33,"createTime":"2026-02-01 00:00:00","templateName":")"
				+ keys.toUtf8() + R"("}]}})");
			// The delay lets the answer to "second" arrive while "first" is still under way.
			result.delay = (keys == "first") ? test::Scaled(500) : 0;
			return result;
		}
		const auto lock = std::lock_guard(mutex);
		return HttpResponse::Json(cloudReply);
	});
	server.route("/api/printHistory/list", [&](const HttpRequest &) {
		return HttpResponse::Json(R"({"code":200,"data":{"rows":[
			{"id":41,"createTime":"2026-02-01 00:00:00","templateName":"Printed"}]}})");
	});
	server.route("/api/template/listTemplate", [&](const HttpRequest &) {
		return HttpResponse::Json(R"({"code":200,"data":{"rows":[
			{"templateId":51,"createTime":"2026-02-01 00:00:00","typeName":"Food",
			 "templateName":"Jar"}]}})");
	});
	const auto login = Login::instance();

	// Each answer lands after its call, from the event loop.
	auto answered = 0;
	const auto done = [&] { ++answered; };
	login->searchCloudTemplates("jar lid", done);
	login->searchPrintTemplates("jar", done);
	login->searchSceneTemplates("", { 2, "40", "-1", "" }, done);
	// Holds because no event loop has run yet; the callbacks and the new lists come only with the
	// wait below.
	EXPECT_EQ(answered, 0);
	EXPECT_TRUE(copy(2).empty());
	ASSERT_TRUE(test::WaitUntil([&] { return answered == 3; }));
	EXPECT_EQ(Names(copy(2)), (std::vector<std::string>{ "Found" }));
	EXPECT_EQ(Names(copy(3)), (std::vector<std::string>{ "Printed" }));
	EXPECT_EQ(copy(7).begin()->second.typeName, "Food");

	// The three go out together: taken in the order they were asked.
	auto requests = server.requests();
	ASSERT_EQ(requests.size(), 3u);
	// The order of arrival is not fixed, so the requests are told apart by path.
	const auto rank = [](const HttpRequest &request) {
		return (request.path == "/api/template/search")
			? 0
			: (request.path == "/api/printHistory/list")
			? 1
			: 2;
	};
	std::sort(requests.begin(), requests.end(), [&](
			const HttpRequest &a,
			const HttpRequest &b) {
		return rank(a) < rank(b);
	});
	EXPECT_EQ(requests[0].method, "GET");
	EXPECT_EQ(requests[0].queryValue("searchKeys"), "jar lid");
	EXPECT_FALSE(requests[0].queryValue("languageType").isEmpty());
	EXPECT_EQ(requests[0].header("authorization"), "list-token-5150");
	EXPECT_EQ(requests[0].header("content-type"), "application/json");
	EXPECT_TRUE(requests[1].target.contains("pageNum=1&pageSize=30&queryStr=jar"))
		<< requests[1].target.toStdString();
	EXPECT_EQ(requests[1].header("authorization"), "list-token-5150");
	EXPECT_EQ(requests[2].method, "POST");
	// The industry search goes out without the token, unlike the other two.
	EXPECT_FALSE(requests[2].hasHeader("authorization"));
	// Only the tail is compared, as the language number before it depends on the settings. The
	// height of "-1" is missing, as in the body test.
	EXPECT_TRUE(requests[2].body.endsWith(R"("pageSize": 999, "typeId": 2, "width": "40"})"))
		<< requests[2].body.toStdString();

	// A refused reply or a logged-out search keeps the list; the print
	// search empties its list when logged out.
	{
		const auto lock = std::lock_guard(mutex);
		cloudReply = R"({"code":500,"msg":"no"})";
	}
	login->searchCloudTemplates("jar", done);
	ASSERT_TRUE(test::WaitUntil([&] { return answered == 4; }));
	EXPECT_EQ(Names(copy(2)), (std::vector<std::string>{ "Found" }));
	Data::CurrentLogin().setToken(QString());
	login->searchCloudTemplates("jar", done);
	login->searchPrintTemplates("jar", done);
	ASSERT_TRUE(test::WaitUntil([&] { return answered == 6; }));
	// Three requests from the first round and the refused one make 4: a logged-out search calls
	// back without sending anything.
	EXPECT_EQ(server.requests().size(), 4u);

	Data::CurrentLogin().setToken("list-token-5150");
	EXPECT_EQ(Names(copy(2)), (std::vector<std::string>{ "Found" }));
	EXPECT_TRUE(copy(3).empty());

	// An answer that a later search of its kind overtook keeps the list.
	login->searchCloudTemplates("first", done);
	// Waits until the server holds the first request, so that the second search overtakes one that
	// is really on its way.
	ASSERT_TRUE(test::WaitUntil([&] { return server.requests().size() == 5u; }));
	login->searchCloudTemplates("second", done);
	// The overtaken search reports back too, which brings 6 answers to 8.
	ASSERT_TRUE(test::WaitUntil([&] { return answered == 8; }));
	EXPECT_EQ(Names(copy(2)), (std::vector<std::string>{ "second" }));
}

TEST_F(LoginLists, ClearLocalUserDataRemovesRowsAndFiles) {
	addLocal(1, "Local");
	addRecent(1, "Recent", false, 0);
	auto excelRow = Database::Dao::ExcelRecord();
	excelRow.isAutoIncrement = true;
	ASSERT_TRUE(database().insertObject(excelRow, Database::kExcelRecordTable));

	const auto write = [](const QString &path) {
		QDir().mkpath(QFileInfo(path).absolutePath());
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("x");
	};
	const auto &settings = Core::App().settings();
	const auto user = settings.userFolder();
	const auto excel = settings.excelFolder();
	const auto recent = gWorkingDir + "Korvid/File/Stickers/recent";
	// The prefix must keep this spelling, as it is the one the clearing matches.
	write(user + "temlate_77.data");
	write(user + "scene_1.data");
	// Shows that the user folder is cleared by file name and not as a whole.
	write(user + "keep.txt");
	write(excel + "book.xlsx");
	write(excel + ".hidden");
	// The Excel folder loses its own files, hidden ones included, but the clearing does not go
	// down into subfolders.
	QDir().mkpath(excel + "inner");
	write(excel + "inner/deep.xlsx");
	write(recent);

	Login::instance()->clearLocalUserData();
	EXPECT_TRUE(database().getAllObjects<Database::Dao::TemplateRecord>(
		Database::kTemplateRecordTable).empty());
	EXPECT_TRUE(database().getAllObjects<Database::Dao::RecentlyUsed>(
		Database::kRecentlyUsedTable).empty());
	EXPECT_TRUE(database().getAllObjects<Database::Dao::ExcelRecord>(
		Database::kExcelRecordTable).empty());
	EXPECT_FALSE(QFile::exists(user + "temlate_77.data"));
	EXPECT_FALSE(QFile::exists(user + "scene_1.data"));
	EXPECT_TRUE(QFile::exists(user + "keep.txt"));
	EXPECT_FALSE(QFile::exists(excel + "book.xlsx"));
	EXPECT_FALSE(QFile::exists(excel + ".hidden"));
	EXPECT_TRUE(QFile::exists(excel + "inner/deep.xlsx"));
	EXPECT_FALSE(QFile::exists(recent));
	// What the clearing leaves behind is removed by hand, so that nothing stays on disk for later
	// tests.
	QFile::remove(user + "keep.txt");
	QDir(excel + "inner").removeRecursively();
}

} // namespace
