#pragma once

#include "ui/rp_widget.h"

namespace Window {

// The base of the application's top-level window and the hooks that the
// platform layer and the main window fill in.
class MainWindow : public Ui::RpWidget {
public:
	MainWindow();

	// Hidden windows are never active for the tray menu.
	[[nodiscard]] virtual bool isActiveForTrayMenu();
	virtual void fixOrder();
	virtual void setInnerFocus();
	virtual void checkActivation();
	virtual void handleVisibleChangedHook(bool visible);
	virtual void clearWidgetsHook();
	virtual void stateChangedHook(Qt::WindowState state);
	virtual void closeWithoutDestroy();
	[[nodiscard]] virtual bool initGeometryFromSystem();

	// Active: the active window, shown and not minimized.
	void updateIsActive();

private:
	bool _isActive = false;

};

} // namespace Window
