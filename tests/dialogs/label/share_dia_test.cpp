/*
 * Opens the share box for a path in the test folder and checks what its copy and open buttons hand
 * to the system, how it shows file names and how large its logo is. ShareDiaTextFit repeats the
 * box in each test language and at two window sizes to look for text that does not fit. show()
 * leaves the path in a member, with which the clipboard test compares.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "dialogs/label/share_dia.h"
#include "main_widget/main_window.h"
#include "lang/lang_instance.h"
#include "support/own_label_text.h"
#include "support/settle.h"
#include "support/text_fit.h"
#include "ui/widgets/icon_button.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

using test::label::Click;
using test::label::Flush;
using test::label::TopBody;

class ShareDiaTest : public ::testing::Test {
protected:
	void SetUp() override {
		fixture = std::make_unique<test::main::Fixture>();
	}
	void TearDown() override {
		fixture = nullptr;
		Flush();
	}

	// Opens the box for a path where no file is written. There is no Flush before the lookup, so
	// the box must be up when ShowShareDia returns.
	[[nodiscard]] Dialog::ShareDia *show(const QString &name) {
		path = fixture->folder.path() + "/Share/" + name + ".korvid";
		Dialog::ShowShareDia(name, path);
		return TopBody<Dialog::ShareDia>();
	}

	std::unique_ptr<test::main::Fixture> fixture;
	QString path;
};

TEST_F(ShareDiaTest, CopyPutsTheFileUrlOnTheClipboard) {
	const auto box = show("Labels");
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->fileNameText(), "Labels.korvid");
	// The second round, after a clear, shows that copying works again from the same open box.
	for (auto i = 0; i != 2; ++i) {
		QGuiApplication::clipboard()->clear();
		Click(box->copyButton());
		const auto data = QGuiApplication::clipboard()->mimeData();
		ASSERT_NE(data, nullptr);
		EXPECT_EQ(data->urls(), QList<QUrl>{ QUrl::fromLocalFile(path) });
		EXPECT_EQ(TopBody<Dialog::ShareDia>(), box);
	}
}

TEST_F(ShareDiaTest, OpenStartsTheLauncherWithTheFolderAlone) {
	// The name holds a semicolon and spaces; the launcher must get one argument, the folder, with
	// no part of the name in it.
	const auto box = show("a; touch x");
	ASSERT_NE(box, nullptr);
	Click(box->openButton());
	EXPECT_EQ(fixture->startedProgram, "xdg-open");
	EXPECT_EQ(
		fixture->startedArguments,
		QStringList{ fixture->folder.path() + "/Share" });
	EXPECT_EQ(TopBody<Dialog::ShareDia>(), box);
}

TEST_F(ShareDiaTest, NamesArePlainTextAndLongOnesElided) {
	auto box = show("<b>x</b>");
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->fileNameLabel()->textFormat(), Qt::PlainText);
	EXPECT_EQ(box->fileNameLabel()->text(), "<b>x</b>.korvid");

	box = show(QString(200, QChar('w')));
	ASSERT_NE(box, nullptr);
	const auto shown = box->fileNameLabel()->text();
	EXPECT_LT(shown.size(), 200);
	EXPECT_FALSE(shown.endsWith(".korvid")) << shown.toStdString();
	EXPECT_TRUE(shown.startsWith("www"));
}

TEST_F(ShareDiaTest, LogoAtPixelRatioTwo) {
	const auto logo = Dialog::ShareDia::LogoPicture(2.);
	ASSERT_FALSE(logo.isNull());
	// The logo is 26 logical pixels on a side, so ratio 2 gives 52 and ratio 3 gives 78.
	EXPECT_EQ(logo.size(), QSize(52, 52));
	EXPECT_EQ(Dialog::ShareDia::LogoPicture(1.).size(), QSize(26, 26));
	EXPECT_EQ(Dialog::ShareDia::LogoPicture(3.).size(), QSize(78, 78));
}

// Every text of the box fits its room, or is elided with a tool tip, and
// every part lies inside the box and the box inside the window, in each
// language, in a wide and in the smallest main window.
class ShareDiaTextFit
	: public ShareDiaTest
	, public ::testing::WithParamInterface<test::FitLanguage> {
protected:
	void SetUp() override {
		// Loaded before the fixture is built, so the window starts in this language.
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(GetParam().file));
		ShareDiaTest::SetUp();
	}
	void TearDown() override {
		// The window goes before the first language is put back for later tests.
		ShareDiaTest::TearDown();
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(test::kFitLanguages[0].file));
	}
};

TEST_P(ShareDiaTextFit, ShortAndLongNames) {
	// The smallest first: the window of the fixture is not shown, so its
	// dialog layers keep the size they were first given.
	for (const auto &size : { QSize(860, 600), QSize(1400, 900) }) {
		fixture->window()->resize(size);
		Flush();
		for (const auto &name : { QString("Labels"), QString(120, QChar('w')) }) {
			const auto box = show(name);
			ASSERT_NE(box, nullptr);
			test::Settle(box->window());
			// The check starts at the box's parent, so it covers the place of the box as well as
			// its contents.
			const auto problems = test::TextFitProblems(
				box->parentWidget(),
				test::ReadOwnLabel);
			EXPECT_TRUE(problems.isEmpty())
				<< GetParam().code << ", " << size.width() << ": "
				<< problems.join('\n').toStdString();
		}
	}
}

INSTANTIATE_TEST_SUITE_P(
	Languages,
	ShareDiaTextFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
