/*
 * Answers the editor chrome's requests from the main widget or from the program's installed
 * services. Window, widget, scene and device-search calls go to the widget. The others look up a
 * callback in InstalledServices() when called, so one installed later is used from then on. Where
 * it is empty the call falls back to Chrome::Services, except that usage events are dropped and
 * device details count as not shown.
 */
#include "main_widget/chrome_services_impl.h"

#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "panels/right_bar.h"

namespace Main {

ChromeServices::ChromeServices(MainWidget *widget) : _widget(widget) {
}

QWidget *ChromeServices::mainWindow() {
	return _widget->window();
}

QWidget *ChromeServices::mainWidget() {
	return _widget;
}

Graphics::Scene *ChromeServices::currentScene() {
	const auto view = _widget->currentView();
	// Null without a current view, so a caller has to test the result as alignCurrentScene does.
	return view ? view->Scene() : nullptr;
}

QWidget *ChromeServices::createRightBar(
		QWidget *host,
		const RightBar::Config &config) {
	return new RightBar::RightBar(host, config);
}

void ChromeServices::showIdentifyImages() {
	if (const auto &show = InstalledServices().showIdentifyImages) {
		show();
	} else {
		Chrome::Services::showIdentifyImages();
	}
}

QWidget *ChromeServices::createExcelImportList() {
	if (const auto &create = InstalledServices().createExcelImportList) {
		return create();
	}
	return Chrome::Services::createExcelImportList();
}

void ChromeServices::showExcelImportList(QWidget *list, QPoint position) {
	if (const auto &show = InstalledServices().showExcelImportList) {
		show(list, position);
	} else {
		Chrome::Services::showExcelImportList(list, position);
	}
}

void ChromeServices::setDeviceSearchShown(bool shown) {
	_widget->setIsShowingDeviceSearchDialog(shown);
}

void ChromeServices::alignCurrentScene(int index, int group) {
	if (const auto scene = currentScene()) {
		scene->onToolBarAlignClicked({ ToolBar::Index(index), group });
	}
}

void ChromeServices::addUsageEvent(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type) {
	if (const auto &add = InstalledServices().addUsageEvent) {
		add(key, value, element, type);
	}
}

void ChromeServices::showDeviceDetails(bool homePage, QWidget *popup) {
	if (const auto &show = InstalledServices().showDeviceDetails) {
		show(homePage, popup);
	} else {
		// Services is the base class here: its injected name is found in class scope before
		// anything called Services in Main.
		Services::showDeviceDetails(homePage, popup);
	}
}

bool ChromeServices::deviceDetailsShown() {
	const auto &shown = InstalledServices().deviceDetailsShown;
	return shown && shown();
}

} // namespace Main
