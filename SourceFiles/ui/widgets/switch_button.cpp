/*
 * Draws and drives two controls: a capsule switch with a sliding knob, and a frame that lays out
 * caller-supplied push buttons as exclusive segments. In the switch a state change sets the knob
 * target; a release lets a 30 ms timer walk the knob there, while a change from code jumps at
 * once. Painting reads the state and the knob position, and the pen must be set up before the
 * track is measured. The segmented control leaves exclusivity to a QButtonGroup whose ids are the
 * positions in the list, and turns its toggles into one signal for each new selection.
 */
#include "ui/widgets/switch_button.h"

#include "base/assertion.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace Ui {

SwitchButton::SwitchButton(QWidget *parent, const style::SwitchButton &st)
: AbstractButton(parent)
, _timer(new QTimer(this))
, _st(st)
, _penWidth(style::ConvertScale(1.2, style::Scale())) {
	_timer->setInterval(30);
	connect(_timer, SIGNAL(timeout()), this, SLOT(updateValue()));
	resize(_st.width, _st.height);
}

double SwitchButton::knobEnd() const {
	// The far end of the knob's range, with 0 as the near end. A 40 by 20 switch with a pen of 1.2
	// gives 20 - 0.6 = 19.4; drawSlider() rescales this to the real track.
	return (width() - height()) - 0.5 * _penWidth;
}

void SwitchButton::setChecked(bool on) {
	// The base flag is written even when _on already matches, because mouseReleaseEvent() itself
	// writes only _on and the two can differ.
	AbstractButton::setChecked(on);
	if (_on == on) {
		return;
	}
	_on = on;
	// Position and target change together, so the knob jumps. If a slide is still running, its
	// next tick finds nothing to cover and stops the timer.
	_knobPosition = _knobTarget = _on ? knobEnd() : 0.;
	update();
	if (!signalsBlocked()) {
		_status.fire_copy(_on);
	}
}

void SwitchButton::mouseReleaseEvent(QMouseEvent *e) {
	// The point is read before the base handler runs; the checks below come after it and so see
	// whatever state that call leaves.
	const auto local = e->pos();
	AbstractButton::mouseReleaseEvent(e);
	// Disabled switches and releases outside the switch don't toggle.
	if (isDisabled() || !isEnabled() || !rect().contains(local)) {
		return;
	}
	_on = !_on;
	// A tenth of the width per tick. At width 40 the step is 4, so the way to 19.4 takes five
	// ticks, ending at 20, and a sixth that snaps to 19.4 and stops the timer.
	_knobStep = width() / 10.;
	_knobTarget = _on ? knobEnd() : 0.;
	_timer->start();
	if (!signalsBlocked()) {
		_status.fire_copy(_on);
	}
}

// The direction comes from _on, not from the sign of the remaining distance, so a second release
// in mid-slide simply turns the knob round from where it is.
void SwitchButton::updateValue() {
	if (_on && _knobPosition < _knobTarget) {
		_knobPosition += _knobStep;
	} else if (!_on && _knobPosition > _knobTarget) {
		_knobPosition -= _knobStep;
	} else {
		// Reached once the target is met or passed; it removes the overshoot of the last step.
		_knobPosition = _knobTarget;
		_timer->stop();
	}
	update();
}

void SwitchButton::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	drawBackground(p);
	drawSlider(p);
}

// Chooses the outline for the current state. A style without a border gives NoPen, which
// trackRect() later reads from the painter to decide on the inset.
void SwitchButton::setupPen(QPainter &p) const {
	const auto &border = _on ? _st.borderFgOn : _st.borderFg;
	if (border) {
		p.setPen(QPen(
			border->c,
			_penWidth,
			Qt::SolidLine,
			Qt::RoundCap,
			Qt::RoundJoin));
	} else {
		p.setPen(Qt::NoPen);
	}
	p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

QRectF SwitchButton::trackRect(const QPainter &p) const {
	// Inside by half the pen, so that the outline is not cut at the edges.
	const auto inset = (p.pen().style() == Qt::NoPen) ? 0. : (_penWidth / 2.);
	return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

void SwitchButton::drawBackground(QPainter &p) {
	p.save();
	setupPen(p);
	const auto &bg = _on ? _st.bgOn : isOver() ? _st.bgHover : _st.bg;
	// The checked colour wins over the hover colour, so hovering changes nothing while the switch
	// is on.
	p.setBrush(bg->b);
	// One rounded outline: round ends joined by straight sides.
	const auto track = trackRect(p);
	const auto radius = std::min(track.width(), track.height()) / 2.;
	p.drawRoundedRect(track, radius, radius);
	p.restore();
}

void SwitchButton::drawSlider(QPainter &p) {
	p.save();
	setupPen(p);
	const auto &knob = _on
		? _st.knobOn
		: isOver()
		? _st.knobHover
		: _st.knob;
	p.setBrush(knob->b);
	const auto track = trackRect(p);
	const auto m = qreal(_st.knobInset);
	// The knob is a circle as high as the track less the inset on both sides: a track height of
	// 18.8 and an inset of 2 give 14.8.
	const auto size = std::min(track.width(), track.height()) - 2 * m;
	// The knob travels over the track's straight part only.
	const auto travel = track.width() - track.height();
	const auto end = knobEnd();
	// Maps 0..knobEnd() onto 0..travel. With the numbers 40, 20 and 1.2, position 19.4 becomes
	// 19.4 * 20 / 19.4 = 20. The clamp hides the overshoot of the last animation step, and a
	// switch no wider than it is high keeps its knob at 0 instead of dividing by zero.
	const auto shift = (end > 0.)
		? std::clamp(_knobPosition, 0., end) * travel / end
		: 0.;
	p.drawEllipse(QRectF(track.x() + m + shift, track.y() + m, size, size));
	p.restore();
}

SwitchTextButton::SwitchTextButton(
	QWidget *parent,
	const style::SwitchTextButton &st)
: QWidget(parent)
, _st(st)
, _group(new QButtonGroup(this))
, _font(_st.font->font) {
	resize(_st.width, _st.height);
	setCursor(Qt::PointingHandCursor);
	_group->setExclusive(true);
	connect(
		_group,
		&QButtonGroup::idToggled,
		this,
		&SwitchTextButton::onToggled);
}

void SwitchTextButton::addButtons(QList<QPushButton*> buttons) {
	_buttons = std::move(buttons);
	initButtons();
	update();
}

void SwitchTextButton::initButtons() {
	// An empty list must leave here: the width is divided by the count below, and front() needs a
	// button.
	if (_buttons.isEmpty()) {
		return;
	}
	const auto count = int(_buttons.size());
	// Integer division: a width of 202 with three buttons gives 66 each and leaves 2 pixels free
	// at the right.
	const auto size = QSize((width() - 2) / count, height() - 2);
	// All seven values go through one arg() call, so the markers are replaced by number in a
	// single pass and may stand in any order in the text.
	const auto sheet = QString(
		"QPushButton#SwitchButton {   font-size: %6px;   font-family: %7;"
		"   font-weight: 500;   border: none;   background: %1;"
		"   color: %2;   border-radius: %3;}"
		"QPushButton#SwitchButton:checked {   background: %4;"
		"   color: %5;}"
	).arg(
		_st.buttonBg->c.name(),
		_st.buttonFg->c.name(),
		QString::number(_st.buttonRadius),
		_st.buttonBgChecked->c.name(),
		_st.buttonFgChecked->c.name(),
		QString::number(_font.pixelSize()),
		_font.family());
	for (auto i = 0; i != count; ++i) {
		const auto button = _buttons[i];
		// The name must match the #SwitchButton selector of the sheet, or none of its rules apply.
		button->setObjectName("SwitchButton");
		button->move(_st.borderWidth + i * size.width(), _st.borderWidth);
		button->resize(size);
		button->setCheckable(true);
		Ui::SetStyleSheet(button, sheet);
		button->setParent(this);
		// The id is the list position, and it is the value that checkedButtonChanged() later
		// carries.
		_group->addButton(button, i);
	}
	// On the first fill this selects id 0, which _currentIndex already holds, so no signal is
	// sent.
	_group->buttons().front()->setChecked(true);
}

void SwitchTextButton::setCheckedButtonIndex(int index) {
	Expects(index >= 0 && index < _buttons.size());

	_buttons[index]->setChecked(true);
}

void SwitchTextButton::setCheckButtonText(int index, const QString &text) {
	Expects(index >= 0 && index < _buttons.size());

	_buttons[index]->setText(text);
}

void SwitchTextButton::removeButton(int index) {
	if (index >= 0 && index < _buttons.size()) {
		_buttons.removeAt(index);
	}
}

void SwitchTextButton::onToggled(int id, bool checked) {
	// An exclusive group reports two toggles per change, the old button going off and the new one
	// going on; only the second counts.
	if (!checked || id == _currentIndex) {
		return;
	}
	// Stored even while signals are blocked, so a silent change is not announced later.
	_currentIndex = id;
	if (!signalsBlocked()) {
		Q_EMIT checkedButtonChanged(id);
	}
}

void SwitchTextButton::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setBrush(_st.frameBg->b);
	p.setPen(QPen(
		_st.borderFg->c,
		_st.borderWidth,
		Qt::SolidLine,
		Qt::SquareCap,
		Qt::BevelJoin));
	// The half-pixel offset puts the centre of a one-pixel line on pixel centres, which keeps the
	// straight sides sharp.
	p.drawRoundedRect(
		QRectF(0.5, 0.5, width() - 1, height() - 1),
		_st.frameRadius,
		_st.frameRadius);
}

} // namespace Ui
