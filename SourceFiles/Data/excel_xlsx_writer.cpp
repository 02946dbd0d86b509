// Writes .xlsx books of text cells through libxlsxwriter, into a temporary
// file beside the target that replaces it only once it is complete.
#include "Data/excel_book.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>
#include <QtCore/QtDebug>

#include <xlsxwriter.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Data::Excel::details {
namespace {

bool SyncFile(const QString &path) {
	const auto name = QFile::encodeName(path);
	const auto fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		return false;
	}
	const auto result = (::fsync(fd) == 0);
	::close(fd);
	return result;
}

class XlsxWriter final : public BookWriter {
public:
	explicit XlsxWriter(const QString &path);
	~XlsxWriter();

	bool addSheet(const QString &name) override;
	bool writeStr(int row, int column, const QString &text) override;
	bool save() override;

private:
	QString _path;
	QString _temporary;
	lxw_workbook *_workbook = nullptr;
	lxw_worksheet *_sheet = nullptr;
	lxw_format *_format = nullptr;

};

XlsxWriter::XlsxWriter(const QString &path) : _path(path) {
	const auto info = QFileInfo(path);
	auto file = QTemporaryFile(
		info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
	file.setAutoRemove(false);
	if (file.open()) {
		_temporary = file.fileName();
		file.close();
		// The new file keeps the permissions of the one it replaces.
		QFile::setPermissions(_temporary, info.exists()
			? info.permissions()
			: (QFile::ReadOwner
				| QFile::WriteOwner
				| QFile::ReadGroup
				| QFile::ReadOther));
	}
	const auto name = QFile::encodeName(_temporary.isEmpty()
		? path
		: _temporary);
	_workbook = workbook_new(name.constData());
}

XlsxWriter::~XlsxWriter() {
	if (_workbook) {
		lxw_workbook_free(_workbook);
	}
	if (!_temporary.isEmpty()) {
		QFile::remove(_temporary);
	}
}

bool XlsxWriter::addSheet(const QString &name) {
	if (!_workbook) {
		return false;
	}
	const auto utf8 = name.toUtf8();
	if (workbook_validate_sheet_name(_workbook, utf8.constData())
			!= LXW_NO_ERROR) {
		return false;
	}
	_sheet = workbook_add_worksheet(_workbook, utf8.constData());
	if (!_sheet) {
		return false;
	}
	_format = workbook_add_format(_workbook);
	if (!_format) {
		return false;
	}
	format_set_font_color(_format, LXW_COLOR_BLACK);
	format_set_align(_format, LXW_ALIGN_CENTER);
	return true;
}

bool XlsxWriter::writeStr(int row, int column, const QString &text) {
	if (!_sheet || row < 0 || column < 0) {
		return false;
	}
	const auto utf8 = text.toUtf8();
	return worksheet_write_string(
		_sheet,
		lxw_row_t(row),
		lxw_col_t(column),
		utf8.constData(),
		_format) == LXW_NO_ERROR;
}

bool XlsxWriter::save() {
	if (!_workbook) {
		return false;
	}
	const auto workbook = std::exchange(_workbook, nullptr);
	if (_temporary.isEmpty()) {
		// No temporary file could be made beside the target.
		lxw_workbook_free(workbook);
		return false;
	}
	const auto error = workbook_close(workbook);
	if (error != LXW_NO_ERROR) {
		qDebug().noquote() << QString("xlsx %1: %2").arg(
			_path,
			QString::fromUtf8(lxw_strerror(error)));
		return false;
	}
	if (!SyncFile(_temporary)) {
		return false;
	}
	const auto from = QFile::encodeName(_temporary);
	const auto to = QFile::encodeName(_path);
	if (std::rename(from.constData(), to.constData()) != 0) {
		return false;
	}
	_temporary = QString();
	return true;
}

} // namespace

std::unique_ptr<BookWriter> CreateXlsxWriter(const QString &path) {
	return std::make_unique<XlsxWriter>(path);
}

} // namespace Data::Excel::details
