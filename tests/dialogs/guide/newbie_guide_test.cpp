/*
 * Shows guide panels over a real window and checks where the overlay puts the panel, the hole and
 * the exit tip, and what leaving a guide early records. The fixture adds one target widget, and
 * the expected coordinates are worked out from its geometry. A test shows a panel through show()
 * or showLayer(), lets events run, and then reads the overlay back through currentLayer(),
 * render() or press(). Tests that move the target within a window still in use must put it back or
 * compute from its new place.
 */
#include "dialogs/guide/newbie_guide.h"

#include "dialogs/guide/guide_steps.h"
#include "guide_fixture.h"
#include "styles/style_Dialog.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

using namespace Dialog::NewbieGuide;

// A plain panel of a fixed size.
class Panel final : public NewbieGuideLayerContent {
public:
	explicit Panel(QWidget *parent, QSize size = { 200, 100 })
	: NewbieGuideLayerContent(parent) {
		setFixedSize(size);
	}
};

class NewbieGuideTest : public test::guide::GuideTest {
public:
	void SetUp() override {
		// The base class goes first, because the target is made as a child of its window.
		GuideTest::SetUp();
		target = new QWidget(window.get());
		target->setGeometry(300, 200, 100, 50);
		target->show();
		test::dialogs::Flush();
	}
	void TearDown() override {
		// The overlay is closed before the base class takes its own state down, the reverse of the
		// order in SetUp.
		closeLayer();
		GuideTest::TearDown();
	}

	// Replaces whatever guideWidget the option holds with the fixture's target. The returned
	// pointer turns null once the panel is destroyed, which is how a test sees that a panel was
	// replaced.
	QPointer<Panel> show(NewbieGuideLayerOption option, int step = 0) {
		const auto panel = new Panel(window.get());
		const auto result = QPointer<Panel>(panel);
		option.guideWidget = target;
		showLayer(object_ptr<NewbieGuideLayerContent>(panel), option, step);
		test::dialogs::Flush();
		return result;
	}

	[[nodiscard]] QImage render() const {
		const auto layer = currentLayer();
		auto image = QImage(layer->size(), QImage::Format_ARGB32_Premultiplied);
		image.fill(Qt::transparent);
		// DrawChildren without DrawWindowBackground leaves the transparent fill wherever nothing
		// is painted, so the alpha read from the image is the overlay's own.
		layer->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
		return image;
	}

	// Sends the press to the overlay even when the point lies over the panel, so the overlay
	// itself has to work out what is under the pointer.
	void press(QPoint point) {
		test::dialogs::Mouse(currentLayer(), QEvent::MouseButtonPress, point);
		test::dialogs::Mouse(currentLayer(), QEvent::MouseButtonRelease, point);
	}

	QWidget *target = nullptr;
};

TEST_F(NewbieGuideTest, PlacementsStandThePanelBesideTheHole) {
	const auto m = st::defaultNewbieGuideLayer.guideSkip;
	const auto g = st::defaultNewbieGuideLayer.margin;
	// The hole is the target grown by guideSkip on each side. With a guideSkip of 10 it would be x
	// 290, y 190, 120 wide and 70 high.
	const auto hole = QRect(300 - m, 200 - m, 100 + 2 * m, 50 + 2 * m);
	struct Case {
		int placement;
		QPoint position;
	};
	// The placements are above, below, left centred on the hole's height, left at its top, and
	// right at its top for 4, 5 and -1 alike. With a guideSkip of 10, placement 0 gives x = 290 +
	// (120 - 200) / 2 = 250, so a panel wider than the hole sticks out evenly on both sides.
	for (const auto &c : {
			Case{ 0, { hole.x() + (hole.width() - 200) / 2, hole.y() - g - 100 } },
			Case{ 1, { hole.x() + (hole.width() - 200) / 2, hole.y() + hole.height() + g } },
			Case{ 2, { hole.x() - g - 200, hole.y() + (hole.height() - 100) / 2 } },
			Case{ 3, { hole.x() - g - 200, hole.y() } },
			Case{ 4, { hole.x() + hole.width() + g, hole.y() } },
			Case{ 5, { hole.x() + hole.width() + g, hole.y() } },
			Case{ -1, { hole.x() + hole.width() + g, hole.y() } } }) {
		SCOPED_TRACE(c.placement);
		const auto panel = show({ .placement = c.placement });
		ASSERT_NE(panel, nullptr);
		EXPECT_TRUE(isShowingLayer());
		EXPECT_EQ(currentLayer()->clipArea().toRect(), hole);
		EXPECT_EQ(panel->pos(), c.position);
		EXPECT_EQ(currentLayer()->size(), window->size());
	}
	// Without the margin the hole is the widget itself.
	show({ .useClipMargin = false, .placement = 4 });
	EXPECT_EQ(currentLayer()->clipArea().toRect(), target->geometry());
}

// A part near the window's bottom right (the palette's last buttons at
// twice the interface scale): the panel beside it stays inside the window
// rather than leaving its Next button past the edge.
TEST_F(NewbieGuideTest, PanelBesideAPartNearTheEdgeStaysInTheWindow) {
	for (const auto placement : { 1, 3, 4 }) {
		SCOPED_TRACE(placement);
		// This leaves 50 pixels to the right of the target and 10 below it. The 200 by 100 panel
		// cannot fit to the right or underneath, and on the left it would run past the bottom if
		// it started at the target's top.
		target->setGeometry(
			window->width() - 150,
			window->height() - 60,
			100,
			50);
		const auto panel = show({ .placement = placement });
		ASSERT_NE(panel, nullptr);
		EXPECT_TRUE(QRect(QPoint(), window->size()).contains(panel->geometry()))
			<< panel->x() << "," << panel->y();
	}
}

TEST_F(NewbieGuideTest, NoHoleCentresAndNoMaskShrinksTheOverlay) {
	const auto centred = show({ .showClipArea = false });
	ASSERT_NE(centred, nullptr);
	EXPECT_TRUE(currentLayer()->clipArea().isEmpty());
	// Without a hole the panel is centred on the target, not on the window: x = 300 - 50 = 250 and
	// y = 200 - 25 = 175.
	EXPECT_EQ(centred->pos(), QPoint(300 + (100 - 200) / 2, 200 + (50 - 100) / 2));
	// The whole window is darkened.
	const auto image = render();
	// This pixel is the middle of the target, where a hole would leave alpha 0.
	EXPECT_EQ(qAlpha(image.pixel(350, 225)), 77);

	// A wide panel centred near the right edge is kept inside the window.
	target->setGeometry(window->width() - 150, 200, 100, 50);
	const auto wide = new Panel(window.get(), { 400, 100 });
	const auto widePanel = QPointer<Panel>(wide);
	showLayer(
		object_ptr<NewbieGuideLayerContent>(wide),
		{ .guideWidget = target, .showClipArea = false },
		1);
	test::dialogs::Flush();
	ASSERT_NE(widePanel, nullptr);
	// Centred on the target the panel would start at the window's width - 300 and end 100 pixels
	// past the edge, so it has to move left. QRect::right() is x + width - 1, hence the - 1 here.
	EXPECT_EQ(widePanel->geometry().right(), window->width() - 1);
	target->setGeometry(300, 200, 100, 50);

	const auto unmasked = show({ .placement = 3, .showMaskArea = false });
	ASSERT_NE(unmasked, nullptr);
	const auto layer = currentLayer();
	// With no mask the overlay is just as large as the panel. The overlay therefore takes the
	// position that placement 3 would give the panel, and the panel sits at its origin.
	EXPECT_EQ(layer->size(), unmasked->size());
	EXPECT_EQ(unmasked->pos(), QPoint(0, 0));
	const auto m = st::defaultNewbieGuideLayer.guideSkip;
	EXPECT_EQ(layer->pos(), QPoint(
		target->x() - m - st::defaultNewbieGuideLayer.margin - 200,
		target->y() - m));
	// Presses land on the panel: never an exit tip.
	press(QPoint(5, 5));
	EXPECT_FALSE(layer->tip()->isVisible());
	// The earlier panel was replaced and goes away.
	test::dialogs::Flush();
	EXPECT_EQ(centred, nullptr);
}

TEST_F(NewbieGuideTest, MaskHoleAndBorderPixels) {
	// Placement 1 puts the panel below the hole, clear of the pixels sampled here.
	show({ .useClipMargin = false, .placement = 1 });
	const auto image = render();
	// Darkened outside the hole and the panel.
	EXPECT_EQ(qAlpha(image.pixel(50, 50)), 77);
	EXPECT_EQ(qAlpha(image.pixel(790, 590)), 77);
	// The hole is clear.
	EXPECT_EQ(qAlpha(image.pixel(350, 225)), 0);
	// Its border is drawn in the panel's colour just inside the edge.
	const auto border = QColor::fromRgba(image.pixel(300, 225));
	EXPECT_GT(border.alpha(), 150);
	const auto theme = st::themeColor->c;
	// The image is premultiplied and pixel() returns the stored value, so green is scaled back by
	// alpha: 100 stored at alpha 200 stands for 127. The lower limit of 1 keeps a clear pixel from
	// dividing by zero.
	EXPECT_LT(std::abs(border.green() * 255 / std::max(border.alpha(), 1)
		- theme.green()), 40);
}

TEST_F(NewbieGuideTest, PressesSwallowTheHoleAndBringTheTip) {
	const auto panel = show({ .placement = 4 });
	ASSERT_NE(panel, nullptr);
	const auto layer = currentLayer();
	const auto tip = layer->tip();
	press(QPoint(350, 225));
	EXPECT_FALSE(tip->isVisible());
	press(panel->geometry().center());
	EXPECT_FALSE(tip->isVisible());

	press(QPoint(100, 100));
	ASSERT_TRUE(tip->isVisible());
	EXPECT_EQ(tip->pos(), QPoint(100, 100 + style::ConvertScale(20)));
	// A press on the tip keeps it; one elsewhere moves it.
	press(tip->geometry().center());
	EXPECT_TRUE(tip->isVisible());
	// Near the corner it is pulled back inside.
	press(QPoint(795, 595));
	EXPECT_TRUE(tip->isVisible());
	// A tip hung from this point would run over both edges, so its right and bottom sides end up
	// exactly on the overlay's.
	EXPECT_EQ(tip->x() + tip->width(), layer->width());
	EXPECT_EQ(tip->y() + tip->height(), layer->height());
	// A press on the panel closes it.
	test::dialogs::Mouse(panel, QEvent::MouseButtonPress, QPoint(5, 5));
	EXPECT_FALSE(tip->isVisible());
}

TEST_F(NewbieGuideTest, ResizeFollowsTheWidget) {
	show({ .useClipMargin = false, .placement = 4 });
	// The target moves before the window is resized, so its new place is already there when the
	// overlay lays itself out again.
	target->move(500, 300);
	window->resize(1000, 700);
	test::dialogs::Flush();
	const auto layer = currentLayer();
	EXPECT_EQ(layer->size(), QSize(1000, 700));
	EXPECT_EQ(layer->clipArea().toRect(), QRect(500, 300, 100, 50));
	EXPECT_EQ(
		layer->getDescriptionWidget()->pos(),
		QPoint(600 + st::defaultNewbieGuideLayer.margin, 300));

	// Hidden panels change nothing.
	closeLayer();
	EXPECT_FALSE(isShowingLayer());
	target->move(10, 10);
	window->resize(900, 650);
	test::dialogs::Flush();
	// The overlay object outlives closeLayer(), and its hole stays at the last place shown
	// although the target has moved.
	EXPECT_EQ(layer->clipArea().toRect(), QRect(500, 300, 100, 50));
}

TEST_F(NewbieGuideTest, LeavingEarlyRecordsAndStores) {
	// One way of leaving a guide: the panel to make, the step it is left at, the usage event
	// expected (empty for none) and the three stored states expected afterwards. The panel comes
	// from a function because each showing takes ownership of a new one.
	struct Case {
		const char *name;
		std::function<NewbieGuideLayerContent*(QWidget *parent)> make;
		int step;
		QString event;
		int welcome;
		int edit;
		int length;
	};
	const auto skip = QString::fromUtf8("跳过");
	const auto cases = std::vector<Case>{
		{ "printer 0", [](QWidget *p) { return new NewLabelGuide(p); }, 0,
			"homeGuide_connect_click", 1, 0, 0 },
		{ "printer 1", [](QWidget *p) { return new NewLabelGuide(p); }, 1,
			"homeGuide_createLabel_click", 1, 0, 0 },
		{ "hint", [](QWidget *p) { return new ContinueLabelGuide(p, {}); }, 0,
			QString(), 0, 0, 2 },
		{ "edit 0", [](QWidget *p) { return new EditLabelGuide(p); }, 0,
			"editGuide_add_element", 0, 1, 0 },
		{ "move 1", [](QWidget *p) { return new MoveItemGuide(p); }, 1,
			"editGuide_move_element", 0, 1, 0 },
		{ "edit 2", [](QWidget *p) { return new EditLabelGuide(p); }, 2,
			"editGuide_setStyle_element", 0, 1, 0 },
		{ "edit 3", [](QWidget *p) { return new EditLabelGuide(p); }, 3,
			"editGuide_setAlign_element", 0, 1, 0 },
		{ "print 4", [](QWidget *p) { return new PrintLabelGuide(p); }, 4,
			QString(), 0, 1, 0 },
	};
	for (const auto viaTip : { false, true }) {
		for (const auto &c : cases) {
			SCOPED_TRACE(c.name);
			SCOPED_TRACE(viaTip);
			// The hint never shows the tip (no mask).
			if (viaTip && c.length) {
				continue;
			}
			// The states, events and write count start from zero for each case, so that what is
			// found afterwards was written by this one.
			settings->setHomePageGuideState(0);
			settings->setViewGuideState(0);
			settings->setLabelGuideState(0);
			events.clear();
			settingsWrites = 0;
			const auto panel = c.make(window.get());
			showLayer(
				object_ptr<NewbieGuideLayerContent>(panel),
				{ .guideWidget = target, .showMaskArea = !c.length },
				c.step);
			test::dialogs::Flush();
			ASSERT_TRUE(isShowingLayer());
			if (viaTip) {
				press(QPoint(5, 5));
				const auto tip = currentLayer()->tip();
				ASSERT_TRUE(tip->isVisible());
				test::dialogs::Click(tip->confirmButton());
			} else {
				ASSERT_TRUE(panel->closeButton()->isVisible());
				test::dialogs::Click(panel->closeButton());
			}
			EXPECT_FALSE(isShowingLayer());
			auto expected = std::vector<test::guide::UsageEvent>();
			if (!c.event.isEmpty()) {
				expected.push_back({ c.event, skip });
			}
			EXPECT_EQ(events, expected);
			EXPECT_EQ(settings->homePageGuideState(), c.welcome);
			EXPECT_EQ(settings->viewGuideState(), c.edit);
			EXPECT_EQ(settings->labelGuideState(), c.length);
			// At least one write is required; how many a guide makes is left open.
			EXPECT_GE(settingsWrites, 1);
		}
	}
}

TEST_F(NewbieGuideTest, NothingWithoutAWidgetOrBeforeTheFirstShow) {
	closeLayer();
	const auto panel = new Panel(window.get());
	const auto guard = QPointer<Panel>(panel);
	showLayer(object_ptr<NewbieGuideLayerContent>(panel), {}, 0);
	EXPECT_FALSE(isShowingLayer());
	// If showLayer() destroyed the panel, the guard is null and delete does nothing; otherwise the
	// panel is freed here.
	delete guard.data();
}

} // namespace
