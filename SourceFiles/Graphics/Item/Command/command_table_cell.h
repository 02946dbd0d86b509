#pragma once

#include "Graphics/Item/Command/command_table.h"

namespace Graphics::Item::Command::Table {

// One property of some cells of a table; a whole-table change also makes
// the new value the table's default for new cells, and undo gives the
// default back as it was before the first redo.
template <typename T, int kId>
class CellProperty : public CellBase<T> {
public:
	CellProperty(
		Element *table,
		const QList<CellState<T>> &states,
		bool wholeTable,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback)
	: CellBase<T>(
		Command::Text(kId),
		table,
		states,
		wholeTable,
		scene,
		std::move(callback)) {
	}

	[[nodiscard]] int id() const override {
		return kId;
	}

};

// The font family of cells (id 57).
class FontFamily final : public CellProperty<QString, Id::TableFontFamily> {
public:
	using CellProperty::CellProperty;

protected:
	void runUndo() override;
	void runRedo() override;
	[[nodiscard]] QString getTableState() const override;
};

// The font pixel size of cells (id 58).
class FontSize final : public CellProperty<int, Id::TableFontSize> {
public:
	using CellProperty::CellProperty;

protected:
	void runUndo() override;
	void runRedo() override;
	[[nodiscard]] int getTableState() const override;
};

// Italic (id 59), bold (id 60) and underline (id 61) of cells.
class FontItalic final : public CellProperty<bool, Id::TableFontItalic> {
public:
	using CellProperty::CellProperty;

protected:
	void runUndo() override;
	void runRedo() override;
	[[nodiscard]] bool getTableState() const override;
};

class FontBold final : public CellProperty<bool, Id::TableFontBold> {
public:
	using CellProperty::CellProperty;

protected:
	void runUndo() override;
	void runRedo() override;
	[[nodiscard]] bool getTableState() const override;
};

class FontUnderline final : public CellProperty<bool, Id::TableFontUnderline> {
public:
	using CellProperty::CellProperty;

protected:
	void runUndo() override;
	void runRedo() override;
	[[nodiscard]] bool getTableState() const override;
};

// The text alignment of cells (id 62), Qt::Alignment flags as an int.
class FontAlign final : public CellProperty<int, Id::TableFontAlign> {
public:
	using CellProperty::CellProperty;

protected:
	void runUndo() override;
	void runRedo() override;
	[[nodiscard]] int getTableState() const override;
};

// The absolute letter spacing of cells (id 63).
class LetterSpacing final : public CellProperty<int, Id::TableLetterSpacing> {
public:
	using CellProperty::CellProperty;

protected:
	void runUndo() override;
	void runRedo() override;
	[[nodiscard]] int getTableState() const override;
};

// The line spacing of cells (id 64).
class RowSpacing final : public CellProperty<double, Id::TableRowSpacing> {
public:
	using CellProperty::CellProperty;

protected:
	void runUndo() override;
	void runRedo() override;
	[[nodiscard]] double getTableState() const override;
};

} // namespace Graphics::Item::Command::Table
