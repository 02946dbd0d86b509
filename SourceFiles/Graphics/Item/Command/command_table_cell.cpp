/*
 * Applies one property of table cells for the undo and redo commands, and reads the table's
 * default for that property. Each command passes its cell states and a small setter to one of two
 * shared helpers: SetFonts for attributes held in a QFont, SetCells for values set directly on the
 * item or through the table. The redo flag picks the new or the old value of each cell. For a
 * whole-table change the default for new cells moves too, and undo takes it from tableState(),
 * which has the type getTableState() returns.
 */
#include "Graphics/Item/Command/command_table_cell.h"

#include "Graphics/Item/item_table.h"

#include <QtWidgets/QTableWidgetItem>

namespace Graphics::Item::Command::Table {
namespace {

// Gives each listed cell (and, for the whole table, the default font) one
// font attribute, keeping the other attributes of each font.
template <typename T, typename Set>
void SetFonts(
		Element *table,
		const QList<CellState<T>> &states,
		bool wholeTable,
		bool redo,
		const T &tableState,
		Set &&set) {
	// A null table makes the whole command do nothing, even for states that still hold items.
	if (!table) {
		return;
	}
	// The empty check guards front(): with no states there is no new value to take, so the default
	// stays as it is in both directions. Example: cells of 12 and 20 pixels, a default of 14 and a
	// new size of 16 give 16 everywhere on redo; undo gives 12, 20 and 14 again.
	if (wholeTable && !states.isEmpty()) {
		auto font = table->defaultFont();
		set(font, redo ? states.front().newValue : tableState);
		table->setDefaultFont(font);
	}
	for (const auto &state : states) {
		if (const auto item = state.item) {
			// The font is a copy, so the change reaches the cell only through setFont below.
			auto font = item->font();
			set(font, redo ? state.newValue : state.oldValue);
			item->setFont(font);
		}
	}
}

} // namespace

void FontFamily::runUndo() {
	SetFonts(table(), states(), wholeTable(), false, tableState(), [](QFont &font, const QString &family) {
		font.setFamily(family);
	});
}

void FontFamily::runRedo() {
	SetFonts(table(), states(), wholeTable(), true, tableState(), [](QFont &font, const QString &family) {
		font.setFamily(family);
	});
}

QString FontFamily::getTableState() const {
	// The value for a null table is only a filler, since the helpers return before using it.
	return table() ? table()->defaultFont().family() : QString();
}

void FontSize::runUndo() {
	SetFonts(table(), states(), wholeTable(), false, tableState(), [](QFont &font, int size) {
		font.setPixelSize(size);
	});
}

void FontSize::runRedo() {
	SetFonts(table(), states(), wholeTable(), true, tableState(), [](QFont &font, int size) {
		font.setPixelSize(size);
	});
}

int FontSize::getTableState() const {
	return table() ? table()->defaultFont().pixelSize() : 0;
}

void FontItalic::runUndo() {
	SetFonts(table(), states(), wholeTable(), false, tableState(), [](QFont &font, bool on) {
		font.setItalic(on);
	});
}

void FontItalic::runRedo() {
	SetFonts(table(), states(), wholeTable(), true, tableState(), [](QFont &font, bool on) {
		font.setItalic(on);
	});
}

bool FontItalic::getTableState() const {
	// An oblique default counts as italic too.
	return table() && (table()->defaultFont().style() != QFont::StyleNormal);
}

void FontBold::runUndo() {
	SetFonts(table(), states(), wholeTable(), false, tableState(), [](QFont &font, bool on) {
		font.setBold(on);
	});
}

void FontBold::runRedo() {
	SetFonts(table(), states(), wholeTable(), true, tableState(), [](QFont &font, bool on) {
		font.setBold(on);
	});
}

bool FontBold::getTableState() const {
	return table() && table()->defaultFont().bold();
}

void FontUnderline::runUndo() {
	SetFonts(table(), states(), wholeTable(), false, tableState(), [](QFont &font, bool on) {
		font.setUnderline(on);
	});
}

void FontUnderline::runRedo() {
	SetFonts(table(), states(), wholeTable(), true, tableState(), [](QFont &font, bool on) {
		font.setUnderline(on);
	});
}

bool FontUnderline::getTableState() const {
	return table() && table()->defaultFont().underline();
}

void LetterSpacing::runUndo() {
	SetFonts(table(), states(), wholeTable(), false, tableState(), [](QFont &font, int spacing) {
		// AbsoluteSpacing makes the number extra pixels between letters, so 0 keeps the font's own
		// spacing; as a percentage it would scale the spacing instead.
		font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
	});
}

void LetterSpacing::runRedo() {
	SetFonts(table(), states(), wholeTable(), true, tableState(), [](QFont &font, int spacing) {
		font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
	});
}

int LetterSpacing::getTableState() const {
	return table() ? int(table()->defaultFont().letterSpacing()) : 0;
}

namespace {

// The counterpart of SetFonts for properties outside the font. The default is set by a callback of
// its own, because the table and its cells take the value through different calls.
template <typename T, typename Cell, typename Default>
void SetCells(
		Element *table,
		const QList<CellState<T>> &states,
		bool wholeTable,
		bool redo,
		const T &tableState,
		Cell &&cell,
		Default &&byDefault) {
	if (!table) {
		return;
	}
	if (wholeTable && !states.isEmpty()) {
		byDefault(redo ? states.front().newValue : tableState);
	}
	for (const auto &state : states) {
		if (state.item) {
			cell(state.item, redo ? state.newValue : state.oldValue);
		}
	}
}

} // namespace

void FontAlign::runUndo() {
	// May be null: SetCells returns before it runs either lambda, so neither needs a check of its
	// own.
	const auto element = table();
	SetCells(element, states(), wholeTable(), false, tableState(), [](QTableWidgetItem *item, int alignment) {
		// The item takes the flags as an int, while the table's default below needs them cast back
		// to Qt::Alignment.
		item->setTextAlignment(alignment);
	}, [&](int alignment) {
		element->setTextAlignment(Qt::Alignment(alignment));
	});
}

void FontAlign::runRedo() {
	const auto element = table();
	SetCells(element, states(), wholeTable(), true, tableState(), [](QTableWidgetItem *item, int alignment) {
		item->setTextAlignment(alignment);
	}, [&](int alignment) {
		element->setTextAlignment(Qt::Alignment(alignment));
	});
}

int FontAlign::getTableState() const {
	return table() ? int(table()->textAlignment()) : 0;
}

void RowSpacing::runUndo() {
	const auto element = table();
	SetCells(element, states(), wholeTable(), false, tableState(), [&](QTableWidgetItem *item, double spacing) {
		// Line spacing is set through the table rather than on the item, so this lambda captures
		// the element as well.
		element->setItemLineSpacing(item, spacing);
	}, [&](double spacing) {
		element->setRowSpacing(spacing);
	});
}

void RowSpacing::runRedo() {
	const auto element = table();
	SetCells(element, states(), wholeTable(), true, tableState(), [&](QTableWidgetItem *item, double spacing) {
		element->setItemLineSpacing(item, spacing);
	}, [&](double spacing) {
		element->setRowSpacing(spacing);
	});
}

double RowSpacing::getTableState() const {
	return table() ? table()->rowSpacing() : 0.;
}

} // namespace Graphics::Item::Command::Table
