/*
 * Checks the rows and smaller views of the login dialog, some built alone and some inside a shown
 * dialog: account patterns, the code countdown, the captcha, the agreement, the help card and the
 * network error view. The plain fixture gives the e-mail form; ChineseLogin switches the language
 * before a dialog opens, which gives the mobile form with its captcha. The captcha tests slow the
 * back end down and compare request counts and picture ids, because the view must keep its old id
 * until a new picture is in and must run one fetch at a time.
 */
#include "account_fixture.h"

#include "styles/style_Dialog.h"
#include "ui/widgets/push_button.h"
#include "network/net_rest_client.h"
#include "support/nested_loop_guard.h"
#include "support/slowness.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QPushButton>

namespace {

using namespace test::account;
using Dialog::Login;
using test::HttpResponse;

using LoginRows = AccountTest;

TEST_F(LoginRows, AccountPatterns) {
	struct Case {
		// 1 is the e-mail form and 2 the mobile form.
		int type;
		QString text;
		bool valid;
	};
	// An empty account counts as valid here in both forms. Of the mobile numbers, 12912345678
	// fails on its second digit, 23912345678 on its first, and 1391234567 has ten digits instead
	// of eleven.
	const auto cases = std::vector<Case>{
		{ 1, "", true },
		{ 1, "a.b+c@mail.example.org", true },
		{ 1, "me@example.io", true },
		{ 1, "me@example.c", false },
		{ 1, "me@example", false },
		{ 1, "me.example.com", false },
		{ 1, "me@ex ample.com", false },
		{ 2, "", true },
		{ 2, "13912345678", true },
		{ 2, "19912345678", true },
		{ 2, "12912345678", false },
		{ 2, "1391234567", false },
		{ 2, "23912345678", false },
		{ 2, "1391234567a", false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE((QString::number(c.type) + ' ' + c.text).toStdString());
		const auto view = std::make_unique<Login::UserView>(c.type, QFont(), nullptr);
		auto fired = std::vector<int>();
		// Declared after the vector the handler writes to, so it is destroyed first and the
		// subscription ends while the vector still exists.
		auto lifetime = rpl::lifetime();
		view->validity.events() | rpl::start_with_next([&](int value) {
			fired.push_back(value);
		}, lifetime);
		view->edit()->setText(c.text);
		emit view->edit()->editingFinished();
		// The whole list is compared, so finishing the edit must fire exactly once, with 0 for
		// valid and 1 for invalid, and setText alone must fire nothing.
		EXPECT_EQ(fired, std::vector<int>{ c.valid ? 0 : 1 });
		EXPECT_EQ(view->invalid(), !c.valid);
		EXPECT_EQ(view->styleSheet().contains("#D43030"), !c.valid);
	}
	const auto mobile = std::make_unique<Login::UserView>(2, QFont(), nullptr);
	EXPECT_EQ(mobile->edit()->maxLength(), 11);
	// The lengths pin the pattern texts: an edit that makes either one longer or shorter fails
	// here even if the cases above still pass.
	EXPECT_EQ(QString(Login::UserView::kEmailPattern).size(), 48);
	EXPECT_EQ(QString(Login::UserView::kMobilePattern).size(), 13);
}

TEST_F(LoginRows, InvalidAccountKeepsItsBorderWhileTypingHidesTheHint) {
	const auto box = showLogin();
	const auto view = box->userView();
	view->edit()->setText("me@x");
	emit view->edit()->editingFinished();
	EXPECT_TRUE(box->accountHint()->isVisibleTo(box));
	// Typing hides the hint but does not check the text again, so the border stays until editing
	// is finished with an account that passes.
	view->edit()->setText("me@xy");
	EXPECT_FALSE(box->accountHint()->isVisibleTo(box));
	EXPECT_TRUE(view->styleSheet().contains("#D43030"));
	view->edit()->setText("me@xy.org");
	emit view->edit()->editingFinished();
	EXPECT_FALSE(view->styleSheet().contains("#D43030"));
}

TEST_F(LoginRows, CountdownRunsFromSixtyThenTheButtonReturns) {
	const auto box = showLogin();
	const auto row = box->passwordView();
	auto seen = QStringList();
	const auto label = row->countdownLabel();
	row->timerStart();
	EXPECT_EQ(label->text(), "60s");
	EXPECT_TRUE(label->isVisibleTo(box));
	EXPECT_FALSE(row->sendButton()->isVisibleTo(box));
	ASSERT_TRUE(WaitUntil([&] {
		// Only changes of the text are kept. A tick that falls between two polls can be missed, so
		// the checks below ask for the first and the last value, not for the full list.
		if (seen.isEmpty() || seen.back() != label->text()) {
			seen.push_back(label->text());
		}
		return row->sendButton()->isVisibleTo(box);
	}));
	EXPECT_FALSE(label->isVisibleTo(box));
	EXPECT_EQ(seen.front(), "60s");
	EXPECT_TRUE(seen.contains("1s"));
	EXPECT_GE(delays->count(1000), 60);
	// A second start counts from 60 again.
	row->timerStart();
	EXPECT_EQ(label->text(), "60s");
}

class ChineseLogin : public AccountTest {
public:
	void SetUp() override {
		// The base has to be set up first, since the language and the back end used here come from
		// it.
		AccountTest::SetUp();
		chinese();
		// The form is what these look at: the QR code's login waits to be
		// scanned, so a slow run does not end it and close the box.
		backEnd.setScanPieces({ { ": waiting\n\n", 0 } }, true);
	}
};

TEST_F(ChineseLogin, FormIsMobileWithCaptcha) {
	const auto box = showLogin();
	EXPECT_EQ(box->loginType(), 2);
	EXPECT_EQ(box->formTitle()->text(), lang.getValue(lng_homepae_login_phone));
	// Guards the check above: if the Chinese texts were not loaded, the title and the looked-up
	// value could both be the English one and still agree.
	EXPECT_NE(box->formTitle()->text(), "Mobile Login");
	EXPECT_TRUE(box->captchaView()->isVisible());
	const auto captcha = box->captchaView();
	// The id is empty until the first picture has arrived.
	ASSERT_TRUE(WaitUntil([&] { return !captcha->getUuid().isEmpty(); }));
	EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(captcha->getUuid()).hasMatch());
	EXPECT_EQ(captchaUuids().back(), captcha->getUuid());
	EXPECT_FALSE(captcha->codeView()->image().isNull());
}

TEST_F(ChineseLogin, CodeRequestCarriesTheCaptchaAndARefusalRefreshesIt) {
	const auto box = showLogin();
	const auto captcha = box->captchaView();
	ASSERT_TRUE(WaitUntil([&] { return !captcha->getUuid().isEmpty(); }));
	box->userView()->edit()->setText("13912345678");
	// With an empty captcha the request must stop at the hint and send nothing.
	box->passwordView()->requestCheck();
	EXPECT_TRUE(box->captchaHint()->isVisibleTo(box));
	EXPECT_TRUE(codeRequests().empty());
	// Typing a captcha hides its hint.
	captcha->edit()->setText(" ab1 ");
	EXPECT_FALSE(box->captchaHint()->isVisibleTo(box));
	// The blanks are kept, and the request below carries them as typed.
	EXPECT_EQ(captcha->getCode(), " ab1 ");

	// Kept from before the refusal: the request has to name the picture the user was looking at,
	// not the one fetched afterwards.
	const auto uuid = captcha->getUuid();
	setCodeReply(HttpResponse::Json(R"({"code":40101})"));
	const auto fetched = captchaUuids().size();
	box->passwordView()->requestCheck();
	ASSERT_TRUE(WaitUntil([&] { return captchaUuids().size() > fetched; }));
	ASSERT_EQ(codeRequests().size(), 1u);
	EXPECT_EQ(
		codeRequests().front(),
		QByteArray(R"({"phoneNumber":"13912345678","captchaCode":" ab1 ","uuid":")")
			+ uuid.toLatin1() + "\"}");
	EXPECT_TRUE(box->captchaHint()->isVisibleTo(box));
	// The back end counts the new fetch before its picture reaches the view, so the change of id
	// needs a wait of its own.
	ASSERT_TRUE(WaitUntil([&] { return captcha->getUuid() != uuid; }));
}

[[nodiscard]] HttpResponse SlowCaptcha() {
	auto result = HttpResponse();
	result.headers.push_back({ "Content-Type", "image/png" });
	result.body = [] {
		// The size of 20 by 10 lets a test recognise this picture once the view shows it.
		auto image = QImage(20, 10, QImage::Format_RGB32);
		image.fill(Qt::gray);
		auto bytes = QByteArray();
		auto buffer = QBuffer(&bytes);
		buffer.open(QIODevice::WriteOnly);
		image.save(&buffer, "PNG");
		return bytes;
	}();
	result.delay = test::Scaled(300);
	return result;
}

TEST_F(ChineseLogin, CaptchaClickDuringAFetchSendsNothingMore) {
	const auto box = showLogin();
	const auto view = box->captchaView()->codeView();
	ASSERT_TRUE(WaitUntil([&] { return !view->getUuid().isEmpty(); }));
	const auto old = view->getUuid();
	backEnd.setCaptchaReply(SlowCaptcha());
	const auto before = captchaUuids().size();
	const auto waits = Net::RestClient::GuiThreadWaits();
	{
		auto guard = test::NestedLoopGuard();
		Click(view);
		EXPECT_EQ(guard.passes(), 0);
	}
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	EXPECT_TRUE(view->fetching());
	// The window goes on while the back end holds the picture: a timer
	// fires, and a click meanwhile sends nothing more.
	auto ran = false;
	// The second function runs from the event loop once the first holds, so it proves both that
	// the loop is alive and that the fetch has reached the back end.
	OnceTrue(view, [&] { return captchaUuids().size() > before; }, [&] {
		ran = true;
	});
	ASSERT_TRUE(WaitUntil([&] { return ran; }));
	EXPECT_TRUE(view->fetching());
	EXPECT_EQ(view->getUuid(), old);
	Click(view);
	ASSERT_TRUE(WaitUntil([&] { return !view->fetching(); }));
	// One more than before: the first click fetched, and the click during that fetch added
	// nothing.
	EXPECT_EQ(captchaUuids().size(), before + 1);
	EXPECT_EQ(view->getUuid(), captchaUuids().back());
	EXPECT_EQ(view->image().size(), QSize(20, 10));
	// Right and middle buttons do nothing.
	Click(view, Qt::RightButton);
	Click(view, Qt::MiddleButton);
	EXPECT_EQ(captchaUuids().size(), before + 1);
}

TEST_F(ChineseLogin, ADialogClosedDuringACaptchaFetchIsLeftAlone) {
	const auto box = showLogin();
	const auto view = box->captchaView()->codeView();
	ASSERT_TRUE(WaitUntil([&] { return !view->getUuid().isEmpty(); }));
	backEnd.setCaptchaReply(SlowCaptcha());
	const auto before = captchaUuids().size();
	ASSERT_TRUE(view->updateCode());
	// The dialog is closed only after the request has arrived, so the answer is certain to be
	// outstanding.
	ASSERT_TRUE(WaitUntil([&] { return captchaUuids().size() > before; }));
	box->closeDialog();
	ASSERT_TRUE(WaitUntil([&] { return !box; }));
	// The fetch's lock is free once its answer lands on nothing.
	ASSERT_TRUE(WaitUntil([&] {
		if (!Dialog::_loginQuitMutex_code.tryLock()) {
			return false;
		}
		Dialog::_loginQuitMutex_code.unlock();
		return true;
	}));
	test::FlushEvents();
}

TEST_F(ChineseLogin, UnreadableCaptchaRetriesEveryTenSeconds) {
	backEnd.setCaptchaReply(HttpResponse::Json(R"({"code":500})"));
	const auto box = showLogin();
	const auto view = box->captchaView()->codeView();
	// Three fetches mean two retries, each asked for after 10000 ms. The scripted reply holds no
	// picture, so neither an image nor an id may be set.
	ASSERT_TRUE(WaitUntil([&] { return captchaUuids().size() >= 3; }));
	EXPECT_GE(delays->count(10000), 2);
	EXPECT_TRUE(view->image().isNull());
	EXPECT_TRUE(view->getUuid().isEmpty());
	backEnd.setCaptchaReply(std::nullopt);
	ASSERT_TRUE(WaitUntil([&] { return !view->getUuid().isEmpty(); }));
	// A good picture stays until something asks for another.
	const auto settled = captchaUuids().size();
	Spin(400);
	EXPECT_EQ(captchaUuids().size(), settled);
}

TEST_F(ChineseLogin, ALoginEndingDuringACaptchaFetchWaitsForIt) {
	const auto box = showLogin();
	// The end of the login may close the dialog and take this view with it, so it is held weakly.
	const auto view = QPointer<Login::VerificationCodeView::CodeView>(
		box->captchaView()->codeView());
	ASSERT_TRUE(WaitUntil([&] { return !view->getUuid().isEmpty(); }));
	auto slow = HttpResponse::Json(R"({"code":500})");
	slow.delay = test::Scaled(400);
	backEnd.setCaptchaReply(slow);
	const auto drops = qrDrops().size();
	const auto fetches = captchaUuids().size();
	// Armed before updateCode, so that the login result falls into the time in which the answer is
	// held back.
	OnceTrue(box, [&] { return captchaUuids().size() > fetches; }, [&] {
		// The user information arrives while the picture is fetched: the
		// end of the QR login waits for the fetch's answer.
		login().fireLoginRes(0);
	});
	{
		auto guard = test::NestedLoopGuard();
		view->updateCode();
		EXPECT_EQ(guard.passes(), 0);
	}
	// Starts as true so that only a drop seen with the fetch over, or with the view gone, can pass
	// the check below.
	auto fetchingAtDrop = true;
	ASSERT_TRUE(WaitUntil([&] {
		if (qrDrops().size() > drops) {
			fetchingAtDrop = view && view->fetching();
			return true;
		}
		return false;
	}));
	EXPECT_FALSE(fetchingAtDrop);
	if (box) {
		box->closeDialog();
	}
	test::FlushEvents();
}

TEST_F(ChineseLogin, ScanHelpCardPictureFollowsTheLanguage) {
	EXPECT_EQ(Login::HelpIcoView::CardPicture(), ":/Homepage/help_scan_login_zh");
	settings().setLanguage(Core::Settings::Language::Japanese);
	EXPECT_EQ(Login::HelpIcoView::CardPicture(), ":/Homepage/help_scan_login_ja");
	// There is no Korean picture to choose, so the English one is used.
	settings().setLanguage(Core::Settings::Language::Korean);
	EXPECT_EQ(Login::HelpIcoView::CardPicture(), ":/Homepage/help_scan_login_en");
}

} // namespace

namespace {

using namespace test::account;
using Dialog::Login;

using LoginParts = AccountTest;

TEST_F(LoginParts, AgreementConfirmationAnswers) {
	for (const auto agree : { true, false }) {
		const auto box = new Login::UserAgreement(QFont(), window.get());
		// The dialog deletes itself on close, so it has no owner here and the weak pointer shows
		// that it is gone after the events are flushed.
		const auto weak = QPointer<Login::UserAgreement>(box);
		auto result = -1;
		// exec() does not return until the dialog is closed, so the click has to be scheduled
		// beforehand and comes from inside its loop.
		QTimer::singleShot(20, box, [&] {
			Click(agree ? box->agreeButton() : box->cancelButton());
		});
		result = box->exec();
		EXPECT_EQ(result, agree ? QDialog::Accepted : QDialog::Rejected);
		test::FlushEvents();
		EXPECT_FALSE(weak);
	}
	const auto box = std::make_unique<Login::UserAgreement>(QFont(), nullptr);
	// This one belongs to the unique_ptr, so deleting itself on close would free it twice.
	box->setAttribute(Qt::WA_DeleteOnClose, false);
	EXPECT_EQ(box->size(), st::loginDialog.qrSize + QSize(12, 12));
	EXPECT_EQ(box->separator()->width(), box->titleLabel()->width());
	EXPECT_EQ(box->titleLabel()->text(), "I Agree");
}

TEST_F(LoginParts, HelpCardFollowsThePointer) {
	const auto box = showLogin();
	Login::HelpIcoView *help = nullptr;
	for (const auto child : box->findChildren<QWidget*>()) {
		if (const auto found = dynamic_cast<Login::HelpIcoView*>(child)) {
			help = found;
		}
	}
	ASSERT_NE(help, nullptr);
	auto enter = QEvent(QEvent::Enter);
	// sendEvent runs the handler before it returns, so the card can be checked at once and the
	// real pointer does not matter.
	QCoreApplication::sendEvent(help, &enter);
	EXPECT_TRUE(help->card()->isVisible());
	auto leave = QEvent(QEvent::Leave);
	QCoreApplication::sendEvent(help, &leave);
	EXPECT_FALSE(help->card()->isVisible());
}

TEST_F(LoginParts, NetErrorViewStates) {
	const auto view = std::make_unique<Login::NetErrorView>(nullptr);
	EXPECT_FALSE(view->isVisible());
	// The first flag shows or hides the view; the second chooses the waiting animation over the
	// error with its title and picture. The icon is still null because no error has been shown
	// yet.
	view->playMovie(true, true);
	EXPECT_TRUE(view->waiting());
	EXPECT_FALSE(view->titleLabel()->isVisibleTo(view.get()));
	EXPECT_TRUE(view->iconLabel()->pixmap(Qt::ReturnByValue).isNull());
	view->playMovie(true, false);
	EXPECT_FALSE(view->waiting());
	EXPECT_TRUE(view->titleLabel()->isVisibleTo(view.get()));
	EXPECT_FALSE(view->iconLabel()->pixmap(Qt::ReturnByValue).isNull());
	view->playMovie(false, false);
	EXPECT_FALSE(view->isVisible());
	// A wait after an error shows the animation over the kept picture.
	view->playMovie(true, true);
	EXPECT_TRUE(view->waiting());
	EXPECT_FALSE(view->titleLabel()->isVisibleTo(view.get()));
	EXPECT_FALSE(view->iconLabel()->pixmap(Qt::ReturnByValue).isNull());
}

} // namespace
