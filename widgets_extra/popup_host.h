#pragma once

#include <QtCore/QRect>

#include <memory>

class QObject;
class QWidget;

namespace Ui {

// What the drop-down popups need of the main window. The main window
// installs one; without it popups float free and no window move closes
// them.
class PopupHost {
public:
	virtual ~PopupHost() = default;

	// Whether the object is the main window, whose moves close open
	// popups.
	[[nodiscard]] virtual bool isMainWindow(QObject *object) const = 0;
	// The window whose area free popups stay in when no window is active.
	[[nodiscard]] virtual QWidget *mainWindow() const = 0;
	// The main widget, in which the date and time popups are placed.
	[[nodiscard]] virtual QWidget *mainWidget() const = 0;
	// The right panel's geometry within the main widget.
	[[nodiscard]] virtual QRect rightBarGeometry() const = 0;
	// The right panel's page title bar height plus the gap below it.
	[[nodiscard]] virtual int rightBarTitleSkip() const;

};

// Null removes the host.
void SetPopupHost(std::shared_ptr<PopupHost> host);
[[nodiscard]] PopupHost *CurrentPopupHost();

} // namespace Ui
