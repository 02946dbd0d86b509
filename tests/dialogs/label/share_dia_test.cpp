#include "label_test_support.h"
#include "main_fixture.h"

#include "dialogs/label/share_dia.h"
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
	EXPECT_EQ(logo.size(), QSize(52, 52));
	EXPECT_EQ(Dialog::ShareDia::LogoPicture(1.).size(), QSize(26, 26));
	EXPECT_EQ(Dialog::ShareDia::LogoPicture(3.).size(), QSize(78, 78));
}

} // namespace
