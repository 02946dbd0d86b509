/*
 * Shows real dialogs over the fixture's window and checks how the frame round a body is laid out,
 * painted and closed. A test passes showBody() a callback that declares title, buttons, check box
 * and size while the body prepares. Flush() then lets the layouts settle, and the results are read
 * through frame() for the layer and topBody() for the content. Corner shapes are read from pixels,
 * by painting a widget into a red image. Titles and buttons are watched through QPointer, because
 * closing or replacing a dialog deletes them.
 */
#include "dialog_fixture.h"

#include "dialogs/dialog_title.h"
#include "styles/style_Dialog.h"
#include "ui/widgets/abstract_button.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace test::dialogs {
namespace {

using Dialog::LayerOption;

class DialogFrameTest : public DialogsTest {
protected:
	// Null when no layer is shown or when the top one is of another class. The tests use the
	// result unchecked, so a dialog has to be on top when they call it.
	[[nodiscard]] Dialog::DialogLayerWidget *frame() const {
		return dynamic_cast<Dialog::DialogLayerWidget*>(top());
	}

	// The widget painted alone over red: unpainted corners stay red.
	[[nodiscard]] static QImage RenderOverRed(QWidget *widget, bool children) {
		auto image = QImage(widget->size(), QImage::Format_ARGB32);
		image.fill(Qt::red);
		// Both flag sets leave out DrawWindowBackground, which render() would otherwise use by
		// default. With it the background would cover the red, and a corner the widget leaves
		// unpainted could no longer be told from a painted one.
		widget->render(
			&image,
			QPoint(),
			QRegion(),
			children ? QWidget::DrawChildren : QWidget::RenderFlags());
		return image;
	}
	// Top left, top right, bottom left, bottom right: true when square.
	[[nodiscard]] static std::array<bool, 4> SquareCorners(const QImage &image) {
		// Only pure white counts as square: red, or a blend from a smoothed edge, makes the corner
		// round.
		const auto white = [&](int x, int y) {
			return image.pixelColor(x, y) == QColor(Qt::white);
		};
		const auto r = image.width() - 1;
		const auto b = image.height() - 1;
		return { white(0, 0), white(r, 0), white(0, b), white(r, b) };
	}
};

// The size is fixed because the expected positions in the layout table are worked out from 80 x
// 30.
[[nodiscard]] object_ptr<Ui::AbstractButton> MakeButton(QWidget *parent) {
	auto result = object_ptr<Ui::AbstractButton>(new Ui::AbstractButton(parent));
	result->resize(80, 30);
	return result;
}

[[nodiscard]] object_ptr<Ui::CheckBox> MakeCheckBox(QWidget *parent) {
	auto result = object_ptr<Ui::CheckBox>(
		new Ui::CheckBox("Tick", parent, st::clearConfirm.checkBox));
	result->resize(100, 20);
	return result;
}

TEST_F(DialogFrameTest, LaysOutTitleBodyButtonsAndCheckBox) {
	struct Case {
		const char *name = "";
		bool title = false;
		int buttons = 0;
		bool checkBox = false;
		// Says which comes first, the size or the title. Set after the title, 300 x 200 is the
		// room below it and the layer grows to 240. Set before, the layer stays 200 high and the
		// title takes 40 from the body, leaving 160.
		bool sizeFirst = false;
		QSize layer;
		// Buttons take their height and one margin from the body: 200 - 30 - 10 = 160. A check box
		// alone takes its height and its bottom margin: 200 - 20 - 12 = 168.
		QRect body;
		// The first button is the rightmost: 300 - 10 - 80 = 210. Its top is where the body ends.
		QPoint first;
		// Later buttons go to the left of the earlier ones: 210 - 10 - 80 = 120.
		QPoint second;
		// Beside a button the check box is centred on it and moved by the offset of 3. With the
		// button at 200 its centre is 215, so the box's centre is 218 and its top 208.
		QPoint check;
	};
	// 300 x 200 asked below the title: the title is 40 high, buttons
	// 80 x 30 with margins of 10, the check box 100 x 20.
	const Case cases[] = {
		{ "bare", false, 0, false, false, { 300, 200 }, { 0, 0, 300, 200 } },
		{ "title", true, 0, false, false, { 300, 240 }, { 0, 40, 300, 200 } },
		{ "buttons", false, 2, false, false, { 300, 200 }, { 0, 0, 300, 160 },
			{ 210, 160 }, { 120, 160 } },
		{ "all", true, 1, true, false, { 300, 240 }, { 0, 40, 300, 160 },
			{ 210, 200 }, {}, { 15, 208 } },
		{ "check alone", false, 0, true, false, { 300, 200 },
			{ 0, 0, 300, 168 }, {}, {}, { 15, 168 } },
		{ "size before title", true, 0, false, true, { 300, 200 },
			{ 0, 40, 300, 160 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The callback fills these locals by reference, so it has to run before this pass of the
		// loop ends.
		auto buttons = std::vector<QPointer<Ui::AbstractButton>>();
		auto check = QPointer<Ui::CheckBox>();
		showBody(LayerOption::ReplaceShown, [&](Body *body) {
			if (c.sizeFirst) {
				body->setSize(300, 200);
			}
			if (c.title) {
				body->setTitle(object_ptr<Dialog::Title>(
					new Dialog::DefaultTitle("Title", body)));
			}
			if (c.checkBox) {
				check = body->addCheckBox(MakeCheckBox(body), nullptr);
				body->setCheckBoxLeftMargin(15);
				body->setCheckBoxBottomMargin(12);
				body->setCheckBoxButtonCenterOffsetY(3);
			}
			for (auto i = 0; i != c.buttons; ++i) {
				buttons.push_back(body->addButton(MakeButton(body), nullptr));
			}
			if (!c.sizeFirst) {
				body->setSize(300, 200);
			}
		});
		Flush();
		EXPECT_EQ(frame()->size(), c.layer);
		EXPECT_EQ(topBody()->geometry(), c.body);
		if (c.buttons > 0) {
			EXPECT_EQ(buttons[0]->pos(), c.first);
		}
		if (c.buttons > 1) {
			EXPECT_EQ(buttons[1]->pos(), c.second);
			// A hidden button keeps its slot; a bad index is ignored.
			frame()->showButtonByIndex(0, false);
			// Two buttons have the indexes 0 and 1, so 2 is the first one out of range.
			frame()->showButtonByIndex(2, false);
			// The positions are worked out again on purpose: otherwise the second button could
			// keep its place just because no layout had run since the first was hidden.
			frame()->updateButtonsPositions();
			EXPECT_FALSE(buttons[0]->isVisible());
			EXPECT_TRUE(buttons[1]->isVisible());
			EXPECT_EQ(buttons[1]->pos(), c.second);
		}
		if (c.checkBox) {
			EXPECT_EQ(check->pos(), c.check);
		}
		EXPECT_EQ(frame()->hasTitle(), c.title);
		// Only buttons make a bottom: the "check alone" case expects false although its check box
		// takes 32 pixels from the body.
		EXPECT_EQ(frame()->hasBottom(), c.buttons > 0);
	}
}

// Checks who rounds which corner. The body rounds those that are also the card's and leaves square
// those that meet a title or buttons, so that no gap shows at the seam.
TEST_F(DialogFrameTest, CardCornersAreRoundWhereFree) {
	struct Case {
		const char *name = "";
		bool title = false;
		bool buttons = false;
		std::array<bool, 4> body;
	};
	const Case cases[] = {
		{ "bare", false, false, { false, false, false, false } },
		{ "title", true, false, { true, true, false, false } },
		{ "buttons", false, true, { false, false, true, true } },
		{ "both", true, true, { true, true, true, true } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		showBody(LayerOption::ReplaceShown, [&](Body *body) {
			if (c.title) {
				body->setTitle(object_ptr<Dialog::Title>(
					new Dialog::DefaultTitle("Title", body)));
			}
			if (c.buttons) {
				body->addButton(MakeButton(body), nullptr);
			}
			body->setSize(300, 200);
		});
		Flush();
		// Painted without children, so the samples show the body's own shape and nothing that lies
		// on it.
		EXPECT_EQ(SquareCorners(RenderOverRed(topBody(), false)), c.body);
		// The whole card, as it shows: round on every corner.
		EXPECT_EQ(
			SquareCorners(RenderOverRed(frame(), true)),
			(std::array<bool, 4>{ false, false, false, false }));
	}
	// An empty title counts as none.
	showBody(LayerOption::ReplaceShown, [&](Body *body) {
		body->setTitle(object_ptr<Dialog::Title>(new Dialog::EmptyTitle()));
		body->setSize(300, 200);
	});
	Flush();
	EXPECT_FALSE(frame()->hasTitle());
	EXPECT_EQ(topBody()->geometry(), QRect(0, 0, 300, 200));
	EXPECT_EQ(
		SquareCorners(RenderOverRed(topBody(), false)),
		(std::array<bool, 4>{ false, false, false, false }));

	// A title bar rounds its own top corners.
	auto bar = Dialog::DefaultTitle("Title", nullptr);
	// The bar is never shown and no layout sizes it, so it gets its size by hand before it is
	// rendered.
	bar.resize(200, 40);
	// The lower corners are square because the body joins the bar there.
	EXPECT_EQ(
		SquareCorners(RenderOverRed(&bar, false)),
		(std::array<bool, 4>{ false, false, true, true }));
}

// Stacks two dialogs with KeepShown and closes the upper one, so that the callback, the layer
// count and the visible layer can all be checked against the one left below.
TEST_F(DialogFrameTest, TitleCloseButtonsCloseTheTopDialogThenCallBack) {
	auto log = std::vector<std::string>();
	showBody(LayerOption::KeepShown);
	auto close = QPointer<Ui::IconButtonOld>();
	showBody(LayerOption::KeepShown, [&](Body *body) {
		const auto title = new Dialog::DefaultTitle("Title", body, [&] {
			// Notes what is shown at the moment of the call: "?" would mean that no dialog was up
			// any more.
			log.push_back(Window::DialogLayerShown() ? "closed over A" : "?");
		});
		close = title->closeButton();
		body->setTitle(object_ptr<Dialog::Title>(title));
		body->setSize(300, 200);
	});
	Flush();
	// At the right end, as far from the right edge as from the top.
	const auto skip = (40 - close->height()) / 2;
	// The skip centres the button in the 40 high bar. A button 24 high would give (40 - 24) / 2 =
	// 8 and so end at 292 of 300.
	EXPECT_EQ(close->x() + close->width(), 300 - skip);
	EXPECT_EQ(close->y(), skip);

	Click(close);
	EXPECT_EQ(log, std::vector<std::string>{ "closed over A" });
	EXPECT_EQ(layers().size(), 1u);
	EXPECT_TRUE(top()->isVisible());
}

// The last constructor argument picks the button: true shows back and hides close, false the
// reverse. Both close the dialog, but only close runs the callback.
TEST_F(DialogFrameTest, ExcelTitleBackClosesWithoutTheCallback) {
	auto closed = 0;
	auto title = QPointer<Dialog::ExcelTitle>();
	showBody(LayerOption::KeepShown, [&](Body *body) {
		title = new Dialog::ExcelTitle("Sheet", body, [&] { ++closed; }, true);
		// The body takes the title over, while the QPointer goes on watching the same object.
		body->setTitle(object_ptr<Dialog::Title>(title.data()));
		body->setSize(300, 200);
	});
	Flush();
	EXPECT_FALSE(title->closeButton()->isVisible());
	EXPECT_TRUE(title->backButton()->isVisible());
	// The text follows the back button.
	EXPECT_GT(title->textPosition().x(), title->backButton()->x());
	// The host's close switch acts on default titles only.
	frame()->showCloseButton(true);
	EXPECT_FALSE(title->closeButton()->isVisible());
	Click(title->backButton());
	EXPECT_EQ(closed, 0);
	EXPECT_FALSE(Window::DialogLayerShown());

	showBody(LayerOption::KeepShown, [&](Body *body) {
		title = new Dialog::ExcelTitle("Sheet", body, [&] { ++closed; }, false);
		body->setTitle(object_ptr<Dialog::Title>(title.data()));
		body->setSize(300, 200);
	});
	Flush();
	EXPECT_FALSE(title->backButton()->isVisible());
	Click(title->closeButton());
	// The counter was still 0 after the back button, so 1 means a single call.
	EXPECT_EQ(closed, 1);
	EXPECT_FALSE(Window::DialogLayerShown());
}

TEST_F(DialogFrameTest, DefaultTitleCloseSwitchAndTextUpdate) {
	auto title = QPointer<Dialog::DefaultTitle>();
	showBody(LayerOption::KeepShown, [&](Body *body) {
		title = new Dialog::DefaultTitle("One", body);
		body->setTitle(object_ptr<Dialog::Title>(title.data()));
		body->setSize(300, 200);
	});
	Flush();
	frame()->showCloseButton(false);
	EXPECT_FALSE(title->closeButton()->isVisible());
	frame()->showCloseButton(true);
	EXPECT_TRUE(title->closeButton()->isVisible());
	// The text is changed through the body, not on the title itself, which checks the way from one
	// to the other.
	topBody()->updateTitle("Two");
	EXPECT_EQ(title->title(), "Two");

	// A replaced title goes at once; the new one is adopted.
	auto replaced = QPointer<Dialog::Title>(title.data());
	topBody()->setTitle(object_ptr<Dialog::Title>(
		new Dialog::ConfirmTitle("Three", nullptr)));
	// No events run between the replacement and this check, so a title left to deleteLater() would
	// still be alive here.
	EXPECT_FALSE(replaced);
	// The new title was made without a parent, so the frame must have become its parent when it
	// took it over.
	EXPECT_EQ(frame()->title()->parentWidget(), frame());
}

TEST_F(DialogFrameTest, ProgressOverlayCoversTheFrameOnce) {
	showBody(LayerOption::KeepShown, [](Body *body) {
		body->setTitle(object_ptr<Dialog::Title>(
			new Dialog::DefaultTitle("Busy", body)));
		body->setSize(300, 200);
		body->setProgressWidgetEnabled(true);
	});
	Flush();
	const auto overlay = QPointer<QWidget>(topBody()->progressWidget());
	ASSERT_TRUE(overlay);
	// The overlay has to cover the title as well: the whole frame, not only the body's 300 x 200.
	EXPECT_EQ(overlay->geometry(), frame()->rect());
	EXPECT_TRUE(overlay->isHidden());
	// Enabling it again must keep the same widget: a second one would leave the first lying over
	// the frame.
	topBody()->setProgressWidgetEnabled(true);
	EXPECT_EQ(topBody()->progressWidget(), overlay.data());
	topBody()->setProgressWidgetEnabled(false);
	EXPECT_EQ(topBody()->progressWidget(), nullptr);
	// The getter is null at once, but the widget may be deleted later from the event loop, so its
	// end is waited for.
	EXPECT_TRUE(WaitUntil([&] { return !overlay; }));
}

} // namespace
} // namespace test::dialogs
