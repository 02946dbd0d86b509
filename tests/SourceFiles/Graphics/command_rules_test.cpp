// The id table, merging, the mirror road, ownership and the binding state
// the structure commands hand back.
#include "command_fixture.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/Command/command_exchange.h"
#include "Graphics/Item/Command/command_placement.h"
#include "Graphics/Item/Command/command_size.h"
#include "Graphics/Item/Command/command_structure.h"
#include "support/memory_book.h"

#include <QtCore/QPointer>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using Command::Action;

// Gives each item the same offset, keeping items and offsets equally long. The alignment fields
// keep their defaults unless a test sets them afterwards.
Command::MoveState MoveOf(QList<QGraphicsItem*> items, QVector2D offset) {
	auto state = Command::MoveState();
	state.items = items;
	for (auto i = 0; i != items.size(); ++i) {
		state.offsets.push_back(offset);
	}
	return state;
}

// What one command class is expected to report, with a way to build it. merges says whether a
// second, equal command pushed right after the first is folded into it.
struct Row {
	const char *name = "";
	int id = 0;
	const char *text = "";
	bool merges = false;
	// A factory and not a finished command, because each row gets a fresh desk and needs two
	// commands on it. The stack takes ownership of the result when it is pushed.
	std::function<QUndoCommand*(Desk&)> make;
};

std::vector<Row> Rows() {
	using namespace Command;
	// The argument is only a tag that carries a type: decltype(kind)::type turns it back into the
	// class to build. One lambda thus serves all classes that take a MoveState, a scene and a
	// recorder.
	const auto move = [](auto kind) {
		return [=](Desk &desk) -> QUndoCommand* {
			using Kind = typename decltype(kind)::type;
			return new Kind(MoveOf({ desk.a, desk.b }, { 8.f, 0.f }), desk.scene(), desk.recorder());
		};
	};
	auto rows = std::vector<Row>{
		{ "Add", Id::Add, "Add item", false, [](Desk &desk) -> QUndoCommand* {
			return new Add(desk.scene(), { { desk.a, false } }, QString(), nullptr, -1, desk.recorder());
		} },
		{ "Cut", Id::Cut, "Cut item", false, [](Desk &desk) -> QUndoCommand* {
			return new Cut(desk.scene(), { desk.a }, QString(), nullptr, 0, desk.recorder());
		} },
		{ "Paste", Id::Paste, "Paste item", false, [](Desk &desk) -> QUndoCommand* {
			return new Paste(desk.scene(), { { desk.a, false } }, QString(), nullptr, -1, desk.recorder());
		} },
		{ "Delete", Id::Delete, "Delete item", false, [](Desk &desk) -> QUndoCommand* {
			return new Delete(desk.scene(), { desk.a }, QString(), nullptr, 0, desk.recorder());
		} },
		{ "LockItem", Id::LockItem, "Lock item", false, [](Desk &desk) -> QUndoCommand* {
			return new LockItem({ desk.a }, desk.scene(), desk.recorder());
		} },
		{ "UnlockItem", Id::UnlockItem, "Unlock item", false, [](Desk &desk) -> QUndoCommand* {
			return new UnlockItem({ desk.a }, desk.scene(), desk.recorder());
		} },
		{ "Move", Id::Move, "Move item", true, move(std::type_identity<Move>()) },
		{ "DragMove", Id::DragMove, "Move item", false, move(std::type_identity<DragMove>()) },
		{ "LeftAlignItem", Id::LeftAlignItem, "Left-align item", true, move(std::type_identity<LeftAlignItem>()) },
		{ "TopAlignItem", Id::TopAlignItem, "Top-align item", true, move(std::type_identity<TopAlignItem>()) },
		{ "RightAlignItem", Id::RightAlignItem, "right-align item", true, move(std::type_identity<RightAlignItem>()) },
		{ "BottomAlignItem", Id::BottomAlignItem, "Bottom-align item", true, move(std::type_identity<BottomAlignItem>()) },
		{ "HCenterAlignItem", Id::HCenterAlignItem, "Horizontally center align item", true, move(std::type_identity<HCenterAlignItem>()) },
		{ "VCenterAlignItem", Id::VCenterAlignItem, "Vertically center align item", true, move(std::type_identity<VCenterAlignItem>()) },
		{ "LeftAlignLabel", Id::LeftAlignLabel, "Left-align label", true, move(std::type_identity<LeftAlignLabel>()) },
		{ "TopAlignLabel", Id::TopAlignLabel, "Top-align label", true, move(std::type_identity<TopAlignLabel>()) },
		{ "RightAlignLabel", Id::RightAlignLabel, "right-align label", true, move(std::type_identity<RightAlignLabel>()) },
		{ "BottomAlignLabel", Id::BottomAlignLabel, "Bottom-align label", true, move(std::type_identity<BottomAlignLabel>()) },
		{ "HCenterAlignLabel", Id::HCenterAlignLabel, "Horizontally center align label", true, move(std::type_identity<HCenterAlignLabel>()) },
		{ "VCenterAlignLabel", Id::VCenterAlignLabel, "Vertically center align label", true, move(std::type_identity<VCenterAlignLabel>()) },
		{ "Rotate", Id::Rotate, "Rotate", false, [](Desk &desk) -> QUndoCommand* {
			return new Rotate({ { desk.a }, true }, desk.scene(), desk.recorder());
		} },
		{ "ChangeSize", Id::ChangeSize, "Change size", false, [](Desk &desk) -> QUndoCommand* {
			return new ChangeSize({ desk.a, QSizeF(60., 40.), QSizeF(70., 40.), false, false }, desk.scene(), desk.recorder());
		} },
		{ "DragScale", Id::DragScale, "Drag scale", false, [](Desk &desk) -> QUndoCommand* {
			auto info = DragScale::ScaleInfo();
			info.item = desk.a;
			return new DragScale(info, desk.scene(), desk.recorder());
		} },
		{ "ChangeType", Id::ChangeType, "Eidt item type", false, [](Desk &desk) -> QUndoCommand* {
			return new ChangeType(desk.scene(), { { desk.a, false } }, { { desk.b, false } }, QString(), nullptr, nullptr, 0, desk.recorder());
		} },
		{ "Mirror", Id::Mirror, "Mirror item", false, [](Desk &desk) -> QUndoCommand* {
			return new Command::Mirror(desk.scene(), { desk.c }, nullptr, false, desk.recorder());
		} },
		{ "ImportExcel", Id::ImportExcel, "Import excel item", false, [](Desk &desk) -> QUndoCommand* {
			return new ImportExcel(desk.scene(), {}, {}, QString(), nullptr, 0, QString(), nullptr, {}, desk.recorder());
		} },
		{ "Equidistant", Id::Equidistant, kVerticalEquidistantText, false, [](Desk &desk) -> QUndoCommand* {
			// The text of this command is passed in by the caller, so the id alone does not
			// determine it. That is why the lookup by id gives an empty text for it.
			return new Equidistant({ { desk.a, QPointF(0., 4.) } }, kVerticalEquidistantText, desk.scene(), desk.recorder());
		} },
	};
	return rows;
}

TEST(CommandIds, EachClassReportsItsIdAndTextAndOnlyTheMoveFamilyMerges) {
	for (const auto &row : Rows()) {
		SCOPED_TRACE(row.name);
		auto desk = Desk();
		const auto first = row.make(desk);
		EXPECT_EQ(first->id(), row.id);
		EXPECT_EQ(first->text(), QString(row.text));
		desk.push(first);
		// The second command is built only after the first has run, on the same elements.
		// QUndoStack offers a merge only when both ids are equal, so the count shows what the
		// class itself answers.
		desk.push(row.make(desk));
		EXPECT_EQ(desk.stack()->count(), row.merges ? 1 : 2);
		if (row.id != Command::Id::Equidistant) {
			EXPECT_EQ(Command::Text(row.id), QString(row.text));
		}
	}
	// Ids that belong to no edit have no text to report.
	EXPECT_EQ(Command::Text(54), QString());
	EXPECT_EQ(Command::Text(Command::Id::Equidistant), QString());
	EXPECT_EQ(Command::Text(Command::Id::RowSpacing), QString("Letter spacing"));
	EXPECT_EQ(Command::Text(Command::Id::RfidProperty), QString("Rfid propertys"));
}

TEST(CommandMerge, MovesOfTheSameElementsAddUpAndOthersStayApart) {
	using namespace Command;
	auto desk = Desk();
	const auto start = desk.a->pos();
	for (auto i = 0; i != 3; ++i) {
		desk.push(new Move(MoveOf({ desk.a, desk.b }, { 8.f, 0.f }), desk.scene(), desk.recorder()));
	}
	ASSERT_EQ(desk.stack()->count(), 1);
	const auto merged = static_cast<const Move*>(desk.stack()->command(0));
	// Three moves of 8 add up to 24 for each element. The offsets are summed one by one, and a
	// single undo takes the whole way back.
	EXPECT_EQ(merged->offsets(), (QList<QVector2D>{ { 24.f, 0.f }, { 24.f, 0.f } }));
	desk.stack()->undo();
	EXPECT_EQ(desk.a->pos(), start);

	// Another list, another order, another count of offsets, another id.
	auto other = Desk();
	// Each push differs from the one before it in a single respect, except the second
	// LeftAlignItem, which merges. The stack grows to 1, 2, 3, 4, 5, stays at 5, then reaches 6
	// and 7.
	other.push(new Move(MoveOf({ other.a, other.b }, { 8.f, 0.f }), other.scene(), nullptr));
	other.push(new Move(MoveOf({ other.a }, { 8.f, 0.f }), other.scene(), nullptr));
	other.push(new Move(MoveOf({ other.b, other.a }, { 8.f, 0.f }), other.scene(), nullptr));
	// The same elements in the same order as the push before, but with one offset fewer. Summing
	// by index would have no partner for the second element, so the two must stay apart.
	auto fewer = MoveOf({ other.b, other.a }, { 8.f, 0.f });
	fewer.offsets.pop_back();
	other.push(new Move(fewer, other.scene(), nullptr));
	other.push(new LeftAlignItem(MoveOf({ other.b, other.a }, { 8.f, 0.f }), other.scene(), nullptr));
	other.push(new LeftAlignItem(MoveOf({ other.b, other.a }, { 2.f, 0.f }), other.scene(), nullptr));
	// A drag never joins the one before it, even with the same elements: each drag is a step of
	// its own to undo.
	other.push(new DragMove(MoveOf({ other.b, other.a }, { 8.f, 0.f }), other.scene(), nullptr));
	other.push(new DragMove(MoveOf({ other.b, other.a }, { 8.f, 0.f }), other.scene(), nullptr));
	EXPECT_EQ(other.stack()->count(), 7);
}

TEST(CommandMove, AnUndoKeepsTheLabelAlignmentWhereTheFieldsSayNothing) {
	// undo field: the label alignment a bound element has after undo.
	struct Entry {
		int field = 0;
		int expected = 0;
	};
	// The element starts at 2. kNoAlign leaves that alone, 0, 1 and 3 are taken over as they are,
	// and 7, which is no known alignment, ends as 0. A field of 2 would prove nothing, since the
	// result could not be told from a kept value.
	for (const auto entry : { Entry{ Command::kNoAlign, 2 }, Entry{ 0, 0 }, Entry{ 1, 1 }, Entry{ 3, 3 }, Entry{ 7, 0 } }) {
		SCOPED_TRACE(entry.field);
		auto desk = Desk();
		desk.d->horizontalAlign = 2;
		desk.d->verticalAlign = 2;
		auto state = MoveOf({ desk.d }, { 0.f, 8.f });
		// Only the horizontal field is filled in. The vertical one keeps its default, so the
		// vertical alignment must stay 2 in all cases.
		state.undoHorizontalAlign = entry.field;
		desk.push(new Command::Move(state, desk.scene(), nullptr));
		desk.stack()->undo();
		EXPECT_EQ(desk.d->horizontalAlign, entry.expected);
		EXPECT_EQ(desk.d->verticalAlign, 2);
	}
}

TEST(CommandMove, ADragAlignsFromItsSecondRedoAndAnUndoRestoresTheContentLeft) {
	auto desk = Desk();
	const auto content = desk.d->sceneContentRect();
	auto state = MoveOf({ desk.d }, { 30.f, 0.f });
	state.redoHorizontalAlign = 2;
	state.undoHorizontalAlign = 0;
	state.undoContentLeft = content.left();
	// The element is moved by hand first, as a drag does, and the push must not add the offset
	// again. Had it done so, the element would be 60 to the right and one undo would leave it 30
	// short of its start.
	desk.d->moveBy(30., 0.);
	desk.push(new Command::DragMove(state, desk.scene(), nullptr));
	desk.stack()->undo();
	EXPECT_EQ(desk.d->sceneContentRect(), content);
	desk.stack()->redo();
	// The first redo after the push still skips the alignment.
	EXPECT_EQ(desk.d->sceneContentRect(), content.translated(30., 0.));
	// The alignment is still 0 here, so this redo has applied the plain offset of 30 and nothing
	// else.
	EXPECT_EQ(desk.d->horizontalAlign, 0);
	desk.stack()->undo();
	// The element grew meanwhile; undo puts its left edge back.
	desk.d->setRect(desk.d->rect().adjusted(0., 0., 20., 0.), true);
	// From this redo on the alignment 2 takes effect: the content is centred on the scene,
	// whatever offset that needs for the new width.
	desk.stack()->redo();
	const auto centred = desk.d->sceneContentRect();
	EXPECT_DOUBLE_EQ(centred.center().x(), desk.scene()->sceneRect().center().x());
	EXPECT_EQ(desk.d->horizontalAlign, 2);
	desk.stack()->undo();
	// Only the left edge is compared, because the element is now 20 wider than at the start.
	// Subtracting the offset of 30 would miss this edge, as the redo centred the element instead
	// of moving it by 30; the stored content left is what brings it back.
	EXPECT_DOUBLE_EQ(desk.d->sceneContentRect().left(), content.left());
}

TEST(CommandOwnership, ExchangesFreeTheSideTheyHoldOutWhenDropped) {
	for (const auto undone : { false, true }) {
		SCOPED_TRACE(undone);
		auto desk = Desk();
		desk.scene()->removeElem({ desk.c });
		// Guarded pointers turn null when the object is deleted, so the test can ask about an
		// element that may be gone. They do not keep it alive.
		const auto made = QPointer<Graphics::Item::Base>(desk.make(QRectF(220., 20., 60., 40.)));
		const auto old = QPointer<Graphics::Item::Base>(desk.c);
		desk.push(new Command::ChangeType(desk.scene(), { { desk.c, false } }, { { made, false } }, QString(), nullptr, nullptr, 0, nullptr));
		if (undone) {
			desk.stack()->undo();
		}
		// Clearing the stack deletes the command, which frees only the side that is off the label:
		// the old element after a redo, the new one after an undo.
		desk.stack()->clear();
		EXPECT_EQ(old.isNull(), !undone);
		EXPECT_EQ(made.isNull(), undone);
		// Four elements remain either way: a, b and d, together with the new one, or with c if the
		// exchange was undone.
		EXPECT_EQ(desk.scene()->itemList(false).size(), 4);
	}
}

TEST(CommandOwnership, DeletesFreeWhatTheyHoldOutAndAddsWhatAnUndoTookOut) {
	auto desk = Desk();
	const auto a = QPointer<Graphics::Item::Base>(desk.a);
	const auto b = QPointer<Graphics::Item::Base>(desk.b);
	// The element is taken off the label before the command is pushed; the command then holds it
	// for a possible undo and frees it if it is dropped in that state.
	desk.scene()->removeElem({ desk.a });
	desk.push(new Command::Delete(desk.scene(), { desk.a }, QString(), nullptr, 0, nullptr));
	desk.push(new Command::Add(desk.scene(), { { desk.b, false } }, QString(), nullptr, -1, nullptr));
	// Dropped with b on the label and a deleted: only a goes.
	desk.stack()->clear();
	EXPECT_TRUE(a.isNull());
	ASSERT_FALSE(b.isNull());
	EXPECT_EQ(b->scene(), desk.scene());
}

TEST(CommandMends, UndoingAPasteTakesALockedElementOffTheLabelBeforeOwningIt) {
	auto desk = Desk();
	const auto pasted = QPointer<Graphics::Item::Base>(desk.make(QRectF(300., 150., 40., 40.)));
	pasted->setLocked(true);
	// An element of another label is not taken out, so not owned either.
	auto elsewhere = Canvas();
	// The second element lies on another scene. It tests that the command records for each element
	// whether its undo really took it out, instead of assuming so for the whole list.
	const auto stranger = QPointer<Graphics::Item::Base>(elsewhere.add(std::make_unique<PlainElement>(), QRectF(10., 10., 20., 20.)));
	const auto command = new Command::Paste(desk.scene(), { { pasted, false }, { stranger, false } }, QString(), nullptr, -1, nullptr);
	desk.push(command);
	desk.stack()->undo();
	EXPECT_EQ(pasted->scene(), nullptr);
	// The flags go by the index in the pasted list: the locked element was taken out and is now
	// the command's to free, while the stranger was not.
	EXPECT_TRUE(command->removed(0));
	EXPECT_FALSE(command->removed(1));
	desk.stack()->redo();
	EXPECT_EQ(pasted->scene(), desk.scene());
	// Once the redo has put the element back, the command must give up its claim, or dropping it
	// in this state would delete an element that is on the label.
	EXPECT_FALSE(command->removed(0));
	desk.stack()->undo();
	// The command is dropped while undone, so it frees the pasted element it took out. The
	// stranger never had its flag set and survives on its own scene.
	desk.stack()->clear();
	EXPECT_TRUE(pasted.isNull());
	ASSERT_FALSE(stranger.isNull());
	EXPECT_EQ(stranger->scene(), elsewhere.scene());
}

TEST(CommandMirror, OlderCommandsFollowRebuiltCopies) {
	using namespace Command;
	auto desk = Desk();
	desk.push(new Command::Mirror(desk.scene(), { desk.a }, nullptr, false, desk.recorder()));
	// A guarded pointer, since this copy is going to be deleted and the test has to see that
	// happen.
	const auto first = QPointer<Graphics::Item::Base>(desk.a->mirrorItem());
	ASSERT_FALSE(first.isNull());
	// Older commands that name the copy: rotate, move, lock, and an add of
	// an element with its own copy.
	desk.push(new Rotate({ { first }, true }, desk.scene(), desk.recorder()));
	desk.push(new Move(MoveOf({ first }, { 0.f, 6.f }), desk.scene(), desk.recorder()));
	desk.a->setLocked(true);
	desk.push(new LockItem({ desk.a, first }, desk.scene(), desk.recorder()));
	desk.a->setLocked(false);
	desk.push(new UnlockItem({ desk.a, first }, desk.scene(), desk.recorder()));
	const auto added = desk.make(QRectF(300., 150., 40., 40.));
	// Source and copy are both handed to the Add below, so its undo has to take out both, and
	// later has to find the copy that replaced this one.
	const auto addedCopy = QPointer<Graphics::Item::Base>(desk.scene()->addMirrorItem(added));
	desk.push(new Add(desk.scene(), { { added, false }, { addedCopy, false } }, QString(), nullptr, -1, desk.recorder()));

	// Remove both copies, bring them back (new objects), and again.
	desk.push(new Command::Mirror(desk.scene(), { desk.a, added }, nullptr, true, desk.recorder()));
	const auto removal = static_cast<const Command::Mirror*>(desk.stack()->command(desk.stack()->count() - 1));
	// The removal holds the copies of a and of the added element. The stack now has, from index 0:
	// Mirror, Rotate, Move, LockItem, UnlockItem, Add and this removal.
	EXPECT_EQ(removal->heldCopies(), 2);
	desk.stack()->undo();
	EXPECT_TRUE(first.isNull());
	EXPECT_TRUE(addedCopy.isNull());
	// A second round replaces the copies once more. The older commands then have to follow two
	// replacements in a row, from the first copy to the second and on to the third.
	desk.stack()->redo();
	desk.stack()->undo();
	const auto copy = desk.a->mirrorItem();
	ASSERT_NE(copy, nullptr);

	// Every older command now acts on the newest copies.
	const auto newest = added->mirrorItem();
	// The removal is undone at this point, so the undos below walk back through the older commands
	// one at a time, newest first.
	desk.stack()->undo(); // Add
	EXPECT_EQ(added->scene(), nullptr);
	EXPECT_EQ(newest->scene(), nullptr);
	desk.stack()->undo(); // UnlockItem
	EXPECT_TRUE(copy->isLocked());
	desk.stack()->undo(); // LockItem
	EXPECT_FALSE(copy->isLocked());
	// The move and the turn name the newest copy; the copy itself lies on
	// its source again after each of their undos and redos.
	const auto names = [&](int index) {
		const auto command = dynamic_cast<const Command::Base*>(
			desk.stack()->command(index));
		return command && command->getItems().contains(copy);
	};
	EXPECT_TRUE(names(1)); // Rotate
	EXPECT_TRUE(names(2)); // Move
	const auto pos = copy->pos();
	const auto turn = copy->rotation();
	desk.stack()->undo(); // Move
	EXPECT_EQ(copy->pos(), pos);
	desk.stack()->undo(); // Rotate
	EXPECT_DOUBLE_EQ(copy->rotation(), turn);
	// Five redos match the five undos above: Rotate, Move, LockItem, UnlockItem and Add. The
	// removal stays undone, so the copies are still on the label for the checks that follow.
	for (auto i = 0; i != 5; ++i) {
		desk.stack()->redo();
	}
	EXPECT_DOUBLE_EQ(copy->rotation(), turn);
	EXPECT_EQ(copy->pos(), pos);
	EXPECT_FALSE(copy->isLocked());
	EXPECT_EQ(added->scene(), desk.scene());
	EXPECT_EQ(newest->scene(), desk.scene());
	// The sixth redo is the removal itself. It takes the newest copy off the scene but keeps the
	// object, since an undo may still follow.
	desk.stack()->redo();
	EXPECT_EQ(newest->scene(), nullptr);
	EXPECT_EQ(desk.calls.back(), std::make_tuple(Id::Mirror, Action::Redo));
}

TEST(CommandMirror, ACopyWithoutReplacementReadsAsNullInOlderCommands) {
	using namespace Command;
	auto desk = Desk();
	// A pair whose source the scene cannot copy again (its record is empty).
	auto options = ElementOptions();
	options.emptyRecord = true;
	const auto source = desk.canvas.add(std::make_unique<PlainElement>(options), QRectF(300., 150., 40., 40.));
	const auto copy = QPointer<Graphics::Item::Base>(desk.canvas.add(std::make_unique<PlainElement>(options, true), QRectF(40., 40., 40., 40.)));
	// The pair is tied together by hand with a shared id and a link from the copy to its source,
	// because the scene could not build a copy from an empty record.
	source->setMirrorId("pair");
	copy->setMirrorId("pair");
	copy->setMirrorItem(source);
	desk.push(new Rotate({ { copy, desk.b }, true }, desk.scene(), desk.recorder()));
	// Two sources go in, and only the second can be copied again. The undo must not stop at the
	// first one that fails.
	desk.push(new Command::Mirror(desk.scene(), { source, desk.a }, nullptr, true, desk.recorder()));
	desk.stack()->undo();
	EXPECT_TRUE(copy.isNull());
	// With no copy to show for it, the source must lose both the link and the pair id; otherwise
	// it would still count as mirrored.
	EXPECT_EQ(source->mirrorItem(), nullptr);
	EXPECT_EQ(source->mirrorId(), QString());
	// The other element still gets its copy.
	EXPECT_NE(desk.a->mirrorItem(), nullptr);
	const auto turn = desk.b->rotation();
	desk.stack()->undo();
	// Undoing a quarter turn is written as adding 270 and wrapping at 360: a turn of 90 gives 360,
	// which becomes 0. The null entry left by the lost copy must not keep b from turning back.
	EXPECT_DOUBLE_EQ(desk.b->rotation(), std::fmod(turn + 270., 360.));
	// No expectation follows. Rotate and the mirror removal only have to run again with the null
	// entry in the older list.
	desk.stack()->redo();
	desk.stack()->redo();
}

// Row 0 holds the headings and rows 1 to 3 the data. The last row is shorter on purpose: it has no
// cell in the second column.
std::shared_ptr<Data::DataExcelDocument> Book() {
	return test::MemoryBook({
		{ "Name", "Code" },
		{ "Ann", "111" },
		{ "Bob", "222" },
		{ "Cy" },
	}, "book.xlsx");
}

// Selects the three data rows and the first column. The heading row is not among them, whatever
// the header flag says, so the flag decides only how a text is shown here.
std::shared_ptr<Data::DataExcelSelected> Selection(bool header) {
	auto result = std::make_shared<Data::DataExcelSelected>();
	result->firstRowAsHeader = header;
	result->setRowSelected(std::set<int>{ 1, 2, 3 });
	result->setColSelected(0);
	return result;
}

TEST(SceneExcel, CellTextsOfTheShownRow) {
	using Type = Core::GraphicsType;
	struct Entry {
		// Counts within the selected rows, not within the sheet: position 0 is sheet row 1, Ann,
		// and position 1 is row 2, Bob. Positions outside are pulled to the nearest end, so -5
		// gives Ann and 9 gives Cy.
		int position = 0;
		int column = 0;
		Type type = Type::Text;
		bool header = true;
		// No value means that there is no cell to show, which differs from an empty text. The
		// short last row and the columns 2 and -1 end that way. The heading is put in front only
		// for a Text element with the header flag on, so the bar code gets a bare 222.
		std::optional<QString> text;
	};
	const auto book = Book();
	for (const auto &entry : {
			Entry{ 0, 0, Type::Text, true, "Name:Ann" },
			Entry{ 1, 1, Type::BarCode, true, "222" },
			Entry{ 1, 1, Type::Text, false, "222" },
			Entry{ -5, 0, Type::Text, false, "Ann" },
			Entry{ 9, 0, Type::QrCode, true, "Cy" },
			Entry{ 9, 1, Type::Rfid, true, std::nullopt },
			Entry{ 0, 2, Type::Text, true, std::nullopt },
			Entry{ 0, -1, Type::Text, true, std::nullopt },
		}) {
		// Packs both numbers into one for the failure message: position 1 and column 1 give 11,
		// position -5 and column 0 give -50.
		SCOPED_TRACE(entry.position * 10 + entry.column);
		EXPECT_EQ(
			Graphics::safeExcelDisplayText(book, Selection(entry.header), entry.position, entry.column, entry.type),
			entry.text);
	}
	EXPECT_EQ(Graphics::safeExcelDisplayText(nullptr, Selection(true), 0, 0, Type::Text), std::nullopt);
	EXPECT_EQ(Graphics::safeExcelDisplayText(book, nullptr, 0, 0, Type::Text), std::nullopt);
	// A selection without rows gives no text either: there is no nearest row that a position could
	// be pulled to.
	EXPECT_EQ(Graphics::safeExcelDisplayText(book, std::make_shared<Data::DataExcelSelected>(), 0, 0, Type::Text), std::nullopt);
}

TEST(CommandBinding, UndoingADeleteBringsTheBindingBackBeforeTheElement) {
	auto desk = Desk();
	const auto book = Book();
	desk.scene()->setExcelDoc(book);
	desk.scene()->setExcelSelected(Selection(false));
	desk.scene()->setSelectExcelRowIndex(0);
	desk.d->excelTextColumn = 0;
	desk.scene()->addExcelTextItem(desk.d);
	// Copied before the removal, because taking out the last element of a column also changes the
	// scene's selection. The command must carry the state from before that.
	const auto kept = desk.scene()->excelSelected()->copy();

	desk.scene()->removeElem({ desk.d });
	// The last element of its column took the column out of the selection.
	EXPECT_EQ(desk.scene()->excelSelected()->selectedColumns.count(0), 0u);
	EXPECT_EQ(kept->selectedColumns.count(0), 1u);
	desk.push(new Command::Delete(desk.scene(), { desk.d }, book->path, kept, 1, desk.recorder()));
	// The binding is wrecked on purpose: no selection and another row. Whatever is right after the
	// undo must therefore have come from the command.
	desk.scene()->setExcelSelected(nullptr);
	desk.scene()->setSelectExcelRowIndex(2);

	desk.stack()->undo();
	EXPECT_EQ(desk.d->scene(), desk.scene());
	// Position 1 is Bob. The element can show this text only if selection and row are back by the
	// time it is filled, so the binding has to be restored first.
	EXPECT_EQ(desk.d->shown, QString("Bob"));
	EXPECT_EQ(desk.scene()->selectExcelRowIndex(), 1);
	EXPECT_EQ(desk.scene()->lastExcelRowIndex(), 2);
	ASSERT_NE(desk.scene()->excelSelected(), nullptr);
	// A copy, not the command's own.
	EXPECT_NE(desk.scene()->excelSelected(), kept);
	// The scene's selection changes as elements come and go. Were it the command's own object, the
	// next removal would strike column 0 from the stored state as well, and a later undo would
	// restore too little.
	EXPECT_EQ(desk.scene()->excelSelected()->selectedColumns.count(0), 1u);
	EXPECT_TRUE(desk.scene()->isContainsExcelTextItem(desk.d));

	// A delete of unbound elements leaves the binding alone.
	desk.scene()->removeElem({ desk.a });
	// An empty path and no selection mark a delete that has no binding to restore. Its undo must
	// leave the very same selection object in place, which the pointer comparison checks.
	desk.push(new Command::Delete(desk.scene(), { desk.a }, QString(), nullptr, 0, nullptr));
	const auto binding = desk.scene()->excelSelected();
	desk.stack()->undo();
	EXPECT_EQ(desk.scene()->excelSelected(), binding);
	EXPECT_EQ(desk.scene()->selectExcelRowIndex(), 1);
}

// A bound element removed again after the undo of its first removal: the
// discarded first removal leaves it to the second, whose undo brings it
// back with its binding.
TEST(CommandBinding, ABoundElementRemovedAgainAfterAnUndoComesBackBound) {
	auto desk = Desk();
	const auto book = Book();
	desk.scene()->setExcelDoc(book);
	desk.scene()->setExcelSelected(Selection(false));
	desk.scene()->setSelectExcelRowIndex(0);
	desk.d->excelTextColumn = 0;
	desk.scene()->addExcelTextItem(desk.d);
	const auto element = QPointer<Graphics::Item::Base>(desk.d);
	// The order matters: copy the selection while column 0 is still in it, take the element out,
	// then push. The copy is made afresh on each call, since the undo in between gave the scene a
	// new selection.
	const auto remove = [&] {
		const auto kept = desk.scene()->excelSelected()->copy();
		desk.scene()->removeElem({ desk.d });
		desk.push(new Command::Delete(desk.scene(), { desk.d }, book->path, kept, 1, nullptr));
	};
	remove();
	desk.stack()->undo();
	ASSERT_EQ(desk.d->scene(), desk.scene());
	remove();
	// The second push deletes the undone first Delete at a moment when the element is off the
	// label again. Being off the label is therefore no sign that the first command owns it; its
	// undo had already given it back.
	ASSERT_FALSE(element.isNull());
	desk.stack()->undo();
	ASSERT_FALSE(element.isNull());
	EXPECT_EQ(desk.d->scene(), desk.scene());
	EXPECT_TRUE(desk.scene()->isContainsExcelTextItem(desk.d));
	EXPECT_EQ(desk.scene()->excelSelected()->selectedColumns.count(0), 1u);
}

TEST(CommandBinding, AnImportRestoresTheBindingWhenOnlyTheHeaderFlagChanged) {
	auto desk = Desk();
	const auto book = Book();
	desk.scene()->setExcelDoc(book);
	desk.d->excelTextColumn = 0;
	desk.d->setMatchExcel(false);
	const auto before = Selection(false);
	const auto after = Selection(true);
	// The scene already shows the state after the import when the command is pushed. It gets a
	// copy, so the object handed to the command stays separate from the one the scene works on.
	desk.scene()->setExcelSelected(after->copy());
	const auto made = desk.make(QRectF(300., 150., 40., 40.));
	// Both sides name the same book, and the selections differ only in the header flag. A command
	// that compared the paths alone would see no change and leave the flag as it is.
	desk.push(new Command::ImportExcel(desk.scene(), {}, { { made, false } }, book->path, before, 0, book->path, after, { desk.b }, desk.recorder()));
	desk.stack()->undo();
	EXPECT_EQ(made->scene(), nullptr);
	ASSERT_NE(desk.scene()->excelSelected(), nullptr);
	EXPECT_FALSE(desk.scene()->excelSelected()->firstRowAsHeader);
	// The undo selects b, the element passed in as the earlier selection; the redo selects what
	// the import made.
	EXPECT_EQ(desk.selected(), (QList<QGraphicsItem*>{ desk.b }));
	desk.stack()->redo();
	EXPECT_TRUE(desk.scene()->excelSelected()->firstRowAsHeader);
	EXPECT_EQ(desk.selected(), (QList<QGraphicsItem*>{ made }));
}

TEST(CommandSize, ADragResizeMovesTheCopyAlongButNotTheSourceOfACopy) {
	auto desk = Desk();
	const auto copy = desk.scene()->addMirrorItem(desk.a);
	ASSERT_NE(copy, nullptr);
	const auto copyPos = copy->pos();
	auto info = Command::DragScale::ScaleInfo();
	info.item = desk.a;
	info.oldRect = desk.a->rect();
	// The right edge grows by 20 and the lower edge by 10, while the position moves by 10. Size
	// and position both change, so the undo has to restore the two together.
	info.newRect = info.oldRect.adjusted(0., 0., 20., 10.);
	info.oldPos = desk.a->pos();
	info.newPos = info.oldPos + QPointF(10., 0.);
	desk.a->setPos(info.newPos);
	desk.a->setRect(info.newRect, true);
	// A drag that widens fixes the width as it goes.
	desk.a->setIsFixedWidth(true);
	desk.push(new Command::DragScale(info, desk.scene(), nullptr));
	desk.stack()->undo();
	// The fixed width was set by the drag and not by the command, yet the undo takes it back and
	// the redo sets it again.
	EXPECT_FALSE(desk.a->isFixedWidth());
	EXPECT_EQ(copy->pos(), copyPos);
	desk.stack()->redo();
	EXPECT_TRUE(desk.a->isFixedWidth());
	const auto moved = copy->pos();
	EXPECT_NE(moved, copyPos);

	const auto sourcePos = desk.a->pos();
	auto ofCopy = info;
	ofCopy.item = copy;
	ofCopy.oldRect = copy->rect();
	ofCopy.newRect = ofCopy.oldRect.adjusted(0., 0., 8., 0.);
	// Both positions are equal, so this is a resize without a move. The copy is the dragged
	// element this time, and neither undo nor redo may carry the source along.
	ofCopy.oldPos = ofCopy.newPos = copy->pos();
	desk.push(new Command::DragScale(ofCopy, desk.scene(), nullptr));
	desk.stack()->undo();
	desk.stack()->redo();
	EXPECT_EQ(desk.a->pos(), sourcePos);
}

} // namespace
