#include "dialogs/custom_spin_box.h"

#include <QtCore/QEvent>

CustomSpinBox::CustomSpinBox(QWidget *parent) : QDoubleSpinBox(parent) {
	[[maybe_unused]] static const auto registered
		= qRegisterMetaType<CustomSpinBox*>();
}

void CustomSpinBox::focusInEvent(QFocusEvent *e) {
	QAbstractSpinBox::focusInEvent(e);
	Q_EMIT focused(this);
}

void CustomSpinBox::enterEvent(QEvent *e) {
	if (!isEnabled()) {
		_forbidden.set(Qt::ForbiddenCursor);
	}
	QDoubleSpinBox::enterEvent(e);
}

void CustomSpinBox::leaveEvent(QEvent *e) {
	_forbidden.restore();
	QDoubleSpinBox::leaveEvent(e);
}

void CustomSpinBox::changeEvent(QEvent *e) {
	// Enabled while the pointer is inside: the forbidden cursor goes now.
	if (e->type() == QEvent::EnabledChange && isEnabled()) {
		_forbidden.restore();
	}
	QDoubleSpinBox::changeEvent(e);
}
