/*
 * Keeps one process-wide set of editor hooks and wraps it in calls that cope with an empty hook.
 * The set and the resolution event stream are function-local statics made on first use, so callers
 * need no set-up order. Each shorthand looks its hook up again, so a replaced set counts from the
 * next call.
 */
#include "Graphics/graphics_hooks.h"

#include "rpl/event_stream.h"

#include <QtGui/QFontDatabase>

namespace Graphics {
namespace {

EditorHooks &Hooks() {
	static auto result = EditorHooks();
	return result;
}

rpl::event_stream<> &DpiChanges() {
	static auto result = rpl::event_stream<>();
	return result;
}

} // namespace

void SetEditorHooks(EditorHooks hooks) {
	Hooks() = std::move(hooks);
}

const EditorHooks &InstalledEditorHooks() {
	return Hooks();
}

Scene *CurrentScene() {
	const auto &hooks = Hooks();
	return hooks.currentScene ? hooks.currentScene() : nullptr;
}

QWidget *MainWidget() {
	const auto &hooks = Hooks();
	return hooks.mainWidget ? hooks.mainWidget() : nullptr;
}

int LabelPrinterDpi() {
	constexpr auto kDefault = 203;
	const auto &hooks = Hooks();
	// A hook that answers zero or less counts as no hook: 0 gives 203, while 300 stays 300.
	const auto dpi = hooks.labelPrinterDpi ? hooks.labelPrinterDpi() : 0;
	return (dpi > 0) ? dpi : kDefault;
}

void NotifyLabelPrinterDpiChanged() {
	DpiChanges().fire({});
}

rpl::producer<> LabelPrinterDpiChanges() {
	return DpiChanges().events();
}

void ShowToast(const QString &text, Ui::Toast::IconType type, int duration) {
	if (const auto widget = MainWidget()) {
		Ui::Toast::showToast(widget, text, type, duration);
	}
}

bool FontDatabaseContains(const QString &family) {
	return !family.isEmpty()
		&& QFontDatabase().families().contains(family, Qt::CaseInsensitive);
}

} // namespace Graphics
