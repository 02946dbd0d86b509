/*
 * Checks the confirm dialog by driving it with clicks and keys: which callback runs for each way
 * of closing, when the box goes, what a callback that shows another dialog does to it, and how its
 * areas are laid out. The fixture shows a box whose callbacks write to a log and finds it through
 * the topmost layer. A button closes the box some time after its callback, so the tests wait for
 * the guarded pointer to turn null before they look at what is left.
 */
#include "dialog_fixture.h"

#include "dialogs/confirm_box.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"

#include <string>

namespace test::dialogs {
namespace {

using Dialog::LayerOption;

class ConfirmBoxTest : public DialogsTest {
public:
	[[nodiscard]] Dialog::ConfirmArgs args() const {
		auto result = Dialog::ConfirmArgs();
		result.title = "Delete";
		result.text = "Delete the template?";
		result.confirmText = "Delete";
		result.cancelText = "Cancel";
		result.st = st::clearConfirm;
		result.options = LayerOption::KeepShown;
		return result;
	}
	// The callbacks just append to the log, so its contents tell what ran and how often. Box and
	// frame are taken from the top layer right after the call, so they follow the newest box; a
	// top body of another type would leave box null.
	void showBox(Dialog::ConfirmArgs args) {
		Dialog::showConfirm(args, [this](bool checked) {
			log.push_back(checked ? "confirmed checked" : "confirmed");
		}, [this] {
			log.push_back("cancelled");
		});
		box = dynamic_cast<Dialog::Confirm*>(topBody());
		frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
		Flush();
	}
	[[nodiscard]] Ui::AbstractButton *confirmButton() const {
		return frame->button(0);
	}
	// Null when the arguments carry no cancel text, as the layout test relies on.
	[[nodiscard]] Ui::AbstractButton *cancelButton() const {
		return frame->button(1);
	}
	// The pointer turns null when the box is destroyed. A box that was null from the start passes
	// at once, so check it before acting.
	[[nodiscard]] bool waitGone() const {
		return WaitUntil([&] { return !box; });
	}

	std::vector<std::string> log;
	QPointer<Dialog::Confirm> box;
	QPointer<Dialog::DialogLayerWidget> frame;
};

TEST_F(ConfirmBoxTest, CallbacksByTheWayTheBoxCloses) {
	struct Case {
		const char *name = "";
		std::function<void(ConfirmBoxTest*)> act;
		std::vector<std::string> log;
	};
	// An empty log means that neither callback ran: the title's close button, Escape and a
	// replacement are no answer, unlike the cancel button.
	const Case cases[] = {
		{ "confirm ticked", [](ConfirmBoxTest *t) {
			t->frame->checkBox()->setChecked(true);
			Click(t->confirmButton());
		}, { "confirmed checked" } },
		{ "confirm unticked", [](ConfirmBoxTest *t) {
			Click(t->confirmButton());
		}, { "confirmed" } },
		{ "cancel", [](ConfirmBoxTest *t) {
			Click(t->cancelButton());
		}, { "cancelled" } },
		{ "title close", [](ConfirmBoxTest *t) {
			const auto title = dynamic_cast<Dialog::DefaultTitle*>(
				t->frame->title());
			Click(title->closeButton());
		}, {} },
		{ "escape", [](ConfirmBoxTest *t) {
			Key(t->stack(), Qt::Key_Escape);
		}, {} },
		{ "replaced", [](ConfirmBoxTest *t) {
			t->showBody(LayerOption::ReplaceShown);
		}, {} },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		log.clear();
		auto with = args();
		with.checkText = "Also delete the file";
		showBox(with);
		ASSERT_TRUE(box);
		c.act(this);
		EXPECT_TRUE(waitGone());
		EXPECT_EQ(log, c.log);
		// The replaced row leaves its new body up. Escape takes it away, or the next box, shown
		// with KeepShown, would stack over it.
		Key(stack(), Qt::Key_Escape);
	}
}

TEST_F(ConfirmBoxTest, ButtonsCloseAfterTheCallbackWithTheBoxStillShown) {
	auto shownDuringCallback = false;
	auto with = args();
	Dialog::showConfirm(with, [&](bool) {
		shownDuringCallback = Window::DialogLayerShown() && top()->isVisible();
	}, nullptr);
	box = dynamic_cast<Dialog::Confirm*>(topBody());
	frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
	Click(confirmButton());
	EXPECT_TRUE(shownDuringCallback);
	// The box outlives the click that answered it.
	EXPECT_TRUE(box);
	EXPECT_TRUE(waitGone());
}

TEST_F(ConfirmBoxTest, TwoFastClicksCallTwiceAndCloseOnce) {
	// A layer below the box shows a second close: if both clicks closed one, this dialog would go
	// too.
	showBody(LayerOption::KeepShown);
	showBox(args());
	const auto button = QPointer<Ui::AbstractButton>(confirmButton());
	Click(button);
	Click(button);
	EXPECT_EQ(log, (std::vector<std::string>{ "confirmed", "confirmed" }));
	EXPECT_TRUE(waitGone());
	Spin(30);
	// The dialog below stays.
	EXPECT_EQ(layers().size(), 1u);
	EXPECT_TRUE(top()->isVisible());
}

TEST_F(ConfirmBoxTest, ACallbackThatShowsADialogKeepsOrEndsTheBox) {
	// Kept over the box: the box leaves from below without a trace.
	auto kept = QPointer<Body>();
	auto with = args();
	Dialog::showConfirm(with, [&](bool) {
		kept = showBody(LayerOption::KeepShown);
	}, nullptr);
	box = dynamic_cast<Dialog::Confirm*>(topBody());
	frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
	Click(confirmButton());
	EXPECT_TRUE(waitGone());
	ASSERT_EQ(layers().size(), 1u);
	EXPECT_EQ(topBody(), kept.data());
	EXPECT_TRUE(top()->isVisible());
	EXPECT_FALSE(stack()->maskShown());
	// Clears the kept dialog so that the second half can expect a single layer.
	Key(stack(), Qt::Key_Escape);

	// Replacing the box: it goes with the click, its timer never fires.
	auto replacing = QPointer<Body>();
	Dialog::showConfirm(with, [&](bool) {
		replacing = showBody(LayerOption::ReplaceShown);
	}, nullptr);
	box = dynamic_cast<Dialog::Confirm*>(topBody());
	frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
	Click(confirmButton());
	// Flush instead of waitGone: the box must be gone without waiting for the delayed close.
	Flush();
	EXPECT_FALSE(box);
	Spin(30);
	ASSERT_EQ(layers().size(), 1u);
	EXPECT_EQ(topBody(), replacing.data());
}

TEST_F(ConfirmBoxTest, ButtonsTitleAndTextAreas) {
	// No cancel text: one button at the right edge.
	auto with = args();
	with.cancelText = QString();
	with.title = QString();
	showBox(with);
	EXPECT_EQ(cancelButton(), nullptr);
	const auto &margins = st::clearConfirm.buttonMargins;
	EXPECT_EQ(
		confirmButton()->x() + confirmButton()->width(),
		frame->width() - margins.right());
	// The default title falls back to the notice text.
	EXPECT_EQ(
		frame->title()->title(),
		Lang::details::Current(lng_default_title));
	EXPECT_EQ(frame->size().width(), st::clearConfirm.size.width());
	EXPECT_EQ(
		frame->size().height(),
		st::clearConfirm.size.height() + st::defaultTitleHeight);

	// The confirm-style title keeps an empty text empty.
	with.confirmTitle = true;
	showBox(with);
	EXPECT_NE(dynamic_cast<Dialog::ConfirmTitle*>(frame->title()), nullptr);
	EXPECT_EQ(frame->title()->title(), QString());

	// Stretches below 1 count as 1: two halves.
	with.description = "A second text";
	with.st.titleStretch = 0;
	with.st.textStretch = 0;
	showBox(with);
	EXPECT_EQ(box->textRect().height(), box->descriptionRect().height());
	EXPECT_EQ(box->textRect().width(), box->descriptionRect().width());
	EXPECT_GT(box->descriptionRect().top(), box->textRect().bottom());
	// The 1 : 2 share of the style.
	with.st = st::clearConfirm;
	showBox(with);
	// The shares are 1/3 and 2/3 in integer steps, each less 5. With an area of 100 the text gets
	// 33 - 5 = 28 and the description 200 / 3 = 66, less 5, so 61.
	const auto area = box->rect().height() - 2 * 5;
	EXPECT_EQ(box->textRect().height(), area / 3 - 5);
	EXPECT_EQ(box->descriptionRect().height(), area * 2 / 3 - 5);
}

} // namespace
} // namespace test::dialogs
