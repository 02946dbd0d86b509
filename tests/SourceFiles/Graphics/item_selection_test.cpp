#include "graphics_fixture.h"

#include "Graphics/Item/item_mirror.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Graphics::Item::Base;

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
	auto &state = canvas.scene()->pointerState();

	state.rubberBand = QRectF(0., 0., 100., 100.);
	b->setSelected(true);
	a->setSelected(true);
	EXPECT_EQ(Selected({ a, b }), (std::vector{ true, false }));
	state.rubberBand = std::nullopt;

	b->setSelected(true);
	state.dragging = { a };
	a->setSelected(false);
	b->setSelected(false);
	EXPECT_EQ(Selected({ a, b }), (std::vector{ true, false }));
	state.dragging.clear();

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
	auto lifetime = rpl::lifetime();
	canvas.view()->selectionChanges(
	) | rpl::start_with_next([&](const QList<QGraphicsItem*> &items) {
		changes.push_back(items.size());
	}, lifetime);

	a->setSelected(true);
	b->setSelected(true);
	EXPECT_FALSE(a->isMultiSelection());
	canvas.settle();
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
	EXPECT_FALSE(a->isMultiSelection());
	EXPECT_FALSE(b->isMultiSelection());
	EXPECT_FALSE(frame->isVisible());
}

TEST(ElementSelection, NewlySelectedElementComesToTheTop) {
	auto canvas = Canvas();
	const auto a = canvas.add(Make(), kA);
	const auto b = canvas.add(Make(), kB);
	a->setZValue(2003.);
	b->setZValue(2005.);
	a->setSelected(true);
	EXPECT_GT(a->zValue(), b->zValue());
	EXPECT_EQ(canvas.scene()->itemList(false).front(), a);
}

} // namespace
