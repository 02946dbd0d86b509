/*
 * Plays the guide clips from the program's resources in the player widget and compares the frames
 * shown with ffprobe's own count. ffprobe is a separate process and cannot open a Qt resource
 * path, so the test first copies each clip to a temporary folder. The count taken from that copy
 * is what the player must reach.
 */
#include "widgets_extra/media_player_widget.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

namespace {

// Frames of the clip's video stream as ffprobe decodes them.
[[nodiscard]] int ProbeFrames(const QString &path) {
	auto process = QProcess();
	process.start(KORVID_GUIDE_TEST_FFPROBE, {
		"-v", "error",
		"-count_frames",
		"-select_streams", "v:0",
		"-show_entries", "stream=nb_read_frames",
		"-of", "csv=p=0",
		path,
	});
	EXPECT_TRUE(process.waitForFinished(-1));
	// Output that is not a number, as when ffprobe fails, becomes 0 here and then misses the
	// caller's minimum of 25.
	return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toInt();
}

TEST(GuideVideosTest, EveryClipPlaysTheFramesFfprobeCounts) {
	auto dir = QTemporaryDir();
	auto names = QStringList();
	for (const auto language : { "chinese", "japanese", "english" }) {
		for (auto number = 1; number <= 5; ++number) {
			names.push_back(QString("%1_%2").arg(language).arg(number));
		}
	}
	names.push_back("all_language_1");
	for (const auto &name : names) {
		SCOPED_TRACE(name.toStdString());
		const auto resource = QString(":/Dialog/%1.mp4").arg(name);
		const auto copy = dir.filePath(name + ".mp4");
		ASSERT_TRUE(QFile::copy(resource, copy));
		const auto probed = ProbeFrames(copy);
		EXPECT_GE(probed, 25);

		auto player = Ui::MediaPlayerWidget(nullptr, false, false);
		player.addMediaList(QUrl("qrc" + resource));
		ASSERT_TRUE(player.isLoaded());
		player.play();
		auto shown = 0;
		// The tick bound ends the loop for a player that never stops by itself.
		for (auto ticks = 0; player.isPlaying() && ticks < 1000; ++ticks) {
			player.updateFrame();
			shown = std::max(shown, player.framesShown());
		}
		EXPECT_EQ(shown, probed);
		EXPECT_EQ(player.currentImage().size(), (name == "all_language_1")
			? QSize(594, 394)
			: QSize(400, 251));
	}
}

} // namespace
