#pragma once

#include "Storage/recent_image.h"
#include "ui/image/image_gate.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <functional>
#include <memory>

namespace RightBar::Sticker {
class Sticker;
} // namespace RightBar::Sticker

namespace Data {

class LocalImage;
class StickerImage;

// Where the picture of an image element comes from: a local image file or
// a sticker of the sticker library. GUI thread.
class Image : public Storage::RecentImage {
public:
	class Data {
	public:
		virtual ~Data() = default;
		[[nodiscard]] virtual int type() const = 0;
		[[nodiscard]] virtual Data *clone() const = 0;
	};

	static constexpr auto kLocalType = 1;
	static constexpr auto kStickerType = 2;

	// Without data: only downloadImage() and stickersSavePath() serve.
	Image();
	explicit Image(const QString &path);
	// Borrows the sticker, which must outlive the image.
	explicit Image(const RightBar::Sticker::Sticker *sticker);
	explicit Image(std::shared_ptr<RightBar::Sticker::Sticker> sticker);
	Image(const Image &other);
	Image &operator=(const Image &other) = delete;
	virtual ~Image();

	[[nodiscard]] virtual Image *clone() const;

	[[nodiscard]] bool hasData() const {
		return _data != nullptr;
	}
	[[nodiscard]] int type() const;
	[[nodiscard]] LocalImage *localImage() const;
	[[nodiscard]] StickerImage *stickerImage() const;

	template <typename OnLocal, typename OnSticker>
	decltype(auto) match(OnLocal &&onLocal, OnSticker &&onSticker) const;

	// Replaces the data by a copy of the given one.
	void setData(const Data *data);

	[[nodiscard]] QImage image(const QSize &size) const;
	// Why the local picture read last was not read; None when it was.
	[[nodiscard]] Images::PictureRefusal refusal() const;
	[[nodiscard]] QString localPath() const override;
	[[nodiscard]] bool isSvg() const;
	void setCachedImage(QImage image);

	void setListShowPixmap(QPixmap pixmap);
	void setListShowPixmap(QSize size);
	[[nodiscard]] QPixmap listShowPixmap() const {
		return _listShowPixmap;
	}

	[[nodiscard]] QByteArray serialize() const override;
	[[nodiscard]] static std::shared_ptr<Image> Deserialize(
		const QByteArray &bytes);

	// GET of the URL; the body goes to the local file (replaced), then
	// done(true, the file's path); done(false, "") on any failure. The
	// result is that of the request call.
	bool downloadImage(
		std::function<void(bool, QString)> done,
		const QString &url,
		const QString &localPath,
		bool sync) const;
	// The working folder followed by "Korvid/File/Stickers".
	[[nodiscard]] QString stickersSavePath() const;

	[[nodiscard]] bool isSticker() const override;
	[[nodiscard]] bool sameSticker(
		const Storage::RecentImage &other) const override;
	[[nodiscard]] std::shared_ptr<Storage::RecentImage> stickerCopy() const override;

private:
	[[nodiscard]] const Data &data() const;

	std::unique_ptr<Data> _data;
	QPixmap _listShowPixmap;

};

// The decoded picture of a local image, decoded once.
class ProccessImage final {
public:
	// A picture other than SVG is read shrunk to fit the box when one is
	// given.
	[[nodiscard]] QImage process(
		const QString &path,
		const QSize &size,
		bool prepareSvg,
		QSize box = QSize());
	void setImage(QImage image);
	// What was read for it elsewhere (a null picture with the reason it
	// was refused): not read again.
	void setRead(QImage image, Images::PictureRefusal refusal);
	[[nodiscard]] QImage loadFromFile(
		const QString &path,
		const QSize &size,
		bool fromFile,
		bool prepareSvg,
		QSize box = QSize()) const;
	[[nodiscard]] Images::PictureRefusal refusal() const {
		return _refusal;
	}

	// A picture other than SVG, as process() reads it; on any thread.
	[[nodiscard]] static QImage ReadPicture(
		const QString &path,
		QSize box,
		Images::PictureRefusal &refusal);

private:
	QImage _image;
	bool _read = false;
	mutable Images::PictureRefusal _refusal = Images::PictureRefusal::None;

};

class LocalImage final : public Image::Data {
public:
	explicit LocalImage(const QString &path);

	[[nodiscard]] int type() const override {
		return Image::kLocalType;
	}
	[[nodiscard]] Image::Data *clone() const override;

	[[nodiscard]] const QString &path() const {
		return _path;
	}
	[[nodiscard]] const std::shared_ptr<ProccessImage> &cache() const {
		return _cache;
	}
	// The box the picture is read to fit (at most what it prints at);
	// invalid for its own size.
	void setDecodeBox(QSize box) {
		_box = box;
	}
	[[nodiscard]] QSize decodeBox() const {
		return _box;
	}

private:
	QString _path;
	QSize _box;
	std::shared_ptr<ProccessImage> _cache;

};

class StickerImage final : public Image::Data {
public:
	explicit StickerImage(const RightBar::Sticker::Sticker *sticker);
	explicit StickerImage(std::shared_ptr<RightBar::Sticker::Sticker> sticker);

	[[nodiscard]] int type() const override {
		return Image::kStickerType;
	}
	[[nodiscard]] Image::Data *clone() const override;

	[[nodiscard]] const RightBar::Sticker::Sticker *sticker() const {
		return _sticker;
	}
	[[nodiscard]] const std::shared_ptr<RightBar::Sticker::Sticker> &owner() const {
		return _owner;
	}

	// Equal image URLs, sticker ids, type ids and names.
	friend bool operator==(const StickerImage &a, const StickerImage &b);

private:
	const RightBar::Sticker::Sticker *_sticker = nullptr;
	std::shared_ptr<RightBar::Sticker::Sticker> _owner;

};

// A programming error unless the type is local or sticker.
[[noreturn]] void UnexpectedImageType();

template <typename OnLocal, typename OnSticker>
decltype(auto) Image::match(OnLocal &&onLocal, OnSticker &&onSticker) const {
	switch (type()) {
	case kLocalType:
		return onLocal(*static_cast<const LocalImage*>(_data.get()));
	case kStickerType:
		return onSticker(*static_cast<const StickerImage*>(_data.get()));
	}
	UnexpectedImageType();
}

// Gives the storage the reader of the recent-images list.
void InstallRecentImageReader();

} // namespace Data
