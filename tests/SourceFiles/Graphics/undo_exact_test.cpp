// Undo and redo give the document back exactly: an element removed twice
// comes back, a press that moved nothing records no move, mirror copies stay
// on their sources, each command restores what it changed, and redoing
// everything after undoing everything ends at the last document.
#include "graphics_fixture.h"

#include "Graphics/Item/Command/command_font.h"
#include "Graphics/Item/Command/command_placement.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"

#include <QtCore/QPointer>
#include <QtGui/QTransform>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Graphics;
using Type = Core::GraphicsType;
using test::graphics::Canvas;
namespace Command = Graphics::Item::Command;

class UndoExact : public testing::Test {
public:
	[[nodiscard]] Scene *scene() const {
		return canvas.scene();
	}
	[[nodiscard]] QUndoStack *stack() const {
		return canvas.view()->undoStack();
	}
	// Places an element of the kind as the palette does (one Add).
	Item::Base *add(Type kind, QPointF at) {
		scene()->clearSelection(nullptr);
		const auto before = scene()->itemList(false);
		scene()->addByType(kind, at);
		canvas.settle();
		for (const auto item : scene()->itemList(false)) {
			if (!before.contains(item)) {
				return Item::CovertBaseItem(item);
			}
		}
		return nullptr;
	}
	void select(std::initializer_list<Item::Base*> elements) {
		scene()->clearSelection(nullptr);
		for (const auto element : elements) {
			element->setSelected(true);
		}
		canvas.settle();
	}
	[[nodiscard]] std::string document() {
		// Selecting raises an element and a rebuilt copy gets a new id:
		// neither counts, nor the order of the layers.
		auto layers = std::vector<std::string>();
		const auto json = scene()->contentsJson(0, false);
		for (auto layer : json["layers"]) {
			layer.erase("zIndex");
			layer.erase("mirrorId");
			layers.push_back(layer.dump());
		}
		std::sort(layers.begin(), layers.end());
		auto result = std::string();
		for (const auto &layer : layers) {
			result += layer + '\n';
		}
		return result;
	}
	// The copy lies on its source turned by half a turn about the label's
	// centre.
	void expectOnSource(Item::Base *source) {
		const auto copy = source->mirrorItem();
		ASSERT_NE(copy, nullptr);
		ASSERT_EQ(copy->scene(), scene());
		const auto c = scene()->sceneRect().center();
		const auto turn = QTransform::fromTranslate(c.x(), c.y())
			.rotate(180.)
			.translate(-c.x(), -c.y());
		const auto wanted = turn.mapRect(source->sceneBoundingRect());
		const auto got = copy->sceneBoundingRect();
		EXPECT_NEAR(got.left(), wanted.left(), 0.01);
		EXPECT_NEAR(got.top(), wanted.top(), 0.01);
		EXPECT_NEAR(got.width(), wanted.width(), 0.01);
		EXPECT_NEAR(got.height(), wanted.height(), 0.01);
	}

	Canvas canvas = Canvas(QSizeF(480., 320.));
};

TEST_F(UndoExact, AnElementRemovedAgainAfterAnUndoComesBack) {
	for (const auto cut : { false, true }) {
		const auto element = QPointer<Item::Base>(add(Type::Shape, { 40., 40. }));
		ASSERT_FALSE(element.isNull());
		const auto remove = [&] {
			select({ element.data() });
			cut ? scene()->cutSelectedItem() : scene()->removeElem(true);
		};
		remove();
		stack()->undo();
		ASSERT_EQ(element->scene(), scene());
		// The second removal discards the undone first one.
		remove();
		ASSERT_FALSE(element.isNull()) << (cut ? "cut" : "delete");
		stack()->undo();
		ASSERT_FALSE(element.isNull());
		EXPECT_EQ(element->scene(), scene());
		stack()->clear();
		scene()->clearSelection(nullptr);
	}
}

TEST_F(UndoExact, AnElementNoCommandHoldsIsFreed) {
	// An undone add discarded by a new edit frees its element; one in the
	// scene stays when the stack is cleared.
	const auto gone = QPointer<Item::Base>(add(Type::Shape, { 40., 40. }));
	stack()->undo();
	ASSERT_EQ(gone->scene(), nullptr);
	const auto kept = QPointer<Item::Base>(add(Type::Line, { 200., 40. }));
	EXPECT_TRUE(gone.isNull());
	select({ kept.data() });
	scene()->removeElem(true);
	stack()->undo();
	stack()->clear();
	EXPECT_FALSE(kept.isNull());
	EXPECT_EQ(kept->scene(), scene());
}

TEST_F(UndoExact, APressThatMovesNothingRecordsNoMove) {
	const auto below = add(Type::Shape, { 40., 40. });
	const auto above = add(Type::Shape, { 150., 100. });
	ASSERT_TRUE(below && above);
	select({ above });
	const auto positions = std::pair(below->pos(), above->pos());
	const auto count = stack()->count();
	// The edge margin of the selected element, over the other's content.
	const auto content = above->sceneContentRect();
	const auto margin = QPointF(content.left() - 2., content.top() + 5.);
	ASSERT_TRUE(below->sceneContentRect().contains(margin));
	canvas.drag(margin, margin + QPointF(30., 0.));
	const auto moved = std::pair(below->pos(), above->pos());
	if (moved == positions) {
		EXPECT_EQ(stack()->count(), count);
	} else {
		// Whatever moved comes back exactly.
		stack()->undo();
		EXPECT_EQ(below->pos(), positions.first);
		EXPECT_EQ(above->pos(), positions.second);
	}

	// A real drag records the distance moved.
	select({ below });
	const auto from = below->sceneContentRect().center() + QPointF(-30., 0.);
	const auto start = below->pos();
	canvas.drag(from, from + QPointF(20., 10.));
	ASSERT_NE(below->pos(), start);
	const auto end = below->pos();
	stack()->undo();
	EXPECT_EQ(below->pos(), start);
	stack()->redo();
	EXPECT_EQ(below->pos(), end);
}

TEST_F(UndoExact, ALineWhoseHeightWasTypedIsMirroredOnIt) {
	const auto line = add(Type::Line, { 170., 250. });
	select({ line });
	scene()->baseInfoChanged({ 4, line->boundingRect().height(), 134. });
	select({ line });
	scene()->mirror();
	expectOnSource(line);
	stack()->undo();
	stack()->redo();
	expectOnSource(line);
}

TEST_F(UndoExact, AMirroredLineKeepsItsCopyOnIt) {
	const auto line = add(Type::Line, { 60., 60. });
	ASSERT_NE(line, nullptr);
	select({ line });
	scene()->mirror();
	expectOnSource(line);

	select({ line });
	scene()->baseInfoChanged({ 4, line->boundingRect().height(), 25.8 });
	expectOnSource(line);
	scene()->baseInfoChanged({ 1, 0., 17. });
	expectOnSource(line);
	stack()->undo();
	expectOnSource(line);
	stack()->undo();
	expectOnSource(line);
	stack()->redo();
	stack()->redo();
	expectOnSource(line);
}

TEST_F(UndoExact, APastedMirroredElementHasItsCopyOnIt) {
	for (const auto kind : { Type::BarCode, Type::Text, Type::Line, Type::QrCode }) {
		SCOPED_TRACE(int(kind));
		const auto element = add(kind, { 60., 200. });
		select({ element });
		scene()->mirror();
		select({ element });
		scene()->copySelectedItem();
		scene()->paste();
		canvas.settle();
		for (const auto item : scene()->selectedItemList(true)) {
			expectOnSource(Item::CovertBaseItem(item));
		}
		stack()->undo();
		stack()->redo();
		for (const auto item : scene()->selectedItemList(true)) {
			expectOnSource(Item::CovertBaseItem(item));
		}
	}
}

TEST_F(UndoExact, UndoingAPasteLeavesNoCopyWithoutItsSource) {
	const auto shape = add(Type::Shape, { 60., 60. });
	select({ shape });
	scene()->mirror();
	select({ shape });
	scene()->copySelectedItem();
	scene()->paste();
	const auto count = scene()->itemList(false).size();
	ASSERT_EQ(count, 4);
	stack()->undo();
	for (const auto item : scene()->itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		if (element->getIsMirrorSelected()) {
			ASSERT_NE(element->mirrorItem(), nullptr);
			EXPECT_EQ(element->mirrorItem()->scene(), scene());
		}
	}
	EXPECT_EQ(scene()->itemList(false).size(), 2);
	stack()->redo();
	EXPECT_EQ(scene()->itemList(false).size(), count);
}

TEST_F(UndoExact, EachCommandRestoresWhatItChanged) {
	struct Case {
		const char *name;
		std::function<void(UndoExact&)> edit;
	};
	const auto cases = std::vector<Case>{
		{ "unlock of an unlocked selection", [](UndoExact &t) {
			const auto shape = t.add(Type::Shape, { 40., 40. });
			t.select({ shape });
			t.scene()->unlock();
		} },
		{ "font size of a placeholder text", [](UndoExact &t) {
			const auto text = static_cast<Item::Text*>(t.add(Type::Text, { 40., 40. }));
			t.canvas.view()->push(new Command::TextFontSize(
				{ { text, text->pixelSize(), text->pixelSize() + 6 } },
				t.scene(),
				t.scene()->undoCallback()));
		} },
		{ "lone alignment of an unbound text", [](UndoExact &t) {
			const auto text = t.add(Type::Text, { 90., 70. });
			t.select({ text });
			t.scene()->moveLeft();
		} },
		{ "width of a table", [](UndoExact &t) {
			const auto table = static_cast<Item::Table*>(t.add(Type::Table, { 40., 40. }));
			t.select({ table });
			t.scene()->baseInfoChanged({ 3, table->contentRect().width(), 116.8 });
		} },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		canvas.view()->undoStack()->clear();
		for (const auto item : scene()->itemList(false)) {
			scene()->removeItem(item);
			delete item;
		}
		entry.edit(*this);
		canvas.settle();
		const auto after = document();
		stack()->undo();
		canvas.settle();
		const auto before = document();
		stack()->redo();
		canvas.settle();
		EXPECT_EQ(document(), after);
		stack()->undo();
		canvas.settle();
		EXPECT_EQ(document(), before);
	}
}

TEST_F(UndoExact, TheTableGetsItsColumnsBack) {
	const auto table = static_cast<Item::Table*>(add(Type::Table, { 40., 40. }));
	ASSERT_NE(table, nullptr);
	auto widths = QList<int>();
	for (auto c = 0; c != table->columnCount(); ++c) {
		widths.push_back(table->columnWidth(c));
	}
	select({ table });
	scene()->baseInfoChanged({ 3, table->contentRect().width(), 116.8 });
	stack()->undo();
	for (auto c = 0; c != table->columnCount(); ++c) {
		EXPECT_EQ(table->columnWidth(c), widths[c]) << "column " << c;
	}
}

TEST_F(UndoExact, RedoingEverythingEndsAtTheLastDocument) {
	const auto text = add(Type::Text, { 40., 40. });
	const auto line = add(Type::Line, { 200., 60. });
	const auto shape = add(Type::Shape, { 60., 160. });
	const auto first = document();
	stack()->clear();
	select({ text });
	scene()->baseInfoChanged({ 1, 0., 12. });
	scene()->clockwise();
	select({ line });
	scene()->mirror();
	select({ line });
	scene()->baseInfoChanged({ 4, line->boundingRect().height(), 25.8 });
	select({ shape });
	scene()->lock();
	select({ text, shape });
	scene()->removeElem(true);
	scene()->unlock();
	canvas.settle();
	const auto last = document();
	while (stack()->canUndo()) {
		stack()->undo();
	}
	EXPECT_EQ(document(), first);
	while (stack()->canRedo()) {
		stack()->redo();
	}
	EXPECT_EQ(document(), last);
	expectOnSource(line);
}

} // namespace
