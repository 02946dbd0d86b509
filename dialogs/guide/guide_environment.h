#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class MainWidget;
class QWidget;

namespace Graphics {
class View;
} // namespace Graphics

namespace Dialog::Guide {

// What the guide, the usage policy and the update take from the program.
// Each member left empty falls back to the program's own service.
struct Environment {
	// The main widget: the one inside the dialog window by default.
	std::function<MainWidget*()> mainWidget;
	// The usage tracking: key, value, element kind, sub-kind.
	std::function<void(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type)> addUsageEvent;
	// The widget an editing step highlights (0 the element group, 1 the
	// canvas, 2 the property panel, 3 the tool bar's middle, 4 the print
	// button): the main widget's by default.
	std::function<QWidget*(int step)> editStepTarget;
	// The canvas view of the current label.
	std::function<Graphics::View*()> currentView;
	// Whether a printer is connected now.
	std::function<bool()> printerConnected;
	// Ends the event loop (Decline and exit).
	std::function<void()> quitNow;
	// The home page's first-run guide, after the user agreed.
	std::function<void()> startHomePageGuide;
	// Closes every open label without a save prompt.
	std::function<void()> closeLabelsUnsaved;
	// Deletes the user's local rows and list caches.
	std::function<void()> clearLocalUserData;
	// The home page's list refresh.
	std::function<void()> refreshHomePage;
	// The install helper script of the installed package.
	std::function<QString()> installScript;
	// Starts a program detached; false when it did not start.
	std::function<bool(const QString &program, const QStringList &arguments)>
		startDetached;
	// Asks about unsaved labels as quitting does; `proceed` runs only when
	// the quit goes on (no labels left unsaved).
	std::function<void(std::function<void()> proceed)> confirmQuit;
};

void SetEnvironment(Environment environment);
[[nodiscard]] const Environment &CurrentEnvironment();

[[nodiscard]] MainWidget *CurrentMainWidget();
void AddUsageEvent(
	const QString &key,
	const QString &value,
	const QString &element = QString(),
	const QString &type = QString());
[[nodiscard]] bool PrinterConnected();
[[nodiscard]] QWidget *EditStepTarget(int step);
[[nodiscard]] Graphics::View *CurrentView();

} // namespace Dialog::Guide
