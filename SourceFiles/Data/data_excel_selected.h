#pragma once

#include "core/graphics_type.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>
#include <set>
#include <vector>

namespace Data {

// What a label keeps of its spreadsheet: the sheet, the header flag, the
// rows and columns used and the elements each column feeds. Shared as
// std::shared_ptr; a holder that changes a shared one takes copy() first.
class DataExcelSelected {
public:
	struct ItemSelectedOrder {
		int column = 0;
		Core::GraphicsType type = Core::GraphicsType::Text;
		int codeType = 0;

		friend bool operator==(
			const ItemSelectedOrder &,
			const ItemSelectedOrder &) = default;
	};
	// One single-entry map per element a column feeds: kind to code type.
	using ColumnTypes = QList<QMap<Core::GraphicsType, int>>;

	[[nodiscard]] std::shared_ptr<DataExcelSelected> copy() const;

	void setRowSelected(int row);
	void setRowSelected(const std::set<int> &rows);
	[[nodiscard]] std::vector<int> rowSelected() const;

	void setColSelected(int column);
	void setColSelected(const std::vector<int> &columns);
	void removeColSelected(int column);
	void setColVisibled(int column);
	void setSessionNewColumns(const std::vector<int> &columns);

	// Replaces the kinds of a column inside the list; the list never grows.
	void updateColSelectedType(int column, const ColumnTypes &types);

	// The kinds per column as indented JSON: one array per column, one
	// object {"kind": "code type"} per element, {"#": "#"} for a column
	// that feeds nothing.
	[[nodiscard]] QString convertColsTypesListToJsonString() const;
	// Replaces the kinds per column by the JSON text's; text that is not a
	// JSON array changes nothing.
	void convertJsonStringToColsTypesList(const QString &text);

	bool firstRowAsHeader = true;
	int selectedSheet = 0;
	QString fileName;
	qint32 verticalArrangement = 0;
	std::set<int> selectedRows;
	std::set<int> selectedColumns;
	std::vector<int> columnOrder;
	std::set<int> visibleColumns;
	std::vector<int> sessionNewColumns;
	std::vector<ItemSelectedOrder> reAddedItems;
	std::vector<ItemSelectedOrder> itemOrder;
	QList<ColumnTypes> columnTypes;

};

} // namespace Data
