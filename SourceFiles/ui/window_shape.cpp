#include "ui/window_shape.h"

#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <utility>

namespace Ui {
namespace {

std::function<bool()> &Check() {
	static auto result = std::function<bool()>();
	return result;
}

} // namespace

void SetTranslucentWindowsCheck(std::function<bool()> check) {
	Check() = std::move(check);
}

bool TranslucentWindows() {
	const auto &check = Check();
	return !check || check();
}

void ApplyWindowShape(QWidget *widget, const QPainterPath &shape) {
	if (!widget->isWindow() || TranslucentWindows()) {
		if (!widget->mask().isEmpty()) {
			widget->clearMask();
		}
		return;
	}
	const auto outline = shape.toFillPolygon().toPolygon();
	widget->setMask(QRegion(outline, Qt::WindingFill));
}

} // namespace Ui
