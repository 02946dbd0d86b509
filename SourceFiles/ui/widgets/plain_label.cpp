/*
 * Switches QLabel to plain text before the constructor sets any text, so markup shows up as typed.
 */
#include "ui/widgets/plain_label.h"

namespace Ui {

PlainLabel::PlainLabel(QWidget *parent, Qt::WindowFlags flags)
: QLabel(parent, flags) {
	setTextFormat(Qt::PlainText);
}

PlainLabel::PlainLabel(
	const QString &text,
	QWidget *parent,
	Qt::WindowFlags flags)
: PlainLabel(parent, flags) {
	setText(text);
}

void PlainLabel::setText(const QString &text) {
	QLabel::setText(text);
}

} // namespace Ui
