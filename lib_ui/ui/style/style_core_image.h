#pragma once

#include "ui/style/style_core_parts.h"

#include <QtCore/QPoint>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

class QPainter;

namespace style::internal {

// One embedded picture for one scale, or a "GENERATE:SIZE:" placeholder.
struct ImageMask {
	const uchar *data = nullptr;
	int size = 0;
};

class MonoImage : public MonoPart<MonoImage, ImageMask> {
public:
	MonoImage(
		const ImageMask *mask1x,
		const ImageMask *mask2x,
		const ImageMask *mask3x,
		const QPoint &offset);
	MonoImage(MonoImage &&other) = default;
	MonoImage &operator=(MonoImage &&other) = default;

	// A freshly decoded picture for the current scale.
	[[nodiscard]] QImage ensureImage() const;

private:
	friend class MonoPart<MonoImage, ImageMask>;

	static constexpr auto kImage = true;
	[[nodiscard]] static PartCaches<ImageMask> &Caches();
	[[nodiscard]] QImage prepareMask(int scale) const;
	[[nodiscard]] static QPixmap PreparePixmap(
		const QImage &mask,
		const QColor &color);

	// The 1x picture is the part's first mask.
	const ImageMask *_mask2x = nullptr;
	const ImageMask *_mask3x = nullptr;

};

class ImageData : public PartsData<ImageData, MonoImage> {
public:
	template <typename ...MonoImages>
	explicit ImageData(MonoImages &&...images)
	: PartsData(std::forward<MonoImages>(images)...) {
	}

	[[nodiscard]] QImage ensureImage() const;

private:
	friend class PartsData<ImageData, MonoImage>;

	[[nodiscard]] static Registry &Registered();

};

// The full-colour picture value that style objects hold.
class Image : public PartsValue<ImageData> {
public:
	using PartsValue::PartsValue;

	[[nodiscard]] QImage ensureImage() const {
		return _data->ensureImage();
	}

};

} // namespace style::internal
