#pragma once

#include <QtCore/QTranslator>

namespace Lang {

// Gives Qt's own editing menus (line edits, text edits) the texts of the
// key table, and Qt's other texts (file dialogs, message boxes) those of
// Qt's own translations of the language loaded.
class Translator final : public QTranslator {
public:
	~Translator() override;

	// Loads Qt's translations for the language of a language file (as
	// ":/langs/lang_fr.strings"); English and a language Qt has no
	// translations of leave Qt's texts as they are. Whether some were
	// loaded.
	bool loadQtTranslations(const QString &languageFile);

	QString translate(
		const char *context,
		const char *sourceText,
		const char *disambiguation = nullptr,
		int n = -1) const override;

private:
	QTranslator _qt;

};

// The language code of a language file: "fr" for "lang_fr.strings", "en"
// for the English "lang.strings".
[[nodiscard]] QString LanguageCodeOfFile(const QString &languageFile);

} // namespace Lang
