#pragma once

#include "Graphics/Item/item_font.h"

#include <QtCore/QSizeF>
#include <QtCore/QStringList>

#include <functional>

namespace Graphics::Item {

inline constexpr auto kFitMinPixelSize = 1;
inline constexpr auto kFitMaxPixelSize = 150;

// The largest size in [1, 150] that passes the test, searched from a
// starting size by doubling steps and then halving; 1 when none passes.
[[nodiscard]] int SearchLargestPassing(
	int start,
	const std::function<bool(int)> &passes);

// Fitting a text's pixel size into a box: a cheap estimate over the hard
// lines narrows the size, the exact wrap-and-measure test settles it.
class PixelSizeFit final {
public:
	PixelSizeFit(const QString &text, const Font &font, double width, double height);

	// The estimate: hard lines measured once, wrapped lines counted.
	[[nodiscard]] bool estimate(int pixelSize) const;
	// The exact test: the text broken at the width and measured; the last
	// size asked is remembered.
	[[nodiscard]] bool exact(int pixelSize);

	struct Result {
		int pixelSize = kFitMinPixelSize;
		QStringList lines;
		QSizeF size;
	};
	// Estimate from the current size, then the exact test from there.
	[[nodiscard]] Result run(int currentPixelSize);

	// How many exact tests ran (each memo miss wraps and measures).
	[[nodiscard]] int exactRuns() const;

private:
	void evaluate(int pixelSize);

	QString _text;
	QStringList _hardLines;
	const Font &_font;
	double _width = 0.;
	double _height = 0.;
	int _lastSize = 0;
	QStringList _lastLines;
	QSizeF _lastMeasured;
	int _exactRuns = 0;

};

} // namespace Graphics::Item
