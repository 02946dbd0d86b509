#pragma once

#include "ui/widgets/toast.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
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

// Keeps every toast text that SeenToasts() gave while a toast was shown
// or painted, from its making on. A toast lives a few seconds; a slow run
// may end it between two looks of a wait, so a test that waits for a toast
// installs this before the action and asks it afterwards.
class ToastWatch final : public QObject {
public:
	explicit ToastWatch(QWidget *window) : _window(window) {
		QCoreApplication::instance()->installEventFilter(this);
	}
	~ToastWatch() {
		QCoreApplication::instance()->removeEventFilter(this);
	}

	[[nodiscard]] bool saw(const QString &text) const {
		return _seen.contains(text);
	}
	[[nodiscard]] const QStringList &seen() const {
		return _seen;
	}

	bool eventFilter(QObject *object, QEvent *event) override {
		const auto type = event->type();
		if ((type == QEvent::Show || type == QEvent::Paint)
			&& qobject_cast<Ui::Toast*>(object)) {
			for (const auto &text : SeenToasts(_window.data())) {
				if (!_seen.contains(text)) {
					_seen.push_back(text);
				}
			}
		}
		return false;
	}

private:
	QPointer<QWidget> _window;
	QStringList _seen;

};

} // namespace test
