/*
 * Checks which elements may be selected together and what the scene and view do once a selection
 * changes. Most tests put plain elements on a canvas, then either click through the view or call
 * setSelected() directly, and compare the resulting flags. Both routes meet the same element
 * rules, which also consult the scene's pointer state. The view reports changes and marks multiple
 * selections later, so tests that look at those call settle() first. The last test builds two
 * equal labels and compares Select All with selecting one by one.
 */
#include "graphics_fixture.h"

#include "Graphics/Item/item_mirror.h"

#include <QtTest/QTest>
#include <QtWidgets/QGraphicsItem>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Graphics::Item::Base;

// Three boxes of equal size in a row with gaps of 40 between them, so a click on one centre cannot
// touch a neighbour.
constexpr auto kA = QRectF(20., 20., 60., 40.);
constexpr auto kB = QRectF(120., 20., 60., 40.);
constexpr auto kC = QRectF(220., 20., 60., 40.);

QPointF Inside(const QRectF &rect) {
	return rect.center();
}

std::unique_ptr<PlainElement> Make(bool rfid = false) {
	auto options = ElementOptions();
	options.rfid = rfid;
	return std::make_unique<PlainElement>(options);
}

// The flags come back in the order the elements are passed, so one comparison covers the whole
// selection and a failure prints all of it.
std::vector<bool> Selected(std::initializer_list<Base*> elements) {
	auto result = std::vector<bool>();
	for (const auto element : elements) {
		result.push_back(element->isSelected());
	}
	return result;
}

TEST(ElementSelection, LockedAndUnlockedAreNotSelectedTogether) {
	auto canvas = Canvas();
	const auto a = canvas.add(Make(), kA);
	const auto b = canvas.add(Make(), kB);
	b->setLocked(true);

	canvas.click(Inside(kA));
	canvas.click(Inside(kB), Qt::ControlModifier);
	// The refused click leaves the earlier selection as it was: a stays selected and the locked b
	// does not replace it.
	EXPECT_EQ(Selected({ a, b }), (std::vector{ true, false }));

	// A plain click starts a new selection, which then takes no unlocked one.
	canvas.click(Inside(kB));
	EXPECT_EQ(Selected({ a, b }), (std::vector{ false, true }));
	canvas.click(Inside(kA), Qt::ControlModifier);
	EXPECT_EQ(Selected({ a, b }), (std::vector{ false, true }));
}

TEST(ElementSelection, CtrlClicksToggleElements) {
	auto canvas = Canvas();
	const auto a = canvas.add(Make(), kA);
	const auto b = canvas.add(Make(), kB);
	const auto c = canvas.add(Make(), kC);
	canvas.click(Inside(kA));
	canvas.click(Inside(kB), Qt::ControlModifier);
	ASSERT_EQ(Selected({ a, b, c }), (std::vector{ true, true, false }));

	// With the key held, the selection it went down on toggles like the rest.
	QTest::keyPress(canvas.view(), Qt::Key_Control);
	// The modifier given to click() travels in the mouse event, while the key press above reaches
	// the view as an event of its own. The release further down must pair with it, so that the
	// last click runs on the modifier alone.
	canvas.click(Inside(kA), Qt::ControlModifier);
	EXPECT_EQ(Selected({ a, b, c }), (std::vector{ false, true, false }));
	canvas.click(Inside(kC), Qt::ControlModifier);
	EXPECT_EQ(Selected({ a, b, c }), (std::vector{ false, true, true }));
	canvas.click(Inside(kC), Qt::ControlModifier);
	EXPECT_EQ(Selected({ a, b, c }), (std::vector{ false, true, false }));
	QTest::keyRelease(canvas.view(), Qt::Key_Control);

	canvas.click(Inside(kA), Qt::ControlModifier);
	EXPECT_EQ(Selected({ a, b, c }), (std::vector{ true, true, false }));
}

TEST(ElementSelection, RfidElementIsSelectedAlone) {
	auto canvas = Canvas();
	const auto rfid = canvas.add(Make(true), kA);
	const auto a = canvas.add(Make(), kB);
	const auto locked = canvas.add(Make(), kC);
	locked->setLocked(true);
	// The text holds a non-breaking hyphen, U+2011; an ordinary "-" would not compare equal to the
	// toast.
	const auto warning = QString("Multi\u2011select not supported for RFID");

	// Nothing joins a selection of the RFID element, with a warning.
	canvas.click(Inside(kA));
	canvas.click(Inside(kB), Qt::ControlModifier);
	EXPECT_EQ(Selected({ rfid, a }), (std::vector{ true, false }));
	EXPECT_EQ(ToastTexts(canvas.mainWidget()), QStringList{ warning });
	// The RFID element does not join a selection.
	canvas.click(Inside(kB));
	canvas.click(Inside(kA), Qt::ControlModifier);
	EXPECT_EQ(Selected({ rfid, a }), (std::vector{ false, true }));
	// The RFID rule comes before the lock rule.
	canvas.click(Inside(kA));
	canvas.click(Inside(kC), Qt::ControlModifier);
	EXPECT_EQ(Selected({ rfid, locked }), (std::vector{ true, false }));
}

TEST(ElementSelection, SceneStateDecidesDuringDragsAndRubberBands) {
	auto canvas = Canvas();
	const auto a = canvas.add(Make(), kA);
	const auto b = canvas.add(Make(), kB);
	// This is a reference to the scene's own state, so what is written here counts from the next
	// setSelected() call. Each step resets its part before the next one starts.
	auto &state = canvas.scene()->pointerState();

	// The band spans 0 to 100 both ways. a, at 20 to 80 across, lies inside it, while b starts at
	// 120 and so refuses to be selected.
	state.rubberBand = QRectF(0., 0., 100., 100.);
	b->setSelected(true);
	a->setSelected(true);
	EXPECT_EQ(Selected({ a, b }), (std::vector{ true, false }));
	state.rubberBand = std::nullopt;

	b->setSelected(true);
	// An element in the dragged list keeps its selection, while b, which is not in it, can be
	// deselected as usual.
	state.dragging = { a };
	a->setSelected(false);
	b->setSelected(false);
	EXPECT_EQ(Selected({ a, b }), (std::vector{ true, false }));
	state.dragging.clear();

	// The pressed element holds on to its selection until the press is cleared; the same call then
	// succeeds.
	state.pressed = a;
	a->setSelected(false);
	EXPECT_TRUE(a->isSelected());
	state.pressed = nullptr;
	a->setSelected(false);
	EXPECT_FALSE(a->isSelected());
}

TEST(ElementSelection, ViewMarksMultipleSelectionsAndFramesThem) {
	auto canvas = Canvas();
	const auto a = canvas.add(Make(), kA);
	const auto b = canvas.add(Make(), kB);
	auto changes = std::vector<int>();
	// Declared after changes and so destroyed before it: the subscription ends while the vector it
	// writes to still exists.
	auto lifetime = rpl::lifetime();
	canvas.view()->selectionChanges(
	) | rpl::start_with_next([&](const QList<QGraphicsItem*> &items) {
		changes.push_back(items.size());
	}, lifetime);

	a->setSelected(true);
	b->setSelected(true);
	EXPECT_FALSE(a->isMultiSelection());
	canvas.settle();
	// Two setSelected() calls arrive as a single notification with both items, and the
	// multiple-selection mark follows only then.
	EXPECT_EQ(changes, std::vector<int>{ 2 });
	EXPECT_TRUE(a->isMultiSelection());
	EXPECT_TRUE(b->isMultiSelection());
	const auto frame = canvas.scene()->ensureSelectionBound();
	EXPECT_TRUE(frame->isVisible());
	EXPECT_TRUE(frame->rect().contains(a->sceneContentRect()));
	EXPECT_TRUE(frame->rect().contains(b->sceneContentRect()));
	EXPECT_EQ(frame->zValue(), Graphics::Item::MultiSelectBorder::kZValue);

	b->setSelected(false);
	canvas.settle();
	// a is still selected here, but one element alone carries no mark and needs no frame.
	EXPECT_FALSE(a->isMultiSelection());
	EXPECT_FALSE(b->isMultiSelection());
	EXPECT_FALSE(frame->isVisible());
}

TEST(ElementSelection, NewlySelectedElementComesToTheTop) {
	auto canvas = Canvas();
	const auto a = canvas.add(Make(), kA);
	const auto b = canvas.add(Make(), kB);
	// a starts below b, so it can pass the check only by being raised when selected.
	a->setZValue(2003.);
	b->setZValue(2005.);
	a->setSelected(true);
	EXPECT_GT(a->zValue(), b->zValue());
	EXPECT_EQ(canvas.scene()->itemList(false).front(), a);
}

// Select All of a mixed label (a locked element, an RFID element, a
// mirrored pair) against the same elements selected one by one: the same
// selection in the same stacking order, the same document and the same
// pixels, and its first frame is already the settled one.
TEST(ElementSelection, SelectAllEndsAsSelectingOneByOne) {
	using Type = Core::GraphicsType;
	const auto build = [](Canvas &canvas) {
		const auto scene = canvas.scene();
		const Type kinds[] = {
			Type::Text, Type::BarCode, Type::QrCode, Type::Shape, Type::Line,
			Type::Text, Type::Rfid, Type::Shape, Type::QrCode, Type::Text,
		};
		auto i = 0;
		for (const auto kind : kinds) {
			scene->clearSelection(nullptr);
			// Five elements to a row, 70 apart, with 90 between rows: i = 7 is placed at (150,
			// 100).
			scene->addByType(kind, QPointF(10. + (i % 5) * 70., 10. + (i / 5) * 90.));
			++i;
		}
		canvas.settle();
		auto items = scene->itemList(false);
		// Sorting by place makes an index mean the same element on both canvases, whatever the
		// stacking order. The list is taken before mirror() runs, so index 3 is not shifted by the
		// copy.
		std::sort(items.begin(), items.end(), [](QGraphicsItem *a, QGraphicsItem *b) {
			return a->scenePos().y() != b->scenePos().y()
				? a->scenePos().y() < b->scenePos().y()
				: a->scenePos().x() < b->scenePos().x();
		});
		scene->clearSelection(nullptr);
		items[1]->setSelected(true);
		canvas.settle();
		scene->mirror();
		canvas.settle();
		Graphics::Item::CovertBaseItem(items[3])->setLocked(true);
		scene->clearSelection(nullptr);
		canvas.settle();
	};
	const auto document = [](Canvas &canvas) {
		auto json = canvas.scene()->contentsJson(0, false);
		for (auto &layer : json["layers"]) {
			// The two labels have to agree in everything but this id.
			layer.erase("mirrorId");
		}
		return json.dump();
	};
	// The canvases hold different items, so positions stand in for pointers; their order is part
	// of the comparison.
	const auto selection = [](Canvas &canvas) {
		auto result = std::vector<QPointF>();
		for (const auto item : canvas.scene()->selectedItemList(false)) {
			result.push_back(item->scenePos());
		}
		return result;
	};

	auto all = Canvas(QSizeF(400., 240.));
	auto single = Canvas(QSizeF(400., 240.));
	build(all);
	build(single);
	// The later comparisons mean something only if both labels start out equal.
	ASSERT_EQ(document(all), document(single));

	all.scene()->selectAll();
	auto multiple = 0;
	// Marks and frame are checked before settle() on purpose: selectAll() has to set them itself,
	// unlike single setSelected() calls, whose marks wait for the view.
	for (const auto item : all.scene()->selectedItemList(false)) {
		multiple += Graphics::Item::CovertBaseItem(item)->isMultiSelection() ? 1 : 0;
	}
	const auto frame = all.scene()->ensureSelectionBound();
	const auto count = all.scene()->selectedItemList(true).size();
	ASSERT_GT(count, 1);
	EXPECT_EQ(multiple, count);
	EXPECT_TRUE(frame->isVisible());
	all.settle();

	for (const auto item : single.scene()->itemList(false)) {
		item->setSelected(true);
	}
	single.settle();

	EXPECT_EQ(selection(all), selection(single));
	// Walking the full item list gives the selected items in its order, which selectedItemList()
	// has to match.
	auto listed = QList<QGraphicsItem*>();
	for (const auto item : all.scene()->itemList(false)) {
		if (item->isSelected()) {
			listed.push_back(item);
		}
	}
	EXPECT_EQ(all.scene()->selectedItemList(false), listed);
	EXPECT_EQ(document(all), document(single));
	EXPECT_EQ(all.view()->grab().toImage(), single.view()->grab().toImage());

	// A drag of the whole selection moves the frame with it once.
	const auto selected = all.scene()->selectedItemList(false);
	ASSERT_FALSE(selected.isEmpty());
	// The start point is taken from one canvas and used on both, which works because their
	// documents were just found equal.
	const auto from = selected.front()->sceneBoundingRect().center();
	all.drag(from, from + QPointF(7., 5.));
	single.drag(from, from + QPointF(7., 5.));
	EXPECT_EQ(document(all), document(single));
	// A frame shifted twice would end up one drag offset away from the bounds of the elements.
	EXPECT_EQ(frame->rect(), all.scene()->selectedItemsBoundRect(true));
}

} // namespace
