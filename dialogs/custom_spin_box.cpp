#include "dialogs/custom_spin_box.h"

#include <QtWidgets/QApplication>

CustomSpinBox::CustomSpinBox(QWidget *parent) : QDoubleSpinBox(parent) {
	[[maybe_unused]] static const auto registered
		= qRegisterMetaType<CustomSpinBox*>();
}

CustomSpinBox::~CustomSpinBox() {
	popForbiddenCursor();
}

void CustomSpinBox::pushForbiddenCursor() {
	if (!_cursorPushed) {
		_cursorPushed = true;
		QApplication::setOverrideCursor(Qt::ForbiddenCursor);
	}
}

void CustomSpinBox::popForbiddenCursor() {
	if (_cursorPushed) {
		_cursorPushed = false;
		QApplication::restoreOverrideCursor();
	}
}

void CustomSpinBox::focusInEvent(QFocusEvent *e) {
	QAbstractSpinBox::focusInEvent(e);
	Q_EMIT focused(this);
}

void CustomSpinBox::enterEvent(QEvent *e) {
	if (!isEnabled()) {
		pushForbiddenCursor();
	}
	QDoubleSpinBox::enterEvent(e);
}

void CustomSpinBox::leaveEvent(QEvent *e) {
	popForbiddenCursor();
	QDoubleSpinBox::leaveEvent(e);
}

void CustomSpinBox::changeEvent(QEvent *e) {
	// Enabled while the pointer is inside: the forbidden cursor goes now.
	if (e->type() == QEvent::EnabledChange && isEnabled()) {
		popForbiddenCursor();
	}
	QDoubleSpinBox::changeEvent(e);
}
