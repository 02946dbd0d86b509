/*
 * Turns a media URL into painted frames. addMedia reads the file whole and hands the bytes to the
 * decoder, play starts the timer, and each tick takes one frame into _image and asks for a
 * repaint. When the decoder has no frame to give, endOfClip rewinds and, when looping, moves
 * through the play list. A clip has to be loaded before play does anything, and cleanUp resets
 * decoder, timer, image and _playing together.
 */
#include "widgets_extra/media_player_widget.h"

#include "styles/style_widgets.h"
#include "ui/plain_text.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace Ui {
namespace {

QString PathOf(const QUrl &url) {
	if (url.isLocalFile()) {
		return url.toLocalFile();
	} else if (url.scheme() == "qrc") {
		// Drops the scheme but keeps the colon: "qrc:/a/b.mp4" becomes ":/a/b.mp4", the form in
		// which QFile finds resources.
		return url.toString().mid(url.scheme().size());
	}
	return url.toString();
}

} // namespace

MediaPlayerWidget::MediaPlayerWidget(
	QWidget *parent,
	bool autoPlay,
	bool autoLoop)
: QWidget(parent)
, _timer(new QTimer(this))
, _autoPlay(autoPlay)
, _autoLoop(autoLoop)
, _placeholder(st::themeColor->c) {
	Ui::SetStyleSheet(this, "background:transparent;");
	connect(_timer, &QTimer::timeout, this, [this] { updateFrame(); });
}

MediaPlayerWidget::~MediaPlayerWidget() {
	_playList.clear();
	_url = QUrl();
	cleanUp();
}

int MediaPlayerWidget::TickInterval(double frameRate) {
	const auto rate = (frameRate > 0.) ? frameRate : 25.;
	// 25 fps gives 40 - 5 = 35 ms; 200 fps gives 5 - 5 = 0, raised to 1. A rate of zero or less
	// counts as 25.
	return std::max(int(1000. / rate - 5.), 1);
}

bool MediaPlayerWidget::isLoaded() const {
	return _decoder.isOpen();
}

double MediaPlayerWidget::frameRate() const {
	return _decoder.frameRate();
}

bool MediaPlayerWidget::addMedia(const QUrl &url) {
	const auto path = PathOf(url);
	if (!QFile::exists(path)) {
		return false;
	}
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		qDebug().noquote()
			<< (QString::fromUtf8("无法打开视频文件:“") + path + QString::fromUtf8("”"));
		return false;
	}
	// Runs only once the file is open, so a missing or unreadable file leaves the current clip
	// untouched. Empty or undecodable data leaves the widget unloaded, with _url still naming the
	// earlier clip.
	cleanUp();
	auto bytes = file.readAll();
	file.close();
	if (bytes.isEmpty()) {
		qDebug().noquote()
			<< (QString::fromUtf8("资源数据为空：“") + path + QString::fromUtf8("”"));
		return false;
	}
	if (!_decoder.open(std::move(bytes), path)) {
		update();
		return false;
	}
	_url = url;
	_framesShown = 0;
	qDebug().noquote()
		<< QString::fromUtf8("视频加载成功:") << path
		<< QString::fromUtf8("分辨率:")
		<< (QString::number(_decoder.width()) + "x" + QString::number(_decoder.height()))
		<< QString::fromUtf8("帧率:") << _decoder.frameRate();
	return true;
}

void MediaPlayerWidget::addMediaList(const QUrl &url) {
	if (addMedia(url)) {
		_playList.push_back(url);
	}
}

void MediaPlayerWidget::play() {
	if (!_decoder.isOpen()
		|| !_url.isValid()
		|| _url.isEmpty()
		|| _playing) {
		return;
	}
	_playing = true;
	_timer->start(TickInterval(_decoder.frameRate()));
}

void MediaPlayerWidget::pause() {
	_playing = false;
	_timer->stop();
}

void MediaPlayerWidget::stop() {
	_playing = false;
	_timer->stop();
	// _image is kept, so the last frame stays on screen after a stop.
	_decoder.rewind();
	_framesShown = 0;
}

void MediaPlayerWidget::setAutoPlay(bool autoPlay) {
	_autoPlay = autoPlay;
}

void MediaPlayerWidget::setAutoLoop(bool autoLoop) {
	_autoLoop = autoLoop;
}

void MediaPlayerWidget::setBorderRadius(int radius, bool topCornersOnly) {
	_radius = radius;
	_topCornersOnly = topCornersOnly;
	update();
}

void MediaPlayerWidget::setMediaPlayColor(
		const QColor &placeholder,
		const QColor &text) {
	_placeholder = placeholder;
	_placeholderText = text;
	update();
}

void MediaPlayerWidget::updateFrame() {
	// Ticks do nothing until addMediaList has put a URL in the list, even with a clip open.
	if (_playList.isEmpty() || !_decoder.isOpen()) {
		return;
	}
	if (_decoder.next() == VideoDecoder::Result::Frame) {
		_image = _decoder.image();
		++_framesShown;
		update();
		return;
	}
	endOfClip();
}

void MediaPlayerWidget::endOfClip() {
	stop();
	if (!_autoLoop) {
		return;
	}
	// The next clip of the list after the current one, or the same again.
	const auto index = _playList.indexOf(_url);
	// With [a, b, c] and b current, this tries c, then a, and stops on reaching b, which stop()
	// has already rewound. A clip that fails to load is passed over. For a URL outside the list
	// indexOf gives -1, so the search starts at the first entry.
	for (auto i = 1; i <= _playList.size(); ++i) {
		const auto &next = _playList[(index + i) % _playList.size()];
		if (next == _url) {
			break;
		}
		if (addMedia(next)) {
			break;
		}
	}
	play();
}

void MediaPlayerWidget::cleanUp() {
	if (_timer->isActive()) {
		_timer->stop();
	}
	_decoder.close();
	_playing = false;
	_image = QImage();
	_framesShown = 0;
}

void MediaPlayerWidget::showEvent(QShowEvent *e) {
	QWidget::showEvent(e);
	// Showing the widget again also resumes a paused clip from where it stood.
	if (_autoPlay) {
		play();
	}
}

void MediaPlayerWidget::paintEvent(QPaintEvent *e) {
	{
		auto p = QPainter(this);
		p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
		auto shape = QPainterPath();
		shape.addRoundedRect(rect(), _radius, _radius);
		if (_topCornersOnly) {
			auto strip = QPainterPath();
			strip.addRect(0, 0, width(), _radius);
			auto rest = QPainterPath();
			rest.addRect(0, _radius, width(), height() - _radius);
			// Only the top _radius rows keep the rounded outline; the plain rectangle below them
			// makes the bottom corners square.
			shape = shape.intersected(strip).united(rest);
		}
		p.save();
		if (!_image.isNull()) {
			p.setClipPath(shape);
			const auto bounds = shape.boundingRect();
			// The image is stretched to the widget without keeping its proportions, and the clip
			// path cuts off the extra 5 pixels.
			p.drawImage(
				QRectF(bounds.x(), bounds.y(), bounds.width() + 5, bounds.height() + 5),
				_image);
		} else {
			p.fillPath(shape, _placeholder);
			p.setPen(_placeholderText);
			p.drawText(rect(), Qt::AlignCenter, QString::fromUtf8("没有视频"));
		}
		p.restore();
	}
	QWidget::paintEvent(e);
}

} // namespace Ui
