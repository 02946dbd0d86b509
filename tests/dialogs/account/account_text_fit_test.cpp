// Every text of the login dialog, its agreement confirmation, the log-out
// box and the feedback page fits its room, or is elided with a tool tip,
// in each language.
#include "account_fixture.h"
#include "dialogs/account/feedback.h"
#include "ui/widgets/custom_text_edit.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "dialogs/account/login_views.h"
#include "dialogs/account/logined_notice.h"
#include "support/own_label_text.h"
#include "support/settle.h"
#include "support/text_fit.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <QtWidgets/QScrollBar>
#include "ui/style/style_core_scale.h"
#include "styles/style_Graphics.h"
#include <gtest/gtest.h>

namespace test::account {
namespace {

class AccountTextFit
	: public AccountTest
	, public ::testing::WithParamInterface<FitLanguage> {
public:
	void SetUp() override {
		AccountTest::SetUp();
		if (QString::fromLatin1(GetParam().code) == "zh") {
			settings().setLanguage(Core::Settings::Language::Chinese);
		}
		lang.switchToCustomFile(QString::fromLatin1(GetParam().file));
	}
	void TearDown() override {
		Dialog::LoginedNotice::SetSteps({});
		AccountTest::TearDown();
	}

	void expectFits(QWidget *root, const char *what) {
		test::Settle(root->window());
		for (const auto &problem : TextFitProblems(root, ReadOwnLabel)) {
			ADD_FAILURE() << GetParam().code << ", " << what << ": "
				<< problem.toStdString();
		}
	}
};

TEST_P(AccountTextFit, LoginDialogAndCountdown) {
	backEnd.setScanPieces({ { ": waiting\n\n", 0 } }, true);
	const auto box = showLogin();
	ASSERT_TRUE(box);
	Spin(100);
	expectFits(box, "login dialog");

	box->passwordView()->timerStart();
	expectFits(box, "login dialog counting down");
}

TEST_P(AccountTextFit, AgreementConfirmation) {
	const auto confirm = std::make_unique<Dialog::Login::UserAgreement>(
		QFont(),
		window.get());
	confirm->show();
	expectFits(confirm.get(), "agreement confirmation");
}

TEST_P(AccountTextFit, LogoutBoxAndFeedbackPage) {
	login().setUserInfo({
		.nickname = "Fake User",
		.phone = "12345678901",
		.email = "user@korvid.example",
	});
	const auto box = new Dialog::LoginedNotice(1, window.get());
	Dialog::show(
		object_ptr<Dialog::Content>(box),
		Dialog::LayerOption::ReplaceShown);
	expectFits(box, "log-out box");

	auto page = Graphics::Feedback(window.get());
	page.resize(1000, 700);
	page.show();
	expectFits(&page, "feedback page");
	// Each title is as tall as its line, letters of a fallback face and
	// all.
	for (const auto label : page.findChildren<QLabel*>()) {
		if (label->isVisible() && !label->text().isEmpty()) {
			EXPECT_GE(label->height(), label->sizeHint().height())
				<< GetParam().code << ": " << label->text().toStdString();
		}
	}
}

// In a page lower and narrower than the form (the form at 200 % in a
// 1080-pixel screen) its fields keep their sizes, stand one below the
// other and scroll into view; the image button lay over the submit button
// and the message field was cut at the page's edge.
TEST_F(AccountTest, FeedbackFormScrollsInASmallPage) {
	auto page = Graphics::Feedback(window.get());
	page.resize(300, 200);
	page.show();
	test::Settle(&page);
	const auto fields = std::vector<QWidget*>{
		page.messageEdit(),
		page.contactEdit(),
		page.addImageButton(),
		page.submitButton(),
	};
	const auto placed = [&](QWidget *widget) {
		return QRect(
			widget->mapTo(widget->window(), QPoint()),
			widget->size());
	};
	for (auto i = 1; i < int(fields.size()); ++i) {
		EXPECT_GE(placed(fields[i]).top(), placed(fields[i - 1]).bottom())
			<< "field " << i;
	}
	EXPECT_EQ(page.messageEdit()->height(), page.messageEdit()->minimumHeight());
	const auto scroll = page.findChild<QScrollArea*>();
	ASSERT_NE(scroll, nullptr);
	scroll->ensureWidgetVisible(page.submitButton());
	test::Settle(&page);
	const auto seen = QRect(
		scroll->viewport()->mapTo(scroll->window(), QPoint()),
		scroll->viewport()->size());
	EXPECT_TRUE(seen.intersects(placed(page.submitButton())));
}

// The message box and the contact field keep their design widths in a
// wide page and give way in a narrower one (200 % in a common window):
// whole in view with their right border and the character count, with no
// scrolling across, and scroll bars of a width a user can take.
TEST_F(AccountTest, FeedbackFieldsFitThePageWidth) {
	const auto S = [](int value) { return style::ConvertScale(value); };
	struct Case {
		int width = 0;
		bool design = false;
	};
	for (const auto &c : { Case{ S(1000), true }, Case{ S(700) }, Case{ S(420) } }) {
		SCOPED_TRACE(c.width);
		auto page = Graphics::Feedback(window.get());
		page.resize(c.width, S(400));
		page.show();
		test::Settle(&page);
		const auto scroll = page.findChild<QScrollArea*>();
		ASSERT_NE(scroll, nullptr);
		const auto seen = QRect(
			scroll->viewport()->mapTo(&page, QPoint()),
			scroll->viewport()->size());
		for (const auto field : std::initializer_list<QWidget*>{
				page.messageEdit(),
				page.contactEdit() }) {
			const auto placed = QRect(field->mapTo(&page, QPoint()), field->size());
			EXPECT_LE(placed.right(), seen.right())
				<< field->metaObject()->className();
			EXPECT_GE(placed.left(), seen.left());
		}
		EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
		EXPECT_EQ(
			page.messageEdit()->width() == st::feedbackMsgEdit.width,
			c.design);
		// The page is lower than the form: it scrolls down with a bar of
		// its own width.
		const auto bar = scroll->verticalScrollBar();
		ASSERT_TRUE(bar->isVisible());
		EXPECT_GE(bar->width(), S(6));
	}
}

INSTANTIATE_TEST_SUITE_P(
	Languages,
	AccountTextFit,
	::testing::ValuesIn(kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
} // namespace test::account
