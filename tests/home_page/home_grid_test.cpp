/*
 * Drives the home page's template grid through a fixture: rows go into the local tables,
 * setViewType(1, true) loads them as cards, and the checks read the cards, bottom bar, placeholder
 * and toast. Direct calls on the cards and the right view take the place of user input, and events
 * run where a test asks for it with RunEventsUntil or RunEvents. Deletions of cloud templates go
 * to a loopback server, whose address has to be in the environment variable before they start.
 */
#include "home_fixture.h"

#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "home_page/home_services.h"
#include "network/net_rest_client.h"
#include "support/loopback_http.h"
#include "support/nested_loop_guard.h"
#include "support/system_seams.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

using namespace test::home;
using Grid = Graphics::HomePage::RightView::GridView;

TEST(HomeGrid, ColumnsAndCardSizeByHostWidth) {
	struct Case {
		int host;
		int columns;
		int width;
		int height;
	};
	// The widths fit gaps of 25 between the columns, with the rest divided and rounded down: (1000
	// - 2 * 25) / 3 gives 316 and (1400 - 4 * 25) / 5 gives 260. The heights fit 0.74 of the
	// width, rounded down as well: 316 * 0.74 = 233.84 gives 233. 1028 and 1100 lie on the two
	// sides of the step to a fourth column, and 100 shows three columns kept even for cards 16
	// wide.
	const auto cases = std::vector<Case>{
		{ 700, 3, 216, 159 },
		{ 1000, 3, 316, 233 },
		{ 1028, 3, 326, 241 },
		{ 1100, 4, 256, 189 },
		{ 1400, 5, 260, 192 },
		{ 100, 3, 16, 11 },
	};
	for (const auto &c : cases) {
		const auto result = Grid::ColumnsFor(c.host);
		EXPECT_EQ(result.columns, c.columns) << c.host;
		EXPECT_EQ(result.width, c.width) << c.host;
		EXPECT_EQ(result.height, c.height) << c.host;
	}
}

TEST(HomeGrid, LocalListNewestFirstAndPlaceholders) {
	auto f = Fixture();
	Fixture::AddLocalTemplate("Older", 100);
	Fixture::AddLocalTemplate("Newer", 200);
	f.right()->setViewType(1, true);
	ASSERT_EQ(f.grid()->itemCount(), 2);
	EXPECT_EQ(f.grid()->item(0)->nameText(), "Newer");
	EXPECT_EQ(f.grid()->item(1)->nameText(), "Older");
	EXPECT_FALSE(f.grid()->searchResult());

	// The same type without force keeps the cards on screen.
	const auto first = f.grid()->item(0);
	f.grid()->initData(1, false, QString(), { -1, "-1", "-1", "-1" });
	EXPECT_EQ(f.grid()->item(0), first);

	// An empty search shows the right column's placeholder with kind 0.
	f.grid()->searchTemplate("nothing like it", true);
	EXPECT_TRUE(f.grid()->searchResult());
	EXPECT_FALSE(f.right()->noDataView()->isHidden());
	EXPECT_EQ(f.right()->noDataView()->kind(), 0);
	EXPECT_EQ(f.grid()->itemCount(), 0);

	// A search that finds one switches back to the section.
	f.grid()->searchTemplate("newer", true);
	// The lower-case search text finds "Newer", so case does not count.
	EXPECT_EQ(f.grid()->itemCount(), 1);
	EXPECT_TRUE(f.right()->noDataView()->isHidden());
	EXPECT_FALSE(f.grid()->isHidden());

	// The grid learns of the emptied tables through reloadData. The kind is then 2, the empty
	// local list, and not the 0 of a search without a hit.
	Fixture::ClearTables();
	f.grid()->reloadData();
	EXPECT_EQ(f.right()->noDataView()->kind(), 2);
	EXPECT_EQ(
		f.right()->noDataView()->text(),
		"No local templates saved yet");
}

TEST(HomeGrid, NoResultTexts) {
	// The filter holds category id, width, height and category name in that order. A size of "-1"
	// gives 无 (none), while empty sizes leave a bare x; blanks around a value are cut, so " 40 "
	// and "30" become 40x30. A null and an empty search text both read as 无.
	EXPECT_EQ(
		Grid::NoResultText(QString(), { -1, "-1", "-1", "-1" }),
		QString::fromUtf8("搜索模板无结果，搜索内容：无，分类：-1，尺寸：无。"));
	EXPECT_EQ(
		Grid::NoResultText("tag", { -1, "", "", "All" }),
		QString::fromUtf8("搜索模板无结果，搜索内容：tag，分类：All，尺寸：x。"));
	EXPECT_EQ(
		Grid::NoResultText("", { 3, " 40 ", "30", " Food " }),
		QString::fromUtf8(
			"搜索模板无结果，搜索内容：无，分类：Food，尺寸：40x30。"));
}

TEST(HomeGrid, FirstTickShowsTheBarAndEveryBox) {
	auto f = Fixture();
	Fixture::AddLocalTemplate("A", 100);
	Fixture::AddLocalTemplate("B", 200);
	Fixture::AddLocalTemplate("C", 300);
	f.right()->setViewType(1, true);
	ASSERT_EQ(f.grid()->itemCount(), 3);
	const auto card = f.grid()->item(1);
	// checkBtnClicked works from the state the box already has, so the box is set first and the
	// handler called after it, for ticking and for unticking.
	card->checkBox()->setChecked(true);
	card->checkBtnClicked();
	EXPECT_TRUE(card->isChecked());
	EXPECT_EQ(f.right()->selectedCount(), 1);
	EXPECT_FALSE(f.right()->bottomView()->isHidden());
	EXPECT_EQ(f.right()->bottomView()->countText(), "1 items selected");
	for (auto i = 0; i != 3; ++i) {
		EXPECT_FALSE(f.grid()->item(i)->checkBox()->isHidden()) << i;
	}
	card->checkBox()->setChecked(false);
	card->checkBtnClicked();
	EXPECT_EQ(f.right()->selectedCount(), 0);
	EXPECT_TRUE(f.right()->bottomView()->isHidden());
}

TEST(HomeGrid, SelectAllSkipsOpenCards) {
	auto f = Fixture();
	Fixture::AddLocalTemplate("A", 100);
	Fixture::AddLocalTemplate("B", 200);
	Fixture::AddLocalTemplate("C", 300);
	f.right()->setViewType(1, true);
	ASSERT_EQ(f.grid()->itemCount(), 3);
	// An opened card is left out of the selection. Two of three cards are then ticked, and as 2 is
	// less than 3 the select-all box stays clear although selectAllChanged(true) was just called.
	f.grid()->item(0)->setOpened(true);
	f.right()->selectAllChanged(true);
	EXPECT_EQ(f.right()->selectedCount(), 2);
	EXPECT_FALSE(f.grid()->item(0)->isChecked());
	EXPECT_TRUE(f.grid()->item(1)->isChecked());
	EXPECT_TRUE(f.grid()->item(2)->isChecked());
	EXPECT_FALSE(f.right()->bottomView()->selectAllBox()->isChecked());
	f.right()->selectAllChanged(false);
	EXPECT_EQ(f.right()->selectedCount(), 0);
	EXPECT_FALSE(f.grid()->item(1)->isChecked());
}

TEST(HomeGrid, BatchDeletionSaysSoOnceAndReloadsTwice) {
	auto f = Fixture();
	Fixture::AddLocalTemplate("A", 100);
	Fixture::AddLocalTemplate("B", 200);
	Fixture::AddLocalTemplate("C", 300);
	Fixture::AddLocalTemplate("D", 400);
	f.right()->setViewType(1, true);
	ASSERT_EQ(f.grid()->itemCount(), 4);
	// Newest first puts the cards as D, C, B, A, so indexes 0 and 2 choose D and B, and C and A
	// have to be left at the end.
	f.grid()->item(0)->checkBox()->setChecked(true);
	f.grid()->item(0)->checkBtnClicked();
	f.grid()->item(2)->checkBox()->setChecked(true);
	f.grid()->item(2)->checkBtnClicked();
	ASSERT_EQ(f.right()->selectedCount(), 2);
	const auto before = f.grid()->item(0);
	f.right()->deleteSelected(false);
	// Taken before any event runs: the second reload is on a timer.
	const auto afterFirst = QPointer<Grid::TemplateItem>(f.grid()->item(0));
	EXPECT_EQ(f.toast(), "Operation Succeeded");
	EXPECT_EQ(f.right()->selectedCount(), 0);
	EXPECT_NE(afterFirst.data(), before);
	// The second reload replaces the cards again.
	RunEventsUntil([&] { return afterFirst.isNull(); });
	EXPECT_TRUE(afterFirst.isNull());
	ASSERT_EQ(f.grid()->itemCount(), 2);
	EXPECT_EQ(f.grid()->item(0)->nameText(), "C");
	EXPECT_EQ(f.grid()->item(1)->nameText(), "A");
}

TEST(HomeGrid, BatchDeletionWithAFailureSaysSo) {
	// The order of these locals matters, as destruction runs backwards: the fixture goes first,
	// then the scoped variable, and the server last.
	auto server = test::LoopbackHttpServer();
	auto variable = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		server.origin().toUtf8());
	server.route("/savedTemplate/delete", [](const test::HttpRequest &) {
		return test::HttpResponse::Json("{\"code\":500,\"msg\":\"no\"}");
	});
	auto f = Fixture();
	const auto local = Fixture::AddLocalTemplate("Local", 100);
	f.right()->setViewType(1, true);
	auto list = Data::Login::TemplateList();
	auto cloud = Data::Login::TemplateRecord();
	cloud.id = cloud.templateId = 77;
	cloud.type = 2;
	cloud.isCloud = true;
	cloud.templateName = "Cloud";
	auto mine = Data::Login::TemplateRecord();
	// The local record carries the id that AddLocalTemplate returned, so that its deletion hits
	// the stored row.
	mine.id = mine.templateId = local;
	mine.type = 1;
	mine.templateName = "Local";
	list.emplace(2u, cloud);
	list.emplace(1u, mine);
	f.grid()->addItems(list);
	ASSERT_EQ(f.grid()->itemCount(), 2);
	for (auto i = 0; i != 2; ++i) {
		f.grid()->item(i)->checkBox()->setChecked(true);
		f.grid()->item(i)->checkBtnClicked();
	}
	f.right()->deleteSelected(false);
	// The cloud deletion's answer comes later.
	RunEventsUntil([&] { return !f.toast().isEmpty(); });
	EXPECT_EQ(server.count("/savedTemplate/delete"), 1);
	EXPECT_EQ(f.toast(), "Operation Faile");
	// The local one went all the same.
	EXPECT_EQ(f.grid()->itemCount(), 0);
	test::FlushEvents();
}

// Each cloud deletion's answer comes later, without holding the window; a
// reload meanwhile (as the logout after an expired token does) replaces
// the cards, and every chosen template is still asked for.
TEST(HomeGrid, BatchDeletionOutlivesAReloadDuringItsWait) {
	auto server = test::LoopbackHttpServer();
	auto variable = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		server.origin().toUtf8());
	server.route("/savedTemplate/delete", [](const test::HttpRequest &) {
		auto response = test::HttpResponse::Json("{\"code\":200,\"msg\":\"ok\"}");
		// The delay leaves room for the reload below to fall between a request and its answer.
		response.delay = 100;
		return response;
	});
	auto f = Fixture();
	for (const auto name : { "L1", "L2", "L3" }) {
		Fixture::AddLocalTemplate(name, 100);
	}
	f.right()->setViewType(1, true);
	auto list = Data::Login::TemplateList();
	for (auto id = 71; id != 74; ++id) {
		auto cloud = Data::Login::TemplateRecord();
		cloud.id = cloud.templateId = id;
		cloud.type = 2;
		cloud.isCloud = true;
		cloud.templateName = "Cloud " + std::to_string(id);
		list.emplace(unsigned(id), cloud);
	}
	f.grid()->addItems(list);
	ASSERT_EQ(f.grid()->itemCount(), 3);
	for (auto i = 0; i != 3; ++i) {
		f.grid()->item(i)->checkBox()->setChecked(true);
		f.grid()->item(i)->checkBtnClicked();
	}
	// Read before and after the call: an equal count, together with no pass of a nested event
	// loop, shows that deleteSelected returned without waiting on the GUI thread.
	const auto waits = Net::RestClient::GuiThreadWaits();
	{
		auto guard = test::NestedLoopGuard();
		f.right()->deleteSelected(false);
		EXPECT_EQ(guard.passes(), 0);
	}
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	EXPECT_TRUE(f.toast().isEmpty());
	// Reloading after the first request has arrived makes sure the batch is under way. Its cards
	// are then replaced, so the remaining requests must come from what the batch noted itself, not
	// from the cards.
	RunEventsUntil([&] { return server.count("/savedTemplate/delete") >= 1; });
	f.grid()->reloadData();
	RunEventsUntil([&] { return !f.toast().isEmpty(); });
	EXPECT_EQ(server.count("/savedTemplate/delete"), 3);
	EXPECT_EQ(f.toast(), "Operation Succeeded");
	RunEvents(300);
	EXPECT_EQ(f.grid()->itemCount(), 3);
}

TEST(HomeGrid, PreviewsLoadOneCardAtATime) {
	auto f = Fixture();
	const auto folder = QDir(Dialog::CurrentSettings().userFolder());
	QDir().mkpath(folder.path());
	const auto path = folder.filePath("preview_test.png");
	auto image = QImage(400, 200, QImage::Format_RGB32);
	image.fill(Qt::red);
	ASSERT_TRUE(image.save(path));
	Fixture::AddLocalTemplate("A", 100, path);
	Fixture::AddLocalTemplate("B", 200, path);
	f.right()->setViewType(1, true);
	ASSERT_EQ(f.grid()->itemCount(), 2);
	EXPECT_TRUE(f.grid()->item(0)->previewPath().isEmpty());
	// A call moves on by one card, here index 0 and then index 1. The path is set at once, whereas
	// the picture follows later, which is why the test waits on previewPending before it reads the
	// picture.
	f.grid()->asynLoadBg();
	EXPECT_EQ(f.grid()->item(0)->previewPath(), path);
	EXPECT_TRUE(f.grid()->item(1)->previewPath().isEmpty());
	f.grid()->asynLoadBg();
	EXPECT_EQ(f.grid()->item(1)->previewPath(), path);
	// Decoded off the GUI thread.
	RunEventsUntil([&] { return !f.grid()->item(1)->previewPending(); });
	EXPECT_FALSE(f.grid()->item(1)->previewPending());
	const auto preview = f.grid()->item(1)->preview();
	// Scaled sizes are whole pixels, so the ratio of the 400 by 200 picture may be slightly off 2:
	// a size of 216 by 107 gives 2.019, still within 0.05.
	ASSERT_FALSE(preview.isNull());
	// Kept in its proportions inside the picture area.
	EXPECT_NEAR(
		double(preview.width()) / preview.height(),
		2.0,
		0.05);
	QFile::remove(path);
}

} // namespace

namespace {

TEST(HomeGrid, CategoryBarFollowsTheCatalogue) {
	// Set before the fixture is built and cleared after the inner block has destroyed it, so the
	// page has these two categories for its whole life.
	Graphics::SetHomeServices({
		.industryCategories = [] {
			return std::vector<std::pair<int, QString>>{
				{ 3, "Food" },
				{ 5, "Retail" },
			};
		},
	});
	{
		auto f = Fixture();
		f.grid()->setType(7);
		ASSERT_EQ(f.grid()->categoryButtons(), 3);
		// Collects the texts of all checked buttons, so one that stayed checked beside the new one
		// would fail the comparison.
		const auto checked = [&] {
			auto result = QStringList();
			for (const auto child : f.grid()->findChildren<QWidget*>()) {
				const auto button = dynamic_cast<Ui::PushButton*>(child);
				if (button && button->isChecked()) {
					result.push_back(button->text());
				}
			}
			return result;
		};
		EXPECT_EQ(checked(), QStringList{ "All" });

		f.grid()->btnPressed(5, false);
		EXPECT_EQ(checked(), QStringList{ "Retail" });
		// The category pressed in the grid is read back from the header's filter; both sizes stay
		// at "-1", as none was chosen.
		const auto filter = f.right()->header(4)->getSceneTemplateParm();
		EXPECT_EQ(std::get<0>(filter), 5);
		EXPECT_EQ(std::get<1>(filter), "-1");
		EXPECT_EQ(std::get<2>(filter), "-1");
		EXPECT_EQ(std::get<3>(filter), "Retail");

		// A second press waits for the load the first one started.
		f.grid()->btnPressed(3, false);
		EXPECT_EQ(f.grid()->categoryId(), 5);
		f.grid()->initData(0, true, QString(), { -1, "-1", "-1", "-1" });
		f.grid()->btnPressed(-1, false);
		EXPECT_EQ(checked(), QStringList{ "All" });
		EXPECT_EQ(f.grid()->categoryId(), -1);
		EXPECT_EQ(f.grid()->categoryName(), "All");
	}
	Graphics::SetHomeServices({});
}

} // namespace
