#pragma once

#include "core/application.h"
#include "core/core_settings.h"
#include "dialogs/account/login_dialog.h"
#include "dialogs/account/login_views.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/dialog_layer_widget.h"
#include "dialogs/layer_widget.h"
#include "dialogs/window_layers.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "network/data_login.h"
#include "support/fake_backend/fake_backend.h"
#include "support/pump_events.h"
#include "support/test_integration.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace test::account {

template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T> &b) {
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

inline bool WaitUntil(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		QThread::msleep(1);
	}
	return true;
}

inline void Spin(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < ms) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		QThread::msleep(1);
	}
}

// Calls the callback once, from the event loop, as soon as the condition
// holds: inside a nested loop that waits for a reply, for example.
inline void OnceTrue(
		QObject *context,
		std::function<bool()> condition,
		std::function<void()> callback) {
	const auto timer = new QTimer(context);
	timer->setInterval(5);
	QObject::connect(timer, &QTimer::timeout, context, [=] {
		if (!condition()) {
			return;
		}
		timer->stop();
		timer->deleteLater();
		callback();
	});
	timer->start();
}

inline void Mouse(
		QWidget *widget,
		QEvent::Type type,
		QPoint local,
		Qt::MouseButton button = Qt::LeftButton) {
	auto e = QMouseEvent(
		type,
		local,
		widget->mapToGlobal(local),
		button,
		(type == QEvent::MouseButtonRelease) ? Qt::NoButton : button,
		Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &e);
}

inline void Click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton) {
	const auto local = widget->rect().center();
	Mouse(widget, QEvent::MouseMove, local, Qt::NoButton);
	Mouse(widget, QEvent::MouseButtonPress, local, button);
	Mouse(widget, QEvent::MouseButtonRelease, local, button);
}

inline QStringList ShownToasts() {
	auto result = QStringList();
	for (const auto widget : QApplication::allWidgets()) {
		const auto toast = qobject_cast<Ui::Toast*>(widget);
		if (toast && toast->isVisible()) {
			result.push_back(toast->text());
		}
	}
	return result;
}

inline void HideToasts() {
	for (const auto widget : QApplication::allWidgets()) {
		if (const auto toast = qobject_cast<Ui::Toast*>(widget)) {
			toast->hide();
		}
	}
}

// Runs every delay of the dialogs 50 times faster and keeps what was
// asked for.
class FastDelays final : public Main::DelayRunner {
public:
	void callAfter(
			int ms,
			QObject *context,
			std::function<void()> callback) override {
		{
			const auto lock = std::lock_guard(_mutex);
			_asked.push_back(ms);
		}
		QTimer::singleShot(std::max(1, ms / 50), context, std::move(callback));
	}
	[[nodiscard]] std::vector<int> asked() const {
		const auto lock = std::lock_guard(_mutex);
		return _asked;
	}
	[[nodiscard]] int count(int ms) const {
		const auto lock = std::lock_guard(_mutex);
		return int(std::count(_asked.begin(), _asked.end(), ms));
	}
	void clear() {
		const auto lock = std::lock_guard(_mutex);
		_asked.clear();
	}

private:
	mutable std::mutex _mutex;
	std::vector<int> _asked;

};

using UsageEvent = std::tuple<QString, QString, QString, QString>;

// The fake back end, a shown main window, the language texts and the
// services the dialogs call.
class AccountTest : public ::testing::Test {
public:
	void SetUp() override {
		qputenv("KORVID_CONNECT_BASE_URL", backEnd.baseUrl().toUtf8());
		Lang::SetInstance(&lang);
		settings().setLanguage(Core::Settings::Language::English);
		login().setToken(QString());
		login().setUserInfo({});
		settings().setToken(QString());
		// The periodic user-information check would end a QR login when a
		// token another test stored is still found.
		login().cancelCheckTask();
		delays = std::make_shared<FastDelays>();
		Main::SetDelayRunner(delays);
		auto services = Main::Services();
		services.addUsageEvent = [this](
				const QString &key,
				const QString &value,
				const QString &element,
				const QString &type) {
			usage.emplace_back(key, value, element, type);
		};
		services.writeSettings = [this] { ++settingsWrites; };
		Main::SetServices(std::move(services));
		login().loginResEvent() | rpl::start_with_next([this](int code) {
			codes.push_back(code);
		}, lifetime);
		window = std::make_unique<QWidget>();
		window->resize(1000, 700);
		window->show();
		Window::SetDialogWindow(window.get());
		HideToasts();
	}
	void TearDown() override {
		// A login that succeeded asks for the user's information in the
		// background: its answer ends a QR login, so it must reach this
		// test rather than the next one.
		// A login told as succeeded (0) has sent that request in the
		// background, which may not have reached the fake yet; a request
		// answered with an error is told nothing, so a quiet spell ends
		// the wait too.
		const auto owed = std::size_t(
			std::count(codes.begin(), codes.end(), 0) ? 1 : 0);
		auto seen = std::size_t(0);
		auto since = QElapsedTimer();
		since.start();
		WaitUntil([&] {
			const auto requests = bodies("/api/login/login/user/info").size();
			if (requests != seen) {
				seen = requests;
				since.restart();
			}
			const auto quiet = (since.elapsed() > 500);
			const auto answered = std::count(codes.begin(), codes.end(), 101);
			return (requests >= owed || quiet)
				&& (answered >= std::ptrdiff_t(requests) || quiet);
		});
		Dialog::Login::SetAgreementConfirm(nullptr);
		HideToasts();
		lifetime.destroy();
		Window::SetDialogWindow(nullptr);
		window = nullptr;
		test::FlushEvents();
		Main::SetServices({});
		Main::SetDelayRunner(nullptr);
		login().setToken(QString());
		login().setUserInfo({});
		settings().setToken(QString());
		settings().setLanguage(Core::Settings::Language::English);
		Lang::SetInstance(nullptr);
		qunsetenv("KORVID_CONNECT_BASE_URL");
	}

	void chinese() {
		settings().setLanguage(Core::Settings::Language::Chinese);
		lang.switchToCustomFile(":/langs/lang_zh.strings");
	}

	[[nodiscard]] static Data::Login &login() {
		return *Data::Login::instance();
	}
	[[nodiscard]] static Core::Settings &settings() {
		return Core::App().settings();
	}

	[[nodiscard]] Dialog::LayerStackWidget *stack() const {
		return Dialog::WindowLayers::Instance().stack();
	}
	[[nodiscard]] Dialog::Content *topBody() const {
		const auto layers = stack();
		const auto layer = layers
			? dynamic_cast<Dialog::DialogLayerWidget*>(layers->currentLayer())
			: nullptr;
		return layer ? layer->content() : nullptr;
	}

	// Shows the login dialog over the window and waits for its first QR
	// code to be asked for.
	QPointer<Dialog::Login> showLogin() {
		const auto box = new Dialog::Login(window.get());
		const auto result = QPointer<Dialog::Login>(box);
		Dialog::show(
			object_ptr<Dialog::Content>(box),
			Dialog::LayerOption::ReplaceShown);
		return result;
	}

	// What the fake received on a path: bodies, or one query value.
	[[nodiscard]] std::vector<QByteArray> bodies(const QString &path) const {
		auto result = std::vector<QByteArray>();
		for (const auto &request : backEnd.server().requests()) {
			if (request.path == path) {
				result.push_back(request.body);
			}
		}
		return result;
	}
	[[nodiscard]] std::vector<QString> queries(
			const QString &path,
			const QString &key) const {
		auto result = std::vector<QString>();
		for (const auto &request : backEnd.server().requests()) {
			if (request.path == path) {
				result.push_back(request.queryValue(key));
			}
		}
		return result;
	}
	[[nodiscard]] int requests(const QString &path) const {
		return backEnd.server().count(path);
	}
	[[nodiscard]] std::vector<QByteArray> codeRequests() const {
		return bodies("/api/login/sendCodeEmail") + bodies("/api/login/sendCodePhoneCheck");
	}
	[[nodiscard]] std::vector<QString> captchaUuids() const {
		return queries("/api/login/captcha.jpg", "uuid");
	}
	[[nodiscard]] std::vector<QString> qrDrops() const {
		return queries("/api/qrcode/v1/disconnect", "code");
	}
	[[nodiscard]] int qrRequests() const {
		return requests("/api/qrcode/v1/create");
	}
	[[nodiscard]] int loginRequests() const {
		return requests("/api/login/login/email") + requests("/api/login/login/phone");
	}
	void setCodeReply(HttpResponse reply) {
		backEnd.setAccountReply("/api/login/sendCodeEmail", reply);
		backEnd.setAccountReply("/api/login/sendCodePhoneCheck", reply);
	}
	void setLoginReply(std::optional<HttpResponse> reply) {
		if (reply) {
			backEnd.setAccountReply("/api/login/login/email", *reply);
		} else {
			backEnd.clearAccountReplies();
		}
	}
	static constexpr auto kCode = "246810";

	mutable FakeBackEnd backEnd;
	Lang::Instance lang;
	std::shared_ptr<FastDelays> delays;
	std::vector<UsageEvent> usage;
	std::vector<int> codes;
	int settingsWrites = 0;
	std::unique_ptr<QWidget> window;
	rpl::lifetime lifetime;

};

} // namespace test::account
