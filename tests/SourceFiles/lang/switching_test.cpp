/*
 * Checks that the chosen language reaches both the application's texts and those of Qt's widgets.
 * FakeSettings turns a language id into a file path, and Startup installs a translator and then
 * switches the manager to that file. The tests compare the key table with what
 * QCoreApplication::translate() returns and with the texts of real menus and dialogs. They also
 * cover a file that can't be loaded and the separate step that loads Qt's own translations.
 */
#include "lang/lang_cloud_manager.h"
#include "lang/lang_instance.h"
#include "lang/lang_translator.h"
#include "lang_test_utils.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <memory>

namespace {

// Stands in for the settings, which name the language file of the chosen
// language id.
class FakeSettings {
public:
	explicit FakeSettings(int language) : _language(language) {
	}
	[[nodiscard]] QString languageFile() const {
		switch (_language) {
		case 1: return ":/langs/lang_zh.strings";
		case 4: return ":/langs/lang_fr.strings";
		case 6: return ":/langs/lang_de.strings";
		}
		// Ids without a case of their own get the English file; the tests use 3 for this.
		return ":/langs/lang.strings";
	}

private:
	int _language = 0;

};

// The start-up order of the application: translator first, the language
// file once the settings are read.
class Startup {
public:
	explicit Startup(const QString &languageFile)
	: _manager(_fixture.instance()) {
		QCoreApplication::installTranslator(&_translator);
		// The translator is already installed at this point, so the tests also prove that it picks
		// up a language loaded later.
		_manager.switchToCustomFile(languageFile);
	}
	~Startup() {
		// Taken out while _translator still exists, before the members are destroyed.
		QCoreApplication::removeTranslator(&_translator);
	}

	[[nodiscard]] test::LangFixture &fixture() {
		return _fixture;
	}
	[[nodiscard]] Lang::Translator &translator() {
		return _translator;
	}

private:
	// Declared first because _manager is built from the fixture's instance; the reverse order of
	// destruction then keeps the instance alive longer than the manager.
	test::LangFixture _fixture;
	Lang::CloudManager _manager;
	Lang::Translator _translator;

};

[[nodiscard]] QString Menu(const char *context, const char *source) {
	// Asks the installed translators as Qt's widgets do, and gives back the source text if none of
	// them has an answer.
	return QCoreApplication::translate(context, source);
}

TEST(LangSwitching, LoadsTheChosenLanguageAndTranslatesQtMenus) {
	auto startup = Startup(FakeSettings(4).languageFile());
	EXPECT_EQ(Lang::details::Current(lng_language_name), QString::fromUtf8("Français"));
	// Each row pairs a source text, spelled with Qt's mnemonic mark, with the key whose text must
	// replace it.
	const struct {
		const char *source;
		ushort key;
	} menu[] = {
		{ "&Undo", lng_linux_menu_undo },
		{ "&Redo", lng_linux_menu_redo },
		{ "Cu&t", lng_mac_menu_cut },
		{ "&Copy", lng_mac_menu_copy },
		{ "&Paste", lng_mac_menu_paste },
		{ "Delete", lng_mac_menu_delete },
		{ "Select All", lng_mac_menu_select_all },
	};
	for (const auto &[source, key] : menu) {
		const auto french = Lang::details::Current(key);
		// If the French text equalled the English one, a translator stuck in English could pass
		// the comparisons below.
		EXPECT_NE(french, Lang::GetOriginalValue(key)) << source;
		EXPECT_EQ(Menu("QLineEdit", source), french);
		EXPECT_EQ(Menu("QWidgetTextControl", source), french);
		// Qt falls back to its own text for other contexts.
		EXPECT_EQ(Menu("QTextEdit", source), QString(source));
	}
	// Sources must match exactly: a trailing blank or another letter case leaves the text
	// untranslated.
	EXPECT_EQ(Menu("QLineEdit", "&Undo "), QString("&Undo "));
	EXPECT_EQ(Menu("QLineEdit", "select all"), QString("select all"));

	const auto translator = Lang::Translator();
	// A null string, unlike an empty one, tells Qt that the translator has no answer, so Qt goes
	// on to its own text.
	EXPECT_TRUE(translator.translate("QTextEdit", "&Copy").isNull());
	EXPECT_TRUE(translator.translate("QLineEdit", "Insert Unicode control character").isNull());
}

[[nodiscard]] QStringList LineEditMenu() {
	auto edit = QLineEdit();
	// The caller owns the menu. Declared after the edit, it is destroyed before it.
	const auto menu = std::unique_ptr<QMenu>(edit.createStandardContextMenu());
	auto result = QStringList();
	for (const auto action : menu->actions()) {
		if (!action->isSeparator()) {
			// Qt appends the shortcut after a tab, so "Undo\tCtrl+Z" is cut to "Undo".
			result.push_back(action->text().split('\t').front());
		}
	}
	return result;
}

TEST(LangSwitching, LineEditMenuFollowsTheLanguage) {
	auto startup = Startup(FakeSettings(4).languageFile());
	const auto menu = LineEditMenu();
	for (const auto key : { lng_linux_menu_undo, lng_mac_menu_copy, lng_mac_menu_select_all }) {
		EXPECT_TRUE(menu.contains(Lang::details::Current(key))) << menu.join(',').toStdString();
	}
}

TEST(LangSwitching, FileThatFailsToLoadKeepsEnglishMenus) {
	auto startup = Startup(":/langs/lang_missing.strings");
	// The mnemonic mark is gone, which shows that the key table's English text is used here and
	// not Qt's source text.
	EXPECT_EQ(Menu("QLineEdit", "&Copy"), QString("Copy"));
	EXPECT_EQ(Menu("QLineEdit", "Select All"), QString("Select All"));
	EXPECT_TRUE(LineEditMenu().contains("Paste"));
	// The failed load leaves exactly one line in the main log.
	EXPECT_EQ(startup.fixture().log().mainLines().size(), 1);
}

TEST(LangSwitching, EachSettingLoadsItsFile) {
	const struct {
		int language;
		const char *name;
	} cases[] = {
		{ 1, "中文简体" },
		{ 3, "English" },
		{ 6, "Deutsch" },
	};
	for (const auto &[language, name] : cases) {
		// Built anew in each round, so the translator is removed and the log cleared before the
		// next language.
		auto startup = Startup(FakeSettings(language).languageFile());
		EXPECT_EQ(Lang::details::Current(lng_language_name), QString::fromUtf8(name));
		EXPECT_TRUE(startup.fixture().log().mainLines().isEmpty());
	}
}

// The texts a file dialog of Qt's own widgets shows: its buttons and labels.
[[nodiscard]] QStringList FileDialogTexts() {
	auto dialog = QFileDialog(nullptr, "Korvid", QDir::tempPath());
	// A native dialog would have no Qt child widgets for the loops below to read.
	dialog.setOption(QFileDialog::DontUseNativeDialog);
	dialog.setFileMode(QFileDialog::ExistingFile);
	dialog.setAcceptMode(QFileDialog::AcceptOpen);
	dialog.show();
	// Lets the events that follow show() run before the texts are read.
	QCoreApplication::processEvents();
	auto result = QStringList();
	for (const auto button : dialog.findChildren<QAbstractButton*>()) {
		if (button->isVisible() && !button->text().isEmpty()) {
			result.push_back(button->text());
		}
	}
	for (const auto label : dialog.findChildren<QLabel*>()) {
		if (label->isVisible() && !label->text().isEmpty()) {
			result.push_back(label->text());
		}
	}
	return result;
}

// Qt's own dialogs speak the language loaded, from Qt's translations; the
// editing menus keep the key table's texts. Back in English, Qt's texts
// are its own again.
TEST(LangSwitching, QtDialogsFollowTheLanguage) {
	// Six texts are listed but five are expected in an English dialog, since the accept button
	// carries "Open" either with or without its mnemonic mark.
	const auto english = QStringList{
		"&Open", "Open", "Cancel", "Look in:", "File &name:", "Files of type:" };
	// Picks the English texts that occur whole in the given list; part of a longer text does not
	// count.
	const auto found = [&](const QStringList &texts) {
		auto result = QStringList();
		for (const auto &text : english) {
			if (texts.contains(text)) {
				result.push_back(text);
			}
		}
		return result;
	};
	{
		const auto file = FakeSettings(4).languageFile();
		auto startup = Startup(file);
		// Startup only switches the key table, so Qt's own translations have to be loaded
		// separately for the dialogs.
		ASSERT_TRUE(startup.translator().loadQtTranslations(file));
		// The key table still wins for the editing menu after Qt's French texts are loaded.
		EXPECT_EQ(Menu("QLineEdit", "&Copy"), Lang::details::Current(lng_mac_menu_copy));
		const auto texts = FileDialogTexts();
		// Guards the next check, which an empty list of texts would pass as well.
		EXPECT_GE(texts.size(), 5) << texts.join('|').toStdString();
		EXPECT_TRUE(found(texts).isEmpty()) << texts.join('|').toStdString();
		EXPECT_TRUE(texts.contains("Annuler")) << texts.join('|').toStdString();

		// For English the call returns false, yet it still drops the French texts, as the next
		// dialog shows.
		EXPECT_FALSE(startup.translator().loadQtTranslations(":/langs/lang.strings"));
		EXPECT_EQ(found(FileDialogTexts()).size(), 5);
	}
	// The code is what follows "lang_" in the file name; a name without that part means English.
	EXPECT_EQ(Lang::LanguageCodeOfFile(":/langs/lang_pt.strings"), "pt");
	EXPECT_EQ(Lang::LanguageCodeOfFile(":/langs/lang.strings"), "en");
	// Each language has Qt's translations, Portuguese from Brazil's.
	for (const auto code : { "zh", "it", "fr", "de", "es", "ja", "pt", "ko" }) {
		// A new translator for each code, so nothing loaded for one language can make the next one
		// pass.
		auto translator = Lang::Translator();
		EXPECT_TRUE(translator.loadQtTranslations(
			QString(":/langs/lang_%1.strings").arg(code))) << code;
	}
}

} // namespace
