/*
 * Fits a menu's minimum width to its entries, once when an action is added, changed or removed and
 * again just before showing, which catches a font changed in between.
 */
#include "ui/platform/menu_widget.h"

#include "ui/style/style_core_scale.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace Ui {
namespace {

constexpr auto kMinimumWidth = 192;

} // namespace

MenuWidget::MenuWidget(QWidget *parent) : QMenu(parent) {
	connect(this, &QMenu::aboutToShow, this, &MenuWidget::adjustLayout);
}

void MenuWidget::adjustLayout() {
	const auto metrics = QFontMetrics(font());
	auto text = 0;
	auto shortcut = 0;
	for (const auto action : actions()) {
		if (action->isSeparator()) {
			continue;
		}
		text = std::max(text, metrics.horizontalAdvance(action->text()));
		shortcut = std::max(
			shortcut,
			metrics.horizontalAdvance(
				action->shortcut().toString(QKeySequence::NativeText)));
	}
	// With texts 150 and 40 wide, icons of 16 and margins of 4 this gives 150 + 40 + 32 + 16 =
	// 238.
	const auto width = text
		+ shortcut
		+ 2 * style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this)
		+ 4 * style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this);
	setMinimumWidth(std::max(width, style::ConvertScale(kMinimumWidth)));
}

void MenuWidget::actionEvent(QActionEvent *e) {
	QMenu::actionEvent(e);
	adjustLayout();
}

} // namespace Ui
