/*
 * Shared helpers for the language tests: they split a strings file into pairs plus an error text,
 * build the stored form of a tag, and keep a Lang::Instance installed for as long as a fixture
 * lives.
 */
#include "lang_test_utils.h"

#include "lang/lang_file_parser.h"

#include <QtCore/QFile>

namespace test {

const LanguageFile kLanguageFiles[9] = {
	{ "en", ":/langs/lang.strings" },
	{ "zh", ":/langs/lang_zh.strings" },
	{ "fr", ":/langs/lang_fr.strings" },
	{ "it", ":/langs/lang_it.strings" },
	{ "de", ":/langs/lang_de.strings" },
	{ "es", ":/langs/lang_es.strings" },
	{ "ja", ":/langs/lang_ja.strings" },
	{ "ko", ":/langs/lang_ko.strings" },
	{ "pt", ":/langs/lang_pt.strings" },
};

Parsed Parse(const QByteArray &content) {
	auto result = Parsed();
	const auto parser = Lang::FileParser(content, [&](
			QLatin1String key,
			const QByteArray &value) {
		result.pairs.emplace_back(QByteArray(key.data(), key.size()), value);
	});
	result.errors = parser.errors();
	return result;
}

QString Marker(ushort tag) {
	// The tag index is added to 0x20, so tag 5 gives the units 0x10, 0x20, 0x25, 0x10.
	const QChar units[] = { QChar(0x10), QChar(0x20), QChar(0x20 + tag), QChar(0x10) };
	return QString(units, 4);
}

QByteArray ResourceBytes(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

LangFixture::LangFixture()
: _log(InstallIntegration())
, _instance(std::make_unique<Lang::Instance>()) {
	Lang::SetInstance(_instance.get());
	_log.setSkipDebug(false);
	_log.clear();
}

LangFixture::~LangFixture() {
	// Uninstalled here because _instance is destroyed only after this body has run.
	Lang::SetInstance(nullptr);
}

QString LangFixture::writeFile(const QString &name, const QByteArray &data) {
	const auto path = _dir.filePath(name);
	auto file = QFile(path);
	// A short write counts as a failure too, and the caller gets a null path.
	if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
		return QString();
	}
	return path;
}

} // namespace test
