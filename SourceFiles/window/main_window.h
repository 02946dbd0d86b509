#pragma once

#include "core/core_settings.h"
#include "ui/platform/ui_platform_window.h"

namespace Window {

// The base of the application's top-level window and the hooks that the
// platform layer and the main window fill in.
class MainWindow : public Ui::RpWindow {
public:
	MainWindow();

	// Creates the native window, runs the platform's hook, shows the
	// helper's own title and applies the icon last.
	void init();

	// Hidden windows are never active for the tray menu.
	[[nodiscard]] virtual bool isActiveForTrayMenu();
	virtual void fixOrder();
	virtual void setInnerFocus();
	virtual void updateWindowIcon() = 0;
	virtual void checkActivation();
	virtual void initHook();
	virtual void handleVisibleChangedHook(bool visible);
	virtual void clearWidgetsHook();
	virtual void stateChangedHook(Qt::WindowState state);
	virtual void unreadCounterChangedHook();
	virtual void closeWithoutDestroy();
	virtual void updateGlobalMenuHook();
	virtual void createGlobalMenu();
	virtual void workmodeUpdated(Core::Settings::WorkMode mode);
	[[nodiscard]] virtual bool initGeometryFromSystem();

	// Active: the active window, shown and not minimized.
	void updateIsActive();

private:
	bool _isActive = false;

};

} // namespace Window
