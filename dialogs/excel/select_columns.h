#pragma once

#include "dialogs/dialog_content.h"

#include <QtCore/QPointer>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace Ui {
class PushButton;
} // namespace Ui

namespace Dialog {

// "Table Column Config": which columns of a sheet the data table shows, as
// a grid of check boxes with a search field and a three-state Select All.
class SelectColumns final : public Content {
public:
	using Done = std::function<void(int sheet, std::vector<int> columns)>;

	SelectColumns(
		std::vector<QString> names,
		int sheet,
		std::vector<int> checked,
		Done done,
		QWidget *parent);

	[[nodiscard]] QLineEdit *searchField() const {
		return _search;
	}
	[[nodiscard]] QCheckBox *selectAll() const {
		return _selectAll;
	}
	[[nodiscard]] Ui::PushButton *confirmButton() const {
		return _confirm.data();
	}
	[[nodiscard]] QLabel *emptyText() const {
		return _empty;
	}
	// The boxes the search leaves shown, in column order.
	[[nodiscard]] std::vector<QCheckBox*> shownBoxes() const;
	[[nodiscard]] std::vector<int> checkedColumns() const;

	void filterColumns(const QString &text);

protected:
	void prepare() override;

private:
	void rebuildVisibleItems();
	void updateSelectAllState();
	void updateOkButtonState();

	std::vector<QString> _names;
	int _sheet = 0;
	std::vector<bool> _checked;
	std::vector<int> _visible;
	Done _done;
	QPointer<Ui::PushButton> _confirm;
	QLineEdit *_search = nullptr;
	QCheckBox *_selectAll = nullptr;
	QScrollArea *_scroll = nullptr;
	QWidget *_grid = nullptr;
	QLabel *_empty = nullptr;
	std::vector<QCheckBox*> _boxes;

};

} // namespace Dialog
