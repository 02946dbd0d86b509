#include "ui/text_split.h"

#include <QtGui/QFontMetricsF>

#include <utility>

namespace Ui {
namespace {

TextSplitter &Splitter() {
	static auto result = TextSplitter();
	return result;
}

// Pieces that may not be broken: words with their following spaces, or
// single characters (a surrogate pair stays whole).
QStringList Pieces(const QString &line, bool byWords) {
	auto result = QStringList();
	auto current = QString();
	for (auto i = 0; i < line.size(); ++i) {
		const auto ch = line[i];
		current.append(ch);
		if (ch.isHighSurrogate()
			&& i + 1 < line.size()
			&& line[i + 1].isLowSurrogate()) {
			current.append(line[++i]);
		}
		const auto ends = !byWords
			|| (ch.isSpace()
				&& (i + 1 == line.size() || !line[i + 1].isSpace()));
		if (ends) {
			result.push_back(std::exchange(current, QString()));
		}
	}
	if (!current.isEmpty()) {
		result.push_back(current);
	}
	return result;
}

} // namespace

void SetTextSplitter(TextSplitter splitter) {
	Splitter() = std::move(splitter);
}

QStringList SplitText(
		const QString &text,
		double width,
		const QFont &font,
		bool byWords) {
	if (const auto &splitter = Splitter()) {
		return splitter(text, width, font, byWords);
	}
	return PlainSplitText(text, width, font, byWords);
}

QStringList PlainSplitText(
		const QString &text,
		double width,
		const QFont &font,
		bool byWords) {
	auto normalized = text;
	normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
	normalized.replace('\r', '\n');
	const auto lines = normalized.split('\n');
	if (width <= 0.) {
		return lines;
	}
	const auto metrics = QFontMetricsF(font);
	const auto fits = [&](const QString &part) {
		return metrics.horizontalAdvance(part) <= width;
	};
	auto result = QStringList();
	for (const auto &line : lines) {
		if (fits(line)) {
			result.push_back(line);
			continue;
		}
		auto current = QString();
		for (const auto &piece : Pieces(line, byWords)) {
			if (fits(current + piece)) {
				current += piece;
				continue;
			}
			if (!current.isEmpty()) {
				result.push_back(std::exchange(current, QString()));
			}
			if (fits(piece)) {
				current = piece;
				continue;
			}
			// A word wider than the line is broken anywhere.
			for (const auto &part : Pieces(piece, false)) {
				if (!current.isEmpty() && !fits(current + part)) {
					result.push_back(std::exchange(current, QString()));
				}
				current += part;
			}
		}
		result.push_back(current);
	}
	return result;
}

} // namespace Ui
