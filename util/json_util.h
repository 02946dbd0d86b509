#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace Util {

// Conversions between the program's JSON forms and small JSON files.
// Nothing here throws; failures give empty results.
class JsonUtil {
public:
	[[nodiscard]] static JsonUtil &instance();

	// Arrays and objects nested deeper than this are refused when reading
	// and cut off when converting, so that nothing recurses without bound.
	static constexpr auto kMaxDepth = 200;

	// The one reader of JSON text from outside (files, the clipboard, the
	// back end): the whole text is one JSON value, nested no deeper than
	// kMaxDepth. Nothing (and the reason in `error`) otherwise.
	[[nodiscard]] static std::optional<nlohmann::json> readJson(
		const char *data,
		std::size_t size,
		QString *error = nullptr);
	[[nodiscard]] static std::optional<nlohmann::json> readJson(
		const QByteArray &utf8,
		QString *error = nullptr);
	// The same limits for Qt's JSON types: a null document when refused.
	[[nodiscard]] static QJsonDocument readDocument(
		const QByteArray &utf8,
		QJsonParseError *error = nullptr);

	// A number truncated toward zero (clamped to the int range), or a
	// decimal text; 0 otherwise.
	[[nodiscard]] static int jsonToInt(const nlohmann::json &value);
	[[nodiscard]] static QJsonObject qstringToQJsonObject(const QString &text);
	[[nodiscard]] static QVariant getValue(
		const QJsonObject &object,
		const QString &key,
		const QVariant &defaultValue);
	[[nodiscard]] static QJsonArray getArrayValue(
		const QJsonObject &object,
		const QString &key,
		const QJsonArray &defaultValue);
	static void setValue(
		QJsonObject &object,
		const QString &key,
		const QVariant &value);
	[[nodiscard]] static QJsonObject jsonObjectToQJsonObject(
		const nlohmann::json &value);

	[[nodiscard]] static QString qJsonToQString(const QJsonObject &object);
	[[nodiscard]] static QString qJsonToQString(const QJsonArray &array);
	[[nodiscard]] static QJsonArray qstringToQJsonArray(const QString &text);
	[[nodiscard]] static QJsonObject qVariantMapToQJson(
		const QMap<QString, QVariant> &map);
	[[nodiscard]] static QJsonArray qVariantListToQJson(
		const QList<QVariant> &list);
	[[nodiscard]] static QMap<QString, QVariant> qJsonToQVariantMap(
		const QJsonObject &object);
	[[nodiscard]] static QList<QVariant> qJsonToQVariantList(
		const QJsonArray &array);
	[[nodiscard]] static bool contains(
		const QJsonObject &object,
		const QString &key);
	// Shallow: members of the second replace those of the first.
	[[nodiscard]] static QJsonObject merge(
		const QJsonObject &first,
		const QJsonObject &second);
	[[nodiscard]] static bool isJsonObject(const QString &text);
	[[nodiscard]] static bool isJsonArray(const QString &text);

	// A null value and the parser's message in `error` on failure.
	[[nodiscard]] static nlohmann::json qstringToJson(
		const QString &text,
		QString &error);
	[[nodiscard]] static QString jsonToQString(const nlohmann::json &value);
	[[nodiscard]] static nlohmann::json qJsonObjectTojsonObject(
		const QJsonObject &object);
	// Every number becomes a double; null an invalid variant.
	[[nodiscard]] static QVariant jsonToQVariant(const nlohmann::json &value);
	[[nodiscard]] static QMap<QString, QVariant> jsonToQVariantMap(
		const nlohmann::json &value);
	[[nodiscard]] static QList<QVariant> jsonToQVariantList(
		const nlohmann::json &value);
	// Bool, int, double, string, map and list; any other type gives null.
	[[nodiscard]] static nlohmann::json qvariantToJson(const QVariant &value);
	[[nodiscard]] static nlohmann::json qvariantMapToJson(
		const QMap<QString, QVariant> &map);
	[[nodiscard]] static nlohmann::json qvariantListToJson(
		const QList<QVariant> &list);

	// Files hold the Base64 of the indented JSON text, written atomically;
	// false when the file could not be written.
	static bool saveJsonToFile(const QJsonArray &array, const QString &path);
	static bool saveJsonToFile(const QJsonObject &object, const QString &path);
	[[nodiscard]] static QJsonArray loadJsonArrayFromFile(const QString &path);
	[[nodiscard]] static QJsonObject loadJsonFromFile(const QString &path);
	static bool deleteJsonFile(const QString &path);

	// Reader of the older encrypted container form, installed by the
	// storage layer; without one such files read as empty.
	using LegacyReader = std::function<QString(const QByteArray &bytes)>;
	static void SetLegacyReader(LegacyReader reader);

	// The JSON text of a stored file in any accepted form, empty when none.
	[[nodiscard]] static QString ReadStoredText(const QByteArray &bytes);

	// The text of a request body in the back end's layout: keys sorted,
	// members separated by ", ", each key followed by ": ", integers as
	// integers, other numbers with six significant digits ("C" locale) and
	// null for a number that is not finite.
	[[nodiscard]] static std::string dumpJson11(const nlohmann::json &value);

private:
	static std::unique_ptr<JsonUtil> _instance;

};

} // namespace Util
