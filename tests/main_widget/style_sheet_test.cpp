#include "ui/style/style_core_scale.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>


// Every picture the program's style sheet names is embedded: a missing one
// draws nothing (check box indicators and combo box arrows were blank).
TEST(StyleSheetTest, EveryNamedPictureIsEmbedded) {
	auto file = QFile(":/qss/editor.css");
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const auto sheet = QString::fromUtf8(file.readAll());
	const auto pattern = QRegularExpression(R"(url\((:/[^)]+)\))");
	auto named = 0;
	for (auto i = pattern.globalMatch(sheet); i.hasNext();) {
		const auto path = i.next().captured(1);
		++named;
		EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
	}
	EXPECT_GT(named, 0);
}

// At twice the interface scale a check box's text and box are twice the
// sheet's 100 % sizes (they stayed 16 px, small beside the rest).
TEST(StyleSheetTest, CheckBoxesFollowTheScale) {
	auto file = QFile(":/qss/editor.css");
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const auto sheet = QString::fromUtf8(file.readAll());
	const auto was = qApp->styleSheet();
	const auto textAt = [&](int scale) {
		qApp->setStyleSheet(style::ScaleSheetPixels(sheet, scale));
		auto box = QCheckBox("Excel Column");
		box.ensurePolished();
		return QFontInfo(box.font()).pixelSize();
	};
	const auto single = textAt(100);
	EXPECT_EQ(single, 16);
	EXPECT_EQ(textAt(200), 2 * single);
	qApp->setStyleSheet(was);
}

