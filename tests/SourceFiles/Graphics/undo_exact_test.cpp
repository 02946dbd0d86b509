// Undo and redo give the document back exactly: an element removed twice
// comes back, a press that moved nothing records no move, mirror copies stay
// on their sources, each command restores what it changed, and redoing
// everything after undoing everything ends at the last document.
#include "graphics_fixture.h"

#include "Graphics/Item/Command/command_content.h"
#include "Graphics/Item/Command/command_font.h"
#include "Graphics/Item/Command/command_placement.h"
#include "Graphics/Item/Command/command_size.h"
#include "Graphics/Item/item_emoji_worker.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_time.h"
#include "Graphics/Item/table_widget.h"
#include "support/pump_events.h"
#include "support/settle.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QTransform>
#include <QtWidgets/QTableWidgetSelectionRange>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Graphics;
using Type = Core::GraphicsType;
using test::graphics::Canvas;
namespace Command = Graphics::Item::Command;

// Drives a scene, its view and its undo stack through one canvas, and compares the scene as sorted
// JSON text before and after undo and redo. Tests make elements with add, choose them with select,
// then call scene methods or push commands on the view. document() compares numbers exactly, while
// normalized() rounds them and drops more fields. expectExactSteps keeps one normalized text per
// stack index, then walks the stack down and up again. Mirror copies are checked apart from the
// text, by geometry, in expectOnSource.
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
		// The new element is found by comparison: the first item that was not in the scene before.
		// The result is null when nothing was added.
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
	// Clears first, so the selection does not depend on what an earlier step left, and settles the
	// canvas before a command reads it.
	void select(std::initializer_list<Item::Base*> elements) {
		scene()->clearSelection(nullptr);
		for (const auto element : elements) {
			element->setSelected(true);
		}
		canvas.settle();
	}
	// Keeps numbers and the fixed-width flag as written, so it is stricter than normalized() and
	// suits tests that expect exact values back.
	[[nodiscard]] std::string document() {
		// Selecting raises an element and a rebuilt copy gets a new id:
		// neither counts, nor the order of the layers.
		auto layers = std::vector<std::string>();
		const auto json = scene()->contentsJson(0, false);
		// Each layer is copied, so erasing its keys leaves the JSON it came from alone.
		for (auto layer : json["layers"]) {
			layer.erase("zIndex");
			layer.erase("mirrorId");
			layers.push_back(layer.dump());
		}
		// Sorting makes two documents equal when they hold the same records in a different order.
		// Repeated records stay, so a missing duplicate still shows.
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
		// A failed ASSERT leaves only this method. The calling test goes on with its next line.
		const auto copy = source->mirrorItem();
		ASSERT_NE(copy, nullptr);
		ASSERT_EQ(copy->scene(), scene());
		const auto c = scene()->sceneRect().center();
		// The last translation acts on a point first. With a centre of (240, 160), the point (40,
		// 40) goes to (-200, -120), turns to (200, 120) and ends at (440, 280).
		const auto turn = QTransform::fromTranslate(c.x(), c.y())
			.rotate(180.)
			.translate(-c.x(), -c.y());
		// A half turn keeps a rectangle's sides parallel to the axes, so the mapped rectangle has
		// the same width and height and can be compared directly.
		const auto wanted = turn.mapRect(source->sceneBoundingRect());
		const auto got = copy->sceneBoundingRect();
		EXPECT_NEAR(got.left(), wanted.left(), 0.01);
		EXPECT_NEAR(got.top(), wanted.top(), 0.01);
		EXPECT_NEAR(got.width(), wanted.width(), 0.01);
		EXPECT_NEAR(got.height(), wanted.height(), 0.01);
		// A line's copy draws the same segment, turned.
		const auto from = dynamic_cast<const Item::Line*>(source);
		const auto to = dynamic_cast<const Item::Line*>(copy);
		// Both diagonals of a rectangle have the same bounds, so the checks above cannot tell a
		// line from one that slopes the other way. For lines the end points are compared too.
		if (from && to) {
			const auto a = from->line();
			const auto b = to->line();
			const auto e1 = turn.map(source->mapToScene(a.p1()));
			const auto e2 = turn.map(source->mapToScene(a.p2()));
			const auto f1 = copy->mapToScene(b.p1());
			const auto f2 = copy->mapToScene(b.p2());
			const auto same = [](QPointF p, QPointF q) {
				return std::abs(p.x() - q.x()) < 0.01 && std::abs(p.y() - q.y()) < 0.01;
			};
			// The copy may name its ends in the opposite order, so either pairing is accepted, but
			// both ends must match.
			EXPECT_TRUE((same(e1, f1) && same(e2, f2)) || (same(e1, f2) && same(e2, f1)))
				<< "the copy's segment is off its source's";
		}
	}

	// The document with what the walk leaves out: stacking values, the
	// fixed-width flag, mirror ids but for whether there is one; numbers to a
	// hundredth.
	static void Normalize(nlohmann::json &value) {
		// Works in place and calls itself for each entry, so the keys are dropped and the numbers
		// rounded at any depth of the record.
		if (value.is_object()) {
			value.erase("zIndex");
			value.erase("zValue");
			value.erase("isFixedWidth");
			// A string id with content becomes true and anything else false, while a missing key
			// stays missing. Gaining or losing a copy therefore still changes the text, but a new
			// id does not.
			if (const auto i = value.find("mirrorId"); i != value.end()) {
				*i = i->is_string() && !i->get<std::string>().empty();
			}
			for (auto &[key, entry] : value.items()) {
				(void)key;
				Normalize(entry);
			}
		} else if (value.is_array()) {
			for (auto &entry : value) {
				Normalize(entry);
			}
		} else if (value.is_number_float()) {
			// 12.3456 becomes 12.35. A value such as -0.001 rounds to negative zero, and adding 0.
			// turns that into plain zero, so the two zeros do not print differently. Numbers
			// stored as integers are not touched.
			value = std::round(value.get<double>() * 100.) / 100. + 0.;
		}
	}
	// Each layer takes exactly one line, because dump() without an indent writes line breaks
	// inside strings as escapes. The failure message in expectExactSteps splits the text on that
	// basis.
	[[nodiscard]] std::string normalized() {
		auto layers = std::vector<std::string>();
		const auto json = scene()->contentsJson(0, false);
		for (auto layer : json["layers"]) {
			Normalize(layer);
			layers.push_back(layer.dump());
		}
		std::sort(layers.begin(), layers.end());
		auto result = std::string();
		for (const auto &layer : layers) {
			result += layer + '\n';
		}
		return result;
	}
	void expectCopiesOnSources() {
		for (const auto item : scene()->itemList(false)) {
			const auto element = Item::CovertBaseItem(item);
			// Copies themselves are skipped, as each pair is checked from its source. A source may
			// still point to a copy that is out of the scene, for example after an undo, and such
			// a pair is skipped too.
			if (!element->getIsMirrorSelected()
				&& element->mirrorItem()
				&& element->mirrorItem()->scene() == scene()) {
				expectOnSource(element);
			}
		}
	}
	// Runs the edits (each one command or none), then undoes and redoes
	// them all: every stack index gives back the document it had.
	void expectExactSteps(const std::vector<std::function<void()>> &edits) {
		// Puts the stack at index 0, so that states[i] belongs to stack index i. Whatever was
		// added before this call can no longer be undone and is part of the first document.
		stack()->clear();
		canvas.settle();
		// An edit of several commands (the position bar sizes a source
		// and its copy one after the other): the documents between are not
		// known.
		auto states = std::vector<std::optional<std::string>>{ normalized() };
		for (const auto &edit : edits) {
			const auto before = stack()->index();
			edit();
			canvas.settle();
			const auto now = stack()->index();
			// An edit that goes from index 1 to 3 leaves state 2 unknown and fills state 3. An
			// edit that pushes nothing fills its own index again. An edit that undoes lowers the
			// index, and the states above it are cut off.
			states.resize(now + 1);
			for (auto i = before + 1; i < now; ++i) {
				states[i] = std::nullopt;
			}
			states[now] = normalized();
			expectCopiesOnSources();
		}
		const auto check = [&](const char *when) {
			canvas.settle();
			const auto at = stack()->index();
			// Guards the lookup below. When the last edit is an undo, states is cut short while
			// the stack can still redo past its end.
			ASSERT_LT(at, int(states.size()));
			const auto now = normalized();
			// An index in the middle of an edit with several commands has no known document, so
			// there only the copies are checked.
			if (states[at] && now != *states[at]) {
				// The element records of each side missing from the other.
				const auto lines = [](const std::string &text) {
					auto result = std::multiset<std::string>();
					auto in = std::istringstream(text);
					for (auto line = std::string(); std::getline(in, line);) {
						result.insert(line);
					}
					return result;
				};
				// The texts are compared as sets of lines, so a failure prints the records that
				// differ and not two whole documents.
				const auto a = lines(*states[at]);
				const auto b = lines(now);
				auto out = std::string();
				for (const auto &line : a) {
					out += b.count(line) ? "" : ("wanted: " + line + '\n');
				}
				for (const auto &line : b) {
					out += a.count(line) ? "" : ("got:    " + line + '\n');
				}
				ADD_FAILURE() << when << " at index " << at << '\n' << out;
			}
			expectCopiesOnSources();
		};
		// The walk down ends at index 0, so the walk up passes through the same indices again and
		// checks each document a second time, now reached by redo.
		while (stack()->canUndo()) {
			stack()->undo();
			check("undoing");
		}
		while (stack()->canRedo()) {
			stack()->redo();
			check("redoing");
		}
	}
	// An in-place edit of one text as the scene records it at its end.
	void type(Item::Text *text, const QString &now) {
		// The old text, flag and rectangle must be read before setText changes them, and the new
		// rectangle after. The command is pushed when the edit is already made, so it has to carry
		// both sides for undo and redo.
		auto state = Command::Content::ContentState();
		state.items = { text };
		state.oldTexts = { text->text() };
		state.oldEdited = { text->isEdited() };
		state.oldRects = { text->rect() };
		text->setText(now);
		text->setIsEdited(true);
		state.newText = now;
		state.newEdited = true;
		state.newRects = { text->rect() };
		canvas.view()->push(new Command::TextContent(
			state,
			scene(),
			scene()->undoCallback()));
	}
	// A drag of the bottom right handle in small steps.
	void dragHandle(Item::Base *element, QPointF by) {
		// The handle's rectangle is in the element's own coordinates, so mapping it to the scene
		// also finds the handle on a turned element.
		const auto handle = element->mapToScene(element->bottomRightRect().center());
		canvas.press(handle);
		// Moves by quarters of the offset: for (31, 17) the first stop is (7.75, 4.25) and the
		// fourth is the full offset, where the button is released.
		for (auto i = 1; i <= 4; ++i) {
			canvas.move(handle + by * i / 4.);
		}
		canvas.release(handle + by);
		canvas.settle();
	}
	[[nodiscard]] QList<Item::Text*> selectedTexts() const {
		auto result = QList<Item::Text*>();
		// The cast gives null for elements that are not texts, so a mixed selection yields its
		// texts alone.
		for (const auto item : scene()->selectedItemList(true)) {
			if (const auto text = qobject_cast<Item::Text*>(Item::CovertBaseItem(item))) {
				result.push_back(text);
			}
		}
		return result;
	}

	Canvas canvas = Canvas(QSizeF(480., 320.));
	// Dates show one fixed time.
	const std::shared_ptr<void> clock = [] {
		Item::Time::SetClock([] { return qint64(1767225600000); });
		// A shared pointer made from null with a deleter still runs the deleter. The clock is
		// therefore put back when the fixture is destroyed, also after a test that stopped at a
		// failed ASSERT.
		return std::shared_ptr<void>(nullptr, [](void*) {
			Item::Time::SetClock(nullptr);
		});
	}();
};

TEST_F(UndoExact, AnElementRemovedAgainAfterAnUndoComesBack) {
	for (const auto cut : { false, true }) {
		// QPointer turns null when its object is deleted, so the test can ask whether the element
		// was freed without touching freed memory.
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
		// Forgets the commands of this round, so the cut round starts with an empty stack. The
		// element itself stays in the scene.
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
	// Pushing this add makes the stack delete the undone add of the shape. The shape is in no
	// scene and no other command holds it, so it must be gone right after.
	const auto kept = QPointer<Item::Base>(add(Type::Line, { 200., 40. }));
	EXPECT_TRUE(gone.isNull());
	select({ kept.data() });
	scene()->removeElem(true);
	stack()->undo();
	// The removal has been undone but is still on the stack. Clearing destroys it together with
	// the add, and neither may take the line along, because the line is back in the scene.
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
	// Two units left of the upper shape's content, so the press is outside that content, yet over
	// the lower shape. The assertion below makes sure that the default sizes still give this
	// overlap.
	const auto margin = QPointF(content.left() - 2., content.top() + 5.);
	ASSERT_TRUE(below->sceneContentRect().contains(margin));
	canvas.drag(margin, margin + QPointF(30., 0.));
	const auto moved = std::pair(below->pos(), above->pos());
	// Either outcome is accepted, as long as the stack agrees with it: no movement means no new
	// command, and movement means a command that one undo takes back.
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
	// The three values are a field number, the value before and the value typed. In these tests
	// field 3 goes with widths and field 4 with heights.
	scene()->baseInfoChanged({ 4, line->boundingRect().height(), 134. });
	select({ line });
	scene()->mirror();
	expectOnSource(line);
	stack()->undo();
	// The undo takes the mirroring back, so the redo has to place the copy again, on the line with
	// its typed height.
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
	// expectOnSource also asserts that the copy is in the scene, so undoing the size and position
	// edits must leave the mirroring in place.
	stack()->undo();
	expectOnSource(line);
	stack()->undo();
	expectOnSource(line);
	stack()->redo();
	stack()->redo();
	expectOnSource(line);
}

TEST_F(UndoExact, APastedMirroredElementHasItsCopyOnIt) {
	// Nothing is cleared between the kinds, so the scene fills up. The checks go by the selection,
	// which the paste is expected to leave on the new elements.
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
	// The shape, its copy and the pasted pair.
	ASSERT_EQ(count, 4);
	stack()->undo();
	for (const auto item : scene()->itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		// mirrorItem() leads from a copy to its source as well as the other way, so a copy left
		// behind by the undo would show up here with no partner in the scene.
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
	// Each edit first adds the element it needs and then makes one change. The loop below undoes
	// one command, so the change has to come last.
	struct Case {
		const char *name;
		std::function<void(UndoExact&)> edit;
	};
	const auto cases = std::vector<Case>{
		{ "unlock of an unlocked selection", [](UndoExact &t) {
			// The shape is not locked, so the unlock has nothing to change. If it pushes no
			// command, the undo below takes back the add instead, and the same comparisons apply.
			const auto shape = t.add(Type::Shape, { 40., 40. });
			t.select({ shape });
			t.scene()->unlock();
		} },
		{ "font size of a placeholder text", [](UndoExact &t) {
			const auto text = static_cast<Item::Text*>(t.add(Type::Text, { 40., 40. }));
			// Pushed by hand with the item, its old size and its new size. The text has not been
			// typed in, so it is still the placeholder.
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
		// Commands may hold or own elements, so the stack lets go of them before the loop deletes
		// what is in the scene.
		canvas.view()->undoStack()->clear();
		for (const auto item : scene()->itemList(false)) {
			scene()->removeItem(item);
			// removeItem gives the item back to the caller, who then has to delete it.
			delete item;
		}
		entry.edit(*this);
		canvas.settle();
		const auto after = document();
		stack()->undo();
		canvas.settle();
		// This state is read after the first undo, not ahead of the edit. The test thus checks
		// that a second redo and undo repeat the first ones exactly.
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
	// Taken ahead of the edit and column by column: the total width could come back right while
	// single columns differ.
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
	// Drops the three adds, so undoing everything ends at the document with all three elements and
	// not at an empty label.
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
	// Read after the last command and before the first undo. The text depends neither on selection
	// nor on layer order, so it can be compared with the redone scene.
	const auto last = document();
	while (stack()->canUndo()) {
		stack()->undo();
	}
	EXPECT_EQ(document(), first);
	while (stack()->canRedo()) {
		stack()->redo();
	}
	EXPECT_EQ(document(), last);
	// The redone mirroring and height change must also leave the copy in its place, which the
	// document text alone would not explain when it fails.
	expectOnSource(line);
}

TEST_F(UndoExact, AMirrorCopyFollowsItsSourcesText) {
	struct Case {
		const char *name;
		bool bold = false;
	};
	for (const auto &entry : { Case{ "typed" }, Case{ "made bold, then typed", true } }) {
		SCOPED_TRACE(entry.name);
		stack()->clear();
		for (const auto item : scene()->itemList(false)) {
			scene()->removeItem(item);
			delete item;
		}
		const auto text = static_cast<Item::Text*>(add(Type::Text, { 129., 96. }));
		ASSERT_NE(text, nullptr);
		expectExactSteps({
			[&] { select({ text }); scene()->mirror(); },
			[&] {
				// In the first case this step does nothing and the stack index stays, so
				// expectExactSteps just records the same index again.
				if (!entry.bold) {
					return;
				}
				select({ text });
				auto states = QList<Command::FontBold::FontBoldState>();
				// One command carries a state for each selected text, with its own old weight, so
				// a single undo restores them together.
				for (const auto each : selectedTexts()) {
					states.push_back({ each, each->bold(), true });
				}
				canvas.view()->push(new Command::TextFontBold(
					states,
					scene(),
					scene()->undoCallback()));
			},
			[&] { type(text, QStringLiteral("A longer line of text")); },
		});
		expectOnSource(text);
	}
}

TEST_F(UndoExact, ATypedSizeOfATextSurvivesLaterEdits) {
	using Edit = std::function<void(UndoExact&, Item::Text*)>;
	// The number picks the command: 0 is letter spacing, 1 is bold, anything else is row spacing.
	// The old value is read when the step runs, after the size edit before it.
	const auto font = [](int which) -> Edit {
		return [which](UndoExact &t, Item::Text *text) {
			const auto s = t.scene();
			const auto view = t.canvas.view();
			if (which == 0) {
				view->push(new Command::LetterSpacing(
					{ { text, text->letterSpacing(), 2. } }, s, s->undoCallback()));
			} else if (which == 1) {
				view->push(new Command::TextFontBold(
					{ { text, text->bold(), true } }, s, s->undoCallback()));
			} else {
				view->push(new Command::RowSpacing(
					{ { text, text->rowSpacing(), 1.5 } }, s, s->undoCallback()));
			}
		};
	};
	// The old size is measured when the step runs, not when the table of cases is built, so a
	// second size edit starts from the result of the first.
	const auto size = [](int field, double value) -> Edit {
		return [=](UndoExact &t, Item::Text *text) {
			t.select({ text });
			const auto now = text->boundingRect().size();
			t.scene()->baseInfoChanged(
				{ field, (field == 3) ? now.width() : now.height(), value });
		};
	};
	struct Case {
		const char *name;
		Type kind;
		Edit first;
		Edit second;
	};
	const auto cases = std::vector<Case>{
		{ "text, letter spacing", Type::Text, size(4, 116.), font(0) },
		{ "serial number, bold", Type::SerialNumber, size(4, 46.), font(1) },
		{ "serial number, row spacing", Type::SerialNumber, size(4, 126.), font(2) },
		{ "text, height alone", Type::Text, size(4, 135.), nullptr },
		{ "date, then its width", Type::Time, size(4, 75.), size(3, 88.) },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		stack()->clear();
		for (const auto item : scene()->itemList(false)) {
			scene()->removeItem(item);
			delete item;
		}
		const auto text = static_cast<Item::Text*>(add(entry.kind, { 149., 165. }));
		ASSERT_NE(text, nullptr);
		auto steps = std::vector<std::function<void()>>();
		steps.push_back([&] { entry.first(*this, text); });
		// A null second edit makes an empty std::function, which must not be called, so that case
		// has one step.
		if (entry.second) {
			steps.push_back([&] { entry.second(*this, text); });
		}
		expectExactSteps(steps);
	}
}

// A typed width fixes a text's width; undone, the text grows with a longer
// content again as one never resized does.
TEST_F(UndoExact, AnUndoneWidthEditLeavesTheTextGrowing) {
	const auto edited = static_cast<Item::Text*>(add(Type::Text, { 40., 40. }));
	// Never resized, this text is the yardstick for the sizes at the end. It is the same kind as
	// the edited one and differs only in its place.
	const auto untouched = static_cast<Item::Text*>(add(Type::Text, { 40., 160. }));
	ASSERT_NE(edited, nullptr);
	ASSERT_NE(untouched, nullptr);
	ASSERT_FALSE(edited->isFixedWidth());
	select({ edited });
	const auto width = edited->boundingRect().width();
	scene()->baseInfoChanged({ 3, width, width + 40. });
	canvas.settle();
	EXPECT_TRUE(edited->isFixedWidth());
	stack()->undo();
	canvas.settle();
	EXPECT_FALSE(edited->isFixedWidth());
	// Compared exactly, without a tolerance: the undo has to bring back the stored width and not
	// one measured roughly again.
	EXPECT_EQ(edited->boundingRect().width(), width);
	stack()->redo();
	EXPECT_TRUE(edited->isFixedWidth());
	stack()->undo();
	canvas.settle();

	const auto longer = QStringLiteral("A much longer line of text than the placeholder");
	// The content is set directly, without a command, so what follows depends only on the state
	// the undo left in the text.
	for (const auto text : { edited, untouched }) {
		text->setText(longer);
		text->setIsEdited(true);
	}
	canvas.settle();
	// A width still fixed at its old value would wrap or cut the longer line and give another size
	// than the untouched text has.
	EXPECT_EQ(edited->boundingRect().size(), untouched->boundingRect().size());
	EXPECT_FALSE(edited->isFixedWidth());
}

TEST_F(UndoExact, TheCopyOfATurnedDateFollowsItsFontSize) {
	const auto time = static_cast<Item::Text*>(add(Type::Time, { 258., 250. }));
	ASSERT_NE(time, nullptr);
	expectExactSteps({
		[&] { select({ time }); scene()->mirror(); },
		[&] { select({ time }); scene()->anticlockwise(); },
		[&] {
			select({ time });
			auto states = QList<Command::FontSize::FontSizeState>();
			for (const auto each : selectedTexts()) {
				auto state = Command::FontSize::FontSizeState();
				state.item = each;
				state.oldSize = each->pixelSize();
				state.newSize = 40;
				states.push_back(state);
			}
			canvas.view()->push(new Command::TextFontSize(
				states,
				scene(),
				scene()->undoCallback()));
			// Settled inside the step, so that the copy is compared right after the font command
			// and before the walk through the stack starts.
			canvas.settle();
			expectOnSource(time);
		},
	});
	expectOnSource(time);
}

// Short runs of edits, each a case a longer walk found: every undo and
// redo gives back the document of its place on the stack.
TEST_F(UndoExact, ShortRunsGiveEachDocumentBack) {
	using Elements = std::vector<Item::Base*>;
	using Edit = std::function<void(UndoExact&, Elements&)>;
	// These helpers do nothing by themselves: each returns an edit that runs later, inside
	// expectExactSteps. Every placed element is appended to the list, so index 0 in a case is the
	// first one placed.
	const auto place = [](Type kind, QPointF at) -> Edit {
		return [=](UndoExact &t, Elements &list) {
			list.push_back(t.add(kind, at));
		};
	};
	const auto size = [](int index, int field, double value) -> Edit {
		return [=](UndoExact &t, Elements &list) {
			const auto element = list[index];
			t.select({ element });
			const auto now = element->boundingRect().size();
			t.scene()->baseInfoChanged(
				{ field, (field == 3) ? now.width() : now.height(), value });
		};
	};
	const auto turn = [](int index) -> Edit {
		return [=](UndoExact &t, Elements &list) {
			t.select({ list[index] });
			t.scene()->anticlockwise();
		};
	};
	const auto clockwise = [](int index) -> Edit {
		return [=](UndoExact &t, Elements &list) {
			t.select({ list[index] });
			t.scene()->clockwise();
		};
	};
	// The cast is unchecked, so the index has to name a text or one of the kinds built on it.
	const auto typeIn = [](int index, QString now) -> Edit {
		return [=](UndoExact &t, Elements &list) {
			t.type(static_cast<Item::Text*>(list[index]), now);
		};
	};
	const auto mirror = [](int index) -> Edit {
		return [=](UndoExact &t, Elements &list) {
			t.select({ list[index] });
			t.scene()->mirror();
		};
	};
	// A press at one of nine points of the bounding rectangle (corners,
	// edge middles, centre) of the selected element, dragged by the offset.
	const auto drag = [](int index, int point, QPointF by) -> Edit {
		return [=](UndoExact &t, Elements &list) {
			t.select({ list[index] });
			const auto rect = list[index]->sceneBoundingRect();
			// The remainder by 3 picks the column and the whole division by 3 the row. Point 1 is
			// the middle of the top edge, 3 the middle of the left edge, 4 the centre and 7 the
			// middle of the bottom edge.
			const auto from = QPointF(
				rect.left() + rect.width() * (point % 3) / 2.,
				rect.top() + rect.height() * (point / 3) / 2.);
			t.canvas.drag(from, from + by);
		};
	};
	const auto merge = [](int index, int row, int column) -> Edit {
		return [=](UndoExact &, Elements &list) {
			const auto table = static_cast<Item::Table*>(list[index]);
			const auto widget = table->tableWidget();
			// mergeCell takes no cells as arguments, so the pair to merge is given through the
			// widget's selection: the named cell and its right neighbour. The selection is cleared
			// before, so no other cell joins in, and again after.
			widget->clearSelection();
			widget->setRangeSelected(
				QTableWidgetSelectionRange(row, column, row, column + 1),
				true);
			table->mergeCell();
			widget->clearSelection();
		};
	};
	const auto deleteColumn = [](int index, int column) -> Edit {
		return [=](UndoExact &, Elements &list) {
			static_cast<Item::Table*>(list[index])->deleteColumn(column, 1);
		};
	};
	// Until the texts' pause before they look for emoji has passed and the
	// look has run: their workers have no timer left running.
	const auto pause = Edit([](UndoExact &, Elements &list) {
		// Counts as idle when no worker of a listed text has an active timer. Elements that are
		// not texts are passed over.
		const auto idle = [&] {
			for (const auto element : list) {
				const auto text = dynamic_cast<Item::Text*>(element);
				if (!text) {
					continue;
				}
				for (const auto worker
						: text->findChildren<Item::EmojiDetectWorker*>()) {
					for (const auto timer : worker->findChildren<QTimer*>()) {
						if (timer->isActive()) {
							return false;
						}
					}
				}
			}
			return true;
		};
		// idle also holds when a timer has not been started yet, so pending events are run before
		// the first look at the timers.
		test::FlushEvents();
		test::WaitFor(idle);
	});
	// As a step, an undo lowers the index and expectExactSteps cuts its states there. The redo
	// that follows in the case fills the upper state again.
	const auto undo = Edit([](UndoExact &t, Elements &) {
		t.stack()->undo();
	});
	const auto redo = Edit([](UndoExact &t, Elements &) {
		t.stack()->redo();
	});
	// Selects in the order of the indices, so a case can have the copy selected before its source.
	const auto choose = [](std::vector<int> indices) -> Edit {
		return [=](UndoExact &t, Elements &list) {
			t.scene()->clearSelection(nullptr);
			for (const auto index : indices) {
				list[index]->setSelected(true);
			}
			t.canvas.settle();
		};
	};
	// A press at a point of an element, the selection left as it is.
	const auto press = [](int index, int point, QPointF by) -> Edit {
		return [=](UndoExact &t, Elements &list) {
			const auto rect = list[index]->sceneBoundingRect();
			const auto from = QPointF(
				rect.left() + rect.width() * (point % 3) / 2.,
				rect.top() + rect.height() * (point / 3) / 2.);
			t.canvas.drag(from, from + by);
		};
	};
	// The elements as a walk numbers them: by kind, sources before
	// copies, then by place.
	const auto ordered = [](UndoExact &t) {
		// The order depends on where the elements are at the moment, so pick and pressAt sort
		// again on each use. After a move the same index may name another element.
		auto result = t.scene()->itemList(false);
		std::sort(result.begin(), result.end(), [](QGraphicsItem *a, QGraphicsItem *b) {
			const auto ea = Item::CovertBaseItem(a);
			const auto eb = Item::CovertBaseItem(b);
			if (ea->ID() != eb->ID()) {
				return ea->ID() < eb->ID();
			} else if (ea->getIsMirrorSelected() != eb->getIsMirrorSelected()) {
				return eb->getIsMirrorSelected();
			}
			const auto pa = a->scenePos();
			const auto pb = b->scenePos();
			return (pa.x() != pb.x()) ? (pa.x() < pb.x()) : (pa.y() < pb.y());
		});
		return result;
	};
	const auto pick = [=](std::vector<int> indices) -> Edit {
		return [=](UndoExact &t, Elements &) {
			const auto list = ordered(t);
			t.scene()->clearSelection(nullptr);
			for (const auto index : indices) {
				// The remainder brings a large number into the list. With six elements, three
				// sources and then three copies, 394864 gives 4, a copy, and 834356 gives 2, a
				// source.
				list[index % list.size()]->setSelected(true);
			}
			t.canvas.settle();
		};
	};
	const auto pressAt = [=](int index, int point, QPointF by) -> Edit {
		return [=](UndoExact &t, Elements &) {
			const auto list = ordered(t);
			const auto rect = list[index % list.size()]->sceneBoundingRect();
			const auto from = QPointF(
				rect.left() + rect.width() * (point % 3) / 2.,
				rect.top() + rect.height() * (point / 3) / 2.);
			t.canvas.drag(from, from + by);
		};
	};
	// Works on the current selection, so the second of two in a row copies whatever the first
	// paste left selected.
	const auto copyPaste = Edit([](UndoExact &t, Elements &) {
		t.scene()->copySelectedItem();
		t.scene()->paste();
	});
	const auto unlock = Edit([](UndoExact &t, Elements &) {
		t.scene()->unlock();
	});
	// The edits share one list, so the indices in a case count what its earlier edits have put
	// there.
	struct Case {
		const char *name;
		std::vector<Edit> edits;
	};
	const auto cases = std::vector<Case>{
		{ "a typed height, a pause, then another element", {
			place(Type::Text, { 292., 138. }),
			size(0, 4, 135.),
			pause,
			place(Type::Image, { 354., 181. }),
		} },
		{ "a turned date, then its height", {
			place(Type::Time, { 399., 50. }),
			turn(0),
			size(0, 4, 158.),
		} },
		{ "a typed height, then a drag of the left edge", {
			place(Type::Text, { 99., 145. }),
			size(0, 4, 88.),
			drag(0, 3, { 20., 2. }),
		} },
		{ "a turned mirrored shape, its width, then a drag of its edge", {
			place(Type::Shape, { 389., 236. }),
			mirror(0),
			turn(0),
			size(0, 3, 101.),
			drag(0, 7, { 10., 19. }),
		} },
		{ "a table's width, a merge, then a column deleted", {
			place(Type::Table, { 308., 39. }),
			size(0, 3, 88.),
			merge(0, 0, 0),
			deleteColumn(0, 1),
		} },
		{ "a drag of the edge of a turned mirrored shape among others", {
			place(Type::Shape, { 389., 236. }),
			mirror(0),
			undo,
			redo,
			turn(0),
			size(0, 3, 101.),
			place(Type::Text, { 312., 112. }),
			place(Type::Table, { 57., 224. }),
			[](UndoExact &, Elements &list) {
				// Puts the copy right after its source, so the list reads shape, copy, text,
				// table. The next edit then selects the text and the copy, and the press lands on
				// the shape, which is not chosen itself.
				list.insert(list.begin() + 1, list[0]->mirrorItem());
			},
			choose({ 2, 1 }),
			press(0, 7, { 10., 19. }),
		} },
		{ "a drag of one of several pasted mirrored codes", {
			place(Type::QrCode, { 335., 61. }),
			[](UndoExact &t, Elements &) { t.scene()->moveVerCenter(); },
			mirror(0),
			copyPaste,
			copyPaste,
			pick({ 394864, 834356 }),
			pressAt(253301, 1, { 30., 2. }),
		} },
		{ "a mirrored date's height, an unlock, then its width", {
			place(Type::Time, { 165., 191. }),
			size(0, 4, 83.),
			mirror(0),
			unlock,
			size(0, 3, 40.),
		} },
		{ "a turned mirrored text of a typed height, typed in", {
			place(Type::Text, { 385., 7. }),
			size(0, 4, 88.),
			mirror(0),
			clockwise(0),
			typeIn(0, QStringLiteral("x")),
		} },
		{ "a mirrored two-dimensional code and its copy given a small width", {
			place(Type::QrCode, { 26., 204. }),
			mirror(0),
			[](UndoExact &, Elements &list) {
				// The copy becomes index 1, so the next edit can select it ahead of its source at
				// index 0.
				list.push_back(list[0]->mirrorItem());
			},
			choose({ 1, 0 }),
			[](UndoExact &t, Elements &) {
				// Source and copy are both selected, and the old width is that of the first one
				// listed. If the edit pushes a command for each, expectExactSteps leaves the
				// document between them unknown.
				const auto now = t.scene()->selectedItemList(false).front()
					->boundingRect().size();
				t.scene()->baseInfoChanged({ 3, now.width(), 21. });
			},
		} },
		{ "a two-dimensional code's width, then its height", {
			place(Type::QrCode, { 120., 80. }),
			size(0, 3, 97.),
			size(0, 4, 61.),
			size(0, 3, 143.),
		} },
		{ "a table resized with its handle", {
			place(Type::Table, { 60., 60. }),
			size(0, 3, 116.8),
			[](UndoExact &t, Elements &list) {
				// The drag starts from the typed width, so undoing it has to return to that width
				// and not to the one the table was placed with.
				t.select({ list[0] });
				t.dragHandle(list[0], { 31., 17. });
			},
		} },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		stack()->clear();
		for (const auto item : scene()->itemList(false)) {
			scene()->removeItem(item);
			delete item;
		}
		// New for each case, since the elements of the case before have just been deleted.
		auto list = Elements();
		auto steps = std::vector<std::function<void()>>();
		for (const auto &edit : entry.edits) {
			// The references stay valid because the steps run before this round of the loop ends.
			// Each edit runs once: the walk uses the stack alone and does not fill the list again.
			steps.push_back([&] { edit(*this, list); });
		}
		expectExactSteps(steps);
	}
}

// A copy's handles resize nothing: a press on one moves the pair, and the
// move is recorded.
TEST_F(UndoExact, APressOnACopysHandleRecordsTheMove) {
	const auto line = add(Type::Line, { 314., 149. });
	ASSERT_NE(line, nullptr);
	expectExactSteps({
		[&] { select({ line }); scene()->clockwise(); },
		[&] { select({ line }); scene()->mirror(); },
		[&] {
			// Looked up when the step runs, because the copy does not exist until the step before
			// has mirrored the line.
			const auto copy = line->mirrorItem();
			const auto rect = copy->sceneBoundingRect();
			const auto top = QPointF(rect.center().x(), rect.top());
			const auto count = stack()->count();
			canvas.drag(top, top + QPointF(-10., -22.));
			// One command is expected for the whole drag. Without it the pair would move and no
			// undo could bring it back.
			EXPECT_EQ(stack()->count(), count + 1);
			expectOnSource(line);
		},
	});
}

// Copies the selection stream selected along with their sources leave the
// multiple selection with them: a later drag of one moves its source too.
TEST_F(UndoExact, ACopyLeavesAMultipleSelectionWithItsSource) {
	const auto a = add(Type::Shape, { 40., 40. });
	const auto b = add(Type::Shape, { 160., 60. });
	const auto other = add(Type::Line, { 300., 60. });
	ASSERT_TRUE(a && b && other);
	select({ a, b });
	scene()->mirror();
	select({ a, b });
	// Each command selects the sources alone, and the view their copies.
	scene()->anticlockwise();
	canvas.settle();
	scene()->moveTop();
	canvas.settle();
	// Moves the selection to the line alone. The copies were selected along with their sources, so
	// they have to lose the multiple-selection mark as well.
	select({ other });
	for (const auto copy : { a->mirrorItem(), b->mirrorItem() }) {
		ASSERT_NE(copy, nullptr);
		EXPECT_FALSE(copy->isMultiSelection());
	}
	expectExactSteps({
		[&] {
			// Presses the middle of the copy, away from its edges, so the drag moves it.
			// expectOnSource then passes only if the source has moved to match.
			const auto body = a->mirrorItem()->sceneContentRect().center();
			canvas.drag(body, body + QPointF(15., 10.));
			expectOnSource(a);
		},
	});
}

// A line's end dragged: its copy draws the new segment, after the drag and
// after its undo and redo.
TEST_F(UndoExact, ACopyFollowsItsLinesEndDrag) {
	const auto line = add(Type::Line, { 60., 100. });
	ASSERT_NE(line, nullptr);
	expectExactSteps({
		[&] { select({ line }); scene()->mirror(); },
		[&] {
			select({ line });
			const auto end = line->mapToScene(line->bottomRightRect().center());
			canvas.press(end);
			for (auto i = 1; i <= 4; ++i) {
				// Each move goes one step of (12, -4) further from the start, so the fourth is at
				// (48, -16), where the button is released.
				canvas.move(end + QPointF(12., -4.) * i);
			}
			canvas.release(end + QPointF(48., -16.));
			canvas.settle();
			expectOnSource(line);
		},
	});
	// The walk has ended with a redo of the drag, so the copy is checked once more against the
	// dragged segment.
	expectOnSource(line);
}

TEST_F(UndoExact, ATableHandleDragRecordsATableResize) {
	const auto table = static_cast<Item::Table*>(add(Type::Table, { 60., 60. }));
	ASSERT_NE(table, nullptr);
	select({ table });
	// The count before the drag is also the index the next command gets, so command(count) below
	// is the one the drag pushed.
	const auto count = stack()->count();
	dragHandle(table, { 31., 17. });
	ASSERT_EQ(stack()->count(), count + 1);
	// The count alone would also accept a command of another type, so the cast checks that the
	// drag was recorded with the table's own command.
	EXPECT_NE(
		dynamic_cast<const Command::DragTableScale*>(stack()->command(count)),
		nullptr);
}

} // namespace
