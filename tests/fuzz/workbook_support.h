#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

// Spreadsheet books for the targets of the spreadsheet readers: opening a
// file as the documents do, and the parts of a .xlsx archive.
namespace fuzz {

// Opens the book as the label's spreadsheet binding does and reads every
// sheet and the texts of its first and last rows.
void ReadBook(const QString &path);

struct ZipPart {
	QString name;
	QByteArray data;
};
[[nodiscard]] std::vector<ZipPart> ReadZip(const QString &path);
bool WriteZip(const QString &path, const std::vector<ZipPart> &parts);

} // namespace fuzz
