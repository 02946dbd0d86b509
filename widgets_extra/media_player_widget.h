#pragma once

#include "widgets_extra/video_decoder.h"

#include <QtCore/QList>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QTimer;

namespace Ui {

// Plays short silent clips (local files or "qrc:" resources) read whole
// into memory, clipped to a rounded rectangle, paced by the clip's frame
// rate, looping when asked. Without a frame it paints a placeholder.
class MediaPlayerWidget : public QWidget {
	Q_OBJECT

public:
	MediaPlayerWidget(QWidget *parent, bool autoPlay, bool autoLoop);
	~MediaPlayerWidget();

	bool addMedia(const QUrl &url);
	// addMedia, and the URL joins the play list on success.
	void addMediaList(const QUrl &url);
	void play();
	void pause();
	void stop();
	void setAutoPlay(bool autoPlay);
	void setAutoLoop(bool autoLoop);
	void setBorderRadius(int radius, bool topCornersOnly);
	void setMediaPlayColor(const QColor &placeholder, const QColor &text);

	// The tick interval for a frame rate: 5 ms short of the frame period,
	// at least 1 ms.
	[[nodiscard]] static int TickInterval(double frameRate);

	[[nodiscard]] bool isPlaying() const {
		return _playing;
	}
	[[nodiscard]] bool isLoaded() const;
	[[nodiscard]] QUrl currentUrl() const {
		return _url;
	}
	[[nodiscard]] double frameRate() const;
	[[nodiscard]] QImage currentImage() const {
		return _image;
	}
	[[nodiscard]] const QList<QUrl> &playList() const {
		return _playList;
	}
	[[nodiscard]] QTimer *frameTimer() const {
		return _timer;
	}
	// Frames shown since the clip was loaded or rewound.
	[[nodiscard]] int framesShown() const {
		return _framesShown;
	}

	// One tick of the frame timer.
	void updateFrame();
	// Unloads the clip.
	void cleanUp();

protected:
	void paintEvent(QPaintEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	void endOfClip();

	VideoDecoder _decoder;
	QTimer *_timer = nullptr;
	QImage _image;
	QList<QUrl> _playList;
	QUrl _url;
	bool _playing = false;
	bool _autoPlay = true;
	bool _autoLoop = true;
	int _radius = 0;
	bool _topCornersOnly = false;
	QColor _placeholder;
	QColor _placeholderText = Qt::white;
	int _framesShown = 0;

};

} // namespace Ui
