#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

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
