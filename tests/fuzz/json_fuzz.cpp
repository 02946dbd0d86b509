// The JSON helpers: the parsers of both JSON types, the stored file forms
// and the conversions between the types.
#include "fuzz_support.h"

#include "util/json_util.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#if defined(__SANITIZE_ADDRESS__)
#define KORVID_FUZZ_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVID_FUZZ_ASAN
#endif
#endif

#ifdef KORVID_FUZZ_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Qt 5.15's JSON parser leaks the members of an object that repeats a key;
// the leak checker looks away while Qt parses.
class QtParserLeaks final {
public:
	// Allocations made on this thread between the two calls are not reported as leaks. The calls
	// have to stay paired, which the destructor ensures on every way out of the scope.
	QtParserLeaks() {
#ifdef KORVID_FUZZ_ASAN
		__lsan_disable();
#endif
	}
	~QtParserLeaks() {
#ifdef KORVID_FUZZ_ASAN
		__lsan_enable();
#endif
	}
};

using Util::JsonUtil;

// kModes is the count handed to Split, so a new mode goes before it; the seeds store these values
// as their first byte.
enum Mode {
	kNlohmann,
	kQt,
	kFile,
	kModes,
};

void WriteSeeds(const QString &folder) {
	const auto object = QJsonObject{
		{ "name", "caf\u00e9" },
		{ "size", 12.5 },
		{ "items", QJsonArray{ 1, "2", QJsonObject{ { "deep", QJsonArray{ true } } } } },
		{ "none", QJsonValue::Null },
	};
	fuzz::Seed(folder, "qt_object", kQt, JsonUtil::qJsonToQString(object).toUtf8());
	fuzz::Seed(folder, "qt_array", kQt, JsonUtil::qJsonToQString(QJsonArray{ 1, 2.5, "x" }).toUtf8());
	const auto json = JsonUtil::qJsonObjectTojsonObject(object);
	fuzz::Seed(folder, "nlohmann", kNlohmann, JsonUtil::jsonToQString(json).toUtf8());
	// Number edge cases: digits with spaces inside a string, a negative fraction, and 2^64 - 1,
	// which fits an unsigned 64-bit integer but not a signed one.
	fuzz::Seed(folder, "numbers", kNlohmann, R"({"a":" 42 ","b":-3.9,"c":18446744073709551615})");
	const auto path = fuzz::FreshFolder() + "file.json";
	JsonUtil::saveJsonToFile(object, path);
	// Takes the bytes just as saveJsonToFile left them, while the next seed is the same object as
	// plain text.
	fuzz::Seed(folder, "file_base64", kFile, fuzz::ReadFile(path));
	fuzz::Seed(folder, "file_plain", kFile, JsonUtil::qJsonToQString(object).toUtf8());

	// Nesting far beyond the limit, which once overflowed the stack.
	const auto brackets = QByteArray(100'000, '[');
	fuzz::Seed(folder, "deep_nlohmann", kNlohmann, brackets);
	fuzz::Seed(folder, "deep_qt", kQt, brackets);
	fuzz::Seed(folder, "deep_file", kFile, QByteArray(50'000, '{') + QByteArray(50'000, '}'));
}

void Convert(const nlohmann::json &value) {
	const auto variant = JsonUtil::jsonToQVariant(value);
	(void)JsonUtil::qvariantToJson(variant).dump();
	(void)JsonUtil::jsonObjectToQJsonObject(value);
	(void)JsonUtil::jsonToQString(value);
	(void)JsonUtil::jsonToInt(value);
	// Members are tried one level down only; the whole value has already been passed to jsonToInt
	// above, whatever its type.
	if (value.is_object()) {
		for (const auto &[key, member] : value.items()) {
			(void)JsonUtil::jsonToInt(member);
		}
	}
}

void Convert(const QJsonObject &object) {
	for (const auto &key : object.keys()) {
		(void)JsonUtil::getValue(object, key, QVariant());
		(void)JsonUtil::getArrayValue(object, key, QJsonArray());
	}
	(void)JsonUtil::qJsonToQVariantMap(object);
	// Hands the converted object to the other overload, so input parsed by Qt goes through the
	// nlohmann conversions as well. That overload never calls back here, so the chain ends.
	Convert(JsonUtil::qJsonObjectTojsonObject(object));
	(void)JsonUtil::merge(object, object);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	// Decoding replaces invalid UTF-8, so the two text modes never see broken bytes; kFile writes
	// the raw input instead.
	const auto text = QString::fromUtf8(input.data);
	switch (input.mode) {
	case kNlohmann: {
		auto error = QString();
		// The error text is not looked at: whatever the parser returns is converted, also after a
		// failed parse.
		Convert(JsonUtil::qstringToJson(text, error));
	} break;
	case kQt: {
		// Lives to the end of the case, so it covers each parse below and the conversions of the
		// results.
		const auto leaks = QtParserLeaks();
		(void)JsonUtil::isJsonArray(text);
		Convert(JsonUtil::qstringToQJsonObject(text));
		(void)JsonUtil::qJsonToQVariantList(JsonUtil::qstringToQJsonArray(text));
	} break;
	case kFile: {
		const auto path = fuzz::FreshFolder() + "input.json";
		fuzz::WriteFile(path, input.data);
		// Taken after the file is written, so the leak checker still watches the writing.
		const auto leaks = QtParserLeaks();
		Convert(JsonUtil::loadJsonFromFile(path));
		(void)JsonUtil::loadJsonArrayFromFile(path);
	} break;
	}
	return 0;
}
