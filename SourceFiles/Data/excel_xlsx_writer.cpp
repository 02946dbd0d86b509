// Writes .xlsx books of text cells through libxlsxwriter, into a temporary
// file beside the target that replaces it only once it is complete.
#include "Data/excel_book.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>
#include <QtCore/QtDebug>

#include <xlsxwriter.h>

#include <algorithm>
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

bool IsHex(QChar ch) {
	return (ch >= u'0' && ch <= u'9')
		|| (ch >= u'a' && ch <= u'f')
		|| (ch >= u'A' && ch <= u'F');
}

// Characters that XML text can't hold: controls but tab and line feed
// (a carriage return would read back as a line feed) and the two
// non-characters at the end of the basic plane.
bool NeedsEscape(char16_t ch) {
	return (ch < 0x20 && ch != u'\t' && ch != u'\n')
		|| ch == 0xFFFE
		|| ch == 0xFFFF;
}

// Whether a text holds only what a cell or a sheet name can keep: no NUL
// (the format has no way to keep it) and no half of a surrogate pair.
bool Storable(const QString &text) {
	const auto size = text.size();
	for (auto i = 0; i != size; ++i) {
		const auto ch = text[i];
		if (ch.unicode() == 0 || ch.isLowSurrogate()) {
			return false;
		} else if (ch.isHighSurrogate()) {
			if (i + 1 == size || !text[i + 1].isLowSurrogate()) {
				return false;
			}
			++i;
		}
	}
	return true;
}

// Escapes a cell text the way readers unescape it: a character XML can't
// hold as "_xHHHH_", and the underscore of a text that reads as such an
// escape as "_x005F_".
QString EscapeCellText(const QString &text) {
	auto result = QString();
	result.reserve(text.size());
	const auto size = text.size();
	for (auto i = 0; i != size; ++i) {
		const auto ch = text[i];
		if (NeedsEscape(ch.unicode())) {
			result += QLatin1String("_x")
				+ QString::number(ch.unicode(), 16).rightJustified(4, '0').toUpper()
				+ QLatin1Char('_');
		} else if (ch == u'_'
				&& i + 6 < size
				&& text[i + 1] == u'x'
				&& IsHex(text[i + 2])
				&& IsHex(text[i + 3])
				&& IsHex(text[i + 4])
				&& IsHex(text[i + 5])
				&& text[i + 6] == u'_') {
			result += QLatin1String("_x005F_");
		} else {
			result += ch;
		}
	}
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
	// Sheet names have no escapes: a name holding a control character or
	// anything XML can't hold is refused.
	const auto unsafe = std::any_of(name.begin(), name.end(), [](QChar ch) {
		return ch.unicode() < 0x20 || NeedsEscape(ch.unicode());
	});
	if (unsafe || !Storable(name)) {
		qDebug().noquote() << QString("xlsx %1: a sheet name that can't be "
			"stored").arg(_path);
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
	if (!Storable(text)) {
		qDebug().noquote() << QString("xlsx %1: a text that can't be stored "
			"in cell %2%3").arg(_path, ColumnName(column)).arg(row + 1);
		return false;
	}
	const auto utf8 = EscapeCellText(text).toUtf8();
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
