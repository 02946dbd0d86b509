/*
 * Tests the editor's left palette on two levels: pure placement functions against tables of
 * numbers, and a real palette in a window with recording chrome services. The fixture collects
 * what the palette reports through its two streams, while the services collect usage events and
 * list openings, so one simulated click can be checked from both sides. Further tests resize the
 * palette step by step to watch its scrolling, and replace the drag runner so that a drag is
 * recorded without being carried out.
 */
#include "chrome_fixture.h"
#include "editor_bars/left_bar.h"
#include "editor_bars/left_bar_button.h"
#include "styles/style_GeneralLeftBar.h"
#include "ui/effects/animations.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/scroll_area.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <memory>
#include <optional>

namespace {

using Type = Core::GraphicsType;
using LeftBar::ComputePaletteMetrics;
using LeftBar::ImportListPosition;

TEST(PaletteMetrics, SpacingAndWidth) {
	struct Case {
		int w0;
		int s0;
		int content;
		int minimum;
		int spacing;
		int width;
	};
	// The rows fit a spacing of a quarter of the room left by the content, held between a lower
	// limit and the skip. Content 168 leaves 80, giving 20; content 200 leaves 48, giving 12.
	// Content 240 would give 2, raised to 10, half of 20, and the width becomes 240 + 4 * 10 =
	// 280. With a skip of 12 half would be 6, so the minimum 8 wins and the width is 272. Content
	// 100 would give 37, capped at 20.
	const auto cases = {
		// Short captions: three 56-wide columns.
		Case{ 248, 20, 168, 8, 20, 248 },
		// Wider captions shrink the spacing.
		Case{ 248, 20, 200, 8, 12, 248 },
		// Not below half the skip; the palette grows instead.
		Case{ 248, 20, 240, 8, 10, 280 },
		// Nor below the 8 px minimum.
		Case{ 248, 12, 240, 8, 8, 272 },
		// Never above the skip.
		Case{ 248, 20, 100, 8, 20, 248 },
	};
	for (const auto &c : cases) {
		const auto result = ComputePaletteMetrics(c.w0, c.s0, c.content, c.minimum);
		EXPECT_EQ(result.spacing, c.spacing) << c.content;
		EXPECT_EQ(result.width, c.width) << c.content;
	}
}

// Sideways the list is only clamped: opened at x 900 and 200 wide, it moves to 1000 - 200 = 800,
// and when wider than the bounds it starts at their left edge.
TEST(ImportListPlacement, OpensWhereItFits) {
	struct Case {
		const char *name;
		QPoint a;
		QPoint z;
		QRect bounds;
		QSize list;
		QPoint expected;
	};
	const auto bounds = QRect(0, 0, 1000, 600);
	// Opening downward is tried first: from 300 a height of 300 ends exactly at 600 and still
	// fits. From 450 it would end at 750, so the list ends at 529 instead and starts at 229. When
	// neither fits, the roomier side is taken: from 200 there are 400 below and 279 above, so it
	// goes down and is clamped to 600 - 500 = 100; from 350 it goes up to 429 - 500 = -71, clamped
	// to 0.
	const auto cases = {
		Case{ "down from the top", { 100, 100 }, { 100, 179 }, bounds,
			{ 200, 300 }, { 100, 100 } },
		Case{ "up to the bottom", { 100, 450 }, { 100, 529 }, bounds,
			{ 200, 300 }, { 100, 229 } },
		Case{ "exactly fits down", { 100, 300 }, { 100, 379 }, bounds,
			{ 200, 300 }, { 100, 300 } },
		// Neither: the side with more room, then clamped.
		Case{ "more room below", { 100, 200 }, { 100, 279 }, bounds,
			{ 200, 500 }, { 100, 100 } },
		Case{ "more room above", { 100, 350 }, { 100, 429 }, bounds,
			{ 200, 500 }, { 100, 0 } },
		Case{ "taller than the bounds", { 100, 200 }, { 100, 279 }, bounds,
			{ 200, 700 }, { 100, 0 } },
		Case{ "clamped at the right", { 900, 100 }, { 900, 179 }, bounds,
			{ 200, 300 }, { 800, 100 } },
		Case{ "wider than the bounds", { 900, 100 }, { 900, 179 }, bounds,
			{ 1200, 300 }, { 0, 100 } },
		Case{ "offset bounds", { 100, 100 }, { 100, 179 }, QRect(50, 60, 400, 400),
			{ 200, 300 }, { 100, 100 } },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(ImportListPosition(c.a, c.z, c.bounds, c.list), c.expected)
			<< c.name;
	}
}

class PaletteFixture : public ::testing::Test {
protected:
	// The services are installed before the palette is made and withdrawn after it is gone, so it
	// never runs without them.
	void SetUp() override {
		window.resize(1200, 800);
		// Low enough for the list to open downward from its button; the spreadsheet test enlarges
		// the list later to force the other direction.
		services.importListSize = QSize(200, 50);
		services.window = &window;
		services.widget = &window;
		Chrome::SetServices(&services);
		palette = std::make_unique<LeftBar::LeftBar>(&window);
		palette->resize(palette->width(), 700);
		window.show();
		palette->graphicsApplies() | rpl::start_with_next([&](LeftBar::Button *b) {
			applied.push_back(b->type());
		}, lifetime);
		palette->graphicsChoose() | rpl::start_with_next([&](Type type) {
			chosen.push_back(int(type));
		}, lifetime);
	}
	void TearDown() override {
		// The drag test's runner captures locals of the test body by reference, and those are gone
		// by now.
		LeftBar::Button::SetDragRunner(nullptr);
		lifetime.destroy();
		palette = nullptr;
		Chrome::SetServices(nullptr);
	}
	LeftBar::Button *button(Type type) {
		return palette->inner()->button(type);
	}

	// The palette's scroll bar fades in and out once scrolled.
	Ui::Animations::Manager animations;
	ChromeTest::RecordingServices services;
	QWidget window;
	// Also a child of window, so it must be destroyed first or the window would delete it as well;
	// TearDown and the order of the members both see to that.
	std::unique_ptr<LeftBar::LeftBar> palette;
	std::vector<Type> applied;
	std::vector<int> chosen;
	rpl::lifetime lifetime;
};

TEST_F(PaletteFixture, ColumnsRowsAndWidth) {
	const auto inner = palette->inner();
	const auto s = palette->spacing();
	const auto c0 = inner->columnWidth(0);
	const auto c1 = inner->columnWidth(1);
	const auto content = c0 + c1 + inner->columnWidth(2);
	EXPECT_EQ(inner->getButtonsContentWidth(), content);
	// Three columns have four gaps, counting the two at the outer edges.
	EXPECT_EQ(palette->width(), std::max(248, content + 4 * s));
	EXPECT_GE(s, 10);
	EXPECT_LE(s, 20);

	struct Place {
		Type type;
		int column;
		int row;
	};
	const auto common = {
		Place{ Type::Text, 0, 0 }, Place{ Type::BarCode, 1, 0 },
		Place{ Type::QrCode, 2, 0 }, Place{ Type::Rfid, 0, 1 },
		Place{ Type::SerialNumber, 1, 1 }, Place{ Type::Sticker, 2, 1 },
		Place{ Type::Table, 0, 2 }, Place{ Type::Shape, 1, 2 },
		Place{ Type::Line, 2, 2 }, Place{ Type::Time, 0, 3 },
	};
	// A column starts after the widths before it and one gap more than their number: with 56-wide
	// columns and a spacing of 20 that is 20, 96 and 172.
	const auto xs = std::array{ s, c0 + 2 * s, c0 + c1 + 3 * s };
	for (const auto &place : common) {
		const auto b = button(place.type);
		ASSERT_NE(b, nullptr);
		EXPECT_EQ(b->parentWidget(), inner->commonLayer());
		EXPECT_EQ(b->width(), inner->columnWidth(place.column));
		// Rows start below a 76-high strip and repeat every 80, so Time in row 3 sits at 76 + 240
		// = 316.
		EXPECT_EQ(b->pos(), QPoint(xs[place.column], 76 + 80 * place.row))
			<< int(place.type);
	}
	// The second group has a layer of its own, so its positions start at 76 again instead of
	// continuing from the first group.
	EXPECT_EQ(button(Type::Address)->parentWidget(), inner->batchLayer());
	EXPECT_EQ(button(Type::Address)->pos(), QPoint(xs[0], 76));
	EXPECT_EQ(button(Type::Image)->pos(), QPoint(xs[1], 76));
	// Four rows for the first group and two for the second, each with its strip: 396 + 236 = 632.
	EXPECT_EQ(inner->contentHeight(), 76 + 4 * 80 + 76 + 2 * 80);
	EXPECT_EQ(inner->batchLayer()->y(), inner->commonLayer()->height());
	EXPECT_EQ(palette->getCommonLayer(), inner->commonLayer());
}

TEST_F(PaletteFixture, PressesRecordUsageAndClicksReport) {
	QTest::mouseClick(button(Type::Rfid), Qt::LeftButton);
	// This kind is applied without a usage event, unlike the ones pressed below.
	EXPECT_TRUE(services.usage.empty());
	EXPECT_EQ(applied, (std::vector<Type>{ Type::Rfid }));

	QTest::mouseClick(button(Type::Shape), Qt::LeftButton);
	// A shape records two events in this order; the second repeats the first one's value as its
	// element.
	EXPECT_EQ(services.usage, (std::vector<std::vector<QString>>{
		{ "edit_add_element", QString::fromUtf8("形状"), "", "" },
		{ "shape_switch", QString::fromUtf8("矩形"), QString::fromUtf8("形状"), "" },
	}));
	services.usage.clear();
	QTest::mouseClick(button(Type::Text), Qt::LeftButton);
	QTest::mouseClick(button(Type::Sticker), Qt::LeftButton);
	EXPECT_EQ(services.usage, (std::vector<std::vector<QString>>{
		{ "edit_add_element", QString::fromUtf8("文本"), "", "" },
		{ "edit_add_element", QString::fromUtf8("贴纸"), "", "" },
	}));
	// Unlike the usage list, this one is not cleared between steps, so it holds all four clicks so
	// far.
	EXPECT_EQ(applied, (std::vector<Type>{
		Type::Rfid, Type::Shape, Type::Text, Type::Sticker }));

	// Right and middle presses do nothing.
	services.usage.clear();
	QTest::mouseClick(button(Type::Text), Qt::RightButton);
	QTest::mouseClick(button(Type::Text), Qt::MiddleButton);
	EXPECT_TRUE(services.usage.empty());
	EXPECT_EQ(applied.size(), 4u);

	// A disabled palette takes no clicks.
	palette->enable(false);
	QTest::mouseClick(button(Type::Text), Qt::LeftButton);
	EXPECT_EQ(applied.size(), 4u);
}

TEST_F(PaletteFixture, SpreadsheetAndIdentify) {
	// This button and the Image one start an action instead of placing an element, so applied must
	// stay empty throughout the test.
	const auto excel = button(Type::Address);
	QTest::mouseClick(excel, Qt::LeftButton);
	EXPECT_EQ(chosen, (std::vector<int>{ 9999 }));
	EXPECT_TRUE(applied.empty());
	ASSERT_EQ(services.importListShows.size(), 1u);
	const auto list = services.importListShows[0].first;
	ASSERT_NE(list, nullptr);
	// The list is created without a parent. Once the palette has put it into the window, the
	// window deletes it and the recording services leave it alone.
	EXPECT_EQ(list->parentWidget(), &window);
	// The list opens downward from the button's top-right corner.
	const auto corner = window.mapFromGlobal(excel->mapToGlobal(
		QPoint(excel->width() - 1, 0)));
	EXPECT_EQ(services.importListShows[0].second, corner);
	EXPECT_EQ(services.usage, (std::vector<std::vector<QString>>{
		{ "edit_add_element", QString::fromUtf8("Excel上传"), "", "" } }));

	// A second opening reuses the list and places it again: too tall for
	// the room below, it ends at the button's bottom.
	list->resize(200, 300);
	services.importListShows.clear();
	QTest::mouseClick(excel, Qt::LeftButton);
	ASSERT_EQ(services.importListShows.size(), 1u);
	EXPECT_EQ(services.importListShows[0].first, list);
	EXPECT_EQ(services.importListsMade, 1);
	const auto bottom = window.mapFromGlobal(excel->mapToGlobal(
		QPoint(excel->width() - 1, excel->height() - 1)));
	EXPECT_EQ(services.importListShows[0].second, bottom - QPoint(0, 300));

	services.usage.clear();
	QTest::mouseClick(button(Type::Image), Qt::LeftButton);
	EXPECT_EQ(services.identifyShows, 1);
	EXPECT_EQ(services.usage, (std::vector<std::vector<QString>>{
		{ "edit_add_element", QString::fromUtf8("识别"), "", "" } }));
	EXPECT_TRUE(applied.empty());
}

// A window dragged to its smallest and back hands the palette every height
// on the way; a scroll made while small must not outlive the room to show
// everything again.
TEST_F(PaletteFixture, ShrinkAndGrowLeavesNoScroll) {
	const auto inner = palette->inner();
	const auto scroll = palette->findChild<Ui::ScrollArea*>();
	ASSERT_NE(scroll, nullptr);
	const auto batch = inner->batchLayer();
	const auto groupsBottom = batch->y() + batch->height();
	// The blank space below the groups is what the test relies on: without it there would be no
	// height that shows both groups and is still smaller than the content.
	ASSERT_LT(groupsBottom, inner->contentHeight());
	const auto title = inner->commonLayer()->findChild<QLabel*>();
	ASSERT_NE(title, nullptr);
	// Measured against the palette, so a scroll offset and a shift of the body inside the scroll
	// area both show up in it.
	const auto titleTop = [&] {
		return title->mapTo(palette.get(), QPoint()).y();
	};

	// Tall enough for the body as designed: it keeps that height.
	palette->resize(palette->width(), inner->contentHeight() + 50);
	EXPECT_EQ(inner->height(), inner->contentHeight());
	const auto shownTop = titleTop();

	// Room for both groups, not for the blank below them.
	const auto roomy = (groupsBottom + inner->contentHeight()) / 2;
	const auto small = style::ConvertScale(200);
	const auto step = style::ConvertScale(7);
	// Multiplying by the sign lets one loop run both ways. The final resize lands exactly on the
	// target, which the steps may miss: from 300 to 200 by 7 the loop ends at 202.
	const auto walk = [&](int from, int to) {
		const auto sign = (to > from) ? 1 : -1;
		for (auto h = from; h * sign < to * sign; h += sign * step) {
			palette->resize(palette->width(), h);
			// Posted events are delivered at each height, so the states in between take effect as
			// they would while a window is dragged.
			QApplication::sendPostedEvents();
		}
		palette->resize(palette->width(), to);
		QApplication::sendPostedEvents();
	};
	walk(palette->height(), roomy);
	// The palette is lower than the designed content here, yet nothing may scroll, since only
	// blank space is cut off.
	EXPECT_EQ(scroll->scrollTopMax(), 0) << "height " << roomy;
	EXPECT_EQ(titleTop(), shownTop);

	walk(roomy, small);
	scroll->scrollToY(scroll->scrollTopMax());
	// There must be a scroll to lose, or the check after growing back would pass without proving
	// anything.
	ASSERT_GT(scroll->scrollTop(), 0);
	// Scrolled to the end, the batch group ends at the palette's bottom.
	EXPECT_EQ(batch->mapTo(palette.get(), QPoint(0, batch->height())).y(),
		palette->height());

	walk(small, roomy);
	EXPECT_EQ(scroll->scrollTop(), 0);
	EXPECT_EQ(titleTop(), shownTop);
	EXPECT_GE(titleTop(), 0);
}

// Holds copies, because the mime data belongs to the QDrag and need not outlive the runner's call.
struct DragRecord {
	int runs = 0;
	QStringList formats;
	QVariant property;
};

TEST_F(PaletteFixture, DragCarriesOnlyTheProperty) {
	auto record = DragRecord();
	// Takes the place of running the drag, since a real QDrag::exec() would wait for a drop that
	// never comes in a test.
	LeftBar::Button::SetDragRunner([&](QDrag *drag) {
		++record.runs;
		record.formats = drag->mimeData()->formats();
		record.property = drag->mimeData()->property(
			LeftBar::Button::propertyName());
	});
	// Just past the platform's drag distance, so the move counts as a drag whatever that setting
	// is.
	const auto far = QApplication::startDragDistance() + 2;
	const auto text = button(Type::Text);
	auto clicks = 0;
	QObject::connect(text, &LeftBar::Button::clicked, [&] { ++clicks; });

	// A short move is no drag: one click.
	QTest::mousePress(text, Qt::LeftButton, {}, QPoint(20, 20));
	QTest::mouseMove(text, QPoint(21, 20));
	QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(21, 20));
	EXPECT_EQ(record.runs, 0);
	EXPECT_EQ(clicks, 1);

	QTest::mousePress(text, Qt::LeftButton, {}, QPoint(20, 20));
	// Built by hand so that it states the left button as held; the same event is sent to the
	// sticker button later.
	auto move = QMouseEvent(
		QEvent::MouseMove,
		QPointF(20 + far, 20),
		Qt::NoButton,
		Qt::LeftButton,
		Qt::NoModifier);
	QApplication::sendEvent(text, &move);
	EXPECT_EQ(record.runs, 1);
	// The kind travels as a dynamic property of the mime data object, which is not part of its
	// formats and so exists only within this process.
	EXPECT_TRUE(record.formats.isEmpty());
	EXPECT_EQ(QString(LeftBar::Button::propertyName()), "Korvid-Drag");
	ASSERT_TRUE(record.property.isValid());
	EXPECT_EQ(record.property.userType(), qMetaTypeId<Core::GraphicsType>());
	EXPECT_EQ(record.property.value<Core::GraphicsType>(), Type::Text);
	// The scene reads the kind's number.
	auto ok = false;
	EXPECT_EQ(record.property.toInt(&ok), 4);
	EXPECT_TRUE(ok);
	// Starting the drag ends the press, so the button is already up before the release arrives.
	EXPECT_FALSE(text->isPressed());
	QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(20 + far, 20));

	// Dragging off: the forbidden cursor, no drag, the release clicks.
	const auto sticker = button(Type::Sticker);
	auto stickerClicks = 0;
	QObject::connect(sticker, &LeftBar::Button::clicked, [&] { ++stickerClicks; });
	QTest::mousePress(sticker, Qt::LeftButton, {}, QPoint(20, 20));
	QApplication::sendEvent(sticker, &move);
	// Still the one run of the text button, as the record is not reset in between.
	EXPECT_EQ(record.runs, 1);
	EXPECT_EQ(sticker->cursor().shape(), Qt::ForbiddenCursor);
	QTest::mouseRelease(sticker, Qt::LeftButton, {}, QPoint(20 + far, 20));
	EXPECT_EQ(stickerClicks, 1);
}

} // namespace
