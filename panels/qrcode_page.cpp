/*
 * Builds the property panel for two-dimensional codes and keeps it in step with the bound graphics
 * elements. User input enters through QrCodeTextPage, which refreshes its own state and fires an
 * event stream; QrCode::Inner listens and either updates the elements or hands old and new values
 * to PropertyChange. In the other direction, bind and onUndoCommand read the first bound element
 * and write the controls with signals blocked, so loading a value is not mistaken for a user edit.
 * Typed text reaches the elements at once, but its change record waits until the edit ends.
 */
#include "panels/qrcode_page.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/widgets/graphics_scene.h"
#include "lang/lang_instance.h"
#include "lang/lang_tag.h"
#include "lang_auto.h"
#include "panels/data_pages.h"
#include "panels/panel_services.h"
#include "panels/property_change.h"
#include "styles/style_RightBar.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/label.h"
#include "ui/widgets/text_edit.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyleOptionTab>
#include <QtWidgets/QStylePainter>

namespace RightBar {
namespace {

using Element = Graphics::Item::QrCode;
using Graphics::Item::QrcodeFormat;

// The position in this list is also the integer value of QrcodeFormat: setFormat receives
// int(format) as an index and checkContent casts the index back. Reordering the entries would make
// the list show a different format from the one stored in the element.
constexpr const char *kFormats[] = { "QR Code", "PDF417", "Data Matrix" };
// Runs parallel to kFormats and is indexed by the same number, so both arrays have to change
// together.
constexpr const char *kFormatEvents[] = { "QRCode", "PDF417", "DataMatrix" };
// The tab index doubles as the integer error level of the element, so the order here has to follow
// that numbering.
constexpr const char *kLevels[] = { "7%", "15%", "25%", "30%" };

// Fills both tags of the counter phrase. The current length goes into lngtag_limit and the maximum
// into lngtag_total, so a text of 12 characters inserts 12 and 500 in that order of replacement.
[[nodiscard]] QString Counter(int count) {
	auto text = Lang::details::Current(lng_qrcode_count);
	text = Lang::ReplaceTag<QString>::Call(
		std::move(text),
		lngtag_limit,
		QString::number(count));
	return Lang::ReplaceTag<QString>::Call(
		std::move(text),
		lngtag_total,
		QString::number(kQrContentLimit));
}

// The selector matches the box by object name, so the sheet has an effect only on a QTextEdit
// named qrContextInput. The normal and error variants differ just in the border colour, which
// keeps the text from shifting when they are swapped.
[[nodiscard]] QString BoxSheet(bool error) {
	return QString("QTextEdit#qrContextInput {background: #FFFFFF; "
		"color: #1F2124; padding-left: 12px; border: 1px solid %1; "
		"border-radius: 4px; padding-top: 6px;}")
		.arg(error ? "#D43030" : "#EAEBEF");
}

} // namespace

// Both tests are needed. The Unicode classes for punctuation and symbols also admit characters
// outside ASCII, and the size comparison drops these, since only ASCII takes one UTF-8 byte per
// UTF-16 unit. For example, "€5" matches the pattern, but has 2 units against 4 bytes and is
// refused. A tab fails the pattern, and so does an empty text, because at least one character is
// required.
bool IsDataMatrixText(const QString &text) {
	// The static keeps the compiled expression between calls, which matters because the check can
	// run on each keystroke.
	static const auto pattern = QRegularExpression(
		"^[a-zA-Z0-9\\p{P}\\p{S} ]+$");
	return pattern.match(text).hasMatch()
		&& (text.toUtf8().size() == text.size());
}

// The tests run from length to character set, and the first failure decides the message. Exactly
// 500 units pass and 501 fail. The length is QString::size(), so a character outside the basic
// plane, such as an emoji, counts as two. The character test applies to Data Matrix alone.
QString CheckQrContent(const QString &text, QrcodeFormat format) {
	const auto n = text.size();
	if (n > kQrContentLimit) {
		return Lang::details::Current(lng_qrcode_error_long);
	} else if (!n) {
		return Lang::details::Current(lng_qrcode_error_empty);
	} else if (format == QrcodeFormat::DataMatrix && !IsDataMatrixText(text)) {
		return Lang::details::Current(lng_qrcode_error_invalid);
	}
	return QString();
}

// Integer division may leave a few pixels over: four tabs in a width of 250 get 62 each, with 2
// pixels remaining. The early return for a bar without tabs avoids a division by zero.
QSize EqualWidthTabBar::tabSizeHint(int index) const {
	if (!count()) {
		return QTabBar::tabSizeHint(index);
	}
	return QSize(width() / count(), height());
}

// Replaces the stock painting entirely: a rounded white frame first, then the tabs in index order
// on top of it.
void EqualWidthTabBar::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	const auto &st = st::qrCodeStyle;
	{
		// This painter lives in its own block so that it is destroyed before the style painter
		// below opens on the same widget. Qt allows one active painter per paint device at a time.
		auto p = QPainter(this);
		p.setRenderHint(QPainter::Antialiasing);
		p.setPen(st.tabBarBorder->c);
		p.setBrush(Qt::white);
		// The one-pixel inset leaves room for the outline, which would otherwise be cut off at the
		// widget's edge.
		p.drawRoundedRect(
			QRectF(rect()).adjusted(1, 1, -1, -1),
			st.tabBarRadius,
			st.tabBarRadius);
	}
	auto p = QStylePainter(this);
	for (auto i = 0; i != count(); ++i) {
		auto option = QStyleOptionTab();
		initStyleOption(&option, i);
		p.drawControl(QStyle::CE_TabBarTab, option);
	}
}

// Creates and fills the controls first and connects them last. Adding the first tab already makes
// it current and emits currentChanged, so an earlier connection would report a choice that the
// user did not make.
QrCodeTextPage::QrCodeTextPage(QWidget *parent, QrCode *page)
: RpWidget(parent)
, _contentTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_qrcode_context),
	st::textPageStyle.titleLabel))
, _content(new Ui::TextEdit(this))
, _counter(new Ui::Label(this, Counter(0), st::qrCodeStyle.counterLabel))
, _error(new Ui::Label(
	this,
	Lang::details::Current(lng_qrcode_error_invalid),
	st::errorLabel))
, _formatTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_barcode_type),
	st::textPageStyle.titleLabel))
, _formatList(new Ui::ComboBox(this))
, _levelTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_qrcode_err_rate),
	st::textPageStyle.titleLabel))
, _levelBar(new EqualWidthTabBar(this))
, _page(page) {
	_content->setMaxLength(kQrContentLimit);
	// BoxSheet selects the box by this name; without it neither border style would apply.
	_content->setObjectName("qrContextInput");
	for (const auto format : kFormats) {
		_formatList->addItem(QString::fromLatin1(format));
	}
	for (const auto level : kLevels) {
		_levelBar->addTab(QString::fromLatin1(level));
	}
	_levelBar->setExpanding(true);
	_levelBar->setElideMode(Qt::ElideNone);
	Ui::SetStyleSheet(_levelBar,
		"QTabBar { background: transparent; }"
		"QTabBar::tab { background: transparent; color: #1F2124; "
		"margin: 1px 1px 1px 1px; padding: 6px 12px; border: none; }"
		"QTabBar::tab:selected { background: #f5f5f5; color: #1FABA5; "
		"margin: 2px 2px 1px 1px; padding: 6px 12px; border-radius: 4px; }"
		"QTabBar::tab:hover { background: #eeeeee; border-radius: 4px; }");

	auto titleFont = _contentTitle->font();
	// The lower bound of 1 guards against a scaled size of zero, which QFont does not accept as a
	// pixel size.
	titleFont.setPixelSize(std::max(style::ConvertScale(14), 1));
	titleFont.setWeight(QFont::Medium);
	for (const auto title : {
			_contentTitle.data(),
			_formatTitle.data(),
			_levelTitle.data() }) {
		title->setFont(titleFont);
		title->setColor(QColor(0x1F, 0x21, 0x24));
	}
	auto counterFont = titleFont;
	counterFont.setPixelSize(std::max(style::ConvertScale(12), 1));
	_counter->setFont(counterFont);
	_counter->setColor(QColor(0x99, 0x99, 0x99));
	auto barFont = titleFont;
	// QFont::pixelSize() returns -1 for a font that was sized in points; in that case the bar
	// takes the size of the titles.
	barFont.setPixelSize(_levelBar->font().pixelSize() > 0
		? _levelBar->font().pixelSize()
		: titleFont.pixelSize());
	barFont.setWeight(QFont::Normal);
	_levelBar->setFont(barFont);

	// Both sheets are built once and then swapped by syncErrorSheet. The hidden label, the false
	// flag and the normal sheet set below have to agree, because later calls apply a sheet only
	// when the flag differs from the label.
	_normalSheet = BoxSheet(false);
	_errorSheet = BoxSheet(true);
	_error->hide();
	_errorShown = false;
	Ui::SetStyleSheet(_content, _normalSheet);

	// The empty argument tells checkContent to read the box itself. The check runs before the
	// stream fires, so listeners find the counter and the error label already updated.
	QObject::connect(_content.data(), &QTextEdit::textChanged, this, [=, this] {
		checkContent(QString());
		contentChanges.fire(true);
	});
	// The two focus streams bracket one typing session. QrCode::Inner opens a content edit on the
	// first and closes it on the second, so a whole session becomes a single change record.
	_content->focusedIn.events(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		editStarted.fire({});
	}, lifetime());
	_content->focusedOut.events(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		editFinished.fire({});
	}, lifetime());
	QObject::connect(
		_formatList.data(),
		&Ui::CustomComboBox::currentIndexChanged,
		this,
		[=, this](int index) {
			_format = index;
			// The combo box reports -1 when nothing is selected, so the index is tested before it
			// is used on the array. The value is stored either way, and checkContent clamps it.
			if (index >= 0 && index < 3) {
				Services().addEvent(
					"qrcode_set_format",
					QString::fromLatin1(kFormatEvents[index]),
					QString(),
					QString());
			}
			checkContent(QString());
			formatChanges.fire(true);
		});
	QObject::connect(
		_levelBar.data(),
		&QTabBar::currentChanged,
		this,
		[=, this](int index) {
			_errLevel = index;
			errLevelChanges.fire(true);
		});
}

QrCodeTextPage::~QrCodeTextPage() = default;

QString QrCodeTextPage::text() const {
	return _content->toPlainText();
}

// With silent set, textChanged is not emitted, so neither the counter nor the error label follows
// the new text. Callers that need them current run checkContent afterwards, as bind and
// onUndoCommand do. The previous blocking state is restored, so a caller that had already blocked
// the box keeps it blocked.
void QrCodeTextPage::setText(const QString &text, bool silent) {
	const auto was = _content->blockSignals(silent);
	_content->setPlainText(text);
	_content->blockSignals(was);
}

// The field is written here as well as in the signal handler, because the handler does not run
// while signals are blocked. A silent call does not repeat the content check, although the rules
// depend on the format.
void QrCodeTextPage::setFormat(int index, bool silent) {
	_format = index;
	const auto was = _formatList->blockSignals(silent);
	_formatList->setCurrentIndex(index);
	_formatList->blockSignals(was);
}

// Works like setFormat: the level is stored directly, since a silent call bypasses the handler
// that would otherwise store it.
void QrCodeTextPage::setErrLevel(int index, bool silent) {
	_errLevel = index;
	const auto was = _levelBar->blockSignals(silent);
	_levelBar->setCurrentIndex(index);
	_levelBar->blockSignals(was);
}

Ui::TextEdit *QrCodeTextPage::contentBox() const {
	return _content.data();
}

Ui::Label *QrCodeTextPage::counter() const {
	return _counter.data();
}

Ui::Label *QrCodeTextPage::errorLabel() const {
	return _error.data();
}

Ui::ComboBox *QrCodeTextPage::formatList() const {
	return _formatList.data();
}

EqualWidthTabBar *QrCodeTextPage::levelBar() const {
	return _levelBar.data();
}

void QrCodeTextPage::syncErrorSheet() {
	// isHidden() reports the label's own flag. isVisible() would also be false while a parent is
	// not shown, and the error border would then be lost on a page that has not been opened yet.
	const auto visible = !_error->isHidden();
	// The sheet is set only when the state changes, which avoids restyling the box on each
	// keystroke.
	if (_errorShown != visible) {
		_errorShown = visible;
		Ui::SetStyleSheet(_content, visible ? _errorSheet : _normalSheet);
	}
}

// Returns true when the error label is shown, that is, when the text was rejected. An empty
// argument stands for the box's own text, but not in bound mode: there the box is hidden, and an
// empty text from the spreadsheet has to be judged as empty.
bool QrCodeTextPage::checkContent(QString text) {
	if (text.isEmpty() && !_bound) {
		text = _content->toPlainText();
	}
	const auto counter = Counter(text.size());
	_counter->setText(counter);
	// The counter phrase goes to the page too, because in bound mode this widget's own counter is
	// hidden.
	if (_page) {
		_page->updateContentLimit(counter);
	}
	// The clamp turns an index of -1 into 0, so an empty selection is checked like the first
	// format.
	const auto format = QrcodeFormat(std::clamp(_format, 0, 2));
	const auto message = CheckQrContent(text, format);
	// Length and emptiness are handled for all formats alike. For instance, 501 characters show
	// the length message whichever format is chosen, while 20 accented letters fail only for Data
	// Matrix.
	if (text.size() > kQrContentLimit || text.isEmpty()) {
		_error->setText(message);
		_error->setVisible(true);
	} else if (format == QrcodeFormat::DataMatrix) {
		_error->setText(Lang::details::Current(lng_qrcode_error_invalid));
		_error->setVisible(!message.isEmpty());
	} else {
		_error->setText(Lang::details::Current(lng_qrcode_error_empty));
		_error->setVisible(false);
	}
	syncErrorSheet();
	return !_error->isHidden();
}

// The flag is set first because both checkContent and resizeGetHeight read it. The border is
// synchronised at the end, once the label's visibility has settled.
void QrCodeTextPage::setIsMatchExcel(bool bound) {
	_bound = bound;
	_contentTitle->setVisible(!bound);
	_content->setVisible(!bound);
	_counter->setVisible(!bound);
	_error->setText(Lang::details::Current(bound
		? lng_excel_property_error_qrcode_tips
		: lng_qrcode_error_invalid));
	_error->setVisible(!bound && _content->toPlainText().isEmpty());
	resizeToWidth(width());
	syncErrorSheet();
}

// Stacks the groups from top to bottom while y carries the running offset. In bound mode it stops
// after the level bar, so the hidden content group takes no space.
int QrCodeTextPage::resizeGetHeight(int newWidth) {
	const auto &st = st::qrCodeStyle;
	auto y = 0;
	_formatTitle->setGeometryToLeft(0, y, newWidth, _formatTitle->height());
	y += _formatTitle->height() + st.titleSkip;
	const auto margins = _formatList->getMargins();
	_formatList->setGeometryToLeft(0, y, newWidth, st.rowHeight);
	y += st.rowHeight + margins.top() + margins.bottom() + st.groupSkip;
	_levelTitle->setGeometryToLeft(0, y, newWidth, _levelTitle->height());
	y += _levelTitle->height() + st.titleSkip;
	SetGeometryToLeft(
		_levelBar.data(),
		QRect(0, y, newWidth, st.tabBarHeight),
		newWidth);
	y += st.tabBarHeight + st.titleSkip;
	if (_bound) {
		return y;
	}
	y += st.groupSkip;
	_contentTitle->setGeometryToLeft(0, y, newWidth, _contentTitle->height());
	y += _contentTitle->height() + st.titleSkip;
	_content->setGeometryToLeft(0, y, newWidth, st.contentHeight);
	y += st.contentHeight;
	_counter->moveToLeft(newWidth - _counter->width(), y, newWidth);
	y += _counter->height();
	_error->moveToLeft(0, y, newWidth);
	// The error label's height is included even while the label is hidden, so the page does not
	// jump when an error appears or goes away.
	return y + _error->height();
}

QrCode::QrCode(QWidget *parent)
: EmbeddablePage(parent, OnBind::KeepScroll) {
	setInner(object_ptr<Inner>(new Inner(this)));
}

QrCode::~QrCode() = default;

int QrCode::type() const {
	return QrCodePage;
}

// Entry point for a text supplied by the spreadsheet page. The text is checked now and also
// stored, so that formatChosen can check it again under another format.
void QrCode::checkEditText(const QString &text) {
	if (const auto inner = this->inner()) {
		inner->report(text);
		inner->setEditText(text);
	}
}

void QrCode::setCodeFormat(QrcodeFormat format) {
	if (const auto inner = this->inner()) {
		inner->setCodeFormat(format);
	}
}

// Passes the counter phrase on to the spreadsheet page; a page used on its own has no such parent
// and drops it.
void QrCode::updateContentLimit(const QString &text) {
	if (const auto excel = excelParent()) {
		excel->updateContentLimit(text);
	}
}

QrCode::Inner *QrCode::inner() const {
	// The cast relies on the constructor, which installs an Inner as the page's content.
	return static_cast<Inner*>(pageInner());
}

// Wires the streams of the text page to the handlers. The dynamic_cast finds the page because
// Inner is created in the body of QrCode's constructor, when the object already has that dynamic
// type. With a different parent _page is null, and errors and change records have nowhere to go.
QrCode::Inner::Inner(QWidget *parent)
: ElementPageInner(parent)
, _container(new QStackedWidget(this))
, _page(dynamic_cast<QrCode*>(parent))
, _textPage(new QrCodeTextPage(_container.data(), _page)) {
	_textPage->contentChanges.events(
	) | rpl::start_with_next([=, this](bool) {
		contentChanged();
	}, lifetime());
	_textPage->editStarted.events(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		snapshot();
	}, lifetime());
	_textPage->editFinished.events(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		commit();
	}, lifetime());
	_textPage->formatChanges.events(
	) | rpl::start_with_next([=, this](bool) {
		formatChosen();
	}, lifetime());
	_textPage->errLevelChanges.events(
	) | rpl::start_with_next([=, this](bool) {
		levelChosen();
	}, lifetime());
}

QrCode::Inner::~Inner() = default;

QrCodeTextPage *QrCode::Inner::textPage() const {
	return _textPage.data();
}

PropertyChange *QrCode::Inner::change() const {
	return _page ? _page->propertyChange() : nullptr;
}

bool QrCode::Inner::isMultiple() const {
	return _items.isMultiple();
}

// Silent, so the format is shown in the list without a new change record.
void QrCode::Inner::setCodeFormat(QrcodeFormat format) {
	_textPage->setFormat(int(format), true);
}

void QrCode::Inner::setIsMatchExcel(bool bound) {
	if (_textPage) {
		_textPage->setIsMatchExcel(bound);
	}
	resizeToWidth(width());
}

// Runs the check for its side effects on the counter and label, then forwards the message. An
// empty string tells the page that there is no error.
void QrCode::Inner::report(const QString &text) {
	const auto error = _textPage->checkContent(text);
	if (_page) {
		_page->updateError(error ? _textPage->errorLabel()->text() : QString());
	}
}

// Switches the panel to another selection. With several elements the controls keep their former
// values, because one value could not stand for all; the enabled state follows the first element.
void QrCode::Inner::bind(QList<Element*> items) {
	// An open edit has to be closed before anything else changes. commit takes the new text from
	// the box, and the setText below would already have replaced it with the text of the next
	// element.
	if (_edit.active()) {
		commit();
	}
	// Ends the lock subscription to the previous first element, which could otherwise still enable
	// or disable this panel.
	_bindLifetime.destroy();
	_items = BoundItems<Element>(items);
	const auto first = _items.first();
	if (!first) {
		return;
	}
	if (!isMultiple()) {
		_textPage->setFormat(int(first->format()), true);
		_textPage->setErrLevel(int(first->errLevel()), true);
		_textPage->setText(first->text(), true);
		if (!first->isMatchExcel()) {
			_textPage->checkContent(_textPage->text());
		}
	}
	setEnabled(!first->isLocked());
	first->lockedChanges(
	) | rpl::start_with_next([=, this](bool locked) {
		setEnabled(!locked);
	}, _bindLifetime);
}

// Applies the text while the user types, without a change record; commit produces that when the
// edit ends. Locked elements are left out.
void QrCode::Inner::contentChanged() {
	const auto text = _textPage->text();
	for (const auto item : _items.unlocked()) {
		item->setText(text);
	}
}

// Remembers the state of the unlocked elements before typing changes them, so that commit has
// something to compare or restore.
void QrCode::Inner::snapshot() {
	_edit.start(_items.unlocked());
}

void QrCode::Inner::commit() {
	if (!_edit.active()) {
		return;
	}
	// The edit is finished before the converter is looked up, so it is closed even when there is
	// no page to take the record.
	const auto entries = _edit.finish();
	if (const auto converter = change()) {
		_edit.Push(converter, entries, _textPage->text());
	}
}

// Does not set the format on the elements itself. It passes the values read from them as the old
// state and the control's value as the new one.
void QrCode::Inner::formatChosen() {
	const auto first = _items.first();
	const auto converter = change();
	if (!first || !converter) {
		return;
	}
	if (!isMultiple()) {
		// The two formats have different rules, so the text is checked again: the stored
		// spreadsheet text for a bound element, the box's text otherwise.
		report(first->isMatchExcel() ? _editText : _textPage->text());
	}
	const auto unlocked = _items.unlocked();
	auto selection = PropertyChange::Selection();
	auto copy = PropertyChange::Selection();
	// Elements tied to a spreadsheet also pass the scene's current selection and a copy of it.
	// Both stay null without a scene or a selection.
	if (first->isMatchExcel()) {
		const auto scene = Services().currentScene();
		selection = scene ? scene->excelSelected() : nullptr;
		copy = selection ? selection->copy() : nullptr;
	}
	converter->onQrCodeFormatChanged(
		ToItems(unlocked),
		ValuesOf<int>(unlocked, [](Element *e) { return int(e->format()); }),
		_textPage->format(),
		selection,
		copy);
}

void QrCode::Inner::levelChosen() {
	const auto converter = change();
	if (!converter || _items.empty()) {
		return;
	}
	const auto level = _textPage->errLevel();
	// The index is tested because a tab bar without a current tab reports -1; the event then
	// carries an empty value.
	Services().addEvent(
		"qrcode_set_fault",
		(level >= 0 && level < 4) ? QString::fromLatin1(kLevels[level]) : QString(),
		QString(),
		QString());
	const auto unlocked = _items.unlocked();
	converter->onQrCodeErrLevelChanged(
		ToItems(unlocked),
		ValuesOf<int>(unlocked, [](Element *e) { return int(e->errLevel()); }),
		level);
}

// Brings one control back in line with the first element after a command has run. The silent
// setters keep this from starting another change. Identifiers not listed are ignored.
void QrCode::Inner::onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) {
	namespace Id = Graphics::Item::Command::Id;
	Q_UNUSED(action);
	const auto first = _items.first();
	if (!first) {
		return;
	}
	switch (id) {
	case Id::QrCodeFormat:
		_textPage->setFormat(int(first->format()), true);
		break;
	case Id::QrCodeErrLevel:
		_textPage->setErrLevel(int(first->errLevel()), true);
		break;
	case Id::QrCodeContent:
		_textPage->setText(first->text(), true);
		// The silent setText left the counter and error label unchanged, so they are refreshed
		// explicitly.
		_textPage->checkContent(_textPage->text());
		break;
	}
}

int QrCode::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::qrCodeStyle;
	// The text page is laid out first, because its height for this width determines the
	// container's height.
	_textPage->resizeToWidth(newWidth - 2 * st.paddingLeft);
	_container->setGeometry(
		st.paddingLeft,
		st.paddingTop,
		newWidth - 2 * st.paddingLeft,
		_textPage->height());
	return _container->height() + st.groupSkip + st.paddingTop;
}

} // namespace RightBar
