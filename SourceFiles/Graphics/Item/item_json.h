#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>

namespace Graphics::Item {

class Base;

// Thrown by the readers of required keys when a record lacks one (or
// holds it with another type). The element factory catches it: the
// record gives no element and the kind and key are logged.
class RecordError final : public std::exception {
public:
	explicit RecordError(std::string key);

	[[nodiscard]] const std::string &key() const {
		return _key;
	}
	[[nodiscard]] const char *what() const noexcept override;

private:
	std::string _key;
	std::string _message;

};

// The stacking floors of the element kinds: a "zIndex" read that is not
// above its kind's floor gets the floor added.
enum class ZBand : int {
	Rfid = 0,
	Shape = 1,
	Image = 1001,
	Text = 2001,
};

[[nodiscard]] int LiftZ(int zIndex, ZBand band);

namespace Json {

// Compact JSON text with the object keys in byte order; invalid UTF-8 in
// strings is replaced. Integers are written as integers, other numbers in
// the general format with 6 significant digits (C locale), a non-finite
// number as 0: the one form of label documents and element records.
// Never throws.
[[nodiscard]] std::string Dump(const nlohmann::json &value);
// A number as Dump writes it and a reader takes it back (6 significant
// digits); a non-finite number as 0.
[[nodiscard]] double AsWritten(double value);

// A number truncated toward zero and held at the int range.
[[nodiscard]] int TruncateToInt(double value);

// Required keys: throw RecordError when missing or of another type. A
// required int is any number, truncated toward zero.
[[nodiscard]] double RequiredNumber(const nlohmann::json &record, const char *key);
[[nodiscard]] int RequiredInt(const nlohmann::json &record, const char *key);
[[nodiscard]] bool RequiredBool(const nlohmann::json &record, const char *key);
[[nodiscard]] QString RequiredString(const nlohmann::json &record, const char *key);
[[nodiscard]] const nlohmann::json &RequiredObject(
	const nlohmann::json &record,
	const char *key);

// Optional keys: nothing when missing, null or of another type.
[[nodiscard]] const nlohmann::json *Find(const nlohmann::json &record, const char *key);
[[nodiscard]] std::optional<double> OptionalNumber(
	const nlohmann::json &record,
	const char *key);
[[nodiscard]] std::optional<int> OptionalInt(
	const nlohmann::json &record,
	const char *key);
[[nodiscard]] std::optional<bool> OptionalBool(
	const nlohmann::json &record,
	const char *key);
[[nodiscard]] std::optional<QString> OptionalString(
	const nlohmann::json &record,
	const char *key);
[[nodiscard]] const nlohmann::json *OptionalObject(
	const nlohmann::json &record,
	const char *key);
[[nodiscard]] const nlohmann::json *OptionalArray(
	const nlohmann::json &record,
	const char *key);

} // namespace Json

// The keys every element record carries.
struct CommonKeys {
	int type = 0;
	double x = 0.;
	double y = 0.;
	double width = 0.;
	double height = 0.;
	double rotationAngle = 0.;
	bool locked = false;
	double zIndex = 0.;
	bool isMirrorSelected = false;
	QString mirrorId;
};

// The keys of an element by the usual rule of the writers: "x" and "y" the
// unrotated top-left corner of the bounding rectangle plus half the handle
// size (integer division), "width" and "height" the bounding rectangle less
// the handle size; "mirrorId" empty unless the mirror copy is on a canvas.
[[nodiscard]] CommonKeys UsualCommonKeys(const Base &item);

// Writes the common keys and "scale"; the mirror keys unless told not to
// (the RFID element writes none).
void WriteCommonKeys(
	nlohmann::json &record,
	const CommonKeys &keys,
	bool withMirrorKeys = true);

// The content rectangle of a record in scene coordinates: "x", "y",
// "width" and "height" (required), times the reading ratio.
[[nodiscard]] QRectF ReadContentRect(const nlohmann::json &record, double ratio);
// "rotationAngle" (required), truncated to whole degrees.
[[nodiscard]] int ReadRotation(const nlohmann::json &record);
// "locked" (required).
[[nodiscard]] bool ReadLocked(const nlohmann::json &record);
// "zIndex" (required), truncated and lifted into the kind's band.
[[nodiscard]] int ReadZIndex(const nlohmann::json &record, ZBand band);

struct MirrorKeys {
	bool isMirrorSelected = false;
	QString mirrorId;
};
// "isMirrorSelected" and "mirrorId" (optional); a record read as a mirror
// copy counts as one when the key is present.
[[nodiscard]] MirrorKeys ReadMirrorKeys(
	const nlohmann::json &record,
	bool readAsMirror);

// Places an element by the usual rule: its rectangle the content grown by
// the handle size, its position the content corner less half of it, turned
// about its centre.
void ApplyUsualGeometry(Base &item, const QRectF &content, int rotation);

// The keys an element reads after its geometry: "locked", then
// "rotationAngle" (turned about the centre of its bounding rectangle),
// then the mirror keys (not read as a mirror copy).
void ApplyLockRotationAndMirror(Base &item, const nlohmann::json &record);

} // namespace Graphics::Item
