/*
 * Draws and drives a decimal spin box by hand: the frame and both arrows are painted here, and the
 * base class keeps the value, the text and the line edit. Mouse input arrives on two paths.
 * Presses on the arrows reach event(), which sets a pressed flag and starts a self-restarting
 * timer that steps while the flag stays set. Presses on the text reach eventFilter(), which
 * replaces the line edit's own caret and selection handling with a version clamped to the number.
 * The arrow rectangles are computed on resize and show, then shared by painting, hover and hit
 * testing.
 */
#include "widgets_extra/custom_double_spin_box.h"

#include "base/algorithm.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSpinBox>

#include <cmath>

namespace Ui {
namespace {

constexpr auto kFirstDelay = 500;
constexpr auto kRepeatDelay = 150;

} // namespace

CustomDoubleSpinBox::CustomDoubleSpinBox(QWidget *parent)
: QDoubleSpinBox(parent)
, _edit(lineEdit()) {
	setObjectName("CustomDoubleSpinBox");
	setAttribute(Qt::WA_Hover);
	// The value changes when editing is finished or stepped, not on each typed character, so the
	// caret move in initConnect() does not disturb typing.
	setKeyboardTracking(false);
	_integerMode = (decimals() <= 0);
	initUi();
	initConnect();
}

// The line edit is a child widget and is destroyed later, by the base classes, so it must stop
// sending its events to this filter first.
CustomDoubleSpinBox::~CustomDoubleSpinBox() {
	_edit->removeEventFilter(this);
	delete base::take(_timer);
}

// Sets the text colors through a style sheet. The left padding is part of the base rule, so it
// also applies in the focused, hovered and disabled states.
void CustomDoubleSpinBox::initUi() {
	const auto &st = st::defaultSpinBoxStyle;
	Ui::SetStyleSheet(_edit, QString(
		"QLineEdit{background: transparent; border: none; color: %1; "
		"padding-left: %4;}"
		"QLineEdit:focus{background: transparent; border: none; color: %1;}"
		"QLineEdit:hover{background: transparent; border: none; color: %2;}"
		"QLineEdit:disabled{background: transparent; border: none; color: %3;}"
	).arg(st.textFg->c.name())
		.arg(st.textFgActive->c.name())
		.arg(st.textFgDisabled->c.name())
		.arg(st.textLeft));
	_edit->setFont(st.font->font);
	_edit->installEventFilter(this);
}

void CustomDoubleSpinBox::initConnect() {
	connect(
		this,
		qOverload<double>(&QDoubleSpinBox::valueChanged),
		this,
		[this] {
			// Deferred to the next event loop pass, after the spin box has finished its own text
			// and selection changes for this step. Passing this as the context drops the call if
			// the widget is destroyed in between.
			QTimer::singleShot(0, this, [this] {
				_edit->setCursorPosition(editableEnd());
			});
		});
	connect(_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
		if (!_integerMode || !text.contains('.')) {
			return;
		}
		// An integer spin box never shows a fraction: its value, rounded.
		QTimer::singleShot(0, this, [this] {
			// The text is checked again because it may have been rewritten while the call was
			// queued; of several queued calls the later ones then find nothing to do.
			if (!_edit->text().contains('.')) {
				return;
			}
			// Keeps this replacement from emitting textChanged and so from being taken for another
			// edit. The line edit holds the whole text, so the prefix and suffix are put back
			// around the number: 7 with the suffix " px" becomes "7 px".
			const auto blocker = QSignalBlocker(_edit);
			_edit->setText(prefix()
				+ QString::number(qRound64(value()))
				+ suffix());
		});
	});
}

void CustomDoubleSpinBox::setFont(const QFont &font) {
	_edit->setFont(font);
	update();
}

// Hides the base method, which is not virtual: a call through a QDoubleSpinBox pointer changes the
// decimals but leaves _integerMode as it was.
void CustomDoubleSpinBox::setDecimals(int decimals) {
	QDoubleSpinBox::setDecimals(decimals);
	_integerMode = (decimals <= 0);
}

// Positions count from the start of the whole line edit text, prefix included. With the prefix "$"
// and the suffix " px", the text "$12 px" is editable from 1 to 3.
int CustomDoubleSpinBox::editableStart() const {
	return prefix().size();
}

// If the text is shorter than the prefix and suffix together, the end falls back to the start, so
// the range is empty but never reversed.
int CustomDoubleSpinBox::editableEnd() const {
	return std::max(
		int(_edit->text().size() - suffix().size()),
		editableStart());
}

// Needs editableEnd() to be no less than editableStart(). In "$12 px", position 0 becomes 1 and
// position 6 becomes 3.
int CustomDoubleSpinBox::clampEditableCursorPos(int position) const {
	return std::max(std::min(position, editableEnd()), editableStart());
}

// Keeps the button's size. The position lasts until the next resize or show, when
// updateButtonRects() computes both rectangles anew.
void CustomDoubleSpinBox::setUpButtonPos(const QPoint &position) {
	_upRect.setTopLeft(position);
	update();
}

void CustomDoubleSpinBox::setDownButtonPos(const QPoint &position) {
	_downRect.setTopLeft(position);
	update();
}

void CustomDoubleSpinBox::updateButtonRects() {
	const auto &st = st::defaultSpinBoxStyle;
	auto option = QStyleOptionSpinBox();
	initStyleOption(&option);
	_upRect = style()->subControlRect(
		QStyle::CC_SpinBox,
		&option,
		QStyle::SC_SpinBoxUp,
		this);
	_downRect = style()->subControlRect(
		QStyle::CC_SpinBox,
		&option,
		QStyle::SC_SpinBoxDown,
		this);
	// Negative sizes in the style leave the sizes given by the Qt style. Resizing keeps the top
	// left corner, so the right alignment below has to come after it.
	if (st.buttonWidth >= 0 && st.buttonHeight >= 0) {
		_upRect.setSize(QSize(st.buttonWidth, st.buttonHeight));
		_downRect.setSize(QSize(st.buttonWidth, st.buttonHeight));
	}
	if (st.buttonMargin > 0) {
		_upRect.moveLeft(width() - _upRect.width() - st.buttonMargin);
		_downRect.moveLeft(width() - _downRect.width() - st.buttonMargin);
	}
	// Centers the pair vertically as one block, keeping the gap between the buttons. In a height
	// of 36, buttons 12 high at 2 and 18 span 28, so the top becomes 4 and both move down by 2.
	const auto bounding = _upRect.united(_downRect);
	const auto top = (height() - bounding.height()) / 2;
	if (top != _upRect.top()) {
		const auto shift = top - _upRect.top();
		_upRect.translate(0, shift);
		_downRect.translate(0, shift);
	}
	update();
}

// The base paintEvent() is not called, so the frame and the arrows come from here alone; the text
// is painted by the line edit, a child with a transparent background.
void CustomDoubleSpinBox::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	const auto &st = st::defaultSpinBoxStyle;
	auto p = QPainter(this);
	p.save();
	p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	const auto focused = hasFocus() || _edit->hasFocus();
	const auto &bg = !isEnabled()
		? st.bgDisabled
		: (focused || _hovered)
		? st.bgActive
		: st.bg;
	const auto &border = !isEnabled()
		? st.borderFgDisabled
		: (focused || _hovered)
		? st.borderFgActive
		: st.borderFg;
	p.setBrush(bg->b);
	auto pen = QPen(border->c);
	pen.setWidth(st.borderWidth);
	pen.setStyle(Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	p.drawRoundedRect(
		QRectF(0.5, 0.5, width() - 1, height() - 1),
		st.radius,
		st.radius);
	drawCustomButton(&p, _upRect, true);
	drawCustomButton(&p, _downRect, false);
	p.restore();
}

void CustomDoubleSpinBox::drawCustomButton(
		QPainter *p,
		const QRect &rect,
		bool up) {
	// The rectangles are empty until the first resize or show has placed them.
	if (!rect.isValid()) {
		return;
	}
	const auto &st = st::defaultSpinBoxStyle;
	const auto active = up
		? (_upPressed || _upHovered)
		: (_downPressed || _downHovered);
	const auto &bg = !isEnabled()
		? st.buttonBgDisabled
		: active
		? st.buttonBgActive
		: st.buttonBg;
	const auto &arrow = !isEnabled()
		? st.arrowFgDisabled
		: active
		? st.arrowFgActive
		: st.arrowFg;
	p->setPen(Qt::NoPen);
	p->setBrush(bg->b);
	p->drawRoundedRect(rect, st.buttonRadius, st.buttonRadius);

	const auto cx = (rect.left() + rect.right()) / 2;
	const auto cy = (rect.top() + rect.bottom()) / 2;
	// A quarter of the shorter side, used as half the size of the triangle: a button of 16 by 12
	// gives 3, so the arrow spans 6 by 6 around the center.
	const auto h = std::min(rect.width(), rect.height()) * 0.5 * 0.5;
	auto path = QPainterPath();
	path.setFillRule(Qt::OddEvenFill);
	if (up) {
		path.moveTo(cx, cy - h);
		path.lineTo(cx + h, cy + h);
		path.lineTo(cx - h, cy + h);
	} else {
		path.moveTo(cx, cy + h);
		path.lineTo(cx + h, cy - h);
		path.lineTo(cx - h, cy - h);
	}
	path.closeSubpath();
	p->fillPath(path, arrow->b);
}

void CustomDoubleSpinBox::updateHover(const QPoint &point) {
	_hovered = rect().contains(point);
	_upHovered = _upRect.contains(point);
	// Where the rectangles overlap the up button wins, the same preference as in the press
	// handling.
	_downHovered = !_upHovered && _downRect.contains(point);
	setCursor((_upHovered || _downHovered)
		? Qt::PointingHandCursor
		: Qt::ArrowCursor);
	update();
}

bool CustomDoubleSpinBox::event(QEvent *e) {
	if (!isEnabled()) {
		return QDoubleSpinBox::event(e);
	}
	switch (e->type()) {
	case QEvent::FocusIn:
	case QEvent::FocusOut:
		update();
		break;
	case QEvent::HoverEnter:
	case QEvent::HoverLeave:
	case QEvent::HoverMove:
		updateHover(mapFromGlobal(QCursor::pos()));
		break;
	case QEvent::MouseButtonPress:
	// Qt sends a double click in place of the second press, so handling both makes fast clicking
	// step every time.
	case QEvent::MouseButtonDblClick: {
		const auto mouse = static_cast<QMouseEvent*>(e);
		if (mouse->button() != Qt::LeftButton) {
			break;
		}
		const auto position = mouse->pos();
		if (_upRect.contains(position) || _downRect.contains(position)) {
			(_upRect.contains(position) ? _upPressed : _downPressed) = true;
			// The pressed flag must be set before this call, since the first step is made at once
			// and reads it.
			startStepCount();
			update();
			e->accept();
			return true;
		} else if (!_edit->geometry().contains(position)) {
			_edit->setCursorPosition(editableEnd());
			e->ignore();
			return true;
		}
	} break;
	case QEvent::MouseButtonRelease: {
		// Remembered before the flags are cleared, because it decides whether the release belonged
		// to an arrow and is consumed here.
		const auto pressed = _upPressed || _downPressed;
		_upPressed = _downPressed = false;
		stopStepCount();
		update();
		if (pressed) {
			e->accept();
			return true;
		}
	} break;
	default:
		break;
	}
	return QDoubleSpinBox::event(e);
}

void CustomDoubleSpinBox::stepOnce() {
	if (_upPressed) {
		stepUp();
	} else if (_downPressed) {
		stepDown();
	}
}

void CustomDoubleSpinBox::startStepCount() {
	if (!_timer) {
		_timer = new QTimer(this);
		_timer->setSingleShot(true);
		// The timer is single-shot and restarts itself, so the first pause can differ from the
		// later ones and a cleared flag ends the chain. A button held from 0 ms steps at about 0,
		// 500, 650 and 800 ms.
		connect(_timer, &QTimer::timeout, this, [this] {
			// A step emits valueChanged, and a handler of it may delete this widget, so no member
			// is touched afterwards unless the pointer is still set.
			const auto weak = QPointer<CustomDoubleSpinBox>(this);
			stepOnce();
			if (weak && (_upPressed || _downPressed)) {
				_timer->start(kRepeatDelay);
			}
		});
	}
	const auto weak = QPointer<CustomDoubleSpinBox>(this);
	stepOnce();
	if (weak) {
		_timer->start(kFirstDelay);
	}
}

void CustomDoubleSpinBox::stopStepCount() {
	if (_timer) {
		_timer->stop();
	}
}

bool CustomDoubleSpinBox::eventFilter(QObject *watched, QEvent *e) {
	if (watched != _edit) {
		return QDoubleSpinBox::eventFilter(watched, e);
	}
	switch (e->type()) {
	case QEvent::MouseButtonPress:
	case QEvent::MouseButtonDblClick: {
		const auto mouse = static_cast<QMouseEvent*>(e);
		if (mouse->button() != Qt::LeftButton) {
			break;
		}
		const auto position = clampEditableCursorPos(
			_edit->cursorPositionAt(mouse->pos()));
		// The anchor is already clamped, and updateSelectionFromMouse() clamps the other end, so a
		// drag can't reach into the prefix or suffix. Returning true keeps the line edit from
		// placing the caret itself; a double click therefore sets the caret and does not select a
		// word.
		_selecting = true;
		_anchor = position;
		_edit->deselect();
		_edit->setCursorPosition(position);
		e->accept();
		return true;
	}
	case QEvent::MouseMove: {
		const auto mouse = static_cast<QMouseEvent*>(e);
		if (_selecting && (mouse->buttons() & Qt::LeftButton)) {
			updateSelectionFromMouse(mouse->pos());
			return true;
		}
	} break;
	case QEvent::MouseButtonRelease: {
		const auto mouse = static_cast<QMouseEvent*>(e);
		if (_selecting && mouse->button() == Qt::LeftButton) {
			updateSelectionFromMouse(mouse->pos());
			_selecting = false;
			return true;
		}
	} break;
	// The frame's colors depend on the line edit's focus too, so the spin box is repainted; the
	// event itself goes on to the base class.
	case QEvent::FocusIn:
	case QEvent::FocusOut:
		update();
		break;
	default:
		break;
	}
	return QDoubleSpinBox::eventFilter(watched, e);
}

void CustomDoubleSpinBox::updateSelectionFromMouse(const QPoint &point) {
	const auto position = clampEditableCursorPos(
		_edit->cursorPositionAt(point));
	if (position == _anchor) {
		_edit->setCursorPosition(position);
	} else {
		// Starts from the smaller position so the length is positive: dragging from 5 back to 2
		// selects 3 characters from 2.
		_edit->setSelection(
			std::min(_anchor, position),
			std::abs(position - _anchor));
	}
}

void CustomDoubleSpinBox::resizeEvent(QResizeEvent *e) {
	QDoubleSpinBox::resizeEvent(e);
	updateButtonRects();
}

void CustomDoubleSpinBox::showEvent(QShowEvent *e) {
	QDoubleSpinBox::showEvent(e);
	updateButtonRects();
}

} // namespace Ui
