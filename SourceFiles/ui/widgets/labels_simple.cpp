/*
 * Paints a label's text turned by a quarter, and signals show and hide before the base class
 * handles them.
 */
#include "ui/widgets/labels_simple.h"

#include "ui/widgets/plain_label.h"

#include <QtGui/QPainter>

RotatedLabel::RotatedLabel(QWidget *parent) : Ui::PlainLabel(parent) {
}

void RotatedLabel::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.translate(width() / 2, height() / 2);
	p.rotate(-90);
	// The turn swaps the axes, so a label 20 wide and 100 high gives the text 100 to run along.
	p.drawText(
		QRect(-(height() / 2), -(width() / 2), height(), width()),
		Qt::AlignCenter,
		text());
}

namespace Ui {

ProgressGifLabel::ProgressGifLabel(QWidget *parent) : Ui::PlainLabel(parent) {
}

void ProgressGifLabel::showEvent(QShowEvent *e) {
	Q_EMIT shownEvent();
	QWidget::showEvent(e);
}

void ProgressGifLabel::hideEvent(QHideEvent *e) {
	Q_EMIT hiddenEvent();
	QWidget::hideEvent(e);
}

} // namespace Ui
