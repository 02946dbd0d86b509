#include "util/image_util.h"

#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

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

constexpr auto kSupersample = 3;
constexpr auto kMinAutoSide = 512;
constexpr auto kEmptySourceSide = 500;

[[nodiscard]] QString Number4(double value) {
	return QString::number(value, 'f', 4);
}

[[nodiscard]] QRegularExpression Pattern(const QString &text) {
	return QRegularExpression(
		text,
		QRegularExpression::CaseInsensitiveOption);
}

[[nodiscard]] const std::vector<QRegularExpression> &AttributePatterns() {
	static const auto result = std::vector<QRegularExpression>{
		Pattern(R"((?<![-a-zA-Z])fill\s*=\s*"[^"]*")"),
		Pattern(R"((?<![-a-zA-Z])fill\s*=\s*'[^']*')"),
		Pattern(R"((?<![-a-zA-Z])stroke\s*=\s*"[^"]*")"),
		Pattern(R"((?<![-a-zA-Z])stroke\s*=\s*'[^']*')"),
		Pattern(R"((?<![-a-zA-Z])stroke-width\s*=\s*"[^"]*")"),
		Pattern(R"((?<![-a-zA-Z])stroke-width\s*=\s*'[^']*')"),
	};
	return result;
}

// Colour declarations inside one style attribute (the text between its
// quotes, so the closing quote of either kind ends the last one) or one
// style element (where "}" ends a declaration too).
[[nodiscard]] const std::vector<QRegularExpression> &DeclarationPatterns(
		bool sheet) {
	static const auto attribute = std::vector<QRegularExpression>{
		Pattern(R"((?<![-a-zA-Z])fill\s*:\s*[^;]+;?)"),
		Pattern(R"((?<![-a-zA-Z])stroke-width\s*:\s*[^;]+;?)"),
		Pattern(R"((?<![-a-zA-Z])stroke\s*:\s*[^;]+;?)"),
	};
	static const auto element = std::vector<QRegularExpression>{
		Pattern(R"((?<![-a-zA-Z])fill\s*:\s*[^;}]+;?)"),
		Pattern(R"((?<![-a-zA-Z])stroke-width\s*:\s*[^;}]+;?)"),
		Pattern(R"((?<![-a-zA-Z])stroke\s*:\s*[^;}]+;?)"),
	};
	return sheet ? element : attribute;
}

[[nodiscard]] QString WithoutDeclarations(QString css, bool sheet) {
	for (const auto &pattern : DeclarationPatterns(sheet)) {
		css.remove(pattern);
	}
	return css;
}

// Removes every colour and stroke attribute, then the colour declarations
// of style attributes and style elements; nothing else is touched.
[[nodiscard]] QString WithoutColours(QString text) {
	for (const auto &pattern : AttributePatterns()) {
		text.remove(pattern);
	}
	static const auto styled = QRegularExpression(
		R"(<style\b[^>]*>(.*?)(?:</style\s*>|\z))"
		R"x(|(?<![-a-zA-Z])style\s*=\s*(?:"([^"]*)"|'([^']*)'))x",
		QRegularExpression::CaseInsensitiveOption
			| QRegularExpression::DotMatchesEverythingOption);
	auto result = QString();
	result.reserve(text.size());
	auto copied = 0;
	auto matches = styled.globalMatch(text);
	while (matches.hasNext()) {
		const auto match = matches.next();
		for (auto group = 1; group != 4; ++group) {
			if (match.capturedStart(group) < 0) {
				continue;
			}
			const auto start = match.capturedStart(group);
			result += QStringView(text).mid(copied, start - copied);
			result += WithoutDeclarations(match.captured(group), group == 1);
			copied = match.capturedEnd(group);
		}
	}
	result += QStringView(text).mid(copied);
	return result;
}

// The SVG text, when the checks before the renderer let it through: a
// regular file of at most the picture file limit (never a FIFO or a
// device), no DTD or entity, no reference to a file or an address, inline
// pictures within the budget.
[[nodiscard]] QByteArray ReadSource(
		const QString &source,
		bool isFile,
		QSize drawn = QSize()) {
	const auto bytes = isFile
		? Images::ReadPictureFile(source, Images::kReadMaxFileSize)
		: source.toUtf8();
	return Images::SvgAllowed(bytes, drawn) ? bytes : QByteArray();
}

[[nodiscard]] QSize WithinBudget(const QSize &size) {
	const auto pixels = std::int64_t(size.width()) * size.height();
	if (pixels <= Images::kPictureMaxPixels) {
		return size;
	}
	const auto scale = std::sqrt(double(Images::kPictureMaxPixels) / pixels);
	return QSize(
		std::max(int(size.width() * scale), 1),
		std::max(int(size.height() * scale), 1));
}

// The rendering is supersampled within the picture budget.
[[nodiscard]] int SupersampleFor(const QSize &target) {
	auto result = kSupersample;
	const auto pixels = std::int64_t(target.width()) * target.height();
	while (result > 1 && pixels * result * result > Images::kPictureMaxPixels) {
		--result;
	}
	return result;
}

[[nodiscard]] QSize SourceSize(const QSvgRenderer &renderer) {
	const auto size = renderer.defaultSize();
	if (size.width() > 0 && size.height() > 0) {
		return size;
	}
	return renderer.viewBox().size();
}

[[nodiscard]] QSize FittedSize(const QSize &source, const QSize &requested) {
	return source.isEmpty()
		? requested
		: source.scaled(requested, Qt::KeepAspectRatio);
}

[[nodiscard]] QSize AutoSize(const QSize &source) {
	if (source.isEmpty()) {
		return QSize(kEmptySourceSide, kEmptySourceSide);
	}
	const auto aspect = double(source.width()) / source.height();
	auto result = QSize();
	if (aspect > 1.) {
		const auto width = std::max(source.width(), kMinAutoSide);
		result = QSize(width, int(width / aspect));
	} else {
		const auto height = std::max(source.height(), kMinAutoSide);
		const auto ratio = double(source.height()) / source.width();
		result = QSize(int(height / ratio), height);
	}
	const auto bound = QSize(ImageUtil::kMaxAutoSide, ImageUtil::kMaxAutoSide);
	if (result.width() > bound.width() || result.height() > bound.height()) {
		result = result.scaled(bound, Qt::KeepAspectRatio);
	}
	return result.expandedTo(QSize(1, 1));
}

[[nodiscard]] QByteArray Recolour(
		const QByteArray &bytes,
		bool fill,
		const QSize &target,
		const QRectF &viewBox,
		int strokeWidth) {
	const auto zero = bytes.indexOf('\0');
	auto text = QString::fromUtf8(zero >= 0 ? bytes.left(zero) : bytes);
	if (text.isEmpty()) {
		return bytes;
	}
	text = WithoutColours(std::move(text));
	auto rule = QString();
	auto attributes = QString();
	if (fill) {
		rule = "* { fill: #000000; stroke: none; }";
		attributes = R"( fill="#000000" stroke="none")";
	} else {
		const auto w = viewBox.width();
		const auto h = viewBox.height();
		const auto haveBox = (w > 0.) && (h > 0.);
		const auto scale = (haveBox && target.width() >= 1 && target.height() >= 1)
			? std::min(target.width() / w, target.height() / h)
			: 0.;
		const auto sw = (scale > 0.)
			? (std::clamp(strokeWidth, 1, 10) / scale)
			: 1.;
		if (haveBox && !target.isEmpty()) {
			const auto padX = w / target.width() + sw * 0.5;
			const auto padY = h / target.height() + sw * 0.5;
			const auto box = QString("%1 %2 %3 %4").arg(
				Number4(viewBox.x() - padX),
				Number4(viewBox.y() - padY),
				Number4(w + 2 * padX),
				Number4(h + 2 * padY));
			static const auto existing = Pattern(R"(viewBox\s*=\s*"[^"]*")");
			static const auto svgTag = Pattern(R"(<svg\b)");
			if (text.contains(existing)) {
				text.replace(existing, QString(R"(viewBox="%1")").arg(box));
			} else if (const auto match = svgTag.match(text); match.hasMatch()) {
				text.insert(
					match.capturedEnd(),
					QString(R"( viewBox="%1")").arg(box));
			}
		}
		rule = QString("* { fill: none; stroke: #000000; stroke-width: %1; "
			"stroke-linecap: round; stroke-linejoin: round; }").arg(Number4(sw));
		attributes = QString(R"( fill="none" stroke="#000000" )"
			R"(stroke-width="%1" stroke-linecap="round" )"
			R"(stroke-linejoin="round")").arg(Number4(sw));
	}
	const auto style = QString(R"(<style type="text/css">%1</style>)").arg(rule);
	static const auto openingTag = Pattern(R"(<svg\b[^>]*>)");
	if (const auto match = openingTag.match(text); match.hasMatch()) {
		text.insert(match.capturedEnd() - 1, attributes);
		const auto again = openingTag.match(text);
		text.insert(again.capturedEnd(), style);
	} else {
		text.prepend(style);
	}
	return text.toUtf8();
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
	const auto bytes = ReadSource(path, true, size);
	if (bytes.isEmpty()) {
		return QByteArray();
	}
	if (size.isEmpty()) {
		return QByteArray();
	}
	auto target = QSize();
	auto viewBox = QRectF();
	{
		// Gone before the caller's renderer holds the inline pictures again.
		const auto renderer = QSvgRenderer(bytes);
		if (!renderer.isValid()) {
			return QByteArray();
		}
		target = FittedSize(SourceSize(renderer), size);
		viewBox = renderer.viewBoxF();
	}
	auto result = Recolour(bytes, fill, target, viewBox, strokeWidth);
	// Removing the colours may join what was apart (a comment's end).
	return Images::SvgAllowed(result) ? result : QByteArray();
}

QImage ImageUtil::svgToQImage(
		const QString &source,
		const QSize &size,
		bool sourceIsFile,
		bool fill,
		int strokeWidth,
		bool keepColours) {
	auto bytes = ReadSource(source, sourceIsFile, size);
	if (bytes.isEmpty()) {
		return QImage();
	}
	// One renderer at a time holds the inline pictures: the one that gives
	// the size draws too, unless the colours change.
	auto renderer = std::make_unique<QSvgRenderer>(bytes);
	if (!renderer->isValid()) {
		return QImage();
	}
	const auto target = WithinBudget(size.isEmpty()
		? AutoSize(SourceSize(*renderer))
		: FittedSize(SourceSize(*renderer), size));
	if (!keepColours) {
		const auto viewBox = renderer->viewBoxF();
		renderer = nullptr;
		bytes = Recolour(
			bytes,
			fill,
			target,
			viewBox,
			std::clamp(strokeWidth, 1, 10));
		// Removing the colours may join what was apart (a comment's end).
		if (!Images::SvgAllowed(bytes)) {
			return QImage();
		}
		renderer = std::make_unique<QSvgRenderer>(bytes);
	}
	if (!renderer->isValid() || target.isEmpty()) {
		return QImage();
	}
	auto large = QImage(
		target * SupersampleFor(target),
		QImage::Format_ARGB32_Premultiplied);
	if (large.isNull()) {
		return QImage();
	}
	large.fill(Qt::transparent);
	{
		auto p = QPainter(&large);
		p.setRenderHints(QPainter::Antialiasing
			| QPainter::TextAntialiasing
			| QPainter::SmoothPixmapTransform);
		renderer->render(&p);
	}
	renderer = nullptr;
	return large.scaled(
		target,
		Qt::IgnoreAspectRatio,
		Qt::SmoothTransformation);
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
