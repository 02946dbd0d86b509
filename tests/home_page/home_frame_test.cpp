/*
 * Checks the home page frame: progress overlay, guide check, toasts for login and save results,
 * navigation layout, survey entry and hover bubble. Most tests build a Fixture, call the page's
 * methods directly with a code or event, and read the widgets afterwards. Settings and local
 * tables outlive a single test, so tests that change settings put them back, and rows are cleared
 * where a leftover could change a result.
 */
#include "home_fixture.h"

#include "Graphics/graphics_refresh.h"
#include "core/core_settings.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/dialog_hooks.h"
#include "home_page/home_page_adapter.h"
#include "home_page/home_services.h"
#include "lang/lang_instance.h"
#include "ui/widgets/icon_button.h"
#include "support/settle.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace test::home;
using RightView = Graphics::HomePage::RightView;

TEST(HomeFrame, OverlayClosesOnTheNinthTickAfterTheLastStart) {
	auto f = Fixture();
	const auto page = f.page();
	page->startProgress();
	ASSERT_TRUE(page->progressShown());
	// Ticks are made by hand. Had the second start not reset these five, the overlay would close
	// on the fourth tick of the next loop, as 5 + 4 = 9.
	for (auto i = 0; i != 5; ++i) {
		page->checkProgress();
	}
	// A second start only restarts the count.
	page->startProgress();
	EXPECT_EQ(page->progressTicks(), 0);
	for (auto i = 0; i != 8; ++i) {
		page->checkProgress();
		EXPECT_TRUE(page->progressShown()) << "tick " << (i + 1);
	}
	page->checkProgress();
	EXPECT_FALSE(page->progressShown());

	// A stop of a hidden overlay only stops the timer.
	page->stopProgress();
	EXPECT_FALSE(page->progressShown());
	page->startProgress();
	page->stopProgress();
	EXPECT_FALSE(page->progressShown());
}

// A row with the user's own id counts whether cloud or local, while a row with user id 0 counts
// only when local. Here -1 stands for nobody logged in.
TEST(HomeFrame, GuideCheckAsksForOwnOrAnonymousRecentRows) {
	struct Case {
		const char *name;
		int rowUser;
		bool rowCloud;
		int userId;
		bool expected;
	};
	const auto cases = std::vector<Case>{
		{ "own row", 5, true, 5, true },
		{ "anonymous local row", 0, false, 5, true },
		{ "anonymous cloud row", 0, true, 5, false },
		{ "another user's row", 6, false, 5, false },
		{ "nobody logged in, anonymous local", -1, false, -1, true },
		{ "nobody logged in, someone's row", 7, false, -1, false },
	};
	for (const auto &c : cases) {
		// A row left from the case before could turn an expected false into true.
		Fixture::ClearTables();
		Fixture::AddRecent("A", 1, 100, c.rowUser, c.rowCloud);
		EXPECT_EQ(Graphics::HomePage::HasRecentTemplates(c.userId), c.expected)
			<< c.name;
	}
	Fixture::ClearTables();
}

TEST(HomeFrame, GuideCheckRunsOnceAndMarksKnownUsers) {
	auto f = Fixture();
	auto &settings = Dialog::CurrentSettings();
	// One anonymous local row is enough to make the user a known one.
	Fixture::AddRecent("A", 1, 100, 0, false);
	settings.setHomePageGuideState(0);
	settings.setUsagePolicyState(0);
	f.page()->startHomePageGuide();
	// The check ends through events, and none are run here, so it is still under way.
	ASSERT_TRUE(f.page()->guideRunning());
	// Showing the page meanwhile starts no second check.
	f.page()->startHomePageGuide();
	// The database must take a write while the check is running; a failed insert would return 0.
	ASSERT_TRUE(test::home::Fixture::AddRecent("B", 2, 101) > 0);
	RunEventsUntil([&] { return !f.page()->guideRunning(); });
	EXPECT_FALSE(f.page()->guideRunning());
	// The state moved from 0 to 1 because a recent row was found.
	EXPECT_EQ(settings.homePageGuideState(), 1);

	// Browse-only mode starts no check at all.
	settings.setHomePageGuideState(0);
	settings.setUsagePolicyState(1);
	f.page()->startHomePageGuide();
	EXPECT_FALSE(f.page()->guideRunning());
	// The settings object is shared with the other tests, so the values the fixture expects are
	// restored.
	settings.setUsagePolicyState(0);
	settings.setHomePageGuideState(1);
}

TEST(HomeFrame, LoginCodesGiveTheirToastsAndLooks) {
	struct Case {
		int code;
		QString toast;
	};
	// An empty string means that no toast may appear. The last three have no message of their own
	// and get the general one; 103 sits right next to the silent 102.
	const auto cases = std::vector<Case>{
		{ 0, "Login Successful" },
		{ 1, QString() },
		{ 7, "Account cancelled" },
		{ 8, "Logged out" },
		{ 11, "Operation Faile" },
		{ 102, QString() },
		{ 40203, QString() },
		{ 40205, QString() },
		{ 2, "Operation Failed" },
		{ -3, "Operation Failed" },
		{ 103, "Operation Failed" },
	};
	auto f = Fixture();
	for (const auto &c : cases) {
		// Otherwise the toast of the previous code would still be found when a silent one is
		// checked.
		f.hideToasts();
		f.right()->loginStateChanged(c.code);
		EXPECT_EQ(f.toast(), c.toast) << c.code;
	}
}

TEST(HomeFrame, LogoutHidesTheConfigurationButtonAccountEndKeepsIt) {
	auto f = Fixture();
	const auto left = f.page()->leftView();
	// The button has to be visible first, or its hiding at logout would prove nothing.
	left->setManageBtnView(true);
	// Code 7 comes before code 8, because after the logout the button is hidden and could no
	// longer show that 7 keeps it.
	f.right()->loginStateChanged(7);
	EXPECT_FALSE(left->button(5)->isHidden());
	const auto cloudTab = f.right()->header(1)->tab(1);
	EXPECT_EQ(cloudTab->text(), "Cloud templates");
	f.right()->loginStateChanged(8);
	EXPECT_TRUE(left->button(5)->isHidden());
	EXPECT_FALSE(f.right()->topView()->loginView()->isHidden());
}

TEST(HomeFrame, SaveResultsShowTheirToasts) {
	struct Case {
		int kind;
		int code;
		QString toast;
	};
	// The toast depends on kind and code together: code 0 reads differently for 10 and 11, and 12
	// shows none. The limit code 41116 reads the same for both.
	const auto cases = std::vector<Case>{
		{ 10, 0, Lang::details::Current(lng_saved_success) },
		{ 10, 41116, "Cloud templates limited to 50 entries!" },
		{ 10, 2, "Upload Successful!" },
		{ 10, 1, "Save Failed" },
		{ 11, 0, "Operation Succeeded" },
		{ 11, 41116, "Cloud templates limited to 50 entries!" },
		{ 11, 5, "Operation Faile" },
		{ 12, 0, QString() },
	};
	auto f = Fixture();
	for (const auto &c : cases) {
		f.hideToasts();
		// The overlay is opened anew for each case, so finding it closed shows that saveResult
		// ended it, after failures as well.
		f.page()->startProgress();
		f.right()->saveResult(c.kind, c.code, 0, 0);
		EXPECT_EQ(f.toast(), c.toast) << c.kind << " " << c.code;
		EXPECT_FALSE(f.page()->progressShown());
	}
}

TEST(HomeFrame, CloudSaveUpdatesOnlyTheRecentRowWithTheEventsId) {
	auto f = Fixture();
	const auto row = Fixture::AddRecent("Doc", 3, 100, 0, true);
	const auto other = Fixture::AddRecent("Other", 4, 101, 0, true);
	// The third argument is the id of the recent row and the fourth the template id to store
	// there: "Doc" goes from 3 to 77.
	f.right()->saveResult(10, 0, row, 77);
	const auto database = Database::Database::instance()->database();
	using Orm::Column;
	const auto updated = database->getFirstObject<Database::Dao::RecentlyUsed>(
		Database::kRecentlyUsedTable,
		Column("id") == row);
	const auto untouched = database->getFirstObject<Database::Dao::RecentlyUsed>(
		Database::kRecentlyUsedTable,
		Column("id") == other);
	ASSERT_TRUE(updated && untouched);
	EXPECT_EQ(updated->templateId, 77u);
	EXPECT_EQ(untouched->templateId, 4u);

	// A failed save or a missing id changes nothing.
	f.right()->saveResult(10, 1, other, 88);
	f.right()->saveResult(10, 0, other, 0);
	const auto again = database->getFirstObject<Database::Dao::RecentlyUsed>(
		Database::kRecentlyUsedTable,
		Column("id") == other);
	EXPECT_EQ(again->templateId, 4u);
}

TEST(HomeFrame, RefreshStreamReloadsTheGrid) {
	auto f = Fixture();
	EXPECT_EQ(f.grid()->itemCount(), 0);
	Fixture::AddRecent("Fresh", 1, 100);
	Graphics::setRefreshDataEvent();
	// No events are run in between, so the reload has to happen inside the call that announces the
	// change.
	EXPECT_EQ(f.grid()->itemCount(), 1);
}

TEST(HomeFrame, NarrowColumnWrapsTheNavigationCards) {
	auto wide = Fixture(QSize(1400, 900));
	const auto navigation = wide.right()->naviView();
	// The height with both cards side by side is the measure for the wrapped layouts below.
	const auto oneRow = navigation->height();
	const auto first = navigation->card(0)->geometry();
	const auto second = navigation->card(1)->geometry();
	EXPECT_EQ(first.top(), second.top());

	// Wrapped, both cards stay whole and the section header below them
	// starts under the second one.
	for (const auto size : { QSize(700, 900), QSize(820, 560) }) {
		auto narrow = Fixture(size);
		test::Settle(narrow.page()->window());
		const auto right = narrow.right();
		const auto n = right->naviView();
		EXPECT_GT(n->card(1)->geometry().top(), n->card(0)->geometry().top());
		EXPECT_GT(n->height(), oneRow);
		for (const auto index : { 0, 1 }) {
			const auto card = n->card(index);
			EXPECT_TRUE(n->rect().contains(card->geometry())) << index;
			// A card's geometry is relative to the navigation view, so its corner is mapped into
			// the right view before the two are compared.
			const auto inRight = QRect(
				card->mapTo(right, QPoint()),
				card->size());
			EXPECT_TRUE(right->rect().contains(inRight)) << index;
			EXPECT_LE(
				inRight.bottom(),
				right->headerStack()->geometry().top()) << size.width();
		}
	}
}

TEST(HomeFrame, AdapterDrivesThePage) {
	auto parent = QWidget();
	parent.resize(1200, 800);
	const auto adapter = Graphics::CreateMainHomePage(&parent);
	const auto page = Graphics::PageOf(adapter.get());
	// Stops the test here, since the page is dereferenced below.
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(adapter->widget(), page);
	// The page already exists at this point, so the new row shows up only through reloadData.
	Fixture::ClearTables();
	Fixture::AddRecent("One", 1, 100);
	adapter->reloadData();
	EXPECT_EQ(page->rightView()->gridView()->itemCount(), 1);
	adapter->updatePrinterIndicator();
	Fixture::ClearTables();
}

} // namespace

namespace {

using Left = Graphics::HomePage::LeftView;

// The "?version=" ending is dropped before the link is judged, while an earlier query such as
// "?id=4" stays. If nothing is left, or the scheme is not https, the result is empty.
TEST(HomeFrame, SurveyLinksOpenOnlyOverHttps) {
	const auto cases = std::vector<std::pair<QString, QString>>{
		{ "https://survey.example/s?id=4?version=1.9.0",
			"https://survey.example/s?id=4" },
		{ "https://survey.example/s", "https://survey.example/s" },
		{ "?version=1.9.0", QString() },
		{ "http://survey.example/s", QString() },
		{ "javascript:alert(1)", QString() },
		{ "file:///etc/passwd", QString() },
		{ "", QString() },
	};
	for (const auto &[stored, opened] : cases) {
		EXPECT_EQ(Left::SurveyLink(stored), opened) << stored.toStdString();
	}
}

TEST(HomeFrame, SurveyEntryNeedsALinkAndThreePrintRuns) {
	auto f = Fixture();
	auto &settings = Dialog::CurrentSettings();
	settings.setSurveyAvailable(true);
	settings.setSurveyEntryClosed(false);
	settings.setSurveyUrl("https://survey.example/s");
	const auto left = f.page()->leftView();
	// The first element names the pair type, which lets the second be written as a plain brace
	// list.
	for (const auto &[count, shown] : { std::pair{ 2, false }, { 3, true } }) {
		settings.setPrintCount(count);
		// The entry follows the settings only when this is called, so it comes after each change.
		left->researchView();
		EXPECT_EQ(!left->surveyEntry()->isHidden(), shown) << count;
	}
	// The print count is still 3 and the link still set, so closing the entry alone must hide it.
	settings.setSurveyEntryClosed(true);
	left->researchView();
	EXPECT_TRUE(left->surveyEntry()->isHidden());
	settings.setSurveyAvailable(false);
	settings.setSurveyEntryClosed(false);
	settings.setSurveyUrl(QString());
	settings.setPrintCount(0);
}

} // namespace

namespace {

TEST(HomeFrame, AppCardHoverShowsTheCodeBubbleAboveIt) {
	auto f = Fixture();
	const auto left = f.page()->leftView();
	const auto bubble = left->codeView();
	EXPECT_TRUE(bubble->isHidden());
	auto enter = QEvent(QEvent::Enter);
	auto leave = QEvent(QEvent::Leave);
	// Hover is simulated by sending the events straight to the card, independent of where the
	// mouse pointer is.
	QApplication::sendEvent(left->appView(), &enter);
	EXPECT_FALSE(bubble->isHidden());
	// QRect::bottom() is the last row inside the rectangle: with top 100 and height 50 it is 149.
	// Adding 1 gives the edge, so the bubble ends exactly where the card begins.
	EXPECT_EQ(bubble->geometry().bottom() + 1, left->appView()->y());
	QApplication::sendEvent(left->appView(), &leave);
	EXPECT_TRUE(bubble->isHidden());
}

} // namespace
