// Reads .xls books from their records by our own code: BIFF8 books whole,
// BIFF5 books but for their sheet names and texts, which are in the book's
// code page and read through FreeXL. Opening reads the globals and the
// sheet names only; the cells of a sheet are read when it is asked for.
#include "Data/excel_book.h"
#include "Data/excel_xls_records.h"

#include <QtCore/QFile>
#include <QtCore/QtDebug>

#include <freexl.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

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

// A private copy of the checked book for FreeXL, which reads a file by
// its path: the book alone in a compound file of our own plain layout,
// written to an anonymous file in memory that no other process sees by
// name and that nothing can change once written. It is gone when the
// copy's descriptor and FreeXL's are closed, or with the process.
class FreeXlCopy final {
public:
	FreeXlCopy(const QByteArray &book, const QString &name) {
		const auto bytes = PlainCompoundFile(book, name);
		_fd = memfd_create("korvid-xls", MFD_CLOEXEC | MFD_ALLOW_SEALING);
		if (_fd < 0) {
			return;
		}
		auto written = qsizetype(0);
		while (written < bytes.size()) {
			const auto result = ::write(
				_fd,
				bytes.constData() + written,
				std::size_t(bytes.size() - written));
			if (result < 0 && errno == EINTR) {
				continue;
			} else if (result <= 0) {
				close();
				return;
			}
			written += result;
		}
		if (fcntl(_fd, F_ADD_SEALS,
				F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
			close();
		}
	}
	FreeXlCopy(const FreeXlCopy &) = delete;
	FreeXlCopy &operator=(const FreeXlCopy &) = delete;
	~FreeXlCopy() {
		close();
	}

	// Empty when the copy couldn't be written.
	[[nodiscard]] QByteArray path() const {
		return (_fd >= 0)
			? QByteArray("/proc/self/fd/") + QByteArray::number(_fd)
			: QByteArray();
	}

private:
	void close() {
		if (_fd >= 0) {
			::close(_fd);
			_fd = -1;
		}
	}

	int _fd = -1;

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
	// FreeXL's handle on a private copy of the checked book, which is kept
	// for as long as the handle is open.
	int openFreeXl(
		const void **handle,
		std::unique_ptr<FreeXlCopy> &copy,
		bool namesOnly) const;

	QString _path;
	XlsRecords _records;
	std::unique_ptr<FreeXlCopy> _copy;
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
	// The records are checked before FreeXL may see the book: it trusts
	// sizes that a crafted book can set past its buffers. FreeXL is given
	// only a copy of the checked book, never the file: its compound-file
	// rules are its own and find other books in a crafted one.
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
	auto copy = std::unique_ptr<FreeXlCopy>();
	auto info = (const void*)nullptr;
	const auto result = openFreeXl(&info, copy, true);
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

int XlsReader::openFreeXl(
		const void **handle,
		std::unique_ptr<FreeXlCopy> &copy,
		bool namesOnly) const {
	// The book checked when the file was opened, never the file again:
	// it may have changed since.
	copy = std::make_unique<FreeXlCopy>(
		_records.stream(),
		_records.biff8() ? QStringLiteral("Workbook") : QStringLiteral("Book"));
	const auto path = copy->path();
	if (path.isEmpty()) {
		log("no private copy of the book could be written for FreeXL");
		return FREEXL_FILE_NOT_FOUND;
	}
	return namesOnly
		? freexl_open_info(path.constData(), handle)
		: freexl_open(path.constData(), handle);
}

bool XlsReader::readTexts(int index, std::vector<Cell> &cells) {
	if (!_handle && !_handleFailed) {
		const auto result = openFreeXl(&_handle, _copy, false);
		if (result != FREEXL_OK) {
			log(QString("FreeXL can't open it (%1)").arg(result));
			if (_handle) {
				freexl_close(_handle);
				_handle = nullptr;
			}
			_copy = nullptr;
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
