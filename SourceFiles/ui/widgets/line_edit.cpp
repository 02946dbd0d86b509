/*
 * Wraps QLineEdit so that focus changes run optional callbacks, after the base class has handled
 * the event.
 */
#include "ui/widgets/line_edit.h"

#include "ui/quitting_check.h"
#include "ui/style/style_basic.h"

#include <QtGui/QKeyEvent>

namespace Ui {

LineEdit::LineEdit(QWidget *parent)
: RpWidgetBase(parent) {
	setFont(st::normalFont->font);
}

LineEdit::~LineEdit() {
	focusOutCallback = nullptr;
	focusInCallback = nullptr;
}

void LineEdit::keyPressEvent(QKeyEvent *e) {
	const auto key = e->key();
	// The base class goes first, so its returnPressed handlers run before the focus moves on.
	QLineEdit::keyPressEvent(e);
	if (key == Qt::Key_Return || key == Qt::Key_Enter) {
		focusNextPrevChild(true);
	}
}

void LineEdit::focusInEvent(QFocusEvent *e) {
	QLineEdit::focusInEvent(e);
	if (focusInCallback) {
		focusInCallback();
	}
}

void LineEdit::focusOutEvent(QFocusEvent *e) {
	QLineEdit::focusOutEvent(e);
	if (focusOutCallback && !IsQuitting()) {
		focusOutCallback();
	}
}

} // namespace Ui
