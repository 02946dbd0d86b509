/*
 * Dims the parent and plays a centred animation while work runs, optionally swallowing mouse and
 * key input. startProgress and stopProgress show and hide the overlay together with the movie, so
 * it does not run unseen. Blocking is off until setInputBlocking turns it on, and that has to come
 * before startProgress for the overlay to take the focus.
 */
#include "dialogs/progress_overlay.h"

#include "styles/style_widgets.h"
#include "ui/painter.h"

#include <QtGui/QMovie>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>

namespace Dialog {
namespace {

const auto kMaskColor = QColor(0, 0, 0, 128);

} // namespace

ProgressOverlay::ProgressOverlay(
	QWidget *parent,
	const style::ProgressBar &st)
: QWidget(parent)
, _st(st) {
	_waiting = new QLabel(this);
	_movie = new QMovie(
		QStringLiteral(":/Create/waiting.gif"),
		QByteArray(),
		this);
	_waiting->setFixedSize(_st.width, _st.height);
	_waiting->setAlignment(Qt::AlignCenter);
	_movie->setScaledSize(_waiting->size());
	_waiting->setMovie(_movie);
	hide();
}

void ProgressOverlay::setMaskLayer(int radius) {
	_radius = radius;
	update();
}

void ProgressOverlay::setInputBlocking(bool blocking) {
	_inputBlocking = blocking;
	setFocusPolicy(blocking ? Qt::StrongFocus : Qt::NoFocus);
}

void ProgressOverlay::startProgress() {
	// The parent's size is read at every start, so a resize while the overlay was hidden is made
	// up for.
	coverParent();
	raise();
	show();
	_movie->start();
	if (_inputBlocking) {
		// Key events go to the focused widget, so without this they would still reach the control
		// used last.
		setFocus(Qt::OtherFocusReason);
	}
}

void ProgressOverlay::stopProgress() {
	_movie->stop();
	hide();
}

bool ProgressOverlay::event(QEvent *e) {
	if (_inputBlocking && isVisible()) {
		switch (e->type()) {
		case QEvent::MouseButtonPress:
		case QEvent::MouseButtonRelease:
		case QEvent::MouseButtonDblClick:
		case QEvent::MouseMove:
		case QEvent::Wheel:
		case QEvent::KeyPress:
		case QEvent::KeyRelease:
			// An accepted event is not passed on by Qt to the parent widget.
			e->accept();
			return true;
		default:
			break;
		}
	}
	return QWidget::event(e);
}

void ProgressOverlay::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	auto hq = PainterHighQualityEnabler(p);
	auto path = QPainterPath();
	path.addRoundedRect(QRectF(rect()), _radius, _radius);
	p.fillPath(path, kMaskColor);
}

void ProgressOverlay::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	_waiting->move(
		(width() - _waiting->width()) / 2,
		(height() - _waiting->height()) / 2);
}

void ProgressOverlay::coverParent() {
	if (const auto parent = parentWidget()) {
		setGeometry(parent->rect());
	}
}

} // namespace Dialog
