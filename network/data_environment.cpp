/*
 * Chooses the back end address for requests. baseUrl() takes the address variable when it passes
 * IsAcceptableBaseUrl(), and otherwise maps the result of configuredEnvironment() to a built-in
 * address. Nothing is cached, so a change of variable or setting shows on the next call; the one
 * state kept is the last refused value, for logging.
 */
#include "network/data_environment.h"

#include "base/logs.h"
#include "core/application.h"
#include "core/core_settings.h"

#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>

#include <mutex>

namespace Data {
namespace {

using Environment = Core::Settings::ApiEnvironment;

constexpr auto kBaseUrlVariable = "KORVID_CONNECT_BASE_URL";
constexpr auto kEnvironmentVariable = "KORVID_CONNECT_ENV";

[[nodiscard]] bool IsLoopbackHost(const QString &host) {
	if (host.compare("localhost", Qt::CaseInsensitive) == 0) {
		return true;
	}
	// A host that is no IP literal gives a null address, so no name but localhost passes and no
	// lookup is made.
	const auto address = QHostAddress(host);
	return !address.isNull() && address.isLoopback();
}

// One line per value, so that every request does not repeat it.
void LogIgnoredBaseUrl(const QString &value) {
	static auto mutex = std::mutex();
	static auto logged = QString();
	const auto lock = std::lock_guard(mutex);
	// Just the last value is remembered: refusing A, A, B, A writes three lines.
	if (logged == value) {
		return;
	}
	logged = value;
	// Tolerant parsing, as the value may have failed the strict one; the user name and password
	// are left out of the log.
	const auto shown = QUrl(value, QUrl::TolerantMode).toString(
		QUrl::RemoveUserInfo);
	LOG(("Api Environment: ignoring %1 \"%2\": only https, or http to "
		"this computer, is taken.").arg(kBaseUrlVariable, shown));
}

} // namespace

QString normalizeBaseUrl(QString url) {
	url = url.trimmed();
	// A value of slashes alone ends up empty, which baseUrl() treats as not set.
	while (url.endsWith('/')) {
		url.chop(1);
	}
	return url;
}

bool IsAcceptableBaseUrl(const QString &url) {
	const auto parsed = QUrl(url, QUrl::StrictMode);
	// A text without a scheme can parse as a valid relative URL, so the host has to be checked as
	// well.
	if (!parsed.isValid() || parsed.host().isEmpty()) {
		return false;
	}
	const auto scheme = parsed.scheme().toLower();
	return (scheme == "https")
		|| (scheme == "http" && IsLoopbackHost(parsed.host()));
}

int configuredEnvironment() {
	const auto name = qEnvironmentVariable(kEnvironmentVariable)
		.trimmed()
		.toLower();
	// An explicit "auto" skips the setting and returns Auto, which BuiltInBaseUrl() maps to
	// production.
	if (name == "auto") {
		return int(Environment::Auto);
	} else if (name == "prod" || name == "production" || name == "release") {
		return int(Environment::Production);
	} else if (name == "test" || name == "testing" || name == "qa") {
		return int(Environment::Testing);
	} else if (name == "pre"
		|| name == "pre-release"
		|| name == "pre_release"
		|| name == "uat") {
		return int(Environment::PreRelease);
	} else if (name == "dev" || name == "development" || name == "debug") {
		return int(Environment::Development);
	}
	// Reached when the variable is unset or holds an unlisted name. The application may not exist
	// yet, and then the setting counts as automatic.
	const auto setting = Core::Application::Instance
		? Core::App().settings().apiEnvironment()
		: Environment::Auto;
	return (setting == Environment::Auto)
		? int(Environment::Production)
		: int(setting);
}

QString BuiltInBaseUrl(int environment) {
	switch (Environment(environment)) {
	case Environment::PreRelease:
		return normalizeBaseUrl(KORVID_BACKEND_PRERELEASE_URL);
	case Environment::Development:
		return normalizeBaseUrl(KORVID_BACKEND_DEVELOPMENT_URL);
	case Environment::Testing:
		return normalizeBaseUrl(KORVID_BACKEND_TESTING_URL);
	case Environment::Auto:
	case Environment::Production:
		// Leaves the switch for the production address below, where a number outside the
		// enumeration ends up too.
		break;
	}
	return normalizeBaseUrl(KORVID_BACKEND_PRODUCTION_URL);
}

QString baseUrl() {
	const auto variable = normalizeBaseUrl(
		qEnvironmentVariable(kBaseUrlVariable));
	if (!variable.isEmpty()) {
		if (IsAcceptableBaseUrl(variable)) {
			return variable;
		}
		// A refused value does not stop the request; it is logged and the built-in address is
		// used.
		LogIgnoredBaseUrl(variable);
	}
	return BuiltInBaseUrl(configuredEnvironment());
}

QString baseOssPath() {
	return "business/app/";
}

} // namespace Data
