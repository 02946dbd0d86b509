/*
 * Drives a tab widget through its real tab strip while the saver, the save prompt and the home
 * page are replaced by recorders. The fixture installs those view services first, then subscribes
 * to the widget's streams and writes each event down as a short string in one list, so tests can
 * compare both content and order. Closing goes through a mouse click on the strip's close button,
 * which leads to the prompt, then to the saver, and then to the removal of the tab. The services
 * are global, so the fixture clears them when it goes away.
 */
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/tab_bar.h"
#include "Graphics/widgets/tab_bar_widget.h"
#include "Graphics/widgets/view_services.h"
#include "core/global.h"
#include "graphics_fixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Graphics::SavePromptAnswer;
using Graphics::SaveWay;

// Stands in for the real saver: it notes how and for which view a save was asked, then reports the
// result that the test has put in answer.
class AnsweringSaver final : public Graphics::TemplateSaver {
public:
	void save(
			Graphics::View *view,
			SaveWay way,
			Graphics::SaveRequest request,
			Done done) override {
		ways.push_back(way);
		views.push_back(view);
		Q_UNUSED(request);
		// The result is reported before save() returns, so a test can switch answer between two
		// close requests without waiting for an earlier save.
		done(answer);
	}

	std::vector<SaveWay> ways;
	std::vector<Graphics::View*> views;
	bool answer = true;

};

// The order of the members matters. The parent comes first because the strip and the tab widget
// are built on it, and lifetime comes last so that it is destroyed first, ending the subscriptions
// while the lists they write to still exist.
struct Tabs {
	Ui::RpWidget parent;
	TabBar::TabBar *strip = new TabBar::TabBar(&parent);
	Graphics::TabWidget *tabs = new Graphics::TabWidget(&parent, strip);
	std::shared_ptr<AnsweringSaver> saver = std::make_shared<AnsweringSaver>();
	std::vector<std::string> events;
	std::vector<QString> prompts;
	std::optional<SavePromptAnswer> answer;
	std::vector<bool> homes;
	rpl::lifetime lifetime;

	// The callbacks below capture this. That holds because a test's "auto fixture = Tabs()" builds
	// the object in place, without a copy or move that would leave them pointing at a temporary.
	Tabs() {
		auto services = Graphics::ViewServices();
		services.saver = saver;
		services.tabWidget = [this] { return tabs; };
		services.showHomePage = [this](bool home, bool) { homes.push_back(home); };
		services.askToSave = [this](
				const QString &,
				const QString &text,
				const QString &,
				const QString &,
				std::function<void(SavePromptAnswer)> done) {
			prompts.push_back(text);
			// With no answer set the prompt is recorded but done is not called, as if the question
			// were still open.
			if (answer) {
				done(*answer);
			}
		};
		Graphics::SetViewServices(std::move(services));

		tabs->currentViewChanged() | rpl::start_with_next([this](rpl::empty_value) {
			events.push_back("current");
		}, lifetime);
		tabs->viewChanges() | rpl::start_with_next([this](rpl::empty_value) {
			events.push_back("view");
		}, lifetime);
		tabs->selectedChanges() | rpl::start_with_next([this](auto &&) {
			events.push_back("selection");
		}, lifetime);
		tabs->itemsNumsChanged() | rpl::start_with_next([this](int) {
			events.push_back("items");
		}, lifetime);
		tabs->labelSizeChanged() | rpl::start_with_next([this](QSizeF) {
			events.push_back("size");
		}, lifetime);
		tabs->countChanged() | rpl::start_with_next([this](int n) {
			// The count is part of the string, so the first opened tab gives "count 1".
			events.push_back("count " + std::to_string(n));
		}, lifetime);
		tabs->viewCreated() | rpl::start_with_next([this](rpl::empty_value) {
			events.push_back("created");
		}, lifetime);
		tabs->zoomValueChanged() | rpl::start_with_next([this](int) {
			events.push_back("zoom");
		}, lifetime);
		parent.resize(800, 600);
		tabs->resize(800, 560);
	}
	~Tabs() {
		// The installed services hold lambdas that use this fixture, so they are dropped before
		// its members are destroyed.
		Graphics::SetViewServices({});
	}
	void open(const QString &name) {
		tabs->addTab(name, test::graphics::MakeHeader(), nlohmann::json());
	}
	// Makes a tab look edited. Each index gets its own id, 10 for tab 0 and 11 for tab 1, so that
	// a test can tell which template an event speaks of.
	void change(int index) {
		const auto view = tabs->view(index);
		view->Template()->templateId = 10 + index;
		view->scene()->addItem(new test::graphics::PlainElement());
		view->setSaved(false);
	}
	void requestClose(int index) {
		const auto bar = strip->tabBarWidget();
		// The strip gets a visible state and a fixed size before tabRect() is read, since the
		// click point is computed from that geometry.
		bar->show();
		bar->resize(720, 31);
		const auto point = TabBar::TabBarWidgetStyle::ButtonRect(
			bar->tabRect(index),
			TabBar::TabBarWidgetStyle::CloseButton).center();
		QTest::mouseClick(bar, Qt::LeftButton, {}, point);
	}
};

TEST(TabWidgetTest, FirstOpenOrderAndBackgroundEventsDropped) {
	auto fixture = Tabs();
	fixture.open("One");
	// The first five events describe the new current view; the count and the creation are reported
	// only after them.
	EXPECT_EQ(fixture.events, (std::vector<std::string>{
		"current", "view", "selection", "items", "size", "count 1", "created" }));
	EXPECT_EQ(fixture.tabs->count(), 1);
	EXPECT_TRUE(TabBar::TabBar::isInited);

	fixture.open("Two");
	const auto first = fixture.tabs->view(0);
	const auto second = fixture.tabs->view(1);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(fixture.tabs->currentView(), second);

	fixture.events.clear();
	// The first tab is in the background now, so its zoom must not be passed on, while the same
	// change in the current tab gives two events.
	first->setZoomValue(150);
	EXPECT_TRUE(fixture.events.empty());
	second->setZoomValue(150);
	EXPECT_EQ(fixture.events, (std::vector<std::string>{ "zoom", "view" }));

	fixture.events.clear();
	fixture.strip->setCurrentIndex(0);
	// Switching tabs repeats the five events of the current view, without "count" or "created", as
	// no tab was added.
	EXPECT_EQ(fixture.events, (std::vector<std::string>{
		"current", "view", "selection", "items", "size" }));
	EXPECT_EQ(fixture.tabs->currentView(), first);

	// Both tabs carry 7, one as templateId and the other as recordId; the lookup has to give the
	// tab at 0.
	first->Template()->templateId = 7;
	second->Template()->recordId = 7;
	EXPECT_EQ(fixture.tabs->getOpenedIndex(7), 0);
	EXPECT_TRUE(fixture.tabs->isOpened(7));
	EXPECT_EQ(fixture.tabs->getOpenedIndex(8), -1);
	EXPECT_EQ(fixture.tabs->view(-1), nullptr);
	EXPECT_EQ(fixture.tabs->view(5), nullptr);
}

TEST(TabWidgetTest, ClosingAChangedTabAsksAndKeepsItWhenTheSaveFails) {
	auto fixture = Tabs();
	fixture.parent.show();
	fixture.open("One");
	fixture.open("Two");
	fixture.change(0);
	auto closed = std::vector<std::tuple<int, int>>();
	fixture.tabs->tabClosedEvent() | rpl::start_with_next([&](auto value) {
		closed.push_back(value);
	}, fixture.lifetime);

	// Closing the prompt keeps the tab; the request is reported anyway.
	fixture.answer = SavePromptAnswer::Closed;
	fixture.requestClose(0);
	EXPECT_EQ(fixture.prompts.size(), 1u);
	EXPECT_EQ(fixture.tabs->count(), 2);
	ASSERT_EQ(closed.size(), 1u);
	// The 10 is the templateId that change(0) gave to the first tab.
	EXPECT_EQ(closed[0], std::make_tuple(1, 10));

	// A failed save keeps the tab and its changes.
	fixture.answer = SavePromptAnswer::Save;
	fixture.saver->answer = false;
	fixture.requestClose(0);
	EXPECT_EQ(fixture.tabs->count(), 2);
	ASSERT_FALSE(fixture.saver->views.empty());
	EXPECT_EQ(fixture.saver->views.back(), fixture.tabs->view(0));
	EXPECT_FALSE(fixture.tabs->view(0)->alreadySaved());

	// A successful save closes that tab, not the current one.
	fixture.saver->answer = true;
	// The view is remembered by pointer because indexes shift: after tab 0 is gone, the former tab
	// 1 must be found at 0.
	const auto other = fixture.tabs->view(1);
	fixture.requestClose(0);
	QApplication::processEvents();
	EXPECT_EQ(fixture.tabs->count(), 1);
	EXPECT_EQ(fixture.tabs->view(0), other);

	// An unchanged tab closes without a prompt; the last one shows home.
	fixture.prompts.clear();
	// Older home page calls are forgotten, so that back() can only come from the close below.
	fixture.homes.clear();
	fixture.requestClose(0);
	EXPECT_TRUE(fixture.prompts.empty());
	EXPECT_EQ(fixture.tabs->count(), 0);
	ASSERT_FALSE(fixture.homes.empty());
	EXPECT_TRUE(fixture.homes.back());
}

TEST(TabWidgetTest, DontSaveAndCableTabsClose) {
	auto fixture = Tabs();
	fixture.parent.show();
	fixture.open("One");
	fixture.open("Two");
	fixture.change(0);
	fixture.change(1);
	// With this editorKind the tab closes without a question although it has unsaved changes. Tab
	// 1 is closed first, which leaves tab 0 at its index for the second request.
	fixture.tabs->view(1)->editorKind = 2;
	fixture.answer = SavePromptAnswer::DontSave;
	fixture.requestClose(1);
	EXPECT_TRUE(fixture.prompts.empty());
	fixture.requestClose(0);
	EXPECT_EQ(fixture.prompts.size(), 1u);
	EXPECT_EQ(fixture.tabs->count(), 0);
	// DontSave closes the tab without reaching the saver.
	EXPECT_TRUE(fixture.saver->ways.empty());
}

TEST(TabWidgetTest, MenuEntryFollowsThePrinter) {
	struct Case {
		Graphics::PrinterLabelReport report;
		bool identified;
	};
	// A name is given only when the first field is true, the second is 0 and the name is not
	// "unknown". "@#50" passes here, although newPrinterLabel() below refuses it.
	const auto cases = std::vector<Case>{
		{ { true, 0, "50*30" }, true },
		{ { false, 0, "50*30" }, false },
		{ { true, 1, "50*30" }, false },
		{ { true, 0, "unknown" }, false },
		{ { true, 0, "@#50" }, true },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(
			!Graphics::IdentifiedLabelName(c.report).isEmpty(),
			c.identified) << c.report.labelName.toStdString();
	}

	auto report = Graphics::PrinterLabelReport{ true, 0, "50*30" };
	// The source reads report by reference, so a later change of labelName shows up at the next
	// menu update. It has to be unset before report goes out of scope.
	Graphics::TabWidget::SetPrinterReportSource([&] { return report; });
	auto fixture = Tabs();
	const auto actions = fixture.tabs->menuActions();
	ASSERT_EQ(actions.size(), 4);
	fixture.tabs->showMenu(QPoint(10, 10));
	// The first two actions exclude each other: the second shows for an identified label, the
	// first otherwise. The update below swaps them while the menu is open.
	EXPECT_FALSE(actions[0]->isVisible());
	EXPECT_TRUE(actions[1]->isVisible());
	report.labelName = "unknown";
	fixture.tabs->updateMenu();
	EXPECT_TRUE(actions[0]->isVisible());
	EXPECT_FALSE(actions[1]->isVisible());
	fixture.tabs->closeMenu();

	// Choosing a name that starts with "@#" does nothing.
	report.labelName = "@#50";
	auto created = 0;
	Global::createLabelChanged() | rpl::start_with_next([&](auto &&) {
		++created;
	}, fixture.lifetime);
	fixture.tabs->newPrinterLabel();
	EXPECT_EQ(created, 0);
	Graphics::TabWidget::SetPrinterReportSource(nullptr);
}

} // namespace
