#pragma once

#include "rpl/producer.h"

#include <QtCore/QString>

#include <memory>

namespace Data {

// The logged-in user as the back-end client sees it: the access token that
// requests carry as "Authorization", the user id and the login state codes.
// The cloud-data layer installs its own; until then one over Core::Settings
// stands in.
class LoginState {
public:
	virtual ~LoginState() = default;

	// The in-memory access token, empty while nobody is logged in. Safe
	// from any thread.
	[[nodiscard]] virtual QString token() const = 0;
	// Replaces the in-memory token; the stored one stays as it is.
	virtual void setToken(const QString &token) = 0;
	// The numeric id of the logged-in user.
	[[nodiscard]] virtual int userId() const = 0;

	// Login state codes; 7 means that the token expired. GUI thread.
	[[nodiscard]] virtual rpl::producer<int> loginResEvent() const = 0;
	virtual void fireLoginRes(int code) = 0;

	// The token-expired handling: the in-memory and the stored token are
	// emptied, the settings are written and 7 fires. GUI thread.
	virtual void expireToken();

	[[nodiscard]] bool loggedIn() const {
		return !token().isEmpty();
	}
};

// The installed login state, or the one over Core::Settings.
[[nodiscard]] LoginState &CurrentLogin();
void SetLoginState(std::shared_ptr<LoginState> state);

// Schedules the token-expired handling on the GUI thread, 100 ms from now.
// Safe from any thread; dropped while no application object exists.
void ScheduleTokenExpired();

} // namespace Data
