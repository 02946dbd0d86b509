/*
 * Holds the installed services, links and delay runner in function-local statics, made on first
 * use, and hands them out to the rest of the program. Each setter replaces the whole value, so a
 * caller that changes one field starts from a copy of the current one. Readers look the value up
 * on each call, so a later install takes effect at once.
 */
#include "main_widget/main_services.h"

#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QTimer>

namespace Main {
namespace {

Services &ServicesInstance() {
	static auto result = Services();
	return result;
}

std::shared_ptr<DelayRunner> &DelayRunnerInstance() {
	static auto result = std::shared_ptr<DelayRunner>();
	return result;
}

Links &LinksInstance() {
	static auto result = Links();
	return result;
}

} // namespace

void SetServices(Services services) {
	ServicesInstance() = std::move(services);
}

const Services &InstalledServices() {
	return ServicesInstance();
}

PrinterState CurrentPrinterState() {
	const auto &read = InstalledServices().printerState;
	return read ? read() : ReadPrinterState();
}

bool PrintPreviewOpen() {
	const auto &open = InstalledServices().printPreviewOpen;
	// Without an installed reader the preview counts as closed.
	return open && open();
}

void ShowWindowToast(const QString &text, int icon) {
	if (const auto window = Window::DialogWindow()) {
		Ui::Toast::showToast(window, text, Ui::Toast::IconType(icon), 3000);
	}
}

void SetDelayRunner(std::shared_ptr<DelayRunner> runner) {
	DelayRunnerInstance() = std::move(runner);
}

void CallAfter(int ms, QObject *context, std::function<void()> callback) {
	if (const auto &runner = DelayRunnerInstance()) {
		// The runner must honour `context` itself; the Qt timer below drops the callback once the
		// context is destroyed.
		runner->callAfter(ms, context, std::move(callback));
	} else {
		QTimer::singleShot(ms, context, std::move(callback));
	}
}

void SetLinks(Links links) {
	LinksInstance() = std::move(links);
}

const Links &InstalledLinks() {
	return LinksInstance();
}

} // namespace Main
