#pragma once

#include "core/core_settings.h"
#include "rpl/event_stream.h"
#include "ui/object_ptr.h"
#include "ui/platform/ui_platform_window.h"

#include <QtCore/QMargins>
#include <QtCore/QRect>
#include <QtCore/QSize>

namespace Window {

class Controller;

// The first inner geometry of the window on a screen of `screenSize` whose
// available area is `available`, with the frame's margins: the size band
// of the screen width, limited to the largest first size and to the inner
// area, centred on it.
[[nodiscard]] QRect FirstGeometry(
	QSize screenSize,
	QRect available,
	QMargins frame,
	int maxWidth,
	int maxHeight);

// The base of the application's top-level window and the hooks that the
// platform layer and the main window fill in.
class MainWindow : public Ui::RpWindow {
public:
	// Without a controller only for windows that stand alone (tests).
	MainWindow();
	explicit MainWindow(gsl::not_null<Controller*> controller);
	~MainWindow();

	[[nodiscard]] Controller *controller() const;

	// Creates the native window, runs the platform's hook, connects the
	// native window's signals, applies the palette, the own frame, the
	// first geometry and the icon.
	void init();

	// Shows the window, restored from minimized, and brings it to front.
	void activate();

	// Hidden windows are never active for the tray menu.
	[[nodiscard]] virtual bool isActiveForTrayMenu();
	virtual void fixOrder();
	virtual void setInnerFocus();
	virtual void updateWindowIcon() = 0;
	virtual void updateControlsGeometry();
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
	[[nodiscard]] virtual QRect computeDesktopRect() const;
	// Whether the minimum size and the first place keep the window within
	// the screen.
	[[nodiscard]] virtual bool fitsScreen() const;

	// Active: the active window, shown and not minimized.
	void updateIsActive();

	[[nodiscard]] int computeMinWidth() const;
	[[nodiscard]] int computeMinHeight() const;
	void updateMinimumSize();
	void initGeometry();
	void updatePalette();

	[[nodiscard]] rpl::producer<> leaveEvents() const;

protected:
	// The widget inside the frame's body that carries the window's content.
	[[nodiscard]] Ui::RpWidget *bodyWidget() const;

	void leaveEventHook(QEvent *e) override;

private:
	void construct();
	void refreshTitleWidget();
	void handleStateChanged(Qt::WindowState state);
	void handleVisibleChanged(bool visible);
	void handleActiveChanged();

	Controller *_controller = nullptr;
	object_ptr<Ui::RpWidget> _body = { nullptr };
	rpl::event_stream<> _leaveEvents;
	bool _isActive = false;

};

} // namespace Window
