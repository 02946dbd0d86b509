#pragma once

#include "ui/effects/animation_value.h"

#include <functional>
#include <memory>

class QWidget;

namespace Window {

// The dialog layers shown over the dialog window. The dialog layer makes
// them on its first dialog and installs itself as the host; until then no
// dialog was ever shown and the window side below answers for an empty
// stack.
class DialogHost {
public:
	virtual ~DialogHost() = default;

	// True while at least one dialog is in the layers.
	[[nodiscard]] virtual bool layerShown() const = 0;
	// The top dialog while it is visible, else the layers while they are
	// visible, else null.
	[[nodiscard]] virtual QWidget *toastHostWidget() const = 0;
	// Closes the top dialog; `instant` with nothing left hides the layers
	// at once.
	virtual void hideDialog(anim::type animated) = 0;
	// Closes every dialog and calls back once the layers report that
	// hiding finished.
	virtual void hideDialogsAndThen(std::function<void()> callback) = 0;
};

// The host lives until it is replaced or the process ends.
void InstallDialogHost(std::unique_ptr<DialogHost> host);
[[nodiscard]] DialogHost *CurrentDialogHost();

// The window dialogs are shown over: the main window registers itself.
// The layers are its child, made on the first dialog and kept at its size.
void SetDialogWindow(QWidget *window);
[[nodiscard]] QWidget *DialogWindow();

// The window's side of the dialogs, with or without a host.
void HideDialog(anim::type animated);
// Without a dialog shown the callback runs on the next turn of the event
// loop.
void HideDialogsAndThen(std::function<void()> callback);
[[nodiscard]] bool DialogLayerShown();
[[nodiscard]] QWidget *DialogToastHostWidget();

} // namespace Window
