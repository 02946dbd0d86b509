/*
 * Walks a widget tree and describes texts that are cut, elided, covered or too small. Read() turns
 * a widget into a ShownText, the text with its font and room, and TextFitProblem() measures it;
 * clipping by parents and the font size are looked at when that finds nothing. Overlaps between
 * siblings are separate passes over the whole tree, switched on in Checks, which the passes share
 * without a lock. Throughout, an empty string or list means that nothing is wrong.
 */
#include "support/text_fit.h"

#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTextEdit>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace test {
namespace {

const auto kEllipsis = QChar(0x2026);

// Sub-pixel slack of the measures against the room.
constexpr auto kSlack = 0.5;

// From this many words on a broken text is a sentence that must not end
// on a line of its own last word.
constexpr auto kSentenceWords = 6;

// The horizontal margin a line edit keeps inside its contents on each side.
constexpr auto kLineEditMargin = 2;

auto Checks = FitChecks();

// Names up to three parents, the outermost first, then the widget with its object name, as in
// "QDialog/QFrame/QWidget/QLabel#title". A widget without a parent gets a bare leading slash.
[[nodiscard]] QString Describe(QWidget *widget) {
	auto result = QString::fromLatin1(widget->metaObject()->className());
	if (!widget->objectName().isEmpty()) {
		result += '#' + widget->objectName();
	}
	auto chain = QStringList();
	for (auto parent = widget->parentWidget();
			parent && chain.size() < 3;
			parent = parent->parentWidget()) {
		chain.push_front(QString::fromLatin1(parent->metaObject()->className()));
	}
	return chain.join('/') + '/' + result;
}

// Qt's tool tip, or the bubble of the toolkit's own tool tip, which is a
// child of the widget it points at.
[[nodiscard]] QString OwnToolTip(QWidget *widget) {
	if (!widget->toolTip().isEmpty()) {
		return widget->toolTip();
	}
	for (const auto child : widget->children()) {
		// The class is matched by its exact name, so a class derived from it does not count. A
		// missing property reads as an empty text, and the search goes on to the next child.
		if (qstrcmp(child->metaObject()->className(), "Ui::ToolTipWidget") == 0) {
			const auto text = child->property("tipText").toString();
			if (!text.isEmpty()) {
				return text;
			}
		}
	}
	return QString();
}

// The nearest tip on the way up wins, as Qt hands a tool tip event that a widget leaves alone to
// its parent. The window is the last one asked, so a dialog does not borrow the tip of the widget
// that owns it.
[[nodiscard]] QString ToolTipOf(QWidget *widget) {
	for (auto w = widget; w; w = w->parentWidget()) {
		if (const auto tip = OwnToolTip(w); !tip.isEmpty()) {
			return tip;
		}
		if (w->isWindow()) {
			break;
		}
	}
	return QString();
}

// Texts of scripts that break between any two characters.
[[nodiscard]] bool HasIdeographs(const QString &text) {
	for (const auto ch : text) {
		// Kana, CJK ideographs and the full-width forms; a single such character is enough. The
		// test sees UTF-16 units, so ideographs beyond the basic plane, stored as surrogate pairs,
		// do not match, and neither does Hangul.
		const auto code = ch.unicode();
		if ((code >= 0x3040 && code <= 0x30FF)
			|| (code >= 0x3400 && code <= 0x9FFF)
			|| (code >= 0xFF00 && code <= 0xFFEF)) {
			return true;
		}
	}
	return false;
}

// Breaks one paragraph between words as Qt would at this width. A word longer than the width stays
// whole and makes its line wider than asked, which is how the caller notices a cut word. The
// widest value is only ever raised here, so the caller has to start it at zero.
[[nodiscard]] QStringList WrappedLines(
		const QString &paragraph,
		const QFont &font,
		double width,
		double *widest) {
	auto layout = QTextLayout(paragraph, font);
	auto option = QTextOption();
	option.setWrapMode(QTextOption::WordWrap);
	layout.setTextOption(option);
	auto result = QStringList();
	layout.beginLayout();
	while (true) {
		auto line = layout.createLine();
		if (!line.isValid()) {
			break;
		}
		// Setting the width is what breaks the line; its length and natural width mean nothing
		// before that.
		line.setLineWidth(width);
		*widest = std::max(*widest, line.naturalTextWidth());
		result.push_back(paragraph.mid(line.textStart(), line.textLength()));
	}
	layout.endLayout();
	return result;
}

// Labels that show a picture or a movie have no text to judge. The room is the contents less the
// margin on both sides and a positive indent: 100 px with a margin of 4 and an indent of 6 leave
// 86. A negative indent, which lets Qt choose, is not subtracted.
[[nodiscard]] std::optional<ShownText> ReadLabel(QLabel *label) {
	if (label->text().isEmpty()
		|| !label->pixmap(Qt::ReturnByValue).isNull()
		|| label->movie()) {
		return std::nullopt;
	}
	auto room = label->contentsRect();
	const auto m = label->margin();
	room.adjust(m, m, -m, -m);
	if (label->indent() > 0) {
		room.setWidth(room.width() - label->indent());
	}
	const auto rich = (label->textFormat() == Qt::RichText)
		|| (label->textFormat() == Qt::AutoText
			&& Qt::mightBeRichText(label->text()));
	auto text = label->text();
	if (rich) {
		// Measured as it stands, the markup would count as text, so a document turns it into the
		// characters that are drawn.
		auto document = QTextDocument();
		document.setDefaultFont(label->font());
		document.setHtml(label->text());
		// The raw text keeps the no-break spaces that the layout keeps.
		text = document.toRawText();
		// The raw text parts paragraphs and forced line breaks with Unicode separators, while the
		// measures split at '\n'.
		text.replace(QChar::ParagraphSeparator, QChar('\n'));
		text.replace(QChar::LineSeparator, QChar('\n'));
	}
	return ShownText{
		.full = text,
		.shown = text,
		.font = label->font(),
		.width = room.width(),
		.height = room.height(),
		.wrapped = label->wordWrap(),
	};
}

[[nodiscard]] std::optional<ShownText> ReadPushButton(QPushButton *button) {
	if (button->text().isEmpty()) {
		return std::nullopt;
	}
	// The widgets' own initStyleOption() is protected, so this reader and those for line edits and
	// combo boxes fill in by hand what the style needs to compute the room.
	auto option = QStyleOptionButton();
	option.initFrom(button);
	option.text = button->text();
	option.icon = button->icon();
	option.iconSize = button->iconSize();
	if (button->isFlat()) {
		option.features |= QStyleOptionButton::Flat;
	}
	const auto contents = button->style()->subElementRect(
		QStyle::SE_PushButtonContents,
		&option,
		button);
	auto width = contents.width();
	// The icon and a gap of 4 px come off the room: contents of 90 px with a 16 px icon leave 70
	// for the text.
	if (!button->icon().isNull()) {
		width -= button->iconSize().width() + 4;
	}
	return ShownText{
		.full = button->text(),
		.shown = button->text(),
		.font = button->font(),
		.width = width,
	};
}

[[nodiscard]] std::optional<ShownText> ReadLineEdit(QLineEdit *edit) {
	const auto spin = qobject_cast<QAbstractSpinBox*>(edit->parentWidget());
	// What stands in a field open for typing can be scrolled by the user and is not judged. The
	// text of a spin box, a read-only or a disabled field is a display and has to fit. An empty
	// field of either sort is judged by its placeholder.
	const auto display = spin || edit->isReadOnly() || !edit->isEnabled();
	const auto text = !edit->text().isEmpty()
		? (display ? edit->text() : QString())
		: edit->placeholderText();
	if (text.isEmpty()) {
		return std::nullopt;
	}
	auto option = QStyleOptionFrame();
	option.initFrom(edit);
	option.rect = edit->rect();
	option.lineWidth = edit->hasFrame()
		? edit->style()->pixelMetric(
			QStyle::PM_DefaultFrameWidth,
			&option,
			edit)
		: 0;
	option.midLineWidth = 0;
	option.state |= QStyle::State_Sunken;
	if (edit->isReadOnly()) {
		option.state |= QStyle::State_ReadOnly;
	}
	const auto contents = edit->style()->subElementRect(
		QStyle::SE_LineEditContents,
		&option,
		edit).marginsRemoved(edit->textMargins());
	const auto width = contents.width() - 2 * kLineEditMargin;
	if (edit->text().isEmpty()) {
		// The field elides its placeholder itself.
		return ShownText{
			.full = text,
			.shown = QFontMetrics(edit->font()).elidedText(
				text,
				Qt::ElideRight,
				width),
			.font = edit->font(),
			.width = width,
		};
	}
	// A text elided by its owner stands for a longer one.
	const auto elided = text.endsWith(kEllipsis);
	// The whole text is not known here, so a mark is added to make full differ from shown.
	// TextFitProblem() then treats the text as elided and asks for a tool tip.
	return ShownText{
		.full = elided ? (text + QStringLiteral("?")) : text,
		.shown = text,
		.font = edit->font(),
		.width = width,
	};
}

[[nodiscard]] std::optional<ShownText> ReadComboBox(QComboBox *combo) {
	// An editable box shows its text in a child line edit, which the walk meets as a widget of its
	// own.
	if (combo->isEditable() || combo->currentText().isEmpty()) {
		return std::nullopt;
	}
	auto option = QStyleOptionComboBox();
	option.initFrom(combo);
	option.editable = false;
	option.frame = combo->hasFrame();
	option.currentText = combo->currentText();
	const auto field = combo->style()->subControlRect(
		QStyle::CC_ComboBox,
		&option,
		QStyle::SC_ComboBoxEditField,
		combo);
	return ShownText{
		.full = combo->currentText(),
		.shown = combo->currentText(),
		.font = combo->font(),
		.width = field.width(),
	};
}

[[nodiscard]] std::optional<ShownText> ReadCheck(QAbstractButton *button) {
	if (button->text().isEmpty()) {
		return std::nullopt;
	}
	// The hint is the indicator, its spacing and the text.
	const auto hint = button->sizeHint().width();
	const auto metrics = QFontMetricsF(button->font());
	const auto text = metrics.horizontalAdvance(button->text());
	// What the hint has beyond the text is taken from the real width. With a hint of 120, a text
	// of 96.5 and a button 110 px wide, the rest is 23.5 and the room 86, so the text is reported
	// as cut.
	return ShownText{
		.full = button->text(),
		.shown = button->text(),
		.font = button->font(),
		.width = int(std::floor(button->width() - (hint - text))),
	};
}

[[nodiscard]] std::optional<ShownText> ReadTextEdit(QTextEdit *edit) {
	const auto text = edit->toPlainText();
	if (text.trimmed().isEmpty()) {
		return std::nullopt;
	}
	const auto margin = int(std::ceil(edit->document()->documentMargin()));
	const auto room = edit->viewport()->rect().marginsRemoved(
		QMargins(margin, margin, margin, margin));
	// Lines below the room are cut where the user cannot scroll to them.
	const auto scrolls = edit->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
	// A height of 0 switches the height check off, as the user can scroll down to the rest. Prose
	// is spared the rule about a lone word on the last line.
	return ShownText{
		.full = text,
		.shown = text,
		.font = edit->document()->defaultFont(),
		.width = room.width(),
		.height = scrolls ? 0 : room.height(),
		.wrapped = (edit->lineWrapMode() != QTextEdit::NoWrap),
		.prose = true,
	};
}

[[nodiscard]] std::optional<ShownText> Read(
		QWidget *widget,
		const TextReader &custom) {
	// The custom reader goes first and can replace a built-in reading, but it cannot silence one:
	// when it returns nothing, the widget is still read by its type below.
	if (custom) {
		if (auto result = custom(widget)) {
			return result;
		}
	}
	if (const auto label = qobject_cast<QLabel*>(widget)) {
		return ReadLabel(label);
	} else if (const auto box = qobject_cast<QCheckBox*>(widget)) {
		return ReadCheck(box);
	} else if (const auto radio = qobject_cast<QRadioButton*>(widget)) {
		return ReadCheck(radio);
	} else if (const auto button = qobject_cast<QPushButton*>(widget)) {
		return ReadPushButton(button);
	} else if (const auto edit = qobject_cast<QLineEdit*>(widget)) {
		return ReadLineEdit(edit);
	} else if (const auto combo = qobject_cast<QComboBox*>(widget)) {
		return ReadComboBox(combo);
	} else if (const auto edit = qobject_cast<QTextEdit*>(widget)) {
		return ReadTextEdit(edit);
	}
	return std::nullopt;
}

// A text smaller than the smallest of the design at the scale keeps a
// size of its own.
[[nodiscard]] QString ScaleProblem(const ShownText &text) {
	const auto scale = Checks.scale;
	// Without a positive scale there is nothing to compare with, and the check is off.
	if (scale <= 0) {
		return QString();
	}
	// The small subtraction makes an exact half round down: 12.5 becomes 12.49 and gives 12, where
	// lround() alone would give 13.
	const auto least = int(std::lround(
		kSmallestTextPixels * scale / 100. - 0.01));
	// QFontInfo tells the size of the font really used, so a font set in points is compared in
	// pixels as well.
	const auto pixels = QFontInfo(text.font).pixelSize();
	return (pixels < least)
		? QStringLiteral("not scaled: %1 px, the smallest text at %2 % is %3 px")
			.arg(pixels)
			.arg(scale)
			.arg(least)
		: QString();
}

// Where a widget draws its text, in its parent's coordinates: a label
// the lines of its text inside its room, others their whole face.
[[nodiscard]] std::vector<QRect> InkRects(QWidget *widget, const ShownText &text) {
	const auto label = qobject_cast<QLabel*>(widget);
	const auto edit = qobject_cast<QLineEdit*>(widget);
	// There are three cases: single lines with a known alignment are placed here, rich labels and
	// remaining widgets count with their whole geometry, and plain labels are laid out line by
	// line at the end.
	if ((edit || text.align) && !text.wrapped && !label) {
		// One line in the room, placed as the widget aligns it: a line
		// edit in its contents, others across their face.
		auto room = widget->rect();
		if (edit) {
			// The text's room is taken to lie in the middle of the edit: a width of 120 with a
			// room of 100 moves both sides in by 10.
			const auto inner = (widget->width() - text.width) / 2;
			room.adjust(inner, 0, -inner, 0);
		}
		// Left and right are swapped for right-to-left layouts here, so the code below can treat
		// them as sides of the screen.
		const auto align = QStyle::visualAlignment(
			widget->layoutDirection(),
			edit ? edit->alignment() : text.align);
		const auto metrics = QFontMetricsF(text.font);
		auto result = std::vector<QRect>();
		for (const auto &line : text.shown.split('\n')) {
			const auto w = std::min(
				metrics.horizontalAdvance(line),
				double(room.width()));
			// QRect::right() is the last pixel inside, hence the 1: in a room of 100 px from 0, a
			// text of 30 aligned right starts at 99 + 1 - 30 = 70.
			const auto left = (align & Qt::AlignRight)
				? (room.right() + 1 - w)
				: (align & Qt::AlignHCenter)
				? (room.left() + (room.width() - w) / 2.)
				: double(room.left());
			// The line takes the full height of the room, since its vertical place is not worked
			// out here. Fractions are rounded outwards, then the rectangle moves into the parent's
			// coordinates, where siblings can be compared.
			const auto rect = QRectF(left, room.top(), w, room.height())
				.toAlignedRect()
				.intersected(room);
			if (!rect.isEmpty()) {
				result.push_back(rect.translated(widget->pos()));
			}
		}
		return result;
	}
	if (!label
		|| label->textFormat() == Qt::RichText
		|| (label->textFormat() == Qt::AutoText
			&& Qt::mightBeRichText(label->text()))) {
		return { widget->geometry() };
	}
	auto room = label->contentsRect();
	const auto m = label->margin();
	room.adjust(m, m, -m, -m);
	const auto metrics = QFontMetricsF(text.font);
	auto widths = std::vector<double>();
	for (const auto &paragraph : text.shown.split('\n')) {
		if (!text.wrapped) {
			widths.push_back(metrics.horizontalAdvance(paragraph));
			continue;
		}
		// The breaks follow the same rule as in WrappedLines(), but here the width of every line
		// is needed rather than its characters.
		auto layout = QTextLayout(paragraph, text.font);
		auto option = QTextOption();
		option.setWrapMode(QTextOption::WordWrap);
		layout.setTextOption(option);
		layout.beginLayout();
		while (true) {
			auto line = layout.createLine();
			if (!line.isValid()) {
				break;
			}
			line.setLineWidth(room.width());
			widths.push_back(line.naturalTextWidth());
		}
		layout.endLayout();
	}
	const auto align = QStyle::visualAlignment(
		label->layoutDirection(),
		label->alignment());
	const auto step = metrics.lineSpacing();
	const auto total = widths.size() * step;
	// Without a top or bottom flag the block is centred: three lines of 16 px make 48, and in a
	// room 60 px high they start 6 px below its top.
	const auto top = (align & Qt::AlignTop)
		? double(room.top())
		: (align & Qt::AlignBottom)
		? (room.bottom() + 1 - total)
		: (room.top() + (room.height() - total) / 2.);
	auto result = std::vector<QRect>();
	for (auto i = 0; i != int(widths.size()); ++i) {
		const auto w = widths[i];
		const auto left = (align & Qt::AlignRight)
			? (room.right() + 1 - w)
			: (align & Qt::AlignHCenter)
			? (room.left() + (room.width() - w) / 2.)
			: double(room.left());
		const auto line = QRectF(left, top + i * step, w, metrics.height())
			.toAlignedRect()
			.intersected(room);
		if (!line.isEmpty()) {
			result.push_back(line.translated(label->pos()));
		}
	}
	return result;
}

// Shown siblings whose texts are drawn over one another.
[[nodiscard]] QStringList OverlapProblems(
		QWidget *root,
		const TextReader &custom) {
	auto result = QStringList();
	auto parents = root->findChildren<QWidget*>();
	// findChildren() leaves out the root itself, whose direct children have to be compared too.
	parents.push_front(root);
	for (const auto parent : parents) {
		if (parent != root && !parent->isVisibleTo(root)) {
			continue;
		}
		auto inks = std::vector<std::pair<QWidget*, std::vector<QRect>>>();
		for (const auto child : parent->findChildren<QWidget*>(
				QString(),
				Qt::FindDirectChildrenOnly)) {
			// Child windows have a place of their own on the screen, so their geometry says
			// nothing about their siblings.
			if (child->isWindow() || !child->isVisibleTo(parent)) {
				continue;
			}
			if (const auto text = Read(child, custom)) {
				inks.emplace_back(child, InkRects(child, *text));
			}
		}
		for (auto i = 0; i < int(inks.size()); ++i) {
			for (auto j = i + 1; j < int(inks.size()); ++j) {
				// Collects the bounds of the shared areas, not their sum: two hits of 10x4 px, one
				// 20 px below the other, are reported as 10x24. Rectangles that do not meet give a
				// null one, which leaves the union as it is.
				auto common = QRect();
				for (const auto &a : inks[i].second) {
					for (const auto &b : inks[j].second) {
						common |= a.intersected(b);
					}
				}
				if (!common.isEmpty()) {
					result.push_back(QStringLiteral(
						"%1 and %2: texts drawn over each other in %3x%4 px")
						.arg(Describe(inks[i].first), Describe(inks[j].first))
						.arg(common.width())
						.arg(common.height()));
				}
			}
		}
	}
	return result;
}

// A shown widget without shown widgets of its own.
[[nodiscard]] bool IsLeaf(QWidget *widget) {
	// CoverProblems() counts a textless widget as an obstacle only if this holds. A container's
	// face may be empty where its children leave room, and those children are looked at when the
	// container is the parent.
	for (const auto child : widget->findChildren<QWidget*>(
			QString(),
			Qt::FindDirectChildrenOnly)) {
		if (!child->isWindow() && child->isVisibleTo(widget)) {
			return false;
		}
	}
	return true;
}

// The strongest step between neighbouring pixels inside the rectangle: a
// plain or gently shaded background has none, a picture has edges.
[[nodiscard]] int StrongestStep(const QImage &image, QRect rect) {
	// Keeps the pixel reads inside the image; a rectangle wholly outside becomes empty and gives
	// 0.
	rect = rect.intersected(image.rect());
	const auto step = [](QRgb a, QRgb b) {
		// The channel that differs most decides: from 255,255,255 to 200,255,180 the step is 75.
		return std::max({
			std::abs(qRed(a) - qRed(b)),
			std::abs(qGreen(a) - qGreen(b)),
			std::abs(qBlue(a) - qBlue(b)),
			std::abs(qAlpha(a) - qAlpha(b)),
		});
	};
	auto result = 0;
	for (auto y = rect.top(); y <= rect.bottom(); ++y) {
		for (auto x = rect.left(); x <= rect.right(); ++x) {
			const auto pixel = image.pixel(x, y);
			// Looking just right and down visits a pair of neighbours once, and the bounds keep
			// pixels outside the rectangle out of the result.
			if (x < rect.right()) {
				result = std::max(result, step(pixel, image.pixel(x + 1, y)));
			}
			if (y < rect.bottom()) {
				result = std::max(result, step(pixel, image.pixel(x, y + 1)));
			}
		}
	}
	return result;
}

// The step between neighbouring pixels from which a parent's own painting
// under a text is a picture, not its background.
constexpr auto kPictureStep = 64;

// Texts drawn over a shown sibling that shows no text, or over a picture
// their parent paints itself.
[[nodiscard]] QStringList CoverProblems(
		QWidget *root,
		const TextReader &custom) {
	auto result = QStringList();
	auto parents = root->findChildren<QWidget*>();
	parents.push_front(root);
	for (const auto parent : parents) {
		if (parent != root && !parent->isVisibleTo(root)) {
			continue;
		}
		auto inks = std::vector<std::pair<QWidget*, std::vector<QRect>>>();
		auto others = std::vector<QWidget*>();
		for (const auto child : parent->findChildren<QWidget*>(
				QString(),
				Qt::FindDirectChildrenOnly)) {
			if (child->isWindow()
				|| !child->isVisibleTo(parent)
				|| child->width() <= 0
				|| child->height() <= 0) {
				continue;
			}
			if (const auto text = Read(child, custom)) {
				inks.emplace_back(child, InkRects(child, *text));
			} else if (IsLeaf(child)) {
				others.push_back(child);
			}
		}
		// Without texts there is nothing to cover, and the rendering below is spared.
		if (inks.empty()) {
			continue;
		}
		for (const auto &[widget, rects] : inks) {
			for (const auto other : others) {
				auto common = QRect();
				for (const auto &rect : rects) {
					// The whole geometry of the other widget counts, whichever of the two is on
					// top.
					common |= rect.intersected(other->geometry());
				}
				if (!common.isEmpty()) {
					result.push_back(QStringLiteral(
						"%1 runs into %2 in %3x%4 px")
						.arg(Describe(widget), Describe(other))
						.arg(common.width())
						.arg(common.height()));
				}
			}
		}
		// The parent's own painting, its children left out.
		auto region = QRegion();
		for (const auto &[widget, rects] : inks) {
			for (const auto &rect : rects) {
				region += rect;
			}
		}
		// The image has the parent's size and the region is drawn at its own place in it, so the
		// ink rectangles can be used on it unchanged.
		auto own = QImage(parent->size(), QImage::Format_ARGB32_Premultiplied);
		own.fill(Qt::transparent);
		// The region's corner lands on the offset given.
		parent->render(
			&own,
			region.boundingRect().topLeft(),
			region,
			QWidget::DrawWindowBackground);
		for (const auto &[widget, rects] : inks) {
			for (const auto &rect : rects) {
				const auto step = StrongestStep(own, rect);
				if (step >= kPictureStep) {
					result.push_back(QStringLiteral(
						"%1: text drawn over a picture of %2 at %3,%4 %5x%6")
						.arg(Describe(widget))
						.arg(QString::fromLatin1(parent->metaObject()->className()))
						.arg(rect.x())
						.arg(rect.y())
						.arg(rect.width())
						.arg(rect.height()));
					// One report for a text is enough, even if more of its lines cross the
					// picture.
					break;
				}
			}
		}
	}
	return result;
}

// A widget wider than the parents that show it loses the part outside:
// its text must fit in the part that shows.
[[nodiscard]] QString ClipProblem(
		QWidget *widget,
		QWidget *root,
		const ShownText &text) {
	// The visible span is kept in the widget's own coordinates while the walk climbs to the root.
	// A widget 200 px wide at -20 in a parent of 150 shows from 20 to 170, which is 150 px, so a
	// text of 180 is reported.
	auto left = 0;
	auto right = widget->width();
	auto offset = 0;
	for (auto w = widget; w != root && w->parentWidget(); w = w->parentWidget()) {
		offset += w->x();
		const auto parent = w->parentWidget();
		left = std::max(left, -offset);
		right = std::min(right, parent->width() - offset);
	}
	const auto metrics = QFontMetricsF(text.font);
	auto needed = 0.;
	for (const auto &line : text.shown.split('\n')) {
		needed = std::max(needed, metrics.horizontalAdvance(line));
	}
	// A text wider than its own widget is the business of TextFitProblem(); here just the loss to
	// the parents counts.
	needed = std::min(needed, double(widget->width()));
	if (right - left + kSlack < needed) {
		return QStringLiteral("clipped by its parents: needs %1, shows %2")
			.arg(std::ceil(needed))
			.arg(std::max(right - left, 0));
	}
	return QString();
}

// Content of a scroll area the user can scroll may lie outside its
// viewport; content of one that never scrolls is cut there. An area may
// hide Qt's bars and follow their sliders with bars of its own.
[[nodiscard]] bool ScrolledContent(QWidget *parent) {
	const auto area = parent
		? qobject_cast<QAbstractScrollArea*>(parent->parentWidget())
		: nullptr;
	// Scrolling moves what lies in the viewport; other children of the area stay where they are
	// and get no exception.
	if (!area || area->viewport() != parent) {
		return false;
	}
	auto ownBars = false;
	for (const auto child : area->findChildren<QWidget*>(
			QString(),
			Qt::FindDirectChildrenOnly)) {
		// Qt names its own bar containers with this prefix, so another direct child beside the
		// viewport is taken for a bar of the area's own. The policy that hides Qt's bars is then
		// ignored, though a bar still has to be enabled.
		ownBars = ownBars
			|| ((child != parent)
				&& !child->objectName().startsWith(
					QStringLiteral("qt_scrollarea_")));
	}
	const auto scrolls = [&](Qt::ScrollBarPolicy policy, QScrollBar *bar) {
		return bar
			&& bar->isEnabled()
			&& (ownBars || policy != Qt::ScrollBarAlwaysOff);
	};
	return scrolls(area->horizontalScrollBarPolicy(), area->horizontalScrollBar())
		|| scrolls(area->verticalScrollBarPolicy(), area->verticalScrollBar());
}

} // namespace

// Replaces the whole set for the walks that follow and stays in force until the next call, across
// tests in the same process. A default FitChecks brings back the starting state.
void SetFitChecks(FitChecks checks) {
	Checks = checks;
}

// Reports the nearest parent that the widget sticks out of and goes no further up. Windows,
// widgets without a size and containers with shown children give an empty string.
QString PlacementProblem(QWidget *widget) {
	if (widget->isWindow() || widget->width() <= 0 || widget->height() <= 0) {
		return QString();
	}
	// Containers may reach past their parents with empty margins; what
	// they hold is checked where it shows.
	for (const auto child : widget->findChildren<QWidget*>(
			QString(),
			Qt::FindDirectChildrenOnly)) {
		if (!child->isWindow()
			&& child->isVisibleTo(widget)
			&& child->width() > 0
			&& child->height() > 0) {
			return QString();
		}
	}
	auto place = widget->rect();
	for (auto w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
		const auto parent = w->parentWidget();
		// Ends the whole climb, not just this step: once the content can be scrolled, its place
		// against parents further out says nothing.
		if (ScrolledContent(parent)) {
			return QString();
		}
		// From here on the rectangle is in the parent's coordinates, ready to be compared and then
		// carried one level higher.
		place.translate(w->pos());
		const auto room = parent->rect();
		if (room.contains(place)) {
			continue;
		}
		// A side that holds gives an empty string and is dropped below. A widget at x 90, 30 px
		// wide in a parent of 100, has its last pixel at 119 against 99, which gives "right 20".
		const auto outside = QStringList{
			(place.left() < room.left())
				? QStringLiteral("left %1").arg(room.left() - place.left())
				: QString(),
			(place.top() < room.top())
				? QStringLiteral("top %1").arg(room.top() - place.top())
				: QString(),
			(place.right() > room.right())
				? QStringLiteral("right %1").arg(place.right() - room.right())
				: QString(),
			(place.bottom() > room.bottom())
				? QStringLiteral("bottom %1").arg(place.bottom() - room.bottom())
				: QString(),
		};
		auto sides = QStringList();
		for (const auto &side : outside) {
			if (!side.isEmpty()) {
				sides.push_back(side);
			}
		}
		return QStringLiteral("lies outside %1 %2x%3 (%4 px)%5 [%6,%7 %8x%9]")
			.arg(QString::fromLatin1(parent->metaObject()->className()))
			.arg(parent->width())
			.arg(parent->height())
			.arg(sides.join(", "))
			.arg(parent->isWindow() ? QStringLiteral(", its window") : QString())
			.arg(widget->x()).arg(widget->y()).arg(widget->width()).arg(widget->height());
	}
	return QString();
}

QString TextFitProblem(const ShownText &text, const QString &tip) {
	// An elided text is settled by the tool tip alone: its width and height are not measured,
	// whichever way the tip comes out.
	if (text.shown != text.full) {
		return tip.isEmpty()
			? QStringLiteral("elided without a tool tip")
			: QString();
	}
	const auto metrics = QFontMetricsF(text.font);
	const auto width = double(text.width);
	const auto paragraphs = text.shown.split('\n');
	if (!text.wrapped) {
		for (const auto &line : paragraphs) {
			const auto advance = metrics.horizontalAdvance(line);
			// The slack forgives rounding: in a room of 100 px a line of 100.4 passes and one of
			// 100.6 is cut.
			if (advance > width + kSlack) {
				return QStringLiteral("cut: needs %1, has %2")
					.arg(std::ceil(advance))
					.arg(width);
			}
		}
		if (paragraphs.size() > 1 && text.height > 0) {
			// The last line needs no leading below it. Three lines with a spacing of 16 and a
			// leading of 1 need 47 px; with 2 px forgiven, a height of 45 passes and 44 does not.
			const auto needed = paragraphs.size() * metrics.lineSpacing()
				- metrics.leading();
			if (needed > text.height + 2.) {
				return QStringLiteral("lines cut below: need %1, have %2")
					.arg(std::ceil(needed))
					.arg(text.height);
			}
		}
		return QString();
	}
	auto lines = 0;
	const auto own = !text.lines.isEmpty();
	// Lines handed over by the reader are taken as they are, with the whole text as one paragraph.
	// Otherwise the paragraphs are broken here one by one.
	for (const auto &paragraph : own ? QStringList{ text.shown } : paragraphs) {
		auto widest = 0.;
		const auto broken = own
			? text.lines
			: WrappedLines(paragraph, text.font, width, &widest);
		for (const auto &line : broken) {
			// Spaces left at the break take no visible room, so they are trimmed before measuring.
			widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
		}
		// The count runs on over the paragraphs for the height check after the loop, and a
		// paragraph without lines still takes one.
		lines += std::max(int(broken.size()), 1);
		if (widest > width + kSlack) {
			return QStringLiteral("a word is cut: needs %1, has %2")
				.arg(std::ceil(widest))
				.arg(width);
		}
		const auto words = paragraph.simplified().count(' ') + 1;
		// A text with this flag is reported as soon as it takes a second line, wherever the break
		// falls, unless its script may break between characters. For the others, six words broken
		// as five and one are reported, while five words are too short to be a sentence here.
		if (text.anywhere && broken.size() > 1 && !HasIdeographs(paragraph)) {
			return QStringLiteral("broken inside words");
		} else if (broken.size() > 1
			&& !text.prose
			&& words >= kSentenceWords
			&& !HasIdeographs(paragraph)
			&& !broken.back().trimmed().contains(' ')
			// Words joined by no-break spaces are kept together on purpose.
			&& !broken.back().contains(QChar(0x00A0))) {
			return QStringLiteral("a lone word on the last line: \"%1\"")
				.arg(broken.back().trimmed());
		}
	}
	if (text.height > 0) {
		const auto needed = lines * metrics.lineSpacing() - metrics.leading();
		if (needed > text.height + 2.) {
			return QStringLiteral("%1 lines cut below: need %2, have %3")
				.arg(lines)
				.arg(std::ceil(needed))
				.arg(text.height);
		}
	}
	return QString();
}

QStringList TextFitProblems(QWidget *root, const TextReader &custom) {
	auto result = QStringList();
	auto widgets = root->findChildren<QWidget*>();
	widgets.push_front(root);
	for (const auto widget : widgets) {
		// The root is looked at even while hidden, and its descendants are judged as if it were
		// shown, so a window need not be on the screen.
		if ((widget != root && !widget->isVisibleTo(root))
			|| widget->width() <= 0) {
			continue;
		}
		// A widget outside one of its parents, up to the window, is cut
		// there.
		if (const auto placement = PlacementProblem(widget); !placement.isEmpty()) {
			result.push_back(QStringLiteral("%1: %2")
				.arg(Describe(widget), placement));
		}
		const auto text = Read(widget, custom);
		if (!text) {
			continue;
		}
		const auto tip = ToolTipOf(widget);
		auto problem = TextFitProblem(*text, tip);
		// A tool tip excuses an elided text, but not one that ownText recognises. A shown text
		// that ends in an ellipsis and is itself recognised, such as "Open…", is complete and does
		// not count as elided.
		if (problem.isEmpty() && Checks.ownText) {
			// Elided by the walk's measure or by its owner, who keeps the
			// whole text in the tool tip.
			const auto elided = (text->shown != text->full)
				|| (text->shown.endsWith(kEllipsis)
					&& !Checks.ownText(text->shown));
			if (elided
				&& (Checks.ownText(text->full) || Checks.ownText(tip))) {
				problem = QStringLiteral(
					"a text of the program's own is elided");
			}
		}
		// ClipProblem() measures unbroken lines, so a wrapped text would be reported there without
		// cause.
		if (problem.isEmpty() && !text->wrapped) {
			problem = ClipProblem(widget, root, *text);
		}
		// The checks stop at the first finding, so a widget gives at most one line about its text,
		// besides one about its placement.
		if (problem.isEmpty()) {
			problem = ScaleProblem(*text);
		}
		if (!problem.isEmpty()) {
			result.push_back(QStringLiteral("%1 \"%2\": %3")
				.arg(Describe(widget), text->shown, problem));
		}
	}
	if (Checks.overlaps) {
		result += OverlapProblems(root, custom);
	}
	if (Checks.covers) {
		result += CoverProblems(root, custom);
	}
	return result;
}

} // namespace test
