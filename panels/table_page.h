#pragma once

#include "panels/page.h"
#include "ui/object_ptr.h"

#include <QtCore/QPointer>

class QTableWidgetItem;

namespace Graphics::Item {
class Table;
} // namespace Graphics::Item

namespace Ui {
class Label;
class ScrollArea;
class TextEdit;
} // namespace Ui

namespace RightBar {

class FontProperty;
class NumberWidget;
class TextProperty;

// A cell of a table by its position.
struct TableCell {
	int row = 0;
	int column = 0;

	friend bool operator==(const TableCell&, const TableCell&) = default;
};

// The cells an edit of a table works on: the selected ones, or with none
// selected every cell item row by row (positions under a merged span have
// none).
[[nodiscard]] QList<QTableWidgetItem*> TableWorkingSet(
	const Graphics::Item::Table *table,
	const QList<TableCell> &selected);

// The alignment value a button writes: 1 left, 132 centre, 2 right,
// 8 justify; and which of the four buttons a value checks.
enum class TableAlign {
	Left = 1,
	Right = 2,
	Justify = 8,
	Center = 132,
};
struct TableAlignButtons {
	bool left = false;
	bool center = false;
	bool right = false;
	bool justify = false;

	friend bool operator==(
		const TableAlignButtons&,
		const TableAlignButtons&) = default;
};
[[nodiscard]] TableAlignButtons TableAlignButtonsOf(int alignment);

// The table page (page type 11): rows and columns, the selected cell's
// text and the text block, all on the first selected table.
class Table : public Page {
public:
	explicit Table(QWidget *parent);
	~Table();

	void bind(QList<QGraphicsItem*> items) override;
	[[nodiscard]] int type() const override;
	void onSelectChanged(bool selected) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;

	class Inner;
	[[nodiscard]] Inner *inner() const;

protected:
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	object_ptr<Ui::ScrollArea> _scroll;
	QPointer<Inner> _inner;

};

class Table::Inner : public Ui::RpWidget {
public:
	Inner(QWidget *parent, Table *page);
	~Inner();

	void bind(QList<Graphics::Item::Table*> tables);
	void onSelectChanged(bool selected);
	void onUndoCommand(int id, Graphics::Item::Command::Action action);

	[[nodiscard]] Graphics::Item::Table *currentTable() const;
	[[nodiscard]] QTableWidgetItem *currentSelectedCell() const;
	void updateCellData(Graphics::Item::Table *table, QTableWidgetItem *cell);
	void updateTableData(Graphics::Item::Table *table);
	void initFontProperty();
	void setItalic(bool checked);
	void setBold(bool checked);
	void setUnderline(bool checked);
	void showContent(bool shown);

	[[nodiscard]] NumberWidget *rowsCounter() const;
	[[nodiscard]] NumberWidget *columnsCounter() const;
	[[nodiscard]] Ui::TextEdit *contentBox() const;
	[[nodiscard]] TextProperty *property() const;
	[[nodiscard]] QList<QTableWidgetItem*> selectedCells() const;
	[[nodiscard]] QList<QTableWidgetItem*> workingSet() const;
	[[nodiscard]] const QList<QString> &savedFamilies() const {
		return _savedFamilies;
	}

protected:
	int resizeGetHeight(int newWidth) override;

private:
	[[nodiscard]] PropertyChange *change() const;
	[[nodiscard]] bool wholeTable() const;
	void setSelection(const QList<QTableWidgetItem*> &cells);
	void saveFamilies();
	void selectionChanged(const QList<QTableWidgetItem*> &cells);
	void rowsChanged(int n);
	void columnsChanged(int n);
	void contentFocusIn();
	void contentChanged(const QString &text);
	void contentFocusOut();
	void familyHighlighted(const QString &family);
	void familyPreviewEnded();
	void familyChosen(const QString &family);
	void sizeChanged(const QString &text);
	void styleClicked(int which);
	void alignClicked(TableAlign value);
	void letterSpacingChanged(const QString &text);
	void lineSpacingChanged(const QString &text);
	void addEvent(
		const QString &key,
		const QString &value,
		const QString &type = QString());
	void showAlignment(int alignment);
	void showFamily(const QString &family);
	void showSize(int size);

	QList<QPointer<Graphics::Item::Table>> _tables;
	object_ptr<Ui::Label> _rowsCaption;
	object_ptr<NumberWidget> _rows;
	object_ptr<Ui::Label> _columnsCaption;
	object_ptr<NumberWidget> _columns;
	object_ptr<Ui::Label> _contentCaption;
	object_ptr<Ui::TextEdit> _content;
	object_ptr<TextProperty> _property;
	QPointer<FontProperty> _fontPopup;
	QList<QString> _savedFamilies;
	QString _savedContent;
	// The selected cells by (row, column): resolved when used, so a cell
	// deleted meanwhile is never touched.
	QList<TableCell> _selected;
	rpl::lifetime _bindLifetime;
	Table *_page = nullptr;

};

} // namespace RightBar
