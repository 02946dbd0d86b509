// The text element's lines, size, fit and measuring helpers.
#include "Graphics/Item/item_text.h"

#include "Graphics/Item/item_text_fit.h"
#include "Graphics/Item/item_text_p.h"
#include "Graphics/widgets/graphics_scene.h"
#include "util/text_measure.h"
#include "util/text_util.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QTextDocument>
#include <QtGui/private/qtextengine_p.h>

#include <cmath>
#include <optional>

namespace Graphics::Item {
namespace {

const auto kEmojiFamily = QStringLiteral("Noto Emoji");

// Relative tolerance absorbs the rounding of scaling by the ratio and back. Against zero just an
// exact zero matches, and the first test covers that case.
[[nodiscard]] bool SameLength(double a, double b) {
	return (a == b) || (std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b)));
}

[[nodiscard]] double LargestAdvance(const QStringList &lines, const QFont &font) {
	const auto metrics = QFontMetricsF(font);
	auto result = 0.;
	for (const auto &line : lines) {
		result = std::max(result, metrics.horizontalAdvance(line));
	}
	return result;
}

// The key test of the split, measure and row memos. A field that affects breaking or measuring has
// to be compared here, or a result taken in another font would be returned.
[[nodiscard]] bool SameDescription(
		const Util::FontDescription &a,
		const Util::FontDescription &b) {
	return a.textDirection == b.textDirection
		&& a.isItalic == b.isItalic
		&& a.spacing == b.spacing
		&& a.lineFactor == b.lineFactor
		&& a.skewX == b.skewX
		&& a.wrap == b.wrap
		&& a.value == b.value
		&& a.value.letterSpacing() == b.value.letterSpacing();
}

} // namespace

std::optional<Util::TextMeasureContext::Content> ShapedLineContent(
		const QString &line,
		const QFont &font,
		const QFontMetricsF &metrics) {
	// TextMeasureContext::lineContent of a horizontal line without emoji,
	// from one shaping of the line: QFontMetricsF shapes it once for its
	// bounding rectangle and once more for its advance, each time the
	// same way. A line its advance cuts short is left to it.
	if (line.isEmpty()
		|| line.contains(QChar(0x9C))
		|| Util::TextUtil::isContainsEmoji(line)) {
		return std::nullopt;
	}
	// One engine serves both the box and the width, so the glyphs shaped for the first are reused
	// by the second.
	auto layout = QStackTextEngine(line, font);
	layout.itemize();
	const auto box = layout.boundingBox(0, line.size());
	auto result = Util::TextMeasureContext::Content();
	// Glyphs taller than the font's line spacing raise the line height, so they aren't cut from
	// the measured size.
	result.lineHeight = std::max(metrics.lineSpacing(), box.height.toReal());
	result.count = line.size();
	result.width = layout.width(0, line.size()).toReal();
	return result;
}

// The width is compared exactly, and -1 is what callers pass to get the hard lines unwrapped. Two
// slots are replaced in turn, enough for the unwrapped and the wrapped request that
// checkDocumentSizeChanged() makes and updateBoundingRect() repeats.
QStringList Text::Impl::split(
		const QString &text,
		double width,
		const Util::FontDescription &font) {
	for (const auto &memo : splits) {
		if (memo
			&& memo->width == width
			&& memo->text == text
			&& SameDescription(memo->font, font)) {
			return memo->lines;
		}
	}
	// Whole lines are measured through the row's measures, which sizing
	// and painting read again.
	auto &row = rowMeasures(font);
	// For upright horizontal text the content width is the line width. Italic or vertical text has
	// to go through textSize(), which works with the whole font description.
	const auto plain = (font.direction() == 0) && !font.italic();
	const auto lineWidth = [&](const QString &line) {
		const auto &content = lineContent(row, line);
		return plain
			? content.width
			: row.context->textSize(content, false).width();
	};
	auto lines = Util::TextUtil::autoSplitText(
		text,
		width,
		*row.context,
		lineWidth);
	auto &slot = splits[nextSplit];
	nextSplit = (nextSplit + 1) % int(splits.size());
	slot.emplace(SplitMemo{
		.text = text,
		.width = width,
		.font = font,
		.lines = std::move(lines),
	});
	return slot->lines;
}

// Same two-slot scheme as split(), keyed by the whole list of lines, so equal lines in the same
// font are summed once even when they come from different break widths.
QSizeF Text::Impl::measure(
		const QStringList &lines,
		const Util::FontDescription &font) {
	for (const auto &memo : measures) {
		if (memo && memo->lines == lines && SameDescription(memo->font, font)) {
			return memo->size;
		}
	}
	auto &slot = measures[nextMeasure];
	nextMeasure = (nextMeasure + 1) % int(measures.size());
	slot.emplace(MeasureMemo{
		.lines = lines,
		.font = font,
		.size = linesSize(lines, font),
	});
	return slot->size;
}

// The returned reference lives until its slot is reused. Slots are replaced in turn, not by last
// use, so asking for other fonts may overwrite a row that is still held.
Text::Impl::RowMeasures &Text::Impl::rowMeasures(
		const Util::FontDescription &font) {
	for (auto &row : rows) {
		if (row && SameDescription(row->font, font)) {
			return *row;
		}
	}
	auto &row = rows[nextRow];
	nextRow = (nextRow + 1) % int(rows.size());
	row.emplace(RowMeasures{ .font = font });
	row->context.emplace(font);
	row->metrics.emplace(font.font());
	return *row;
}

// The result points into the row's hash, and a lookup of a new line may move its entries. Use it
// before asking for another line, as lineSize() does.
const Util::TextMeasureContext::Content &Text::Impl::lineContent(
		RowMeasures &row,
		const QString &line) {
	auto &entry = row.lines[line];
	if (!entry.content) {
		// The shaping shortcut covers horizontal text; vertical lines, and those it declines with
		// nullopt, are measured by the context instead.
		if (row.font.direction() == 0) {
			entry.content = ShapedLineContent(line, row.font.font(), *row.metrics);
		}
		if (!entry.content) {
			entry.content = row.context->lineContent(line);
		}
	}
	return *entry.content;
}

QSizeF Text::Impl::lineSize(
		const QString &line,
		bool lastLine,
		const Util::FontDescription &font) {
	auto &measures = rowMeasures(font);
	return measures.context->textSize(lineContent(measures, line), lastLine);
}

double Text::Impl::lineTop(const QString &line, const QFont &drawFont) {
	auto &measures = rowMeasures(font);
	// Tops depend on the drawing font, while the contents depend on the row's font. A new drawing
	// font therefore drops the tops and leaves the contents usable.
	if (!measures.drawMetrics || measures.drawFont != drawFont) {
		measures.drawFont = drawFont;
		measures.drawMetrics.emplace(drawFont);
		for (auto &entry : measures.lines) {
			entry.top = std::nullopt;
		}
	}
	auto &entry = measures.lines[line];
	if (!entry.top) {
		entry.top = measures.drawMetrics->boundingRect(line).top();
	}
	return *entry.top;
}

// Width is the widest line and height the sum: lines of 40x20 and 60x20 give 60x40. The last line
// is flagged because textSize() is told about it, and an empty list gives 0x0.
QSizeF Text::Impl::linesSize(
		const QStringList &lines,
		const Util::FontDescription &font) {
	// The sum of TextMeasureContext::measureTextList, line by line.
	auto result = QSizeF(0., 0.);
	for (auto i = 0; i != lines.size(); ++i) {
		const auto size = lineSize(lines[i], i + 1 == lines.size(), font);
		result.setWidth(std::max(result.width(), size.width()));
		result.setHeight(result.height() + size.height());
	}
	return result;
}

// Fonts, contexts and metrics stay, so the next text in the same font only has to measure its
// lines. The split and measure memos are keyed by their text and need no clearing here.
void Text::Impl::forgetRowMeasures() {
	for (auto &row : rows) {
		if (row) {
			row->lines.clear();
		}
	}
}

double measureSingleTextClusterWidth(
		const QString &cluster,
		const QFontMetricsF &metrics,
		const QFontMetricsF &emojiMetrics,
		const QFont &emojiFont,
		const Font &font) {
	if (cluster.isEmpty()) {
		return 0.;
	}
	const auto emoji = Util::TextUtil::isContainsEmoji(cluster);
	auto width = emoji
		? Util::TextUtil::paintMeasureEmojiWidth(cluster, emojiFont)
		: metrics.horizontalAdvance(cluster);
	// With skew 0.2, line spacing 20 and glyph height 24, the slant adds 0.2 * 24 = 4.8 to the
	// advance.
	if (font.italic()) {
		// The slant term, from the taller of the line and the glyphs.
		const auto bounds = metrics.boundingRect(cluster).height();
		const auto spacing = emoji
			? std::max(metrics.lineSpacing(), emojiMetrics.lineSpacing())
			: metrics.lineSpacing();
		width += font.italicTextSkewX() * std::max(spacing, bounds);
	}
	return width;
}

// Measures afresh on each call, unlike Impl::widestCluster(), which keeps the widths. The metrics
// are built once for all clusters, and an empty text gives 0.
double measureMaximumTextClusterWidth(const QString &text, const Font &font) {
	if (text.isEmpty()) {
		return 0.;
	}
	auto hasEmoji = false;
	const auto clusters = Util::TextUtil::splitToCharacters(text, hasEmoji);
	auto emojiFont = font.font();
	emojiFont.setFamily(kEmojiFamily);
	const auto metrics = QFontMetricsF(font.font());
	const auto emojiMetrics = QFontMetricsF(emojiFont);
	auto result = 0.;
	for (const auto &cluster : clusters) {
		result = std::max(result, measureSingleTextClusterWidth(
			cluster,
			metrics,
			emojiMetrics,
			emojiFont,
			font));
	}
	return result;
}

void applyFontToCharFormat(
		QTextCharFormat &format,
		const QFont &font,
		const QString &family) {
	format.setFontFamily(family.isEmpty() ? font.family() : family);
	// A QFont sized in points reports pixel size -1, so one branch applies. The pixel size is set
	// as a property because QTextCharFormat has no setter for it. With neither size positive, the
	// format's size is left alone.
	if (font.pixelSize() > 0) {
		format.setProperty(QTextFormat::FontPixelSize, font.pixelSize());
	} else if (font.pointSizeF() > 0.) {
		format.setFontPointSize(font.pointSizeF());
	}
	format.setFontWeight(font.weight());
	format.setFontItalic(font.style() != QFont::StyleNormal);
	format.setUnderlineStyle(font.underline()
		? QTextCharFormat::SingleUnderline
		: QTextCharFormat::NoUnderline);
	format.setFontStrikeOut(font.strikeOut());
}

// In a bound layout the box dictates the width and just the lines are refreshed. Otherwise the
// text's natural width, a fixed width or the scene's width decides where it wraps, and that sets
// the text width and wrap mode.
void Text::Impl::checkDocumentSizeChanged() {
	const auto control = ensureControl();
	if (q->_boundLayout) {
		const auto width = q->paintRect().width();
		if (width > 0.) {
			setControlTextWidth(width);
		}
		setWrapMode(QTextOption::WrapAnywhere);
		if (!q->isEditing() && !q->_fittingPixelSize) {
			// A one-time flag: the lines the fit has just found are kept for this call, and the
			// next one breaks the text again.
			if (q->_linesFromFit) {
				q->_linesFromFit = false;
			} else {
				q->_textList = q->boundLines();
			}
		}
		return;
	}
	const auto editing = q->isEditing();
	auto layout = layoutFont();
	// While being edited, vertical text is broken as horizontal text.
	if (editing && layout.direction() == VerticalText) {
		layout.setDirection(HorizontalText);
	}
	const auto &text = control->lastText();
	const auto keep = q->shouldKeepSharedTextList();
	const auto lines = keep
		? q->_textList
		: split(text, -1., layout);
	const auto natural = (editing && !keep)
		? LargestAdvance(lines, layout.font())
		: measure(lines, layout).width();
	const auto r = ratio();
	const auto fixed = q->isFixedWidth();
	// wrapWidth is in the unscaled layout font, textWidth in scaled units. With ratio 2 and
	// natural width 50.3 they become 51 and 100.6; a fixed text width of 200 gives a wrapWidth of
	// 100.
	auto wrapWidth = 0.;
	auto textWidth = 0.;
	if (fixed) {
		textWidth = q->textWidth();
		wrapWidth = textWidth / r;
	} else {
		textWidth = r * natural;
		wrapWidth = std::ceil(natural);
		if (!keep) {
			if (const auto scene = measureScene()) {
				const auto graphics = qobject_cast<Graphics::Scene*>(scene);
				const auto adaptive = graphics
					&& graphics->isNeededAdaptiveContinousLabel();
				const auto label = scene->sceneRect().width() / r;
				// The scene width is scaled, so it is divided by the ratio before comparing. A
				// scene 80 wide at ratio 2 caps wrapWidth at 40, and a line of 50.3 then wraps.
				if (!adaptive && label > 0. && wrapWidth > label) {
					wrapWidth = std::ceil(label);
				}
			}
		}
	}
	if (!editing && !keep) {
		q->_textList = split(text, wrapWidth, layout);
	}
	// Rounding up above keeps uncapped text on its hard lines: 50.3 is not above 51. Only a fixed
	// width or the scene cap makes it wrap.
	const auto wraps = fixed || (!keep && natural > wrapWidth);
	const auto width = (text.isEmpty() || !wraps)
		? -1.
		: fixed
		? textWidth
		: (r * wrapWidth);
	if (!q->_printRendering) {
		// An empty text of fixed width has wraps set but width -1. Skipping that pair keeps the
		// fixed width from being overwritten with -1.
		const auto consistent = wraps ? (width > 0.) : (width <= 0.);
		if (consistent && !SameLength(q->textWidth(), width)) {
			q->setTextWidth(width);
		}
	}
	setWrapMode((wraps && width > 0.)
		? QTextOption::WrapAnywhere
		: QTextOption::NoWrap);
}

// The paint width is divided by the ratio because lines break in the unscaled layout font. A box
// without width yet gives the hard lines.
QStringList Text::boundLines() const {
	const auto width = paintRect().width();
	const auto r = d->ratio();
	return d->split(
		text(),
		(width > 0.) ? (width / r) : -1.,
		d->layoutFont());
}

void Text::recomputeLines() {
	d->checkDocumentSizeChanged();
}

void Text::Impl::documentSizeReported(QSizeF size) {
	if (painting || settingText) {
		// Drawing changes no size; a new text is measured right after.
		return;
	}
	if (q->isEditing() && size.width() > 0. && size.height() > 0.) {
		// One line's worth of extra spacing is removed, whatever the number of lines: a factor of
		// 1.5 on a font 20 high takes off 10.
		const auto extra = (font.lineSpacing() - 1.)
			* QFontMetricsF(ensureControl()->document()->defaultFont()).height();
		size.setHeight(size.height() - extra);
	}
	updateBoundingRect(size);
}

// Sets the rectangle from the reported size while editing, and from the measured lines otherwise.
// documentSizeReported() ends here too, so a size reported while this runs is dropped by the
// updatingRect test instead of recursing.
void Text::Impl::updateBoundingRect(QSizeF size) {
	if (!control || updatingRect) {
		return;
	}
	updatingRect = true;
	// Clears the flag on each early return below; left set, it would block later updates.
	struct Reset {
		bool &flag;
		~Reset() { flag = false; }
	} reset{ updatingRect };

	const auto r = ratio();
	const auto s = Base::stretchSize().width();
	// A bound element keeps its rectangle: only its lines and the control's width follow the box.
	if (q->_boundLayout) {
		auto width = q->paintRect().width();
		if (width <= 0.) {
			width = q->textWidth();
		}
		q->_textList = split(
			control->lastText(),
			(width > 0.) ? (width / r) : -1.,
			layoutFont());
		if (width > 0.) {
			setControlTextWidth(width);
		}
		return;
	}
	const auto &text = control->lastText();
	auto box = QSizeF();
	if (q->isEditing() && size.width() > 0. && size.height() > 0.) {
		box = size;
	} else if (q->shouldKeepSharedTextList()) {
		// Shared lines are taken as they are and measured in the element's own font. A fixed
		// width, once set, wins over the measured one.
		box = measure(q->_textList, font);
		if (q->isFixedWidth()) {
			if (q->textWidth() > 0.) {
				box.setWidth(q->textWidth());
			} else if (!q->_printRendering && !text.isEmpty()) {
				q->setTextWidth(box.width());
			}
		}
	} else {
		const auto layout = layoutFont();
		auto b = 0.;
		auto wrap = 0.;
		if (q->isFixedWidth()) {
			b = q->textWidth();
			wrap = b / r;
		} else {
			// Follows the wrap rules of checkDocumentSizeChanged(), so both calls arrive at the
			// same lines. With ratio 1.5, a natural width of 40.2 wraps at 41 and gives a box 61.5
			// wide.
			const auto hard = split(text, -1., layout);
			auto natural = std::ceil(measure(hard, layout).width());
			if (const auto scene = measureScene()) {
				const auto graphics = qobject_cast<Graphics::Scene*>(scene);
				const auto adaptive = graphics
					&& graphics->isNeededAdaptiveContinousLabel();
				const auto label = scene->sceneRect().width() / r;
				if (!adaptive && label > 0. && natural > label) {
					natural = std::ceil(label);
				}
			}
			wrap = natural;
			b = r * wrap;
		}
		q->_textList = split(text, wrap, layout);
		// Lines are broken in the unscaled font, but their height is taken in the element's own
		// font, the one the rectangle has to hold.
		box.setHeight(measure(q->_textList, font).height());
		// While a resize handle is held, the width comes from the current rectangle without its
		// stretch, so the text doesn't pull the edge away from the pointer.
		if (q->isDraggingHandle()) {
			box.setWidth(std::max(q->rect().width() - s, 0.));
		} else {
			box.setWidth(b);
			// The comparison skips a setter call that would change nothing. For unwrapped text
			// this stores the real width in place of the -1 from checkDocumentSizeChanged().
			if (!q->_printRendering
				&& !text.isEmpty()
				&& !SameLength(q->textWidth(), b)) {
				q->setTextWidth(b);
			}
		}
	}
	const auto current = q->rect();
	const auto wanted = QSizeF(box.width() + s, box.height());
	if (SameLength(wanted.width(), current.width())
		&& SameLength(wanted.height(), current.height())) {
		// The rectangle is already right, so one left waiting from editing must not be applied
		// later.
		if (!q->isEditing()) {
			cancelEditingRectUpdate();
		}
		return;
	}
	const auto minimum = q->minimumSize();
	const auto rect = QRectF(
		current.topLeft(),
		QSizeF(
			std::max(minimum.width(), wanted.width()),
			std::max(minimum.height(), wanted.height())));
	// While editing, the new rectangle is applied from the timer, outside the document's own size
	// report. Otherwise it is set at once, after dropping a waiting one.
	if (q->isEditing()) {
		scheduleEditingRectUpdate(rect);
	} else {
		cancelEditingRectUpdate();
		q->setRect(rect, false);
	}
}

// The zero interval runs the update on return to the event loop. Several calls before that lead to
// one setRect() with the last rectangle.
void Text::Impl::scheduleEditingRectUpdate(const QRectF &rect) {
	pendingRect = rect;
	if (!editingRectTimer) {
		editingRectTimer = new QTimer(q);
		editingRectTimer->setSingleShot(true);
		editingRectTimer->setInterval(0);
		QObject::connect(editingRectTimer, &QTimer::timeout, q, [=, this] {
			// Editing may have ended, or the rectangle been cleared, between scheduling and
			// firing.
			if (q->isEditing()
				&& pendingRect.width() > 0.
				&& pendingRect.height() > 0.) {
				q->setRect(pendingRect, false);
				pendingRect = QRectF();
			}
		});
	}
	editingRectTimer->start();
}

void Text::Impl::cancelEditingRectUpdate() {
	if (editingRectTimer) {
		editingRectTimer->stop();
	}
	pendingRect = QRectF();
}

QPointF Text::Impl::controlOffset() const {
	// Events reach the document where painting puts it: at the content.
	const auto origin = q->paintRect().topLeft();
	// Negating this maps document to element coordinates. With the content at (10, 5) and a
	// vertical offset of 3 it is (-10, -8), so the document's origin lands at (10, 8).
	return QPointF(-origin.x(), -origin.y() - q->boundContentVerticalOffset());
}

void Text::Impl::update(const QRectF &rect) {
	if (q->_boundLayout) {
		q->update(q->paintRect());
	} else if (rect.isEmpty()) {
		// An empty rectangle asks for a full repaint. Others are moved into element coordinates
		// and dropped when they fall outside it.
		q->update(q->boundingRect());
	} else {
		const auto moved = rect.translated(-controlOffset());
		if (moved.intersects(q->boundingRect())) {
			q->update(moved);
		}
	}
}

void Text::Impl::ensureVisible(const QRectF &rect) {
	// Without focus the views aren't scrolled.
	if (q->hasFocus()) {
		q->ensureVisible(rect.translated(-controlOffset()), 0, 0);
	}
}

double Text::Impl::italicOffset() const {
	const auto text = control ? control->lastText() : QString();
	auto upright = font.font();
	upright.setItalic(false);
	auto slanted = font.font();
	slanted.setItalic(true);
	const auto plain = QFontMetricsF(upright);
	const auto a0 = plain.horizontalAdvance(text);
	const auto a1 = QFontMetricsF(slanted).horizontalAdvance(text);
	// The slant's width less what the italic face already adds: spacing 20 at skew 0.2 gives 4,
	// and an italic advance 1.5 wider leaves 2.5. The result is not allowed below 0.
	return std::max(0., plain.lineSpacing() * font.italicTextSkewX() - (a1 - a0));
}

// Two caches work here: clusterCache answers a repeated text at once, and the shared hash keeps
// single widths across elements. That hash has no lock, so calls have to stay on one thread.
double Text::Impl::widestCluster(const QString &text) {
	// Character widths by font, shared by the elements: the texts of a
	// label repeat their fonts and characters from row to row.
	static auto shared = QHash<QString, QHash<QString, double>>();
	constexpr auto kFontsKept = 32;
	const auto &current = font.font();
	if (!clusterCache
		|| clusterCache->font != current
		|| clusterCache->italic != font.italic()) {
		clusterCache.emplace(ClusterCache{
			.font = current,
			.italic = font.italic(),
			.key = MeasureKey(current) + (font.italic() ? u'i' : u'u'),
		});
	}
	auto &cache = *clusterCache;
	if (cache.text == text) {
		return cache.widest;
	}
	const auto &key = cache.key;
	// Room is made by dropping all fonts at once, before the reference to this font's widths is
	// taken, as clearing would invalidate it.
	if (!shared.contains(key) && shared.size() >= kFontsKept) {
		shared.clear();
	}
	auto &widths = shared[key];
	auto hasEmoji = false;
	const auto clusters = Util::TextUtil::splitToCharacters(text, hasEmoji);
	auto emojiFont = current;
	emojiFont.setFamily(kEmojiFamily);
	auto metrics = std::optional<QFontMetricsF>();
	auto emojiMetrics = std::optional<QFontMetricsF>();
	auto result = 0.;
	for (const auto &cluster : clusters) {
		auto i = widths.constFind(cluster);
		if (i == widths.cend()) {
			// Metrics are built at the first unknown cluster, so a text whose characters are all
			// known creates none.
			if (!metrics) {
				metrics.emplace(current);
				emojiMetrics.emplace(emojiFont);
			}
			i = widths.insert(cluster, measureSingleTextClusterWidth(
				cluster,
				*metrics,
				*emojiMetrics,
				emojiFont,
				font));
		}
		result = std::max(result, *i);
	}
	cache.text = text;
	cache.widest = result;
	return result;
}

// Room for the widest character in one line. With stretch 4, widest 12 and height 20 this is
// 16x20, or 24x12 for vertical text. An empty text uses the font's widest character.
QSizeF Text::minimumSize() const {
	const auto s = stretchSize().width();
	const auto metrics = QFontMetricsF(d->font.font());
	const auto text = this->text();
	const auto widest = text.isEmpty()
		? metrics.maxWidth()
		: d->widestCluster(text);
	return (d->font.direction() == VerticalText)
		? QSizeF(s + metrics.height(), widest)
		: QSizeF(s + widest, metrics.height());
}

bool Text::isDraggingHandle() const {
	return pressed
		&& currentPart != DirectPart::None
		&& currentPart != DirectPart::MoveArea;
}

void Text::refreshSize() {
	setEditFinish();
	if (_boundLayout) {
		if (_autoPixelSize) {
			fitPixelSizeToRect();
		}
		recomputeLines();
		update();
		return;
	}
	if (!_printRendering) {
		// Comes before the two calls below, which would otherwise keep the shared lines instead of
		// breaking the text again.
		releaseSharedTextList();
	}
	d->checkDocumentSizeChanged();
	d->updateBoundingRect(QSizeF());
	update();
}

void Text::fitPixelSizeToRect() {
	if (!_boundLayout || !_autoPixelSize || _fittingPixelSize) {
		return;
	}
	const auto content = paintRect();
	// A box this small can't hold text, and fitting to it would drive the size down to the
	// minimum.
	if (content.width() <= 1. || content.height() <= 1.) {
		return;
	}
	// The fit holds d->font by reference, so the new size is applied only after run() has finished
	// searching.
	auto fit = PixelSizeFit(text(), d->font, content.width(), content.height());
	const auto result = fit.run(pixelSize());
	const auto changed = (result.pixelSize != pixelSize());
	// While set, this flag turns away new fits and keeps checkDocumentSizeChanged() from breaking
	// lines again. It is cleared before recomputeLines(), which then takes over the fit's lines
	// through _linesFromFit.
	_fittingPixelSize = true;
	if (changed) {
		setPixelSize(result.pixelSize);
	}
	_fittingPixelSize = false;
	_textList = result.lines;
	_linesFromFit = true;
	recomputeLines();
	update();
	// Fired once the size and lines are in place, so that listeners read the finished state.
	if (changed) {
		_autoPixelSizeChanges.fire_copy(true);
	}
	syncBoundFollowerText();
}

void Text::scheduleFitPixelSizeToRect() {
	if (!_boundLayout
		|| !_autoPixelSize
		|| _fittingPixelSize
		|| _syncingBoundTexts) {
		return;
	}
	_fitPending = true;
	if (!_fitTimer) {
		_fitTimer = new QTimer(this);
		_fitTimer->setSingleShot(true);
		_fitTimer->setInterval(32);
		connect(_fitTimer, &QTimer::timeout, this, [=, this] { runFit(); });
	}
	// Each call restarts the 32 ms wait, so a burst ends in one fit: calls at 0, 10 and 20 ms fit
	// at about 52 ms.
	_fitTimer->start();
}

void Text::runFit() {
	// Cleared before the fit, so that a request made towards its end stays marked as pending.
	_fitPending = false;
	fitPixelSizeToRect();
}

} // namespace Graphics::Item
