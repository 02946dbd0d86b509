#include "util/image_util.h"

#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/image/image_process.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtGui/QPainter>

#include <algorithm>
#include <memory>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Util {
namespace {

// The SVG text: a regular file of at most the picture file limit (never
// a FIFO or a device), or the text itself.
[[nodiscard]] QByteArray ReadSource(const QString &source, bool isFile) {
	return isFile
		? Images::ReadPictureFile(source, Images::kReadMaxFileSize)
		: source.toUtf8();
}

// Drawn (or recoloured) in the decoder process: the program never reads
// the SVG itself.
[[nodiscard]] Images::Outside::Answer DrawInDecoder(
		const QByteArray &bytes,
		QSize size,
		std::uint32_t options,
		int strokeWidth) {
	if (bytes.isEmpty()) {
		return {};
	}
	return Images::Outside::Ask({
		.kind = Images::Outside::Kind::SvgDraw,
		.bytes = bytes,
		.box = size.isEmpty() ? QSize() : size,
		.options = options,
		.strokeWidth = strokeWidth,
	});
}

// Reads a number as the C library does in the "C" locale.
[[nodiscard]] std::optional<double> ReadNumber(
		const std::string &text,
		size_t &position) {
	while (position < text.size() && std::isspace(uchar(text[position]))) {
		++position;
	}
	if (position < text.size() && text[position] == '+') {
		++position;
	}
	auto value = 0.;
	const auto begin = text.data() + position;
	const auto [end, error] = std::from_chars(
		begin,
		text.data() + text.size(),
		value);
	if (error != std::errc()) {
		return std::nullopt;
	}
	position += (end - begin);
	return value;
}

[[nodiscard]] QString WithoutTrailing(QString text, const QString &tail) {
	if (text.endsWith(tail)) {
		text.chop(tail.size());
	}
	return text;
}

} // namespace

QImage ImageUtil::rescaleImage(QImage image, QSize size) {
	const auto ratio = style::DevicePixelRatio();
	auto result = image.scaled(
		size * ratio,
		Qt::KeepAspectRatio,
		Qt::SmoothTransformation);
	result.setDevicePixelRatio(ratio);
	return result;
}

QPixmap ImageUtil::rescaleImageToPixmap(QImage image, QSize size) {
	return QPixmap::fromImage(rescaleImage(std::move(image), size));
}

QString ImageUtil::getLabelSizeFromImage(
		QString sizeText,
		QString imagePath,
		int width,
		int height) {
	const auto parts = sizeText.split('*');
	const auto metres = [&](int index) {
		return parts.size() == 2
			&& parts[index].endsWith('m')
			&& !parts[index].endsWith(QStringLiteral("mm"));
	};
	const auto firstMetres = metres(0);
	const auto secondMetres = metres(1);
	if (width == 0) {
		// The picture is read only when its size is asked for: a path
		// passed empty with the size given opens no file.
		// Its size from its own headers, when the gate would read it.
		const auto probe = imagePath.isEmpty()
			? Images::PictureProbe()
			: Images::ProbePicture(
				Images::ReadPictureFile(imagePath, Images::kReadMaxFileSize));
		if (probe.kind == Images::PictureKind::None
			|| probe.size.isEmpty()
			|| !Images::PictureFits(probe)) {
			return sizeText;
		}
		width = probe.size.width();
		height = probe.size.height();
	}
	auto numbers = sizeText;
	numbers.remove(QStringLiteral("mm")).remove(QStringLiteral("in"));
	const auto plain = numbers.trimmed().toStdString();
	auto position = size_t(0);
	const auto a = ReadNumber(plain, position);
	if (!a || position >= plain.size() || plain[position] != '*') {
		return sizeText;
	}
	++position;
	const auto b = ReadNumber(plain, position);
	if (!b) {
		return sizeText;
	}
	const auto a1 = *a * (firstMetres ? 100. : 1.);
	const auto b1 = *b * (secondMetres ? 100. : 1.);
	const auto differs = (width > height && b1 > a1)
		|| (width < height && a1 > b1);
	if (!differs) {
		return sizeText;
	}
	const auto one = [](double value) {
		return WithoutTrailing(QString::number(value, 'f', 1), ".0");
	};
	const auto two = [](double value) {
		return WithoutTrailing(QString::number(value, 'f', 2), ".00");
	};
	if (sizeText.endsWith('m')) {
		const auto pattern = firstMetres
			? QStringLiteral("%1mm*%2m")
			: secondMetres
			? QStringLiteral("%1m*%2mm")
			: QStringLiteral("%1*%2mm");
		return pattern.arg(one(*b), one(*a));
	} else if (sizeText.endsWith(QStringLiteral("in"))) {
		return QStringLiteral("%1*%2in").arg(two(*b), two(*a));
	}
	return sizeText;
}

QByteArray ImageUtil::svgRenderData(
		const QString &path,
		const QSize &size,
		bool fill,
		int strokeWidth) {
	namespace Option = Images::Outside::SvgOption;
	if (size.isEmpty()) {
		return QByteArray();
	}
	return DrawInDecoder(
		ReadSource(path, true),
		size,
		Option::kRecolour | Option::kText | (fill ? Option::kFill : 0),
		strokeWidth).text;
}

QImage ImageUtil::svgToQImage(
		const QString &source,
		const QSize &size,
		bool sourceIsFile,
		bool fill,
		int strokeWidth,
		bool keepColours) {
	namespace Option = Images::Outside::SvgOption;
	const auto options = keepColours
		? std::uint32_t(0)
		: (Option::kRecolour | (fill ? Option::kFill : 0));
	return DrawInDecoder(
		ReadSource(source, sourceIsFile),
		size,
		options,
		std::clamp(strokeWidth, 1, 10)).image;
}

QImage ImageUtil::svgStickerImage(
		const QString &path,
		const QSize &size,
		bool fill,
		double strokeWidth) {
	namespace Option = Images::Outside::SvgOption;
	if (size.isEmpty()) {
		return QImage();
	}
	return DrawInDecoder(
		ReadSource(path, true),
		size,
		Option::kRecolour | Option::kStretch | (fill ? Option::kFill : 0),
		int(std::lround(std::clamp(strokeWidth, 0.001, 1000.) * 1000.))).image;
}

QString ImageUtil::imageToBase64(const QString &path) {
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		qDebug() << "Failed to open file:" << path;
		return QString();
	}
	return QString::fromLatin1(file.readAll().toBase64());
}

bool ImageUtil::base64ToImage(const QString &base64, const QString &path) {
	const auto bytes = QByteArray::fromBase64(base64.toLatin1());
	if (bytes.isEmpty()) {
		qDebug() << "Invalid base64 data";
		return false;
	}
	auto file = QSaveFile(path);
	if (!file.open(QIODevice::WriteOnly)
		|| file.write(bytes) != bytes.size()
		|| !file.commit()) {
		qDebug() << "Failed to write file:" << path;
		return false;
	}
	return true;
}

} // namespace Util
