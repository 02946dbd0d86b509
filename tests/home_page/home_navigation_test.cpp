// The two new-label cards: their icon and picture in the variant for the
// scale and at their design size there, the picture at the card's right
// side. (Their texts are walked with the page's.) Run once at the usual
// scale and once at 200 % (KORVID_TEST_SCALE).
#include "home_fixture.h"
#include "ui/style/style_core_scale.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace test::home {
namespace {

using Navigation = Graphics::HomePage::RightView::NavigationRightView;

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

// The variant a scale picks: twice the design's pixels from 101 % to 200 %,
// three times above.
[[nodiscard]] int VariantFactor() {
	const auto ratio = style::Scale() * style::DevicePixelRatio();
	return (ratio <= 100) ? 1 : (ratio <= 200) ? 2 : 3;
}

[[nodiscard]] QSize Logical(const QImage &image) {
	return QSize(
		int(std::lround(image.width() / image.devicePixelRatio())),
		int(std::lround(image.height() / image.devicePixelRatio())));
}

// The card's own painting, its labels left out.
[[nodiscard]] QImage OwnPainting(QWidget *card) {
	auto result = QImage(card->size(), QImage::Format_ARGB32);
	result.fill(Qt::white);
	card->render(&result, QPoint(), QRegion(), QWidget::DrawWindowBackground);
	return result;
}

// The picture as the card should show it: its design size at the scale.
[[nodiscard]] QImage Expected(const QImage &picture, QSize size) {
	auto result = QImage(size, QImage::Format_ARGB32);
	result.fill(Qt::transparent);
	auto p = QPainter(&result);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	p.drawImage(QRect(QPoint(), size), picture);
	return result;
}

[[nodiscard]] int Distance(QRgb a, QRgb b) {
	return std::max({
		std::abs(qRed(a) - qRed(b)),
		std::abs(qGreen(a) - qGreen(b)),
		std::abs(qBlue(a) - qBlue(b)),
	});
}

TEST(NewLabelCards, PicturesAtTheirSizeAtTheRight) {
	auto f = Fixture();
	const auto navigation = f.right()->naviView();
	ASSERT_NE(navigation, nullptr);
	for (auto i = 0; i != 2; ++i) {
		const auto card = navigation->card(i);
		ASSERT_NE(card, nullptr);
		const auto &icon = card->icon();
		const auto &picture = card->illustration();
		ASSERT_FALSE(icon.isNull());
		ASSERT_FALSE(picture.isNull());
		// The variant of the scale, shown at its design size there.
		EXPECT_EQ(picture.width(), 160 * VariantFactor()) << i;
		EXPECT_EQ(Logical(icon), QSize(Scaled(30), Scaled(30))) << i;
		EXPECT_EQ(Logical(picture), QSize(Scaled(160), Scaled(118))) << i;
		EXPECT_EQ(
			card->pictureRect(),
			QRect(
				card->width() - Scaled(160),
				0,
				Scaled(160),
				Scaled(118)));

		// Painted where it belongs: the opaque pixels of the picture at its
		// size show in the card's right part.
		const auto own = OwnPainting(card);
		const auto place = card->pictureRect();
		const auto expected = Expected(picture, place.size());
		auto compared = 0;
		auto wrong = 0;
		for (auto y = 1; y < expected.height() - 1; y += 2) {
			for (auto x = 1; x < expected.width() - 1; x += 2) {
				const auto pixel = expected.pixel(x, y);
				if (qAlpha(pixel) != 255
					|| qAlpha(expected.pixel(x - 1, y)) != 255
					|| qAlpha(expected.pixel(x + 1, y)) != 255
					|| qAlpha(expected.pixel(x, y - 1)) != 255
					|| qAlpha(expected.pixel(x, y + 1)) != 255) {
					continue;
				}
				++compared;
				if (Distance(own.pixel(place.x() + x, place.y() + y), pixel) > 40) {
					++wrong;
				}
			}
		}
		EXPECT_GT(compared, 50) << i;
		EXPECT_LT(wrong, compared / 20) << i << ": " << wrong << " of " << compared;
	}
}

} // namespace
} // namespace test::home
