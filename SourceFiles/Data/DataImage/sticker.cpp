/*
 * Draws one sticker whose picture a Document downloads and keeps on disk. When the document
 * reports a load, or when fill or thickness change, the list pixmap is rebuilt and update() fires.
 * Two results are cached apart: the list pixmap, in a fixed look, and the image paintSvg() draws
 * for the current device size in the sticker's own look.
 */
#include "Data/DataImage/sticker.h"

#include "Data/data_document.h"
#include "ui/style/style_core_scale.h"
#include "util/image_util.h"

#include <QtGui/QPainter>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>

namespace RightBar::Sticker {
namespace {

constexpr auto kMinThickness = 1;
constexpr auto kMaxThickness = 10;
constexpr auto kListCellInset = 16;

} // namespace

// The document is made without auto-save, so nothing is fetched until a picture is first asked
// for. The subscription is kept in _lifetime and so ends with the sticker.
Sticker::Sticker(
	int stickerId,
	const QString &typeIds,
	const QString &stickerName,
	const QString &imageUrl,
	bool aspectRatio,
	bool fill,
	int thickness)
: _stickerId(stickerId)
, _typeIds(typeIds)
, _stickerName(stickerName)
, _imageUrl(imageUrl)
, _aspectRatio(aspectRatio)
, _fill(fill)
, _thickness(std::clamp(thickness, kMinThickness, kMaxThickness))
, _document(std::make_shared<Data::Document>(imageUrl, Folder(), false)) {
	_document->loaded() | rpl::start_with_next([=, this](rpl::empty_value) {
		if (_listShowSize.width() >= 0 && _listShowSize.height() >= 0) {
			loadListShowImage(_listShowSize);
		}
		_update.fire({});
	}, _lifetime);
}

Sticker::~Sticker() = default;

QString Sticker::Folder() {
	return "Korvid/File/Stickers";
}

QString Sticker::typeIds() const {
	return _typeIds.isEmpty() ? QString("TypeId") : _typeIds;
}

QString Sticker::stickerName() const {
	return _stickerName.isEmpty() ? QString("Name") : _stickerName;
}

QString Sticker::loaclPath() const {
	return _document->localPath();
}

bool Sticker::loading() const {
	return _document->loading();
}

void Sticker::finishLoad() {
	_document->finishLoad();
}

void Sticker::destroyLoader() {
	_document->destroyLoader();
}

// Uses the sticker's own look, unlike the list picture.
QImage Sticker::image(QSize size) const {
	return _document->image(size, _fill, _thickness, false);
}

void Sticker::setFill(bool value) {
	if (_fill == value) {
		return;
	}
	_fill = value;
	lookChanged();
}

void Sticker::setThickness(int value) {
	_thickness = std::clamp(value, kMinThickness, kMaxThickness);
	lookChanged();
}

void Sticker::lookChanged() {
	_drawn = QImage();
	// No real size equals this one, so the next paintSvg() draws anew.
	_drawnSize = QSize(-1, -1);
	if (_listShowSize.width() >= 0 && _listShowSize.height() >= 0) {
		loadListShowImage(_listShowSize);
	}
	_update.fire({});
}

void Sticker::loadListShowImage(QSize size) {
	// Stored before the picture is known, so the loaded handler can retry with this size once the
	// download ends.
	_listShowSize = size;
	// The list look is fixed and ignores the sticker's fill and thickness. The document holds a
	// single decoded picture, so switching between this and image() makes it decode again.
	const auto image = _document->image(size, true, 1, true);
	if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
		return;
	}
	auto edge = size.width() - style::ConvertScale(kListCellInset);
	// A cell narrower than the inset uses its full width instead: a width of 10 with an inset of
	// 16 gives -6, so edge becomes 10.
	if (edge < 1) {
		edge = size.width();
		if (edge < 1) {
			return;
		}
	}
	// The longer side takes the edge: with edge 100, a 50x200 picture has ratio 4 and gives
	// 25x100.
	const auto ratio = double(image.height()) / image.width();
	const auto target = (image.height() >= image.width())
		? QSize(int(edge / ratio), edge)
		: QSize(edge, int(ratio * edge));
	const auto pixelRatio = style::DevicePixelRatio();
	auto scaled = image.scaled(
		QSize(
			qRound(double(target.width()) * pixelRatio),
			qRound(double(target.height()) * pixelRatio)),
		Qt::KeepAspectRatio,
		Qt::SmoothTransformation);
	scaled.setDevicePixelRatio(pixelRatio);
	_listShowPixmap = QPixmap::fromImage(std::move(scaled));
}

QPixmap Sticker::listShowPixmap() {
	// Tries again on each call while there is no pixmap, so the result may be null until the
	// picture is available.
	if (_listShowPixmap.isNull()
		&& _listShowSize.width() >= 0
		&& _listShowSize.height() >= 0) {
		loadListShowImage(_listShowSize);
	}
	return _listShowPixmap;
}

bool Sticker::paintSvg(QPainter *painter, const QRectF &rect) {
	const auto path = loaclPath();
	if (!path.toLower().endsWith(".svg")
		|| rect.width() <= 0
		|| rect.height() <= 0) {
		return false;
	}
	// The size it takes on the device (zoom, screen or printer), which
	// the decoder draws it at: its strokes are those of that size.
	const auto device = painter->deviceTransform();
	// The length of each matrix row gives the scale even under rotation. At zoom 2 turned by 90
	// degrees, m11 is 0 and m12 is 2, so scaleX is still 2 and a rect 50 wide needs 100 pixels.
	const auto scaleX = std::hypot(device.m11(), device.m12());
	const auto scaleY = std::hypot(device.m21(), device.m22());
	const auto size = QSize(
		std::max(qRound(rect.width() * scaleX), 1),
		std::max(qRound(rect.height() * scaleY), 1));
	if (_drawnSize != size) {
		// The thickness grows with the mean of both scales: 3 at scales 2 and 4 becomes 9.
		_drawn = Util::ImageUtil::svgStickerImage(
			path,
			size,
			_fill,
			std::clamp(_thickness, kMinThickness, kMaxThickness) * (scaleX + scaleY) / 2.);
		_drawnSize = size;
	}
	if (_drawn.isNull()) {
		return false;
	}
	// Keeps the render hint from leaking into the caller's painting.
	painter->save();
	painter->setRenderHint(QPainter::SmoothPixmapTransform);
	painter->drawImage(rect, _drawn);
	painter->restore();
	return true;
}

std::shared_ptr<Sticker> Sticker::sourceCopy() const {
	// Passes the raw fields, not the accessors, so fallback texts don't become real values. The
	// copy gets its own document and shares no cached picture or subscriber.
	return std::make_shared<Sticker>(
		_stickerId,
		_typeIds,
		_stickerName,
		_imageUrl,
		_aspectRatio,
		_fill,
		_thickness);
}

} // namespace RightBar::Sticker
