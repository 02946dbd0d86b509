#include "ui/twidget.h"

#include <QtGui/QSurfaceFormat>

TWidget::TWidget(QWidget *parent) : TWidgetHelper<QWidget>(parent) {
	[[maybe_unused]] static const auto once = [] {
		auto format = QSurfaceFormat::defaultFormat();
		format.setSwapInterval(0);
		QSurfaceFormat::setDefaultFormat(format);
		return true;
	}();
}

void TWidget::resizeToWidth(int newWidth) {
	const auto margins = getMargins();
	const auto contentHeight = resizeGetHeight(newWidth);
	const auto wanted = QSize(
		newWidth + margins.left() + margins.right(),
		contentHeight + margins.top() + margins.bottom());
	if (wanted != size()) {
		resize(wanted);
		update();
	}
}

QRect TWidget::rectNoMargins() const {
	const auto margins = getMargins();
	return rect().marginsRemoved(margins);
}
