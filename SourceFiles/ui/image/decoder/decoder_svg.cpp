/*
 * Turns SVG text into a picture, or hands the text back, with its colours replaced by black when
 * asked. DrawSvg checks the text, parses it to learn its size, settles a target within the pixel
 * budget and lets Recolour rewrite the text for that target; rewritten text is checked and parsed
 * anew before it is painted. The order matters, as the stroke width depends on the target and the
 * target on the first parse. Recolouring edits the text with regular expressions, not a parsed
 * tree.
 */
#include "ui/image/decoder/decoder_svg.h"

#include "ui/image/decoder/decoder_reader.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Images::Decoding {
namespace {

constexpr auto kSupersample = 3;
constexpr auto kMinAutoSide = 512;
constexpr auto kEmptySourceSide = 500;

// Plain decimals with a dot whatever the locale and never an exponent, so the result can go
// straight into a viewBox or a style rule.
[[nodiscard]] QString Number4(double value) {
	return QString::number(value, 'f', 4);
}

[[nodiscard]] QRegularExpression Pattern(const QString &text) {
	return QRegularExpression(
		text,
		QRegularExpression::CaseInsensitiveOption);
}

// The lookbehind keeps a longer name from matching by its tail, as "data-fill" would; names that
// go on after the word, such as "fill-rule", are kept because "=" must follow. Each quote kind has
// its own pattern, so a value may hold the other kind.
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
	// Group 1 is the text of a style element, up to its closing tag or the end of the input;
	// groups 2 and 3 are a style attribute in double or single quotes. The second literal needs
	// its own delimiter because the pattern itself contains a bracket followed by a quote.
	static const auto styled = QRegularExpression(
		R"(<style\b[^>]*>(.*?)(?:</style\s*>|\z))"
		R"x(|(?<![-a-zA-Z])style\s*=\s*(?:"([^"]*)"|'([^']*)'))x",
		QRegularExpression::CaseInsensitiveOption
			| QRegularExpression::DotMatchesEverythingOption);
	auto result = QString();
	result.reserve(text.size());
	// An offset into text, which stays unchanged during the loop so that the match positions hold:
	// what lies between the matched groups is copied as it is.
	auto copied = 0;
	auto matches = styled.globalMatch(text);
	while (matches.hasNext()) {
		const auto match = matches.next();
		for (auto group = 1; group != 4; ++group) {
			// One alternative matches at a time; the groups of the others have no start.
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

[[nodiscard]] QSize WithinBudget(const QSize &size) {
	// Multiplied in 64 bits, as two large sides could overflow an int. Both sides shrink by the
	// square root of the excess: four times the budget halves each side.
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
	// The cost grows with the square of the factor: 3 draws nine times the target's pixels, 2 four
	// times. At 1 the drawing has the target's own size and DrawSvg skips the final scaling.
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

// A 200x100 source asked for at 50x50 gives 50x25. A source without a size takes the request as it
// stands.
[[nodiscard]] QSize FittedSize(const QSize &source, const QSize &requested) {
	return source.isEmpty()
		? requested
		: source.scaled(requested, Qt::KeepAspectRatio);
}

// The longer side is raised to kMinAutoSide and the other follows: 100x50 becomes 512x256. Past
// the bound both shrink: 4096x1024 becomes 2048x512. A 5000x1 source would come to 2048x0, which
// the last step lifts to 2048x1.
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
	const auto bound = QSize(kSvgMaxAutoSide, kSvgMaxAutoSide);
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
		double strokeWidth) {
	// The text ends at the first zero byte; whatever follows is dropped.
	const auto zero = bytes.indexOf('\0');
	auto text = QString::fromUtf8(zero >= 0 ? bytes.left(zero) : bytes);
	if (text.isEmpty()) {
		return bytes;
	}
	// The old colours must go first: in CSS a class rule or an inline style outranks the "*" rule
	// added below.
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
		// The stroke width comes in target pixels and is turned into viewBox units. For a 24x24
		// box drawn at 100x100, a width of 2 becomes 2 / 4.1667 = 0.48. Without a usable box or
		// target it is 1 unit.
		const auto sw = (scale > 0.) ? (strokeWidth / scale) : 1.;
		if (haveBox && !target.isEmpty()) {
			// Strokes on the edge reach half their width outside, so the box grows on each side by
			// that and one target pixel: in the same example 0.24 + 0.24 = 0.48, giving "-0.48
			// -0.48 24.96 24.96".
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
		// The inserted attributes moved the end of the tag, so it is looked up again before the
		// style goes in right behind it.
		const auto again = openingTag.match(text);
		text.insert(again.capturedEnd(), style);
	} else {
		text.prepend(style);
	}
	return text.toUtf8();
}

} // namespace

DrawnSvg DrawSvg(
		const QByteArray &source,
		QSize size,
		std::uint32_t options,
		int strokeWidth) {
	if (const auto refusal = SvgRefused(source); refusal != PictureRefusal::None) {
		return { .refusal = refusal };
	}
	auto bytes = SvgAsUtf8(source);
	const auto text = (options & kSvgText) != 0;
	// One renderer at a time holds the inline pictures: the one that gives
	// the size draws too, unless the colours change.
	auto renderer = std::make_unique<QSvgRenderer>(bytes);
	if (!renderer->isValid()) {
		return { .refusal = PictureRefusal::Damaged };
	}
	// Text is asked for with a size, since the stroke width is worked out from it; there is no
	// automatic size here.
	if (text && size.isEmpty()) {
		return { .refusal = PictureRefusal::Unknown };
	}
	const auto target = WithinBudget(size.isEmpty()
		? AutoSize(SourceSize(*renderer))
		: FittedSize(SourceSize(*renderer), size));
	if (options & kSvgRecolour) {
		// Read before the renderer is let go: Recolour needs the box of the original drawing.
		const auto viewBox = renderer->viewBoxF();
		renderer = nullptr;
		bytes = Recolour(
			bytes,
			(options & kSvgFill) != 0,
			target,
			viewBox,
			// A sticker's strokes in thousandths of a pixel of the size.
			(options & kSvgStretch)
				? std::max(strokeWidth, 1) / 1000.
				: double(std::clamp(strokeWidth, 1, 10)));
		// Removing the colours may join what was apart (a comment's end).
		if (const auto refusal = SvgRefused(bytes); refusal != PictureRefusal::None) {
			return { .refusal = refusal };
		} else if (text) {
			return { .text = bytes };
		}
		renderer = std::make_unique<QSvgRenderer>(bytes);
	} else if (text) {
		return { .text = bytes };
	}
	// With no size given there is nothing to stretch over, and the target is used. For a 200x100
	// SVG asked for at 50x50, the canvas is 50x50 stretched and 50x25 fitted.
	const auto stretch = (options & kSvgStretch) && !size.isEmpty();
	const auto canvas = stretch ? WithinBudget(size) : target;
	// The renderer may be a new one made from the recoloured text, so it is checked again. A very
	// flat source can also fit to a zero side: 1000x1 in 100x100 gives 100x0.
	if (!renderer->isValid() || canvas.isEmpty()) {
		return { .refusal = PictureRefusal::Damaged };
	}
	if (stretch) {
		renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
	}
	auto large = QImage(
		canvas * SupersampleFor(canvas),
		QImage::Format_ARGB32_Premultiplied);
	if (large.isNull()) {
		return { .refusal = PictureRefusal::TooCostly };
	}
	large.fill(Qt::transparent);
	{
		// The painter must end before the image is moved or scaled below, hence the block.
		auto p = QPainter(&large);
		p.setRenderHints(QPainter::Antialiasing
			| QPainter::TextAntialiasing
			| QPainter::SmoothPixmapTransform);
		renderer->render(&p, QRectF(QPointF(), QSizeF(large.size())));
	}
	// Frees the parsed drawing before the scaling allocates a second image.
	renderer = nullptr;
	return {
		.image = (large.size() == canvas)
			? std::move(large)
			: large.scaled(canvas, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
	};
}

} // namespace Images::Decoding
