/*
 * Shows the usage policy forms and the welcome box in a low window, then in a taller one, and
 * checks that each shrinks with its buttons in view and returns to its design size. Subclasses
 * turn the fitting on, and the fixture measures a body against its card and the card against the
 * window. Each resize is followed by a flush, so that the new layout is in place before sizes are
 * read.
 */
#include "dialogs/guide/guide_steps.h"
#include "dialogs/guide/usage_policy.h"

#include "guide_fixture.h"
#include "styles/style_Dialog.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/push_button.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include <gtest/gtest.h>

namespace {

using Button = Dialog::UsagePolicy::Button;

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

// The forms as a screen shows them, where a low window leaves them less
// room than their design.
class FittedPolicy final : public Dialog::UsagePolicy {
public:
	using UsagePolicy::UsagePolicy;

protected:
	bool fitsScreen() const override {
		return true;
	}
};

class FittedWelcome final : public Dialog::NewbieGuide::HomePageGuide {
public:
	using HomePageGuide::HomePageGuide;

protected:
	bool fitsScreen() const override {
		return true;
	}
};

class GuideRoomTest : public test::guide::GuideTest {
public:
	// A failed assertion leaves the dialog open, so it is hidden here, while the window and the
	// environment still exist.
	void TearDown() override {
		Dialog::hideDialog();
		test::dialogs::Flush();
		GuideTest::TearDown();
	}

	// The body's card stands within the window, each widget within the
	// card.
	void expectInView(
			const Dialog::Content *body,
			std::initializer_list<const QWidget*> widgets) {
		const auto card = body->parentWidget();
		ASSERT_NE(card, nullptr);
		const auto room = QRect(QPoint(), window->size());
		EXPECT_TRUE(room.contains(card->geometry()))
			<< card->geometry().y() << "+" << card->height()
			<< " in " << room.height();
		for (const auto widget : widgets) {
			SCOPED_TRACE(widget->objectName().toStdString());
			EXPECT_TRUE(widget->isVisible());
			// Both rectangles are in the body's own coordinates; mapTo gives these for a widget
			// nested deeper too.
			EXPECT_TRUE(body->rect().contains(QRect(
				widget->mapTo(body, QPoint()),
				widget->size())))
				<< widget->mapTo(body, QPoint()).y() << "+"
				<< widget->height() << " in " << body->height();
		}
	}
};

TEST_F(GuideRoomTest, UsagePolicyFitsALowWindowWithItsButtonsInView) {
	const auto design = st::usagePolicy.size;
	for (const auto kind : { 0, 1 }) {
		SCOPED_TRACE(kind);
		// Set on each pass, as the pass before left the window 800 high.
		window->resize(S(1000), S(470));
		test::dialogs::Flush();
		const auto policy = new FittedPolicy(kind, window.get());
		Dialog::show(
			object_ptr<Dialog::Content>(policy),
			Dialog::LayerOption(1));
		test::dialogs::Flush();
		ASSERT_EQ(topBody(), policy);
		EXPECT_LT(policy->height(), design.height());
		EXPECT_EQ(policy->width(), design.width());
		const auto buttons = (kind == 0)
			? std::vector<Button>{ Button::UserAgreement,
				Button::PrivacyPolicy, Button::Agree,
				Button::DeclineExit, Button::DeclineBrowse }
			: std::vector<Button>{ Button::ConfirmWithdrawal,
				Button::KeepConsent };
		for (const auto button : buttons) {
			SCOPED_TRACE(int(button));
			expectInView(policy, { policy->button(button) });
		}
		// The body gives up the height, and stays clear of the buttons.
		const auto body = policy->body();
		// Giving up height must not squeeze the body away altogether: more than 40 scaled pixels
		// have to remain.
		EXPECT_GT(body->height(), S(40));
		const auto lowest = (kind == 0)
			? policy->button(Button::Agree)
			: policy->button(Button::ConfirmWithdrawal);
		// Touching is allowed, overlapping is not: the body's bottom edge may at most equal the
		// button's top.
		EXPECT_LE(body->y() + body->height(), lowest->y());

		// A window with room enough gets the design back.
		window->resize(S(1000), S(800));
		test::dialogs::Flush();
		EXPECT_EQ(policy->size(), design);
		Dialog::hideDialog();
		test::dialogs::Flush();
	}
}

TEST_F(GuideRoomTest, WelcomeFitsALowWindowWithItsButtonsInView) {
	const auto &st = st::defaultHomePageGuide;
	window->resize(S(1000), S(470));
	test::dialogs::Flush();
	// A child of the window, which deletes it.
	const auto target = new QWidget(window.get());
	const auto welcome = new FittedWelcome(window.get(), target);
	Dialog::show(
		object_ptr<Dialog::Content>(welcome),
		Dialog::LayerOption(1));
	test::dialogs::Flush();
	ASSERT_EQ(topBody(), welcome);
	EXPECT_LT(welcome->height(), st.size.height());
	expectInView(welcome, { welcome->startButton(), welcome->skipButton() });

	window->resize(S(1000), S(800));
	test::dialogs::Flush();
	// An exact match, so the box has to grow back in full and not stop at what the low window gave
	// it.
	EXPECT_EQ(welcome->size(), st.size);
	expectInView(welcome, { welcome->startButton(), welcome->skipButton() });
}

} // namespace
