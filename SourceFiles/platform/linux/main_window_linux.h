#pragma once

#include "window/main_window.h"

#include <QtGui/QIcon>

class QMenuBar;

namespace Platform {
namespace details {

// "logo.png" in the folder when it is an image, else the embedded icon.
[[nodiscard]] QIcon LoadWindowIcon(const QString &folder);

} // namespace details

// The Linux layer of the main window: its icon and the platform hooks,
// most of which have nothing to do here. The custom tool tip keeps the
// reactive widget's rule.
class MainWindow : public Window::MainWindow {
public:
	MainWindow();
	explicit MainWindow(gsl::not_null<Window::Controller*> controller);
	~MainWindow();

	void updateWindowIcon() override;
	void createGlobalMenu() override;

private:
	QMenuBar *_globalMenuBar = nullptr;
	QIcon _icon;

};

} // namespace Platform
