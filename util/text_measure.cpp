#include "util/text_measure.h"

#include "util/text_util.h"

#include <QtGui/QTextLayout>

#include <algorithm>

namespace Util {
namespace {

const auto kEmojiFamily = QStringLiteral("Noto Emoji");

[[nodiscard]] QFont EmojiFont(const FontDescription &description) {
	auto result = description.font();
	result.setFamily(kEmojiFamily);
	if (description.direction() == 1) {
		result.setLetterSpacing(QFont::AbsoluteSpacing, 0.);
	}
	return result;
}

[[nodiscard]] bool IsHan(QChar ch) {
	return ch.script() == QChar::Script_Han;
}

[[nodiscard]] bool IsBlank(const QString &text) {
	return std::all_of(text.begin(), text.end(), [](QChar ch) {
		return ch.isSpace();
	});
}

} // namespace

TextMeasureContext::TextMeasureContext(const FontDescription &font)
: _description(font)
, _font(font.font())
, _metrics(_font)
, _emojiFont(EmojiFont(font))
, _emojiMetrics(_emojiFont) {
}

const FontDescription &TextMeasureContext::description() const {
	return _description;
}

double TextMeasureContext::measureClusterWidth(const QString &cluster) {
	if (cluster.isEmpty()) {
		return 0.;
	}
	const auto i = _clusterWidths.constFind(cluster);
	if (i != _clusterWidths.cend()) {
		return *i;
	}
	const auto width = TextUtil::isContainsEmoji(cluster)
		? TextUtil::paintMeasureEmojiWidth(cluster, _emojiFont)
		: _metrics.horizontalAdvance(cluster);
	_clusterWidths.insert(cluster, width);
	return width;
}

TextMeasureContext::Content TextMeasureContext::measureContent(
		const QString &line) {
	return content(line, true);
}

TextMeasureContext::Content TextMeasureContext::lineContent(
		const QString &line) {
	// Only vertical text reads the widest character.
	return content(line, _description.direction() == 1);
}

TextMeasureContext::Content TextMeasureContext::content(
		const QString &line,
		bool widest) {
	auto result = Content();
	if (line.isEmpty()) {
		result.lineHeight = _metrics.lineSpacing();
		return result;
	}
	const auto h = _metrics.boundingRect(line).height();
	if (TextUtil::isContainsEmoji(line)) {
		result.lineHeight = std::max({
			_emojiMetrics.lineSpacing(),
			_metrics.lineSpacing(),
			h });
		auto hasEmoji = false;
		const auto clusters = TextUtil::splitToCharacters(line, hasEmoji);
		result.count = clusters.size();
		for (const auto &cluster : clusters) {
			const auto width = measureClusterWidth(cluster);
			result.width += width;
			result.widestChar = std::max(result.widestChar, width);
		}
	} else {
		result.lineHeight = std::max(_metrics.lineSpacing(), h);
		result.count = line.size();
		result.width = _metrics.horizontalAdvance(line);
		for (const auto ch : widest ? line : QString()) {
			result.widestChar = std::max(
				result.widestChar,
				_metrics.horizontalAdvance(ch));
		}
	}
	return result;
}

double TextMeasureContext::measureHorizontalTextWidth(const QString &line) {
	// The width of measureContent, without its height and widest character.
	if (!TextUtil::isContainsEmoji(line)) {
		return line.isEmpty() ? 0. : _metrics.horizontalAdvance(line);
	}
	auto hasEmoji = false;
	auto result = 0.;
	for (const auto &cluster : TextUtil::splitToCharacters(line, hasEmoji)) {
		result += measureClusterWidth(cluster);
	}
	return result;
}

QSizeF TextMeasureContext::measureText(const QString &line, bool lastLine) {
	return textSize(lineContent(line), lastLine);
}

QSizeF TextMeasureContext::textSize(const Content &m, bool lastLine) const {
	const auto factor = lastLine ? 1. : _description.lineSpacing();
	const auto skew = _description.italicTextSkewX();
	const auto italic = _description.italic();
	if (_description.direction() == 1) {
		const auto width = m.count
			* (_description.letterSpacing() + m.lineHeight);
		const auto height = factor
			* m.widestChar
			* (italic ? (1. + skew) : 1.);
		return { width, height };
	}
	const auto width = m.width + (italic ? skew * m.lineHeight : 0.);
	return { width, factor * m.lineHeight };
}

QSizeF TextMeasureContext::measureTextList(const QStringList &lines) {
	auto result = QSizeF(0., 0.);
	for (auto i = 0; i != lines.size(); ++i) {
		const auto size = measureText(lines[i], i + 1 == lines.size());
		result.setWidth(std::max(result.width(), size.width()));
		result.setHeight(result.height() + size.height());
	}
	return result;
}

std::vector<WrapToken> buildWrapTokens(
		const QString &line,
		const FontDescription &font,
		TextMeasureContext &context,
		bool hasEmoji) {
	auto result = std::vector<WrapToken>();
	if (line.isEmpty()) {
		return result;
	}
	auto clusters = QStringList();
	if (hasEmoji) {
		auto found = false;
		clusters = TextUtil::splitToCharacters(line, found);
	}
	result.reserve(hasEmoji ? clusters.size() : line.size());
	const auto plain = [&](const QString &text) {
		result.push_back({ text, context.measureHorizontalTextWidth(text) });
	};
	const auto cluster = [&](const QString &text) {
		result.push_back({ text, context.measureClusterWidth(text) });
	};
	if (font.textWrap() == 0) {
		if (hasEmoji) {
			for (const auto &entry : clusters) {
				cluster(entry);
			}
		} else {
			auto length = 0;
			for (auto i = 0; i < line.size(); i += length) {
				(void)TextUtil::getCodePointAt(line, i, length);
				plain(line.mid(i, length));
			}
		}
		return result;
	}
	auto word = QString();
	const auto flush = [&] {
		if (!word.isEmpty()) {
			plain(word);
			word.clear();
		}
	};
	const auto unit = [&](QChar ch) {
		if (ch.isSpace() || IsHan(ch)) {
			flush();
			plain(QString(ch));
		} else {
			word += ch;
		}
	};
	if (hasEmoji) {
		for (const auto &entry : clusters) {
			if (entry.size() == 1) {
				unit(entry[0]);
			} else {
				flush();
				cluster(entry);
			}
		}
	} else {
		for (const auto ch : line) {
			unit(ch);
		}
	}
	flush();
	return result;
}

QStringList TextUtil::autoSplitText(
		const QString &text,
		double maxWidth,
		const FontDescription &font) {
	auto context = TextMeasureContext(font);
	const auto plain = (font.direction() == 0) && !font.italic();
	return autoSplitText(text, maxWidth, context, [&](const QString &line) {
		return plain
			? context.measureHorizontalTextWidth(line)
			: context.measureText(line, false).width();
	});
}

QStringList TextUtil::autoSplitText(
		const QString &text,
		double maxWidth,
		TextMeasureContext &context,
		const std::function<double(const QString &line)> &width) {
	const auto &font = context.description();
	auto normalized = text;
	normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
	normalized.replace('\r', '\n');
	const auto lines = normalized.split('\n');
	const auto plain = (font.direction() == 0) && !font.italic();

	auto result = QStringList();
	for (const auto &line : lines) {
		if (maxWidth <= 0.) {
			result.push_back(line);
			continue;
		}
		const auto hasEmoji = isContainsEmoji(line);
		if (width(line) <= maxWidth) {
			result.push_back(line);
			continue;
		}
		auto current = QString();
		auto w = 0.;
		for (const auto &token : buildWrapTokens(line, font, context, hasEmoji)) {
			w = plain ? (w + token.width) : width(current + token.text);
			if (!current.isEmpty() && w > maxWidth) {
				if (hasEmoji || !IsBlank(current)) {
					result.push_back(current);
				}
				current = token.text;
				w = plain ? token.width : width(token.text);
			} else {
				current += token.text;
			}
		}
		result.push_back(current);
	}
	return result;
}

QSizeF TextUtil::paintMeasureTextSize(
		const QString &line,
		const FontDescription &font,
		bool lastLine) {
	return TextMeasureContext(font).measureText(line, lastLine);
}

QSizeF TextUtil::paintMeasureTextSize(
		const QStringList &lines,
		const FontDescription &font) {
	return TextMeasureContext(font).measureTextList(lines);
}

double TextUtil::paintMeasureEmojiWidth(const QString &text, const QFont &font) {
	if (text.isEmpty()) {
		return 0.;
	}
	auto layout = QTextLayout(
		text.normalized(QString::NormalizationForm_C),
		font);
	auto option = QTextOption(Qt::AlignLeft);
	layout.setTextOption(option);
	layout.beginLayout();
	auto line = layout.createLine();
	if (!line.isValid()) {
		layout.endLayout();
		return 0.;
	}
	line.setLineWidth(-1.);
	line.setPosition(QPointF(0., 0.));
	const auto result = line.naturalTextWidth();
	layout.endLayout();
	return result;
}

} // namespace Util
