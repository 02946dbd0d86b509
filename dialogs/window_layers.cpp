/*
 * Hosts dialogs and layers over the dialog window through one LayerStackWidget that is a child of
 * that window. Showing goes through ensureStack(), which reuses the stack or builds a new one,
 * then raises it and hands the content over. Hiding goes through the stack, whose finish event
 * leads to hideFinished(): the stack is hidden, the window activated and the queued callbacks run.
 * The stack is held by a QPointer, so methods test it before use.
 */
#include "dialogs/window_layers.h"

#include "base/event_filter.h"
#include "base/logs.h"
#include "dialogs/layer_widget.h"
#include "ui/widgets/toast.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QAction>

namespace Dialog {
namespace {

[[nodiscard]] bool Within(const QWidget *widget, const QWidget *root) {
	// Through the parents, popups included: a menu's parent is its bar.
	for (auto w = widget; w; w = w->parentWidget()) {
		if (w == root) {
			return true;
		}
	}
	return false;
}

// While a dialog is in the layers, the shortcuts of the window under them
// (its menu bar's included) do nothing; those of the dialogs still work.
class ShortcutBlocker final : public QObject {
public:
	explicit ShortcutBlocker(gsl::not_null<LayerStackWidget*> stack)
	: QObject(stack.get())
	, _stack(stack) {
		// On the application object the filter also sees events of objects outside the stack. As a
		// child of the stack it is removed when the stack is destroyed.
		QCoreApplication::instance()->installEventFilter(this);
	}

protected:
	bool eventFilter(QObject *watched, QEvent *e) override {
		if (e->type() != QEvent::Shortcut || !_stack->layerShown()) {
			return false;
		}
		const auto window = _stack->parentWidget();
		auto widgets = QList<QWidget*>();
		if (const auto action = qobject_cast<QAction*>(watched)) {
			widgets = action->associatedWidgets();
		} else if (const auto widget = qobject_cast<QWidget*>(watched)) {
			widgets.push_back(widget);
		}
		auto underLayers = false;
		for (const auto widget : widgets) {
			// The stack is itself a child of the window, so it has to be tested first. An action
			// attached both to a dialog and to the window's menu bar passes.
			if (Within(widget, _stack)) {
				return false;
			} else if (Within(widget, window)) {
				underLayers = true;
			}
		}
		return underLayers;
	}

private:
	const gsl::not_null<LayerStackWidget*> _stack;

};

} // namespace

WindowLayers &WindowLayers::Instance() {
	static const auto result = [] {
		auto owned = std::unique_ptr<WindowLayers>(new WindowLayers());
		const auto raw = owned.get();
		// Ownership goes to the window side; the static keeps a raw pointer, and later calls
		// install nothing.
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
		// A stack made for another window can't be reused. Deleting it clears _stack and takes its
		// ShortcutBlocker along.
		delete _stack.data();
	}
	const auto stack = new LayerStackWidget(window);
	_stack = stack;
	new ShortcutBlocker(stack);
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
	// The pointer is read again, as it is null if the stack was destroyed during the call. An
	// instant hide of the last layer hides the stack here; an animated one leaves that to
	// hideFinished().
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
	// Queued before hideAll(), so the callback is already in the list should the hiding finish at
	// once.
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
	// The list is emptied before the calls, so a callback that queues another doesn't change the
	// vector being walked.
	for (auto &callback : base::take(_afterHidden)) {
		callback();
	}
}

} // namespace Dialog
