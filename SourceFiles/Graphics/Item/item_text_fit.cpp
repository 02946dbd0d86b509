/*
 * Finds the largest whole pixel size at which a text, wrapped to a box's width, still fits the
 * box. run() searches twice with the same routine: first over estimate(), which needs just font
 * metrics of the hard lines, then over exact(), which wraps and measures, starting at the first
 * answer. The closer the estimate, the fewer exact probes follow. evaluate() keeps the lines and
 * size of its last probe, and run() builds its result from them.
 */
#include "Graphics/Item/item_text_fit.h"

#include "util/text_util.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace Graphics::Item {
namespace {

// Tolerance on both box sides, shared by both tests, so a rounding difference doesn't reject a
// size.
constexpr auto kSlack = 0.5;

[[nodiscard]] QStringList HardLines(QString text) {
	text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
	text.replace('\r', '\n');
	return text.split('\n');
}

} // namespace

// Relies on passes() holding up to some size and failing above it. From 20 with 26 the largest: 21
// and 23 pass, 27 fails, then 25 and 26 pass, giving 26.
int SearchLargestPassing(int start, const std::function<bool(int)> &passes) {
	const auto first = std::clamp(start, kFitMinPixelSize, kFitMaxPixelSize);
	auto pass = 0;
	auto fail = 0;
	if (!passes(first)) {
		fail = first;
		for (auto step = 1; pass == 0; step *= 2) {
			if (fail == kFitMinPixelSize) {
				return kFitMinPixelSize;
			}
			const auto next = std::max(fail - step, kFitMinPixelSize);
			if (passes(next)) {
				pass = next;
			} else {
				fail = next;
			}
		}
	} else {
		pass = first;
		for (auto step = 1; fail == 0; step *= 2) {
			if (pass == kFitMaxPixelSize) {
				return kFitMaxPixelSize;
			}
			const auto next = std::min(pass + step, kFitMaxPixelSize);
			if (passes(next)) {
				pass = next;
			} else {
				fail = next;
			}
		}
	}
	while (fail - pass > 1) {
		const auto middle = pass + (fail - pass) / 2;
		if (passes(middle)) {
			pass = middle;
		} else {
			fail = middle;
		}
	}
	return pass;
}

PixelSizeFit::PixelSizeFit(
	const QString &text,
	const Font &font,
	double width,
	double height)
: _text(text.isEmpty() ? QStringLiteral(" ") : text)
, _hardLines(HardLines(_text))
, _font(font)
, _width(width)
, _height(height) {
}

bool PixelSizeFit::estimate(int pixelSize) const {
	auto copy = Font(_font);
	copy.setPixelSize(std::max(pixelSize, 1));
	const auto metrics = QFontMetricsF(copy.font());
	const auto space = metrics.horizontalAdvance(QChar(' '));
	auto lines = 0.;
	auto width = 0.;
	for (const auto &line : _hardLines) {
		const auto advance = line.isEmpty()
			? space
			: metrics.horizontalAdvance(line);
		// With width 100, a 10-character line of advance 250 averages 25 per character, so 4 fit
		// and it counts as 3 lines.
		if (advance > _width + kSlack) {
			const auto count = std::max(int(line.size()), 1);
			const auto perChar = std::max(0.1, advance / count);
			const auto fitting = std::max(
				int(std::floor(_width / perChar)),
				1);
			lines += std::ceil(double(count) / fitting);
		} else {
			lines += 1.;
		}
		width = std::max(width, std::min(advance, _width));
	}
	const auto spacing = std::max(1., metrics.lineSpacing());
	const auto factor = std::max(0.1, copy.lineSpacing());
	// The line factor applies from the second line on: spacing 20, factor 1.5 and 3 lines give 80.
	const auto height = spacing + factor * spacing * (lines - 1.);
	return (width <= _width + kSlack) && (height <= _height + kSlack);
}

void PixelSizeFit::evaluate(int pixelSize) {
	if (_lastSize == pixelSize) {
		return;
	}
	++_exactRuns;
	auto copy = Font(_font);
	copy.setPixelSize(pixelSize);
	_lastLines = Util::TextUtil::autoSplitText(_text, _width, copy);
	_lastMeasured = Util::TextUtil::paintMeasureTextSize(_lastLines, copy);
	_lastSize = pixelSize;
}

bool PixelSizeFit::exact(int pixelSize) {
	evaluate(std::max(pixelSize, 1));
	return (_lastMeasured.width() <= _width + kSlack)
		&& (_lastMeasured.height() <= _height + kSlack);
}

PixelSizeFit::Result PixelSizeFit::run(int currentPixelSize) {
	const auto estimated = SearchLargestPassing(
		currentPixelSize,
		[&](int size) { return estimate(size); });
	const auto found = SearchLargestPassing(
		estimated,
		[&](int size) { return exact(size); });
	// The last probe may have been a failing size, so the memo is brought back to the found one.
	evaluate(found);
	return { found, _lastLines, _lastMeasured };
}

int PixelSizeFit::exactRuns() const {
	return _exactRuns;
}

} // namespace Graphics::Item
