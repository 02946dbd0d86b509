/*
 * Checks the layout of the tip box, the icon and button look of its kinds, and when its callbacks
 * run. showTip builds a box whose two callbacks append to log, passes it to Dialog::showTipBox and
 * returns a QPointer that turns null once the box is destroyed. Because a log entry also tells
 * whether a dialog was shown at that moment, the log proves the order of closing and calling as
 * well as which button was taken.
 */
#include "dialog_fixture.h"

#include "dialogs/tip_box.h"
#include "styles/style_Dialog.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"

#include <QtGui/QFontMetrics>

#include <string>

namespace test::dialogs {
namespace {

using Dialog::LayerOption;
using Dialog::TipBox;

class TipBoxTest : public DialogsTest {
public:
	QPointer<TipBox> showTip(TipBox::Option option) {
		auto box = std::make_unique<TipBox>(option, window.get(), [this] {
			// A plain "confirm" means that no dialog was left when the callback ran; the ", shown"
			// ending means that one was still there.
			log.push_back(Window::DialogLayerShown() ? "confirm, shown" : "confirm");
		}, [this] {
			log.push_back(Window::DialogLayerShown() ? "cancel, shown" : "cancel");
		});
		const auto result = QPointer<TipBox>(box.get());
		Dialog::showTipBox(std::move(box), LayerOption::KeepShown);
		Flush();
		return result;
	}
	static TipBox::Option Option(
			int type,
			const QString &confirm,
			const QString &cancel) {
		return { type, "Save Template", "Unsaved content. Save changes?", confirm, cancel };
	}

	std::vector<std::string> log;
};

TEST_F(TipBoxTest, ButtonsByTheirTextsConfirmAtTheRight) {
	const auto &st = st::defaultTipBox;
	const auto rowRight = st.width - st.padding.right();

	const auto both = showTip(Option(0, "Save", "Don't Save"));
	ASSERT_TRUE(both->confirmButton() && both->cancelButton());
	EXPECT_EQ(both->confirmButton()->x() + both->confirmButton()->width(), rowRight);
	EXPECT_LT(both->cancelButton()->x() + both->cancelButton()->width(), both->confirmButton()->x());
	EXPECT_EQ(both->width(), st.width);

	const auto one = showTip(Option(0, "Confirm", QString()));
	// An empty text leaves the button out altogether, so its getter returns null. A confirm button
	// on its own keeps its place at the right edge.
	EXPECT_EQ(one->cancelButton(), nullptr);
	EXPECT_EQ(one->confirmButton()->x() + one->confirmButton()->width(), rowRight);

	const auto none = showTip(Option(0, QString(), QString()));
	EXPECT_EQ(none->confirmButton(), nullptr);
	EXPECT_EQ(none->cancelButton(), nullptr);
	EXPECT_TRUE(none->closeButton()->isVisible());
}

TEST_F(TipBoxTest, KindsPickTheIconAndTheConfirmLook) {
	struct Case {
		int type = 0;
		const style::internal::Image *icon = nullptr;
		int height = 0;
	};
	// The icon and the button look are chosen separately: type 4 has the warning icon of type 1
	// but the confirm button of type 0.
	const Case cases[] = {
		{ 0, &st::defaultTipBox.tipImage, st::defaultTipBox.confirmButton.height },
		{ 1, &st::tipBoxWarningImage, st::defaultTipBox.warningButton.height },
		{ 4, &st::tipBoxWarningImage, st::defaultTipBox.confirmButton.height },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.type);
		const auto box = showTip(Option(c.type, "OK", "Cancel"));
		// Compared by address, so the box has to use the style's own image and not a copy of it.
		EXPECT_EQ(&box->icon()->image(), c.icon);
		EXPECT_EQ(box->icon()->size(), c.icon->size());
		EXPECT_EQ(box->confirmButton()->height(), c.height);
	}
}

TEST_F(TipBoxTest, ALongCancelTextIsNeverCut) {
	const auto text = QString("Do not save the changes of this label at all");
	const auto box = showTip(Option(0, "Save", text));
	const auto advance = QFontMetrics(box->cancelButton()->font()).horizontalAdvance(text);
	// The width follows the text as measured in the button's own font, with at least 4 pixels to
	// spare, while the height stays that of the style.
	EXPECT_GE(box->cancelButton()->width(), advance + 4);
	EXPECT_EQ(box->cancelButton()->height(), st::defaultTipBox.cancelButton.height);
}

TEST_F(TipBoxTest, CallbacksRunAfterTheBoxHasClosed) {
	struct Case {
		const char *name = "";
		std::function<QWidget*(TipBox*)> button;
		std::vector<std::string> log;
	};
	// The close button runs neither callback, so its expected log is empty.
	const Case cases[] = {
		{ "confirm", [](TipBox *box) { return box->confirmButton(); }, { "confirm" } },
		{ "cancel", [](TipBox *box) { return box->cancelButton(); }, { "cancel" } },
		{ "close", [](TipBox *box) { return box->closeButton(); }, {} },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		log.clear();
		const auto box = showTip(Option(1, "Save", "Don't Save"));
		Click(c.button(box));
		Flush();
		EXPECT_FALSE(box);
		EXPECT_EQ(log, c.log);
	}
	// Over another dialog that dialog is back when the callback runs.
	showBody(LayerOption::KeepShown);
	log.clear();
	const auto box = showTip(Option(0, "OK", QString()));
	Click(box->confirmButton());
	EXPECT_EQ(log, std::vector<std::string>{ "confirm, shown" });
	EXPECT_TRUE(top()->isVisible());
}

TEST_F(TipBoxTest, CentredEvenWhenLargerThanTheWindow) {
	const auto box = showTip(Option(0, "OK", "Cancel"));
	EXPECT_EQ(box->pos(), QPoint((800 - box->width()) / 2, (600 - box->height()) / 2));
	window->resize(301, 101);
	Flush();
	// The box keeps its centre and overhangs on both sides instead of stopping at 0. Integer
	// division cuts toward zero: a box 400 wide would stand at (301 - 400) / 2 = -49.
	EXPECT_EQ(box->x(), (301 - box->width()) / 2);
	EXPECT_LT(box->x(), 0);
	EXPECT_EQ(box->y(), (101 - box->height()) / 2);
	EXPECT_LT(box->y(), 0);
}

TEST_F(TipBoxTest, LongerInfoGrowsTheBoxDown) {
	const auto box = showTip(Option(0, "OK", QString()));
	const auto before = box->size();
	// The size is read with no Flush in between, so setInfo has to lay the box out again before it
	// returns.
	box->setInfo(QString("A much longer message. ").repeated(30));
	EXPECT_EQ(box->width(), before.width());
	EXPECT_GT(box->height(), before.height());
}

} // namespace
} // namespace test::dialogs
