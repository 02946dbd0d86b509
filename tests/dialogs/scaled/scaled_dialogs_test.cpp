/*
 * Checks dialog geometry and image resolution when the tests run at another pixel ratio or
 * interface scale. Expected sizes go through style::ConvertScale where a dialog scales and are
 * plain numbers where it must not. Images are counted in device pixels, so their sizes are also
 * multiplied by factor().
 */
#include "dialog_fixture.h"

#include "dialogs/about_app.h"
#include "dialogs/create_cable.h"
#include "dialogs/loading_box.h"
#include "styles/style_Dialog.h"
#include "ui/style/style_core_scale.h"

#include <QtWidgets/QLabel>

namespace test::dialogs {
namespace {

using Dialog::LayerOption;

class ScaledDialogsTest : public DialogsTest {
public:
	// Both thresholds are exclusive: a ratio of 1.5 still gives 1, 1.75 gives 2 and 3 gives 3.
	[[nodiscard]] int factor() const {
		const auto ratio = window->devicePixelRatioF();
		return (ratio > 2.5) ? 3 : (ratio > 1.5) ? 2 : 1;
	}
};

TEST_F(ScaledDialogsTest, LoadingBoxKeepsItsPixelsWhileTheFrameScales) {
	const auto handle = Dialog::showLoading(window.get(), LayerOption::KeepShown);
	Flush();
	EXPECT_EQ(top()->size(), QSize(200, 100));
	EXPECT_EQ(handle->view()->geometry(), QRect(70, 20, 60, 60));
	EXPECT_EQ(st::boxRadius, style::ConvertScale(5));
	EXPECT_EQ(st::defaultTitleHeight, style::ConvertScale(40));
}

TEST_F(ScaledDialogsTest, CablePictureIsDrawnFromAnImageOfTheRatio) {
	const auto cable = new Dialog::CreateCable(window.get());
	Dialog::show(object_ptr<Dialog::Content>(cable), LayerOption::KeepShown);
	Flush();
	const auto box = QSize(style::ConvertScale(370), style::ConvertScale(330));
	EXPECT_EQ(cable->picture()->size(), box);
	const auto image = cable->pictureImageSize();
	const auto target = box * factor();
	// An image fitted with its proportions kept may meet the target on one side only, so one equal
	// side is enough here. The two bounds below keep the other side from overshooting.
	EXPECT_TRUE(image.width() == target.width()
		|| image.height() == target.height())
		<< image.width() << "x" << image.height();
	EXPECT_LE(image.width(), target.width());
	EXPECT_LE(image.height(), target.height());
	EXPECT_EQ(
		cable->picture()->pixmap(Qt::ReturnByValue).devicePixelRatio(),
		style::DevicePixelRatio());
}

TEST_F(ScaledDialogsTest, AboutLogoIsPreparedAtTheRatio) {
	const auto about = new Dialog::AboutApp(window.get());
	Dialog::show(object_ptr<Dialog::Content>(about), LayerOption::KeepShown);
	Flush();
	const auto side = style::ConvertScale(52);
	EXPECT_EQ(about->logoLabel()->size(), QSize(side, side));
	const auto pixmap = about->logoLabel()->pixmap(Qt::ReturnByValue);
	ASSERT_FALSE(pixmap.isNull());
	EXPECT_EQ(pixmap.devicePixelRatio(), factor());
	// QPixmap::size() counts device pixels: a label of 52 at ratio 2 needs a pixmap of 104 x 104.
	EXPECT_EQ(pixmap.size(), QSize(side, side) * factor());
}

} // namespace
} // namespace test::dialogs
