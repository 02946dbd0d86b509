/*
 * Drives the login dialog against the fake back end through both ways in, the typed form and the
 * scanned QR code. A test scripts the replies, opens the dialog, acts on its widgets and pumps
 * events until a condition holds, because answers arrive through the event loop. Results are read
 * from the widgets and from what the fixture records: outcome codes, usage events, toasts, asked
 * delays and request counts. The dialog is held by a QPointer, so a null box means it has been
 * destroyed, and waits that may outlive it test the pointer first.
 */
#include "account_fixture.h"

#include "network/net_scan_to_login.h"
#include "styles/style_Dialog.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "network/net_rest_client.h"
#include "support/nested_loop_guard.h"
#include "support/pump_events.h"
#include "support/slowness.h"

#include <QtCore/QTimer>
#include <QtWidgets/QPushButton>

namespace {

using namespace test::account;
using Dialog::Login;
using test::HttpResponse;

class LoginDialog : public AccountTest {
public:
	// A dialog whose first QR code is on screen.
	QPointer<Login> shownLogin() {
		auto box = showLogin();
		// A fatal assertion cannot be used in a function that returns a value, so a wait that
		// fails is only recorded and the caller still gets the pointer, which may be null.
		EXPECT_TRUE(WaitUntil([&] {
			return box && box->qrFrame()->isVisible() && !box->qrImage().isNull();
		}));
		return box;
	}
	static void fill(Login *box, const QString &account, const QString &code) {
		box->userView()->edit()->setText(account);
		box->passwordView()->edit()->setText(code);
	}
	[[nodiscard]] int count(int code) const {
		return int(std::count(codes.begin(), codes.end(), code));
	}
};

TEST_F(LoginDialog, EnglishFormIsEmailWithoutCaptcha) {
	const auto box = showLogin();
	ASSERT_TRUE(box);
	EXPECT_EQ(box->loginType(), 1);
	EXPECT_EQ(box->formTitle()->text(), "Email Login");
	EXPECT_FALSE(box->captchaView()->isVisible());
	EXPECT_FALSE(box->loginButton()->isEnabled());
	EXPECT_EQ(box->size(), st::loginDialog.size);
	// Nothing is ever fetched for the hidden captcha.
	Spin(100);
	EXPECT_TRUE(captchaUuids().empty());
	EXPECT_TRUE(box->captchaView()->getUuid().isEmpty());
}

TEST_F(LoginDialog, FormLoginOutcomes) {
	struct Case {
		const char *name;
		QString account;
		QString code;
		// -1 no confirmation asked, else its answer.
		int agreement;
		// Without a value the back end gives its default answer, which logs in, as the last case
		// shows.
		std::optional<HttpResponse> reply;
		QString toast;
		bool requested;
		bool closes;
		QString codeHint;
	};
	const auto good = QString(kCode);
	// An HTTP failure is expected to close the dialog with the same codes and usage event as a
	// success. Only the answered refusals, 40203 and 40205, keep it open with a hint.
	const auto cases = std::vector<Case>{
		{ "nothing typed", "", "", -1, {}, "Please enter verification code", false, false, "" },
		{ "no account", "", good, -1, {}, "Email address cannot be empty", false, false, "" },
		{ "agreement refused", "me@example.test", good, 0, {}, "", false, false, "" },
		{ "wrong code", "me@example.test", "1", -1,
			HttpResponse::Json(R"({"code":40203})"), "", true, false, "Invalid code" },
		{ "code unknown", "me@example.test", "1", -1,
			HttpResponse::Json(R"({"code":40205})"), "", true, false, "Invalid code" },
		{ "network failure", "me@example.test", good, -1,
			HttpResponse::Status(503), "", true, true, "" },
		{ "agreed then logged in", "me@example.test", good, 1, {}, "", true, true, "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		HideToasts();
		codes.clear();
		usage.clear();
		login().setToken(QString());
		setLoginReply(c.reply);
		// The request counter runs on across the cases, so each one compares against its own
		// starting value.
		const auto before = loginRequests();
		auto asked = 0;
		// Stands in for the confirmation question, so no modal window opens. It answers yes only
		// for agreement 1 and counts how often it is asked.
		Login::SetAgreementConfirm([&](const QFont &, QWidget *) {
			++asked;
			return c.agreement == 1;
		});
		const auto box = shownLogin();
		ASSERT_TRUE(box);
		fill(box, c.account, c.code);
		// A box checked beforehand means the question is never asked. For 0 and 1 it stays
		// unchecked, so the click has to ask once.
		box->agreementBox()->setChecked(c.agreement < 0);
		// click() does nothing on a disabled button, and empty fields may leave it disabled.
		// Enabling it after the fields and the box are set lets the click reach the dialog's own
		// checks.
		box->loginButton()->setEnabled(true);
		box->loginButton()->click();
		if (c.closes) {
			ASSERT_TRUE(WaitUntil([&] { return !box; }));
			// Closed is told after the login's own outcome.
			const auto four = std::find(codes.begin(), codes.end(), 4);
			const auto closed = std::find(codes.begin(), codes.end(), 102);
			ASSERT_NE(closed, codes.end());
			// At least one other code must lie between 4 and 102: the run 4, 0, 102 gives 2 and
			// passes, 4, 102 gives 1 and fails. If 4 is missing, its iterator is the end and the
			// difference is negative, which fails too.
			EXPECT_GT(closed - four, 1);
			EXPECT_EQ(count(4), 1);
			EXPECT_EQ(count(102), 1);
			ASSERT_EQ(usage.size(), 1u);
			EXPECT_EQ(usage.front(), UsageEvent(
				"user_login_style",
				QString::fromUtf8("邮箱"),
				"",
				""));
		} else {
			if (c.requested) {
				// The answer comes after the click, from the event loop.
				EXPECT_TRUE(WaitUntil([&] {
					// A dialog that went away ends the wait at once instead of being dereferenced;
					// the assertion on box below then reports it.
					return !box || box->codeHint()->isVisible();
				}));
			}
			// Gives a late close, usage event or request time to show up before the checks that
			// none came.
			Spin(60);
			ASSERT_TRUE(box);
			EXPECT_TRUE(box->loginButton()->isEnabled() || !c.requested);
			EXPECT_EQ(box->codeHint()->isVisible(), !c.codeHint.isEmpty());
			if (!c.codeHint.isEmpty()) {
				EXPECT_EQ(box->codeHint()->text(), c.codeHint);
			}
			EXPECT_TRUE(usage.empty());
			EXPECT_EQ(count(102), 0);
		}
		EXPECT_EQ(asked, (c.agreement < 0) ? 0 : 1);
		EXPECT_EQ(loginRequests() - before, c.requested ? 1 : 0);
		if (!c.toast.isEmpty()) {
			EXPECT_TRUE(ShownToasts().contains(c.toast)) << ShownToasts().join('|').toStdString();
		}
		// Only the refused case has 0, and its branch above has already asserted that the dialog
		// is still there, so box can be used.
		if (c.agreement == 0) {
			EXPECT_FALSE(box->agreementBox()->isChecked());
		}
		if (box) {
			box->closeDialog();
		}
		test::FlushEvents();
	}
	// The login's token is emptied at the start of each case, so the one found here comes from the
	// last case, the successful login.
	EXPECT_EQ(login().token(), QString::fromLatin1(test::FakeBackEnd::AccountToken()));
	EXPECT_EQ(settings().token(), QString::fromLatin1(test::FakeBackEnd::AccountToken()));
}

TEST_F(LoginDialog, WrongCodeMarksTheCodeRowThenALaterLoginCloses) {
	setLoginReply(HttpResponse::Json(R"({"code":40203})"));
	const auto box = shownLogin();
	fill(box, "me@example.test", "000000");
	box->agreementBox()->setChecked(true);
	box->loginButton()->click();
	const auto marked = [&] {
		return box->passwordView()->styleSheet().contains("#D43030");
	};
	EXPECT_TRUE(WaitUntil([&] { return !box || marked(); }));
	ASSERT_TRUE(box);
	EXPECT_TRUE(marked());
	// Dropping the scripted refusal brings the default answer back, so the second try can log in
	// from the same dialog.
	setLoginReply(std::nullopt);
	box->passwordView()->edit()->setText(QString(kCode));
	box->loginButton()->click();
	EXPECT_TRUE(WaitUntil([&] { return !box; }));
}

TEST_F(LoginDialog, TheLoginWaitsForItsAnswerWithoutHoldingTheWindow) {
	auto slow = HttpResponse::Json(R"({"code":40203})");
	// The answer is held back so that the checks between the click and the answer have time to
	// run.
	slow.delay = 300;
	setLoginReply(slow);
	const auto box = shownLogin();
	fill(box, "me@example.test", "1");
	box->agreementBox()->setChecked(true);
	// The counter is sampled before the click and compared after it: an unchanged value means the
	// click did not block the GUI thread on the request. The guard covers the other way of
	// waiting, a nested event loop, where passes() would rise above 0.
	const auto waits = Net::RestClient::GuiThreadWaits();
	{
		auto guard = test::NestedLoopGuard();
		box->loginButton()->click();
		EXPECT_EQ(guard.passes(), 0);
	}
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	// The button rests with its word while the back end holds the answer,
	// and the window goes on: a timer fires, a second click sends nothing.
	EXPECT_FALSE(box->loginButton()->isEnabled());
	EXPECT_EQ(box->loginButton()->text(), "Logging in");
	auto fired = false;
	// A zero timer fires only when control is back in the event loop, so it proves the window is
	// still being served. With box as its context it is dropped if the dialog dies.
	QTimer::singleShot(0, box, [&] { fired = true; });
	ASSERT_TRUE(WaitUntil([&] { return fired && loginRequests() >= 1; }));
	EXPECT_FALSE(box->codeHint()->isVisible());
	box->loginButton()->click();
	ASSERT_TRUE(WaitUntil([&] { return box->codeHint()->isVisible(); }));
	// Counted only after the first answer has landed, so a request sent by the second click would
	// have had time to be seen.
	EXPECT_EQ(loginRequests(), 1);
	EXPECT_TRUE(box->loginButton()->isEnabled());
	EXPECT_EQ(box->codeHint()->text(), "Invalid code");
}

TEST_F(LoginDialog, ADialogClosedDuringTheLoginIsLeftAlone) {
	auto slow = HttpResponse::Json(R"({"code":40203})");
	slow.delay = 300;
	setLoginReply(slow);
	const auto box = shownLogin();
	fill(box, "me@example.test", "1");
	box->agreementBox()->setChecked(true);
	box->loginButton()->click();
	// Closing has to wait until the back end has the request; otherwise the dialog might go before
	// anything was under way.
	ASSERT_TRUE(WaitUntil([&] { return loginRequests() >= 1; }));
	box->closeDialog();
	ASSERT_TRUE(WaitUntil([&] { return !box; }));
	// The answer lands with the dialog gone: its outcome is still told.
	ASSERT_TRUE(WaitUntil([&] { return count(40203) == 1; }));
	test::FlushEvents();
}

TEST_F(LoginDialog, LoginButtonFollowsTheFieldsAndTheBox) {
	const auto box = shownLogin();
	fill(box, "me@example.test", "12");
	// Filling the fields enables the button although the box is still unchecked; only unchecking
	// the box, as below, disables it.
	EXPECT_TRUE(box->loginButton()->isEnabled());
	Click(box->agreementBox());
	ASSERT_TRUE(box->agreementBox()->isChecked());
	EXPECT_TRUE(box->loginButton()->isEnabled());
	Click(box->agreementBox());
	EXPECT_FALSE(box->loginButton()->isEnabled());
	// Typing again enables it while the box stays unchecked.
	box->passwordView()->edit()->setText("123");
	EXPECT_TRUE(box->loginButton()->isEnabled());
	// A hint raised with type 12 has to stay when these other types are reported with false.
	box->viewCodeHelp(12, true, QString());
	for (const auto type : { 0, 1, 4, 5, 10 }) {
		box->viewCodeHelp(type, false, QString());
		// isVisibleTo asks whether the hint would show if the dialog did, so the check does not
		// depend on the dialog itself being on screen.
		EXPECT_TRUE(box->codeHint()->isVisibleTo(box)) << type;
	}
}

TEST_F(LoginDialog, CodeRequestResults) {
	struct Case {
		const char *name;
		QString account;
		HttpResponse reply;
		bool requested;
		bool countdown;
		QString codeHint;
	};
	const auto cases = std::vector<Case>{
		{ "sent", "me@example.test", HttpResponse::Json(R"({"code":200})"), true, true, "" },
		{ "refused", "me@example.test", HttpResponse::Json(R"({"code":500})"), true, false,
			"Invalid code" },
		{ "failed", "me@example.test", HttpResponse::Status(502), true, false,
			"Invalid code" },
		{ "no account", "", HttpResponse::Json(R"({"code":200})"), false, false,
			"Email address cannot be empty" },
		{ "bad account", "me@example", HttpResponse::Json(R"({"code":200})"), false, false,
			"Please enter a valid email address" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		HideToasts();
		setCodeReply(c.reply);
		const auto before = codeRequests().size();
		const auto box = shownLogin();
		box->userView()->edit()->setText(c.account);
		// Setting the text from code does not count as finished editing, so the signal is emitted
		// by hand to have the account checked before the code is asked for.
		emit box->userView()->edit()->editingFinished();
		box->passwordView()->requestCheck();
		if (c.requested) {
			// Either outcome ends the wait: the countdown after a code was sent, the hint after a
			// refusal or a failure.
			ASSERT_TRUE(WaitUntil([&] {
				return box->passwordView()->countdownLabel()->isVisibleTo(box)
					|| box->codeHint()->isVisibleTo(box);
			}));
		}
		// Where no request is expected there is nothing to wait for, so this gives a stray one
		// time to arrive before the count is compared.
		Spin(30);
		EXPECT_EQ(codeRequests().size() - before, c.requested ? 1u : 0u);
		EXPECT_EQ(box->passwordView()->countdownLabel()->isVisibleTo(box), c.countdown);
		if (c.countdown) {
			EXPECT_TRUE(ShownToasts().contains("Code sent"));
			EXPECT_EQ(
				codeRequests().back(),
				R"({"emailAddress":"me@example.test"})");
		}
		EXPECT_EQ(box->codeHint()->isVisibleTo(box), !c.codeHint.isEmpty());
		if (!c.codeHint.isEmpty()) {
			EXPECT_EQ(box->codeHint()->text(), c.codeHint);
		}
		box->closeDialog();
		test::FlushEvents();
	}
}

TEST_F(LoginDialog, CloseIsRefusedWhileAFetchHoldsItsLock) {
	const auto box = shownLogin();
	// The test holds the lock as a running QR fetch would. Until it is unlocked only non-fatal
	// checks are used, because a fatal one would return early and leave the lock taken for the
	// tests that follow.
	ASSERT_TRUE(Dialog::_loginQuitMutex_qr.tryLock());
	Click(box->closeButton());
	Spin(20);
	EXPECT_TRUE(box);
	EXPECT_TRUE(ShownToasts().contains("Operation Failed"));
	EXPECT_EQ(count(102), 0);
	Dialog::_loginQuitMutex_qr.unlock();
	Click(box->closeButton());
	EXPECT_TRUE(WaitUntil([&] { return !box; }));
	EXPECT_EQ(count(102), 1);
	// The back end is told to drop the code shown.
	EXPECT_TRUE(WaitUntil([&] { return !qrDrops().empty(); }));
	EXPECT_TRUE(qrDrops().back().startsWith("fake-qr-"));
}

TEST_F(LoginDialog, ScanThenConfirmLogsInAndCloses) {
	const auto box = shownLogin();
	ASSERT_TRUE(box);
	EXPECT_FALSE(box->netErrorView()->isVisible());
	// Scanned: the faded code with its notice.
	const auto shown = [&] {
		// The picture is compared as an image: the scan is noticed by the label no longer showing
		// what it showed first.
		return box->qrLabel()->pixmap(Qt::ReturnByValue).toImage();
	};
	const auto code = shown();
	ASSERT_FALSE(code.isNull());
	ASSERT_TRUE(WaitUntil([&] { return !box || shown() != code; }));
	ASSERT_TRUE(box);
	EXPECT_FALSE(box->scannedImage().isNull());
	ASSERT_TRUE(WaitUntil([&] { return !box; }));
	ASSERT_EQ(usage.size(), 1u);
	EXPECT_EQ(std::get<1>(usage.front()), QString::fromUtf8("扫码"));
	// A login starts before the user information is loaded.
	const auto four = std::find(codes.begin(), codes.end(), 4);
	const auto zero = std::find(codes.begin(), codes.end(), 0);
	ASSERT_NE(four, codes.end());
	ASSERT_NE(zero, codes.end());
	EXPECT_LT(four, zero);
	// The scan brings LoginToken(), while the typed login ends with AccountToken(), so the token
	// also tells which way in was taken.
	EXPECT_EQ(login().token(), QString::fromLatin1(test::FakeBackEnd::LoginToken()));
	EXPECT_EQ(login().userInfo().userId, test::FakeBackEnd::kAccountUserId);
}

TEST_F(LoginDialog, UnusableQrRepliesAreAskedAgainAfterASecond) {
	const auto cases = std::vector<std::pair<const char*, HttpResponse>>{
		{ "data no string", HttpResponse::Json(R"({"code":200,"data":5})") },
		{ "refused", HttpResponse::Json(R"({"code":20101,"msg":"expired"})") },
		{ "not json inside", HttpResponse::Json(test::FakeBackEnd::LoginReply("<html>")) },
		{ "html", HttpResponse::Json("<html></html>") },
	};
	for (const auto &[name, reply] : cases) {
		SCOPED_TRACE(name);
		backEnd.setQrReply(reply);
		delays->clear();
		const auto before = qrRequests();
		const auto box = showLogin();
		// Three requests mean two retries, each asked for after 1000 ms, hence the count of at
		// least 2 below. A delay of 1500 belongs to the disconnected state and must not occur
		// here.
		ASSERT_TRUE(WaitUntil([&] { return qrRequests() >= before + 3; }));
		EXPECT_GE(delays->count(1000), 2);
		EXPECT_EQ(delays->count(1500), 0);
		EXPECT_TRUE(box->netErrorView()->isVisible());
		EXPECT_TRUE(box->netErrorView()->waiting());
		EXPECT_FALSE(box->qrFrame()->isVisible());
		box->closeDialog();
		test::FlushEvents();
	}
}

TEST_F(LoginDialog, TheQrCodeComesWithoutHoldingTheWindow) {
	auto slow = HttpResponse::Json(R"({"code":500})");
	slow.delay = test::Scaled(300);
	backEnd.setQrReply(slow);
	const auto waits = Net::RestClient::GuiThreadWaits();
	const auto box = showLogin();
	// The probe and the code's request are on their way: the window shows
	// the waiting picture and goes on meanwhile.
	ASSERT_TRUE(WaitUntil([&] { return qrRequests() >= 1; }));
	auto fired = false;
	QTimer::singleShot(0, box, [&] { fired = true; });
	ASSERT_TRUE(WaitUntil([&] { return fired; }));
	ASSERT_TRUE(box);
	EXPECT_TRUE(box->netErrorView()->isVisible());
	EXPECT_TRUE(box->netErrorView()->waiting());
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	// Closed before the answer: it lands on nothing.
	box->closeDialog();
	ASSERT_TRUE(WaitUntil([&] { return !box; }));
	ASSERT_TRUE(WaitUntil([&] {
		// The lock stays taken while the fetch is pending. Getting it, and giving it back at once,
		// shows that the late answer has been dealt with.
		if (!Dialog::_loginQuitMutex_qr.tryLock()) {
			return false;
		}
		Dialog::_loginQuitMutex_qr.unlock();
		return true;
	}));
	test::FlushEvents();
	backEnd.setQrReply(std::nullopt);
}

TEST_F(LoginDialog, NetworkDownShowsTheErrorAndRetries) {
	// Nothing is expected to listen on this port, so the connection fails outright instead of
	// bringing a bad reply.
	qputenv("KORVID_CONNECT_BASE_URL", "http://127.0.0.1:1/api");
	const auto box = showLogin();
	ASSERT_TRUE(WaitUntil([&] { return delays->count(1500) >= 2; }));
	EXPECT_TRUE(box->netErrorView()->isVisible());
	EXPECT_FALSE(box->netErrorView()->waiting());
	EXPECT_EQ(box->netErrorView()->titleLabel()->text(), "Network disconnected");
	// The dialog stays open and recovers by its own retries, which requires that the base address
	// is read again for a later attempt.
	qputenv("KORVID_CONNECT_BASE_URL", backEnd.baseUrl().toUtf8());
	ASSERT_TRUE(WaitUntil([&] { return box->qrFrame()->isVisible(); }));
	EXPECT_FALSE(box->netErrorView()->isVisible());
}

TEST_F(LoginDialog, AnEndedStreamBringsANewCodeOnOneStream) {
	const auto box = shownLogin();
	// The weak pointer turns null when this client is destroyed, which shows that the old stream
	// is not kept beside the new one.
	const auto first = QPointer<Net::ScanToLogin>(box->scanClient());
	const auto shown = qrRequests();
	backEnd.setScanPieces({ { ": waiting\n\n", 0 } }, false);
	// The first stream ends on its own at its last piece only when asked
	// again: drop it from the server side.
	backEnd.server().dropConnections();
	ASSERT_TRUE(WaitUntil([&] { return qrRequests() > shown; }));
	// The last argument holds the stream open after its final piece, so the code fetched next can
	// stay on screen.
	backEnd.setScanPieces({ { ": waiting\n\n", 0 } }, true);
	ASSERT_TRUE(WaitUntil([&] { return !first; }));
	// A stream that began before the server held streams open ends too,
	// and its code is fetched again: the code shows once one is held.
	ASSERT_TRUE(WaitUntil([&] {
		return box->scanClient() != nullptr && box->qrFrame()->isVisible();
	}));
	box->closeDialog();
}

TEST_F(LoginDialog, CancelOnThePhoneBringsANewCode) {
	backEnd.setScanPieces({
		{ ": waiting\n\n", 0 },
		{ "data: {\"status\":\"CANCEL\",\"info\":\"\"}\n\n", 100 },
	}, true);
	const auto box = shownLogin();
	// The first request brought the code that was cancelled and the second its replacement.
	ASSERT_TRUE(WaitUntil([&] { return qrRequests() >= 2; }));
	// Without a new script the next stream would cancel as well and codes would keep being
	// replaced.
	backEnd.setScanPieces({ { ": waiting\n\n", 0 } }, true);
	ASSERT_TRUE(WaitUntil([&] { return box->qrFrame()->isVisible(); }));
	EXPECT_TRUE(usage.empty());
	box->closeDialog();
}

TEST_F(LoginDialog, ACodeArrivingAfterCloseIsNotDrawn) {
	const auto box = shownLogin();
	const auto shown = box->qrImage();
	Click(box->closeButton());
	// The click may already have destroyed the dialog. If it is still closing, a late text must
	// leave the last image as it was.
	if (box) {
		box->setQrText("late-code");
		EXPECT_EQ(box->qrImage(), shown);
	}
	EXPECT_TRUE(WaitUntil([&] { return !box; }));
}

TEST_F(LoginDialog, UserInformationRefreshedEndsTheQrLoginOnly) {
	const auto box = shownLogin();
	const auto before = qrRequests();
	// Value 1 must not close the dialog, replace its scan client or fetch another code, while the
	// back end is still told to drop a code.
	login().fireLoginRes(1);
	Spin(100);
	ASSERT_TRUE(box);
	EXPECT_EQ(box->scanClient() ? 1 : 0, 1);
	EXPECT_EQ(qrRequests(), before);
	EXPECT_TRUE(WaitUntil([&] { return !qrDrops().empty(); }));
	box->closeDialog();
}

TEST_F(LoginDialog, NoLogHoldsTokenCodeOrAccount) {
	auto &integration = test::InstallIntegration();
	// Debug lines are switched on so they are searched too, and the log is cleared so that only
	// what this test causes is examined.
	integration.setSkipDebug(false);
	integration.clear();
	const auto account = QString("secret.person@example.test");
	const auto box = shownLogin();
	box->userView()->edit()->setText(account);
	box->passwordView()->requestCheck();
	ASSERT_TRUE(WaitUntil([&] { return !codeRequests().empty(); }));
	box->passwordView()->edit()->setText(QString(kCode));
	box->agreementBox()->setChecked(true);
	box->loginButton()->click();
	ASSERT_TRUE(WaitUntil([&] { return !box; }));
	// Lines written after the dialog has closed are to be caught as well.
	Spin(100);
	const auto lines = integration.mainLines() + integration.debugLines();
	for (const auto &line : lines) {
		EXPECT_FALSE(line.contains(QString::fromLatin1(test::FakeBackEnd::AccountToken())))
			<< line.toStdString();
		EXPECT_FALSE(line.contains(QString(kCode))) << line.toStdString();
		EXPECT_FALSE(line.contains(account)) << line.toStdString();
	}
}

} // namespace
