#pragma once

#include "ui/widgets/toast.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

namespace test {

// The texts of the toasts a user can read over the window: shown, and the
// widget on top at their middle (not drawn under a widget shown later,
// not gone with a dialog that closed).
[[nodiscard]] inline QStringList SeenToasts(QWidget *window) {
	auto result = QStringList();
	if (!window) {
		return result;
	}
	for (const auto toast : window->findChildren<Ui::Toast*>()) {
		if (!toast->isVisible()) {
			continue;
		}
		const auto middle = toast->mapTo(window, toast->rect().center());
		const auto top = window->childAt(middle);
		if (top && (top == toast || toast->isAncestorOf(top))) {
			result.push_back(toast->text());
		}
	}
	return result;
}

} // namespace test
