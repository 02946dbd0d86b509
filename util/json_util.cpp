#include "util/json_util.h"

#include "base/platform/base_platform_file_utilities.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <sstream>

namespace Util {
namespace {

const auto kLegacyMagic = QByteArray("Korvid$");

constexpr auto kMaxDepth = JsonUtil::kMaxDepth;

// The offset of the first bracket that nests arrays and objects deeper
// than kMaxDepth (brackets inside strings do not count), -1 when none.
[[nodiscard]] std::int64_t TooDeepAt(const char *data, std::size_t size) {
	auto depth = 0;
	auto inString = false;
	for (auto i = std::size_t(0); i < size; ++i) {
		const auto ch = data[i];
		if (inString) {
			if (ch == '\\') {
				++i;
			} else if (ch == '"') {
				inString = false;
			}
		} else if (ch == '"') {
			inString = true;
		} else if (ch == '[' || ch == '{') {
			if (++depth > kMaxDepth) {
				return std::int64_t(i);
			}
		} else if (ch == ']' || ch == '}') {
			--depth;
		}
	}
	return -1;
}

[[nodiscard]] QJsonDocument Parse(const QByteArray &utf8) {
	return JsonUtil::readDocument(utf8);
}

[[nodiscard]] QVariant ToVariant(const nlohmann::json &value, int depth);

[[nodiscard]] QMap<QString, QVariant> ToVariantMap(
		const nlohmann::json &value,
		int depth) {
	auto result = QMap<QString, QVariant>();
	if (value.is_object() && depth <= kMaxDepth) {
		for (const auto &[key, member] : value.items()) {
			result.insert(
				QString::fromStdString(key),
				ToVariant(member, depth + 1));
		}
	}
	return result;
}

[[nodiscard]] QList<QVariant> ToVariantList(
		const nlohmann::json &value,
		int depth) {
	auto result = QList<QVariant>();
	if (value.is_array() && depth <= kMaxDepth) {
		for (const auto &member : value) {
			result.push_back(ToVariant(member, depth + 1));
		}
	}
	return result;
}

QVariant ToVariant(const nlohmann::json &value, int depth) {
	switch (value.type()) {
	case nlohmann::json::value_t::string:
		return QString::fromStdString(value.get_ref<const std::string&>());
	case nlohmann::json::value_t::number_integer:
	case nlohmann::json::value_t::number_unsigned:
	case nlohmann::json::value_t::number_float:
		return value.get<double>();
	case nlohmann::json::value_t::boolean:
		return value.get<bool>();
	case nlohmann::json::value_t::object:
		return ToVariantMap(value, depth);
	case nlohmann::json::value_t::array:
		return ToVariantList(value, depth);
	default:
		return QVariant();
	}
}

[[nodiscard]] nlohmann::json FromVariant(const QVariant &value, int depth);

[[nodiscard]] nlohmann::json FromVariantMap(
		const QMap<QString, QVariant> &map,
		int depth) {
	auto result = nlohmann::json::object();
	if (depth <= kMaxDepth) {
		for (auto i = map.cbegin(); i != map.cend(); ++i) {
			result[i.key().toStdString()] = FromVariant(i.value(), depth + 1);
		}
	}
	return result;
}

[[nodiscard]] nlohmann::json FromVariantList(
		const QList<QVariant> &list,
		int depth) {
	auto result = nlohmann::json::array();
	if (depth <= kMaxDepth) {
		for (const auto &value : list) {
			result.push_back(FromVariant(value, depth + 1));
		}
	}
	return result;
}

nlohmann::json FromVariant(const QVariant &value, int depth) {
	switch (value.userType()) {
	case QMetaType::Bool: return value.toBool();
	case QMetaType::Int: return value.toInt();
	case QMetaType::Double: return value.toDouble();
	case QMetaType::QVariantMap: return FromVariantMap(value.toMap(), depth);
	case QMetaType::QVariantList: return FromVariantList(value.toList(), depth);
	case QMetaType::QString: return value.toString().toStdString();
	default: return nullptr;
	}
}

QMutex LegacyReaderMutex;
JsonUtil::LegacyReader LegacyReaderValue;

[[nodiscard]] int ClampToInt(double value) {
	if (std::isnan(value)) {
		return 0;
	}
	const auto truncated = std::trunc(value);
	if (truncated <= double(std::numeric_limits<int>::min())) {
		return std::numeric_limits<int>::min();
	} else if (truncated >= double(std::numeric_limits<int>::max())) {
		return std::numeric_limits<int>::max();
	}
	return int(truncated);
}

[[nodiscard]] QString Dump(const nlohmann::json &value) {
	return QString::fromStdString(value.dump(
		-1,
		' ',
		false,
		nlohmann::json::error_handler_t::replace));
}

bool SaveDocument(const QJsonDocument &document, const QString &path) {
	auto file = QSaveFile(path);
	if (!file.open(QIODevice::WriteOnly)) {
		qWarning() << "Couldn't open file for writing:" << path;
		return false;
	}
	const auto text = document.toJson(QJsonDocument::Indented);
	file.write(text.toBase64());
	if (!file.commit()) {
		qWarning() << "Couldn't write file:" << path;
		return false;
	}
	base::Platform::SyncParentDirectory(path);
	base::Platform::RemoveStaleSaveFiles(path);
	return true;
}

[[nodiscard]] QJsonDocument LoadDocument(const QString &path) {
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		qWarning() << "Couldn't open file for reading:" << path;
		return QJsonDocument();
	}
	const auto bytes = file.readAll();
	file.close();
	return Parse(JsonUtil::ReadStoredText(bytes).toUtf8());
}

} // namespace

std::unique_ptr<JsonUtil> JsonUtil::_instance;

JsonUtil &JsonUtil::instance() {
	static auto once = std::once_flag();
	std::call_once(once, [] { _instance = std::make_unique<JsonUtil>(); });
	return *_instance;
}

int JsonUtil::jsonToInt(const nlohmann::json &value) {
	if (value.is_number_integer()) {
		if (value.is_number_unsigned()) {
			const auto number = value.get<uint64_t>();
			return (number > uint64_t(std::numeric_limits<int>::max()))
				? std::numeric_limits<int>::max()
				: int(number);
		}
		const auto number = value.get<int64_t>();
		return int(std::clamp(
			number,
			int64_t(std::numeric_limits<int>::min()),
			int64_t(std::numeric_limits<int>::max())));
	} else if (value.is_number()) {
		return ClampToInt(value.get<double>());
	} else if (!value.is_string()) {
		return 0;
	}
	return QString::fromStdString(value.get_ref<const std::string&>())
		.toInt(nullptr, 10);
}

std::optional<nlohmann::json> JsonUtil::readJson(
		const char *data,
		std::size_t size,
		QString *error) {
	if (const auto at = TooDeepAt(data, size); at >= 0) {
		if (error) {
			*error = QString("exceeded maximum nesting depth at byte %1"
				).arg(at);
		}
		return std::nullopt;
	}
	try {
		return nlohmann::json::parse(data, data + size);
	} catch (const nlohmann::json::exception &e) {
		if (error) {
			*error = QString::fromUtf8(e.what());
		}
	}
	return std::nullopt;
}

std::optional<nlohmann::json> JsonUtil::readJson(
		const QByteArray &utf8,
		QString *error) {
	return readJson(utf8.constData(), std::size_t(utf8.size()), error);
}

QJsonDocument JsonUtil::readDocument(
		const QByteArray &utf8,
		QJsonParseError *error) {
	const auto at = TooDeepAt(utf8.constData(), std::size_t(utf8.size()));
	if (at >= 0) {
		if (error) {
			error->error = QJsonParseError::DeepNesting;
			error->offset = int(at);
		}
		return QJsonDocument();
	}
	return QJsonDocument::fromJson(utf8, error);
}

QJsonObject JsonUtil::qstringToQJsonObject(const QString &text) {
	return Parse(text.toUtf8()).object();
}

QVariant JsonUtil::getValue(
		const QJsonObject &object,
		const QString &key,
		const QVariant &defaultValue) {
	const auto i = object.constFind(key);
	if (i == object.constEnd()) {
		return defaultValue;
	}
	// Every JSON number reads as a double.
	const auto value = i.value();
	return value.isDouble() ? QVariant(value.toDouble()) : value.toVariant();
}

QJsonArray JsonUtil::getArrayValue(
		const QJsonObject &object,
		const QString &key,
		const QJsonArray &defaultValue) {
	const auto i = object.constFind(key);
	return (i != object.constEnd()) ? i.value().toArray() : defaultValue;
}

void JsonUtil::setValue(
		QJsonObject &object,
		const QString &key,
		const QVariant &value) {
	object.insert(key, QJsonValue::fromVariant(value));
}

QJsonObject JsonUtil::jsonObjectToQJsonObject(const nlohmann::json &value) {
	return Parse(Dump(value).toUtf8()).object();
}

QString JsonUtil::qJsonToQString(const QJsonObject &object) {
	return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString JsonUtil::qJsonToQString(const QJsonArray &array) {
	return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QJsonArray JsonUtil::qstringToQJsonArray(const QString &text) {
	return Parse(text.toUtf8()).array();
}

QJsonObject JsonUtil::qVariantMapToQJson(const QMap<QString, QVariant> &map) {
	return QJsonObject::fromVariantMap(map);
}

QJsonArray JsonUtil::qVariantListToQJson(const QList<QVariant> &list) {
	return QJsonArray::fromVariantList(list);
}

QMap<QString, QVariant> JsonUtil::qJsonToQVariantMap(const QJsonObject &object) {
	return object.toVariantMap();
}

QList<QVariant> JsonUtil::qJsonToQVariantList(const QJsonArray &array) {
	return array.toVariantList();
}

bool JsonUtil::contains(const QJsonObject &object, const QString &key) {
	return object.contains(key);
}

QJsonObject JsonUtil::merge(
		const QJsonObject &first,
		const QJsonObject &second) {
	auto result = first;
	for (auto i = second.constBegin(); i != second.constEnd(); ++i) {
		result.insert(i.key(), i.value());
	}
	return result;
}

bool JsonUtil::isJsonObject(const QString &text) {
	return Parse(text.toUtf8()).isObject();
}

bool JsonUtil::isJsonArray(const QString &text) {
	return Parse(text.toUtf8()).isArray();
}

nlohmann::json JsonUtil::qstringToJson(const QString &text, QString &error) {
	const auto utf8 = text.toStdString();
	auto result = readJson(utf8.data(), utf8.size(), &error);
	return result ? std::move(*result) : nlohmann::json();
}

QString JsonUtil::jsonToQString(const nlohmann::json &value) {
	return Dump(value);
}

nlohmann::json JsonUtil::qJsonObjectTojsonObject(const QJsonObject &object) {
	auto error = QString();
	return qstringToJson(qJsonToQString(object), error);
}

QVariant JsonUtil::jsonToQVariant(const nlohmann::json &value) {
	return ToVariant(value, 1);
}

QMap<QString, QVariant> JsonUtil::jsonToQVariantMap(const nlohmann::json &value) {
	return ToVariantMap(value, 1);
}

QList<QVariant> JsonUtil::jsonToQVariantList(const nlohmann::json &value) {
	return ToVariantList(value, 1);
}

nlohmann::json JsonUtil::qvariantToJson(const QVariant &value) {
	return FromVariant(value, 1);
}

nlohmann::json JsonUtil::qvariantMapToJson(const QMap<QString, QVariant> &map) {
	return FromVariantMap(map, 1);
}

nlohmann::json JsonUtil::qvariantListToJson(const QList<QVariant> &list) {
	return FromVariantList(list, 1);
}

bool JsonUtil::saveJsonToFile(const QJsonArray &array, const QString &path) {
	return SaveDocument(QJsonDocument(array), path);
}

bool JsonUtil::saveJsonToFile(const QJsonObject &object, const QString &path) {
	return SaveDocument(QJsonDocument(object), path);
}

QJsonArray JsonUtil::loadJsonArrayFromFile(const QString &path) {
	return LoadDocument(path).array();
}

QJsonObject JsonUtil::loadJsonFromFile(const QString &path) {
	return LoadDocument(path).object();
}

bool JsonUtil::deleteJsonFile(const QString &path) {
	auto file = QFile(path);
	if (!file.exists()) {
		qWarning() << "File does not exist:" << path;
		return false;
	} else if (!file.remove()) {
		qWarning() << "Failed to delete file:" << file.errorString();
		return false;
	}
	qDebug() << "File deleted successfully:" << path;
	return true;
}

void JsonUtil::SetLegacyReader(LegacyReader reader) {
	const auto lock = QMutexLocker(&LegacyReaderMutex);
	LegacyReaderValue = std::move(reader);
}

QString JsonUtil::ReadStoredText(const QByteArray &bytes) {
	if (!bytes.startsWith(kLegacyMagic)) {
		if (bytes.startsWith('{') && bytes.endsWith('}')) {
			return QString::fromUtf8(bytes);
		}
		auto compact = QByteArray();
		compact.reserve(bytes.size());
		for (const auto byte : bytes) {
			if (!QChar::isSpace(uchar(byte))) {
				compact.push_back(byte);
			}
		}
		const auto decoded = QByteArray::fromBase64(compact);
		if (!decoded.isEmpty()) {
			return QString::fromUtf8(decoded);
		}
	}
	auto reader = LegacyReader();
	{
		const auto lock = QMutexLocker(&LegacyReaderMutex);
		reader = LegacyReaderValue;
	}
	return reader ? reader(bytes) : QString();
}

namespace {

void DumpString(const std::string &text, std::string &out) {
	out += '"';
	for (auto i = std::size_t(); i != text.size(); ++i) {
		const auto ch = text[i];
		const auto byte = static_cast<unsigned char>(ch);
		if (ch == '\\') {
			out += "\\\\";
		} else if (ch == '"') {
			out += "\\\"";
		} else if (ch == '\b') {
			out += "\\b";
		} else if (ch == '\f') {
			out += "\\f";
		} else if (ch == '\n') {
			out += "\\n";
		} else if (ch == '\r') {
			out += "\\r";
		} else if (ch == '\t') {
			out += "\\t";
		} else if (byte <= 0x1F) {
			char buffer[8];
			std::snprintf(buffer, sizeof(buffer), "\\u%04x", unsigned(byte));
			out += buffer;
		} else if (byte == 0xE2
			&& i + 2 < text.size()
			&& static_cast<unsigned char>(text[i + 1]) == 0x80
			&& (static_cast<unsigned char>(text[i + 2]) == 0xA8
				|| static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
			out += (static_cast<unsigned char>(text[i + 2]) == 0xA8)
				? "\\u2028"
				: "\\u2029";
			i += 2;
		} else {
			out += ch;
		}
	}
	out += '"';
}

void DumpValue(const nlohmann::json &value, std::string &out) {
	switch (value.type()) {
	case nlohmann::json::value_t::object: {
		out += '{';
		auto first = true;
		for (const auto &[key, member] : value.items()) {
			if (!first) {
				out += ", ";
			}
			first = false;
			DumpString(key, out);
			out += ": ";
			DumpValue(member, out);
		}
		out += '}';
	} break;
	case nlohmann::json::value_t::array: {
		out += '[';
		auto first = true;
		for (const auto &element : value) {
			if (!first) {
				out += ", ";
			}
			first = false;
			DumpValue(element, out);
		}
		out += ']';
	} break;
	case nlohmann::json::value_t::string:
		DumpString(value.get_ref<const std::string &>(), out);
		break;
	case nlohmann::json::value_t::boolean:
		out += value.get<bool>() ? "true" : "false";
		break;
	case nlohmann::json::value_t::number_integer:
		out += std::to_string(value.get<std::int64_t>());
		break;
	case nlohmann::json::value_t::number_unsigned:
		out += std::to_string(value.get<std::uint64_t>());
		break;
	case nlohmann::json::value_t::number_float: {
		const auto number = value.get<double>();
		if (!std::isfinite(number)) {
			out += "null";
		} else {
			auto stream = std::ostringstream();
			stream.imbue(std::locale::classic());
			stream << number;
			out += stream.str();
		}
	} break;
	default:
		out += "null";
		break;
	}
}

} // namespace

std::string JsonUtil::dumpJson11(const nlohmann::json &value) {
	auto result = std::string();
	DumpValue(value, result);
	return result;
}

} // namespace Util
