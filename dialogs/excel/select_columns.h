/*
 * Declares the dialog that picks the shown columns of a sheet; the result leaves through the Done
 * callback after OK, and cancelling does not call it.
 */
#pragma once

#include "dialogs/dialog_content.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QPointer>

#include <functional>
#include <vector>

class QCheckBox;

namespace Ui {
class CheckBox;
class IconButton;
class Label;
class ScrollArea;
class SearchLineEdit;
} // namespace Ui

namespace Dialog {

// Defined in the source file. Here it is used through a pointer only, which is why grid() and the
// other getters that need the full type are defined there.
class ColumnsGridWidget;

// "Table Column Config": which columns of a sheet the data table shows, as
// a wrapping grid of check boxes with a search field and a three-state
// Select All.
class SelectColumns final : public Content {
public:
	using Done = std::function<void(int sheet, std::vector<int> columns)>;

	// Indexes in checked that lie outside names are ignored. sheet is not looked at, just handed
	// back to done.
	SelectColumns(
		std::vector<QString> names,
		int sheet,
		std::vector<int> checked,
		Done done,
		QWidget *parent);
	~SelectColumns();

	[[nodiscard]] Ui::SearchLineEdit *searchField() const {
		return _search;
	}
	[[nodiscard]] QCheckBox *selectAll() const {
		return _selectAll;
	}
	[[nodiscard]] Ui::PushButton *confirmButton() const {
		return _confirm.data();
	}
	[[nodiscard]] Ui::ScrollArea *scrollArea() const {
		return _scroll;
	}
	[[nodiscard]] QWidget *grid() const;
	[[nodiscard]] Ui::Label *emptyText() const;
	[[nodiscard]] Ui::IconButton *emptyIcon() const;
	// The boxes the search leaves shown, in column order.
	[[nodiscard]] std::vector<Ui::CheckBox*> shownBoxes() const;
	// Rising indexes, with the ticked columns the search hides included; empty before prepare().
	[[nodiscard]] std::vector<int> checkedColumns() const;

	// Does nothing before prepare(). It filters the grid but does not write the text into the
	// search field.
	void filterColumns(const QString &text);

	[[nodiscard]] int currentColumnAreaWidth() const;

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void updateTopRowLayout();
	void updateSelectAllState();
	void updateOkButtonState();
	void updateScrollAreaLayout();
	void updateContentSize(int areaHeight);

	std::vector<QString> _names;
	int _sheet = 0;
	std::vector<int> _initial;
	Done _done;
	// Guarded, because addButton() is given the button in an owning pointer.
	QPointer<Ui::PushButton> _confirm;
	Ui::PushButton *_cancel = nullptr;
	Ui::SearchLineEdit *_search = nullptr;
	Ui::ScrollArea *_scroll = nullptr;
	QCheckBox *_selectAll = nullptr;
	QPointer<ColumnsGridWidget> _grid;
	// No real size equals this, so the first updateContentSize() goes through to setSize().
	QSize _lastSize = QSize(-1, -1);

	// Filled in prepare() and empty until then, so code that may run earlier tests them first.
	std::function<std::vector<int>()> _checkedColumns;
	std::function<int()> _checkedCount;
	std::function<int()> _visibleCheckedCount;
	std::function<int()> _visibleCount;
	std::function<void(bool)> _setVisibleChecked;
	std::function<void(const QString&)> _filterColumns;

};

} // namespace Dialog
