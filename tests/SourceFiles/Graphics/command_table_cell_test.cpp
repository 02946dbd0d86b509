// Cell property commands and the table's size commands.
#include "table_fixture.h"

#include "Graphics/Item/Command/command_size.h"
#include "Graphics/Item/Command/command_table.h"
#include "Graphics/Item/Command/command_table_cell.h"
#include "Graphics/Item/table_helper.h"

#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using Command::Action;
namespace T = Command::Table;

using Calls = std::vector<std::tuple<int, Action>>;

// Adds a log of the commands' callbacks and several views of the cells to the canvas. The views
// share one row by row order, so an index means the same cell in each: in the 2 by 2 table of
// these tests index 2 is row 1, column 0.
struct Fixture : TableCanvas {
	Calls calls;

	// The callback holds a pointer to this fixture, so the fixture has to stay at its address
	// while a command may still call it.
	Command::Callback recorder() {
		return [this](int id, Action action) {
			calls.emplace_back(id, action);
		};
	}
	// Entries are taken from item() as they come. The helpers below dereference them without a
	// check, so the cells need their items first, and the tests call fillTexts() before using
	// them.
	[[nodiscard]] QList<QTableWidgetItem*> cells() const {
		auto result = QList<QTableWidgetItem*>();
		for (auto r = 0; r != table->rowCount(); ++r) {
			for (auto c = 0; c != table->columnCount(); ++c) {
				result.push_back(table->item(r, c));
			}
		}
		return result;
	}
	[[nodiscard]] std::vector<int> sizes() const {
		auto result = std::vector<int>();
		for (const auto cell : cells()) {
			result.push_back(cell->font().pixelSize());
		}
		return result;
	}
	// Needs a size for each cell in the order of cells(), as sizes[i] is not range checked. The
	// font is copied, changed and set back, so its other attributes stay.
	void setSizes(std::vector<int> sizes) {
		const auto all = cells();
		for (auto i = 0; i != all.size(); ++i) {
			auto font = all[i]->font();
			font.setPixelSize(sizes[i]);
			all[i]->setFont(font);
		}
	}
	// Reads the old values when called, so the list has to be built before the change is pushed.
	// The type of `value` picks the state's type: 16 gives CellState<int>.
	template <typename Value>
	[[nodiscard]] QList<T::CellState<Value>> states(Value value, auto old) const {
		auto result = QList<T::CellState<Value>>();
		for (const auto cell : cells()) {
			result.push_back({ cell, old(cell), value });
		}
		return result;
	}
};

TEST(TableCellCommands, IdsAndTextsAndNoMerging) {
	auto f = Fixture();
	f.fillTexts();
	const auto cell = f.table->item(0, 0);
	const auto scene = f.canvas.scene();
	// The order matters: the command at index i is expected to have the id TableFontFamily + i and
	// the text texts[i].
	const auto commands = std::vector<QUndoCommand*>{
		new T::FontFamily(f.table, { { cell, "A", "B" } }, false, scene, nullptr),
		new T::FontSize(f.table, { { cell, 10, 11 } }, false, scene, nullptr),
		new T::FontItalic(f.table, { { cell, false, true } }, false, scene, nullptr),
		new T::FontBold(f.table, { { cell, false, true } }, false, scene, nullptr),
		new T::FontUnderline(f.table, { { cell, false, true } }, false, scene, nullptr),
		new T::FontAlign(f.table, { { cell, 1, 2 } }, false, scene, nullptr),
		new T::LetterSpacing(f.table, { { cell, 0, 1 } }, false, scene, nullptr),
		new T::RowSpacing(f.table, { { cell, 1., 2. } }, false, scene, nullptr),
	};
	const auto texts = QStringList{
		"Table font family",
		"Table font size",
		"Table font italic",
		"Table font bold",
		"Table font underline",
		"Table font align",
		"Table letter spacing",
		"Table row spacing",
	};
	for (auto i = 0; i != int(commands.size()); ++i) {
		EXPECT_EQ(commands[i]->id(), Command::Id::TableFontFamily + i);
		EXPECT_EQ(commands[i]->text(), texts[i]);
		// The push runs redo() and hands the command to the stack. The pointer is read again
		// below, which works only while the stack has not merged the command into an earlier one
		// and deleted it.
		f.stack()->push(commands[i]);
		// A plain QUndoCommand has the id -1, which the stack never tries to merge. Only the font
		// size is followed by its own kind on the same cell, 10 to 11 and then 11 to 12, so that
		// is the pair that could collapse.
		f.stack()->push(commands[i]->id() == Command::Id::TableFontSize
			? new T::FontSize(f.table, { { cell, 11, 12 } }, false, scene, nullptr)
			: new QUndoCommand());
	}
	// Eight commands with one follower each. Had the two font sizes merged, the count would be 15.
	EXPECT_EQ(f.stack()->count(), 16);
}

TEST(TableCellCommands, AWholeTableChangeSetsTheDefaultAndUndoGivesItBack) {
	for (const auto whole : { true, false }) {
		SCOPED_TRACE(whole);
		auto f = Fixture();
		f.fillTexts();
		f.setSizes({ 12, 12, 14, 20 });
		// Read before the push: this is what the undo has to restore, and what has to stay
		// throughout when the change is not for the whole table.
		const auto defaultSize = f.table->defaultFont().pixelSize();
		const auto old = [](QTableWidgetItem *cell) { return cell->font().pixelSize(); };
		// Four different starting sizes go to one: 12, 12, 14 and 20 all become 16. The undo can
		// only get them back from the old value kept for each cell.
		f.stack()->push(new T::FontSize(f.table, f.states(16, old), whole, f.canvas.scene(), f.recorder()));
		EXPECT_EQ(f.sizes(), (std::vector{ 16, 16, 16, 16 }));
		EXPECT_EQ(f.table->defaultFont().pixelSize(), whole ? 16 : defaultSize);
		// A whole-table change leaves no cell selected, a change of cells leaves the four changed
		// ones selected. The same holds after the undo.
		EXPECT_EQ(f.table->selectedItems().size(), whole ? 0 : 4);
		EXPECT_TRUE(f.table->isSelected());
		f.stack()->undo();
		EXPECT_EQ(f.sizes(), (std::vector{ 12, 12, 14, 20 }));
		EXPECT_EQ(f.table->defaultFont().pixelSize(), defaultSize);
		EXPECT_EQ(f.table->selectedItems().size(), whole ? 0 : 4);
		EXPECT_EQ(f.calls, (Calls{ { 58, Action::Redo }, { 58, Action::Undo } }));
	}
}

TEST(TableCellCommands, EachPropertyChangesOnlyItsOwnAttribute) {
	auto f = Fixture();
	f.fillTexts();
	const auto cell = f.table->item(1, 0);
	auto font = cell->font();
	font.setItalic(true);
	font.setPixelSize(18);
	cell->setFont(font);
	const auto before = cell->font();
	const auto scene = f.canvas.scene();
	// The type comes from the new value and has to fit the command's list: 3 gives int for the
	// letter spacing, 1.5 gives double for the row spacing. The old value may not narrow to it
	// inside the braces.
	const auto one = [&](auto value, auto old) {
		using Value = decltype(value);
		return QList<T::CellState<Value>>{ { cell, old, value } };
	};
	// Checks the property after the push and again after the undo, then compares the entire font,
	// so a command that disturbs another attribute fails too. Each run ends undone, so the next
	// one starts from the same cell.
	const auto run = [&](QUndoCommand *command, auto check) {
		f.stack()->push(command);
		check(true);
		f.stack()->undo();
		check(false);
		EXPECT_EQ(cell->font(), before);
	};
	run(new T::FontBold(f.table, one(true, false), false, scene, nullptr), [&](bool on) {
		EXPECT_EQ(cell->font().bold(), on);
		EXPECT_TRUE(cell->font().italic());
		EXPECT_EQ(cell->font().pixelSize(), 18);
	});
	// The cell starts out italic, so this change switches it off and the expectation is turned
	// round.
	run(new T::FontItalic(f.table, one(false, true), false, scene, nullptr), [&](bool on) {
		EXPECT_EQ(cell->font().italic(), !on);
	});
	run(new T::FontUnderline(f.table, one(true, false), false, scene, nullptr), [&](bool on) {
		EXPECT_EQ(cell->font().underline(), on);
	});
	run(new T::FontFamily(f.table, one(QString("Serif"), before.family()), false, scene, nullptr), [&](bool on) {
		EXPECT_EQ(cell->font().family(), on ? QString("Serif") : before.family());
	});
	run(new T::LetterSpacing(f.table, one(3, 0), false, scene, nullptr), [&](bool on) {
		EXPECT_EQ(cell->font().letterSpacing(), on ? 3. : before.letterSpacing());
	});
	// Line spacing and alignment are not part of QFont. The font comparison in run() can't notice
	// them, so their old values are read here and compared in the checks.
	const auto spacing = cellLineSpacing(cell);
	run(new T::RowSpacing(f.table, one(1.5, spacing), false, scene, nullptr), [&](bool on) {
		EXPECT_DOUBLE_EQ(cellLineSpacing(cell), on ? 1.5 : spacing);
	});
	const auto alignment = cell->textAlignment();
	run(new T::FontAlign(f.table, one(int(Qt::AlignRight | Qt::AlignVCenter), alignment), false, scene, nullptr), [&](bool on) {
		EXPECT_EQ(cell->textAlignment(), on ? int(Qt::AlignRight | Qt::AlignVCenter) : alignment);
	});
}

TEST(TableCellCommands, TheStoredLinesOfACellComeBackWithTheUndo) {
	auto f = Fixture();
	f.fillTexts();
	const auto cell = f.table->item(0, 1);
	// Set before the command is built, so that the command meets a cell with the flag on and has
	// something to give back.
	setJsonInitDrawState(cell, true);
	f.stack()->push(new T::FontBold(f.table, { { cell, false, true } }, false, f.canvas.scene(), nullptr));
	EXPECT_FALSE(jsonInitDrawState(cell));
	f.stack()->undo();
	EXPECT_TRUE(jsonInitDrawState(cell));
	f.stack()->redo();
	EXPECT_FALSE(jsonInitDrawState(cell));
}

TEST(TableCellCommands, NewCellsFollowAWholeTableAlignment) {
	auto f = Fixture();
	f.fillTexts();
	const auto right = int(Qt::AlignRight | Qt::AlignVCenter);
	const auto old = [](QTableWidgetItem *cell) { return cell->textAlignment(); };
	f.stack()->push(new T::FontAlign(f.table, f.states(right, old), true, f.canvas.scene(), nullptr));
	EXPECT_EQ(int(f.table->textAlignment()), right);
	// The table has rows 0 and 1, so the new row is looked up at index 2. Its alignment can only
	// come from the table, as its cells did not exist when the alignment was changed.
	f.stack()->push(new T::InsertRow(f.table, T::InsertRowState{ 2, 1, 40 }, f.canvas.scene(), nullptr));
	ASSERT_NE(f.table->item(2, 0), nullptr);
	EXPECT_EQ(f.table->item(2, 0)->textAlignment(), right);
}

TEST(TableSizeCommands, ATypedSizeLaysTheCellsOutAfreshAndUndoGivesTheirLinesBack) {
	auto f = Fixture();
	f.fillTexts();
	// Only this one cell gets the flag. After the undo it has to be on here and still off in cell
	// (0, 0), which shows that the flags return cell by cell.
	setJsonInitDrawState(f.table->item(1, 1), true);
	const auto before = f.table->contentRect();
	auto state = Command::ChangeSize::SizeState();
	state.item = f.table;
	state.oldSize = before.size();
	state.newSize = before.size() + QSizeF(40., 20.);
	f.stack()->push(new Command::ChangeTableSize(state, f.canvas.scene(), f.recorder()));
	EXPECT_EQ(f.table->contentRect().size(), state.newSize);
	EXPECT_FALSE(jsonInitDrawState(f.table->item(1, 1)));
	f.stack()->undo();
	EXPECT_EQ(f.table->contentRect().size(), before.size());
	EXPECT_TRUE(jsonInitDrawState(f.table->item(1, 1)));
	EXPECT_FALSE(jsonInitDrawState(f.table->item(0, 0)));
	EXPECT_EQ(f.calls, (Calls{ { 25, Action::Redo }, { 25, Action::Undo } }));

	// A shrink the table cannot follow keeps what the table took.
	state.newSize = QSizeF(1., before.height());
	// The undo above put the table back to before.size(), so the old size in the reused state is
	// still right.
	f.stack()->push(new Command::ChangeTableSize(state, f.canvas.scene(), nullptr));
	const auto reached = f.table->contentRect();
	EXPECT_GT(reached.width(), 1.);
	// The redo has to arrive at the rectangle the first push reached, not at the width of 1 that
	// was asked for.
	f.stack()->undo();
	f.stack()->redo();
	EXPECT_EQ(f.table->contentRect(), reached);

	// Anything but a table: nothing, not even the callback.
	auto plain = Command::ChangeSize::SizeState();
	plain.item = f.canvas.add(std::make_unique<PlainElement>(), QRectF(300., 300., 40., 20.));
	plain.newSize = QSizeF(60., 20.);
	f.calls.clear();
	// The push runs redo() at once, so a callback would already be in the log on the next line.
	f.stack()->push(new Command::ChangeTableSize(plain, f.canvas.scene(), f.recorder()));
	EXPECT_TRUE(f.calls.empty());
}

TEST(TableSizeCommands, ADragResizeClearsTheStoredLinesFromItsPush) {
	auto f = Fixture();
	f.fillTexts();
	setJsonInitDrawState(f.table->item(0, 0), true);
	auto info = Command::DragTableScale::ScaleInfo();
	info.item = f.table;
	info.oldRect = f.table->rect();
	info.newRect = info.oldRect.adjusted(0., 0., 60., 30.);
	// Has to come before setRect() and the push: the command is built after the resize and gets
	// the old flags only through this capture.
	info.cellInitDraw = Command::CaptureCellInitDraw(f.table);
	// As in a drag, the table has its new rectangle before the command exists. The first redo
	// therefore finds the geometry in place, and the flag check after the push is about the stored
	// lines alone.
	f.table->setRect(info.newRect, true);
	f.stack()->push(new Command::DragTableScale(info, f.canvas.scene(), f.recorder()));
	EXPECT_FALSE(jsonInitDrawState(f.table->item(0, 0)));
	f.stack()->undo();
	EXPECT_TRUE(jsonInitDrawState(f.table->item(0, 0)));
	EXPECT_EQ(f.table->rect(), info.oldRect);
	f.stack()->redo();
	EXPECT_EQ(f.table->rect(), info.newRect);
	EXPECT_EQ(f.calls, (Calls{ { 26, Action::Redo }, { 26, Action::Undo }, { 26, Action::Redo } }));
}

} // namespace
