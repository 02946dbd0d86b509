#include "Data/data_login_state.h"

#include "core/application.h"
#include "core/core_settings.h"
#include "rpl/event_stream.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <mutex>

namespace Data {
namespace {

constexpr auto kTokenExpiredDelay = 100;
constexpr auto kTokenExpiredCode = 7;

// Until a user object is installed: the token of the settings, held in
// memory, and the state stream.
class SettingsLoginState final : public LoginState {
public:
	QString token() const override {
		const auto lock = std::lock_guard(_mutex);
		if (!_tokenRead && Core::IsAppLaunched()) {
			_token = Core::App().settings().token();
			_tokenRead = true;
		}
		return _token;
	}
	void setToken(const QString &token) override {
		const auto lock = std::lock_guard(_mutex);
		_token = token;
		_tokenRead = true;
	}
	int userId() const override {
		return Core::Application::Instance
			? Core::App().settings().userId()
			: -1;
	}
	rpl::producer<int> loginResEvent() const override {
		return _events.events();
	}
	void fireLoginRes(int code) override {
		_events.fire_copy(code);
	}

private:
	mutable std::mutex _mutex;
	mutable QString _token;
	mutable bool _tokenRead = false;
	rpl::event_stream<int> _events;

};

std::mutex StateMutex;
std::shared_ptr<LoginState> Installed;

} // namespace

void LoginState::expireToken() {
	setToken(QString());
	if (Core::Application::Instance) {
		Core::App().settings().setToken(QString());
	}
	Core::WriteSettings();
	fireLoginRes(kTokenExpiredCode);
}

LoginState &CurrentLogin() {
	const auto lock = std::lock_guard(StateMutex);
	if (!Installed) {
		Installed = std::make_shared<SettingsLoginState>();
	}
	return *Installed;
}

void SetLoginState(std::shared_ptr<LoginState> state) {
	const auto lock = std::lock_guard(StateMutex);
	Installed = std::move(state);
}

void ScheduleTokenExpired() {
	const auto app = QCoreApplication::instance();
	if (!app || QCoreApplication::closingDown()) {
		return;
	}
	// Armed on the GUI thread, whose event loop is sure to run; a worker's
	// may end before the timer fires.
	QMetaObject::invokeMethod(app, [=] {
		QTimer::singleShot(kTokenExpiredDelay, app, [] {
			CurrentLogin().expireToken();
		});
	}, Qt::QueuedConnection);
}

} // namespace Data
