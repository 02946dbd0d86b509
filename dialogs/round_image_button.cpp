/*
 * Draws a picture cropped to the widget's ellipse with the button's text on top, and reports
 * hovering as a stream. setImage settles the picture through its fallbacks, and paintEvent scales
 * it anew each time, leaving the stored image unscaled.
 */
#include "dialogs/round_image_button.h"

#include "ui/image/image_prepare.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr auto kDefaultAvatar = ":/Homepage/login.png";

} // namespace

RoundImageButton::RoundImageButton(
	const QString &path,
	QSize size,
	QWidget *parent)
: QPushButton(parent) {
	// Fixed before setImage, whose last fallback creates an image of size().
	setFixedSize(size);
	setImage(path);
}

void RoundImageButton::setImage(const QString &path) {
	// The picture may come from the back end: read within the limits.
	_image = Images::Read({ .path = path }).image;
	if (_image.isNull()) {
		_image = QImage(kDefaultAvatar);
	}
	if (_image.isNull()) {
		_image = QImage(size(), QImage::Format_RGB888);
		_image.fill(Qt::gray);
	}
	update();
}

void RoundImageButton::enterEvent(QEvent *e) {
	Q_UNUSED(e);
	_hoverChanges.fire(true);
}

void RoundImageButton::leaveEvent(QEvent *e) {
	Q_UNUSED(e);
	_hoverChanges.fire(false);
}

void RoundImageButton::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	auto clip = QPainterPath();
	clip.addEllipse(QRectF(rect()));
	p.setClipPath(clip);
	if (!_image.isNull() && !size().isEmpty()) {
		const auto scaled = _image.scaled(
			size(),
			Qt::KeepAspectRatioByExpanding,
			Qt::SmoothTransformation);
		// Expanding makes one side fit and the other overhang, and the middle is cut out: 200 x
		// 100 on a 50 x 50 button scales to 100 x 50, taken from x = 25.
		const auto source = QRect(
			(scaled.width() - width()) / 2,
			(scaled.height() - height()) / 2,
			width(),
			height());
		p.drawImage(rect(), scaled, source);
	}
	if (!text().isEmpty()) {
		p.setPen(palette().color(QPalette::ButtonText));
		p.drawText(rect(), Qt::AlignCenter, text());
	}
}
