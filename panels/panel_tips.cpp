/*
 * Builds two hint widgets from translated texts and style values: a fixed picture hint and a hint
 * with a running clock. Both create their children in the constructor and arrange them in
 * initUI(). The clock's timer depends on two conditions, the real-time switch and the widget's
 * visibility. The switch and the show event go through syncTimer(), which compares both conditions
 * with the timer's state, while hiding stops the timer directly. Each tick only refreshes the
 * clock text.
 */
#include "panels/panel_tips.h"

#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "styles/style_RightBar.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace RightBar {
namespace {

// For sizes written here as plain numbers; the values read from the styles are used as they are.
[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

} // namespace

// The picture box has to exist before the picture and the two captions, which take it as their
// parent. Members are initialised in the order of their declaration, so the order in the class
// must keep it ahead of them.
TextHighlightTips::TextHighlightTips(QWidget *parent)
: RpWidget(parent)
, _title(new Ui::Label(this,
	Lang::details::Current(lng_text_highlight_tip_title),
	st::textHighlightTipsStyle.titleLabel))
, _pictureBox(new QWidget(this))
, _picture(new Ui::PlainLabel(_pictureBox.data()))
, _before(new Ui::Label(_pictureBox.data(),
	Lang::details::Current(lng_text_highlight_tip_content3),
	st::textHighlightTipsStyle.normalLabel))
, _after(new Ui::Label(_pictureBox.data(),
	Lang::details::Current(lng_text_highlight_tip_content4),
	st::textHighlightTipsStyle.invertedLabel))
, _warning(new Ui::PlainLabel(this)) {
	initUI();
}

TextHighlightTips::~TextHighlightTips() = default;

QString TextHighlightTips::warningText() const {
	return _warning->text();
}

void TextHighlightTips::initUI() {
	const auto &st = st::textHighlightTipsStyle;
	resize(st.size);

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(Scaled(16), 0, Scaled(16), 0);
	layout->setSpacing(0);
	layout->addSpacing(st.topSkip);
	layout->addWidget(_title.data(), 0, Qt::AlignHCenter);
	layout->addSpacing(st.sampleSkip);
	layout->addWidget(_pictureBox.data(), 0, Qt::AlignHCenter);

	_pictureBox->setFixedSize(st.sampleSize);
	Ui::SetStyleSheet(_pictureBox, QString("background:%1;border-radius:%2;")
		.arg(st::comboBoxBgDisabledColor->c.name())
		.arg(8));
	const auto inner = new QVBoxLayout(_pictureBox.data());
	inner->setContentsMargins(0, 0, 0, 0);
	inner->setSpacing(0);
	inner->addSpacing(st.sampleInnerSkip);
	_picture->setFixedSize(st.sampleImageSize);
	// The pixmap is stretched to the fixed size set above, whatever size the source image has.
	_picture->setScaledContents(true);
	_picture->setPixmap(QPixmap::fromImage(st.sampleImage.ensureImage()));
	inner->addWidget(_picture.data(), 0, Qt::AlignHCenter);
	inner->addSpacing(st.sampleImageSkip);
	const auto row = new QHBoxLayout();
	row->setContentsMargins(0, 0, 0, 0);
	row->setSpacing(0);
	row->addSpacing(st.captionSkip);
	row->addWidget(_before.data(), 0, Qt::AlignHCenter);
	row->addSpacing(st.captionSpacing);
	row->addWidget(_after.data());
	inner->addLayout(row);
	inner->addStretch();

	layout->addSpacing(st.sampleSpacing);
	_warning->setFixedSize(Scaled(316), Scaled(32));
	_warning->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_warning->setWordWrap(true);
	const auto font = QFont(st.noteLabel.font->font);
	// The markers %2 and %3 occur twice, so both runs share one size and family and differ only in
	// colour (%1 and %5) and text (%4 and %6). The arg() calls fill the lowest marker left, so
	// their order must follow the numbers.
	_warning->setText(QString(
		"<font color='%1' size='%2px' face='%3'>%4</font>"
		"<font color='%5' size='%2px' face='%3'>%6</font>")
		.arg(st::comboBoxFontDisabledColor->c.name())
		.arg(font.pointSize())
		.arg(_before->font().family())
		.arg(Lang::details::Current(lng_text_highlight_tip_content1))
		.arg(st::comboBoxFontColor->c.name())
		.arg(Lang::details::Current(lng_text_highlight_tip_content2)));
	layout->addWidget(_warning.data());
	layout->addStretch();
}

TimeRealTimeTips::TimeRealTimeTips(QWidget *parent)
: RpWidget(parent)
, _title(new Ui::Label(this,
	Lang::details::Current(lng_msg_1_9_0_36),
	st::timeRealTimeTipsStyle.titleLabel))
, _text(new Ui::Label(this,
	Lang::details::Current(lng_msg_1_9_0_38),
	st::timeRealTimeTipsStyle.textLabel))
, _clock(new Ui::Label(this, QString(), st::timeRealTimeTipsStyle.sampleLabel))
, _timer(new QTimer(this)) {
	initUI();
	// Ten ticks a second let the shown second change at most about 100 ms late; with a one-second
	// interval the delay could reach almost a full second.
	_timer->setInterval(100);
	_timer->setTimerType(Qt::PreciseTimer);
	// Passing this as the context ends the connection together with the widget.
	QObject::connect(_timer.data(), &QTimer::timeout, this, [=, this] {
		updateRealTime();
	});
}

// The timer is a child of the widget and is deleted by QObject, so it is only stopped here; the
// guarded pointer covers a timer that is already gone.
TimeRealTimeTips::~TimeRealTimeTips() {
	if (_timer) {
		_timer->stop();
	}
}

void TimeRealTimeTips::initUI() {
	const auto &st = st::timeRealTimeTipsStyle;
	resize(st.size);
	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(Scaled(14), 0, Scaled(14), 0);
	layout->setSpacing(0);
	layout->addSpacing(st.topSkip);
	layout->addWidget(_title.data(), 0, Qt::AlignHCenter);
	layout->addSpacing(st.textSkip);
	layout->addWidget(_text.data(), 0, Qt::AlignHCenter);
	layout->addSpacing(st.sampleSkip);
	layout->addWidget(_clock.data(), 0, Qt::AlignHCenter);
	layout->addStretch();
}

// Switching off refreshes the clock once more, so it rests at the moment of the switch. Switching
// on needs no refresh here, as syncTimer() does it when the hint is visible.
void TimeRealTimeTips::setRealTimeEnabled(bool on) {
	if (_realTime == on) {
		return;
	}
	_realTime = on;
	if (!on) {
		updateRealTime();
	}
	syncTimer();
}

void TimeRealTimeTips::updateRealTime() {
	const auto text = QDateTime::currentDateTime().toString(
		QStringLiteral("yyyy-MM-dd HH:mm:ss"));
	// About nine ticks in ten produce the same text, and skipping them spares the label needless
	// updates.
	if (_clock->text() != text) {
		_clock->setText(text);
	}
}

// May be called at any time and repeatedly. A running timer is left alone, because start() would
// restart its interval. If real time is on but the hint is hidden, the timer stops and the next
// show event starts it again.
void TimeRealTimeTips::syncTimer() {
	if (!_timer) {
		return;
	}
	if (_realTime && isVisible()) {
		updateRealTime();
		if (!_timer->isActive()) {
			_timer->start();
		}
	} else if (_timer->isActive()) {
		_timer->stop();
	}
}

QString TimeRealTimeTips::clockText() const {
	return _clock->text();
}

bool TimeRealTimeTips::isTicking() const {
	return _timer && _timer->isActive();
}

void TimeRealTimeTips::showEvent(QShowEvent *e) {
	RpWidget::showEvent(e);
	// Refreshes even with real time off, when syncTimer() would not, so the hint never opens with
	// an empty or old time.
	updateRealTime();
	syncTimer();
}

void TimeRealTimeTips::hideEvent(QHideEvent *e) {
	if (_timer) {
		// Stops directly instead of through syncTimer(): when the window is minimised, Qt sends a
		// hide event while isVisible() stays true, and syncTimer() would keep the timer running.
		_timer->stop();
	}
	RpWidget::hideEvent(e);
}

} // namespace RightBar
