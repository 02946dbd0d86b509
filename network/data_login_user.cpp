#include "network/data_login.h"

#include "Data/data_aes.h"
#include "Data/data_util.h"
#include "base/logs.h"
#include "base/timer.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "network/data_manager.h"
#include "network/data_print_log.h"
#include "network/net_rest_client.h"
#include "ui/quitting_check.h"
#include "util/json_util.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace Data {
namespace {

[[nodiscard]] QString JsonText(const nlohmann::json &object, const char *key) {
	if (!object.is_object()) {
		return QString();
	}
	const auto i = object.find(key);
	return (i != object.end() && i->is_string())
		? QString::fromStdString(i->get<std::string>())
		: QString();
}

[[nodiscard]] int JsonInt(const nlohmann::json &object, const char *key) {
	if (!object.is_object()) {
		return 0;
	}
	const auto i = object.find(key);
	return (i != object.end() && i->is_number())
		? Util::JsonUtil::jsonToInt(*i)
		: 0;
}

[[nodiscard]] Net::Headers Headers(const QString &token = QString()) {
	auto result = Net::Headers{ { "Content-Type", "application/json" } };
	if (!token.isEmpty()) {
		result.insert("Authorization", token);
	}
	return result;
}

[[nodiscard]] QString StoredToken() {
	return Core::Application::Instance
		? Core::App().settings().token()
		: QString();
}

void StoreToken(const QString &token) {
	if (Core::Application::Instance) {
		Core::App().settings().setToken(token);
		Core::WriteSettings();
	}
}

// Runs on the GUI thread after the caller returns.
void PostToGui(std::function<void()> callback) {
	if (const auto app = QCoreApplication::instance()) {
		QMetaObject::invokeMethod(app, std::move(callback), Qt::QueuedConnection);
	}
}

std::mutex AdministratorsMutex;
QStringList Administrators = QString(KORVID_ADMIN_LIST).split(
	',',
	Qt::SkipEmptyParts);

} // namespace

QString Login::token() const {
	const auto lock = std::lock_guard(_userMutex);
	return _token;
}

void Login::setToken(const QString &token) {
	const auto lock = std::lock_guard(_userMutex);
	_token = token;
}

int Login::userId() const {
	const auto lock = std::lock_guard(_userMutex);
	return _userInfo.userId;
}

Login::UserInfo Login::userInfo() const {
	const auto lock = std::lock_guard(_userMutex);
	return _userInfo;
}

void Login::setUserInfo(const UserInfo &info) {
	const auto lock = std::lock_guard(_userMutex);
	_userInfo = info;
}

void Login::setLocalAvatar(const QString &path) {
	const auto lock = std::lock_guard(_userMutex);
	_userInfo.localAvatar = path;
}

Login::LoginType Login::loginType() const {
	return _loginType;
}

void Login::setLoginType(LoginType type) {
	_loginType = type;
}

void Login::SetAdministrators(QStringList list) {
	const auto lock = std::lock_guard(AdministratorsMutex);
	Administrators = std::move(list);
}

void Login::Install() {
	// The object lives as long as the process: the state holds no share.
	const auto login = instance();
	SetLoginState(std::shared_ptr<LoginState>(login, [](LoginState*) {}));
	login->armCheckTask();
}

void Login::restoreStoredLogin() {
	if (!Core::Application::Instance) {
		return;
	}
	const auto &settings = Core::App().settings();
	auto info = UserInfo();
	info.userId = settings.userId();
	info.nickname = settings.userNickname();
	info.avatar = settings.userAvatar();
	info.localAvatar = settings.userLocalAvatar();
	info.phone = settings.userPhone();
	info.email = settings.userEmail();
	const auto token = settings.token();
	const auto lock = std::lock_guard(_userMutex);
	_token = token;
	_userInfo = info;
}

bool Login::IsAdministrator(const QString &phone, const QString &email) {
	auto list = QStringList();
	{
		const auto lock = std::lock_guard(AdministratorsMutex);
		list = Administrators;
	}
	for (const auto &entry : list) {
		const auto trimmed = entry.trimmed();
		if (trimmed.isEmpty()) {
			continue;
		} else if ((!phone.isEmpty() && trimmed == phone)
			|| (!email.isEmpty() && trimmed == email)) {
			return true;
		}
	}
	return false;
}

QByteArray Login::DecryptLoginData(const QByteArray &base64) {
	const auto plain = Data::decryptAES128(
		QByteArray::fromBase64(base64),
		PrintLog::BodyKey());
	const auto zero = plain.indexOf('\0');
	return (zero >= 0) ? plain.left(zero) : plain;
}

void Login::userLogin(
		LoginType type,
		QString account,
		QString credentials,
		std::function<void(int result)> done) {
	const auto body = nlohmann::ordered_json{
		{ "username", account.toStdString() },
		{ "credentials", credentials.toStdString() },
	}.dump();
	const auto finish = [=](int result) {
		if (done) {
			done(result);
		}
	};
	const auto onData = [=, this](QByteArray reply) {
		auto found = false;
		const auto result = Data::parse(reply, [&](const nlohmann::json &data) {
			if (!data.is_string()) {
				return;
			}
			const auto text = DecryptLoginData(
				QByteArray::fromStdString(data.get<std::string>()));
			const auto parsed = Util::JsonUtil::readJson(text).value_or(
				nlohmann::json());
			const auto entry = parsed.is_object()
				? parsed.find("userInfo")
				: parsed.end();
			const auto user = (entry != parsed.end()) ? &*entry : nullptr;
			if (user) {
				auto info = UserInfo();
				info.userId = JsonInt(*user, "userId");
				info.nickname = JsonText(*user, "nickname");
				info.avatar = JsonText(*user, "avatar");
				const auto token = JsonText(parsed, "token");
				{
					const auto lock = std::lock_guard(_userMutex);
					_token = token;
					_userInfo = info;
				}
				StoreToken(token);
				found = true;
			} else {
				{
					const auto lock = std::lock_guard(_userMutex);
					_token = QString();
					_userInfo = UserInfo();
				}
				StoreToken(QString());
			}
		});
		if (found && result == 200 && !token().isEmpty()) {
			fireLoginRes(0);
			getUserInfo(true, QString());
		} else if (result == 200) {
			fireLoginRes(-2);
		} else {
			fireLoginRes(result);
		}
		finish(result);
	};
	const auto onError = [=, this](QNetworkReply::NetworkError) {
		fireLoginRes(-3);
		finish(-1);
	};
	const auto issued = Net::RestClient::post(
		(type == 1) ? Manager::emailLoginUrl() : Manager::phoneLoginUrl(),
		QByteArray::fromStdString(body),
		false,
		Headers(),
		onData,
		onError);
	if (!issued) {
		PostToGui([=] { finish(-1); });
	}
}

void Login::getVerificationCode(
		LoginType type,
		QString account,
		QString uuid,
		QString captchaCode) {
	const auto body = (type == 1)
		? nlohmann::ordered_json{
			{ "emailAddress", account.toStdString() },
		}.dump()
		: nlohmann::ordered_json{
			{ "phoneNumber", account.toStdString() },
			{ "captchaCode", captchaCode.toStdString() },
			{ "uuid", uuid.toStdString() },
		}.dump();
	Net::RestClient::post(
		(type == 1) ? Manager::sendCodeEmailUrl() : Manager::sendCodePhoneUrl(),
		QByteArray::fromStdString(body),
		false,
		Headers(),
		[=, this](QByteArray reply) {
			_codeResEvent.fire((Data::parse(reply, [](const nlohmann::json &) {}) == 200) ? 1 : 2);
		},
		[=, this](QNetworkReply::NetworkError) {
			_codeResEvent.fire(3);
		});
}

void Login::takeUserInfo(const nlohmann::json &data, const QString &token) {
	auto info = userInfo();
	info.userId = JsonInt(data, "userId");
	info.nickname = JsonText(data, "nickname");
	info.avatar = JsonText(data, "avatar");
	info.phone = JsonText(data, "phone");
	info.email = JsonText(data, "email");
	// Worked out again for every reply: another account is no
	// administrator because the one before was.
	info.isAdmin = IsAdministrator(info.phone, info.email);
	if (Core::Application::Instance) {
		auto &settings = Core::App().settings();
		settings.setUserEmail(info.email);
		settings.setUserPhone(info.phone);
		settings.setUserNickname(info.nickname);
		settings.setUserId(info.userId);
		settings.setUserAvatar(info.avatar);
	}
	const auto lock = std::lock_guard(_userMutex);
	_userInfo = info;
	_token = token;
}

void Login::getUserInfo(bool afterLogin, QString given) {
	if (Ui::IsQuitting()) {
		return;
	}
	const auto used = given.isEmpty() ? StoredToken() : given;
	if (used.isEmpty()) {
		return;
	}
	Net::RestClient::postInBackground(
		Manager::userInfoUrl(),
		QByteArray(),
		Headers(used),
		[=, this](QByteArray reply) {
			userInfoPending = false;
			if (Ui::IsQuitting()) {
				return;
			}
			auto complete = false;
			const auto code = Data::parse(reply, [&](
					const nlohmann::json &data) {
				if (!data.is_object()) {
					StoreToken(QString());
					return;
				}
				takeUserInfo(data, used);
				complete = true;
			});
			if (!complete || code != 200) {
				userInfoLoaded = false;
				return;
			}
			userInfoLoaded = true;
			if (!given.isEmpty()) {
				StoreToken(given);
			}
			if (afterLogin) {
				fireLoginRes(0);
				if (const auto &refresh = CurrentCatalogue().keptBody) {
					[[maybe_unused]] const auto kept = refresh(0, QString(), true);
				}
			} else {
				fireLoginRes(1);
			}
			fireLoginRes(101);
		},
		[=, this](QNetworkReply::NetworkError) {
			userInfoLoaded = false;
			userInfoPending = false;
		});
}

void Login::userLogout() {
	{
		const auto lock = std::lock_guard(_userMutex);
		_token = QString();
		_userInfo = UserInfo();
	}
	fireLoginRes(8);
	if (const auto &clear = CurrentCatalogue().clearCacheData) {
		clear();
	}
}

void Login::userLogoff() {
	const auto used = token();
	if (used.isEmpty()) {
		fireLoginRes(6);
		return;
	}
	const auto forget = [=, this] {
		const auto lock = std::lock_guard(_userMutex);
		_token = QString();
		_userInfo = UserInfo();
	};
	Net::RestClient::post(
		Manager::userLogoffUrl(),
		QByteArray(),
		false,
		Headers(used),
		[=, this](QByteArray reply) {
			auto arrived = false;
			const auto code = Data::parse(reply, [&](const nlohmann::json &) {
				arrived = true;
			});
			forget();
			StoreToken(QString());
			fireLoginRes((arrived && code == 200) ? 7 : 6);
		},
		[=, this](QNetworkReply::NetworkError) {
			userInfoLoaded = false;
			forget();
			fireLoginRes(6);
		});
}

void Login::armCheckTask() {
	if (Ui::IsQuitting()) {
		return;
	}
	const auto app = QCoreApplication::instance();
	if (!app) {
		return;
	}
	if (!_checkTimer) {
		// Owned by the application, so that it goes before the event loop.
		_checkTimer = new base::Timer([=, this] { loginCheckTask(); });
		_checkTimer->setParent(app);
	}
	_checkTimer->callOnce(kFirstCheckDelay);
}

void Login::cancelCheckTask() {
	if (_checkTimer) {
		_checkTimer->cancel();
	}
}

crl::time Login::checkTaskRemaining() const {
	return _checkTimer ? _checkTimer->remainingTime() : crl::time(-1);
}

void Login::loginCheckTask() {
	const auto closing = Ui::IsQuitting();
	auto again = false;
	if (!userInfoLoaded
		&& !userInfoPending
		&& !closing
		&& !StoredToken().isEmpty()) {
		userInfoPending = true;
		getUserInfo(false, QString());
		again = true;
	}
	const auto catalogue = CurrentCatalogue();
	const auto load = [&](
			const std::function<bool()> &missing,
			const std::function<void()> &request) {
		if (!closing && missing && missing()) {
			if (request) {
				request();
			}
			again = true;
		}
	};
	load(catalogue.sceneTypesMissing, catalogue.reqSceneTemplatType);
	load(catalogue.sceneSizesMissing, catalogue.reqSceneTemplatSize);
	load(catalogue.allLabelTypesMissing, catalogue.reqAllLabelTypes);
	if (again && _checkTimer) {
		_checkTimer->callOnce(kCheckInterval);
	}
	DEBUG_LOG(("Login::loginCheckTask:  waiting 5s......"));
}

rpl::producer<int> Login::loginResEvent() const {
	return _loginResEvent.events();
}

void Login::fireLoginRes(int code) {
	_loginResEvent.fire_copy(code);
}

rpl::producer<int> Login::codeResEvent() const {
	return _codeResEvent.events();
}

} // namespace Data
