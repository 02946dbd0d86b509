#include "editor_bars/custom_push_button.h"

namespace ToolBar {

CustomPushButton::CustomPushButton(QWidget *parent) : QPushButton(parent) {
}

void CustomPushButton::enterEvent(QEvent *e) {
	setCursor(Qt::PointingHandCursor);
	QPushButton::enterEvent(e);
}

void CustomPushButton::leaveEvent(QEvent *e) {
	setCursor(Qt::ArrowCursor);
	QPushButton::leaveEvent(e);
}

} // namespace ToolBar
