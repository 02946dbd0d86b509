/*
 * Supplies fallback services for the time when none are installed: a call that needs a real
 * service logs its absence once and returns null or does nothing. Current() picks the installed
 * set or a built-in one, so callers get a reference either way.
 */
#include "editor_bars/chrome_services.h"

#include "base/logs.h"

#include <QtWidgets/QWidget>

namespace Chrome {
namespace {

// Not owned: an installed set has to stay alive until SetServices() replaces it or is given null.
Services *Installed = nullptr;

} // namespace

Services::~Services() {
	_printerWorker.shutdown();
}

QWidget *Services::mainWindow() {
	absent("main window");
	return nullptr;
}

QWidget *Services::mainWidget() {
	absent("main widget");
	return nullptr;
}

Graphics::Scene *Services::currentScene() {
	absent("current scene");
	return nullptr;
}

QWidget *Services::createRightBar(
		QWidget *host,
		const RightBar::Config &config) {
	Q_UNUSED(host);
	Q_UNUSED(config);
	absent("property panel");
	return nullptr;
}

QWidget *Services::createExcelImportList() {
	absent("spreadsheet import list");
	return nullptr;
}

void Services::showExcelImportList(QWidget *list, QPoint position) {
	// The fallback createExcelImportList() returns null, so its result can be passed on here and
	// is ignored.
	if (list) {
		list->move(position);
		list->show();
		list->raise();
	}
}

void Services::showIdentifyImages() {
	absent("image recognition");
}

void Services::setDeviceSearchShown(bool shown) {
	Q_UNUSED(shown);
	absent("device-search mark");
}

void Services::alignCurrentScene(int index, int group) {
	Q_UNUSED(index);
	Q_UNUSED(group);
	absent("current scene");
}

void Services::addUsageEvent(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type) {
	Q_UNUSED(key);
	Q_UNUSED(value);
	Q_UNUSED(element);
	Q_UNUSED(type);
	absent("usage events");
}

void Services::showDeviceDetails(bool homePage, QWidget *popup) {
	Q_UNUSED(homePage);
	Q_UNUSED(popup);
	absent("device details");
}

bool Services::deviceDetailsShown() {
	return false;
}

void Services::absent(const char *service) {
	// insert() reports whether the name is new to this object, which keeps repeated calls from
	// filling the log.
	if (_absentLogged.insert(service).second) {
		LOG(("Chrome: no %1 service installed.").arg(QString::fromLatin1(service)));
	}
}

Services &Current() {
	if (Installed) {
		return *Installed;
	}
	static auto builtIn = Services();
	return builtIn;
}

void SetServices(Services *services) {
	Installed = services;
}

} // namespace Chrome
