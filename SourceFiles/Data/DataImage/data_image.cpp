/*
 * Holds one picture source, a local file or a sticker, behind a cloneable data object and turns it
 * into images, list thumbnails and bytes for the recent-images list. The type tag picks the
 * branch, and the casts trust it, so a tag must agree with the class that returns it. Local
 * pictures are decoded once into the cache object of their LocalImage, while sticker requests go
 * on to the sticker itself. Bytes written by serialize() come back through Deserialize(), which
 * InstallRecentImageReader() hands to the storage.
 */
#include "Data/DataImage/data_image.h"

#include "Data/DataImage/sticker.h"
#include "Data/data_web_fetcher.h"
#include "base/assertion.h"
#include "core/settings_globals.h"
#include "ui/image/image_prepare.h"
#include "ui/style/style_core_scale.h"
#include "util/image_util.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QFile>

namespace Data {
namespace {

// Both serialize() and Deserialize() set this version, so stored bytes keep one encoding whatever
// Qt the program is built with. Changing it can make entries already stored unreadable.
constexpr auto kStreamVersion = 14;
static_assert(QDataStream::Qt_5_1 == kStreamVersion);
constexpr auto kListCellInset = 16;

} // namespace

void UnexpectedImageType() {
	Unexpected("Type in Image::match.");
}

Image::Image() = default;

Image::Image(const QString &path)
: _data(std::make_unique<LocalImage>(path)) {
}

Image::Image(const RightBar::Sticker::Sticker *sticker)
: _data(std::make_unique<StickerImage>(sticker)) {
}

Image::Image(std::shared_ptr<RightBar::Sticker::Sticker> sticker)
: _data(std::make_unique<StickerImage>(std::move(sticker))) {
}

// The data is cloned, but the list pixmap is not carried over, so a copy shows none until
// setListShowPixmap() is called on it.
Image::Image(const Image &other)
: _data(other._data ? other._data->clone() : nullptr) {
}

Image::~Image() = default;

Image *Image::clone() const {
	return new Image(*this);
}

const Image::Data &Image::data() const {
	// An image without data stops here, so methods that must accept one, such as image() and
	// refusal(), test _data before asking for the type.
	Assert(_data != nullptr);
	return *_data;
}

int Image::type() const {
	return data().type();
}

// The cast is unchecked: call it only after the type was found to be kLocalType. Without data the
// result is null.
LocalImage *Image::localImage() const {
	return static_cast<LocalImage*>(_data.get());
}

StickerImage *Image::stickerImage() const {
	return static_cast<StickerImage*>(_data.get());
}

void Image::setData(const Data *data) {
	// The clone is made before reset() deletes the old data, so passing this image's own data
	// works too.
	_data.reset(data ? data->clone() : nullptr);
}

QImage Image::image(const QSize &size) const {
	if (!_data) {
		return QImage();
	}
	switch (_data->type()) {
	case kLocalType: {
		const auto local = localImage();
		// The size matters only for SVG files; other pictures are limited by the decode box
		// instead.
		return local->cache()->process(
			local->path(),
			size,
			false,
			local->decodeBox());
	}
	case kStickerType:
		return stickerImage()->sticker()->image(size);
	}
	return QImage();
}

Images::PictureRefusal Image::refusal() const {
	return (_data && _data->type() == kLocalType)
		? localImage()->cache()->refusal()
		: Images::PictureRefusal::None;
}

QString Image::localPath() const {
	return match([](const LocalImage &local) {
		return local.path();
	}, [](const StickerImage &sticker) {
		return sticker.sticker()->loaclPath();
	});
}

bool Image::isSvg() const {
	return localPath().toLower().endsWith("svg");
}

void Image::setCachedImage(QImage image) {
	if (type() == kLocalType) {
		localImage()->cache()->setImage(std::move(image));
	}
}

void Image::setListShowPixmap(QPixmap pixmap) {
	_listShowPixmap = std::move(pixmap);
}

void Image::setListShowPixmap(QSize size) {
	if (type() == kStickerType) {
		// The sticker builds and keeps its own list pixmap, which changes it, while StickerImage
		// hands out a const pointer.
		const auto sticker = const_cast<RightBar::Sticker::Sticker*>(
			stickerImage()->sticker());
		sticker->loadListShowImage(size);
		_listShowPixmap = sticker->listShowPixmap();
		return;
	}
	const auto picture = image(size);
	// Without a picture the previous list pixmap stays.
	if (picture.isNull()) {
		return;
	}
	if (picture.size() == size) {
		_listShowPixmap = QPixmap::fromImage(picture);
		return;
	}
	// The longer side gets the cell width less the inset, at least 1. With a width of 100 and a
	// scaled inset of 16, side is 84: a 400x200 picture has ratio 0.5 and gives 84x42, a 200x400
	// one has ratio 2 and gives 42x84.
	const auto ratio = double(picture.height()) / picture.width();
	const auto pixelRatio = style::DevicePixelRatio();
	const auto side = std::max(
		size.width() - style::ConvertScale(kListCellInset),
		1);
	const auto target = (picture.width() > picture.height())
		? QSize(side, int(side * ratio))
		: QSize(int(side / ratio), side);
	// Scaled to device pixels and then tagged with the ratio, so it is sharp yet keeps its logical
	// size: a target of 84x42 at ratio 2 becomes 168x84 pixels.
	auto scaled = picture.scaled(
		QSize(
			qRound(double(target.width()) * pixelRatio),
			qRound(double(target.height()) * pixelRatio)),
		Qt::KeepAspectRatio,
		Qt::SmoothTransformation);
	scaled.setDevicePixelRatio(pixelRatio);
	_listShowPixmap = QPixmap::fromImage(std::move(scaled));
}

// The type tag goes first and the fields follow in the order Deserialize() reads them; change both
// together. A sticker's fill, thickness and aspect flag are not stored.
QByteArray Image::serialize() const {
	auto result = QByteArray();
	auto stream = QDataStream(&result, QIODevice::WriteOnly);
	stream.setVersion(kStreamVersion);
	match([&](const LocalImage &local) {
		stream << qint32(kLocalType) << local.path();
	}, [&](const StickerImage &image) {
		const auto sticker = image.sticker();
		// An empty name or type id list is written as the accessor's fallback text. The comparison
		// uses the same accessors, so a restored sticker still equals its source.
		stream
			<< qint32(kStickerType)
			<< qint32(sticker->stickerId())
			<< sticker->typeIds()
			<< sticker->stickerName()
			<< sticker->imageUrl();
	});
	return result;
}

std::shared_ptr<Image> Image::Deserialize(const QByteArray &bytes) {
	auto stream = QDataStream(bytes);
	stream.setVersion(kStreamVersion);
	auto type = qint32(0);
	stream >> type;
	// Empty or cut-off bytes leave the stream in an error state, which is checked before the value
	// is used.
	if (stream.status() != QDataStream::Ok) {
		return nullptr;
	}
	if (type == kLocalType) {
		auto path = QString();
		stream >> path;
		return (stream.status() == QDataStream::Ok)
			? std::make_shared<Image>(path)
			: nullptr;
	} else if (type == kStickerType) {
		auto id = qint32(0);
		auto typeIds = QString();
		auto name = QString();
		auto url = QString();
		stream >> id >> typeIds >> name >> url;
		if (stream.status() != QDataStream::Ok) {
			return nullptr;
		}
		// The new image owns this sticker. The look that was not stored gets fixed values: aspect
		// ratio kept, filled, thickness 1.
		return std::make_shared<Image>(
			std::make_shared<RightBar::Sticker::Sticker>(
				id,
				typeIds,
				name,
				url,
				true,
				true,
				1));
	}
	return nullptr;
}

bool Image::downloadImage(
		std::function<void(bool, QString)> done,
		const QString &url,
		const QString &localPath,
		bool sync) const {
	const auto fetcher = CurrentWebFetcher();
	if (!fetcher) {
		if (done) {
			done(false, QString());
		}
		return false;
	}
	// The callbacks capture by value, since they may run after this call has returned. The file is
	// opened only once a body has arrived, so a failed request leaves an existing file untouched.
	return fetcher->get(url, sync, [=](QByteArray body) {
		auto file = QFile(localPath);
		if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
			if (done) {
				done(false, QString());
			}
			return;
		}
		file.write(body);
		file.close();
		if (done) {
			done(true, file.fileName());
		}
	}, [=](int) {
		if (done) {
			done(false, QString());
		}
	});
}

QString Image::stickersSavePath() const {
	// No separator is added, so gWorkingDir has to end with one for this to be a folder inside it.
	return gWorkingDir + "Korvid/File/Stickers";
}

bool Image::isSticker() const {
	return _data && _data->type() == kStickerType;
}

bool Image::sameSticker(const Storage::RecentImage &other) const {
	// Another kind of recent image gives null here and counts as different.
	const auto image = dynamic_cast<const Image*>(&other);
	return isSticker()
		&& image
		&& image->isSticker()
		&& (*stickerImage() == *image->stickerImage());
}

std::shared_ptr<Storage::RecentImage> Image::stickerCopy() const {
	if (!isSticker()) {
		return nullptr;
	}
	// The copy owns a new sticker, so unlike clone() it does not depend on a borrowed one staying
	// alive.
	return std::make_shared<Image>(stickerImage()->sticker()->sourceCopy());
}

QImage ProccessImage::process(
		const QString &path,
		const QSize &size,
		bool prepareSvg,
		QSize box) {
	// A held picture is returned whatever size or box is asked for later. After a null result the
	// file is tried again on the next call, unless setRead() recorded that null as final.
	if (_image.isNull() && !_read) {
		_image = loadFromFile(path, size, true, prepareSvg, box);
	}
	return _image;
}

void ProccessImage::setImage(QImage image) {
	_image = std::move(image);
	// Lets process() read the file again if the image set here is null.
	_read = false;
}

void ProccessImage::setRead(QImage image, Images::PictureRefusal refusal) {
	_image = std::move(image);
	_refusal = refusal;
	_read = true;
}

QImage ProccessImage::ReadPicture(
		const QString &path,
		QSize box,
		Images::PictureRefusal &refusal) {
	// Within the budget of pictures from outside, like every picture.
	auto read = Images::Read({
		.path = path,
		.maxSize = box.isValid() ? box : QSize(-1, -1),
	});
	// A null picture without a stated reason becomes Unknown, so None can't come with a failed
	// read.
	refusal = read.image.isNull()
		? ((read.refusal == Images::PictureRefusal::None)
			? Images::PictureRefusal::Unknown
			: read.refusal)
		: Images::PictureRefusal::None;
	return std::move(read.image);
}

QImage ProccessImage::loadFromFile(
		const QString &path,
		const QSize &size,
		bool fromFile,
		bool prepareSvg,
		QSize box) const {
	// Clears the reason of an earlier read. Only ReadPicture() sets a new one, so an empty path or
	// an SVG leaves None.
	_refusal = Images::PictureRefusal::None;
	if (path.isEmpty()) {
		return QImage();
	} else if (path.toLower().endsWith(".svg")) {
		return Util::ImageUtil::svgToQImage(
			path,
			size,
			fromFile,
			true,
			1,
			!prepareSvg);
	}
	return ReadPicture(path, box, _refusal);
}

LocalImage::LocalImage(const QString &path)
: _path(path)
, _cache(std::make_shared<ProccessImage>()) {
}

Image::Data *LocalImage::clone() const {
	// The clone starts with an empty cache of its own and decodes the file again, within the same
	// box.
	const auto result = new LocalImage(_path);
	result->_box = _box;
	return result;
}

StickerImage::StickerImage(const RightBar::Sticker::Sticker *sticker)
: _sticker(sticker) {
}

StickerImage::StickerImage(std::shared_ptr<RightBar::Sticker::Sticker> sticker)
: _sticker(sticker.get())
, _owner(std::move(sticker)) {
}

Image::Data *StickerImage::clone() const {
	// Shares ownership when there is an owner; otherwise the clone borrows too, and the sticker
	// must outlive it as well.
	return _owner ? new StickerImage(_owner) : new StickerImage(_sticker);
}

bool operator==(const StickerImage &a, const StickerImage &b) {
	const auto x = a.sticker();
	const auto y = b.sticker();
	// Two images without a sticker are not equal.
	return x && y
		&& x->imageUrl() == y->imageUrl()
		&& x->stickerId() == y->stickerId()
		&& x->typeIds() == y->typeIds()
		&& x->stickerName() == y->stickerName();
}

void InstallRecentImageReader() {
	Storage::SetRecentImageReader([](const QByteArray &bytes) {
		return std::shared_ptr<Storage::RecentImage>(Image::Deserialize(bytes));
	});
}

} // namespace Data
