// Every command through push, undo, redo, undo and drop on the canvas:
// the scene comes back exactly, the selection is the command's, the
// callback hears each direction once, and the commands that find their
// change already made skip the push.
#include "command_fixture.h"

#include "Graphics/Item/Command/command_data.h"
#include "Graphics/Item/Command/command_exchange.h"
#include "Graphics/Item/Command/command_placement.h"
#include "Graphics/Item/Command/command_size.h"
#include "Graphics/Item/Command/command_structure.h"

#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using Command::Action;

// The test calls the functions in the order setup, edit, make, dropped, and a null one is left
// out. The state to return to is recorded between setup and edit, so whatever undo has to reverse
// belongs in edit or in the command.
struct Case {
	const char *name = "";
	int id = Command::Id::None;
	// When set, edit must make the whole change itself, since the push is expected to add nothing
	// and to stay silent.
	bool skipsFirstRedo = false;
	// The state before the edit.
	std::function<void(Desk&)> setup;
	// What the scene has done before it pushes a command that skips the
	// push.
	std::function<void(Desk&)> edit;
	// Runs after edit, so it sees the changed elements and has to work out or spell out their old
	// values.
	std::function<QUndoCommand*(Desk&)> make;
	// After the undone command was dropped.
	std::function<void(Desk&)> dropped;
};

void PrintTo(const Case &value, std::ostream *os) {
	*os << value.name;
}

// Gives each item the same offset. The two lists are matched by index, so they need to have equal
// length.
Command::MoveState MoveOf(QList<QGraphicsItem*> items, QVector2D offset) {
	auto state = Command::MoveState();
	state.items = items;
	for (auto i = 0; i != items.size(); ++i) {
		state.offsets.push_back(offset);
	}
	return state;
}

// An element made for the edit, not on the label yet.
void Prepare(Desk &desk) {
	// Leaves the element alive but in no scene. QGraphicsScene::removeItem hands ownership to the
	// caller, and the desk keeps just a guarded pointer to it.
	desk.scene()->removeItem(desk.make(QRectF(300., 150., 40., 40.)));
}

void PutMade(Desk &desk) {
	desk.scene()->addItem(desk.made.front());
}

void ExpectFreed(Desk &desk) {
	// Stops here if nothing was made, because front() must not be called on an empty list.
	ASSERT_FALSE(desk.made.isEmpty());
	// The guarded pointer turns null once the element is destroyed, which shows that the dropped
	// command deleted the element it had taken off the label.
	EXPECT_TRUE(desk.made.front().isNull());
}

// The counterpart for removals: once undone, the elements are back in the scene, and dropping the
// command must not take them along.
void ExpectOnLabel(QGraphicsItem *item, Desk &desk) {
	EXPECT_EQ(item->scene(), desk.scene());
}

std::vector<Case> Cases() {
	using namespace Command;
	auto result = std::vector<Case>();
	const auto add = [&](Case value) {
		result.push_back(std::move(value));
	};
	// Rows are filled in member order: name, id, skip flag, setup, edit, make, dropped. A trailing
	// member that is left out stays an empty function, which the test checks before calling.
	add({ "Add", Id::Add, true, Prepare, PutMade,
		[](Desk &desk) -> QUndoCommand* {
			return new Add(desk.scene(), { { desk.made.front(), false } }, QString(), nullptr, -1, desk.recorder());
		},
		ExpectFreed });
	add({ "Paste", Id::Paste, true, Prepare, PutMade,
		[](Desk &desk) -> QUndoCommand* {
			return new Paste(desk.scene(), { { desk.made.front(), false } }, QString(), nullptr, -1, desk.recorder());
		},
		ExpectFreed });
	add({ "Delete", Id::Delete, true, nullptr,
		[](Desk &desk) { desk.scene()->removeElem({ desk.a, desk.b }); },
		[](Desk &desk) -> QUndoCommand* {
			// The elements were already taken out by edit, so the command gets elements that are
			// outside the scene and first puts them back on undo.
			return new Delete(desk.scene(), { desk.a, desk.b }, QString(), nullptr, 0, desk.recorder());
		},
		[](Desk &desk) { ExpectOnLabel(desk.a, desk); } });
	add({ "Cut", Id::Cut, true, nullptr,
		[](Desk &desk) { desk.scene()->removeElem({ desk.d }); },
		[](Desk &desk) -> QUndoCommand* {
			return new Cut(desk.scene(), { desk.d }, QString(), nullptr, 0, desk.recorder());
		},
		[](Desk &desk) { ExpectOnLabel(desk.d, desk); } });
	add({ "LockItem", Id::LockItem, true, nullptr,
		[](Desk &desk) { desk.a->setLocked(true); desk.c->setLocked(true); },
		[](Desk &desk) -> QUndoCommand* {
			return new LockItem({ desk.a, desk.c }, desk.scene(), desk.recorder());
		} });
	add({ "UnlockItem", Id::UnlockItem, true,
		[](Desk &desk) { desk.b->setLocked(true); },
		[](Desk &desk) { desk.b->setLocked(false); },
		[](Desk &desk) -> QUndoCommand* {
			return new UnlockItem({ desk.b }, desk.scene(), desk.recorder());
		} });
	add({ "Move", Id::Move, false, nullptr, nullptr,
		[](Desk &desk) -> QUndoCommand* {
			return new Move(MoveOf({ desk.a, desk.d }, { 8.f, -4.f }), desk.scene(), desk.recorder());
		} });
	add({ "DragMove", Id::DragMove, true, nullptr,
		[](Desk &desk) { desk.b->moveBy(12., 6.); },
		[](Desk &desk) -> QUndoCommand* {
			// The offset has to equal the one in edit. Undo moves the element back by (12, 6), and
			// any difference would show in its position.
			return new DragMove(MoveOf({ desk.b }, { 12.f, 6.f }), desk.scene(), desk.recorder());
		} });
	add({ "RightAlignLabel", Id::RightAlignLabel, false, nullptr, nullptr,
		[](Desk &desk) -> QUndoCommand* {
			// The scene's alignment of one bound element with the label.
			auto state = MoveOf({ desk.d }, { 300.f, 0.f });
			state.undoHorizontalAlign = 0;
			state.undoVerticalAlign = 0;
			state.redoHorizontalAlign = 3;
			state.redoVerticalAlign = 0;
			// The element has not moved yet at this point, so this is its left edge before the
			// alignment. The anchor is set to 3 only after the state to return to was recorded, so
			// undo has to reset it as well.
			state.undoContentLeft = desk.d->sceneContentRect().left();
			// The scene keeps the anchor on the element as it pushes.
			desk.d->horizontalAlign = 3;
			return new RightAlignLabel(state, desk.scene(), desk.recorder());
		} });
	add({ "Rotate", Id::Rotate, false,
		[](Desk &desk) {
			// A turned element keeps its pivot at the centre.
			for (const auto element : { desk.a, desk.b }) {
				// Describe prints the pivot, so it has to be at the centre before the first state
				// is recorded.
				element->setTransformOriginPoint(element->boundingRect().center());
			}
		},
		nullptr,
		[](Desk &desk) -> QUndoCommand* {
			return new Rotate({ { desk.a, desk.b }, false }, desk.scene(), desk.recorder());
		} });
	add({ "Equidistant", Id::Equidistant, false, nullptr, nullptr,
		[](Desk &desk) -> QUndoCommand* {
			return new Equidistant(
				{ { desk.a, QPointF() }, { desk.b, QPointF(10., 0.) }, { desk.c, QPointF(20., 0.) } },
				kHorizontalEquidistantText,
				desk.scene(),
				desk.recorder());
		} });
	add({ "ChangeSize", Id::ChangeSize, false, nullptr, nullptr,
		[](Desk &desk) -> QUndoCommand* {
			const auto size = desk.c->boundingRect().size();
			return new ChangeSize(
				{ desk.c, size, size + QSizeF(30., 10.), false, true },
				desk.scene(),
				desk.recorder());
		} });
	add({ "DragScale", Id::DragScale, true,
		[](Desk &desk) { desk.a->rotate(true); },
		[](Desk &desk) {
			// The drag moves the element 5 to the left and makes it 25 wider and 5 higher. The
			// pivot is set again afterwards because the centre has shifted with the new size.
			desk.a->setPos(desk.a->pos() + QPointF(-5., 0.));
			desk.a->setRect(desk.a->rect().adjusted(0., 0., 25., 5.), true);
			desk.a->setTransformOriginPoint(desk.a->boundingRect().center());
			desk.a->setIsFixedWidth(true);
		},
		[](Desk &desk) -> QUndoCommand* {
			auto info = DragScale::ScaleInfo();
			info.item = desk.a;
			info.newRect = desk.a->rect();
			// The old values are worked back from the new ones with the amounts of edit reversed:
			// 25 and 5 off the size, 5 added to x. If edit changes, these numbers must change with
			// it.
			info.oldRect = info.newRect.adjusted(0., 0., -25., -5.);
			info.newPos = desk.a->pos();
			info.oldPos = info.newPos + QPointF(5., 0.);
			info.oldFixedWidth = false;
			return new DragScale(info, desk.scene(), desk.recorder());
		} });
	add({ "ChangeType", Id::ChangeType, true, Prepare,
		[](Desk &desk) {
			desk.scene()->removeElem({ desk.c });
			PutMade(desk);
		},
		[](Desk &desk) -> QUndoCommand* {
			// Old elements come first and new ones second. Undo swaps them back, so the made
			// element is off the label when the command is dropped and has to be freed with it.
			return new ChangeType(desk.scene(), { { desk.c, false } }, { { desk.made.front(), false } }, QString(), nullptr, nullptr, 0, desk.recorder());
		},
		ExpectFreed });
	add({ "ImportExcel", Id::ImportExcel, true, Prepare,
		[](Desk &desk) {
			desk.scene()->removeElem({ desk.d });
			PutMade(desk);
		},
		[](Desk &desk) -> QUndoCommand* {
			return new ImportExcel(desk.scene(), { { desk.d, false } }, { { desk.made.front(), false } }, QString(), nullptr, 0, QString(), nullptr, { desk.d }, desk.recorder());
		},
		ExpectFreed });
	add({ "SerialNumber", Id::SerialNumber, true,
		[](Desk &desk) {
			desk.d->serialNoPrefix = "A-";
			desk.d->setNumberLength(2);
		},
		[](Desk &desk) {
			// The serial-number page applies the values itself.
			desk.d->setStart(7);
			desk.d->setIncrement(3);
			desk.d->serialNoPrefix = "B";
			desk.d->serialNoSuffix = "z";
			desk.d->setNumberLength(4);
			desk.d->updateSerialNumberText();
		},
		[](Desk &desk) -> QUndoCommand* {
			// The values come in pairs, new before old: start 7 from 1, increment 3 from 1, prefix
			// "B" from "A-", length 4 from 2. The old prefix and length have to match what setup
			// gave the element.
			auto parms = SerialNumber::SerialNumberParms{ 7, 1, 3, 1, "B", "A-", "z", "", 4, 2 };
			return new SerialNumber({ { desk.d, parms } }, desk.scene(), desk.recorder());
		} });
	add({ "MirrorAdd", Id::Mirror, false, nullptr, nullptr,
		[](Desk &desk) -> QUndoCommand* {
			// Adding and removing a mirror share one id and differ in the flag, false here and
			// true in the next row. The copy shows up in the element's line and in the element
			// count.
			return new Command::Mirror(desk.scene(), { desk.a, desk.b }, nullptr, false, desk.recorder());
		} });
	add({ "MirrorRemove", Id::Mirror, false,
		[](Desk &desk) { desk.scene()->addMirrorItem(desk.c); },
		nullptr,
		[](Desk &desk) -> QUndoCommand* {
			return new Command::Mirror(desk.scene(), { desk.c }, nullptr, true, desk.recorder());
		} });
	return result;
}

class Harness : public testing::TestWithParam<Case> {
};

TEST_P(Harness, PushUndoRedoUndoDrop) {
	const auto &test = GetParam();
	auto desk = Desk();
	if (test.setup) {
		test.setup(desk);
	}
	desk.canvas.settle();
	// Taken before edit, so it is the state each undo has to reach, also when the change was made
	// outside the command.
	const auto before = desk.state();
	if (test.edit) {
		test.edit(desk);
	}
	const auto edited = desk.state();
	const auto command = test.make(desk);
	ASSERT_EQ(command->id(), test.id);
	desk.push(command);
	const auto after = desk.state();
	if (test.skipsFirstRedo) {
		// A push that applied the change a second time would differ from the edited state; the
		// dragged element, for example, would stand at (24, 12) from its start and not at (12, 6).
		EXPECT_EQ(after, edited);
		EXPECT_TRUE(desk.calls.empty());
	} else {
		EXPECT_NE(after, before);
		EXPECT_EQ(desk.selected(), desk.expectedSelection(command));
	}

	desk.stack()->undo();
	EXPECT_EQ(desk.state(), before);
	EXPECT_EQ(desk.selected(), desk.expectedSelection(command));
	desk.stack()->redo();
	// Redo must reach the same state as the push, or for a skipped push the state that edit had
	// made by hand.
	EXPECT_EQ(desk.state(), after);
	EXPECT_EQ(desk.selected(), desk.expectedSelection(command));
	desk.stack()->undo();
	EXPECT_EQ(desk.state(), before);

	auto expected = Calls();
	// A skipped push leaves three calls, the other commands give four.
	if (!test.skipsFirstRedo) {
		expected.emplace_back(test.id, Action::Redo);
	}
	expected.emplace_back(test.id, Action::Undo);
	expected.emplace_back(test.id, Action::Redo);
	expected.emplace_back(test.id, Action::Undo);
	EXPECT_EQ(desk.calls, expected);

	// A new push drops the undone command.
	desk.stack()->push(new QUndoCommand("next"));
	EXPECT_EQ(desk.stack()->count(), 1);
	if (test.dropped) {
		test.dropped(desk);
	}
	// Compares just the last line, the number of elements in the scene. The other lines may
	// differ, since a freed element now reads "gone" where it read as "out" before.
	EXPECT_EQ(desk.state().back(), before.back());
}

INSTANTIATE_TEST_SUITE_P(
	Commands,
	Harness,
	testing::ValuesIn(Cases()),
	[](const testing::TestParamInfo<Case> &info) {
		return std::string(info.param.name);
	});

} // namespace
