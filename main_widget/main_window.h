#pragma once

#include "platform/linux/main_window_linux.h"
#include "rpl/event_stream.h"
#include "ui/object_ptr.h"

#include <QtCore/QPointer>

#include <functional>

class QStackedWidget;
class MainWidget;

namespace Window {
class Controller;
} // namespace Window

// The program's top-level window: the editor inside the custom frame, the
// host of the dialog layers and toasts, the window shortcuts and the close
// request that becomes the quit request.
class MainWindow : public Platform::MainWindow {
	Q_OBJECT

public:
	explicit MainWindow(gsl::not_null<Window::Controller*> controller);
	~MainWindow();

	[[nodiscard]] Window::Controller *windowController() const;

	// Creates the global menu, shows the window and starts the Bluetooth
	// discovery that reconnects the remembered printer.
	void finishFirstShow();

	[[nodiscard]] MainWidget *mainWidget() const;

	// Hides every dialog, then runs the callback on a later turn of the
	// event loop (never inside this call), after a repaint.
	void hideDialogsAndThen(std::function<void()> callback);
	[[nodiscard]] QWidget *toastHostWidget() const;
	[[nodiscard]] rpl::producer<> windowSizeChanged() const;

	bool save(bool flag);
	void loadTemplateFromFile(
		const QString &path,
		int templateId,
		QString cloudName,
		int unused);
	void loadTemplateFromJson(
		const QString &templateName,
		const QString &json,
		int templateId);

	// Where the Bluetooth scan of the first show goes (the printer link by
	// default).
	static void SetFirstShowScan(std::function<void()> scan);
	// Where the usage tracking starts and stops (nothing by default).
	static void SetEventTracking(
		std::function<void(QWidget*)> start,
		std::function<void()> stop);

	void updateControlsGeometry() override;

protected:
	void keyPressEvent(QKeyEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void closeEvent(QCloseEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	Window::Controller *_controller = nullptr;
	object_ptr<QStackedWidget> _body;
	object_ptr<MainWidget> _main;
	rpl::event_stream<> _sizeChanges;

};
