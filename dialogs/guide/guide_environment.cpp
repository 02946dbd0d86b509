#include "dialogs/guide/guide_environment.h"

#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "editor_bars/left_bar.h"
#include "editor_bars/tool_bar.h"
#include "ui/widgets/icon_button.h"
#include "panels/right_bar.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtWidgets/QWidget>

namespace Dialog::Guide {
namespace {

Environment &Installed() {
	static auto result = Environment();
	return result;
}

} // namespace

void SetEnvironment(Environment environment) {
	Installed() = std::move(environment);
}

const Environment &CurrentEnvironment() {
	return Installed();
}

MainWidget *CurrentMainWidget() {
	if (const auto &get = Installed().mainWidget) {
		return get();
	}
	const auto window = Window::DialogWindow();
	if (!window) {
		return nullptr;
	}
	// The main widget has no meta-object of its own.
	if (const auto main = dynamic_cast<MainWidget*>(window)) {
		return main;
	}
	for (const auto child : window->findChildren<QWidget*>()) {
		if (const auto main = dynamic_cast<MainWidget*>(child)) {
			return main;
		}
	}
	return nullptr;
}

void AddUsageEvent(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type) {
	if (const auto &add = Installed().addUsageEvent) {
		add(key, value, element, type);
	} else if (const auto &add = Main::InstalledServices().addUsageEvent) {
		add(key, value, element, type);
	}
}

bool PrinterConnected() {
	if (const auto &connected = Installed().printerConnected) {
		return connected();
	}
	return Main::CurrentPrinterState().connected;
}

QWidget *EditStepTarget(int step) {
	if (const auto &target = Installed().editStepTarget) {
		return target(step);
	}
	const auto main = CurrentMainWidget();
	if (!main) {
		return nullptr;
	}
	switch (step) {
	case 0: {
		const auto left = main->leftBar();
		return left ? left->getCommonLayer() : nullptr;
	}
	case 1: return main->currentView();
	case 2: return main->rightBar();
	case 3: {
		const auto tools = main->toolBar();
		return tools ? tools->middleBar() : nullptr;
	}
	case 4: {
		const auto tools = main->toolBar();
		const auto right = tools ? tools->rightBar() : nullptr;
		return right ? right->printButton() : nullptr;
	}
	}
	return nullptr;
}

Graphics::View *CurrentView() {
	if (const auto &view = Installed().currentView) {
		return view();
	}
	const auto main = CurrentMainWidget();
	return main ? main->currentView() : nullptr;
}

} // namespace Dialog::Guide
