#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace Util {
class ObjectUploader;
} // namespace Util

// Helpers of the label file writer of a view.
namespace Graphics::LabelWriter {

inline constexpr auto kKeywordBufferSize = 4096;

// The file number of a bar code's kind name; 0 for anything else.
[[nodiscard]] int BarCodeFileNumber(const nlohmann::json &codes);

// A number in the general format with up to 6 significant digits.
[[nodiscard]] QString GeneralNumber(double value);
// The label size of the keyword text, height first: "20mm*50mm".
[[nodiscard]] QString KeywordSize(double width, double height);

// Copies the UTF-8 text into a caller's zeroed buffer of 4096 bytes, at
// most 4095 bytes and only whole characters; no terminator is written.
void CopyKeywords(const QString &text, char *buffer);

// Whether a record is an image whose "data" is a local file (not "http").
[[nodiscard]] bool IsLocalImageRecord(const nlohmann::json &record);
// Whether a document's layers hold a local image record.
[[nodiscard]] bool HoldsLocalImage(const nlohmann::json &document);
// Whether the file is a picture that decodes.
[[nodiscard]] bool IsLoadableImage(const QString &path);
// "image/yyyyMMdd/<user>_HHmmsszzz_<4 digits>.<suffix>".
[[nodiscard]] QString ImageObjectKey(
	const QDateTime &now,
	int userId,
	int random,
	const QString &path);

// Uploads a local image of a record and gives its public address; nothing
// when the file is no picture or the upload failed.
[[nodiscard]] std::optional<QString> UploadImage(
	Util::ObjectUploader &uploader,
	const QString &path,
	const QDateTime &now,
	int userId,
	int random);

// Uploads each local image of the document's layers and puts its public
// address in its "data"; an image that cannot be uploaded keeps its path.
// Waits for every transfer: for a thread other than the GUI thread.
// Without an uploader nothing is sent. Whether no local image is left.
bool UploadLocalImages(
	Util::ObjectUploader *uploader,
	nlohmann::json &document,
	int userId);

// The shared dump of label documents and element records: integers as
// integers, other numbers with 6 significant digits in the C locale, a
// non-finite number as null, keys in byte order.
[[nodiscard]] std::string Dump(const nlohmann::json &value);

} // namespace Graphics::LabelWriter
