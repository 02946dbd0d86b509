// Every text of the tool bar, the align popup and the printer list fits its
// room, or is elided with a tool tip, and follows the interface scale, in
// each language. Run once at the
// usual scale and once at 200 % (KORVID_TEST_SCALE).
#include "chrome_fixture.h"
#include "editor_bars/align_view.h"
#include "editor_bars/custom_push_button.h"
#include "editor_bars/editor_chromes.h"
#include "editor_bars/printer_access.h"
#include "editor_bars/tool_bar.h"
#include "editor_bars/tool_bar_button.h"
#include "lang/lang_instance.h"
#include "styles/style_ToolBar.h"
#include "styles/style_window.h"
#include "ui/style/style_core_scale.h"
#include "support/own_label_text.h"
#include "support/own_language_texts.h"
#include "support/settle.h"
#include "support/text_fit.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

namespace ChromeTest {
namespace {

using ToolBar::DeviceView;

class ChromeTextFit
	: public PrinterFixture
	, public ::testing::WithParamInterface<test::FitLanguage> {
protected:
	void SetUp() override {
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(GetParam().file));
		PrinterFixture::SetUp();
		// At least the smallest main window at the scale.
		window->resize(
			std::max(window->width(), int(st::windowMinWidth)),
			std::max(window->height(), int(st::windowMinHeight)));
		test::SetFitChecks({
			.scale = style::Scale(),
			.ownText = test::OwnLanguageTexts(
				QString::fromLatin1(GetParam().file)),
		});
	}
	void TearDown() override {
		test::SetFitChecks({});
		PrinterFixture::TearDown();
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(test::kFitLanguages[0].file));
	}

	void walk(const char *name, QWidget *root) {
		test::Settle(root->window());
		for (const auto &problem : test::TextFitProblems(root, test::ReadOwnLabel)) {
			problems.push_back(QString::fromLatin1(name) + ": " + problem);
		}
	}

	QStringList problems;
};

TEST_P(ChromeTextFit, ToolBarAndAlignPopup) {
	window->resize(style::ConvertScale(1200), 700);
	auto bar = ToolBar::ToolBar(window.get());
	bar.applyConfig(Editors::GeneralToolBarConfig());
	bar.resize(style::ConvertScale(1200), st::toolBarHeight);
	bar.show();
	walk("tool bar", &bar);

	const auto popup = QPointer<ToolBar::AlignView>(
		new ToolBar::AlignView(3, window.get()));
	walk("align popup", popup);
	QTest::mouseClick(popup->objectTab(), Qt::LeftButton);
	walk("align popup, objects", popup);
	delete popup.data();

	EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// In the smallest main window every middle button, Mirror and the wider of
// Lock and Unlock included, shows whole inside the middle bar; a wide bar
// keeps the style's gaps.
TEST_P(ChromeTextFit, ToolBarInTheSmallestWindow) {
	window->resize(style::ConvertScale(1600), 700);
	auto bar = ToolBar::ToolBar(window.get());
	bar.applyConfig(Editors::GeneralToolBarConfig());
	bar.setMirrorBtnVisable(true);
	bar.resize(st::windowMinWidth, st::toolBarHeight);
	bar.show();
	const auto items = bar.middleItems();
	for (const auto locked : { false, true }) {
		items->setVisibled(ToolBar::Index::Lock, !locked);
		items->setVisibled(ToolBar::Index::Unlock, locked);
		walk(locked ? "smallest tool bar, Unlock" : "smallest tool bar", &bar);
		const auto viewport = bar.scrollArea()->viewport();
		const auto room = QRect(
			viewport->mapTo(&bar, QPoint()),
			viewport->size());
		for (auto i = int(ToolBar::Index::Undo); i <= int(ToolBar::Index::Unlock); ++i) {
			const auto button = items->button(ToolBar::Index(i));
			if (!button || button->isHidden()) {
				continue;
			}
			const auto place = QRect(button->mapTo(&bar, QPoint()), button->size());
			EXPECT_TRUE(room.contains(place))
				<< GetParam().code << ": " << button->text().toStdString();
		}
	}
	EXPECT_LE(
		bar.leftBar()->width() + items->width() + st::RightBarWidth,
		bar.width());

	bar.resize(style::ConvertScale(1600), st::toolBarHeight);
	const auto undo = items->button(ToolBar::Index::Undo);
	const auto redo = items->button(ToolBar::Index::Redo);
	EXPECT_EQ(redo->x() - undo->x() - undo->width(), st::defaultButtonPadding);
	EXPECT_EQ(undo->width(), std::max(undo->contentWidth(), int(st::toolRevocationButton.minWidth)));
	const auto open = bar.leftBar()->button(ToolBar::Index(1));
	EXPECT_EQ(open->x() - bar.leftBar()->button(ToolBar::Index(0))->width(), 2 * st::LeftBarButtonHMargin);

	EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_P(ChromeTextFit, PrinterList) {
	// Searching, then nothing found with its hint and buttons.
	ToolBar::StartPrinterSearch(0, false);
	auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	walk("printer list, searching", popup);
	manager->discoveryFinished();
	ASSERT_TRUE(WaitFor([&] {
		return popup->placeholder()
			&& !popup->placeholder()->searchAgainButton()->isHidden();
	}));
	walk("printer list, nothing found", popup);
	popup->close();
	ASSERT_TRUE(WaitFor([&] { return !popup; }));

	// A connected printer and one more to connect over Bluetooth.
	plugPrinter("K7-A", 2).setVersions("H1", "F1", "K7-A");
	startHotplug();
	ASSERT_TRUE(manager->connection().isConnected());
	discover("K7-BT1");
	popup = openPopup();
	ASSERT_TRUE(popup);
	walk("printer list, printers", popup);

	EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
	Languages,
	ChromeTextFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const ::testing::TestParamInfo<test::FitLanguage> &info) {
		return std::string(info.param.code);
	});

} // namespace
} // namespace ChromeTest
