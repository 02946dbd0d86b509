#include "widgets_extra/drop_down_widget.h"

namespace Ui {

DropDownWidget::DropDownWidget(QWidget *parent) : QWidget(parent) {
}

int DropDownWidget::showWidth() const {
	return 0;
}

int DropDownWidget::showHeight() const {
	return 0;
}

QString DropDownWidget::currentShowText(QString text) {
	return text;
}

QString DropDownWidget::currentOriginalText(QString text) {
	return text;
}

DropDownWidget::RelativePosition DropDownWidget::relativePosition() {
	return RelativePosition();
}

} // namespace Ui
