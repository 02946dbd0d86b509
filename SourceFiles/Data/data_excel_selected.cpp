/*
 * Keeps the row and column choices made in a spreadsheet and converts the kinds each column feeds
 * to and from JSON. Chosen columns live twice, in a set for membership and in a list for the order
 * of choosing, so changes must go through the methods that update both. The kinds are a separate
 * list indexed by column, which adding or removing a chosen column leaves alone.
 */
#include "Data/data_excel_selected.h"

#include "util/json_util.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>

namespace Data {
namespace {

const auto kEmptyMarker = QStringLiteral("#");

// The writer below stores codes as strings, but plain numbers are read too: "8" and 8 both give 8.
// Other values and unreadable text give 0.
int CodeType(const QJsonValue &value) {
	if (value.isDouble()) {
		return int(value.toDouble());
	} else if (value.isString()) {
		return value.toString().toInt();
	}
	return 0;
}

} // namespace

std::shared_ptr<DataExcelSelected> DataExcelSelected::copy() const {
	return std::make_shared<DataExcelSelected>(*this);
}

void DataExcelSelected::setRowSelected(int row) {
	selectedRows.insert(row);
}

void DataExcelSelected::setRowSelected(const std::set<int> &rows) {
	selectedRows.insert(begin(rows), end(rows));
}

std::vector<int> DataExcelSelected::rowSelected() const {
	return { begin(selectedRows), end(selectedRows) };
}

void DataExcelSelected::setColSelected(int column) {
	// Only a column new to the set joins the order, so choosing 3, 1, 3 leaves the order 3, 1.
	if (selectedColumns.insert(column).second) {
		columnOrder.push_back(column);
	}
}

void DataExcelSelected::setColSelected(const std::vector<int> &columns) {
	for (const auto column : columns) {
		setColSelected(column);
	}
}

void DataExcelSelected::removeColSelected(int column) {
	selectedColumns.erase(column);
	columnOrder.erase(
		std::remove(begin(columnOrder), end(columnOrder), column),
		end(columnOrder));
}

void DataExcelSelected::setColVisibled(int column) {
	visibleColumns.insert(column);
}

void DataExcelSelected::setSessionNewColumns(const std::vector<int> &columns) {
	sessionNewColumns.clear();
	for (const auto column : columns) {
		// Repeats are dropped and the first places kept: 5, 2, 5 becomes 5, 2.
		if (std::find(
				begin(sessionNewColumns),
				end(sessionNewColumns),
				column) == end(sessionNewColumns)) {
			sessionNewColumns.push_back(column);
		}
	}
}

void DataExcelSelected::updateColSelectedType(
		int column,
		const ColumnTypes &types) {
	if (column >= 0 && column < columnTypes.size()) {
		columnTypes[column] = types;
	}
}

QString DataExcelSelected::convertColsTypesListToJsonString() const {
	auto columns = QJsonArray();
	for (const auto &types : columnTypes) {
		auto elements = QJsonArray();
		for (const auto &map : types) {
			if (map.isEmpty()) {
				// An element of no kind is no element: the column is
				// written as one that feeds nothing, as it reads back.
				continue;
			}
			auto object = QJsonObject();
			for (auto i = map.begin(); i != map.end(); ++i) {
				// Both the kind and the code become strings, so kind 1 with code 8 is written as
				// {"1": "8"}.
				object.insert(
					QString::number(int(i.key())),
					QString::number(i.value()));
			}
			elements.push_back(object);
		}
		if (elements.isEmpty()) {
			elements.push_back(QJsonObject{ { kEmptyMarker, kEmptyMarker } });
		}
		columns.push_back(elements);
	}
	return QString::fromUtf8(
		QJsonDocument(columns).toJson(QJsonDocument::Indented));
}

void DataExcelSelected::convertJsonStringToColsTypesList(const QString &text) {
	auto error = QJsonParseError();
	const auto document = Util::JsonUtil::readDocument(text.toUtf8(), &error);
	// Checked before the old kinds are cleared, so bad text leaves them intact.
	if (error.error != QJsonParseError::NoError || !document.isArray()) {
		return;
	}
	columnTypes.clear();
	for (const auto &column : document.array()) {
		if (!column.isArray()) {
			continue;
		}
		auto types = ColumnTypes();
		for (const auto &element : column.toArray()) {
			if (!element.isObject()) {
				continue;
			}
			const auto object = element.toObject();
			auto map = QMap<Core::GraphicsType, int>();
			for (auto i = object.begin(); i != object.end(); ++i) {
				// Object keys iterate in sorted order and "#" sorts before digits, so the loop
				// stops before any numeric key is taken.
				if (i.key() == kEmptyMarker) {
					break;
				}
				map.insert(Core::GraphicsType(i.key().toInt()), CodeType(i.value()));
			}
			// The marker of a column that feeds nothing (and an empty
			// object, which older files wrote for it) adds no element.
			if (!map.isEmpty()) {
				types.push_back(map);
			}
		}
		// Added even when empty, so that a column feeding nothing keeps its place and later
		// columns keep their index.
		columnTypes.push_back(types);
	}
}

} // namespace Data
