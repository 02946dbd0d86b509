/*
 * Answers Qt's requests for texts from two sources. Edit-menu strings of the two text controls are
 * compared with a fixed table and come from the current language's keys; the rest goes to the Qt
 * catalogue held in _qt, if one is loaded. loadQtTranslations picks that catalogue by the code in
 * the language file's name.
 */
#include "lang/lang_translator.h"

#include "lang/lang_instance.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>

#include <cstring>

namespace Lang {
namespace {

struct Translation {
	const char *source = nullptr;
	ushort key = 0;
};

constexpr Translation kTranslations[] = {
	{ "&Undo", lng_linux_menu_undo },
	{ "&Redo", lng_linux_menu_redo },
	{ "Cu&t", lng_mac_menu_cut },
	{ "&Copy", lng_mac_menu_copy },
	{ "&Paste", lng_mac_menu_paste },
	{ "Delete", lng_mac_menu_delete },
	{ "Select All", lng_mac_menu_select_all },
};

} // namespace

QString LanguageCodeOfFile(const QString &languageFile) {
	// lang_zh_TW.strings gives zh_TW, as the split is at the first underscore.
	const auto base = QFileInfo(languageFile).completeBaseName();
	const auto separator = base.indexOf('_');
	return (separator < 0) ? QStringLiteral("en") : base.mid(separator + 1);
}

Translator::~Translator() = default;

bool Translator::loadQtTranslations(const QString &languageFile) {
	const auto code = LanguageCodeOfFile(languageFile);
	if (code.isEmpty() || code == QLatin1String("en")) {
		// Loading nothing drops what an earlier language loaded.
		return _qt.load(QString());
	}
	// The locale of a bare language is its main country's ("pt" reads
	// Qt's "pt_BR", "zh" its "zh_CN").
	return _qt.load(
		QLocale(code),
		QStringLiteral("qtbase"),
		QStringLiteral("_"),
		QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}


QString Translator::translate(
		const char *context,
		const char *sourceText,
		const char *disambiguation,
		int n) const {
	if (!context || !sourceText) {
		return QString();
	} else if (!std::strcmp(context, "QWidgetTextControl")
			|| !std::strcmp(context, "QLineEdit")) {
		for (const auto &[source, key] : kTranslations) {
			// Compares the exact bytes, mnemonic ampersand included.
			if (!std::strcmp(sourceText, source)) {
				return details::Current(key);
			}
		}
	}
	// A null string lets Qt go on to other translators and then to the source text.
	return _qt.isEmpty()
		? QString()
		: _qt.translate(context, sourceText, disambiguation, n);
}

} // namespace Lang
