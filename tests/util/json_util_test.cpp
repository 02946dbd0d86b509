#include "util/json_util.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Util::JsonUtil;
using nlohmann::json;

void WriteBytes(const QString &path, const QByteArray &bytes) {
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(bytes);
}

QByteArray ReadBytes(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(JsonUtil, JsonToInt) {
	const struct {
		json value;
		int expected;
	} cases[] = {
		{ 3.9, 3 },
		{ -3.9, -3 },
		{ 42, 42 },
		{ " 42 ", 42 },
		{ "-7", -7 },
		{ "12.5", 0 },
		{ "0x10", 0 },
		{ "abc", 0 },
		{ "", 0 },
		{ true, 0 },
		{ nullptr, 0 },
		{ json::array({ 1 }), 0 },
		{ 1e12, std::numeric_limits<int>::max() },
		{ -1e12, std::numeric_limits<int>::min() },
		{ int64_t(1) << 40, std::numeric_limits<int>::max() },
		{ uint64_t(1) << 63, std::numeric_limits<int>::max() },
		{ std::numeric_limits<double>::quiet_NaN(), 0 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(JsonUtil::jsonToInt(c.value), c.expected) << c.value.dump();
	}
}

TEST(JsonUtil, ObjectConversions) {
	EXPECT_TRUE(JsonUtil::qstringToQJsonObject("").isEmpty());
	EXPECT_TRUE(JsonUtil::qstringToQJsonObject("[1,2]").isEmpty());
	EXPECT_TRUE(JsonUtil::qstringToQJsonObject("{\"a\":").isEmpty());
	EXPECT_EQ(JsonUtil::qstringToQJsonObject("{\"a\":1}").value("a").toInt(), 1);

	const auto object = JsonUtil::qstringToQJsonObject(
		R"({"n":null,"s":"text","list":[1,2],"num":2})");
	EXPECT_EQ(JsonUtil::getValue(object, "n", 5), QJsonValue(QJsonValue::Null).toVariant());
	EXPECT_EQ(JsonUtil::getValue(object, "missing", 5), QVariant(5));
	EXPECT_EQ(JsonUtil::getValue(object, "num", 0).type(), QVariant::Double);
	const auto fallback = QJsonArray{ 9 };
	EXPECT_TRUE(JsonUtil::getArrayValue(object, "s", fallback).isEmpty());
	EXPECT_EQ(JsonUtil::getArrayValue(object, "missing", fallback), fallback);
	EXPECT_EQ(JsonUtil::getArrayValue(object, "list", fallback), (QJsonArray{ 1, 2 }));

	auto changed = object;
	JsonUtil::setValue(changed, "s", QString("other"));
	JsonUtil::setValue(changed, "added", true);
	EXPECT_EQ(changed.value("s").toString(), "other");
	EXPECT_TRUE(changed.value("added").toBool());
	EXPECT_EQ(changed.size(), object.size() + 1);

	const auto template_ = json{
		{ "b", 1.5 },
		{ "a", { { "x", 1 } } },
		{ "bad", std::string("\xFF") },
	};
	const auto converted = JsonUtil::jsonObjectToQJsonObject(template_);
	EXPECT_EQ(converted.value("b").toDouble(), 1.5);
	EXPECT_EQ(converted.value("a").toObject().value("x").toInt(), 1);
	EXPECT_EQ(converted.value("bad").toString(), QString(QChar(0xFFFD)));
	EXPECT_TRUE(JsonUtil::jsonObjectToQJsonObject(json::array({ 1 })).isEmpty());
	EXPECT_EQ(&JsonUtil::instance(), &JsonUtil::instance());
}

TEST(JsonUtil, VariantConversions) {
	const struct {
		const char *name;
		QVariant value;
		json expected;
	} toJson[] = {
		{ "bool", true, true },
		{ "int", 7, 7 },
		{ "double", 2.5, 2.5 },
		{ "string", QString("s"), "s" },
		{ "map", QVariantMap{ { "b", 1 }, { "a", QVariantList{ false } } },
			json{ { "a", json::array({ false }) }, { "b", 1 } } },
		{ "64-bit", QVariant(qint64(5)), nullptr },
		{ "unsigned", QVariant(5u), nullptr },
		{ "string list", QStringList{ "a" }, nullptr },
		{ "bytes", QByteArray("a"), nullptr },
		{ "invalid", QVariant(), nullptr },
	};
	for (const auto &c : toJson) {
		const auto converted = JsonUtil::qvariantToJson(c.value);
		EXPECT_EQ(converted, c.expected) << c.name;
		EXPECT_EQ(converted.type(), c.expected.type()) << c.name;
	}

	const auto parsed = json::parse(R"({"z":1,"a":[2,"x",null,true]})");
	const auto map = JsonUtil::jsonToQVariantMap(parsed);
	EXPECT_EQ(map.keys(), QStringList({ "a", "z" }));
	EXPECT_EQ(map.value("z").userType(), QMetaType::Double);
	const auto list = map.value("a").toList();
	ASSERT_EQ(list.size(), 4);
	EXPECT_EQ(list[0].userType(), QMetaType::Double);
	EXPECT_EQ(list[1], QVariant(QString("x")));
	EXPECT_FALSE(list[2].isValid());
	EXPECT_EQ(list[3], QVariant(true));
	EXPECT_TRUE(JsonUtil::jsonToQVariantMap(json::array()).isEmpty());
	EXPECT_TRUE(JsonUtil::jsonToQVariantList(parsed).isEmpty());
}

// Nesting deeper than 200 levels is refused by every parser, so no
// conversion recurses past it (100 KB of brackets overflowed the stack).
TEST(JsonUtil, NestingLimit) {
	const auto nested = [](int depth, const QString &inner = QString()) {
		return QString("[").repeated(depth) + inner + QString("]").repeated(depth);
	};
	const auto objects = [](int depth) {
		return QString(R"({"a":)").repeated(depth) + R"("x")" + QString("}").repeated(depth);
	};
	const struct {
		QString text;
		bool parses;
	} cases[] = {
		{ nested(200), true },
		{ nested(201), false },
		{ nested(100'000), false },
		{ QString("[").repeated(100'000), false },
		{ objects(200), true },
		{ objects(201), false },
		{ nested(200, R"("[[[{{{")"), true }, // brackets in strings do not count
		{ nested(199, R"("\"[")"), true }, // nor after an escaped quote
		{ R"(["\)", false }, // a text that ends in its escape
	};
	for (const auto &[text, parses] : cases) {
		SCOPED_TRACE(text.left(20).toStdString());
		auto error = QString();
		const auto json = JsonUtil::qstringToJson(text, error);
		EXPECT_EQ(!json.is_null(), parses);
		EXPECT_EQ(error.isEmpty(), parses);
		if (parses) {
			EXPECT_TRUE(JsonUtil::jsonToQVariant(json).isValid());
			EXPECT_EQ(JsonUtil::qvariantToJson(JsonUtil::jsonToQVariant(json)).dump(), json.dump());
		}
		EXPECT_EQ(JsonUtil::readJson(text.toUtf8()).has_value(), parses);
		auto qtError = QJsonParseError();
		EXPECT_EQ(!JsonUtil::readDocument(text.toUtf8(), &qtError).isNull(), parses);
		EXPECT_EQ(qtError.error == QJsonParseError::NoError, parses);
		EXPECT_EQ(JsonUtil::isJsonArray(text) || JsonUtil::isJsonObject(text), parses);
		EXPECT_TRUE(JsonUtil::qstringToQJsonObject(text).isEmpty()
			== (!parses || text.startsWith('[')));
	}
}

TEST(JsonUtil, TextConversionsAndMerge) {
	auto error = QString("untouched");
	EXPECT_EQ(JsonUtil::qstringToJson(R"({"b":2,"a":1})", error), json({ { "a", 1 }, { "b", 2 } }));
	EXPECT_EQ(error, "untouched");
	EXPECT_TRUE(JsonUtil::qstringToJson("{\"a\":", error).is_null());
	EXPECT_NE(error, "untouched");
	EXPECT_EQ(JsonUtil::jsonToQString(json{ { "b", 2 }, { "a", QString::fromUtf16(u"\u4E2D").toStdString() } }),
		QString::fromUtf16(u"{\"a\":\"\u4E2D\",\"b\":2}"));
	const auto object = QJsonObject{ { "k", 1.5 }, { "list", QJsonArray{ 1 } } };
	EXPECT_EQ(JsonUtil::jsonObjectToQJsonObject(JsonUtil::qJsonObjectTojsonObject(object)), object);
	EXPECT_EQ(JsonUtil::qJsonToQString(QJsonArray{ 1, "a" }), "[1,\"a\"]");
	EXPECT_TRUE(JsonUtil::isJsonObject("{}"));
	EXPECT_FALSE(JsonUtil::isJsonObject("[]"));
	EXPECT_TRUE(JsonUtil::isJsonArray("[]"));
	EXPECT_TRUE(JsonUtil::qstringToQJsonArray("{}").isEmpty());

	const auto merged = JsonUtil::merge(
		QJsonObject{ { "keep", 1 }, { "inner", QJsonObject{ { "a", 1 }, { "b", 2 } } } },
		QJsonObject{ { "inner", QJsonObject{ { "c", 3 } } }, { "new", true } });
	EXPECT_EQ(merged, (QJsonObject{
		{ "keep", 1 },
		{ "inner", QJsonObject{ { "c", 3 } } },
		{ "new", true } }));
}

TEST(JsonUtil, Json11Layout) {
	const auto value = json{
		{ "name", "a\"b\\c\n\x01" },
		{ "count", 3 },
		{ "big", 1234567.0 },
		{ "width", 25.40 },
		{ "small", 0.0001 },
		{ "tiny", 0.00001 },
		{ "whole", 40.0 },
		{ "none", std::numeric_limits<double>::quiet_NaN() },
		{ "list", json::array({ 1, true, nullptr, json::object() }) },
		{ "inner", { { "b", false }, { "a", "\u4E2D\u2028" } } },
	};
	EXPECT_EQ(JsonUtil::dumpJson11(value),
		"{\"big\": 1.23457e+06, \"count\": 3, "
		"\"inner\": {\"a\": \"\u4E2D\\u2028\", \"b\": false}, "
		"\"list\": [1, true, null, {}], "
		"\"name\": \"a\\\"b\\\\c\\n\\u0001\", "
		"\"none\": null, \"small\": 0.0001, \"tiny\": 1e-05, "
		"\"whole\": 40, \"width\": 25.4}");
	EXPECT_EQ(JsonUtil::dumpJson11(json::array()), "[]");
}

class JsonFiles : public ::testing::Test {
protected:
	QString path(const QString &name) const {
		return dir.filePath(name);
	}
	QTemporaryDir dir;
};

TEST_F(JsonFiles, SaveAndLoad) {
	const auto fonts = QJsonArray{ QJsonObject{ { "name", "Open Sans" }, { "size", 12 } }, 3 };
	const auto file = path("fonts.json");
	ASSERT_TRUE(JsonUtil::saveJsonToFile(fonts, file));
	const auto stored = ReadBytes(file);
	EXPECT_FALSE(stored.contains('\n'));
	EXPECT_EQ(QByteArray::fromBase64(stored), QJsonDocument(fonts).toJson(QJsonDocument::Indented));
	EXPECT_EQ(JsonUtil::loadJsonArrayFromFile(file), fonts);
	EXPECT_TRUE(JsonUtil::loadJsonFromFile(file).isEmpty());

	const auto object = QJsonObject{ { "k", "v" } };
	ASSERT_TRUE(JsonUtil::saveJsonToFile(object, file));
	EXPECT_EQ(JsonUtil::loadJsonFromFile(file), object);
}

TEST_F(JsonFiles, ReadForms) {
	const auto object = QJsonObject{ { "k", 1 } };
	const struct {
		const char *name;
		QByteArray bytes;
		bool readsObject;
	} forms[] = {
		{ "plain object", R"({"k":1})", true },
		{ "leading space", R"( {"k":1})", false },
		{ "trailing newline", "{\"k\":1}\n", false },
		{ "base64 with line breaks", "eyJr\nIjox\r\nfQ==\n", true },
		{ "empty", "", false },
		{ "legacy container", "Korvid$saltsaltsalt", false },
	};
	for (const auto &form : forms) {
		const auto file = path("form.json");
		WriteBytes(file, form.bytes);
		EXPECT_EQ(JsonUtil::loadJsonFromFile(file), form.readsObject ? object : QJsonObject()) << form.name;
	}
	const auto array = path("array.json");
	WriteBytes(array, "[1,2]");
	EXPECT_TRUE(JsonUtil::loadJsonArrayFromFile(array).isEmpty());
	EXPECT_TRUE(JsonUtil::loadJsonArrayFromFile(path("missing.json")).isEmpty());

	// The storage layer reads the older container through its hook.
	JsonUtil::SetLegacyReader([](const QByteArray &bytes) {
		return bytes.startsWith("Korvid$") ? QString(R"({"k":1})") : QString();
	});
	const auto legacy = path("legacy.json");
	WriteBytes(legacy, "Korvid$saltsaltsalt");
	EXPECT_EQ(JsonUtil::loadJsonFromFile(legacy), object);
	JsonUtil::SetLegacyReader(nullptr);
}

TEST_F(JsonFiles, Delete) {
	const auto file = path("gone.json");
	EXPECT_FALSE(JsonUtil::deleteJsonFile(file));
	ASSERT_TRUE(JsonUtil::saveJsonToFile(QJsonArray(), file));
	EXPECT_TRUE(JsonUtil::deleteJsonFile(file));
	EXPECT_FALSE(QFile::exists(file));
}

TEST_F(JsonFiles, MissingFolder) {
	EXPECT_FALSE(JsonUtil::saveJsonToFile(QJsonArray{ 1 }, path("missing/fonts.json")));
	EXPECT_FALSE(QFile::exists(path("missing")));
	EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
