#pragma once

#include "lang/lang_instance.h"
#include "support/test_integration.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Readable texts in test failures.
inline void PrintTo(const QString &value, std::ostream *os) {
	*os << '"' << value.toStdString() << '"';
}

namespace test {

// The nine embedded language files with their language names.
struct LanguageFile {
	const char *code = nullptr;
	const char *path = nullptr;

	friend void PrintTo(const LanguageFile &value, std::ostream *os) {
		*os << value.code;
	}
};
extern const LanguageFile kLanguageFiles[9];

using Pairs = std::vector<std::pair<QByteArray, QByteArray>>;

// Parses content and collects the pairs and the errors.
struct Parsed {
	Pairs pairs;
	QString errors;
};
[[nodiscard]] Parsed Parse(const QByteArray &content);

// The stored form of a tag inside a value.
[[nodiscard]] QString Marker(ushort tag);

// The raw bytes of an embedded file.
[[nodiscard]] QByteArray ResourceBytes(const QString &path);

// An installed language instance for one test, with a clean log.
class LangFixture {
public:
	LangFixture();
	~LangFixture();

	[[nodiscard]] Lang::Instance &instance() {
		return *_instance;
	}
	[[nodiscard]] Integration &log() {
		return _log;
	}
	[[nodiscard]] QString writeFile(const QString &name, const QByteArray &data);

private:
	Integration &_log;
	std::unique_ptr<Lang::Instance> _instance;
	QTemporaryDir _dir;

};

} // namespace test
