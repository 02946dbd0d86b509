/*
 * Gives a tab button its pointing hand on entry and the arrow on leaving, and optionally the style
 * sheet of a popup's tab row, with one rounded top corner.
 */
#include "editor_bars/custom_push_button.h"

#include "ui/plain_text.h"
#include "ui/style/style_palette.h"

namespace ToolBar {

CustomPushButton::CustomPushButton(QWidget *parent) : QPushButton(parent) {
}

CustomPushButton::CustomPushButton(int position, QWidget *parent)
: QPushButton(parent) {
	setCursor(Qt::ArrowCursor);
	const auto corner = (position == 1)
		? QStringLiteral("border-top-left-radius")
		: QStringLiteral("border-top-right-radius");
	const auto theme = st::themeColor->c.name();
	// The hover rule must stay last: it and the enabled rule match a hovered tab with equal
	// weight, and the later wins.
	Ui::SetStyleSheet(this, QString(
		"QPushButton:disabled{background: #ffffff; border: none; %1: 8px; color: %2;}"
		"                                    "
		"QPushButton:enabled{background: #f7f7f7; border: none; %1: 8px; color: #53565A;}"
		"                                    "
		"QPushButton:hover{background: #ffffff; border: none; %1: 8px; color: %2;}"
	).arg(corner, theme));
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
