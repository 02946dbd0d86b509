/*
 * Keeps the one set of callbacks through which the home page reaches the layers above it, with
 * helpers that fall back or write to the log where an entry is empty.
 */
#include "home_page/home_services.h"

#include "base/logs.h"
#include "main_widget/main_services.h"

#include <QtCore/QSet>

namespace Graphics {
namespace {

HomeServices &Installed() {
	// Made on first use, so a call before SetHomeServices finds empty entries.
	static auto services = HomeServices();
	return services;
}

} // namespace

void SetHomeServices(HomeServices services) {
	Installed() = std::move(services);
}

// The reference is to the live set: installing services again changes what a held reference shows.
const HomeServices &CurrentHomeServices() {
	return Installed();
}

void LogMissingHomeService(const char *entry) {
	static auto logged = QSet<QString>();
	const auto name = QString::fromLatin1(entry);
	if (logged.contains(name)) {
		return;
	}
	logged.insert(name);
	LOG(("Home page: no %1 installed.").arg(name));
}

void ShowHomeLogin() {
	if (const auto &show = CurrentHomeServices().showLogin) {
		show();
	} else if (const auto &main = Main::InstalledServices().showLogin) {
		main();
	} else {
		LogMissingHomeService("log-in dialog");
	}
}

void AddHomeUsageEvent(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type) {
	const auto &sink = Main::InstalledServices().addUsageEvent;
	if (!sink) {
		LogMissingHomeService("usage events");
		return;
	}
	sink(key, value, element, type);
}

} // namespace Graphics
