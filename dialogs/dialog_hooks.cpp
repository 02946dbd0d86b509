/*
 * Keeps the replaceable services of the dialogs in one process-wide state and picks a fallback
 * when a service is absent. A setter overwrites the stored function and the matching call looks it
 * up at the moment of use, so installing an empty function brings the fallback back. The settings
 * fall back to those of the application, the other functions to one log line.
 */
#include "dialogs/dialog_hooks.h"

#include "base/logs.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "dialogs/dialog_content.h"

namespace Dialog {
namespace {

struct HookState {
	AgreementViewer agreementViewer;
	UsagePolicyFactory usagePolicyFactory;
	CableEditorOpener cableEditorOpener;
	std::function<Core::Settings&()> settings;
	QUrl website;
	bool agreementLogged = false;
	bool usagePolicyLogged = false;
	bool cableEditorLogged = false;
};

HookState &State() {
	static auto result = HookState();
	return result;
}

// Once reported, a service stays silent, even if it is installed and removed again later.
void LogMissingOnce(bool &logged, const char *what) {
	if (!logged) {
		logged = true;
		LOG(("Dialog Info: %1 is not available yet.").arg(what));
	}
}

} // namespace

void SetAgreementViewer(AgreementViewer viewer) {
	State().agreementViewer = std::move(viewer);
}

void ShowAgreement(int type, const QFont &font, QWidget *parent) {
	if (const auto &viewer = State().agreementViewer) {
		viewer(type, font, parent);
	} else {
		LogMissingOnce(State().agreementLogged, "The agreement viewer");
	}
}

void SetUsagePolicyFactory(UsagePolicyFactory factory) {
	State().usagePolicyFactory = std::move(factory);
}

object_ptr<Content> MakeUsagePolicy(int mode, QWidget *parent) {
	if (const auto &factory = State().usagePolicyFactory) {
		return factory(mode, parent);
	}
	// The null may go straight to show(), which answers 1 for it and shows nothing.
	LogMissingOnce(State().usagePolicyLogged, "The usage-policy dialog");
	return nullptr;
}

void SetCableEditorOpener(CableEditorOpener opener) {
	State().cableEditorOpener = std::move(opener);
}

bool OpenCableEditor() {
	if (const auto &opener = State().cableEditorOpener) {
		return opener();
	}
	LogMissingOnce(State().cableEditorLogged, "The cable editor");
	return false;
}

void SetSettingsSource(std::function<Core::Settings&()> source) {
	State().settings = std::move(source);
}

Core::Settings &CurrentSettings() {
	if (const auto &source = State().settings) {
		return source();
	}
	return Core::App().settings();
}

void SetMakerWebsite(const QString &address) {
	// QUrl lower-cases the scheme while parsing, so a scheme typed in capitals still passes the
	// test below.
	const auto url = QUrl(address.trimmed(), QUrl::StrictMode);
	const auto valid = url.isValid()
		&& (url.scheme() == QLatin1String("https"))
		&& !url.host().isEmpty()
		&& url.userInfo().isEmpty();
	// Blank text clears the address without a log line; rejected text clears it too, but is
	// logged.
	if (!valid && !address.trimmed().isEmpty()) {
		LOG(("Dialog Error: the maker's web site must be an https address."));
	}
	State().website = valid ? url : QUrl();
}

QUrl MakerWebsite() {
	return State().website;
}

} // namespace Dialog
