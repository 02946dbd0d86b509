/*
 * Implements a combo box made of a painted frame, a read-only line edit, an arrow and an optional
 * check box, with a separate popup for the choices. Hover, open and enabled state feed
 * initComboBoxStyle(), which picks the colors and the arrow image; changeComboBoxStatus() then
 * applies them to the children. Text goes from setCurrentText() through the popup, which turns it
 * into its display form, to refreshText(), which shortens it to the room left by the layout. The
 * popup and the check box may have another parent, so their position, visibility and deletion are
 * handled here as well.
 */
#include "widgets_extra/drop_down_controller.h"

#include "ui/plain_text.h"
#include "widgets_extra/drop_down_widget.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <array>

namespace Ui {
namespace {

// Takes the font's pixel size and the text color. setCurrentTextColor() finds the color by its
// "color:" property, so that must stay in the sheet.
const auto kEditSheet = QString(
	"\n"
	"QLineEdit {\n"
	"    border: 5px black solid;\n"
	"    background: transparent;\n"
	"    font-size: %1;\n"
	"    color: %2;\n"
	"}");

// The room the line edit draws its text in: inside its frame, its style
// sheet's border and padding, its text margins and the two pixels it
// keeps on each side.
[[nodiscard]] int TextRoom(QLineEdit *edit) {
	// The option is filled in the way a line edit describes itself to its style, so the style can
	// subtract the frame and the sheet's border. Contents 120 wide leave 116 for the text.
	constexpr auto kInnerMargin = 2;
	auto option = QStyleOptionFrame();
	option.initFrom(edit);
	option.rect = edit->rect();
	option.lineWidth = edit->hasFrame()
		? edit->style()->pixelMetric(
			QStyle::PM_DefaultFrameWidth,
			&option,
			edit)
		: 0;
	option.state |= QStyle::State_Sunken;
	if (edit->isReadOnly()) {
		option.state |= QStyle::State_ReadOnly;
	}
	const auto contents = edit->style()->subElementRect(
		QStyle::SE_LineEditContents,
		&option,
		edit).marginsRemoved(edit->textMargins());
	return contents.width() - 2 * kInnerMargin;
}

} // namespace

DropDownController::DropDownController(
	QWidget *parent,
	bool firstImageSet,
	bool withCheckBox,
	const style::DropDownController &st)
: RpWidget(parent)
, _st(st)
, _checkBoxParent(parent)
, _firstImageSet(firstImageSet)
, _withCheckBox(withCheckBox)
, _font(st.font->font) {
	setMouseTracking(true);
	setAttribute(Qt::WA_Hover);
	setCursor(Qt::PointingHandCursor);
	setFont(_font);

	// Must run before the line edit gets its sheet, which uses the text color chosen here.
	initComboBoxStyle();
	_popup = new DropDownWidget(this, _st);

	resize(_st.width, _st.height);
	setMinimumHeight(_st.height);

	if (_withCheckBox) {
		// Without a parent the box can only live in the field itself.
		_checkBox = new QCheckBox(parent ? parent : this);
		_checkBox->setFixedSize(_st.checkWidth, _st.checkHeight);
		Ui::SetStyleSheet(_checkBox, QString(
			"QCheckBox{min-height:%1px; background:transparent; border:none;}"
			"QCheckBox::indicator{width:%2px; height:%3px;}"
		).arg(_st.checkHeight).arg(_st.checkWidth).arg(_st.checkHeight));
		// Set before the toggled signal is connected, so creating the field does not report a
		// check change.
		_checkBox->setChecked(true);
		_checkBox->setCursor(Qt::PointingHandCursor);
		_checkBox->installEventFilter(this);
		moveCheckBox();
	}

	_edit = new QLineEdit(this);
	_edit->setReadOnly(true);
	// refreshText() shortens the text while the line edit is disabled, and shows it whole if it is
	// enabled.
	_edit->setEnabled(false);
	_edit->setFont(_font);
	_edit->setTextMargins(_st.textMarginLeft, 0, _st.textMarginRight, 0);
	setStyleSheetIfChanged(_edit, editStyleSheet());

	_arrow = new QPushButton(this);
	_arrow->setFlat(true);
	_arrow->setFixedSize(_st.iconWidth, _st.iconHeight);
	_arrow->setIconSize(QSize(_st.iconWidth, _st.iconHeight));
	// Clicks on the arrow pass through to the field, where event() opens or closes the popup.
	_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
	_arrow->setFocusPolicy(Qt::NoFocus);
	Ui::SetStyleSheet(_arrow,
		"QPushButton {border: none; background: transparent;}"
		"QPushButton:hover, focus, disabled {background:transparent;}");
	changeComboBoxStatus();

	if (_checkBox) {
		connect(_checkBox, &QCheckBox::toggled, this, [this](bool checked) {
			checkStateChanged(checked);
		});
	}
	connect(_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
		if (!signalsBlocked() && _popup) {
			// An elided text is reported as the whole text it stands for.
			Q_EMIT currentTextChanged(_popup->currentOriginalText(
				(text == _editText) ? _shownText : text));
		}
	});
	connectPopup();

	setFocusPolicy(Qt::StrongFocus);
	hidePopup();
}

DropDownController::~DropDownController() {
	// A popup placed in a container goes with its field.
	if (const auto popup = _popup.data(); popup && popup->parent() != this) {
		delete popup;
	}
	// A box that is a child of the field is deleted with it by Qt; one placed in another parent
	// has to be deleted here.
	if (const auto box = _checkBox.data()) {
		box->removeEventFilter(this);
		if (box->parent() != this) {
			delete box;
		}
	}
}

// Takes over the popup and deletes the previous one. The stored text is kept and shown again in
// the new popup's form. With null the field keeps what it shows, and setCurrentText() does nothing
// until a popup is set.
void DropDownController::setDropDownWidget(DropDownWidget *popup) {
	if (popup == _popup) {
		return;
	}
	delete _popup.data();
	_popup = popup;
	connectPopup();
	refreshText();
}

QCheckBox *DropDownController::checkBox() const {
	return _checkBox;
}

DropDownWidget *DropDownController::dropDownWidget() const {
	return _popup;
}

void DropDownController::connectPopup() {
	if (const auto popup = _popup.data()) {
		// Removes an earlier connection first, so connecting the same popup twice does not emit
		// the signal twice.
		disconnect(popup, &DropDownWidget::textHighlighted, this, nullptr);
		connect(popup, &DropDownWidget::textHighlighted, this, [this](
				const QString &text) {
			if (!signalsBlocked()) {
				Q_EMIT textHighlighted(text);
			}
		});
	}
}

void DropDownController::setCurrentText(const QString &text) {
	if (!_popup) {
		return;
	}
	_text = text;
	refreshText();
}

// Returns what the line edit shows, so a shortened text comes back with its ellipsis.
QString DropDownController::currentText() const {
	return _edit->text();
}

void DropDownController::setCurrentIndex(const QModelIndex &index) {
	if (index.row() == _index.row()
		&& index.column() == _index.column()
		&& index.internalPointer() == _index.internalPointer()
		&& index.model() == _index.model()) {
		return;
	}
	_index = index;
	if (!signalsBlocked()) {
		Q_EMIT currentIndexChanged(_index);
	}
}

// Replaces the color in the current sheet without changing _textColor, so the next
// changeComboBoxStatus() that builds a sheet, such as on hover, brings the state's own color back.
void DropDownController::setCurrentTextColor(const QColor &color) {
	auto sheet = _edit->styleSheet();
	sheet.replace(
		QRegularExpression("color:\\s*([^;]+);"),
		QString("color: %1;").arg(color.name()));
	setStyleSheetIfChanged(_edit, sheet);
}

void DropDownController::setEnabled(bool enabled) {
	const auto was = isEnabled();
	RpWidget::setEnabled(enabled);
	changeComboBoxStatus();
	// The arrow disappears only from a disabled field without a check box; with one the field
	// keeps its normal look when unchecked.
	_arrow->setVisible(_withCheckBox || enabled);
	if (_checkBox) {
		_checkBox->setEnabled(enabled);
		_checkBox->setCursor(enabled
			? Qt::PointingHandCursor
			: Qt::ForbiddenCursor);
	}
	// Compared with the state from before the call, so setting the same state again refreshes the
	// look but emits nothing.
	if (was != enabled && !signalsBlocked()) {
		Q_EMIT enabledChanged(enabled);
	}
}

void DropDownController::setChecked(bool checked) {
	if (_checkBox) {
		_checkBox->setChecked(checked);
	}
}

bool DropDownController::isChecked() const {
	return _checkBox && _checkBox->isChecked();
}

// A locked box is not disabled: eventFilter() swallows its mouse and key events, while
// setChecked() from code still works.
void DropDownController::setEnabledChecked(bool unlocked) {
	if (!_checkBox) {
		return;
	}
	_checkUnlocked = unlocked;
	_checkBox->setCursor(unlocked
		? Qt::PointingHandCursor
		: Qt::ForbiddenCursor);
}

void DropDownController::checkStateChanged(bool checked) {
	hidePopup();
	setEnabled(checked);
	// setEnabled() has just disabled the box along with the field, so after an uncheck the user
	// could not check it again. It is enabled once more, with the cursor showing whether it is
	// locked.
	if (_checkBox) {
		_checkBox->setEnabled(true);
		_checkBox->setCursor(_checkUnlocked
			? Qt::PointingHandCursor
			: Qt::ForbiddenCursor);
	}
	if (!signalsBlocked()) {
		Q_EMIT checkedChanged(checked);
	}
}

void DropDownController::showPopup() {
	const auto popup = _popup.data();
	if (!popup || !isEnabled()) {
		return;
	}
	popup->refresh();
	popup->show();
	popup->raise();
	popup->activateWindow();
	Q_EMIT showDropDownWidget();
	// Focus returns to the field after the popup's window is activated, so that a later FocusOut
	// of the field can close the popup.
	setFocus(Qt::OtherFocusReason);
}

// A popup that holds the focus itself stays open, so moving the focus from the field into it does
// not close it. The open flag is not touched here; popupClosed() clears it.
void DropDownController::hidePopup() {
	if (const auto popup = _popup.data(); popup && !popup->hasFocus()) {
		popup->close();
	}
}

void DropDownController::popupOpened() {
	_open = true;
	changeComboBoxStatus();
}

void DropDownController::popupClosed() {
	_open = false;
	// The pointer may have left the field while the popup was open, so it returns to the normal
	// look until the next hover event.
	_hovered = false;
	changeComboBoxStatus();
}

void DropDownController::popupLeft() {
	_leaveEvents.fire(currentText());
}

void DropDownController::initComboBoxStyle() {
	// The order is normal, hovered, open, disabled, matching the indexes used below. The array is
	// local, but its entries point into _st, so _arrowImage stays usable after the return.
	const auto &set = _firstImageSet
		? std::array{
			&_st.flagImage,
			&_st.flagImageHover,
			&_st.flagImageFocus,
			&_st.flagImageDisabled }
		: std::array{
			&_st.image,
			&_st.image, // The second set's hovered image is not used.
			&_st.imageFocus,
			&_st.imageDisabled };
	// The first matching state wins: disabled, then open, then hovered, so an open field keeps its
	// focused colors while the pointer moves over it.
	if (!isEnabled()) {
		if (_withCheckBox) {
			_bg = _st.bg->c;
			_border = _st.borderFg->c;
			_textColor = _st.textFg->c;
			_arrowImage = set[0];
		} else {
			_bg = _st.bgDisabled->c;
			_border = _st.borderFgDisabled->c;
			_textColor = _st.textFgDisabled->c;
			_arrowImage = set[3];
		}
	} else if (_open) {
		_bg = _st.bgFocus->c;
		_border = _st.borderFgFocus->c;
		_textColor = _st.textFgFocus->c;
		_arrowImage = set[2];
	} else if (_hovered) {
		_bg = _st.bgHover->c;
		_border = _st.borderFgHover->c;
		_textColor = _st.textFgHover->c;
		_arrowImage = set[1];
	} else {
		_bg = _st.bg->c;
		_border = _st.borderFg->c;
		_textColor = _st.textFg->c;
		_arrowImage = set[0];
	}
}

void DropDownController::changeComboBoxStatus() {
	initComboBoxStyle();
	if (_arrow) {
		const auto image = _arrowImage->empty()
			? QImage()
			: _arrowImage->ensureImage();
		_arrow->setIcon(QIcon(QPixmap::fromImage(image)));
	}
	if (_edit) {
		setStyleSheetIfChanged(_edit, editStyleSheet());
	}
	update();
}

QString DropDownController::editStyleSheet() const {
	return kEditSheet.arg(_font.pixelSize()).arg(_textColor.name());
}

// Hover events call this on every pointer move, and applying a style sheet makes Qt style the
// widget again, so an equal sheet is skipped.
void DropDownController::setStyleSheetIfChanged(
		QWidget *widget,
		const QString &sheet) {
	if (widget->styleSheet() != sheet) {
		Ui::SetStyleSheet(widget, sheet);
	}
}

void DropDownController::moveCheckBox() {
	if (!_checkBox) {
		return;
	}
	// A box inside the field uses the field's own coordinates; one beside it needs the field's
	// position added. With the field at 10, 20 and 30 high, a left skip of 8 and a box 14 high, it
	// goes to 18, 28.
	const auto origin = (_checkBox->parent() == this) ? QPoint() : pos();
	_checkBox->move(
		origin.x() + _st.checkLeft,
		origin.y() + (_st.height - _checkBox->height()) / 2);
}

void DropDownController::updateLayout() {
	const auto one = style::ConvertScale(1);
	const auto two = style::ConvertScale(2);
	if (!_checkBox) {
		_edit->setGeometry(
			one,
			one,
			width() - _arrow->width() - _st.arrowSkip - two,
			height() - two);
	} else {
		moveCheckBox();
		// The line edit takes what the box, the arrow and the skips leave. In a width of 200 with
		// a box of 14, skips of 8 and 6, an arrow of 12 with a skip of 8, and 2 more, it starts at
		// 28 and is 150 wide; the arrow follows at 178.
		_edit->setGeometry(
			_checkBox->width() + _st.checkLeft + _st.checkSkip,
			one,
			width()
				- _arrow->width()
				- _st.arrowSkip
				- _st.checkLeft
				- _checkBox->width()
				- _st.checkSkip
				- two,
			height() - two);
	}
	_arrow->move(
		_edit->geometry().x() + _edit->width(),
		(height() - _arrow->height()) / 2);
	// The room for the text has changed, so it is shortened anew from the full text.
	refreshText();
}

void DropDownController::refreshText() {
	const auto popup = _popup.data();
	if (!popup) {
		return;
	}
	const auto shown = popup->currentShowText(_text);
	// Both this and _editText must be set before setText(), because the textChanged handler
	// compares against them to report the whole text instead of the shortened one.
	_shownText = shown;
	const auto available = TextRoom(_edit);
	_editText = (!_edit->isEnabled() && available > 0)
		? QFontMetrics(_edit->font()).elidedText(
			shown,
			Qt::ElideRight,
			available)
		: shown;
	// An elided text shows itself whole under the pointer.
	setToolTip((_editText != shown) ? shown : QString());
	_edit->setText(_editText);
	// A disabled line edit shows its text from the beginning, an enabled one has the caret at the
	// end.
	_edit->setCursorPosition(_edit->isEnabled() ? _edit->text().size() : 0);
}

bool DropDownController::event(QEvent *e) {
	if (!isEnabled()) {
		return RpWidget::event(e);
	}
	switch (e->type()) {
	case QEvent::MouseButtonPress: {
		const auto mouse = static_cast<QMouseEvent*>(e);
		if (mouse->button() == Qt::LeftButton) {
			if (_open) {
				hidePopup();
			} else {
				showPopup();
			}
			changeComboBoxStatus();
		}
		return true;
	}
	case QEvent::FocusOut:
		// With the pointer over the field the popup stays open, so a press there still finds _open
		// set and closes it instead of opening it again.
		if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
			hidePopup();
		}
		return true;
	case QEvent::HoverEnter:
	case QEvent::HoverLeave:
	case QEvent::HoverMove:
		_hovered = rect().contains(mapFromGlobal(QCursor::pos()));
		setCursor(_hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
		changeComboBoxStatus();
		return true;
	default:
		return RpWidget::event(e);
	}
}

bool DropDownController::eventFilter(QObject *watched, QEvent *e) {
	if (!_checkUnlocked && _checkBox && watched == _checkBox.data()) {
		switch (e->type()) {
		case QEvent::MouseButtonPress:
		case QEvent::MouseButtonRelease:
		case QEvent::MouseButtonDblClick:
		case QEvent::KeyPress:
		case QEvent::KeyRelease:
			// A locked box ignores the user.
			return true;
		default:
			break;
		}
	}
	return RpWidget::eventFilter(watched, e);
}

void DropDownController::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setBrush(_bg);
	auto pen = QPen(_border);
	pen.setWidth(_st.borderWidth);
	p.setPen(pen);
	p.drawRoundedRect(
		QRectF(0.5, 0.5, width() - 1, height() - 1),
		_st.radius,
		_st.radius);
}

void DropDownController::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	updateLayout();
}

void DropDownController::moveEvent(QMoveEvent *e) {
	RpWidget::moveEvent(e);
	// A box with another parent does not move along with the field, so it is placed again.
	moveCheckBox();
}

void DropDownController::showEvent(QShowEvent *e) {
	RpWidget::showEvent(e);
	// A box that is not a child does not follow the field's visibility, so it is shown here and
	// hidden in hideEvent().
	if (_checkBox && _checkBox->parent() != this) {
		_checkBox->show();
	}
	updateLayout();
}

void DropDownController::hideEvent(QHideEvent *e) {
	RpWidget::hideEvent(e);
	if (_checkBox && _checkBox->parent() != this) {
		_checkBox->hide();
	}
}

} // namespace Ui
