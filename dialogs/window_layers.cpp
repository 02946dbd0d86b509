#include "dialogs/window_layers.h"

#include "base/event_filter.h"
#include "base/logs.h"
#include "dialogs/layer_widget.h"
#include "ui/widgets/toast.h"

#include <QtCore/QEvent>

namespace Dialog {

WindowLayers &WindowLayers::Instance() {
	static const auto result = [] {
		auto owned = std::unique_ptr<WindowLayers>(new WindowLayers());
		const auto raw = owned.get();
		Window::InstallDialogHost(std::move(owned));
		return raw;
	}();
	return *result;
}

LayerStackWidget *WindowLayers::stack() const {
	return _stack.data();
}

LayerStackWidget *WindowLayers::ensureStack() {
	const auto window = Window::DialogWindow();
	if (!window) {
		return nullptr;
	}
	if (_stack && _stack->parentWidget() == window) {
		return _stack;
	}
	if (_stack) {
		delete _stack.data();
	}
	const auto stack = new LayerStackWidget(window);
	_stack = stack;
	base::install_event_filter(stack, window, [=](gsl::not_null<QEvent*> e) {
		if (e->type() == QEvent::Resize) {
			stack->setGeometry(window->rect());
		}
		return base::EventFilterResult::Continue;
	});
	stack->hideFinishEvents(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		hideFinished();
	}, stack->lifetime());
	return stack;
}

bool WindowLayers::showBox(
		object_ptr<Content> content,
		LayerOptions options,
		anim::type animated) {
	const auto stack = ensureStack();
	if (!stack) {
		LOG(("Dialog Error: no window to show a dialog over."));
		return false;
	}
	stack->raise();
	stack->showBox(std::move(content), options, animated);
	Ui::Toast::syncCurrentToastToParent(stack->parentWidget());
	return true;
}

bool WindowLayers::showLayer(
		std::unique_ptr<LayerWidget> layer,
		LayerOptions options,
		anim::type animated) {
	const auto stack = ensureStack();
	if (!stack || !layer) {
		LOG(("Dialog Error: no window to show a layer over."));
		return false;
	}
	stack->raise();
	stack->showLayer(std::move(layer), options, animated);
	Ui::Toast::syncCurrentToastToParent(stack->parentWidget());
	return true;
}

bool WindowLayers::layerShown() const {
	return _stack && _stack->layerShown();
}

QWidget *WindowLayers::toastHostWidget() const {
	return (_stack && _stack->layerShown())
		? _stack->toastHostWidget()
		: nullptr;
}

void WindowLayers::hideDialog(anim::type animated) {
	if (!_stack) {
		return;
	}
	_stack->hideTopLayer(animated);
	if (_stack
		&& animated == anim::type::instant
		&& !_stack->layerShown()) {
		_stack->hide();
	}
}

void WindowLayers::hideDialogsAndThen(std::function<void()> callback) {
	if (!callback) {
		return;
	}
	if (!layerShown()) {
		Window::HideDialogsAndThen(std::move(callback));
		return;
	}
	_afterHidden.push_back(std::move(callback));
	_stack->hideAll(anim::type::normal);
}

void WindowLayers::hideFinished() {
	if (_stack) {
		_stack->hide();
		if (const auto window = _stack->window()) {
			window->activateWindow();
		}
	}
	for (auto &callback : base::take(_afterHidden)) {
		callback();
	}
}

} // namespace Dialog
