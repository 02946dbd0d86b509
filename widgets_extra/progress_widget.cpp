/*
 * Shows how far some work has come, as a painted ring or bar with text labels, or as a waiting
 * animation when the total is unknown. initProgress sets the mode and the labels wanted,
 * startProgress resets the count and shows the widget, setProgress takes new counts, and
 * stopProgress hides it. Labels and painting both work from _current and _total. The ring or bar
 * is painted in a box of the style's size at the top, centered horizontally, however large the
 * widget is.
 */
#include "widgets_extra/progress_widget.h"

#include "ui/plain_text.h"
#include "ui/widgets/labels_simple.h"
#include "ui/widgets/plain_label.h"
#include "widgets_extra/extra_texts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMovie>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

namespace Ui {
namespace {

void Colorize(Ui::PlainLabel *label, const style::internal::Color &color) {
	auto palette = label->palette();
	palette.setColor(QPalette::WindowText, color->c);
	label->setPalette(palette);
}

} // namespace

ProgressWidget::ProgressWidget(QWidget *parent, const style::ProgressBar &st)
: QWidget(parent)
, _st(st)
, _caption(new Ui::PlainLabel(ExtraTexts().text(ExtraText::ProgressIntro), this))
, _count(new Ui::PlainLabel(this))
, _percentage(new Ui::PlainLabel(this))
, _waiting(new ProgressGifLabel(this))
, _movie(new QMovie(":/Create/waiting.gif", QByteArray(), this)) {
	_caption->setFont(_st.messageFont->font);
	_count->setFont(_st.countFont->font);
	_percentage->setFont(_st.percentFont->font);
	Colorize(_caption, _st.messageFg);
	Colorize(_count, _st.countFg);
	Colorize(_percentage, _st.percentFg);
	// Fonts and texts come before adjustSize, because the spacers below are computed from the
	// percentage label's final size.
	refreshTexts();
	_caption->adjustSize();
	_count->adjustSize();
	_percentage->adjustSize();

	const auto layout = new QVBoxLayout(this);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	const auto spacer = [&](int width, int height) {
		layout->addSpacerItem(new QSpacerItem(
			width,
			height,
			QSizePolicy::Minimum,
			QSizePolicy::Expanding));
	};
	// With a style height of 100 and a label 20 high, half is 40. At the layout's minimum height
	// the percentage is then centered at 50, the middle of the ring, and the caption starts
	// messageSkip below the box.
	const auto half = (_st.height - _percentage->height()) / 2;
	spacer(_st.width, half);
	layout->addWidget(_percentage, 0, Qt::AlignCenter);
	spacer(_st.width, half + _st.messageSkip);
	layout->addWidget(_caption, 0, Qt::AlignCenter);
	spacer(_percentage->width(), _st.countSkip);
	layout->addWidget(_count, 0, Qt::AlignCenter);

	_waiting->setFixedSize(_st.width, _st.height);
	// Mouse events fall through the animation to this widget, where event() can swallow them.
	_waiting->setAttribute(Qt::WA_TransparentForMouseEvents);
	Ui::SetStyleSheet(_waiting, "background: transparent; border: none;");
	_movie->setScaledSize(QSize(_st.width, _st.height));
	_waiting->setMovie(_movie);
	_waiting->hide();
	_waiting->raise();
	disconnect(_waiting, nullptr, this, nullptr);
	// Tied to the label's visibility, the movie does not run on while nobody sees it.
	connect(_waiting, &ProgressGifLabel::shownEvent, this, [this] {
		_movie->start();
	});
	connect(_waiting, &ProgressGifLabel::hiddenEvent, this, [this] {
		_movie->stop();
	});
	// An explicit hide also keeps the widget from appearing along with its parent; it waits for
	// startProgress.
	hide();
}

// The labels, the waiting label and the movie are children.
ProgressWidget::~ProgressWidget() = default;

Ui::PlainLabel *ProgressWidget::captionLabel() const {
	return _caption;
}

Ui::PlainLabel *ProgressWidget::countLabel() const {
	return _count;
}

Ui::PlainLabel *ProgressWidget::percentageLabel() const {
	return _percentage;
}

ProgressGifLabel *ProgressWidget::waitingLabel() const {
	return _waiting;
}

QMovie *ProgressWidget::movie() const {
	return _movie;
}

// 2 of 3 gives 66.67, shown as 67. The result is not capped: 5 of 4 gives 125. A total of zero or
// less gives 0.
int ProgressWidget::Percentage(int current, int total) {
	// In floating point: byte counts above 2 GiB / 100 stay exact enough.
	return (total > 0)
		? int(std::lround(double(current) * 100. / double(total)))
		: 0;
}

int ProgressWidget::ArcSpan(int current, int total) {
	// 1 of 4 gives -90 * 16 = -1440, a quarter turn.
	return (total > 0)
		? int(double(current) * -360. / double(total) * 16.)
		: 0;
}

void ProgressWidget::refreshTexts() {
	_count->setText(tr("%1/%2").arg(_current).arg(_total));
	// The second percent sign has no digit after it, so arg leaves it in the text: 67 becomes
	// "67%".
	_percentage->setText(tr("%1%").arg(Percentage(_current, _total)));
}

void ProgressWidget::refreshLabels() {
	if (_total > 0) {
		refreshTexts();
		_count->setVisible(_showCount);
		_caption->setVisible(_showCaption);
		_percentage->setVisible(_showPercentage);
	} else {
		_count->hide();
		_caption->hide();
		_percentage->hide();
	}
}

void ProgressWidget::resizeToTarget() {
	if (_coverParent && parentWidget()) {
		resize(parentWidget()->size());
	} else {
		resize(_st.width, _st.height);
	}
}

void ProgressWidget::initProgress(
		int total,
		ProgressStyle style,
		bool showCaption,
		bool showPercentage,
		bool showCount,
		bool coverParent) {
	_total = total;
	_style = style;
	_showCaption = showCaption;
	_showPercentage = showPercentage;
	_showCount = showCount;
	_coverParent = coverParent;
	// _current keeps its old count and the waiting label its old visibility until the next
	// setProgress or startProgress.
	_indeterminate = (total <= 0);
	refreshLabels();
	resizeToTarget();
	if (isVisible()) {
		update();
	}
}

void ProgressWidget::setProgress(int current) {
	_current = current;
	refreshLabels();
	_waiting->setVisible(_indeterminate);
	update();
}

void ProgressWidget::startProgress() {
	// The parent may have changed size since initProgress, so the size is taken afresh before
	// showing.
	resizeToTarget();
	setProgress(0);
	raise();
	show();
}

void ProgressWidget::stopProgress() {
	hide();
}

void ProgressWidget::setMaskLayer(int radius) {
	// Only the flag and radius change here; the widget takes its parent's size at the next resize
	// or start.
	_coverParent = true;
	_maskRadius = radius;
	update();
}

void ProgressWidget::setMaskColor(const QColor &color) {
	_maskColor = color;
	update();
}

void ProgressWidget::setInputBlocking(bool blocking) {
	_inputBlocking = blocking;
	// Keys reach only the widget with focus, so blocking makes this one able to take it. Nothing
	// here grabs the focus.
	setFocusPolicy(blocking ? Qt::StrongFocus : Qt::NoFocus);
}

void ProgressWidget::setLoadingVisible(bool visible) {
	_waiting->setVisible(visible);
	if (visible) {
		// While this widget is hidden the label gets no show event, so the movie is started
		// directly. The next setProgress sets the label's visibility again from _indeterminate.
		_movie->start();
	} else {
		_movie->stop();
	}
}

void ProgressWidget::setCaption(const QString &text) {
	_caption->setText(text);
	_caption->adjustSize();
}

bool ProgressWidget::event(QEvent *e) {
	if (_inputBlocking) {
		switch (e->type()) {
		case QEvent::MouseButtonPress:
		case QEvent::MouseButtonRelease:
		case QEvent::MouseButtonDblClick:
		case QEvent::MouseMove:
		case QEvent::KeyPress:
		case QEvent::KeyRelease:
		case QEvent::Wheel:
		// Accepting this keeps the key from triggering a shortcut; it then arrives as a key press,
		// which is swallowed too.
		case QEvent::ShortcutOverride:
		case QEvent::ContextMenu:
			// Accepted, so that it does not travel on to the parent.
			e->accept();
			return true;
		default:
			break;
		}
	}
	return QWidget::event(e);
}

void ProgressWidget::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setBrush(Qt::NoBrush);
	if (_coverParent) {
		p.setPen(Qt::NoPen);
		p.setBrush(_maskColor);
		p.drawRoundedRect(
			QRect(0, 0, width(), height()),
			_maskRadius,
			_maskRadius,
			Qt::AbsoluteSize);
		p.setBrush(Qt::NoBrush);
	}
	// Only the mask is painted in this mode, since the waiting label draws the animation.
	if (_indeterminate) {
		return;
	}
	const auto W = _st.width;
	const auto H = _st.height;
	const auto x0 = (width() - W) / 2;
	const auto frame = _st.innerInset;
	// With a widget 300 wide, a 100 by 100 box and an inset of 6, x0 is 100, the track is 88 by 88
	// at (106, 6), and the center is (150, 50).
	const auto track = QRect(x0 + frame, frame, W - 2 * frame, H - 2 * frame);
	const auto cx = track.left() + track.width() / 2;
	const auto cy = frame + track.height() / 2;
	const auto pen = [](QColor color, int width, Qt::PenCapStyle cap) {
		auto result = QPen(color);
		result.setWidth(width);
		result.setStyle(Qt::SolidLine);
		result.setCapStyle(cap);
		result.setJoinStyle(Qt::RoundJoin);
		return result;
	};
	const auto alpha = [](QColor color, int alpha) {
		color.setAlpha(alpha);
		return color;
	};
	if (_style != ProgressStyle::Bar) {
		// A pen is centered on its path. In the same example outer is 47, so the 6 pixel rim
		// covers radii 44 to 50. With a line width of 8, inner is 40 and the track covers 36 to
		// 44, just inside the rim.
		const auto outer = (std::min(W, H) - frame) / 2;
		const auto inner = (std::min(track.width(), track.height())
			- _st.lineWidth) / 2;
		p.setPen(pen(_st.innerBg->c, frame, Qt::RoundCap));
		p.drawEllipse(QRect(cx - outer, cy - outer, 2 * outer, 2 * outer));
		const auto circle = QRect(cx - inner, cy - inner, 2 * inner, 2 * inner);
		p.setPen(pen(
			alpha(_st.trackFg->c, _st.trackAlpha),
			_st.lineWidth,
			Qt::RoundCap));
		p.drawEllipse(circle);
		p.setPen(pen(
			alpha(_st.arcFg->c, _st.arcAlpha),
			_st.lineWidth,
			Qt::RoundCap));
		// Qt counts angles from three o'clock in sixteenths of a degree, so 90 * 16 starts the arc
		// at the top.
		p.drawArc(circle, 90 * 16, ArcSpan(_current, _total));
		return;
	}
	// For the bar, extraSkip serves as the corner radius.
	const auto radius = _st.extraSkip;
	const auto rounded = [&](const QRect &rect) {
		if (radius > 0) {
			p.drawRoundedRect(rect, radius, radius);
		} else {
			p.drawRect(rect);
		}
	};
	p.setPen(pen(_st.innerBg->c, frame, Qt::SquareCap));
	rounded(QRect(x0, 0, W, H));
	p.setPen(Qt::NoPen);
	p.setBrush(alpha(_st.trackFg->c, _st.trackAlpha));
	rounded(track);
	if (_total > 0 && _current > 0) {
		// Capped at the full track, unlike the percentage text: on a track of 88, 1 of 4 fills 22
		// pixels and 5 of 4 fills 88.
		const auto done = int(double(track.width())
			* std::min(double(_current) / double(_total), 1.));
		p.setBrush(alpha(_st.arcFg->c, _st.arcAlpha));
		rounded(QRect(track.x(), track.y(), done, track.height()));
	}
}

void ProgressWidget::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// While covering, a different size is put back to the parent's. The nested resize arrives with
	// equal sizes, which ends the recursion. A resize of the parent alone does not call this.
	if (_coverParent && parentWidget() && size() != parentWidget()->size()) {
		resize(parentWidget()->size());
	}
	// The animation is centered in the whole widget, while the ring and bar stay at the top.
	_waiting->move(
		(width() - _waiting->width()) / 2,
		(height() - _waiting->height()) / 2);
}

void ProgressWidget::showEvent(QShowEvent *e) {
	const auto metrics = QFontMetrics(_caption->font());
	const auto text = _caption->text();
	if (metrics.horizontalAdvance(text) > width()) {
		// The shortened text replaces the caption in the label, so a later, wider show does not
		// bring the full text back; setCaption does.
		_caption->setText(metrics.elidedText(text, Qt::ElideRight, width()));
	}
	QWidget::showEvent(e);
}

} // namespace Ui
