/*
 * Starts style modules in different orders and scales, each time in a child process, and reads the
 * st:: globals to see which modules have run. A module that has started keeps its values for the
 * life of the process, so starting one in the parent would spoil the tests after it. Mixing 150
 * with 100 makes a kept value differ from a freshly started one.
 */
#include "child_checks.h"
#include "styles/style_RightBar.h"
#include "styles/style_TabBar.h"
#include "styles/style_ToolBar.h"
#include "styles/style_widgets.h"
#include "ui/style/style_core.h"
#include "ui/style/style_palette.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdlib>

namespace {

// A font handle is null until its module starts, and counts as size 0 here.
[[nodiscard]] int FontSize(const style::internal::Font &font) {
	return font ? font->size() : 0;
}

// ToolBar is not among the modules TabBar needs, so its height stays 0 until the manager starts it
// at 100. The combo box keeps 312, which is 208 * 1.5; a restart at 100 would give 208.
TEST(StyleStart, ModuleStartedAloneStartsWhatItNeeds) {
	KORVID_IN_CHILD({
		style::internal::init_style_TabBar(150);
		checks.expect("palette ready", style::main_palette::get()->ready());
		checks.expect("palette colour", st::themeColor.get() != nullptr);
		checks.equal("basic normalFont", FontSize(st::normalFont), 19);
		checks.equal("widgets combo width", st::defaultComboBox.width, 312);
		checks.equal("TabBar height", st::defaultTabBar.height, 54);
		checks.equal("ToolBar not started", st::toolBarHeight, 0);

		// The manager's later start skips what already runs at 150.
		style::startManager(100);
		checks.equal("basic kept", FontSize(st::normalFont), 19);
		checks.equal("widgets kept", st::defaultComboBox.width, 312);
		checks.equal("TabBar kept", st::defaultTabBar.height, 54);
		checks.equal("ToolBar at 100", st::toolBarHeight, 90);
	});
}

TEST(StyleStart, CopiesFromBasicSeeItStarted) {
	KORVID_IN_CHILD({
		style::internal::init_style_RightBar(150);
		checks.expect("button font is normalFont",
			st::timeStyle.button.font == st::normalFont);
		checks.equal("button font size", FontSize(st::timeStyle.button.font), 19);
		checks.expect("colour handle taken",
			st::pageBg.get() == st::whiteColor.get());
		checks.equal("widgets started", st::defaultComboBox.itemHeight, 51);
	});
}

// A restart at 100 would show here as 36, 240 and 13.
TEST(StyleStart, SecondManagerStartIsIgnored) {
	KORVID_IN_CHILD({
		style::startManager(150);
		style::startManager(100);
		checks.equal("widgets", st::windowTitleHeight, 54);
		checks.equal("RightBar", st::rightBarWidth, 360);
		checks.equal("basic", FontSize(st::normalFont), 19);
	});
}

TEST(StyleStart, ObjectsAreEmptyBeforeStart) {
	KORVID_IN_CHILD({
		checks.equal("px field", st::defaultComboBox.width, 0);
		checks.expect("colour handle", !st::defaultComboBox.bg.get());
		checks.expect("font handle", !st::defaultComboBox.font);
		checks.expect("image", st::defaultComboBox.arrow.empty());
	});
}

// The objects that own icons and images release them from exit handlers,
// after the rest of the style engine has gone on with its own exit.
TEST(StyleStart, ExitReleasesOwnedPictures) {
	// std::exit() runs the exit handlers, and a crash in one of them would end the child with
	// something other than code 0.
	EXPECT_EXIT({
		style::startManager(100);
		auto image = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
		auto p = QPainter(&image);
		st::defaultTabBar.homeButton.image.paint(p, 0, 0, 64);
		st::defaultWindowTitle.close.icon.paint(p, 0, 0, 64);
		p.end();
		style::stopManager();
		std::exit(0);
	}, testing::ExitedWithCode(0), "");
}

} // namespace
