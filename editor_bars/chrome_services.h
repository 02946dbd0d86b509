#pragma once

#include "editor_bars/printer_worker.h"

#include <QtCore/QPoint>
#include <QtCore/QString>

#include <set>
#include <string>

class QWidget;

namespace Graphics {
class Scene;
} // namespace Graphics

namespace RightBar {
struct Config;
} // namespace RightBar

namespace Chrome {

// What the editor chrome needs of the layers above it (main window, main
// widget, scene, dialogs, usage tracking). The main widget installs one
// implementation; every service it does not provide does nothing and is
// logged once. Add a service here as a virtual with such a default.
// Everything on the GUI thread.
class Services {
public:
	Services() = default;
	Services(const Services &other) = delete;
	Services &operator=(const Services &other) = delete;
	virtual ~Services();

	// The main window: parent and coordinate space of the chrome's popups.
	[[nodiscard]] virtual QWidget *mainWindow();

	// The editor host (main widget): where the chrome's toasts appear.
	[[nodiscard]] virtual QWidget *mainWidget();

	// The scene of the current document tab; null without one.
	[[nodiscard]] virtual Graphics::Scene *currentScene();

	// A property panel with the given pages, child of the host.
	[[nodiscard]] virtual QWidget *createRightBar(
		QWidget *host,
		const RightBar::Config &config);

	// The spreadsheet import list of the palette, made once without a
	// parent; showing it (with its opening animation) once it is placed.
	[[nodiscard]] virtual QWidget *createExcelImportList();
	// The list keeps the position as its own and moves there.
	virtual void showExcelImportList(QWidget *list, QPoint position);

	// Opens the image recognition dialog over the main window.
	virtual void showIdentifyImages();

	// The main widget's mark that the printer list is shown (the label check
	// waits longer while it is on).
	virtual void setDeviceSearchShown(bool shown);

	// Runs an alignment command (11 to 18) of the current scene relative to
	// the label (group 1) or to the selected elements (group 2); nothing
	// without a current scene.
	virtual void alignCurrentScene(int index, int group);

	// Records a usage event.
	virtual void addUsageEvent(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type);

	// Opens the connected printer's details beside the printer list popup,
	// which the details dialog shows again when it is dismissed.
	virtual void showDeviceDetails(bool homePage, QWidget *popup);
	// Whether the details dialog is shown.
	[[nodiscard]] virtual bool deviceDetailsShown();

	// The one worker of the printer list's blocking printer operations.
	[[nodiscard]] ToolBar::PrinterWorker &printerWorker() {
		return _printerWorker;
	}
	// At quit, before the printer manager goes: drops the waiting printer
	// operations and joins the running one.
	void stopPrinterWork() {
		_printerWorker.shutdown();
	}

protected:
	// Logs, once per name, that a service is not provided.
	void absent(const char *service);

private:
	std::set<std::string> _absentLogged;
	ToolBar::PrinterWorker _printerWorker;

};

// The installed services, or the built-in ones where nothing is provided.
[[nodiscard]] Services &Current();

// Installs the services (kept by the caller); null uninstalls them.
void SetServices(Services *services);

} // namespace Chrome
