#pragma once

#include "dialogs/dialog_content.h"
#include "window/dialog_host.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

namespace Dialog {

class LayerStackWidget;
class LayerWidget;

// The dialog host of the dialog window: makes the layer stack as the
// window's child on the first dialog, keeps it at the window's size and
// raises it before each dialog. When the last layer goes it hides the
// stack and activates the window.
class WindowLayers final : public Window::DialogHost {
public:
	// Installed as the window's dialog host on first use.
	[[nodiscard]] static WindowLayers &Instance();

	// False when there is no dialog window; the body or layer is dropped.
	bool showBox(
		object_ptr<Content> content,
		LayerOptions options,
		anim::type animated);
	bool showLayer(
		std::unique_ptr<LayerWidget> layer,
		LayerOptions options,
		anim::type animated);

	// The stack over the dialog window, null before the first dialog.
	[[nodiscard]] LayerStackWidget *stack() const;

	bool layerShown() const override;
	QWidget *toastHostWidget() const override;
	void hideDialog(anim::type animated) override;
	void hideDialogsAndThen(std::function<void()> callback) override;

private:
	WindowLayers() = default;

	[[nodiscard]] LayerStackWidget *ensureStack();
	void hideFinished();

	QPointer<LayerStackWidget> _stack;
	std::vector<std::function<void()>> _afterHidden;

};

} // namespace Dialog
