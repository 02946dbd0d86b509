// Reads .xls books (BIFF) through FreeXL. FreeXL gives dates as texts; they
// are parsed back into their parts and carried as serial dates, so that
// both kinds of book split dates the same way.
#include "Data/excel_book.h"

#include <QtCore/QFile>
#include <QtCore/QtDebug>

#include <freexl.h>

#include <algorithm>

namespace Data::Excel::details {
namespace {

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS".
std::optional<DateParts> ParseDateText(QStringView text) {
	auto parts = DateParts();
	auto date = text;
	auto time = QStringView();
	if (text.size() == 8 && text[2] == u':') {
		date = QStringView();
		time = text;
	} else if (text.size() > 10) {
		date = text.left(10);
		time = text.mid(11);
	}
	const auto number = [](QStringView digits, int &out) {
		auto ok = false;
		out = digits.toString().toInt(&ok);
		return ok;
	};
	if (!date.isEmpty()) {
		if (date.size() != 10 || date[4] != u'-' || date[7] != u'-'
			|| !number(date.left(4), parts.year)
			|| !number(date.mid(5, 2), parts.month)
			|| !number(date.mid(8, 2), parts.day)) {
			return std::nullopt;
		}
	}
	if (!time.isEmpty()) {
		if (time.size() != 8 || time[2] != u':' || time[5] != u':'
			|| !number(time.left(2), parts.hour)
			|| !number(time.mid(3, 2), parts.minute)
			|| !number(time.mid(6, 2), parts.second)) {
			return std::nullopt;
		}
	}
	return parts;
}

class XlsReader final : public BookReader {
public:
	~XlsReader() {
		if (_handle) {
			freexl_close(_handle);
		}
	}

	bool load(const QString &path) override;
	int sheetCount() const override {
		return int(_names.size());
	}
	QString sheetName(int index) const override {
		return (index >= 0 && index < sheetCount()) ? _names[index] : QString();
	}
	std::optional<SheetCells> readSheet(int index) override;
	std::optional<DateParts> dateUnpack(double serial) const override {
		return UnpackSerialDate(serial, false);
	}

private:
	QString _path;
	const void *_handle = nullptr;
	std::vector<QString> _names;

};

bool XlsReader::load(const QString &path) {
	_path = path;
	const auto name = QFile::encodeName(path);
	const auto result = freexl_open(name.constData(), &_handle);
	if (result != FREEXL_OK) {
		qDebug().noquote() << QString("xls %1: FreeXL can't open it (%2)").arg(
			path).arg(result);
		if (_handle) {
			freexl_close(_handle);
			_handle = nullptr;
		}
		return false;
	}
	auto count = 0U;
	if (freexl_get_info(_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
		qDebug().noquote() << QString("xls %1: no sheet count").arg(path);
		return false;
	}
	for (auto i = 0U; i != count && i <= 0xFFFF; ++i) {
		const char *text = nullptr;
		if (freexl_get_worksheet_name(_handle, (unsigned short)i, &text)
				!= FREEXL_OK) {
			text = nullptr;
		}
		_names.push_back(text ? QString::fromUtf8(text) : QString());
	}
	return true;
}

std::optional<SheetCells> XlsReader::readSheet(int index) {
	if (!_handle || index < 0 || index >= sheetCount()) {
		return std::nullopt;
	}
	if (freexl_select_active_worksheet(_handle, (unsigned short)index)
			!= FREEXL_OK) {
		qDebug().noquote() << QString("xls %1: sheet %2 can't be selected").arg(
			_path).arg(index);
		return std::nullopt;
	}
	auto rows = 0U;
	auto columns = (unsigned short)0;
	if (freexl_worksheet_dimensions(_handle, &rows, &columns) != FREEXL_OK) {
		qDebug().noquote() << QString("xls %1: sheet %2 has no size").arg(
			_path).arg(index);
		return std::nullopt;
	}
	auto result = SheetCells();
	auto &cells = result.cells;
	auto firstColumn = int(columns);
	auto lastColumn = -1;
	for (auto row = 0U; row < rows; ++row) {
		for (auto column = 0; column < int(columns); ++column) {
			auto value = FreeXL_CellValue();
			if (freexl_get_cell_value(
					_handle,
					row,
					(unsigned short)column,
					&value) != FREEXL_OK) {
				continue;
			}
			auto cell = Cell{ .row = int(row), .column = column };
			switch (value.type) {
			case FREEXL_CELL_INT:
				cell.number = value.value.int_value;
				break;
			case FREEXL_CELL_DOUBLE:
				cell.number = value.value.double_value;
				break;
			case FREEXL_CELL_TEXT:
			case FREEXL_CELL_SST_TEXT:
				cell.type = CellType::Text;
				cell.text = QString::fromUtf8(value.value.text_value);
				break;
			case FREEXL_CELL_DATE:
			case FREEXL_CELL_DATETIME:
			case FREEXL_CELL_TIME: {
				const auto text = QString::fromLatin1(value.value.text_value);
				const auto parts = ParseDateText(text);
				const auto serial = parts
					? SerialDate(*parts, false)
					: std::nullopt;
				if (!serial) {
					continue;
				}
				cell.date = true;
				cell.number = *serial;
			} break;
			default:
				continue;
			}
			firstColumn = std::min(firstColumn, column);
			lastColumn = std::max(lastColumn, column);
			cells.push_back(std::move(cell));
		}
	}
	if (cells.empty()) {
		return result;
	}
	result.firstRow = cells.front().row;
	result.lastRow = cells.back().row + 1;
	result.firstColumn = firstColumn;
	result.lastColumn = lastColumn + 1;
	const auto range = std::int64_t(result.lastRow - result.firstRow)
		* std::int64_t(result.lastColumn - result.firstColumn);
	if (range > kMaxSheetCells) {
		qDebug().noquote() << QString(
			"xls %1: sheet %2: the used range of %3 cells passes "
			"the limit of %4 cells"
		).arg(_path).arg(index).arg(range).arg(kMaxSheetCells);
		return std::nullopt;
	}
	return result;
}

} // namespace

std::unique_ptr<BookReader> CreateXlsReader() {
	return std::make_unique<XlsReader>();
}

} // namespace Data::Excel::details
