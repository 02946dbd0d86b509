#pragma once

#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>

#include <memory>

namespace Dialog {

// The item delegate that knows which row is under the pointer.
class TableHoverRowDelegate : public QStyledItemDelegate {
public:
	using QStyledItemDelegate::QStyledItemDelegate;

	[[nodiscard]] int hoveredRow() const {
		return _hoveredRow;
	}
	void setHoveredRow(int row) {
		_hoveredRow = row;
	}

private:
	int _hoveredRow = -1;

};

// A table that highlights the row under the pointer.
class HoverEventTableWidget : public QTableWidget {
public:
	explicit HoverEventTableWidget(QWidget *parent = nullptr);
	~HoverEventTableWidget();

	// A row outside the table clears the hover.
	void setTableHoverRow(int row);
	[[nodiscard]] int tableHoverRow() const {
		return _delegate->hoveredRow();
	}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	[[nodiscard]] int rowAtCursor() const;
	void updateRow(int row);

	std::unique_ptr<TableHoverRowDelegate> _delegate;

};

} // namespace Dialog
