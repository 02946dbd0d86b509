/*
 * Lets the user choose the width of a label: a mode, adaptive or fixed, and a number in
 * millimetres with minus and plus buttons. A width that is typed, stepped or set by a caller
 * passes through LabelWidthEdit, which clamps it and fires it to LabelAdjust, and from there it
 * goes to labelWidthChanged(). A click on a mode button flips _adaptiveFlag, swaps the two buttons
 * and fires the new mode. ToolTip is the bubble over a hovered mode button, placed by the event
 * filter. Showing the widget can also start a timer that opens a guide.
 */
#include "Graphics/widgets/label_adjust.h"

#include "Graphics/widgets/view_services.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/widgets/icon_button.h"

#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QIntValidator>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>

namespace Graphics {
namespace {

constexpr auto kWidthStep = 5;
constexpr auto kGuideInterval = 1500;

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

// A base-10 integer, 0 when the text is not one.
[[nodiscard]] int ReadNumber(const QString &text) {
	auto ok = false;
	const auto result = text.toInt(&ok, 10);
	return ok ? result : 0;
}

} // namespace

LabelWidthEdit::LabelWidthEdit(QWidget *parent)
: RpWidgetBase<QLineEdit>(parent) {
	setFont(st::normalFont);
	Ui::SetStyleSheet(this, "QLineEdit { padding: 0px; background-color: #FFFFFF; }");
	setValidator(new QIntValidator(this));
	setText(QString("%1mm").arg(_value));
}

// Reads the text and not _value, so a number still being typed counts. 100mm gives 100, and a text
// that is no number gives 0.
int LabelWidthEdit::value() const {
	const auto all = text();
	const auto cut = all.indexOf("mm");
	return ReadNumber((cut > 0) ? all.left(cut) : all);
}

// Clamps and shows the number before anything is fired, so a listener that calls value() gets the
// new one. With force the width is fired even when unchanged.
void LabelWidthEdit::setValue(int mm, bool force) {
	const auto clamped = std::clamp(mm, kMinimum, kMaximum);
	setText(QString("%1mm").arg(clamped));
	if (force || clamped != _value) {
		_value = clamped;
		_changes.fire_copy(clamped);
	}
}

rpl::producer<int> LabelWidthEdit::valueChanged() const {
	return _changes.events();
}

void LabelWidthEdit::focusInEvent(QFocusEvent *e) {
	// The validator refuses the unit: it leaves while the number is typed.
	setText(QString::number(value()));
	QLineEdit::focusInEvent(e);
}

// Commits a typed width. A text that is empty or no number counts as 0 before it is clamped.
// Nothing is fired for an unchanged width or while the application quits.
void LabelWidthEdit::focusOutEvent(QFocusEvent *e) {
	QLineEdit::focusOutEvent(e);
	if (Global::isQuitingApp()) {
		return;
	}
	const auto clamped = std::clamp(ReadNumber(text()), kMinimum, kMaximum);
	if (clamped != _value) {
		_value = clamped;
		_changes.fire_copy(clamped);
	}
	setText(QString("%1mm").arg(clamped));
}

ToolTip::ToolTip() : RpWidget(nullptr) {
	setFont(st::normalFont);
	setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
	setAttribute(Qt::WA_ShowWithoutActivating);
	setAttribute(Qt::WA_TranslucentBackground);
	setAttribute(Qt::WA_NoSystemBackground);
	// Lets the pointer through, so that the bubble does not get between it and the button.
	setAttribute(Qt::WA_TransparentForMouseEvents);
	setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu);
	setAttribute(Qt::WA_X11DoNotAcceptFocus);
	setAttribute(Qt::WA_AlwaysShowToolTips);
	setFixedSize(st::labelAdjust.bubbleSize);
}

// Fixes the width to the text, so it has to run before the bubble is placed by its width.
void ToolTip::setToolTip(const QString &text) {
	_text = text;
	setFixedWidth(QFontMetrics(font()).horizontalAdvance(text)
		+ 2 * st::labelAdjust.bubblePadding);
}

QString ToolTip::text() const {
	return _text;
}

void ToolTip::paintEvent(QPaintEvent*) {
	const auto &st = st::labelAdjust;
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	// The body leaves out the height of the arrow: the text is centred in the body, and the arrow
	// points down from the middle of its lower edge.
	const auto body = QRectF(0, 0, width(), height() - st.bubbleArrowHeight);
	const auto c = double(st.bubbleCorner);
	auto path = QPainterPath();
	path.addRoundedRect(body, c / 2., c / 2.);
	const auto middle = body.center().x();
	auto arrow = QPainterPath();
	arrow.moveTo(middle - st.bubbleArrowWidth / 2., body.bottom());
	arrow.lineTo(middle, body.bottom() + st.bubbleArrowHeight);
	arrow.lineTo(middle + st.bubbleArrowWidth / 2., body.bottom());
	arrow.closeSubpath();
	path = path.united(arrow);
	p.fillPath(path, st.bubbleBg->b);
	p.setPen(st.bubbleFg->p);
	p.drawText(body, Qt::AlignCenter, _text);
}

LabelAdjust::LabelAdjust(QWidget *parent)
: RpWidget(parent)
, _layout(new QHBoxLayout())
, _adaptive(new Ui::IconButton(this, st::labelAdjust.adaptiveButton))
, _fixed(new Ui::IconButton(this, st::labelAdjust.fixedButton))
, _minus(new Ui::IconButton(this, st::labelAdjust.minusButton))
, _plus(new Ui::IconButton(this, st::labelAdjust.plusButton))
, _edit(new LabelWidthEdit(this))
, _bubble(std::make_unique<ToolTip>()) {
	setFixedSize(Scaled(165), Scaled(32));
	prepare();
	_adaptive->installEventFilter(this);
	_fixed->installEventFilter(this);
}

LabelAdjust::~LabelAdjust() {
	if (_guideTimer) {
		_guideTimer->stop();
		_guideTimer->deleteLater();
	}
}

// Gives the controls back in fixed mode, each button only while a step its way is still possible.
void LabelAdjust::applyFixedLimits() {
	const auto value = _edit->value();
	_minus->setDisabled(value <= LabelWidthEdit::kMinimum);
	_plus->setDisabled(value >= LabelWidthEdit::kMaximum);
	_edit->setEnabled(true);
}

void LabelAdjust::prepare() {
	// The visible button stands for the mode in force, and a click leaves that mode: the adaptive
	// one switches to fixed. The flag and the buttons are set before the event is fired, so
	// subscribers find the new state.
	_adaptive->assignClickCallback([=, this] {
		_adaptiveFlag = false;
		_fixed->show();
		_adaptive->hide();
		applyFixedLimits();
		_modes.fire(false);
	});
	_fixed->assignClickCallback([=, this] {
		_adaptiveFlag = true;
		_adaptive->show();
		_fixed->hide();
		_minus->setDisabled(true);
		_plus->setDisabled(true);
		_edit->setEnabled(false);
		_modes.fire(true);
	});
	// A step past a limit is clamped by setValue and lands on the limit.
	_minus->assignClickCallback([=, this] {
		_edit->setValue(_edit->value() - kWidthStep, false);
	});
	_plus->assignClickCallback([=, this] {
		_edit->setValue(_edit->value() + kWidthStep, false);
	});
	_edit->valueChanged(
	) | rpl::start_with_next([=, this](int value) {
		// Widths are passed on in adaptive mode too, but only in fixed mode may they enable the
		// buttons.
		_widths.fire_copy(value);
		if (!_adaptiveFlag) {
			_plus->setDisabled(value >= LabelWidthEdit::kMaximum);
			_minus->setDisabled(value <= LabelWidthEdit::kMinimum);
		}
	}, lifetime());
	// Losing the focus is what commits: focusOutEvent clamps the number, reports a change and adds
	// the unit.
	connect(_edit.data(), &QLineEdit::returnPressed, this, [=, this] {
		_edit->clearFocus();
	});

	for (const auto button : {
			_adaptive.data(),
			_fixed.data(),
			_minus.data(),
			_plus.data() }) {
		button->setFixedSize(button->sizeHint());
	}
	setLabelWidthAdaptive(_adaptiveFlag);
	_edit->setFixedHeight(st::labelAdjust.editHeight);
	_edit->setAlignment(Qt::AlignCenter);

	_layout->setContentsMargins(Scaled(12), Scaled(8), Scaled(12), Scaled(8));
	_layout->setSpacing(0);
	_layout->addWidget(_adaptive.data());
	_layout->addWidget(_fixed.data());
	_layout->addSpacing(st::labelAdjust.spacing);
	_layout->addWidget(_minus.data());
	_layout->addSpacing(st::labelAdjust.spacing);
	_layout->addWidget(_edit.data(), 1);
	_layout->addSpacing(st::labelAdjust.spacing);
	_layout->addWidget(_plus.data());
	setLayout(_layout.data());
}

bool LabelAdjust::labelWidthAdaptive() const {
	return _adaptiveFlag;
}

// Brings the controls to the same state as a click does, but fires no mode change.
void LabelAdjust::setLabelWidthAdaptive(bool adaptive) {
	_adaptiveFlag = adaptive;
	_adaptive->setVisible(adaptive);
	_fixed->setVisible(!adaptive);
	if (adaptive) {
		_minus->setDisabled(true);
		_plus->setDisabled(true);
		_edit->setEnabled(false);
	} else {
		applyFixedLimits();
	}
}

void LabelAdjust::setLabelWidth(int mm, bool force) {
	_edit->setValue(mm, force);
}

rpl::producer<int> LabelAdjust::labelWidthChanged() const {
	return _widths.events();
}

rpl::producer<bool> LabelAdjust::labelWidthAdaptiveChanged() const {
	return _modes.events();
}

Ui::IconButton *LabelAdjust::adaptiveButton() const {
	return _adaptive.data();
}

Ui::IconButton *LabelAdjust::fixedButton() const {
	return _fixed.data();
}

Ui::IconButton *LabelAdjust::minusButton() const {
	return _minus.data();
}

Ui::IconButton *LabelAdjust::plusButton() const {
	return _plus.data();
}

LabelWidthEdit *LabelAdjust::edit() const {
	return _edit.data();
}

ToolTip *LabelAdjust::bubble() const {
	return _bubble.get();
}

void LabelAdjust::paintEvent(QPaintEvent*) {
	auto p = QPainter(this);
	p.fillRect(rect(), Qt::white);
}

void LabelAdjust::showEvent(QShowEvent *e) {
	RpWidget::showEvent(e);
	startGuide();
}

// Goes on only from a guide state of 0; a yes from hasRecentlyUsed sets it to 2, so later shows
// stop at that check. The timer is created once, and even when stopped it keeps a second one from
// being made.
void LabelAdjust::startGuide() {
	if (!Core::IsAppLaunched()) {
		return;
	}
	auto &settings = Core::App().settings();
	if (settings.labelGuideState() != 0) {
		return;
	}
	const auto &services = InstalledViewServices();
	if (services.hasRecentlyUsed && services.hasRecentlyUsed()) {
		settings.setLabelGuideState(2);
		return;
	} else if (_guideTimer) {
		return;
	}
	_guideTimer = new QTimer(this);
	_guideTimer->setInterval(kGuideInterval);
	connect(_guideTimer, &QTimer::timeout, this, [=, this] {
		const auto &services = InstalledViewServices();
		// While a guide is on show or this widget is hidden the timer runs on and asks again 1500
		// ms later.
		const auto showing = services.guideShowing && services.guideShowing();
		if (showing || !isVisible()) {
			return;
		}
		_guideTimer->stop();
		if (services.showContinueLabelGuide) {
			services.showContinueLabelGuide(_adaptiveFlag
				? static_cast<QWidget*>(_adaptive.data())
				: static_cast<QWidget*>(_fixed.data()), QString());
		}
	});
	_guideTimer->start();
}

void LabelAdjust::hideEvent(QHideEvent *e) {
	RpWidget::hideEvent(e);
	const auto &services = InstalledViewServices();
	// The services are optional, so each is checked before its call.
	if (services.guideShowing && services.guideShowing() && services.closeGuide) {
		services.closeGuide();
	}
}

bool LabelAdjust::eventFilter(QObject *object, QEvent *e) {
	const auto button = (object == _adaptive.data())
		? _adaptive.data()
		: (object == _fixed.data())
		? _fixed.data()
		: nullptr;
	if (!button) {
		return RpWidget::eventFilter(object, e);
	}
	// _bubbleShown keeps an open bubble from being set up again; the next Enter counts once a
	// Leave has hidden it.
	if (e->type() == QEvent::Enter && button->isVisible() && !_bubbleShown) {
		_bubble->setToolTip(Lang::details::Current(button == _adaptive.data()
			? lng_label_width_lock
			: lng_label_width_unlock));
		// The arrow points at the top middle of the button: with that point at x 500 and a bubble
		// 80 wide, its left edge is at 460.
		const auto top = button->mapToGlobal(QPoint(button->width() / 2, 0));
		_bubble->move(top.x() - _bubble->width() / 2, top.y() - _bubble->height());
		_bubble->show();
		_bubbleShown = true;
		if (button == _adaptive.data()) {
			return true;
		}
	} else if (e->type() == QEvent::Leave && _bubbleShown) {
		_bubble->hide();
		_bubbleShown = false;
	}
	return RpWidget::eventFilter(object, e);
}

} // namespace Graphics
