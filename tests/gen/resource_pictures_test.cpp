/*
 * Loads pictures from the Qt resources by path and checks that they are embedded, decode, and have
 * the expected sizes.
 */
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <gtest/gtest.h>

namespace {

TEST(ResourcePictures, ToastPicturesComeInThreeSizes) {
	for (const auto name : { "normal", "success", "fail", "warning" }) {
		const auto base = QString(":/Toast/%1").arg(name);
		// The suffix selects the scale of a 16 pixel picture: 16, 32 and 48 pixels for 1x, 2x and
		// 3x.
		for (const auto &[suffix, size] : {
				std::pair{ ".png", 16 },
				std::pair{ "-2x.png", 32 },
				std::pair{ "-3x.png", 48 } }) {
			const auto image = QImage(base + suffix);
			ASSERT_FALSE(image.isNull()) << (base + suffix).toStdString();
			EXPECT_EQ(image.size(), QSize(size, size))
				<< (base + suffix).toStdString();
			EXPECT_TRUE(image.hasAlphaChannel());
		}
	}
}

TEST(ResourcePictures, WaitingAnimationsAreEmbedded) {
	for (const auto path : { ":/Homepage/waiting.gif", ":/Create/waiting.gif" }) {
		auto reader = QImageReader(QString::fromLatin1(path));
		ASSERT_TRUE(reader.canRead()) << path;
		EXPECT_EQ(reader.size(), QSize(240, 240)) << path;
		// More than one frame is what tells an animation from a still GIF.
		EXPECT_GT(reader.imageCount(), 1) << path;
	}
}

} // namespace
