// Reads .xls books, BIFF5 and BIFF8, from their records by our own code.
// Opening reads the globals and the sheet names only; the cells of a sheet
// are read when it is asked for.
#include "Data/excel_book.h"
#include "Data/excel_xls_records.h"

#include <QtCore/QFile>
#include <QtCore/QtDebug>

#include <algorithm>
#include <map>

namespace Data::Excel::details {
namespace {

class XlsReader final : public BookReader {
public:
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

	QString _path;
	BookBudget _budget;
	XlsRecords _records;
	std::vector<QString> _names;

};

bool XlsReader::load(const QString &path) {
	_path = path;
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		log("the file can't be read");
		return false;
	} else if (file.size() >= kMaxFileBytes) {
		log(QString("the file of %1 bytes is not below the limit of %2 bytes"
			).arg(file.size()).arg(kMaxFileBytes));
		return false;
	}
	// The book is read once: the sheets are read later from this copy,
	// never from the file, which may have changed since.
	auto error = QString();
	auto stream = ReadBookStream(file.readAll(), error);
	file.close();
	if (!stream || !_records.parse(std::move(*stream), _budget, error)) {
		log(error);
		return false;
	}
	// A stream read as two sheets would be read and kept twice.
	const auto &offsets = _records.sheetOffsets();
	auto seen = std::map<quint32, int>();
	for (auto i = 0; i != int(offsets.size()); ++i) {
		const auto [j, fresh] = seen.emplace(offsets[i], i);
		if (!fresh) {
			log(QString("sheets %1 and %2 start at the same record"
				).arg(j->second + 1).arg(i + 1));
			return false;
		}
	}
	_names = _records.sheetNames();
	return true;
}

std::optional<SheetCells> XlsReader::readSheet(int index) {
	if (index < 0 || index >= sheetCount()) {
		return std::nullopt;
	}
	auto error = QString();
	auto cells = _records.sheetCells(index, _budget, error);
	if (!cells) {
		log(QString("sheet %1: %2").arg(index).arg(error));
		return std::nullopt;
	}
	auto result = SheetCells();
	result.cells = std::move(*cells);
	auto &all = result.cells;
	SortCells(all);
	if (all.empty()) {
		return result;
	}
	auto firstColumn = all.front().column;
	auto lastColumn = all.front().column;
	for (const auto &cell : all) {
		firstColumn = std::min(firstColumn, cell.column);
		lastColumn = std::max(lastColumn, cell.column);
	}
	result.firstRow = all.front().row;
	result.lastRow = all.back().row + 1;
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
