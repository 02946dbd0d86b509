// Reads .xls books from their records by our own code: BIFF8 books whole,
// BIFF5 books but for their sheet names and texts, which are in the book's
// code page and read through FreeXL. Opening reads the globals and the
// sheet names only; the cells of a sheet are read when it is asked for.
#include "Data/excel_book.h"
#include "Data/excel_xls_records.h"

#include <QtCore/QFile>
#include <QtCore/QtDebug>

#include <freexl.h>

#include <algorithm>

namespace Data::Excel::details {
namespace {

// Closes FreeXL's names-only handle.
struct InfoCloser {
	const void *&handle;
	~InfoCloser() {
		if (handle) {
			freexl_close(handle);
		}
	}
};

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
		return UnpackSerialDate(serial, _records.date1904());
	}

private:
	void log(const QString &text) const {
		qDebug().noquote() << QString("xls %1: %2").arg(_path, text);
	}
	// The texts of a sheet through FreeXL, opened fully on first use.
	bool readTexts(int index, std::vector<Cell> &cells);

	QString _path;
	XlsRecords _records;
	const void *_handle = nullptr;
	bool _handleFailed = false;
	std::vector<QString> _names;

};

bool XlsReader::load(const QString &path) {
	_path = path;
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		log("the file can't be read");
		return false;
	} else if (file.size() > kMaxBookBytes) {
		log(QString("the file passes the limit of %1 bytes").arg(kMaxBookBytes));
		return false;
	}
	// The records are checked before FreeXL may see the file: it trusts
	// sizes that a crafted book can set past its buffers.
	auto error = QString();
	auto stream = ReadBookStream(file.readAll(), error);
	file.close();
	if (!stream || !_records.parse(std::move(*stream), error)) {
		log(error);
		return false;
	}
	if (_records.biff8()) {
		_names = _records.sheetNames();
		return true;
	}
	const auto name = QFile::encodeName(path);
	auto info = (const void*)nullptr;
	const auto result = freexl_open_info(name.constData(), &info);
	const auto guard = InfoCloser{ info };
	if (result != FREEXL_OK) {
		log(QString("FreeXL can't open it (%1)").arg(result));
		return false;
	}
	auto count = 0U;
	if (freexl_get_info(info, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
		log("no sheet count");
		return false;
	} else if (int(count) != _records.sheetCount()) {
		log(QString("FreeXL counts %1 sheets, the records %2").arg(
			count).arg(_records.sheetCount()));
		return false;
	}
	for (auto i = 0U; i != count; ++i) {
		const char *text = nullptr;
		if (freexl_get_worksheet_name(info, (unsigned short)i, &text)
				!= FREEXL_OK) {
			text = nullptr;
		}
		_names.push_back(text ? QString::fromUtf8(text) : QString());
	}
	return true;
}

bool XlsReader::readTexts(int index, std::vector<Cell> &cells) {
	if (!_handle && !_handleFailed) {
		const auto name = QFile::encodeName(_path);
		const auto result = freexl_open(name.constData(), &_handle);
		if (result != FREEXL_OK) {
			log(QString("FreeXL can't open it (%1)").arg(result));
			if (_handle) {
				freexl_close(_handle);
				_handle = nullptr;
			}
			_handleFailed = true;
		}
	}
	if (!_handle) {
		return false;
	}
	if (freexl_select_active_worksheet(_handle, (unsigned short)index)
			!= FREEXL_OK) {
		log(QString("sheet %1 can't be selected").arg(index));
		return false;
	}
	auto rows = 0U;
	auto columns = (unsigned short)0;
	if (freexl_worksheet_dimensions(_handle, &rows, &columns) != FREEXL_OK) {
		log(QString("sheet %1 has no size").arg(index));
		return false;
	}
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
			// Everything but texts comes from the records.
			if (value.type == FREEXL_CELL_TEXT
				|| value.type == FREEXL_CELL_SST_TEXT) {
				cells.push_back(Cell{
					.row = int(row),
					.column = column,
					.type = CellType::Text,
					.text = QString::fromUtf8(value.value.text_value),
				});
			}
		}
	}
	return true;
}

std::optional<SheetCells> XlsReader::readSheet(int index) {
	if (index < 0 || index >= sheetCount()) {
		return std::nullopt;
	}
	auto error = QString();
	auto values = _records.sheetValues(index, error);
	if (!values) {
		log(QString("sheet %1: %2").arg(index).arg(error));
		return std::nullopt;
	}
	auto result = SheetCells();
	auto &cells = result.cells;
	cells = std::move(values->cells);
	if (values->texts && !readTexts(index, cells)) {
		return std::nullopt;
	}
	SortCells(cells);
	if (cells.empty()) {
		return result;
	}
	auto firstColumn = cells.front().column;
	auto lastColumn = cells.front().column;
	for (const auto &cell : cells) {
		firstColumn = std::min(firstColumn, cell.column);
		lastColumn = std::max(lastColumn, cell.column);
	}
	result.firstRow = cells.front().row;
	result.lastRow = cells.back().row + 1;
	result.firstColumn = firstColumn;
	result.lastColumn = lastColumn + 1;
	const auto range = std::int64_t(result.lastRow - result.firstRow)
		* std::int64_t(result.lastColumn - result.firstColumn);
	if (range > kMaxSheetCells) {
		log(QString(
			"sheet %1: the used range of %2 cells passes "
			"the limit of %3 cells"
		).arg(index).arg(range).arg(kMaxSheetCells));
		return std::nullopt;
	}
	return result;
}

} // namespace

std::unique_ptr<BookReader> CreateXlsReader() {
	return std::make_unique<XlsReader>();
}

} // namespace Data::Excel::details
