/*
 * Drives the consent form, the withdrawal form and the agreement viewer with real clicks, against
 * an HTTP server on the loopback address. The fixture points the base URL in the environment at
 * that server, shows a box through the dialog host and returns a guarded pointer, which turns null
 * once the box is deleted. Tests then compare the stored policy state, the tokens and the
 * inherited counters (quits, refreshes, cleared data, closed labels) with what the click has to
 * cause. Kind 0 opens the consent form and kind 1 the withdrawal form. Delayed steps wait on a
 * clock that a test runs by hand, while withdrawal replies come through the event loop and have to
 * be waited for.
 */
#include "dialogs/guide/usage_policy.h"

#include "guide_fixture.h"
#include "network/data_login.h"
#include "network/net_rest_client.h"
#include "rpl/lifetime.h"
#include "support/loopback_http.h"
#include "support/own_label_text.h"
#include "support/settle.h"
#include "support/text_fit.h"
#include "styles/style_Dialog.h"
#include "window/dialog_host.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtGui/QTextDocument>
#include <QtWidgets/QTextBrowser>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using Button = Dialog::UsagePolicy::Button;

// The base URL and the login token belong to the whole process, not to a test. The fixture
// therefore saves the one and clears the other, or they would leak into the next test run in the
// same process.
class UsagePolicyTest : public test::guide::GuideTest {
public:
	void SetUp() override {
		GuideTest::SetUp();
		// Has to be read before setBaseUrl() overwrites the variable; TearDown() writes it back.
		_previousBase = qgetenv("KORVID_CONNECT_BASE_URL");
		setBaseUrl(server.url("/api"));
		Dialog::hideDialog();
		test::dialogs::Flush();
	}
	// A click whose request is answered as an event: waits for its reply.
	void clickAndWaitForTheAnswer(QWidget *button) {
		auto answered = false;
		// Connected before the click, so that a reply finishing early is not missed. The manager
		// emits this signal for failed replies as well, which ends the wait when the connection is
		// refused. It does not tell requests apart, so no other request may be in flight.
		const auto connection = QObject::connect(
			Net::RestClient::manager(),
			&QNetworkAccessManager::finished,
			[&] { answered = true; });
		test::dialogs::Click(button);
		test::dialogs::WaitUntil([&] { return answered; });
		// The lambda writes to a local variable by reference, so the connection must be cut before
		// this function returns.
		QObject::disconnect(connection);
		// Lets work queued by the reply's handlers run before the caller checks its effects.
		test::dialogs::Flush();
	}

	void TearDown() override {
		// The box goes first, while the server, the token and the base class's state still exist;
		// the base class is torn down last, in the reverse order of SetUp().
		Dialog::hideDialog();
		test::dialogs::Flush();
		Data::Login::instance()->setToken(QString());
		qputenv("KORVID_CONNECT_BASE_URL", _previousBase);
		GuideTest::TearDown();
	}

	void setBaseUrl(const QString &url) {
		qputenv("KORVID_CONNECT_BASE_URL", url.toUtf8());
	}

	// Returns the body found on top of the layers, not the pointer just created. If something else
	// is on top the cast gives null, so callers assert on the result before they use it.
	QPointer<Dialog::UsagePolicy> open(int kind) {
		Dialog::show(
			object_ptr<Dialog::Content>(new Dialog::UsagePolicy(kind, window.get())),
			Dialog::LayerOption(1));
		test::dialogs::Flush();
		return QPointer<Dialog::UsagePolicy>(
			dynamic_cast<Dialog::UsagePolicy*>(topBody()));
	}

	// Belongs to the fixture, so it starts without requests or routes in each test and is still
	// alive while TearDown() closes the box.
	test::LoopbackHttpServer server;

private:
	QByteArray _previousBase;
};

// Three answers from four starting states make twelve rounds. The result must not depend on the
// start: from 1, Agree still has to store 0 and start the home guide once, without a quit.
TEST_F(UsagePolicyTest, ConsentAnswersMoveTheStateFromAnyStart) {
	struct Case {
		Button button;
		int state;
		int homeGuideStarts;
		int quits;
	};
	for (const auto start : { -1, -2, 1, 0 }) {
		for (const auto &c : {
				Case{ Button::Agree, 0, 1, 0 },
				Case{ Button::DeclineBrowse, 1, 0, 0 },
				Case{ Button::DeclineExit, -2, 0, 1 } }) {
			SCOPED_TRACE(start);
			SCOPED_TRACE(int(c.button));
			settings->setUsagePolicyState(start);
			// Zeroed after the start state is stored, so that storing it is not mistaken for the
			// click's own write.
			homeGuideStarts = quits = settingsWrites = 0;
			const auto box = open(0);
			ASSERT_NE(box, nullptr);
			test::dialogs::Click(box->button(c.button));
			test::dialogs::Flush();
			EXPECT_EQ(settings->usagePolicyState(), c.state);
			// Asked for even where the answer equals the start, as with start 0 and Agree. How
			// many writes one answer takes is left open.
			EXPECT_GE(settingsWrites, 1);
			EXPECT_EQ(homeGuideStarts, c.homeGuideStarts);
			EXPECT_EQ(quits, c.quits);
			EXPECT_EQ(box, nullptr);
		}
	}
}

// Both forms are one class, and the buttons of the form not shown exist too. They are told apart
// by visibility, so a null check on button() would prove nothing.
TEST_F(UsagePolicyTest, FormsShowTheirOwnButtonsAndTexts) {
	const auto consent = open(0);
	ASSERT_NE(consent, nullptr);
	for (const auto button : { Button::UserAgreement, Button::PrivacyPolicy,
			Button::Agree, Button::DeclineExit, Button::DeclineBrowse }) {
		EXPECT_TRUE(consent->button(button)->isVisible());
	}
	EXPECT_FALSE(consent->button(Button::ConfirmWithdrawal)->isVisible());
	EXPECT_FALSE(consent->button(Button::KeepConsent)->isVisible());
	EXPECT_TRUE(consent->body()->toPlainText().contains("Welcome to Korvid"));
	EXPECT_EQ(consent->size(), st::usagePolicy.size);
	// The Agree button stands above the decline row, the body between the
	// links and it.
	const auto agree = consent->button(Button::Agree);
	EXPECT_LT(agree->y() + agree->height(),
		consent->button(Button::DeclineExit)->y());
	EXPECT_LE(consent->body()->y() + consent->body()->height(), agree->y());

	Dialog::hideDialog();
	test::dialogs::Flush();
	// Starts from given consent, so that the last check can show that KeepConsent leaves the 0
	// alone.
	settings->setUsagePolicyState(0);
	const auto withdrawal = open(1);
	ASSERT_NE(withdrawal, nullptr);
	EXPECT_TRUE(withdrawal->button(Button::ConfirmWithdrawal)->isVisible());
	EXPECT_TRUE(withdrawal->button(Button::KeepConsent)->isVisible());
	EXPECT_FALSE(withdrawal->button(Button::Agree)->isVisible());
	EXPECT_TRUE(withdrawal->body()->toPlainText().contains("withdraw"));
	test::dialogs::Click(withdrawal->button(Button::KeepConsent));
	test::dialogs::Flush();
	EXPECT_EQ(withdrawal, nullptr);
	EXPECT_EQ(settings->usagePolicyState(), 0);
}

// With no token set the withdrawal is a local matter: state, data and labels change within the
// click, so there is no reply to wait for.
TEST_F(UsagePolicyTest, WithdrawalLoggedOutSendsNothing) {
	settings->setUsagePolicyState(0);
	const auto box = open(1);
	ASSERT_NE(box, nullptr);
	test::dialogs::Click(box->button(Button::ConfirmWithdrawal));
	EXPECT_EQ(settings->usagePolicyState(), 1);
	EXPECT_EQ(server.requests().size(), 0u);
	EXPECT_EQ(localDataCleared, 1);
	EXPECT_EQ(labelsClosed, 1);
	EXPECT_EQ(refreshes, 0);
	// The refresh is left to the clock's step of 100 and has not happened right after the click.
	// The box outlives that step and closes with the one of 1500.
	clock->run(100);
	EXPECT_EQ(refreshes, 1);
	EXPECT_NE(box, nullptr);
	clock->run(1500);
	test::dialogs::Flush();
	EXPECT_EQ(box, nullptr);
}

// Logged in, the back end decides. An HTTP status of 200 is not enough: the case "500" arrives
// with status 200 but carries code 500 in its JSON, and has to leave consent, both tokens and the
// local data as they were.
TEST_F(UsagePolicyTest, WithdrawalLoggedInFollowsTheBackEnd) {
	struct Case {
		const char *name;
		int status;
		QByteArray body;
		// When true, the request goes to a port where the connection is expected to fail, and
		// `status` and `body` play no part.
		bool network;
		bool withdrawn;
	};
	for (const auto &c : {
			Case{ "200", 200, R"({"code":200,"msg":"ok","data":{}})", false, true },
			Case{ "500", 200, R"({"code":500,"msg":"no"})", false, false },
			Case{ "http 500", 500, "oops", false, false },
			Case{ "network", 0, {}, true, false } }) {
		SCOPED_TRACE(c.name);
		// Requests left from the round before would spoil the count of one below.
		server.clearRequests();
		// Captures the case by value, because the route stays registered after this round's `c` is
		// gone.
		server.route("/api/logoff/revokePrivacy", [=](const test::HttpRequest &) {
			return test::HttpResponse::Json(c.body, c.status);
		});
		setBaseUrl(c.network ? "http://127.0.0.1:1/api" : server.url("/api"));
		settings->setUsagePolicyState(0);
		// The token is held in the settings and in the login object. Both have to start filled, or
		// finding them empty later would prove nothing.
		settings->setToken("secret-token");
		Data::Login::instance()->setToken("secret-token");
		localDataCleared = labelsClosed = 0;
		auto codes = std::vector<int>();
		// Declared after `codes`, so it is destroyed first and the handler cannot outlive the
		// vector it writes to.
		auto lifetime = rpl::lifetime();
		Data::Login::instance()->loginResEvent() | rpl::start_with_next([&](
				int code) {
			codes.push_back(code);
		}, lifetime);

		const auto box = open(1);
		ASSERT_NE(box, nullptr);
		clickAndWaitForTheAnswer(box->button(Button::ConfirmWithdrawal));
		if (!c.network) {
			ASSERT_EQ(server.requests().size(), 1u);
			const auto request = server.requests().front();
			EXPECT_EQ(request.method, "POST");
			EXPECT_EQ(request.header("authorization"), "secret-token");
			EXPECT_EQ(request.header("content-type"), "application/json");
		}
		if (c.withdrawn) {
			EXPECT_EQ(settings->usagePolicyState(), 1);
			EXPECT_TRUE(Data::Login::instance()->token().isEmpty());
			// The stored token goes as well.
			EXPECT_TRUE(settings->token().isEmpty());
			// The login event has to be sent once, with this code; after a failed withdrawal it
			// must not be sent at all.
			EXPECT_EQ(codes, std::vector<int>{ 7 });
			EXPECT_EQ(localDataCleared, 1);
			EXPECT_EQ(labelsClosed, 1);
		} else {
			EXPECT_EQ(settings->usagePolicyState(), 0);
			EXPECT_EQ(Data::Login::instance()->token(), "secret-token");
			EXPECT_EQ(settings->token(), "secret-token");
			EXPECT_TRUE(codes.empty());
			EXPECT_EQ(localDataCleared, 0);
			EXPECT_EQ(labelsClosed, 0);
			// A failed withdrawal does not schedule the closing step, so the test hides the box
			// itself.
			EXPECT_FALSE(clock->asked(1500));
		}
		Dialog::hideDialog();
		test::dialogs::Flush();
		// Callbacks still pending from this round would otherwise mix with those of the next one.
		clock->pending.clear();
	}
}

// The withdrawal's answer comes as an event: a box closed meanwhile is
// not touched after the answer, and the withdrawal still takes effect.
TEST_F(UsagePolicyTest, WithdrawalOutlivesItsBox) {
	// The answer waits until the box is closed.
	const auto closed = std::make_shared<std::atomic<bool>>(false);
	// The loop blocks whichever thread serves the request, so that must not be the test's thread,
	// whose timer sets the flag. The flag is atomic for that reason, and shared because the route
	// outlives the test body.
	server.route("/api/logoff/revokePrivacy", [=](const test::HttpRequest &) {
		while (!closed->load()) {
			QThread::msleep(1);
		}
		return test::HttpResponse::Json(R"({"code":200,"msg":"ok","data":{}})");
	});
	settings->setUsagePolicyState(0);
	settings->setToken("secret-token");
	Data::Login::instance()->setToken("secret-token");
	const auto box = open(1);
	ASSERT_NE(box, nullptr);
	// Fires while clickAndWaitForTheAnswer() processes events, so between the request and its
	// reply. The flag is set after the hide; the other way round the answer could overtake the
	// closing.
	QTimer::singleShot(50, [=] {
		Window::HideDialog(anim::type::instant);
		*closed = true;
	});
	clickAndWaitForTheAnswer(box->button(Button::ConfirmWithdrawal));
	EXPECT_EQ(box, nullptr);
	EXPECT_EQ(settings->usagePolicyState(), 1);
	EXPECT_TRUE(Data::Login::instance()->token().isEmpty());
	EXPECT_EQ(localDataCleared, 1);
	// The refresh is counted although the test has not run the clock, unlike in the logged-out
	// case. With no box left, the closing step is not scheduled either.
	EXPECT_EQ(refreshes, 1);
	EXPECT_FALSE(clock->asked(1500));
}

// Nothing waits between the constructor and the checks, so the viewer has to finish its fetch
// before the constructor returns.
TEST_F(UsagePolicyTest, AgreementViewFetchesItsKind) {
	server.route("/api/agreement/query", [](const test::HttpRequest &request) {
		const auto kind = request.queryValue("agreementType");
		return test::HttpResponse::Json(
			R"({"code":200,"msg":"ok","data":{"content":"<b>Text )"
			+ kind.toUtf8()
			+ R"(</b>"}})");
	});
	{
		// The kind is sent as the query value and also picks the title: 5 gives the privacy
		// policy, 4 the user agreement. The view is created directly under the window, outside the
		// dialog layers, so the test deletes it.
		const auto view = new Dialog::AgreementView(5, QFont(), window.get());
		EXPECT_EQ(view->titleLabel()->text(), "Privacy Policy");
		EXPECT_EQ(view->browser()->toPlainText(), "Text 5");
		EXPECT_TRUE(view->agreeButton()->isEnabled());
		ASSERT_EQ(server.requests().size(), 1u);
		const auto request = server.requests().front();
		EXPECT_EQ(request.path, "/api/agreement/query");
		EXPECT_EQ(request.queryValue("agreementType"), "5");
		EXPECT_EQ(
			request.queryValue("languageType"),
			QString::number(int(settings->language())));
		delete view;
	}
	{
		const auto view = new Dialog::AgreementView(4, QFont(), window.get());
		EXPECT_EQ(view->titleLabel()->text(), "User Agreement");
		delete view;
	}

	// No network, or no text: nothing to agree to.
	setBaseUrl("http://127.0.0.1:1/api");
	const auto offline = new Dialog::AgreementView(5, QFont(), window.get());
	EXPECT_FALSE(offline->agreeButton()->isEnabled());
	// Said in the view itself: a toast would stand under it.
	EXPECT_EQ(offline->browser()->toPlainText(), "Operation Failed");
	delete offline;
	setBaseUrl(server.url("/api"));
	// The reply reports code 200, but `data` is a plain string where the viewer expects an object
	// with `content`. Success without a text must still leave the button disabled.
	server.route("/api/agreement/query", [](const test::HttpRequest &) {
		return test::HttpResponse::Json(R"({"code":200,"data":"plain"})");
	});
	const auto empty = new Dialog::AgreementView(4, QFont(), window.get());
	EXPECT_FALSE(empty->agreeButton()->isEnabled());
	delete empty;
}

// The back end's page is shown with its text and links; no picture it
// names is read, from a file, a data: address or a server.
TEST_F(UsagePolicyTest, AgreementPagesLoadNothingTheyName) {
	const auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	// Size and colour are both looked for later: 60 x 40 among the document's resources, pure red
	// among the painted pixels.
	auto red = QImage(60, 40, QImage::Format_RGB32);
	red.fill(Qt::red);
	const auto path = folder.filePath("red.png");
	ASSERT_TRUE(red.save(path));
	auto png = QByteArray();
	{
		auto buffer = QBuffer(&png);
		buffer.open(QIODevice::WriteOnly);
		red.save(&buffer, "PNG");
	}
	// The same picture is named in four ways. The local ones point at a file that exists, so its
	// absence is the viewer's doing and not a failed read.
	const auto sources = QStringList{
		QUrl::fromLocalFile(path).toString(),
		path,
		"data:image/png;base64," + QString::fromLatin1(png.toBase64()),
		server.url("/red.png"),
	};
	// Serves the real picture, so that a view asking for it would be counted and would also show
	// red.
	server.route("/red.png", [&](const test::HttpRequest &) {
		auto result = test::HttpResponse();
		result.body = png;
		return result;
	});
	for (const auto &source : sources) {
		SCOPED_TRACE(source.left(40).toStdString());
		const auto page = "<p>Read the <a href='https://example.com/terms'>terms</a>.</p>"
			"<img src='" + source + "'>";
		// Registered again in each round, since the handler of the round before refers to a `page`
		// that is gone.
		server.route("/api/agreement/query", [&](const test::HttpRequest &) {
			auto content = QJsonObject{ { "content", page } };
			return test::HttpResponse::Json(QJsonDocument(QJsonObject{
				{ "code", 200 },
				{ "data", content },
			}).toJson(QJsonDocument::Compact));
		});
		const auto view = new Dialog::AgreementView(4, QFont(), window.get());
		const auto browser = view->browser();
		EXPECT_TRUE(browser->toPlainText().startsWith("Read the terms."));
		EXPECT_TRUE(browser->document()->toHtml().contains("https://example.com/terms"));
		const auto image = qvariant_cast<QImage>(browser->document()->resource(
			QTextDocument::ImageResource,
			QUrl(source)));
		// A null image or a placeholder of another size passes here; the 60 x 40 picture itself
		// would not.
		EXPECT_NE(image.size(), red.size());
		const auto shown = browser->viewport()->grab().toImage();
		// Looks at what is really painted, which also catches a picture that was drawn without
		// being kept as a resource.
		auto reds = 0;
		for (auto y = 0; y != shown.height(); ++y) {
			for (auto x = 0; x != shown.width(); ++x) {
				reds += (shown.pixel(x, y) == qRgb(255, 0, 0));
			}
		}
		EXPECT_EQ(reds, 0);
		delete view;
	}
	EXPECT_EQ(server.count("/red.png"), 0);
}

// Both forms fit their texts, scaled as the rest of the box, in each
// language.
class UsagePolicyTextFit
	: public UsagePolicyTest
	, public ::testing::WithParamInterface<test::FitLanguage> {
public:
	void SetUp() override {
		UsagePolicyTest::SetUp();
		// The language is switched after the base SetUp() and before open() makes a box, so the
		// box is built with the texts of the language under test.
		_lang.switchToCustomFile(QString::fromLatin1(GetParam().file));
		window->resize(style::ConvertScale(1400), style::ConvertScale(900));
		test::dialogs::Flush();
		test::SetFitChecks({ .scale = style::Scale(), .overlaps = true });
	}
	void TearDown() override {
		// The checks set in SetUp() are shared state, so the defaults are put back for the tests
		// that follow.
		test::SetFitChecks({});
		UsagePolicyTest::TearDown();
	}
};

TEST_P(UsagePolicyTextFit, ConsentAndWithdrawal) {
	for (const auto kind : { 0, 1 }) {
		const auto box = open(kind);
		ASSERT_NE(box, nullptr);
		test::Settle(box->window());
		// An empty list means a fit. The loop goes on after a failure, so the message names the
		// language and the kind.
		const auto problems = test::TextFitProblems(box, test::ReadOwnLabel);
		EXPECT_TRUE(problems.isEmpty())
			<< GetParam().code << ", kind " << kind << ": "
			<< problems.join('\n').toStdString();
		Dialog::hideDialog();
		test::dialogs::Flush();
	}
}

// The language code becomes part of the test name, so codes must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
	Languages,
	UsagePolicyTextFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
