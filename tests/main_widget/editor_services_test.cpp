/*
 * Tests how the Graphics library and the main window are joined: which scene and widget the
 * library reports as current, and what the scene services do with a refused table, a picture
 * request and a tip box. Each test builds a Fixture, acts on a view or scene, then reads the
 * outcome from widgets, from the library's global state or from the tip boxes the fixture records.
 * Replaced dialogs and services are global, and their lambdas hold references to locals of the
 * test.
 */
#include "main_fixture.h"

#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/scene_services.h"
#include "Graphics/widgets/tab_bar.h"
#include "core/graphics_type.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "main_widget/window_controller.h"
#include "ui/widgets/toast.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace {

using test::main::Fixture;

// Searches from the top-level window of `over`, since the toast may hang anywhere below it. A
// toast that exists but is hidden does not count.
[[nodiscard]] bool ToastShows(QWidget *over, const QString &text) {
	for (const auto toast : over->window()->findChildren<Ui::Toast*>()) {
		if (toast->text().contains(text) && toast->isVisible()) {
			return true;
		}
	}
	return false;
}

TEST(EditorServices, ASecondTableIsRefusedWithAToastOverTheMainWidget) {
	auto fixture = Fixture();
	// A child widget counts as visible only while its ancestors are shown, so ToastShows needs the
	// window on screen.
	fixture.window()->show();
	fixture.open();
	const auto view = fixture.view(0);
	const auto scene = view->Scene();
	ASSERT_EQ(Graphics::MainWidget(), fixture.main());

	view->onGraphicsApplies(Core::GraphicsType::Table, QString(), false);
	const auto tables = scene->itemList(false).size();
	ASSERT_EQ(tables, 1);
	view->onGraphicsApplies(Core::GraphicsType::Table, QString(), false);
	EXPECT_EQ(scene->itemList(false).size(), tables);
	EXPECT_TRUE(fixture.waitFor([&] {
		return ToastShows(fixture.main(), "table");
	}));
}

TEST(EditorServices, TheCurrentSceneFollowsTheTabAndNoHookOutlivesTheWidget) {
	{
		auto fixture = Fixture();
		EXPECT_EQ(Graphics::CurrentScene(), nullptr);
		fixture.open();
		fixture.open();
		ASSERT_EQ(fixture.count(), 2);
		// Tab 0 comes up twice, so going back to a tab is covered as well as a first visit.
		for (const auto index : { 0, 1, 0 }) {
			fixture.main()->tab()->setCurrentIndex(index);
			ASSERT_TRUE(fixture.waitFor([&] {
				return fixture.main()->currentView() == fixture.view(index);
			}));
			EXPECT_EQ(Graphics::CurrentScene(), fixture.view(index)->Scene());
		}
	}
	// The fixture died with the block above, so what is read from here on is what its destruction
	// left behind.
	EXPECT_EQ(Graphics::CurrentScene(), nullptr);
	EXPECT_EQ(Graphics::MainWidget(), nullptr);
	const auto &services = Graphics::InstalledSceneServices();
	EXPECT_FALSE(services.openFileName);
	EXPECT_FALSE(services.showTipBox);
}

TEST(EditorServices, ThePicturePaletteEntryAsksTheControllersFileDialog) {
	auto asked = QStringList();
	Window::Controller::SetFileDialogs([&](
			QString caption,
			QString folder,
			QString filter) {
		Q_UNUSED(caption);
		Q_UNUSED(folder);
		asked.push_back(filter);
		// A null string is the answer of a dialog that was cancelled.
		return QString();
	}, nullptr);
	{
		auto fixture = Fixture();
		fixture.open();
		const auto scene = fixture.view(0)->Scene();
		scene->onGraphicsChoose(Core::GraphicsType::Image);
		ASSERT_EQ(asked.size(), 1);
		EXPECT_FALSE(asked.front().isEmpty());
		// Nothing chosen: nothing placed.
		EXPECT_TRUE(scene->itemList(false).isEmpty());
	}
	Window::Controller::SetFileDialogs(nullptr, nullptr);
}

TEST(EditorServices, TheScenesTipBoxIsTheProgramsTipBox) {
	auto fixture = Fixture();
	const auto &show = Graphics::InstalledSceneServices().showTipBox;
	ASSERT_TRUE(show);
	show("Title", "Text", "OK");
	ASSERT_EQ(fixture.tipBoxes.size(), 1);
	EXPECT_EQ(fixture.tipBoxes.front().title, "Title");
	EXPECT_EQ(fixture.tipBoxes.front().text, "Text");
	EXPECT_EQ(fixture.tipBoxes.front().confirm, "OK");
}

} // namespace

namespace {

// A help link the desktop cannot open says so, with its address; one that
// opens shows nothing.
TEST(EditorServices, ALinkWithoutABrowserIsToldWithItsAddress) {
	auto fixture = Fixture();
	auto opened = QStringList();
	auto opens = false;
	// Copies the whole set and replaces one member, so the other services stay as they were.
	// `opens` is captured by reference, so changing it later changes the answer without installing
	// again.
	auto services = Main::InstalledServices();
	services.openUrl = [&](const QString &url) {
		opened.push_back(url);
		return opens;
	};
	Main::SetServices(std::move(services));
	const auto tutorials = Main::InstalledLinks().tutorials;

	fixture.main()->videoTutorial();
	ASSERT_EQ(opened, QStringList{ tutorials });
	ASSERT_EQ(fixture.tipBoxes.size(), 1);
	EXPECT_TRUE(fixture.tipBoxes.front().text.endsWith('\n' + tutorials));
	// Greater than the address plus its line break: with an address of 30 characters the text
	// needs at least 32, so some message must stand before it.
	EXPECT_GT(fixture.tipBoxes.front().text.size(), tutorials.size() + 1);
	EXPECT_FALSE(fixture.tipBoxes.front().confirm.isEmpty());

	opens = true;
	fixture.main()->purchase();
	EXPECT_EQ(opened.size(), 2);
	EXPECT_EQ(fixture.tipBoxes.size(), 1);
}

} // namespace
