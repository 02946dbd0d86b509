/*
 * Cuts overlong text and swaps the field's colours in one slot, changed(), which textChanged calls
 * after each edit. prepare() builds the style sheets for an empty and a filled field before it
 * connects that slot, so both are ready at the first change. When the text is too long, changed()
 * writes back a shorter one, which triggers the signal again, and that inner call refreshes the
 * counter.
 */
#include "ui/widgets/custom_text_edit.h"

#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QMimeData>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

namespace Ui {
namespace {

// The mask drops the alpha byte that rgb() carries and the padding keeps six digits: 0x0000FF
// becomes 0000ff, not ff.
[[nodiscard]] QString Hex(const style::internal::Color &color) {
	return QString("%1").arg(color->c.rgb() & 0xFFFFFF, 6, 16, QChar('0'));
}

} // namespace

CustomTextEdit::CustomTextEdit(
	const style::CustomTextEdit &st,
	QWidget *parent,
	int totalChars)
: RpWidgetBase<QTextEdit, RpWidgetDefaultTraits>(parent)
, _counter(new Ui::PlainLabel(this))
, _st(st)
, _limit(totalChars) {
	setAttribute(Qt::WA_Hover);
	prepare();
}

CustomTextEdit::~CustomTextEdit() = default;

QString CustomTextEdit::Cut(const QString &text, int limit) {
	if (limit < 0 || text.size() <= limit) {
		return text;
	}
	auto size = limit;
	// With a limit of 3, two letters and an emoji make 4 units and the third is the emoji's first
	// half, so size falls to 2. Testing size first keeps a limit of 0 from reading at(-1).
	if (size > 0 && text.at(size - 1).isHighSurrogate()) {
		--size;
	}
	return text.left(size);
}

void CustomTextEdit::prepare() {
	auto font = QFont();
	font.setPixelSize(style::ConvertScale(14));
	font.setWeight(QFont::Normal);
	setFont(font);
	setFixedSize(_st.width, _st.height);
	// The owner gives the placeholder: the toolkit holds no texts.
	setAcceptRichText(false);

	// Each arg() fills the lowest number left, in all its places, so the calls must follow the
	// order of the numbers.
	const auto sheet = [&](const style::internal::Color &text) {
		return QString(
			"QTextEdit{color: #%1; background: #ffffff; border: %2px solid #%3; "
			"border-radius: %4px; padding-left: %5px; padding-right: %6px;} "
			"QTextEdit:focus{border: %2px solid #%7;} "
			"QTextEdit:hover{border: %2px solid #%8;}"
		).arg(Hex(text))
			.arg(_st.borderWidth)
			.arg(Hex(_st.borderColor))
			.arg(_st.radius)
			.arg(_st.padding.left())
			.arg(_st.padding.right())
			.arg(Hex(_st.borderColorFocus))
			.arg(Hex(_st.borderColorOver));
	};
	_filledSheet = sheet(_st.textFg);
	_emptySheet = sheet(_st.textFgAlt);
	Ui::SetStyleSheet(this, _emptySheet);

	connect(this, &QTextEdit::textChanged, this, [=, this] { changed(); });

	_counter->setFont(font);
	auto palette = _counter->palette();
	palette.setColor(QPalette::WindowText, QColor(0xCC, 0xCC, 0xCC));
	palette.setColor(QPalette::Text, QColor(0xCC, 0xCC, 0xCC));
	_counter->setPalette(palette);

	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(_st.padding);
	layout->addStretch();
	layout->addWidget(_counter, 0, Qt::AlignBottom);
	layout->addSpacerItem(new QSpacerItem(
		8,
		style::ConvertScale(1),
		QSizePolicy::Minimum,
		QSizePolicy::Minimum));

	setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	setTotalChars(_limit);

	Ui::SetStyleSheet(verticalScrollBar(), QString(
		"QScrollBar:vertical {border: none; background: #ffffff; width: %1px; "
		"margin: 0px 0 0px 0; } "
		"QScrollBar::handle:vertical { background: #EAEBEF; border-radius: %2px; "
		"border: none;} "
		"QScrollBar::add-line:vertical { border: none; background: transparent; "
		"height: 0px; subcontrol-position: bottom; subcontrol-origin: margin;} "
		"QScrollBar::sub-line:vertical { border: none; background: transparent; "
		"height: 0px; subcontrol-position: top; subcontrol-origin: margin;} "
		"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical "
		"{ background: none; width: 0px; height: 0px; }").arg(6).arg(3));
	setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CustomTextEdit::setTotalChars(int total) {
	_limit = total;
	updateCounter();
}

void CustomTextEdit::updateCounter() {
	_counter->setText(QString("%1/%2").arg(toPlainText().size()).arg(_limit));
	_counter->adjustSize();
}

void CustomTextEdit::changed() {
	const auto text = toPlainText();
	const auto sheet = text.isEmpty() ? _emptySheet : _filledSheet;
	if (styleSheet() != sheet) {
		Ui::SetStyleSheet(this, sheet);
	}
	if (_limit >= 0 && text.size() > _limit) {
		// setPlainText() resets the cursor, so the position is read first. With a limit of 5, an X
		// typed after ab in abcde gives abXcde and position 3; abXcd is kept and the cursor
		// returns to 3.
		const auto position = textCursor().position();
		const auto kept = Cut(text, _limit);
		setPlainText(kept);
		auto cursor = textCursor();
		cursor.setPosition(std::min(position, int(kept.size())));
		setTextCursor(cursor);
		return;
	}
	updateCounter();
}

bool CustomTextEdit::canInsertFromMimeData(const QMimeData *source) const {
	return source && source->hasText();
}

// Inserts the whole text in place of any selection; the cut follows in changed().
void CustomTextEdit::insertFromMimeData(const QMimeData *source) {
	if (source && source->hasText()) {
		textCursor().insertText(source->text());
	}
}

} // namespace Ui
