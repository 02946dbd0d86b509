#pragma once

#include "rpl/producer.h"

#include <QtCore/QString>
#include <QtGui/QFont>

#include <nlohmann/json.hpp>

#include <memory>

namespace Graphics::Item {

// 0 horizontal, 1 vertical text.
enum TextDirection : int {
	HorizontalText = 0,
	VerticalText = 1,
};

// 0 breaks a line at any character, 1 between words.
enum TextWrap : int {
	WrapAnywhere = 0,
	WrapWords = 1,
};

// A key of everything in a font that changes how wide a text is, for the
// measure caches shared by the elements (QFont::key() leaves out the
// spacings, the capitals and the stretch).
[[nodiscard]] QString MeasureKey(const QFont &font);

// The family of the label texts when a file names none that is known.
inline constexpr auto kDefaultFontFamily = "Alibaba PuHuiTi 2.0";

// The font description of the text-bearing elements: a QFont with the
// label's alignment, line spacing, text direction, highlight, downloaded
// font and wrapping, with change streams. Converts to
// Util::FontDescription for measuring and wrapping.
class Font final {
public:
	// "textAttribution" as the text elements read it.
	struct TextRead {
		Qt::Alignment alignment = Qt::AlignLeft;
		bool bold = false;
		int fontId = 0;
		QString family;
		bool italic = false;
		// "fontSize" and "letterSpaces" as whole numbers, unscaled.
		int sourceFontSize = 0;
		double sourceLetterSpacing = 0.;
		double letterSpacing = 0.;
		int pixelSize = 1;
		double lineSpacing = 0.;
		bool underline = false;
		TextDirection direction = HorizontalText;
		bool highlight = false;
		QString fontUrl;
	};
	// "textAttribution" as the bar codes read it.
	struct BarCodeRead {
		Qt::Alignment alignment = Qt::AlignLeft;
		bool bold = false;
		int pixelSize = 0;
	};

	Font();
	explicit Font(const QFont &font);
	Font(const Font &other);
	Font &operator=(const Font &other) = delete;
	~Font();

	// The QFont itself; changes made through it fire nothing.
	[[nodiscard]] QFont &font();
	[[nodiscard]] const QFont &font() const;
	[[nodiscard]] bool bold() const;
	[[nodiscard]] bool italic() const;
	[[nodiscard]] bool underline() const;
	[[nodiscard]] Qt::Alignment alignment() const;
	// 0 left, 1 centre (and any combination), 2 right, 3 justify.
	[[nodiscard]] int alignmentToInt() const;
	[[nodiscard]] TextDirection direction() const;
	// As last set here, beside the QFont's own.
	[[nodiscard]] int pixelSize() const;
	[[nodiscard]] double letterSpacing() const;
	[[nodiscard]] double lineSpacing() const;
	[[nodiscard]] QString family() const;
	[[nodiscard]] double italicTextSkewX() const;
	[[nodiscard]] bool isHighlightText() const;
	[[nodiscard]] int fontId() const;
	[[nodiscard]] QString fontUrl() const;
	[[nodiscard]] int fontWeight() const;
	[[nodiscard]] TextWrap textWrap() const;

	[[nodiscard]] int width(const QString &text) const;
	[[nodiscard]] int height(const QString &text) const;

	void setFamily(const QString &family);
	void setPixelSize(int size);
	void setBold(bool bold);
	void setItalic(bool italic);
	void setUnderline(bool underline);
	void setFont(const QFont &font);
	void setFontWeight(int weight);
	void setLetterSpacing(double spacing);
	void setTextWrap(TextWrap wrap);
	void setAlignment(Qt::Alignment alignment);
	void setLineSpacing(double spacing);
	void setDirection(TextDirection direction);
	void setHighlightText(bool highlight);
	void setFontId(int id);
	void setFontUrl(const QString &url);
	void fireUpdate();

	[[nodiscard]] rpl::producer<> updateRequests() const;
	[[nodiscard]] rpl::producer<Qt::Alignment> alignmentChanges() const;
	[[nodiscard]] rpl::producer<double> rowSpacingChanges() const;
	[[nodiscard]] rpl::producer<TextDirection> textDirectionChange() const;

	// The "textAttribution" object.
	[[nodiscard]] nlohmann::json textAttribution() const;

	[[nodiscard]] static Qt::Alignment AlignmentFromInt(int value);
	// Reads "textAttribution" with the reading ratio.
	[[nodiscard]] static TextRead ReadForText(
		const nlohmann::json &attribution,
		double ratio);
	[[nodiscard]] static BarCodeRead ReadForBarCode(
		const nlohmann::json &attribution,
		double ratio);
	// Sets what a text element reads, through the setters.
	void apply(const TextRead &values);

private:
	struct Impl;

	std::unique_ptr<Impl> _impl;

};

} // namespace Graphics::Item
