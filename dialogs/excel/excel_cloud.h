#pragma once

#include "Data/data_excel_network.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QObject;

namespace Dialog {

// The object key of a user's spreadsheet:
// "excel/<yyyyMMdd>/<user>_<HHmmsszzz>_<four random digits>.<suffix>".
[[nodiscard]] QString ExcelObjectKey(
	const QString &path,
	const QDateTime &now,
	int userId,
	int random);

// Stores a local spreadsheet in the cloud: the object goes to the object
// store off the GUI thread (progress gets the bytes sent and the total),
// then the file is registered with the back end under the name and its
// record stored for the current user. done gets the new cloud entry, with
// its local name, path and object key set, or nothing on any failure. The
// callbacks run on the GUI thread and only while context lives.
void UploadExcelFile(
	QObject *context,
	const QString &path,
	const QString &name,
	std::function<void(std::optional<Data::ExcelFileParams>)> done,
	std::function<void(qint64 sent, qint64 total)> progress);

// Removes a stored object off the GUI thread.
void DeleteExcelObject(const QString &key);

} // namespace Dialog
