#pragma once

#include <QtGui/QFont>

#include <concepts>

namespace Util {

// What measuring and wrapping read of a text element's font description.
// Any description with the same const getters converts implicitly.
struct FontDescription {
	FontDescription() = default;

	template <typename Description>
	requires requires(const Description &d) {
		{ d.font() } -> std::convertible_to<QFont>;
		{ d.direction() } -> std::convertible_to<int>;
		{ d.italic() } -> std::convertible_to<bool>;
		{ d.letterSpacing() } -> std::convertible_to<double>;
		{ d.lineSpacing() } -> std::convertible_to<double>;
		{ d.italicTextSkewX() } -> std::convertible_to<double>;
		{ d.textWrap() } -> std::convertible_to<int>;
	} && (!std::same_as<Description, FontDescription>)
	FontDescription(const Description &d)
	: value(d.font())
	, textDirection(d.direction())
	, isItalic(d.italic())
	, spacing(d.letterSpacing())
	, lineFactor(d.lineSpacing())
	, skewX(d.italicTextSkewX())
	, wrap(d.textWrap()) {
	}

	[[nodiscard]] const QFont &font() const { return value; }
	[[nodiscard]] int direction() const { return textDirection; }
	[[nodiscard]] bool italic() const { return isItalic; }
	[[nodiscard]] double letterSpacing() const { return spacing; }
	[[nodiscard]] double lineSpacing() const { return lineFactor; }
	[[nodiscard]] double italicTextSkewX() const { return skewX; }
	[[nodiscard]] int textWrap() const { return wrap; }

	QFont value;
	int textDirection = 0; // 0 horizontal, 1 vertical.
	bool isItalic = false;
	double spacing = 0.;
	double lineFactor = 1.;
	double skewX = 0.;
	int wrap = 0; // 0 wraps by characters, any other value by words.
};

} // namespace Util
