#include "ui/platform/ui_platform_menu_actions.h"
#include "ui/platform/ui_platform_window.h"
#include "ui/platform/ui_platform_window_title.h"
#include "ui/widgets/abstract_button.h"
#include "window_test_utils.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Ui::Platform::BasicWindowHelper;
using Ui::Platform::HitTestResult;
using Ui::Platform::MenuActionType;
using Ui::Platform::TitleControl;

TEST(BasicWindowHelperTest, KeepsTheSystemFrameAndAppliesSizesUnchanged) {
	auto window = Ui::RpWidget();
	window.setGeometry(10, 20, 300, 200);
	auto helper = BasicWindowHelper(&window);

	EXPECT_EQ(helper.body(), &window);
	EXPECT_EQ(helper.frameMargins(), QMargins(
		window.geometry().x() - window.frameGeometry().x(),
		window.geometry().y() - window.frameGeometry().y(),
		window.frameGeometry().right() - window.geometry().right(),
		window.frameGeometry().bottom() - window.geometry().bottom()));
	EXPECT_EQ(helper.additionalContentPadding(), 0);
	EXPECT_EQ(helper.manualRoundingRadius(), 0);

	const auto flags = window.windowFlags();
	helper.setNativeFrame(false);
	helper.setStaysOnTop(true);
	helper.updateTitleMenuBar(nullptr);
	EXPECT_EQ(window.windowFlags(), flags);
	EXPECT_EQ(window.geometry(), QRect(10, 20, 300, 200));

	helper.setMinimumSize(QSize(120, 80));
	EXPECT_EQ(window.minimumSize(), QSize(120, 80));
	helper.setGeometry(QRect(30, 40, 250, 150));
	EXPECT_EQ(window.geometry(), QRect(30, 40, 250, 150));
	helper.setFixedSize(QSize(200, 100));
	EXPECT_EQ(window.minimumSize(), QSize(200, 100));
	EXPECT_EQ(window.maximumSize(), QSize(200, 100));
	helper.setTitle(QString("Title"));
	EXPECT_EQ(window.windowTitle(), QString("Title"));
}

TEST(BasicWindowHelperTest, PaddingGivesOneZeroAndTheRequestsNothing) {
	auto window = Ui::RpWidget();
	auto helper = BasicWindowHelper(&window);
	auto values = std::vector<int>();
	auto done = false;
	auto others = 0;
	auto lifetime = rpl::lifetime();
	helper.additionalContentPaddingValue(
	) | rpl::start_with_next_done([&](int value) {
		values.push_back(value);
	}, [&] {
		done = true;
	}, lifetime);
	helper.hitTestRequests() | rpl::start_with_next([&](auto) {
		++others;
	}, lifetime);
	helper.systemButtonOver() | rpl::start_with_next([&](HitTestResult) {
		++others;
	}, lifetime);
	helper.systemButtonDown() | rpl::start_with_next([&](HitTestResult) {
		++others;
	}, lifetime);
	QCoreApplication::processEvents();
	EXPECT_EQ(values, std::vector<int>{ 0 });
	EXPECT_TRUE(done);
	EXPECT_EQ(others, 0);
}

TEST(RpWindowTest, NewWindowIsHiddenWithOrWithoutParent) {
	auto top = Ui::RpWindow();
	EXPECT_TRUE(top.isHidden());
	EXPECT_TRUE(top.isWindow());

	auto parent = QWidget();
	parent.show();
	const auto child = new Ui::RpWindow(&parent);
	EXPECT_TRUE(child->isHidden());
	EXPECT_NE(child->body(), child);
}

TEST(RpWindowTest, ClosingFromTheCloseButtonMayDestroyTheWindow) {
	auto window = QPointer<Ui::RpWindow>(new Ui::RpWindow());
	window->setAttribute(Qt::WA_DeleteOnClose);
	window->setGeometry(QRect(0, 0, 400, 300));
	window->show();
	auto closeButton = window->findChild<Ui::AbstractButton*>(
		"window_close_button");
	ASSERT_NE(closeButton, nullptr);
	const auto center = closeButton->mapTo(
		window.data(),
		closeButton->rect().center());

	auto mouse = test::window::Mouse(window.data());
	mouse.press(center);
	mouse.release(center);
	EXPECT_TRUE(test::window::Pump([&] { return !window; }));
}

TEST(MenuStreamsTest, ValuesFiredBeforeSubscribingAreLost) {
	Ui::Platform::NotifyTriggered(MenuActionType::Save);
	Ui::Platform::setNotifyMenuOption(Ui::Platform::kMenuOptionEditor);

	auto actions = std::vector<MenuActionType>();
	auto options = std::vector<int>();
	auto lifetime = rpl::lifetime();
	Ui::Platform::Triggered() | rpl::start_with_next([&](MenuActionType type) {
		actions.push_back(type);
	}, lifetime);
	Ui::Platform::notifyMenuOption() | rpl::start_with_next([&](int option) {
		options.push_back(option);
	}, lifetime);
	QCoreApplication::processEvents();
	EXPECT_TRUE(actions.empty());
	EXPECT_TRUE(options.empty());

	Ui::Platform::NotifyTriggered(MenuActionType::AboutAgain);
	Ui::Platform::setNotifyMenuOption(7);
	EXPECT_EQ(actions, std::vector<MenuActionType>{ MenuActionType::AboutAgain });
	EXPECT_EQ(options, std::vector<int>{ 7 });

	lifetime.destroy();
	Ui::Platform::NotifyTriggered(MenuActionType::Print);
	EXPECT_EQ(actions.size(), 1);
}

TEST(MenuStreamsTest, LayoutValueGivesTheLinuxLayoutOnceThenChanges) {
	const auto expected = Ui::Platform::TitleControls::Layout{
		.left = {},
		.right = {
			TitleControl::Minimize,
			TitleControl::Maximize,
			TitleControl::Close,
		},
	};
	EXPECT_EQ(Ui::Platform::TitleControlsLayout(), expected);

	auto values = std::vector<Ui::Platform::TitleControls::Layout>();
	auto changes = 0;
	auto lifetime = rpl::lifetime();
	Ui::Platform::TitleControlsLayoutValue(
	) | rpl::start_with_next([&](const auto &layout) {
		values.push_back(layout);
	}, lifetime);
	Ui::Platform::TitleControlsLayoutChanged(
	) | rpl::start_with_next([&](const auto &) {
		++changes;
	}, lifetime);
	QCoreApplication::processEvents();
	ASSERT_EQ(values.size(), 1);
	EXPECT_EQ(values[0], expected);
	EXPECT_EQ(changes, 0);

	Ui::Platform::NotifyTitleControlsLayoutChanged();
	EXPECT_EQ(values.size(), 2);
	EXPECT_EQ(changes, 1);
}

} // namespace
