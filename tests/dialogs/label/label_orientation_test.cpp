/*
 * Drives the label box with synthetic mouse events and checks that its two tiles, the group value
 * behind them and the header's direction agree. A test sets the direction on the header first,
 * because the box is expected to pick it up when it opens, then calls open(), acts on the tiles
 * and ends with press(). That last call waits until the box is destroyed, so a loop can open a new
 * one without finding the old one on top.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "dialogs/label/label_orientation.h"
#include "rpl/lifetime.h"
#include "ui/widgets/label.h"
#include "window/dialog_host.h"

#include <QtCore/QPointer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using test::label::Flush;
using test::label::TopBody;

class LabelOrientationTest : public ::testing::Test {
protected:
	// A failed ASSERT here skips the test body, but TearDown still runs, so it has to cope with a
	// null view or header.
	void SetUp() override {
		fixture = std::make_unique<test::main::Fixture>();
		fixture->open();
		view = fixture->view(0);
		ASSERT_NE(view, nullptr);
		header = view->header();
		ASSERT_NE(header, nullptr);
	}
	void TearDown() override {
		// Subscriptions end before the fixture goes, and the shared header is released before it
		// too; the final Flush delivers the deletions this leaves pending.
		lifetime.destroy();
		header = nullptr;
		fixture = nullptr;
		Flush();
	}
	Dialog::Label *open() {
		Dialog::show(
			object_ptr<Dialog::Content>(
				new Dialog::Label(view, Window::DialogWindow())),
			Dialog::LayerOption::KeepShown);
		// Layouts must settle before a test clicks, since Click aims at the centre of the widget's
		// current rectangle.
		Flush();
		return TopBody<Dialog::Label>();
	}
	// Index 0 is OK, 1 Cancel.
	void press(int index) {
		const auto stack = Dialog::WindowLayers::Instance().stack();
		// An ASSERT returns from press() alone; the calling test carries on after it.
		ASSERT_NE(stack, nullptr);
		const auto layer = dynamic_cast<Dialog::DialogLayerWidget*>(
			stack->currentLayer());
		ASSERT_NE(layer, nullptr);
		ASSERT_NE(layer->button(index), nullptr);
		// Taken before the click, because the layer and its content may be gone afterwards; the
		// pointer turns null when the content is destroyed.
		const auto guard = QPointer<Dialog::Content>(layer->content());
		test::label::Click(layer->button(index));
		Flush();
		EXPECT_TRUE(test::label::WaitUntil([&] { return !guard; }));
	}

	std::unique_ptr<test::main::Fixture> fixture;
	Graphics::View *view = nullptr;
	std::shared_ptr<Graphics::Template> header;
	rpl::lifetime lifetime;
};

TEST_F(LabelOrientationTest, OpensOnTheDocumentsDirection) {
	for (const auto direction : {
			Graphics::DirectionNormal,
			Graphics::DirectionTurned }) {
		SCOPED_TRACE(int(direction));
		header->setDirection(direction);
		const auto box = open();
		ASSERT_NE(box, nullptr);
		const auto turned = (direction != Graphics::DirectionNormal);
		EXPECT_EQ(box->horizontalTile()->isChecked(), !turned);
		EXPECT_EQ(box->verticalTile()->isChecked(), turned);
		EXPECT_TRUE(box->group()->hasValue);
		EXPECT_EQ(box->group()->value, turned ? 1 : 0);
		EXPECT_EQ(box->group()->tiles.size(), 2u);
		// The text follows the header's own width and height, so 50 by 30 reads "50mm*30mm" in
		// both directions.
		EXPECT_EQ(
			box->sizeLabel()->text(),
			QString("%1mm*%2mm").arg(header->width()).arg(header->height()));
		// Tiles side by side, each half of the inner width.
		EXPECT_EQ(box->horizontalTile()->y(), box->verticalTile()->y());
		EXPECT_EQ(
			box->verticalTile()->x(),
			box->horizontalTile()->x() + box->horizontalTile()->width());
		// The button row stays clear of the tiles.
		EXPECT_GE(box->height(), box->verticalTile()->geometry().bottom());
		press(1);
	}
}

TEST_F(LabelOrientationTest, ClicksMoveTheChoiceAndOnlyOkAppliesIt) {
	struct Case {
		std::vector<bool> clicks; // true: the vertical tile.
		// An index for press(): 0 applies the choice, 1 drops it.
		int okOrCancel;
		Graphics::Direction result;
	};
	for (const auto &[clicks, button, result] : {
			Case{ { true }, 0, Graphics::DirectionTurned },
			Case{ { true, false }, 0, Graphics::DirectionNormal },
			Case{ { true }, 1, Graphics::DirectionNormal },
	}) {
		SCOPED_TRACE(testing::Message() << clicks.size() << " " << button);
		// The first case leaves the header turned, so each pass has to start again from normal.
		header->setDirection(Graphics::DirectionNormal);
		const auto box = open();
		ASSERT_NE(box, nullptr);
		for (const auto vertical : clicks) {
			test::label::Click(
				vertical ? box->verticalTile() : box->horizontalTile());
			EXPECT_EQ(box->verticalTile()->isChecked(), vertical);
			EXPECT_EQ(box->horizontalTile()->isChecked(), !vertical);
			EXPECT_EQ(box->group()->value, vertical ? 1 : 0);
		}
		// Nothing reaches the document before OK.
		EXPECT_EQ(header->direction(), Graphics::DirectionNormal);
		press(button);
		EXPECT_EQ(header->direction(), result);
	}
}

TEST_F(LabelOrientationTest, TheSelectedTileAndTheSameValueFireNothing) {
	header->setDirection(Graphics::DirectionTurned);
	const auto box = open();
	ASSERT_NE(box, nullptr);
	// Pairs of a tile's value and its new checked state, in the order they arrive.
	auto events = std::vector<std::pair<int, bool>>();
	auto changes = std::vector<int>();
	box->group()->changed = [&](int value) { changes.push_back(value); };
	for (const auto tile : { box->horizontalTile(), box->verticalTile() }) {
		tile->checkedChanges(
		) | rpl::start_with_next([&events, value = tile->value()](bool on) {
			events.emplace_back(value, on);
		}, lifetime);
	}
	// The box opened on the turned direction, so the vertical tile and the value 1 are already
	// current and both steps must stay silent.
	test::label::Click(box->verticalTile());
	box->group()->setValue(1);
	EXPECT_TRUE(events.empty());
	EXPECT_TRUE(changes.empty());

	// A change checks the new tile, unchecks the other and tells the
	// group's listener once.
	test::label::Click(box->horizontalTile());
	EXPECT_EQ(changes, std::vector<int>{ 0 });
	// Sorting makes the check independent of which tile reports first: { 0, true } comes before {
	// 1, false }.
	std::sort(events.begin(), events.end());
	EXPECT_EQ(
		events,
		(std::vector<std::pair<int, bool>>{ { 0, true }, { 1, false } }));
	// Setting the value from code takes the same path as a click: the listener hears it and both
	// tiles follow.
	box->group()->setValue(1);
	EXPECT_EQ(changes, (std::vector<int>{ 0, 1 }));
	EXPECT_TRUE(box->verticalTile()->isChecked());
	EXPECT_FALSE(box->horizontalTile()->isChecked());
	// The listener and the subscriptions write into local vectors, so both are cut off before the
	// box closes and the vectors leave scope.
	box->group()->changed = nullptr;
	lifetime.destroy();
	press(1);
	EXPECT_EQ(header->direction(), Graphics::DirectionTurned);
}

} // namespace
