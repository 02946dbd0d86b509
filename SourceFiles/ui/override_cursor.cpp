/*
 * Matches each setOverrideCursor() it makes with one restoreOverrideCursor(), a flag absorbing
 * repeated calls so that the shared cursor stack stays balanced.
 */
#include "ui/override_cursor.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>

namespace Ui {

OverrideCursor::~OverrideCursor() {
	restore();
}

void OverrideCursor::set(Qt::CursorShape shape) {
	if (!_active) {
		_active = true;
		QApplication::setOverrideCursor(QCursor(shape));
	}
}

void OverrideCursor::restore() {
	if (_active) {
		_active = false;
		QApplication::restoreOverrideCursor();
	}
}

} // namespace Ui
