/*
 * Reads a language file in two steps: ReadFile turns the bytes on disk into checked UTF-8, and the
 * constructor strips comments and parses the pairs at once. The cursor moves through readKeyValue,
 * which either consumes one full pair and calls the callback, or returns false and so ends the
 * loop. By the time the constructor returns, the callback has had its pairs and errors() can be
 * asked.
 */
#include "lang/lang_file_parser.h"

#include "base/assertion.h"
#include "base/logs.h"
#include "base/parse_helper.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextCodec>

#include <optional>

namespace Lang {
namespace {

[[nodiscard]] bool IsKeyByte(char ch) {
	return (ch >= 'a' && ch <= 'z')
		|| (ch >= 'A' && ch <= 'Z')
		|| (ch >= '0' && ch <= '9')
		|| (ch == '_')
		|| (ch == '#');
}

// A high unit followed by a low one is stepped over as a pair; either of them alone makes the text
// unfit.
[[nodiscard]] bool HasUnpairedSurrogate(const QString &text) {
	const auto size = text.size();
	for (auto i = 0; i != size; ++i) {
		const auto ch = text[i];
		if (ch.isHighSurrogate()
			&& i + 1 < size
			&& text[i + 1].isLowSurrogate()) {
			++i;
		} else if (ch.isSurrogate()) {
			return true;
		}
	}
	return false;
}

// Decodes the whole text; fails on any byte sequence the codec can't read.
[[nodiscard]] std::optional<QString> DecodeStrict(
		const char *codecName,
		const char *data,
		int size) {
	const auto codec = QTextCodec::codecForName(codecName);
	Assert(codec != nullptr);
	auto state = QTextCodec::ConverterState(QTextCodec::IgnoreHeader);
	auto result = codec->toUnicode(data, size, &state);
	// remainingChars catches a sequence cut off at the end, such as an odd last byte in UTF-16.
	if (state.invalidChars > 0
		|| state.remainingChars > 0
		|| HasUnpairedSurrogate(result)) {
		return std::nullopt;
	}
	return result;
}

struct Utf16 {
	const char *codec = nullptr;
	int skip = 0;
};

// UTF-16 is told by its byte-order mark or by a zero among the first two
// bytes; anything else is read as UTF-8.
[[nodiscard]] std::optional<Utf16> DetectUtf16(const QByteArray &data) {
	// Needs two bytes or more, which ReadFile's check for three ensures.
	const auto b0 = uchar(data[0]);
	const auto b1 = uchar(data[1]);
	if (b0 == 0xFF && b1 == 0xFE) {
		return Utf16{ "UTF-16LE", 2 };
	} else if (b0 == 0xFE && b1 == 0xFF) {
		return Utf16{ "UTF-16BE", 2 };
	} else if (b1 == 0) {
		// A leading ASCII quote is 22 00 in this byte order and 00 22 in the other.
		return Utf16{ "UTF-16LE", 0 };
	} else if (b0 == 0) {
		return Utf16{ "UTF-16BE", 0 };
	}
	return std::nullopt;
}

} // namespace

FileParser::FileParser(const QByteArray &content, Callback callback)
: _content(base::parse::stripComments(content))
, _callback(std::move(callback)) {
	if (content.isEmpty()) {
		error(QStringLiteral("Got empty lang file content"));
		return;
	}
	parse();
}

QByteArray FileParser::ReadFile(
		const QString &absolutePath,
		const QString &relativePath) {
	const auto paths = [&] {
		return QString("'%1' ('%2')").arg(relativePath, absolutePath);
	};
	// The relative path wins when it exists; the absolute one is the fallback.
	QFile file(QFileInfo::exists(relativePath) ? relativePath : absolutePath);
	if (!file.open(QIODevice::ReadOnly)) {
		LOG(("Lang Error: Could not open file at %1").arg(paths()));
		return {};
	} else if (file.size() > kLangFileLimit) {
		LOG(("Lang Error: File is too big: %1").arg(file.size()));
		return {};
	}
	// Read one byte past the limit, so that a file that grew meanwhile is
	// refused as a whole instead of being cut.
	auto data = file.read(kLangFileLimit + 1);
	if (data.size() > kLangFileLimit) {
		LOG(("Lang Error: File is too big: %1").arg(data.size()));
		return {};
	} else if (data.size() < 3) {
		LOG(("Lang Error: Found bad file at %1").arg(paths()));
		return {};
	}
	if (const auto utf16 = DetectUtf16(data)) {
		const auto text = DecodeStrict(
			utf16->codec,
			data.constData() + utf16->skip,
			data.size() - utf16->skip);
		if (!text) {
			LOG(("Lang Error: Could not read UTF-16 data from %1").arg(paths()));
			return {};
		} else if (text->isEmpty()) {
			LOG(("Lang Error: Empty UTF-16 content in %1").arg(paths()));
			return {};
		}
		return text->toUtf8();
	}
	// A file of just these three bytes passes the size check and becomes empty here, hence the
	// test below.
	if (data.startsWith("\xEF\xBB\xBF")) {
		data.remove(0, 3);
	}
	if (data.isEmpty()) {
		LOG(("Lang Error: Empty UTF-8 content in %1").arg(paths()));
		return {};
	} else if (!DecodeStrict("UTF-8", data.constData(), data.size())) {
		LOG(("Lang Error: Could not read UTF-8 data from %1").arg(paths()));
		return {};
	}
	return data;
}

// Joins the list on the first call and keeps the text until error() adds to it.
const QString &FileParser::errors() const {
	if (!_errorsJoined) {
		_errors = _errorsList.join('\n');
		_errorsJoined = true;
	}
	return _errors;
}

void FileParser::parse() {
	auto from = _content.constData();
	const auto end = from + _content.size();
	while (from != end && readKeyValue(from, end)) {
	}
}

bool FileParser::error(const QString &text) {
	_errorsList.push_back(text);
	_errorsJoined = false;
	return false;
}

bool FileParser::readKeyValue(const char *&from, const char *end) {
	using base::parse::skipWhitespaces;
	// Nothing left is a normal end here, so no error is recorded.
	if (!skipWhitespaces(from, end)) {
		return false;
	} else if (*from != '"') {
		return error(QStringLiteral("Expected quote before key name!"));
	}
	const auto keyStart = ++from;
	while (from != end && IsKeyByte(*from)) {
		++from;
	}
	// A view into _content, so the callback must copy the key to keep it.
	const auto key = QLatin1String(keyStart, int(from - keyStart));
	if (from == end || *from != '"') {
		return error(QString("Expected quote after key name '%1'!").arg(key));
	}
	++from;

	const auto endOfFile = [&] {
		return error(QString("Unexpected end of file in key '%1'!").arg(key));
	};
	if (!skipWhitespaces(from, end)) {
		return endOfFile();
	} else if (*from != '=') {
		return error(QString("'=' expected in key '%1'!").arg(key));
	}
	++from;
	if (!skipWhitespaces(from, end)) {
		return endOfFile();
	} else if (*from != '"') {
		return error(
			QString("Expected string after '=' in key '%1'!").arg(key));
	}
	++from;

	// Plain bytes are copied in runs: for a\"b in the file, the run a, the quote and the run b are
	// appended in turn.
	auto value = QByteArray();
	auto segmentStart = from;
	const auto flushSegment = [&](const char *till) {
		value.append(segmentStart, int(till - segmentStart));
	};
	while (true) {
		if (from == end) {
			return endOfFile();
		} else if (*from == '"') {
			break;
		} else if (*from == '\n') {
			return error(
				QString("Unexpected end of string in key '%1'!").arg(key));
		} else if (*from == '\\') {
			if (from + 1 == end) {
				return endOfFile();
			}
			// Other escapes are kept as written: \t stays a backslash and a t.
			const auto escaped = from[1];
			if (escaped == '"' || escaped == '\\' || escaped == 'n') {
				flushSegment(from);
				value.append(escaped == 'n' ? '\n' : escaped);
				from += 2;
				segmentStart = from;
				continue;
			}
		}
		++from;
	}
	flushSegment(from);
	++from;

	if (!skipWhitespaces(from, end)) {
		return endOfFile();
	} else if (*from != ';') {
		return error(
			QString("';' expected after \"value\" in key '%1'!").arg(key));
	}
	++from;
	// The result is ignored because the file may end after the semicolon; parse() then sees from
	// == end.
	skipWhitespaces(from, end);
	// Reached after the semicolon, so a broken pair is not delivered.
	_callback(key, value);
	return true;
}

} // namespace Lang
