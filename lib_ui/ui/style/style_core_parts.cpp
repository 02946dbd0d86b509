#include "ui/style/style_core_parts.h"

#include "ui/style/style_core.h"

#include <QtCore/QDataStream>
#include <QtGui/QPainter>

#include <cstring>

namespace style::internal {
namespace {

constexpr auto kGenerateTag = "GENERATE:";
constexpr auto kGenerateTagLength = 9;
constexpr auto kSizeTag = "SIZE:";
constexpr auto kSizeTagLength = 5;

} // namespace

std::uint32_t ColorKey(const QColor &color) {
	return (std::uint32_t(color.red()) << 24)
		| (std::uint32_t(color.green()) << 16)
		| (std::uint32_t(color.blue()) << 8)
		| std::uint32_t(color.alpha());
}

QSize GeneratedMaskSize(const uchar *data, int size, int scale, bool image) {
	if (size <= kGenerateTagLength
		|| std::memcmp(data, kGenerateTag, kGenerateTagLength) != 0) {
		return QSize(-1, -1);
	}
	if (size <= kGenerateTagLength + kSizeTagLength
		|| std::memcmp(
			data + kGenerateTagLength,
			kSizeTag,
			kSizeTagLength) != 0) {
		if (image) {
			Unexpected("Bad data in generated image!");
		}
		Unexpected("Bad data in generated icon!");
	}
	const auto skip = kGenerateTagLength + kSizeTagLength;
	const auto bytes = QByteArray::fromRawData(
		reinterpret_cast<const char*>(data) + skip,
		size - skip);
	auto stream = QDataStream(bytes);
	stream.setVersion(QDataStream::Qt_5_1);
	qint32 width = 0, height = 0;
	stream >> width >> height;
	Assert(stream.status() == QDataStream::Ok);

	return QSize(ConvertScale(width, scale), ConvertScale(height, scale));
}

QSize PixmapLogicalSize(const QPixmap &pixmap) {
	const auto ratio = DevicePixelRatio();
	return QSize(
		qRound(pixmap.width() / double(ratio)),
		qRound(pixmap.height() / double(ratio)));
}

void PaintPart(
		QPainter &p,
		const QPoint &pos,
		int outerw,
		const QPoint &offset,
		const QSize &size,
		const QPixmap &pixmap,
		const Color &color) {
	auto x = pos.x() + offset.x();
	const auto y = pos.y() + offset.y();
	if (RightToLeft()) {
		x = outerw - x - size.width();
	}
	if (pixmap.isNull()) {
		p.fillRect(QRect(QPoint(x, y), size), color->b);
	} else {
		p.drawPixmap(QPoint(x, y), pixmap);
	}
}

} // namespace style::internal
