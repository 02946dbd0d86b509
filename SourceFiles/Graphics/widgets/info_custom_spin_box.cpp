#include "Graphics/widgets/info_custom_spin_box.h"

#include "core/global.h"
#include "ui/plain_text.h"

#include <QtGui/QKeyEvent>
#include <QtCore/QLocale>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSpinBox>

namespace Graphics {

InfoCustomSpinBox::InfoCustomSpinBox(QWidget *parent)
: QDoubleSpinBox(parent) {
	[[maybe_unused]] static const auto registered
		= qRegisterMetaType<Graphics::InfoCustomSpinBox*>();
	setMouseTracking(true);
	setDecimals(1);
	setKeyboardTracking(false);
	connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
		if (Global::isQuitingApp()) {
			return;
		}
		auto ok = false;
		const auto number = QLocale().toDouble(lineEdit()->text(), &ok);
		const auto value = ok
			? number
			: QLocale::c().toDouble(lineEdit()->text(), &ok);
		if (ok) {
			Q_EMIT editingFinished(value);
		}
	});
}

void InfoCustomSpinBox::setCustomStyle(
		QString focusStyle,
		QString normalStyle) {
	_focusStyle = std::move(focusStyle);
	_normalStyle = std::move(normalStyle);
	applyStyleSheet(_normalStyle);
}

void InfoCustomSpinBox::showValue(double value) {
	// What the user is typing stays until it is committed: the selection
	// may change its geometry meanwhile.
	if (hasFocus() && lineEdit()->isModified()) {
		return;
	}
	if (value == this->value()
		&& text() == prefix() + textFromValue(value) + suffix()) {
		return;
	}
	setValue(value);
}

void InfoCustomSpinBox::showSettled(double value) {
	const auto blocker = QSignalBlocker(this);
	lineEdit()->setModified(false);
	setValue(value);
}

void InfoCustomSpinBox::applyStyleSheet(const QString &sheet) {
	if (styleSheet() != sheet) {
		Ui::SetStyleSheet(this, sheet);
	}
}

void InfoCustomSpinBox::enterEvent(QEvent *e) {
	_hovered = true;
	if (!isEnabled()) {
		_forbidden.set(Qt::ForbiddenCursor);
	}
	QDoubleSpinBox::enterEvent(e);
}

void InfoCustomSpinBox::leaveEvent(QEvent *e) {
	_hovered = false;
	_forbidden.restore();
	QDoubleSpinBox::leaveEvent(e);
}

void InfoCustomSpinBox::changeEvent(QEvent *e) {
	// Enabled while the pointer is inside: the forbidden cursor goes now,
	// the leave will find nothing to restore.
	if (e->type() == QEvent::EnabledChange && isEnabled()) {
		_forbidden.restore();
	}
	QDoubleSpinBox::changeEvent(e);
}

void InfoCustomSpinBox::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto option = QStyleOptionSpinBox();
	initStyleOption(&option);
	const auto buttons = QStyle::SubControls(QStyle::SC_SpinBoxUp)
		| QStyle::SC_SpinBoxDown;
	// A read-only field offers no steps.
	if (_hovered && isEnabled()) {
		option.subControls |= buttons;
	} else {
		option.subControls &= ~buttons;
	}
	auto p = QPainter(this);
	style()->drawComplexControl(QStyle::CC_SpinBox, &option, &p, this);
}

void InfoCustomSpinBox::focusInEvent(QFocusEvent *e) {
	applyStyleSheet(_focusStyle);
	QAbstractSpinBox::focusInEvent(e);
	Q_EMIT focused(this);
}

void InfoCustomSpinBox::focusOutEvent(QFocusEvent *e) {
	applyStyleSheet(_normalStyle);
	QAbstractSpinBox::focusOutEvent(e);
	if (!Global::isQuitingApp()) {
		Q_EMIT focused(this);
	}
}

void InfoCustomSpinBox::keyPressEvent(QKeyEvent *e) {
	// The field keeps its keys: the spin box ignores some (Enter, keys
	// the line edit has no use for), and the canvas below must not take
	// them for its own.
	QAbstractSpinBox::keyPressEvent(e);
	e->accept();
}

void InfoCustomSpinBox::keyReleaseEvent(QKeyEvent *e) {
	QAbstractSpinBox::keyReleaseEvent(e);
	e->accept();
}

} // namespace Graphics
