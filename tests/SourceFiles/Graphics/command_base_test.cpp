/*
 * Tests the steps that undo commands share, using a command that changes nothing itself and only
 * names its elements. Pushing it runs its redo at once, which sets the selection and calls the
 * callback; undo does the same with the other action. The tests compare the selection flags and
 * the logged calls with what they expect. The last one also swaps elements inside commands already
 * on the stack, by key, and sees the result through the selection after undo.
 */
#include "graphics_fixture.h"

#include "Graphics/Item/Command/command_base.h"

#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using Command::Action;

using Calls = std::vector<std::tuple<int, Action>>;

// A command over a list of elements, with the closing steps of the base.
class Probe final : public Command::Base {
public:
	Probe(
		int id,
		QList<QGraphicsItem*> items,
		Graphics::Scene *scene,
		Command::Callback callback)
	: Base("Probe", scene, std::move(callback))
	, _id(id)
	, _items(std::move(items)) {
	}

	// QUndoStack offers a command for merging only when its id equals that of the command before
	// it and is not -1.
	int id() const override {
		return _id;
	}
	QList<QGraphicsItem*> getItems() const override {
		return _items;
	}
	void updateMirrorItem(const Command::MirrorMap &map) override {
		// Taken by reference, so that Remap() replaces the pointer in the list itself.
		for (auto &item : _items) {
			Command::Remap(item, map);
		}
	}

private:
	int _id = 0;
	QList<QGraphicsItem*> _items;

};

struct Fixture {
	// Declared first because the elements below are added to it as they are initialised.
	Canvas canvas;
	PlainElement *a = canvas.add(std::make_unique<PlainElement>(), QRectF(20., 20., 60., 40.));
	PlainElement *b = canvas.add(std::make_unique<PlainElement>(), QRectF(120., 20., 60., 40.));
	PlainElement *c = canvas.add(std::make_unique<PlainElement>(), QRectF(220., 20., 60., 40.));
	Calls calls;

	Command::Callback recorder() {
		// The callback keeps this, so the fixture must not move; auto f = Fixture() builds it in
		// place.
		return [this](int id, Action action) {
			calls.emplace_back(id, action);
		};
	}
	std::vector<bool> selected() const {
		return { a->isSelected(), b->isSelected(), c->isSelected() };
	}
};

TEST(CommandBase, ClosingStepsSelectExactlyTheCommandsElementsThenReport) {
	auto f = Fixture();
	f.c->setSelected(true);
	f.canvas.view()->push(new Probe(
		Command::Id::Rotate,
		{ f.a, f.b },
		f.canvas.scene(),
		f.recorder()));
	EXPECT_EQ(f.selected(), (std::vector{ true, true, false }));
	EXPECT_EQ(f.calls, (Calls{ { Command::Id::Rotate, Action::Redo } }));

	// The selection is disturbed first, so the flags checked after the undo can only come from the
	// undo.
	f.a->setSelected(false);
	f.c->setSelected(true);
	f.canvas.view()->undoStack()->undo();
	EXPECT_EQ(f.selected(), (std::vector{ true, true, false }));
	EXPECT_EQ(f.calls.back(), std::make_tuple(Command::Id::Rotate, Action::Undo));
}

TEST(CommandBase, ElementsOutOfTheSceneAndEmptyListsDeselectEverything) {
	auto f = Fixture();
	auto outside = PlainElement();
	// Read beforehand, so the last check compares with the element's own state and assumes no
	// value.
	const auto outsideSelected = outside.isSelected();
	f.a->setSelected(true);
	f.b->setSelected(true);
	// No callback: nothing is reported, the selection still follows.
	f.canvas.view()->push(new Probe(
		Command::Id::Rotate,
		{ &outside, nullptr },
		f.canvas.scene(),
		nullptr));
	EXPECT_EQ(f.selected(), (std::vector{ false, false, false }));
	// An element out of the scene is left alone.
	EXPECT_EQ(outside.isSelected(), outsideSelected);
}

TEST(CommandBase, TheScenesCallbackMarksTheDocumentUnsavedAndTellsListeners) {
	auto f = Fixture();
	auto heard = Calls();
	// Declared after the list it fills, so the subscription ends before that list is destroyed.
	auto lifetime = rpl::lifetime();
	f.canvas.scene()->undoCommandChanged(
	) | rpl::start_with_next([&](std::tuple<int, Action> call) {
		heard.push_back(call);
	}, lifetime);
	// Set before the push, so the unsaved state found below comes from the command.
	f.canvas.view()->setSaved(true);
	f.canvas.view()->push(new Probe(
		Command::Id::Move,
		{ f.a },
		f.canvas.scene(),
		f.canvas.scene()->undoCallback()));
	f.canvas.view()->undoStack()->undo();
	EXPECT_FALSE(f.canvas.view()->isSaved());
	EXPECT_EQ(heard, (Calls{
		{ Command::Id::Move, Action::Redo },
		{ Command::Id::Move, Action::Undo },
	}));
}

TEST(CommandBase, CommandsOfOneIdAreOfferedAndRefuseToMerge) {
	auto f = Fixture();
	const auto stack = f.canvas.view()->undoStack();
	stack->push(new Probe(Command::Id::DragScale, { f.a }, f.canvas.scene(), f.recorder()));
	stack->push(new Probe(Command::Id::DragScale, { f.a }, f.canvas.scene(), f.recorder()));
	// A merged command would have been deleted and the count would be 1.
	EXPECT_EQ(stack->count(), 2);
}

TEST(CommandBase, RebuiltCopiesAreFoundByElementIdNotByAddress) {
	auto f = Fixture();
	// An element freed and another built in its place get different keys.
	auto gone = std::make_unique<PlainElement>();
	const auto goneKey = Command::KeyOf(gone.get());
	// Freed before the next element is built, so the allocator may hand out the same address
	// again; the keys must differ even then.
	gone = nullptr;
	const auto again = std::make_unique<PlainElement>();
	EXPECT_NE(Command::KeyOf(again.get()), goneKey);
	EXPECT_EQ(Command::KeyOf(nullptr), 0u);

	const auto stack = f.canvas.view()->undoStack();
	stack->push(new Probe(Command::Id::Rotate, { f.a, f.b }, f.canvas.scene(), f.recorder()));
	// The stack also holds commands of other kinds; they are skipped.
	auto plain = new QUndoCommand("plain");
	stack->push(plain);
	// The list of the first command turns from a, b into c, b.
	Command::UpdateMirrorItems(stack, { { Command::KeyOf(f.a), f.c } });
	f.calls.clear();
	// The first undo takes back the plain command, which selects nothing; the second reaches the
	// Probe and selects c and b, hence false, true, true.
	stack->undo();
	stack->undo();
	EXPECT_EQ(f.selected(), (std::vector{ false, true, true }));

	auto base = static_cast<Base*>(f.b);
	Command::Remap(base, { { Command::KeyOf(f.b), f.a } });
	EXPECT_EQ(base, f.a);
	// A key that the map lacks leaves the pointer as it is.
	Command::Remap(base, {});
	EXPECT_EQ(base, f.a);
}

} // namespace
