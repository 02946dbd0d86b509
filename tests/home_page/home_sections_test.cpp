/*
 * Checks the right side of the home page: which parts a view type shows, what headers, bars and
 * placeholders say, and how the industry templates behave when the back end fails. Tests call the
 * page's methods and read the widgets back; where answers or deletions come later, they run events
 * until a condition holds. The catalogue, home services, card hooks and login are shared state, so
 * a test sets them before the step that reads them and puts them back afterwards. The industry
 * section, type 7, reports in the grid's own placeholder, the local and cloud lists in the right
 * view's.
 */
#include "home_fixture.h"

#include "dialogs/dialog_hooks.h"
#include "home_page/home_delete_box.h"
#include "home_page/home_services.h"
#include "home_page/template_card_hooks.h"
#include "network/label_list_task.h"
#include "support/loopback_http.h"
#include "support/fake_backend/fake_backend.h"
#include "support/system_seams.h"
#include "support/replies_settled.h"
#include "support/settle.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/abstract_button.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/checkbox.h"
#include "styles/style_Graphics.h"
#include "ui/widgets/label.h"
#include "ui/widgets/tooltip_widget.h"
#include "widgets_extra/search_line_edit.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidgetAction>

#include <gtest/gtest.h>

namespace {

using namespace test::home;
using RightView = Graphics::HomePage::RightView;

TEST(HomeSections, ViewTypesShowTheirParts) {
	struct Case {
		int type;
		int held;
		int stack;
		bool headers;
		bool top;
		bool grid;
		bool placeholder;
		bool feedback;
		bool manage;
	};
	// type is what is asked for and held what viewType() then returns. Types 1 and 2 share header
	// page 1, as the two tabs of one header. A stack of -1 means the page index is not checked, as
	// for type 6, where the header is hidden. No row expects the placeholder, as these switches
	// are made without force.
	const auto cases = std::vector<Case>{
		{ -1, -1, 0, true, true, true, false, false, false },
		{ 0, 0, 0, true, true, true, false, false, false },
		{ 1, 1, 1, true, true, true, false, false, false },
		{ 2, 2, 1, true, true, true, false, false, false },
		{ 3, 3, 2, true, true, true, false, false, false },
		{ 4, 4, 3, false, false, false, false, true, false },
		{ 6, 6, -1, false, false, false, false, false, true },
		{ 7, 7, 4, true, true, true, false, false, false },
	};
	// The configuration page loads its list from here.
	auto backEnd = test::FakeBackEnd();
	const auto base = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		backEnd.baseUrl().toUtf8());
	auto f = Fixture();
	const auto right = f.right();
	// One view goes through the rows in turn, so a row also proves that the parts of the one
	// before were put away: after 4, type 6 has to hide the feedback page, and 7 brings back
	// header, top bar and grid.
	for (const auto &c : cases) {
		right->setViewType(c.type, false);
		EXPECT_EQ(right->viewType(), c.held) << c.type;
		if (c.stack >= 0) {
			EXPECT_EQ(right->headerStack()->currentIndex(), c.stack) << c.type;
		}
		EXPECT_EQ(!right->headerStack()->isHidden(), c.headers) << c.type;
		EXPECT_EQ(!right->topView()->isHidden(), c.top) << c.type;
		EXPECT_EQ(!right->gridView()->isHidden(), c.grid) << c.type;
		EXPECT_EQ(!right->noDataView()->isHidden(), c.placeholder) << c.type;
		EXPECT_EQ(!right->feedbackPage()->isHidden(), c.feedback) << c.type;
		EXPECT_EQ(!right->managePage()->isHidden(), c.manage) << c.type;
	}
	// 5 keeps the header and shows the placeholder under the base type.
	right->setViewType(3, false);
	right->setViewType(5, false);
	EXPECT_EQ(right->viewType(), 3);
	EXPECT_EQ(right->headerStack()->currentIndex(), 2);
	EXPECT_FALSE(right->noDataView()->isHidden());
	EXPECT_TRUE(right->gridView()->isHidden());
}

TEST(HomeSections, SecondTabLoadsTheCloudList) {
	auto f = Fixture();
	const auto header = f.right()->header(1);
	f.right()->setViewType(1, false);
	header->tabPressed(1);
	EXPECT_EQ(header->currentTab(), 1);
	EXPECT_EQ(f.right()->viewType(), 2);
	// The header remembers its tab, so asking for type 1 while the second tab is current leads to
	// type 2, in the view as in the grid.
	f.right()->setViewType(1, true);
	EXPECT_EQ(f.right()->viewType(), 2);
	EXPECT_EQ(f.grid()->currentType(), 2);
	// Without a login the cloud list is empty: the log-in placeholder.
	EXPECT_EQ(f.right()->noDataView()->kind(), 3);
	EXPECT_EQ(f.right()->noDataView()->text(), "Login to view saved cloud templates");
	EXPECT_FALSE(f.right()->noDataView()->loginButton()->isHidden());
	// A press on the current tab does nothing.
	header->tabPressed(1);
	EXPECT_EQ(header->currentTab(), 1);
}

TEST(HomeSections, CloudTabCountsTemplates) {
	auto f = Fixture();
	const auto header = f.right()->header(1);
	// The count is shown against a limit of 50, and zero drops the brackets altogether instead of
	// showing (0/50).
	header->setCloudTemplateNum(12);
	EXPECT_EQ(header->tab(1)->text(), "Cloud templates(12/50)");
	header->setCloudTemplateNum(0);
	EXPECT_EQ(header->tab(1)->text(), "Cloud templates");
	// A single-tab header has no count.
	f.right()->header(0)->setCloudTemplateNum(5);
	EXPECT_EQ(f.right()->header(0)->tab(0)->text(), "Recent");
}

TEST(HomeSections, PlaceholderKinds) {
	struct Case {
		int kind;
		QString text;
		bool login;
		bool feedback;
	};
	const auto cases = std::vector<Case>{
		{ 0, "No records yet", false, false },
		{ 1, "No records yet", false, false },
		{ 2, "No local templates saved yet", false, false },
		{ 3, "Login to view saved cloud templates", true, false },
		{ 4, "Login to view print history", true, false },
		{ 8, "No results found.", false, true },
	};
	auto f = Fixture();
	const auto view = f.right()->noDataView();
	for (const auto &c : cases) {
		view->setLabelTxt(c.kind);
		EXPECT_EQ(view->text(), c.text) << c.kind;
		EXPECT_EQ(!view->loginButton()->isHidden(), c.login) << c.kind;
		EXPECT_EQ(!view->feedbackButton()->isHidden(), c.feedback) << c.kind;
		EXPECT_EQ(!view->hint()->isHidden(), c.feedback) << c.kind;
	}
	// A login changes the text of kind 3 and takes its button away, without another setLabelTxt.
	// Kind 2 does not depend on the login and keeps its text.
	view->setLabelTxt(3);
	view->setLoginState(true);
	EXPECT_EQ(view->text(), "No cloud templates saved yet");
	EXPECT_TRUE(view->loginButton()->isHidden());
	view->setLabelTxt(2);
	view->setLoginState(false);
	EXPECT_EQ(view->text(), "No local templates saved yet");
}

TEST(HomeSections, NameMasking) {
	using Top = RightView::topRightView;
	struct Case {
		QString phone;
		QString email;
		QString nickname;
		QString shown;
	};
	// Phone goes before email, and email before nickname. A phone keeps its first three and last
	// four digits, 13812345678 giving 138****5678; 12345 is too short for a tail and gives
	// 123****, and 123 is shown as it is. An email is cut at its last @, so an earlier one stays
	// in the name, and a text without an @ is shown whole.
	const auto cases = std::vector<Case>{
		{ "", "ana@mail@example.com", "Nick", "ana@mail" },
		{ "13812345678", "ana@example.com", "Nick", "138****5678" },
		{ "123", "", "Nick", "123" },
		{ "12345", "", "", "123****" },
		{ "", "", "Nick", "Nick" },
		{ "", "plain", "", "plain" },
	};
	for (const auto &c : cases) {
		auto user = Data::Login::UserInfo();
		user.phone = c.phone;
		user.email = c.email;
		user.nickname = c.nickname;
		EXPECT_EQ(Top::DisplayName(user), c.shown) << c.phone.toStdString();
	}
}

TEST(HomeSections, ClearingTheSearchFiresNoSearch) {
	auto f = Fixture();
	Fixture::AddLocalTemplate("Alpha", 100);
	f.right()->setViewType(1, true);
	ASSERT_EQ(f.grid()->itemCount(), 1);
	const auto top = f.right()->topView();
	// "zzz" matches nothing, so a search for it would have emptied the grid; the count of 1 at the
	// end shows that none ran.
	top->searchEdit()->setText("zzz");
	top->clearSearchStr();
	EXPECT_TRUE(top->getSearchStr().isEmpty());
	EXPECT_EQ(f.grid()->itemCount(), 1);
}

TEST(HomeSections, BottomBarCountsAndChecksSelectAll) {
	auto f = Fixture();
	const auto bar = f.right()->bottomView();
	// The arguments are the selected and the total number, and the box is checked when they are
	// equal. The step from 3 back to 1 shows that it is cleared again and not just set once.
	bar->setNumber(2, 3);
	EXPECT_EQ(bar->countText(), "2 items selected");
	EXPECT_FALSE(bar->selectAllBox()->isChecked());
	bar->setNumber(3, 3);
	EXPECT_TRUE(bar->selectAllBox()->isChecked());
	bar->setNumber(1, 3);
	EXPECT_FALSE(bar->selectAllBox()->isChecked());
}

TEST(HomeSections, ClosedNoticeStaysClosed) {
	auto f = Fixture();
	auto &settings = Dialog::CurrentSettings();
	settings.setCloudLimitNoticeVisible(1);
	Data::CurrentLogin().setToken("token");
	const auto header = f.right()->header(1);
	header->setNoticeViewState(true);
	EXPECT_FALSE(header->cloudNotice()->isHidden());
	settings.setCloudLimitNoticeVisible(0);
	header->setNoticeViewState(false);
	EXPECT_FALSE(header->cloudNotice()->isHidden());
	// Login and settings are reached through global functions, so the test leaves no token behind
	// and the setting at 1 for those that follow.
	Data::CurrentLogin().setToken(QString());
	settings.setCloudLimitNoticeVisible(1);
}

} // namespace

namespace {

TEST(HomeSections, IndustrySizeFilterAndItsReset) {
	auto f = Fixture();
	const auto header = f.right()->header(4);
	ASSERT_NE(header->sizeButton(), nullptr);
	EXPECT_EQ(header->sizeButton()->text(), "All Sizes");
	f.right()->topView()->searchEdit()->setText("tag");
	// Width, height and label. Choosing a size empties the search text typed above, and the label
	// becomes the button's text.
	header->sizeChosen("40", "30", "40*30mm");
	EXPECT_EQ(header->sizeButton()->text(), "40*30mm");
	EXPECT_FALSE(header->sizeButton()->isChecked());
	EXPECT_TRUE(f.right()->topView()->getSearchStr().isEmpty());
	const auto filter = header->getSceneTemplateParm();
	EXPECT_EQ(std::get<1>(filter), "40");
	EXPECT_EQ(std::get<2>(filter), "30");

	// A text search of the industry section resets the size first.
	Global::setGeneralNotificationEvents(5, -1, 0, QString());
	EXPECT_EQ(header->sizeButton()->text(), "All Sizes");
	// After the reset the width is an empty string, whereas a header whose size was never chosen
	// gives "-1". Code that reads the filter meets both forms.
	EXPECT_TRUE(std::get<1>(header->getSceneTemplateParm()).isEmpty());
	// Other headers have no size button.
	EXPECT_EQ(f.right()->header(1)->sizeButton(), nullptr);

	// The size button's text and the category row follow the scale.
	EXPECT_EQ(
		header->sizeButton()->font().pixelSize(),
		style::ConvertScale(14));
	const auto grid = f.right()->gridView();
	grid->resize(style::ConvertScale(900), style::ConvertScale(600));
	QApplication::processEvents();
	auto categories = 0;
	for (const auto button : grid->findChildren<Ui::PushButton*>()) {
		// Category buttons sit two levels below the grid, inside a bar that is the grid's child;
		// other buttons are passed over.
		const auto bar = button->parentWidget();
		if (!bar || bar->parentWidget() != grid) {
			continue;
		}
		++categories;
		EXPECT_GE(button->height(), style::ConvertScale(26));
		// QRect::bottom() is top + height - 1, so a button of height 26 at the top ends at 25 and
		// just fits a bar of height 26.
		EXPECT_LE(button->geometry().bottom(), bar->height() - 1)
			<< button->text().toStdString();
	}
	// Without this, a row that is no longer found would let the loop pass with nothing checked.
	EXPECT_GT(categories, 0);
}

} // namespace

namespace {

TEST(HomeSections, UserMenuShowsTheMaskedName) {
	// The login is one shared object: its user is set before the menu is built, so that the menu
	// shows this name, and the saved one returns at the end.
	const auto login = Data::Login::instance();
	const auto saved = login->userInfo();
	auto user = saved;
	user.phone = "13812345678";
	login->setUserInfo(user);
	auto parent = QWidget();
	auto menu = RightView::topRightView::LoginedOpt(&parent);
	EXPECT_EQ(menu.userName(), "138****5678");
	// Entries: the name row, a separator, Switch Account and Exit.
	ASSERT_EQ(menu.actions().size(), 4);
	EXPECT_EQ(menu.actions()[2]->text(), "Switch Account");
	EXPECT_EQ(menu.actions()[3]->text(), "Exit");
	// The name stands in from the menu's edge, as the entries do.
	const auto row = qobject_cast<QWidgetAction*>(menu.actions()[0]);
	ASSERT_NE(row, nullptr);
	const auto label = dynamic_cast<Ui::Label*>(row->defaultWidget());
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->text(), "138****5678");
	label->resize(st::homePage.userMenuWidth, label->height());
	const auto image = label->grab().toImage();
	// Finds the leftmost dark, opaque pixel. left starts one past the last column and bounds the
	// inner loop, so a later row looks just at columns further left than the best so far. It keeps
	// the image's width when nothing is drawn.
	auto left = image.width();
	for (auto y = 0; y != image.height(); ++y) {
		for (auto x = 0; x < left; ++x) {
			if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 128) {
				left = x;
			}
		}
	}
	EXPECT_GE(left / image.devicePixelRatio(), style::ConvertScale(8));
	// Rules out a label that drew nothing, for which left would equal the width and could pass the
	// check above. The image is in device pixels, hence the division there: at a ratio of 2,
	// column 24 stands for 12.
	EXPECT_LT(left, image.width());
	login->setUserInfo(saved);
}

} // namespace

namespace {

TEST(HomeSections, OneDeletionQuestionPerKindForTheBarAndTheCards) {
	struct Case {
		int kind;
		bool offer;
		QString text;
		QString check;
	};
	// With kind 0 the flag decides whether the extra check box has a text; kinds 1 to 3 have none
	// even with the flag set. Kind 7 has no question and gives an empty text and description, yet
	// its button texts are filled in.
	const auto cases = std::vector<Case>{
		{ 0, true, "Delete Record", "Delete Template as Well" },
		{ 0, false, "Delete Record", "" },
		{ 1, true, "Delete Template", "" },
		{ 2, true, "Delete Template", "" },
		{ 3, true, "Delete Print Record", "" },
		{ 7, true, "", "" },
	};
	for (const auto &c : cases) {
		const auto args = Graphics::HomeDeletionArgs(c.kind, c.offer);
		EXPECT_EQ(args.text, c.text) << c.kind;
		EXPECT_EQ(args.checkText, c.check) << c.kind;
		EXPECT_EQ(args.description.isEmpty(), c.text.isEmpty()) << c.kind;
		EXPECT_EQ(args.confirmText, "OK");
		EXPECT_EQ(args.cancelText, "Cancel");
	}

	// The bar asks the same question; its answer deletes once the box is
	// gone, and the grid gets back the bar's height.
	auto asked = std::vector<Dialog::ConfirmArgs>();
	auto answer = std::function<void(bool)>();
	// The hook takes the place of the box: it notes the question and keeps the callback for the
	// test to answer. The lambda refers to locals of this test, so the hooks are cleared at its
	// end.
	Graphics::SetTemplateCardHooks({
		.showConfirm = [&](
				const Dialog::ConfirmArgs &args,
				std::function<void(bool)> confirmed) {
			asked.push_back(args);
			answer = std::move(confirmed);
		},
	});
	auto f = Fixture();
	Fixture::AddLocalTemplate("A", 100);
	Fixture::AddLocalTemplate("B", 200);
	f.right()->setViewType(1, true);
	ASSERT_EQ(f.grid()->itemCount(), 2);
	// Measured before the first tick, as the bar lowers the grid's minimum height while it is
	// shown.
	const auto full = f.grid()->minimumHeight();
	f.grid()->item(0)->checkBox()->setChecked(true);
	f.grid()->item(0)->checkBtnClicked();
	const auto bar = f.right()->bottomView();
	ASSERT_FALSE(bar->isHidden());
	EXPECT_LT(f.grid()->minimumHeight(), full);
	bar->askDelete();
	ASSERT_EQ(asked.size(), 1u);
	EXPECT_EQ(asked[0].text, "Delete Template");
	ASSERT_TRUE(answer);
	// false does not refuse: calling the callback is the confirmation, and the deletion goes
	// ahead. The ticked card at index 0 was B, the newer one, so A remains.
	answer(false);
	EXPECT_TRUE(RunEventsUntil([&] {
		return bar->isHidden() && f.grid()->itemCount() == 1;
	}));
	EXPECT_TRUE(bar->isHidden());
	EXPECT_EQ(f.grid()->minimumHeight(), full);
	ASSERT_EQ(f.grid()->itemCount(), 1);
	EXPECT_EQ(f.grid()->item(0)->nameText(), "A");
	EXPECT_EQ(f.toast(), "Operation Succeeded");
	Graphics::SetTemplateCardHooks({});
}

TEST(HomeSections, PrintHistoryHeaderTellsItsLimit) {
	auto f = Fixture();
	const auto info = f.right()->header(2)->infoButton();
	ASSERT_NE(info, nullptr);
	EXPECT_FALSE(info->isHidden());
	EXPECT_NE(info->findChild<Ui::ToolTipWidget*>(), nullptr);
	// The other headers give a null pointer here, so a caller has to check for it.
	for (const auto index : { 0, 1, 3, 4 }) {
		EXPECT_EQ(f.right()->header(index)->infoButton(), nullptr) << index;
	}
}

TEST(HomeSections, IndustryFeedbackIsSentOnceAndAFailureSaysSo) {
	auto server = test::LoopbackHttpServer();
	auto variable = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		server.origin().toUtf8());
	auto f = Fixture();
	const auto placeholder = f.grid()->placeholder();
	placeholder->setFeedbackText(QString::fromUtf8("搜索模板无结果"));
	placeholder->setLabelTxt(8);
	const auto button = dynamic_cast<Ui::AbstractButton*>(
		placeholder->feedbackButton());
	ASSERT_NE(button, nullptr);
	// The route's lambda refers to this variable, so setting it to 200 later changes the server's
	// answer without a new route.
	auto code = 500;
	server.route("/feedback/v2/addFeedback", [&](const test::HttpRequest &) {
		return test::HttpResponse::Json(
			QString("{\"code\":%1,\"msg\":\"\",\"data\":{}}").arg(
				code).toUtf8());
	});
	placeholder->sendFeedback();
	// The button rests until the answer, which comes later.
	EXPECT_TRUE(button->isDisabled());
	test::WaitFor([&] { return !f.toast().isEmpty(); });
	EXPECT_EQ(server.count("/feedback/v2/addFeedback"), 1);
	EXPECT_EQ(f.toast(), "Operation Failed");
	EXPECT_FALSE(button->isDisabled());
	EXPECT_EQ(placeholder->text(), "No results found.");

	code = 200;
	// The old toast has to go first, or the check below for an empty toast could find the
	// failure's text.
	f.hideToasts();
	placeholder->sendFeedback();
	// Success raises no toast, so the wait is on the text. The button then stays disabled, unlike
	// after a failure, where it is freed for another try.
	test::WaitFor([&] {
		return placeholder->text() != "No results found.";
	});
	EXPECT_EQ(server.count("/feedback/v2/addFeedback"), 2);
	EXPECT_TRUE(f.toast().isEmpty());
	EXPECT_TRUE(button->isDisabled());
	EXPECT_EQ(placeholder->text(), "Feedback sent");
}

// With the back end out of reach the industry templates say that they
// could not be loaded, with a retry, and not "No results found"; a list
// that comes back empty is the empty result it is.
TEST(HomeSections, IndustryTemplatesThatCouldNotLoadSaySoWithARetry) {
	auto server = test::LoopbackHttpServer();
	auto variable = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		server.origin().toUtf8());
	// keptBody below refers to this string, so the test can change what is kept between loads. The
	// other functions of the catalogue stay those of the saved copy.
	auto kept = QString();
	const auto saved = Data::Login::CurrentCatalogue();
	auto catalogue = saved;
	catalogue.keptBody = [&](int, QString, bool) { return kept; };
	Data::Login::SetCatalogue(catalogue);
	auto searchCode = 500;
	server.route("/template/listTemplate", [&](const test::HttpRequest &) {
		return test::HttpResponse::Json(QString(
			"{\"code\":%1,\"msg\":\"\",\"data\":{\"rows\":[]}}").arg(
				searchCode).toUtf8());
	});
	{
		auto f = Fixture();
		const auto grid = f.grid();
		const auto placeholder = grid->placeholder();
		const auto all = Data::Login::SceneFilter{ -1, "-1", "-1", "" };
		const auto sized = Data::Login::SceneFilter{ -1, "40", "30", "" };
		const auto failed = [&] {
			EXPECT_FALSE(placeholder->isHidden());
			EXPECT_EQ(placeholder->kind(), 9);
			EXPECT_EQ(placeholder->text(), "The industry templates could not be loaded.");
			EXPECT_FALSE(placeholder->retryButton()->isHidden());
			EXPECT_TRUE(placeholder->feedbackButton()->isHidden());
		};

		// Nothing kept and nothing to be had: the whole list.
		grid->initData(7, true, QString(), all);
		// The whole list is asked for through keptBody, which returns directly, so the failure
		// shows without a wait. The search by size goes to the server and is judged after
		// WaitForReplies.
		failed();
		// A search by size the back end refuses.
		grid->initData(7, true, QString(), sized);
		test::WaitForReplies();
		failed();

		// Back again, with a list that is empty: the retry shows the true
		// empty result.
		searchCode = 200;
		const auto retry = placeholder->retryButton();
		// The click repeats the last load, the search by size, and this time the server answers
		// with code 200 and no rows. An answer that is empty is kind 8, a failed one kind 9.
		QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
		// The search's answer comes later.
		test::WaitForReplies();
		EXPECT_FALSE(placeholder->isHidden());
		EXPECT_EQ(placeholder->kind(), 8);
		EXPECT_EQ(placeholder->text(), "No results found.");
		EXPECT_TRUE(placeholder->retryButton()->isHidden());

		kept = "{\"code\":200,\"msg\":\"\",\"data\":{\"rows\":[]}}";
		grid->initData(7, true, QString(), all);
		EXPECT_NE(placeholder->kind(), 9);
	}
	Data::Login::SetCatalogue(saved);
}

// The retry of the industry templates, once the back end is back, loads
// all that the page shows, as entering it does: the category row, the
// sizes and the list.
TEST(HomeSections, IndustryRetryLoadsCategoriesSizesAndList) {
	auto backEnd = test::FakeBackEnd();
	auto variable = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		backEnd.baseUrl().toUtf8());
	const auto paths = {
		QString("/api/template/listType"),
		QString("/api/template/listShowSize"),
		QString("/api/template/listTemplate"),
	};
	// 503 on these paths makes the back end look down; unscript later gives them their usual
	// answers back.
	for (const auto &path : paths) {
		backEnd.script(path, test::HttpResponse::Status(503));
	}
	auto worker = std::make_shared<Dialog::LabelListTask>(
		Dialog::LabelListTask::Environment{
			.currentDocument = [] { return Dialog::LabelListTask::Document(); },
			.printerName = [] { return QString(); },
			.writeSettings = [] {},
			.reloadLocalLists = [] {},
			.startDelay = -1,
		});
	const auto saved = Data::Login::CurrentCatalogue();
	// The catalogue passes the page's questions on to this worker. The lambdas copy the shared
	// pointer, so the worker lives as long as one of them does.
	Data::Login::SetCatalogue({
		.keptBody = [=](int kind, QString text, bool refresh) {
			return worker->getCloudTemplate(kind, text, refresh);
		},
		.clearCacheData = [=] { worker->clearCacheData(); },
		.sceneTypesMissing = [=] { return worker->sceneTemplatTypes().empty(); },
		.reqSceneTemplatType = [=] { worker->reqSceneTemplatType(); },
		.sceneSizesMissing = [=] { return worker->sceneTemplatSizes().empty(); },
		.reqSceneTemplatSize = [=] { worker->reqSceneTemplatSize(); },
	});
	{
		auto f = Fixture();
		const auto before = Graphics::CurrentHomeServices();
		auto services = before;
		// Reads the worker's types at the time of the call, so those that arrive with the retry
		// reach the category row.
		services.industryCategories = [=] {
			auto result = std::vector<std::pair<int, QString>>();
			for (const auto &type : worker->sceneTemplatTypes()) {
				result.emplace_back(type.typeId, type.typeName);
			}
			return result;
		};
		Graphics::SetHomeServices(services);
		const auto grid = f.grid();
		const auto placeholder = grid->placeholder();

		// Entered while the back end is down: the start-up requests fail.
		worker->reqSceneTemplatType();
		worker->reqSceneTemplatSize();
		// Both requests must have reached the server; the events run after that let their failures
		// arrive before the page is entered.
		ASSERT_TRUE(backEnd.server().waitForRequests(2));
		RunEvents(100);
		grid->initData(7, true, QString(), { -1, "-1", "-1", "" });
		ASSERT_EQ(placeholder->kind(), 9);
		EXPECT_EQ(grid->categoryButtons(), 1);

		// Back up: one click on the retry brings everything.
		for (const auto &path : paths) {
			backEnd.unscript(path);
		}
		const auto retry = placeholder->retryButton();
		QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
		EXPECT_TRUE(RunEventsUntil([&] {
			// Three buttons are "All" and the two types of the fake back end. The sizes are part
			// of the same condition because they come with a request of their own, which may be
			// answered before or after the types.
			return grid->categoryButtons() == 3
				&& worker->sceneTemplatSizes().size() == 2;
		})) << grid->categoryButtons();
		EXPECT_TRUE(placeholder->isHidden());
		EXPECT_EQ(grid->itemCount(), 1);
		Graphics::SetHomeServices(before);
	}
	// The worker is stopped before the saved catalogue takes the place of the one that calls it.
	worker->stop();
	Data::Login::SetCatalogue(saved);
}

} // namespace
