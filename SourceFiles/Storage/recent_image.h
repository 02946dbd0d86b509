#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace Storage {

// One entry of the recently used images: a local picture file or a
// sticker of the sticker library. The image layer provides it.
class RecentImage {
public:
	virtual ~RecentImage() = default;

	[[nodiscard]] virtual QByteArray serialize() const = 0;
	[[nodiscard]] virtual bool isSticker() const = 0;
	// The file of a local image.
	[[nodiscard]] virtual QString localPath() const = 0;
	// Whether both are sticker images of the same sticker.
	[[nodiscard]] virtual bool sameSticker(const RecentImage &other) const = 0;
	// A sticker image made from a copy of this image's sticker.
	[[nodiscard]] virtual std::shared_ptr<RecentImage> stickerCopy() const = 0;
};

// Rebuilds an image from serialize(); null when the bytes make none.
using RecentImageReader = std::function<
	std::shared_ptr<RecentImage>(const QByteArray &bytes)>;

// Installed before the storage is made; without it the list starts empty.
void SetRecentImageReader(RecentImageReader reader);

} // namespace Storage
