#pragma once

#include "util/font_description.h"

#include <QtCore/QHash>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFontMetricsF>

#include <vector>

namespace Util {

// Measures lines in the font of a text element, with emoji in the emoji
// font; widths of character clusters are cached for the context's life.
class TextMeasureContext {
public:
	struct Content {
		double width = 0.;
		double widestChar = 0.;
		double lineHeight = 0.;
		int count = 0;
	};

	explicit TextMeasureContext(const FontDescription &font);

	[[nodiscard]] const FontDescription &description() const;

	[[nodiscard]] double measureClusterWidth(const QString &cluster);
	[[nodiscard]] Content measureContent(const QString &line);
	[[nodiscard]] double measureHorizontalTextWidth(const QString &line);
	[[nodiscard]] QSizeF measureText(const QString &line, bool lastLine);
	// What measureText reads of a line, and its size from that.
	[[nodiscard]] Content lineContent(const QString &line);
	[[nodiscard]] QSizeF textSize(const Content &content, bool lastLine) const;
	[[nodiscard]] QSizeF measureTextList(const QStringList &lines);

private:
	[[nodiscard]] Content content(const QString &line, bool widest);

	FontDescription _description;
	QFont _font;
	QFontMetricsF _metrics;
	QFont _emojiFont;
	QFontMetricsF _emojiMetrics;
	QHash<QString, double> _clusterWidths;

};

struct WrapToken {
	QString text;
	double width = 0.;
};

// Wrap tokens of a line: words, spaces, Han characters and emoji clusters
// in word mode, characters (or clusters) in character mode.
[[nodiscard]] std::vector<WrapToken> buildWrapTokens(
	const QString &line,
	const FontDescription &font,
	TextMeasureContext &context,
	bool hasEmoji);

} // namespace Util
