#include "label_test_support.h"
#include "main_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/tab_bar.h"
#include "Graphics/widgets/tab_bar_widget.h"
#include "core/global.h"
#include "dialogs/label/label_dialogs.h"
#include "dialogs/label/label_services.h"
#include "dialogs/loading_box.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "network/alibaba_oss.h"
#include "network/data_login.h"
#include "network/net_rest_client.h"
#include "network/off_gui_work.h"
#include "support/fake_backend/fake_backend.h"
#include "support/nested_loop_guard.h"
#include "support/settle.h"
#include "support/system_seams.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

using Answer = Graphics::SavePromptAnswer;
using test::label::Flush;
using test::label::TopBody;

constexpr auto kUpdatePath = "/api/savedTemplate/update";

// The main window with two changed cloud documents, saved through the
// cloud data to the fake back end as the program does. Every step of a
// save that the program runs from the event loop is counted for the event
// loops it runs itself.
class CloseSaveTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		Storage::alibabaOss::SetDefaultConfiguration({
			.caFile = test::LoopbackHttpServer::CertificateFile().toStdString(),
		});
	}
	void SetUp() override {
		login.login->setToken("token");
		Data::Login::instance()->setToken("token");
		fixture = std::make_unique<test::main::Fixture>();
		Dialog::InstallLabelDialogs();
		const auto nested = this->nested;
		Dialog::SetLabelDialogServices({
			.savedTemplate = [=](
					bool add,
					int rowId,
					QString body,
					bool saveAs,
					bool sync,
					QWidget *parent,
					Graphics::View *view,
					std::function<void(int, int)> done) {
				auto guard = test::NestedLoopGuard();
				Data::Login::instance()->savedTemplate(
					add,
					rowId,
					std::move(body),
					false,
					saveAs,
					sync,
					0,
					true,
					parent,
					view,
					[=](int state, int templateId) {
						auto guard = test::NestedLoopGuard();
						done(state, templateId);
						*nested += guard.passes();
					});
				*nested += guard.passes();
			},
		});
		Data::Login::instance()->saveResEvent(
		) | rpl::start_with_next([=, this](std::tuple<int, int, int, int> v) {
			states.push_back(std::get<1>(v));
		}, lifetime);
		for (auto i = 0; i != 2; ++i) {
			fixture->open();
			fixture->change(i);
			const auto header = fixture->view(i)->Template();
			header->templateKind = 2;
			header->templateId = 77 + i;
		}
		fixture->window()->show();
		Flush();
	}
	void TearDown() override {
		backEnd.store()->release();
		backEnd.release();
		test::WaitFor([] { return !Net::OffGuiWorkRunning(); });
		lifetime.destroy();
		Dialog::SetLabelDialogServices({});
		Main::LocalTemplateSaver::SetSaveDialog(nullptr);
		Main::LocalTemplateSaver::SetCloudSave(nullptr);
		fixture = nullptr;
		Data::Login::instance()->setToken(QString());
		Flush();
	}

	// Runs a handler of the window as the event loop would.
	void handle(const std::function<void()> &handler) {
		auto guard = test::NestedLoopGuard();
		handler();
		*nested += guard.passes();
	}
	// Until the back end holds the save's request, with a timer of the
	// window fired meanwhile.
	[[nodiscard]] bool heldWithTimers() {
		auto fired = false;
		QTimer::singleShot(0, fixture->main(), [&] { fired = true; });
		return test::WaitFor([&] { return fired && backEnd.held() > 0; });
	}
	[[nodiscard]] int updates() {
		return backEnd.server().count(kUpdatePath);
	}
	// The close button of the tab.
	void clickClose(int index) {
		const auto bar = fixture->main()->tab()->tabBarWidget();
		const auto point = TabBar::TabBarWidgetStyle::ButtonRect(
			bar->tabRect(index),
			TabBar::TabBarWidgetStyle::CloseButton).center();
		QTest::mouseClick(bar, Qt::LeftButton, {}, point);
	}

	test::FakeBackEnd backEnd;
	test::ScopedEnvironment base{ "KORVID_CONNECT_BASE_URL", backEnd.baseUrl().toUtf8() };
	test::label::LoginGuard login;
	std::unique_ptr<test::main::Fixture> fixture;
	std::shared_ptr<int> nested = std::make_shared<int>(0);
	std::vector<int> states;
	rpl::lifetime lifetime;
};

// Save chosen on closing a tab, by its close button or the menu: the
// window stays live, with the waiting layer over it, while the store and
// then the back end hold their answers; a second close meanwhile neither
// asks nor sends; the tab goes once the save is stored.
TEST_F(CloseSaveTest, TheTabClosesOnceTheBackEndAnswered) {
	const auto main = fixture->main();
	const auto waits = Net::RestClient::GuiThreadWaits();
	const auto store = backEnd.store();
	const auto byButton = [&] { clickClose(main->tabWidget()->currentIndex()); };
	const auto byMenu = [&] { main->requestCloseTab(); };
	for (const auto &close : { std::function<void()>(byButton), std::function<void()>(byMenu) }) {
		const auto tabs = fixture->count();
		SCOPED_TRACE(tabs);
		const auto closing = QPointer<Graphics::View>(main->currentView());
		ASSERT_TRUE(closing);
		const auto prompts = fixture->prompts.size();
		const auto sent = updates();
		store->hold();
		backEnd.hold(kUpdatePath);
		fixture->answers = { Answer::Save };
		handle(close);
		ASSERT_EQ(fixture->prompts.size(), prompts + 1);
		auto fired = false;
		QTimer::singleShot(0, main, [&] { fired = true; });
		ASSERT_TRUE(test::WaitFor([&] { return fired && store->waiting() > 0; }));
		Flush();
		EXPECT_NE(TopBody<Dialog::Loading>(), nullptr);
		EXPECT_EQ(fixture->count(), tabs);
		// A second close meanwhile, before the request and after it.
		handle(close);
		store->release();

		ASSERT_TRUE(heldWithTimers());
		ASSERT_EQ(Net::RestClient::GuiThreadWaits(), waits);
		Flush();
		EXPECT_NE(TopBody<Dialog::Loading>(), nullptr);
		EXPECT_EQ(fixture->count(), tabs);
		EXPECT_TRUE(closing && closing->closingAfterSave);
		handle(close);
		EXPECT_EQ(fixture->prompts.size(), prompts + 1);
		EXPECT_EQ(fixture->count(), tabs);

		backEnd.release();
		ASSERT_TRUE(test::WaitFor([&] { return fixture->count() == tabs - 1; }));
		test::WaitFor([] { return !Net::OffGuiWorkRunning(); });
		Flush();
		EXPECT_EQ(updates(), sent + 1);
		EXPECT_EQ(TopBody<Dialog::Loading>(), nullptr);
	}
	EXPECT_EQ(fixture->count(), 0);
	EXPECT_EQ(*nested, 0);
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
}

// Save chosen for the first document as the program quits: the quit waits
// for the held answer without holding the window, a second quit meanwhile
// starts nothing, and the quit goes on to the next document once the save
// is stored.
TEST_F(CloseSaveTest, TheQuitGoesOnOnceTheBackEndAnswered) {
	const auto main = fixture->main();
	const auto waits = Net::RestClient::GuiThreadWaits();
	backEnd.hold(kUpdatePath);
	fixture->answers = { Answer::Save };
	handle([&] { main->requestQuitApp(); });
	ASSERT_EQ(fixture->prompts.size(), 1);
	ASSERT_TRUE(heldWithTimers());
	ASSERT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	EXPECT_TRUE(main->exitPending());
	EXPECT_EQ(fixture->quits, 0);

	handle([&] { main->requestQuitApp(); });
	handle([&] { main->requestCloseTab(); });
	EXPECT_EQ(fixture->prompts.size(), 1);

	fixture->answers = { Answer::DontSave };
	backEnd.release();
	ASSERT_TRUE(test::WaitFor([&] { return fixture->quits > 0; }));
	EXPECT_EQ(fixture->prompts.size(), 2);
	EXPECT_EQ(fixture->count(), 0);
	EXPECT_EQ(updates(), 1);
	EXPECT_EQ(*nested, 0);
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
}

// A quit while a tab's save is under way waits for that save instead of
// asking about its document again, then goes on.
TEST_F(CloseSaveTest, AQuitWaitsForTheSaveOfAClosingTab) {
	const auto main = fixture->main();
	const auto waits = Net::RestClient::GuiThreadWaits();
	backEnd.hold(kUpdatePath);
	fixture->answers = { Answer::Save };
	handle([&] { main->requestCloseTab(); });
	ASSERT_TRUE(heldWithTimers());

	fixture->answers = { Answer::DontSave };
	handle([&] { main->requestQuitApp(); });
	// The other document is asked about; the closing one is not.
	ASSERT_TRUE(test::WaitFor([&] { return fixture->count() == 1; }));
	Flush();
	ASSERT_EQ(fixture->prompts.size(), 2);
	EXPECT_TRUE(main->exitPending());
	EXPECT_EQ(fixture->quits, 0);

	backEnd.release();
	ASSERT_TRUE(test::WaitFor([&] { return fixture->quits > 0; }));
	EXPECT_EQ(fixture->prompts.size(), 2);
	EXPECT_EQ(fixture->count(), 0);
	EXPECT_EQ(updates(), 1);
	EXPECT_EQ(*nested, 0);
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
}

// A save the back end refuses, or one it never answers (the request's own
// time-out ends it), keeps the document open and unsaved, is told as a
// failed save, and stops the quit; closing the tab asks again.
TEST_F(CloseSaveTest, AFailedSaveKeepsTheTab) {
	struct Case {
		const char *name;
		bool quit;
		bool answered;
	};
	const auto saved = Net::RestClient::CurrentTimeouts();
	auto quick = saved;
	quick.post = 300;
	for (const auto &c : {
		Case{ "close, refused", false, true },
		Case{ "quit, refused", true, true },
		Case{ "quit, unanswered", true, false },
	}) {
		SCOPED_TRACE(c.name);
		backEnd.setAccountReply(kUpdatePath, c.answered
			? test::HttpResponse::Json(R"({"code":500,"msg":"no","data":null})")
			: test::FakeBackEnd::Stall());
		if (!c.answered) {
			Net::RestClient::SetTimeouts(quick);
		}
		const auto main = fixture->main();
		const auto before = updates();
		states.clear();
		fixture->prompts.clear();
		fixture->answers = { Answer::Save };
		const auto view = QPointer<Graphics::View>(
			c.quit ? fixture->view(0) : main->currentView());
		if (c.quit) {
			main->requestQuitApp();
		} else {
			main->requestCloseTab();
		}
		ASSERT_TRUE(test::WaitFor([&] {
			return !states.empty() && !main->exitPending();
		}));
		Net::RestClient::SetTimeouts(saved);
		EXPECT_EQ(states, std::vector<int>{ 1 });
		EXPECT_EQ(updates(), before + 1);
		EXPECT_EQ(fixture->quits, 0);
		EXPECT_FALSE(Global::isQuitingApp());
		EXPECT_EQ(fixture->count(), 2);
		ASSERT_TRUE(view);
		EXPECT_FALSE(view->alreadySaved());
		EXPECT_FALSE(view->closingAfterSave);
		EXPECT_EQ(fixture->prompts.size(), 1);
	}
	// Asked again, the document closes unsaved.
	fixture->answers = { Answer::DontSave };
	fixture->main()->requestCloseTab();
	EXPECT_EQ(fixture->prompts.size(), 2);
	EXPECT_EQ(fixture->count(), 1);
	EXPECT_EQ(*nested, 0);
}

} // namespace
