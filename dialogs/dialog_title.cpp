/*
 * Draws the title bars of the dialogs and wires up their buttons. The base class keeps the text
 * and fills a bar with round top corners; the subclasses other than EmptyTitle fix their height
 * from a style, create buttons or a subtitle as child widgets and paint the text themselves. A
 * click on a close or back button closes the top dialog through hideDialog() and, where the caller
 * gave a function, runs it afterwards. What hangs on the right edge is placed again in
 * resizeEvent(), because the host sets the bar's width only after construction.
 */
#include "dialogs/dialog_title.h"

#include "dialogs/dialog_content.h"
#include "styles/style_Dialog.h"
#include "ui/painter.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace Dialog {
namespace {

// The dialog closes first, so a dialog opened by `then` is not the one that hideDialog() takes
// away. An empty function is allowed: the button then just closes.
[[nodiscard]] std::function<void()> CloseThen(std::function<void()> then) {
	return [then = std::move(then)] {
		hideDialog();
		if (then) {
			then();
		}
	};
}

[[nodiscard]] object_ptr<Ui::IconButton> MakeIconButton(
		QWidget *parent,
		const style::IconButton &st) {
	return object_ptr<Ui::IconButton>(new Ui::IconButton(
		parent,
		st,
		QString(),
		Qt::AlignRight,
		Ui::RadiusPosition::All));
}

// Draws the text so that its bounding box has its top left at the point.
void DrawTextBoxAt(
		QPainter &p,
		const style::DialogTitle &st,
		QPoint topLeft,
		const QString &text) {
	const QFont &font = st.font;
	const auto box = QFontMetrics(font).boundingRect(text);
	p.setFont(font);
	p.setPen(st.fg->p);
	// drawText() takes the baseline, and the box is measured from there, so its top is usually
	// negative. For a box with left 1 and top -12, the point (20, 10) turns into a baseline start
	// of (19, 22), which puts the corner of the box back at (20, 10).
	p.drawText(topLeft.x() - box.left(), topLeft.y() - box.top(), text);
}

void DrawTextIn(
		QPainter &p,
		const style::DialogTitle &st,
		QRect rect,
		int flags,
		const QString &text) {
	p.setFont(st.font);
	p.setPen(st.fg->p);
	// The text stays on one line, and whatever does not fit the rectangle is cut off, without an
	// ellipsis.
	p.drawText(rect, flags | Qt::TextSingleLine, text);
}

} // namespace

struct Title::Impl {
	QString text;
};

Title::Title(QWidget *parent)
: RpWidget(parent)
, _impl(std::make_unique<Impl>()) {
	// Not opaque: the round top corners show what is beneath.
}

// Defaulted here, where Impl is a complete type: std::unique_ptr cannot delete an incomplete one.
Title::~Title() = default;

void Title::setTitle(const QString &text) {
	if (_impl->text == text) {
		return;
	}
	_impl->text = text;
	update();
}

QString Title::title() const {
	return _impl->text;
}

// Subclasses call this first; those with a style of their own then cover the default bar with a
// second paintBar().
void Title::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	paintBar(p, st::defaultDialogTitle);
}

void Title::paintBar(QPainter &p, const style::DialogTitle &st) const {
	auto hq = PainterHighQualityEnabler(p);
	const auto radius = st::boxRadius;
	auto path = QPainterPath();
	path.addRoundedRect(QRectF(rect()), radius, radius);
	p.fillPath(path, st.bg->b);
	// Squares the bottom corners so that the bar meets the body without a notch. With a radius of
	// 8 and a height of 48, rows 8 to 47 are filled edge to edge and only the top 8 keep their
	// curve. A bar no higher than the radius skips this step and stays round all over.
	if (height() - 1 >= radius) {
		p.setClipRect(0, radius, width(), height() - radius);
		p.fillRect(rect(), st.bg->b);
		// Callers go on to draw the text with the same painter; a clip left on would cut off
		// whatever lies above the radius.
		p.setClipping(false);
	}
}

void Title::mousePressEvent(QMouseEvent *e) {
	// An accepted press does not travel on to the parent, so the layer under the bar never sees
	// it.
	e->accept();
}

void Title::mouseMoveEvent(QMouseEvent *e) {
	e->accept();
}

// Starts without a parent whatever the caller passes; the host adopts it in setTitle().
EmptyTitle::EmptyTitle(QWidget *parent) : Title(nullptr) {
	Q_UNUSED(parent);
}

rpl::producer<> EmptyTitle::notifyClose() const {
	return _closes.events();
}

DefaultTitle::DefaultTitle(
	const QString &text,
	QWidget *parent,
	std::function<void()> closed)
: Title(parent)
, _close(new Ui::IconButtonOld(this, st::defaultDialogTitle.closeButton)) {
	setTitle(text);
	setFixedHeight(st::defaultTitleHeight);
	_close->assignClickCallback(CloseThen(std::move(closed)));
	placeClose();
}

void DefaultTitle::showClose(bool show) {
	_close->setVisible(show);
}

Ui::IconButtonOld *DefaultTitle::closeButton() const {
	return _close.data();
}

rpl::producer<> DefaultTitle::notifyClose() const {
	return _closes.events();
}

void DefaultTitle::paintEvent(QPaintEvent *e) {
	// The base call must return before the painter below is created, because a widget can have one
	// active painter at a time.
	Title::paintEvent(e);

	auto p = QPainter(this);
	const auto &st = st::defaultDialogTitle;
	const auto inset = st.titlePosition.x();
	DrawTextIn(
		p,
		st,
		QRect(inset, 0, width() - inset, height()),
		Qt::AlignLeft | Qt::AlignVCenter,
		title());
}

void DefaultTitle::resizeEvent(QResizeEvent *e) {
	Title::resizeEvent(e);
	placeClose();
}

void DefaultTitle::placeClose() {
	// One distance serves both the top and the right: a bar 48 high and a button 24 high give 12
	// for each, so the button sits evenly in the corner.
	const auto skip = (st::defaultTitleHeight - _close->height()) / 2;
	_close->moveToRight(skip, skip, width());
}

ConfirmTitle::ConfirmTitle(
	const QString &text,
	QWidget *parent,
	std::function<void()> closed)
: Title(parent)
, _close(new Ui::IconButtonOld(this, st::confirmTitle.closeButton))
, _icon(MakeIconButton(this, st::confirmTitle.iconButton)) {
	setTitle(text);
	setFixedHeight(st::confirmTitle.height);
	_close->assignClickCallback(CloseThen(std::move(closed)));
	_close->moveToRight(
		style::ConvertScale(16),
		style::ConvertScale(16),
		width());
	// A button class is used just to show the picture; disabled, it takes no clicks.
	_icon->setDisabled(true);
	_icon->moveToLeft(style::ConvertScale(20), style::ConvertScale(20));
}

Ui::IconButtonOld *ConfirmTitle::closeButton() const {
	return _close.data();
}

rpl::producer<> ConfirmTitle::notifyClose() const {
	return _closes.events();
}

void ConfirmTitle::paintEvent(QPaintEvent *e) {
	Title::paintEvent(e);

	auto p = QPainter(this);
	const auto &st = st::confirmTitle;
	paintBar(p, st);
	// The icon's own left offset is not part of this sum, so moving the icon does not move the
	// text. An icon 24 wide and a style position of 28 start the text at 51.
	const auto left = _icon->width() - 1 + st.titlePosition.x();
	DrawTextIn(
		p,
		st,
		QRect(left, 0, width() - left, height()),
		Qt::AlignLeft | Qt::AlignVCenter,
		title());
}

void ConfirmTitle::resizeEvent(QResizeEvent *e) {
	Title::resizeEvent(e);
	_close->moveToRight(
		style::ConvertScale(16),
		style::ConvertScale(16),
		width());
}

ExcelTitle::ExcelTitle(
	const QString &text,
	QWidget *parent,
	std::function<void()> closed,
	bool back)
: Title(parent)
, _close(new Ui::IconButtonOld(this, st::excelDialogTitle.closeButton))
, _back(MakeIconButton(this, st::excelDialogTitle.actionButton))
, _hasBack(back) {
	const auto &st = st::excelDialogTitle;
	setTitle(text);
	setFixedHeight(st.height);
	_close->assignClickCallback(CloseThen(std::move(closed)));
	// Unlike the close button, the back button does not run `closed`: it only closes the dialog.
	_back->assignClickCallback([] { hideDialog(); });
	// The title starts with either the back or the close button, not both. showClose() can still
	// bring up the close button next to the back button, which is why placeClose() below runs in
	// both cases.
	if (_hasBack) {
		_close->hide();
		_back->moveToLeft(
			st.titlePosition.x(),
			(st.height - _back->height()) / 2);
	} else {
		_back->hide();
	}
	placeClose();
}

void ExcelTitle::showClose(bool show) {
	_close->setVisible(show);
}

Ui::IconButtonOld *ExcelTitle::closeButton() const {
	return _close.data();
}

Ui::IconButton *ExcelTitle::backButton() const {
	return _back.data();
}

QPoint ExcelTitle::textPosition() const {
	const auto &st = st::excelDialogTitle;
	const auto box = QFontMetrics(st.font).boundingRect(title());
	// With a back button the text is centred on that button, else on the bar. A button at (20, 12)
	// of 24 by 24 and a text box 14 high give x = 20 + 24 + 8 = 52 at 100% scale and y = 24 - 7 =
	// 17.
	if (_hasBack) {
		const auto center = _back->y() + _back->height() / 2;
		return QPoint(
			_back->x() + _back->width() + style::ConvertScale(8),
			center - box.height() / 2);
	}
	return QPoint(st.titlePosition.x(), (height() - box.height()) / 2);
}

rpl::producer<> ExcelTitle::notifyClose() const {
	return _closes.events();
}

void ExcelTitle::paintEvent(QPaintEvent *e) {
	Title::paintEvent(e);

	auto p = QPainter(this);
	const auto &st = st::excelDialogTitle;
	paintBar(p, st);
	DrawTextBoxAt(p, st, textPosition(), title());
}

void ExcelTitle::resizeEvent(QResizeEvent *e) {
	Title::resizeEvent(e);
	placeClose();
}

void ExcelTitle::placeClose() {
	const auto skip = (st::excelDialogTitle.height - _close->height()) / 2;
	_close->moveToRight(skip, skip, width());
}

IdentifyTitle::IdentifyTitle(
	const QString &text,
	const QString &subtitle,
	QWidget *parent,
	std::function<void()> closed)
: Title(parent)
, _close(new Ui::IconButtonOld(this, st::idenfityDialogTitle.closeButton))
, _subtitle(new Ui::Label(this, subtitle, st::idenfityDialogTitle.subtitle)) {
	const auto &st = st::idenfityDialogTitle;
	setTitle(text);
	// The height comes from the style alone: a subtitle that wraps to more lines does not make the
	// bar grow.
	setFixedHeight(st.height);
	_close->assignClickCallback(CloseThen(std::move(closed)));
	_close->moveToRight(st.titlePosition.x(), st.titlePosition.y(), width());
	// Broken at words; a text whose words are wider than the line (one
	// written without spaces between them) is broken between letters.
	const auto metrics = QFontMetrics(_subtitle->font());
	const auto words = subtitle.split(' ', Qt::SkipEmptyParts);
	// With a maximum width of 400 and a padding of 20 the line is 380. Five words of 100 each wrap
	// between words, while a single unbroken run of 600 switches to breaking anywhere. An empty
	// subtitle has no words and keeps the word wrap.
	const auto line = st.subtitle.maxWidth - st.subtitle.paddingX;
	const auto longWord = std::any_of(words.begin(), words.end(), [&](
			const QString &word) {
		return metrics.horizontalAdvance(word) > line;
	});
	_subtitle->setTextWrapMode(longWord
		? Qt::TextWrapAnywhere
		: Qt::TextWordWrap);
	// Follows the wrap mode, since the size of the wrapped text depends on it.
	_subtitle->resizeWidget();
	// The subtitle hangs below the title line: a position of 24, a font height of 20 and a skip of
	// 8 put it at 52.
	_subtitle->moveToLeft(
		st.titlePosition.x(),
		st.titlePosition.y() + st.font->height + st.subtitleSkip);
}

void IdentifyTitle::showClose(bool show) {
	_close->setVisible(show);
}

Ui::IconButtonOld *IdentifyTitle::closeButton() const {
	return _close.data();
}

Ui::Label *IdentifyTitle::subtitle() const {
	return _subtitle.data();
}

rpl::producer<> IdentifyTitle::notifyClose() const {
	return _closes.events();
}

void IdentifyTitle::paintEvent(QPaintEvent *e) {
	Title::paintEvent(e);

	auto p = QPainter(this);
	const auto &st = st::idenfityDialogTitle;
	paintBar(p, st);
	const auto position = st.titlePosition;
	// A QRect made from two points takes the bottom right corner as the second, not a size, so the
	// text may use the whole bar from its position on.
	DrawTextIn(
		p,
		st,
		QRect(position, QPoint(width(), height())),
		Qt::AlignLeft | Qt::AlignTop,
		title());
}

void IdentifyTitle::resizeEvent(QResizeEvent *e) {
	Title::resizeEvent(e);
	const auto &st = st::idenfityDialogTitle;
	_close->moveToRight(st.titlePosition.x(), st.titlePosition.y(), width());
}

IdentifySubTitle::IdentifySubTitle(
	const QString &text,
	QWidget *parent,
	std::function<void()> back,
	std::function<void()> closed)
: Title(parent)
, _close(new Ui::IconButtonOld(this, st::idenfityDialogTitle.closeButton))
, _back(MakeIconButton(this, st::idenfityDialogTitle.actionButton)) {
	setTitle(text);
	setFixedHeight(st::idenfityDialogTitle.subtitleTop);
	_close->assignClickCallback(CloseThen(std::move(closed)));
	// The back button closes this dialog too and only then runs `back`, which can show the
	// previous page as a dialog of its own.
	_back->assignClickCallback(CloseThen(std::move(back)));
	placeButtons();
}

Ui::IconButtonOld *IdentifySubTitle::closeButton() const {
	return _close.data();
}

Ui::IconButton *IdentifySubTitle::backButton() const {
	return _back.data();
}

rpl::producer<> IdentifySubTitle::notifyClose() const {
	return _closes.events();
}

void IdentifySubTitle::paintEvent(QPaintEvent *e) {
	Title::paintEvent(e);

	auto p = QPainter(this);
	const auto &st = st::idenfityDialogTitle;
	paintBar(p, st);
	// The text starts past the back button: a position of 20, a button of 24 and a gap of 4 give
	// 48 at 100% scale. The top is the same as that of both buttons.
	const auto left = st.titlePosition.x()
		+ _back->width()
		+ style::ConvertScale(4);
	const auto top = st.titlePosition.y();
	DrawTextIn(
		p,
		st,
		QRect(left, top, width() - left, height() - top),
		Qt::AlignLeft | Qt::AlignTop,
		title());
}

void IdentifySubTitle::resizeEvent(QResizeEvent *e) {
	Title::resizeEvent(e);
	placeButtons();
}

void IdentifySubTitle::placeButtons() {
	const auto &st = st::idenfityDialogTitle;
	_close->moveToRight(st.titlePosition.x(), st.titlePosition.y(), width());
	_back->moveToLeft(st.titlePosition.x(), st.titlePosition.y(), width());
}

// This bar has no button of its own. The subtitle gets its place in resizeEvent(), which Qt
// delivers at the latest when the bar is first shown.
SelectColumnsTitle::SelectColumnsTitle(
	const QString &text,
	const QString &subtitle,
	QWidget *parent)
: Title(parent)
, _subtitle(new Ui::Label(this, subtitle, st::selectColumnsTitle.subtitle)) {
	setTitle(text);
	setFixedHeight(st::selectColumnsTitle.height);
}

Ui::Label *SelectColumnsTitle::subtitle() const {
	return _subtitle.data();
}

rpl::producer<> SelectColumnsTitle::notifyClose() const {
	return _closes.events();
}

void SelectColumnsTitle::paintEvent(QPaintEvent *e) {
	Title::paintEvent(e);

	auto p = QPainter(this);
	const auto &st = st::selectColumnsTitle;
	paintBar(p, st);
	DrawTextIn(
		p,
		st,
		QRect(st.titlePosition, QPoint(width(), height())),
		Qt::AlignLeft | Qt::AlignTop,
		title());
}

void SelectColumnsTitle::resizeEvent(QResizeEvent *e) {
	Title::resizeEvent(e);
	const auto &st = st::selectColumnsTitle;
	_subtitle->moveToLeft(
		st.titlePosition.x(),
		st.titlePosition.y() + st.font->height + st.subtitleSkip,
		width());
}

ExcelBindListTitle::ExcelBindListTitle(
	const QString &text,
	const QString &subtitle,
	QWidget *parent)
: Title(parent)
, _icon(MakeIconButton(this, st::excelBindListTitle.iconButton))
, _subtitle(new Ui::Label(this, subtitle, st::excelBindListTitle.subtitle)) {
	const auto &st = st::excelBindListTitle;
	setTitle(text);
	setFixedHeight(st.height);
	_icon->setDisabled(true);
	// Must be placed by now: resizeEvent() and paintEvent() both derive their positions from the
	// icon's.
	_icon->moveToLeft(st.titlePosition.x(), st.titlePosition.y());
}

Ui::Label *ExcelBindListTitle::subtitle() const {
	return _subtitle.data();
}

Ui::IconButton *ExcelBindListTitle::iconButton() const {
	return _icon.data();
}

rpl::producer<> ExcelBindListTitle::notifyClose() const {
	return _closes.events();
}

void ExcelBindListTitle::paintEvent(QPaintEvent *e) {
	Title::paintEvent(e);

	auto p = QPainter(this);
	const auto &st = st::excelBindListTitle;
	paintBar(p, st);
	// The top of the text lines up with the top of the icon. The subtitle skip is used here as the
	// horizontal gap and in resizeEvent() as the vertical one, so changing that style value moves
	// both texts.
	DrawTextBoxAt(
		p,
		st,
		QPoint(_icon->x() + _icon->width() + st.subtitleSkip, _icon->y()),
		title());
}

void ExcelBindListTitle::resizeEvent(QResizeEvent *e) {
	Title::resizeEvent(e);
	const auto &st = st::excelBindListTitle;
	// Below the icon, not below the title text: a skip of 8 with an icon at 20 and 24 high gives
	// 52.
	_subtitle->moveToLeft(
		st.titlePosition.x(),
		st.subtitleSkip + _icon->y() + _icon->height(),
		width());
}

} // namespace Dialog
