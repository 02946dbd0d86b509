#include "window/dialog_host.h"

#include "ui/widgets/toast.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace Window {
namespace {

std::unique_ptr<DialogHost> &Host() {
	static auto result = std::unique_ptr<DialogHost>();
	return result;
}

QPointer<QWidget> &Window() {
	static auto result = QPointer<QWidget>();
	return result;
}

} // namespace

void InstallDialogHost(std::unique_ptr<DialogHost> host) {
	Host() = std::move(host);
	if (!Host()) {
		Ui::SetToastHostResolver(nullptr);
		return;
	}
	// A toast over the dialog window goes onto the top dialog.
	Ui::SetToastHostResolver([](QWidget *window) -> QWidget* {
		return (window && window == DialogWindow())
			? DialogToastHostWidget()
			: nullptr;
	});
}

DialogHost *CurrentDialogHost() {
	return Host().get();
}

void SetDialogWindow(QWidget *window) {
	Window() = window;
}

QWidget *DialogWindow() {
	return Window().data();
}

void HideDialog(anim::type animated) {
	if (const auto host = CurrentDialogHost()) {
		host->hideDialog(animated);
	}
}

void HideDialogsAndThen(std::function<void()> callback) {
	if (!callback) {
		return;
	}
	if (const auto host = CurrentDialogHost(); host && host->layerShown()) {
		host->hideDialogsAndThen(std::move(callback));
		return;
	}
	const auto context = DialogWindow()
		? static_cast<QObject*>(DialogWindow())
		: QCoreApplication::instance();
	if (context) {
		QTimer::singleShot(0, context, std::move(callback));
	}
}

bool DialogLayerShown() {
	const auto host = CurrentDialogHost();
	return host && host->layerShown();
}

QWidget *DialogToastHostWidget() {
	const auto host = CurrentDialogHost();
	return host ? host->toastHostWidget() : nullptr;
}

} // namespace Window
