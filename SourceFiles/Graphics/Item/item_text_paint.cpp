// The text element's painting: its own line drawing, or the document
// while it is edited.
#include "Graphics/Item/item_text.h"

#include "Graphics/Item/item_text_p.h"
#include "styles/style_Graphics.h"
#include "ui/style/style_core_scale.h"
#include "ui/style/style_palette.h"
#include "util/text_measure.h"
#include "util/text_util.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>

#include <cmath>
#include <optional>

namespace Graphics::Item {
namespace {

const auto kEmojiFamily = QStringLiteral("Noto Emoji");
constexpr auto kVariationSelector16 = QChar(0xFE0F);

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
[[nodiscard]] double Round(double value) {
	return std::floor(value + 0.5);
}

// Where a line starts inside the content width, and the extra gap of
// justified text.
struct LineOffset {
	double x = 0.;
	double gap = 0.;
};

// The alignment is compared as a whole value, so whatever is not exactly right, justify or left,
// combined flags included, ends in the centred return. With content 100, width 60, spacing 2 and 5
// characters, right starts at 42, centre at 21, and justify starts at 0 with a gap of 40 / 4 = 10.
// A justified line of fewer than two characters gets no gap, which also avoids dividing by zero.
[[nodiscard]] LineOffset HorizontalOffset(
		Qt::Alignment alignment,
		double content,
		double width,
		double spacing,
		int characters) {
	if (alignment == Qt::AlignRight) {
		return { content - width + spacing, 0. };
	} else if (alignment == Qt::AlignJustify) {
		return {
			0.,
			(characters >= 2) ? ((content - width) / (characters - 1)) : 0.,
		};
	} else if (alignment == Qt::AlignLeft) {
		return { 0., 0. };
	}
	return { (content - width + spacing) / 2., 0. };
}

} // namespace

// Works in three layers: the background, the text clipped to the content rectangle, then either
// the dashed frame of a bound layout or the painting of Excel. The text goes through p, which is
// the given painter or, for highlighted text, a painter on a temporary image.
void Text::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	drawCustomBackground(painter);
	const auto content = paintRect();
	if (_boundLayout && !_renderOnly && isSelected()) {
		painter->fillRect(content, st::themeColor_1A->c);
	}

	painter->save();
	painter->setRenderHint(QPainter::Antialiasing, !_printRendering);
	painter->setRenderHint(QPainter::TextAntialiasing, !_printRendering);
	painter->setClipRect(content, Qt::IntersectClip);
	painter->setBrush(Qt::NoBrush);

	const auto editing = isEditing();
	const auto inverted = isEdited() && isHighlightText() && !editing;
	auto image = QImage();
	auto imagePainter = std::optional<QPainter>();
	auto p = painter;
	// Highlighted text is cut out of a black block: the image is filled with black, and
	// DestinationOut then erases it wherever a glyph is drawn, so what lies below the element
	// shows through the letters. The sides are kept at 1 or more because a painter cannot open an
	// empty image.
	if (inverted) {
		image = QImage(
			std::max(int(std::ceil(content.width())), 1),
			std::max(int(std::ceil(content.height())), 1),
			QImage::Format_ARGB32_Premultiplied);
		image.fill(Qt::transparent);
		imagePainter.emplace(&image);
		imagePainter->fillRect(image.rect(), Qt::black);
		imagePainter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
		imagePainter->setRenderHint(QPainter::Antialiasing, !_printRendering);
		imagePainter->setRenderHint(QPainter::TextAntialiasing, !_printRendering);
		imagePainter->setPen(Qt::black);
		p = &*imagePainter;
	} else {
		// Only the direct path moves the origin to the content corner. The image already starts at
		// its own corner and gets that position when it is drawn below.
		painter->setPen(isEdited() ? QColor(Qt::black) : QColor(Qt::gray));
		painter->translate(content.topLeft());
	}
	if (_boundLayout) {
		const auto offset = boundContentVerticalOffset();
		p->translate(0., _printRendering ? Round(offset) : offset);
	}

	if (editing) {
		const auto document = this->document();
		auto width = document->size().width();
		auto shift = 0.;
		const auto slanted = italic() && !text().isEmpty();
		// Slanted text gets a wider viewport, shifted left by half of the extra width. With
		// content 100 and an italic offset of 6, right alignment gives shift 6 and width 112, any
		// other non-left alignment shift 3 and width 106.
		if (slanted) {
			width = content.width();
			const auto align = alignment();
			if (align != Qt::AlignLeft) {
				const auto offset = d->italicOffset();
				const auto right = (align == Qt::AlignRight);
				shift = right ? offset : (offset / 2.);
				width += right ? (2. * offset) : offset;
			}
		}
		p->translate(-shift, 0.);
		const auto viewport = QRectF(0., 0., width, content.height());
		// The flag stays up over the temporary width change and its undoing as well, so code that
		// reads it takes both for a part of painting.
		d->painting = true;
		// Painting must leave the document's own wrapping width as it was, including -1, which
		// stands for no limit in QTextDocument.
		const auto restore = document->textWidth();
		if (!slanted) {
			document->setTextWidth(width);
		}
		d->control->drawContents(p, viewport, widget);
		if (!slanted) {
			document->setTextWidth(restore);
		}
		d->painting = false;
	} else {
		drawLines(p, content.width());
	}

	if (inverted) {
		// The painter has to finish with the image before the image is drawn elsewhere.
		imagePainter.reset();
		painter->drawImage(content.topLeft(), image);
	}
	painter->restore();

	if (_boundLayout) {
		if (!_renderOnly) {
			painter->save();
			painter->setRenderHint(QPainter::Antialiasing, true);
			painter->setPen(QPen(
				st::themeColor->c,
				st::itemBorder.width,
				Qt::DashLine,
				Qt::SquareCap,
				Qt::BevelJoin));
			painter->setBrush(Qt::NoBrush);
			painter->drawRect(content);
			painter->restore();
		}
	} else {
		Excel::paint(painter, option, widget);
	}
}

// The wrapped lines are kept in _textList and split again only when it is empty, so a change of
// text or width has to clear or replace the list to show up here. Splitting is done at the
// unscaled size: a width of 300 at ratio 2 wraps at 150.
void Text::drawLines(QPainter *p, double contentWidth) {
	if (_textList.isEmpty()) {
		_textList = d->split(
			text(),
			contentWidth / d->ratio(),
			d->layoutFont());
	}
	const auto print = _printRendering;
	const auto round = [&](double value) {
		return print ? Round(value) : value;
	};
	auto drawFont = d->font.font();
	// The underline is drawn by hand at the end of each horizontal line, so the font must not add
	// its own.
	drawFont.setUnderline(false);
	drawFont.setStyleStrategy(print ? QFont::NoAntialias : QFont::PreferQuality);
	auto emojiFont = drawFont;
	emojiFont.setFamily(kEmojiFamily);
	emojiFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.);
	const auto spacing = drawFont.letterSpacing();
	const auto factor = d->font.lineSpacing();
	const auto align = d->font.alignment();
	const auto underline = d->font.underline();
	const auto count = int(_textList.size());

	if (d->font.direction() == VerticalText) {
		auto measure = Util::TextMeasureContext(d->font);
		// Each line runs along the width with its characters turned by a
		// quarter, so that the element turned by 90 degrees shows them
		// upright one under the other.
		auto y = 0.;
		for (auto i = 0; i != count; ++i) {
			const auto &line = _textList[i];
			const auto size = measure.measureText(line, i + 1 == count);
			auto hasEmoji = false;
			const auto characters = Util::TextUtil::splitToCharacters(line, hasEmoji);
			// The band is the line's height without the line spacing factor: 60 at factor 1.5
			// centres the characters in 40, while y still moves on by the full line height.
			const auto band = (factor > 0.)
				? (measure.measureText(line, false).height() / factor)
				: size.height();
			const auto characterCount = int(characters.size());
			auto x = 0.;
			const auto start = HorizontalOffset(
				align,
				contentWidth,
				size.width(),
				spacing,
				characterCount);
			x = start.x;
			for (const auto &character : characters) {
				const auto cell = measure.measureText(character, true).width();
				const auto emoji = Util::TextUtil::isContainsEmoji(character);
				auto shown = character;
				if (emoji) {
					shown.remove(kVariationSelector16);
				}
				p->save();
				// The origin moves to the middle of the cell before the turn, so the rectangle is
				// centred on zero and has its sides swapped: the band becomes its width and the
				// cell its height.
				p->translate(round(x + cell / 2.), round(y + band / 2.));
				p->rotate(-90.);
				p->setFont(emoji ? emojiFont : drawFont);
				p->drawText(
					QRectF(round(-band / 2.), round(-cell / 2.), round(band), round(cell)),
					Qt::AlignCenter,
					shown);
				p->restore();
				x += cell + start.gap;
			}
			y += size.height();
		}
		return;
	}

	// Emoji lines are measured character by character, upright.
	auto uprightMeasure = std::optional<Util::TextMeasureContext>();
	const auto uprightWidth = [&](const QString &character) {
		if (!uprightMeasure) {
			auto upright = Font(d->font);
			upright.setItalic(false);
			uprightMeasure.emplace(upright);
		}
		return uprightMeasure->measureText(character, false).width();
	};
	const auto underlineSkip = style::ConvertScale(3.);
	auto y = 0.;
	for (auto i = 0; i != count; ++i) {
		const auto &line = _textList[i];
		const auto size = d->lineSize(line, false, d->font);
		auto box = size.height();
		// The first and last lines drop the spacing factor from their box, so a height of 30 at
		// factor 1.5 centres emoji text in 20. Lines between them keep the full height.
		if ((i == 0 || i + 1 == count) && factor > 0.) {
			box /= factor;
		}
		auto hasEmoji = Util::TextUtil::isContainsEmoji(line);
		// Splitting is skipped for plain lines. Their character count of 0 does no harm, as
		// HorizontalOffset reads it only for justified text.
		const auto characters = (hasEmoji || align == Qt::AlignJustify)
			? Util::TextUtil::splitToCharacters(line, hasEmoji)
			: QStringList();
		const auto offset = HorizontalOffset(
			align,
			contentWidth,
			size.width(),
			spacing,
			int(characters.size()));
		p->save();
		p->translate(round(offset.x), round(y));
		// The point given to drawText lies on the baseline, so the line's top is negated: a top of
		// -12 puts the baseline at 12, and the glyphs begin at 0.
		const auto baseline = round(-d->lineTop(line, drawFont));
		if (!hasEmoji) {
			auto font = drawFont;
			// Without emoji the line is drawn as one string, and justifying becomes letter
			// spacing: 2 plus a gap of 10 gives 12. Lines with emoji add the gap to x after each
			// character instead.
			font.setLetterSpacing(QFont::AbsoluteSpacing, spacing + offset.gap);
			p->setFont(font);
			p->drawText(QPointF(0., baseline), line);
		} else {
			auto x = 0.;
			for (const auto &character : characters) {
				const auto width = uprightWidth(character);
				const auto emoji = Util::TextUtil::isContainsEmoji(character);
				auto shown = character;
				if (emoji) {
					shown.remove(kVariationSelector16);
				}
				p->setFont(emoji ? emojiFont : drawFont);
				p->drawText(
					QRectF(round(x), 0., round(width), round(box)),
					Qt::AlignVCenter,
					shown);
				x += width + offset.gap;
			}
		}
		if (underline) {
			const auto at = baseline + underlineSkip;
			p->drawLine(QPointF(0., at), QPointF(size.width(), at));
		}
		p->restore();
		y += size.height();
	}
}

} // namespace Graphics::Item
