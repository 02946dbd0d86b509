// Every text of the tool bar, the align popup and the printer list fits its
// room, or is elided with a tool tip, in each language. Run once at the
// usual scale and once at 200 % (KORVID_TEST_SCALE).
#include "chrome_fixture.h"
#include "editor_bars/align_view.h"
#include "editor_bars/custom_push_button.h"
#include "editor_bars/editor_chromes.h"
#include "editor_bars/printer_access.h"
#include "editor_bars/tool_bar.h"
#include "lang/lang_instance.h"
#include "styles/style_ToolBar.h"
#include "support/own_label_text.h"
#include "support/text_fit.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>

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
	}
	void TearDown() override {
		PrinterFixture::TearDown();
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(test::kFitLanguages[0].file));
	}

	void walk(const char *name, QWidget *root) {
		Spin(10);
		for (const auto &problem : test::TextFitProblems(root, test::ReadOwnLabel)) {
			problems.push_back(QString::fromLatin1(name) + ": " + problem);
		}
	}

	QStringList problems;
};

TEST_P(ChromeTextFit, ToolBarAndAlignPopup) {
	auto bar = ToolBar::ToolBar(window.get());
	bar.applyConfig(Editors::GeneralToolBarConfig());
	bar.resize(1200, st::toolBarHeight);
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
