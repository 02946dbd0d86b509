/*
 * Runs a one-line search input with its own icons, placeholder and length limit, and a separate
 * disabled text box that elides its text beside a switch button. Typing reaches
 * textChangedHandler(), which reports the text, shows or hides the buttons and cuts an over-long
 * value; Return reaches search() through a queued call. Listeners of the two streams may destroy
 * the field, so code that touches it after a fire checks a QPointer first. Whatever shows or hides
 * a button must then call updateActionArea(), since the text margins are computed from the
 * buttons' hidden flags.
 */
#include "widgets_extra/search_line_edit.h"

#include "ui/plain_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/extra_texts.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

namespace Ui {

// _st is declared before the child widgets, so it is filled first; the initialisers must read _st,
// because st has been moved from.
SearchLineEdit::SearchLineEdit(
	QWidget *parent,
	style::SearchEdit st,
	int maxLength,
	bool withSearchButton)
: QLineEdit(parent)
, _st(std::move(st))
, _layout(new QHBoxLayout(this))
, _find(new IconButton(this, _st.findButton))
, _clear(new IconButton(this, _st.clearButton))
, _separator(new QWidget(this))
, _searchButton(new PushButton(
	ExtraTexts().text(ExtraText::Search),
	this,
	_st.searchButton,
	false))
, _maxLength(maxLength)
, _withSearchButton(withSearchButton) {
	setAttribute(Qt::WA_InputMethodEnabled);
	prepare();
}

SearchLineEdit::~SearchLineEdit() = default;

IconButton *SearchLineEdit::findButton() const {
	return _find.data();
}

IconButton *SearchLineEdit::clearButton() const {
	return _clear.data();
}

PushButton *SearchLineEdit::searchButton() const {
	return _searchButton;
}

QString SearchLineEdit::CutToLength(const QString &text, int maxLength) {
	if (maxLength <= 0 || text.size() <= maxLength) {
		return text;
	}
	auto length = maxLength;
	// With maxLength 3, two letters and an emoji make 4 units: unit 2 is a high surrogate and unit
	// 3 its low half, so the cut moves back to 2 and the emoji goes whole. text[length] is in
	// range because the text is longer than maxLength here.
	if (text[length - 1].isHighSurrogate() && text[length].isLowSurrogate()) {
		--length;
	}
	return text.left(length);
}

void SearchLineEdit::prepare() {
	auto width = _st.width;
	if (_withSearchButton) {
		width -= _searchButton->width() + _st.buttonSkip;
	}
	setFixedSize(width, _st.height);

	Ui::SetStyleSheet(_separator,
		QString("QWidget{background:%1;}").arg(_st.borderFg->c.name()));
	_separator->setFixedSize(_st.borderWidth, _st.clearButton.height);
	_separator->hide();

	auto font = QFont(_st.searchButton.font->font);
	font.setPixelSize(_st.searchButton.font->font.pixelSize());
	font.setWeight(QFont::Normal);
	setFont(font);
	_buttonFont = font;
	_buttonFont.setWeight(57);
	// The button gets the address of a member, since the local font ends with prepare().
	_searchButton->setOverrideFont(&_buttonFont);
	_searchButton->initButtonSize();
	_searchButton->hide();

	// Clicks send the text as it stands; the check for a repeated search applies to the Return key
	// only.
	_searchButton->assignClickCallback([this] { _searches.fire(text()); });
	_find->assignClickCallback([this] { _searches.fire(text()); });
	_clear->assignClickCallback([this] { clear(); });

	auto palette = this->palette();
	palette.setColor(QPalette::All, QPalette::Text, _st.textFg->c);
	setPalette(palette);

	// arg() fills the lowest-numbered marker wherever it occurs, so the calls must follow the
	// order %1 to %5. The focus:hover rule is more specific than the plain hover rule after it,
	// which keeps the focus colour while the mouse is over a focused field.
	_styleSheet = QString(
		"QLineEdit{background: #ffffff; border: %1px solid %2; "
		"border-radius: %3px;}"
		"QLineEdit:focus{border: %1px solid %4;}"
		"QLineEdit:focus:hover{border: %1px solid %4;}"
		"QLineEdit:hover{border: %1px solid %5;}"
	).arg(_st.borderWidth)
		.arg(_st.borderFg->c.name())
		.arg(_st.radius)
		.arg(_st.borderFgFocus->c.name())
		.arg(_st.borderFgHover->c.name());
	Ui::SetStyleSheet(this, _styleSheet);
	// The base placeholder stays empty, or QLineEdit would draw a second one under that of
	// paintEvent().
	QLineEdit::setPlaceholderText(QString());

	// A search may wait for the back end in a nested event loop, in which
	// this field may go: it runs after the key press, not inside it.
	connect(
		this,
		&QLineEdit::returnPressed,
		this,
		[this] { search(); },
		Qt::QueuedConnection);
	connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
		textChangedHandler(text);
	});

	_find->setCursor(Qt::ArrowCursor);
	_find->setFixedSize(_st.findButton.width, _st.findButton.height);
	_clear->setCursor(Qt::ArrowCursor);
	_clear->setFixedSize(_st.clearButton.width, _st.clearButton.height);
	_clear->hide();

	_layout->setContentsMargins(_st.textMargins);
	_layout->setSpacing(0);
	_layout->addWidget(_find.data());
	_layout->addStretch();
	_layout->addWidget(_clear.data());
	// The layout owns both spacers; the pointers are kept so that updateActionArea() can resize
	// them.
	_spacerLeft = new QSpacerItem(
		0,
		style::ConvertScale(1),
		QSizePolicy::Fixed,
		QSizePolicy::Minimum);
	_layout->addSpacerItem(_spacerLeft);
	_layout->addWidget(_separator.data());
	_spacerRight = new QSpacerItem(
		0,
		style::ConvertScale(1),
		QSizePolicy::Fixed,
		QSizePolicy::Minimum);
	_layout->addSpacerItem(_spacerRight);
	_layout->addWidget(_searchButton, 0, Qt::AlignRight);
	updateActionArea();
}

void SearchLineEdit::updateActionArea() {
	// isHidden() tells whether the button itself was hidden, while isVisible() would also be false
	// until the window is shown.
	const auto both = !_clear->isHidden() && !_searchButton->isHidden();
	_separator->setVisible(both);
	// The gap between the buttons is split round the separator: a skip of 11 and a separator 1
	// wide leave 5 on each side.
	const auto space = both
		? (_st.buttonSkip - _separator->width()) / 2
		: 0;
	const auto height = style::ConvertScale(1);
	_spacerLeft->changeSize(
		space,
		height,
		QSizePolicy::Fixed,
		QSizePolicy::Minimum);
	_spacerRight->changeSize(
		space,
		height,
		QSizePolicy::Fixed,
		QSizePolicy::Minimum);
	// Resizing a spacer item does not notify its layout, so the layout is invalidated by hand and
	// activated at once.
	_layout->invalidate();
	_layout->activate();
	updateTextMargins();
}

void SearchLineEdit::updateTextMargins() {
	auto left = _st.textMargins.left();
	if (!_find->isHidden()) {
		left += _find->width() + _st.iconMargins.left();
	}
	auto right = _st.textMargins.right();
	// The search button is counted only beside the clear button, because it is never shown without
	// it. buttonSkip already covers the separator and both spacers.
	if (!_clear->isHidden()) {
		right += _clear->width() + _st.iconMargins.right();
		if (!_searchButton->isHidden()) {
			right += _searchButton->width() + _st.buttonSkip;
		}
	}
	setTextMargins(left, 0, right, 0);
}

// QLineEdit's setter is not virtual: a call through a QLineEdit pointer would bypass this one and
// set the base placeholder.
void SearchLineEdit::setPlaceholderText(const QString &text) {
	_placeholder = text;
	QLineEdit::setPlaceholderText(QString());
	update();
}

void SearchLineEdit::setFindIcoVisable(bool visible) {
	_find->setVisible(visible);
	updateActionArea();
}

void SearchLineEdit::search() {
	const auto current = text();
	// Return on an unchanged text sends nothing. Blank text compares equal to an empty
	// _lastSearch, so after a clear it sends nothing either.
	if (current.trimmed() == _lastSearch) {
		return;
	}
	_lastSearch = current;
	const auto weak = QPointer<SearchLineEdit>(this);
	_searches.fire_copy(current);
	if (weak) {
		updateActionArea();
	}
}

void SearchLineEdit::textChangedHandler(const QString &text) {
	const auto weak = QPointer<SearchLineEdit>(this);
	// Listeners get the text before it is cut: with a limit of 5, pasting 8 letters fires all 8
	// first and then the 5 that are kept.
	_texts.fire_copy(text);
	if (!weak) {
		return;
	} else if (text.isEmpty() && !_clear->isHidden()) {
		_clear->hide();
		_searchButton->hide();
	} else if (!text.isEmpty() && _clear->isHidden()) {
		_clear->show();
		if (_withSearchButton) {
			_searchButton->show();
		}
	}
	updateActionArea();
	if (!text.isEmpty() && _maxLength > 0 && text.size() > _maxLength) {
		// setText() emits textChanged, which runs this handler again with the cut text, so the
		// outer call has nothing left to do.
		setText(CutToLength(text, _maxLength));
		return;
	}
	if (text.isEmpty()) {
		// Forgetting the last search lets the same words be searched again. The fire comes last,
		// as the field may be gone after it.
		_lastSearch = QString();
		_searches.fire(QString());
	}
}

void SearchLineEdit::clear() {
	{
		// With signals blocked textChangedHandler() does not run, and the steps below replace it.
		// The inner scope lifts the block before a listener is called.
		const auto blocker = QSignalBlocker(this);
		setText(QString());
	}
	_lastSearch = QString();
	const auto weak = QPointer<SearchLineEdit>(this);
	_searches.fire(QString());
	if (!weak) {
		return;
	}
	_texts.fire(QString());
	if (!weak) {
		return;
	}
	_clear->hide();
	_searchButton->hide();
	updateActionArea();
}

void SearchLineEdit::focusInEvent(QFocusEvent *e) {
	_placeholderShown = false;
	QLineEdit::focusInEvent(e);
}

void SearchLineEdit::focusOutEvent(QFocusEvent *e) {
	// Ends the highlight even if the mouse is still over the field; the next enterEvent() brings
	// it back.
	_find->setForceOver(false);
	_find->update();
	_placeholderShown = true;
	QLineEdit::focusOutEvent(e);
}

void SearchLineEdit::enterEvent(QEvent *e) {
	_find->setForceOver(true);
	_find->update();
	QLineEdit::enterEvent(e);
}

void SearchLineEdit::leaveEvent(QEvent *e) {
	// A focused field keeps its icon highlighted after the mouse leaves, until focusOutEvent().
	if (!hasFocus()) {
		_find->setForceOver(false);
		_find->update();
	}
	QLineEdit::leaveEvent(e);
}

void SearchLineEdit::paintEvent(QPaintEvent *e) {
	// The base class must finish first: two painters cannot be active on one widget, and the
	// placeholder goes on top of the background.
	QLineEdit::paintEvent(e);
	if (!text().isEmpty() || _placeholder.isEmpty()) {
		return;
	}
	auto option = QStyleOptionFrame();
	initStyleOption(&option);
	const auto margins = textMargins();
	const auto area = style()->subElementRect(
		QStyle::SE_LineEditContents,
		&option,
		this
	).marginsRemoved(margins);
	if (!area.isValid() || !_placeholderShown) {
		return;
	}
	auto p = QPainter(this);
	p.setPen(_st.placeholderFg->c);
	p.setFont(font());
	p.drawText(
		area,
		int(alignment()) | Qt::AlignVCenter | Qt::AlignBaseline,
		fontMetrics().elidedText(_placeholder, Qt::ElideRight, area.width()));
}

TextSwitchEditor::TextSwitchEditor(QWidget *parent)
: QWidget(parent)
, _edit(new QLineEdit(this))
, _switch(new IconButton(this, st::textSwitchEditor.switchButton)) {
	const auto &st = st::textSwitchEditor;
	// Disabled, so the user cannot type here; the box shows just what showElided() puts into it.
	_edit->setEnabled(false);
	Ui::SetStyleSheet(_edit, QString(
		"QLineEdit{border-radius:%1; border:0px; background-color:%2; "
		"color:%3;}"
	).arg(st.radius).arg(st.bg->c.name()).arg(st.textFg->c.name()));
	_switch->assignClickCallback([this] { _switches.fire({}); });
	setFont(st.font->font);
}

TextSwitchEditor::~TextSwitchEditor() = default;

IconButton *TextSwitchEditor::switchButton() const {
	return _switch.data();
}

void TextSwitchEditor::setText(const QString &text) {
	_text = text;
	showElided();
}

void TextSwitchEditor::setFont(const QFont &font) {
	_edit->setFont(font);
	showElided();
}

QString TextSwitchEditor::shownText() const {
	return _edit->text();
}

void TextSwitchEditor::showElided() {
	// QLineEdit::initStyleOption() is protected, so the option is filled by hand, with a frame
	// width of 0 for a frameless box.
	auto option = QStyleOptionFrame();
	option.initFrom(_edit.data());
	option.lineWidth = _edit->hasFrame()
		? _edit->style()->pixelMetric(
			QStyle::PM_DefaultFrameWidth,
			&option,
			_edit.data())
		: 0;
	const auto contents = _edit->style()->subElementRect(
		QStyle::SE_LineEditContents,
		&option,
		_edit.data());
	const auto margins = _edit->textMargins();
	// The margins may exceed the contents of a very narrow box; a negative width is raised to 0.
	const auto available = std::max(
		contents.width() - margins.left() - margins.right(),
		0);
	// Elided from _text and not from the shown text, so a box that grows gets back the characters
	// it had lost.
	_edit->setText(QFontMetrics(_edit->font()).elidedText(
		_text,
		Qt::ElideRight,
		available));
	// setText() leaves the cursor at the end, which could scroll the start of the text out of
	// view.
	_edit->setCursorPosition(0);
}

void TextSwitchEditor::paintEvent(QPaintEvent *e) {
	QWidget::paintEvent(e);
	const auto &st = st::textSwitchEditor;
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	auto pen = QPen(st.borderFg->c);
	pen.setWidth(1);
	pen.setStyle(Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	p.setBrush(Qt::NoBrush);
	// The inset keeps the whole stroke inside the widget: at width 100 the right edge runs at x =
	// 99 and its 1-wide stroke ends at 99.5.
	p.drawRoundedRect(QRect(1, 1, width() - 2, height() - 2), st.radius, st.radius);
}

void TextSwitchEditor::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	const auto &st = st::textSwitchEditor;
	const auto button = _switch.data();
	button->move(
		width() - st.buttonSkipY - button->width(),
		(height() - button->height()) / 2);
	const auto two = style::ConvertScale(2);
	// buttonSkipY serves as the gap right of the button. With width 200, that gap 8, a button of
	// 20, buttonSkipX 4 and two = 2, the box is 166 wide and ends at 168, 4 before the button at
	// 172.
	_edit->setGeometry(
		two,
		two,
		width() - st.buttonSkipY - button->width() - st.buttonSkipX - two,
		height() - style::ConvertScale(4));
	// Must follow setGeometry(), whose new width decides where the text is elided.
	showElided();
}

} // namespace Ui
