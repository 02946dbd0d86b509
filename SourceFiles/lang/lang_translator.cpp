#include "lang/lang_translator.h"

#include "lang/lang_instance.h"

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

Translator::~Translator() = default;

QString Translator::translate(
		const char *context,
		const char *sourceText,
		const char *disambiguation,
		int n) const {
	Q_UNUSED(disambiguation);
	Q_UNUSED(n);
	if (!context
		|| !sourceText
		|| (std::strcmp(context, "QWidgetTextControl") != 0
			&& std::strcmp(context, "QLineEdit") != 0)) {
		return QString();
	}
	for (const auto &[source, key] : kTranslations) {
		if (!std::strcmp(sourceText, source)) {
			return details::Current(key);
		}
	}
	return QString();
}

} // namespace Lang
