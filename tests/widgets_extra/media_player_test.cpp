/*
 * Plays short clips from a test folder through the media player and checks loading, tick timing,
 * looping and the rounded painting. Frames are advanced by calling updateFrame() directly instead
 * of waiting for the frame timer, so the ticks can be counted. A clip added with addMedia() alone
 * loads but does not advance; addMediaList() also fills the play list that the ticks need.
 */
#include "widgets_extra/media_player_widget.h"

#include "styles/style_widgets.h"

#include <QtCore/QResource>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

namespace {

using Ui::MediaPlayerWidget;

const auto kClips = QString(KORVID_TEST_CLIPS);
// Frames in testsrc.mp4; a different clip needs this number changed with it.
constexpr auto kFrames = 25;

QUrl Clip(const QString &name) {
	return QUrl::fromLocalFile(kClips + '/' + name);
}

// The window background is left out of the render flags and the image starts transparent, so
// pixels the widget does not paint keep alpha 0.
QImage Render(QWidget *widget) {
	auto image = QImage(widget->size(), QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::transparent);
	widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
	return image;
}

TEST(MediaPlayerTest, TickIntervalIsFiveShortOfTheFramePeriod) {
	struct Case {
		double rate;
		int interval;
	};
	for (const auto &[rate, interval] : {
			// 1000 / 25 - 5 = 35 and 1000 / 30 - 5 = 28, rounded down. A rate of 0 gives the same
			// interval as 25. At 200 the result would be 0 and at 1000 it would be -4, so both are
			// raised to 1.
			Case{ 25., 35 },
			Case{ 30., 28 },
			Case{ 0., 35 },
			Case{ 200., 1 },
			Case{ 1000., 1 },
		}) {
		SCOPED_TRACE(rate);
		EXPECT_EQ(MediaPlayerWidget::TickInterval(rate), interval);
	}
}

TEST(MediaPlayerTest, LoadsFromFilesAndResourcesAndKeepsItsClip) {
	auto player = MediaPlayerWidget(nullptr, false, true);
	EXPECT_FALSE(player.isLoaded());
	player.addMediaList(Clip("testsrc.mp4"));
	ASSERT_TRUE(player.isLoaded());
	EXPECT_DOUBLE_EQ(player.frameRate(), 25.);
	EXPECT_EQ(player.playList().size(), 1);

	player.play();
	EXPECT_TRUE(player.isPlaying());
	EXPECT_EQ(player.frameTimer()->interval(), 35);
	const auto id = player.frameTimer()->timerId();
	player.play();
	EXPECT_EQ(player.frameTimer()->timerId(), id);

	// A missing file changes nothing.
	EXPECT_FALSE(player.addMedia(Clip("missing.mp4")));
	EXPECT_TRUE(player.isLoaded());
	EXPECT_TRUE(player.isPlaying());

	ASSERT_TRUE(QResource::registerResource(kClips + "/clips.rcc"));
	const auto resource = QUrl("qrc:/clips/testsrc.mp4");
	EXPECT_TRUE(player.addMedia(resource));
	EXPECT_EQ(player.currentUrl(), resource);
	EXPECT_FALSE(player.isPlaying());
	// Qt returns true only when nothing refers to the resource any more, so the player must not
	// keep it open, although its clip was loaded from there.
	EXPECT_TRUE(QResource::unregisterResource(kClips + "/clips.rcc"));
}

TEST(MediaPlayerTest, ClipWithoutVideoPaintsThePlaceholder) {
	auto player = MediaPlayerWidget(nullptr, true, true);
	player.resize(120, 80);
	player.setBorderRadius(8, false);
	EXPECT_FALSE(player.addMedia(Clip("audio.m4a")));
	EXPECT_FALSE(player.isLoaded());
	player.play();
	EXPECT_FALSE(player.isPlaying());
	const auto image = Render(&player);
	EXPECT_EQ(image.pixelColor(10, 70).rgb(), st::themeColor->c.rgb());
	EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);

	// Only the mov / mp4 family is read.
	EXPECT_FALSE(player.addMedia(Clip("testsrc.mkv")));
	EXPECT_FALSE(player.isLoaded());
}

TEST(MediaPlayerTest, EveryFrameShowsOnceThenTheClipStops) {
	auto player = MediaPlayerWidget(nullptr, false, false);
	// Without a play list the ticks do nothing.
	ASSERT_TRUE(player.addMedia(Clip("testsrc.mp4")));
	player.play();
	player.updateFrame();
	EXPECT_EQ(player.framesShown(), 0);
	EXPECT_TRUE(player.currentImage().isNull());

	player.addMediaList(Clip("testsrc.mp4"));
	player.play();
	auto ticks = 0;
	// Twenty-five ticks show a frame and the next one finds the end and stops. The limit of 100
	// keeps the loop finite if that never happens.
	while (player.isPlaying() && ticks < 100) {
		player.updateFrame();
		++ticks;
	}
	// The decoder gives back every frame it held once it is drained.
	EXPECT_EQ(ticks, kFrames + 1);
	EXPECT_FALSE(player.isPlaying());
	EXPECT_EQ(player.currentImage().size(), QSize(64, 48));
}

TEST(MediaPlayerTest, LoopRestartsOnTheFirstFrame) {
	auto player = MediaPlayerWidget(nullptr, false, true);
	player.addMediaList(Clip("testsrc.mp4"));
	player.addMediaList(Clip("testsrc.mp4"));
	player.play();
	player.updateFrame();
	// A deep copy, so that later frames cannot change it.
	const auto first = player.currentImage().copy();
	player.updateFrame();
	EXPECT_NE(player.currentImage(), first);
	for (auto i = 2; i != kFrames; ++i) {
		player.updateFrame();
	}
	EXPECT_EQ(player.framesShown(), kFrames);
	// The end: rewound and playing again in the same tick.
	player.updateFrame();
	EXPECT_TRUE(player.isPlaying());
	EXPECT_EQ(player.framesShown(), 0);
	player.updateFrame();
	EXPECT_EQ(player.currentImage(), first);
}

TEST(MediaPlayerTest, TopCornersOnlyLeavesTheBottomSquare) {
	auto player = MediaPlayerWidget(nullptr, false, false);
	player.resize(100, 60);
	player.setBorderRadius(12, true);
	player.addMediaList(Clip("testsrc.mp4"));
	player.play();
	player.updateFrame();
	const auto image = Render(&player);
	EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
	EXPECT_EQ(image.pixelColor(99, 0).alpha(), 0);
	EXPECT_EQ(image.pixelColor(0, 59).alpha(), 255);
	EXPECT_EQ(image.pixelColor(99, 59).alpha(), 255);

	player.setBorderRadius(12, false);
	// The same frame is painted again; the radius takes effect without another tick.
	const auto round = Render(&player);
	EXPECT_EQ(round.pixelColor(0, 59).alpha(), 0);
}

} // namespace
