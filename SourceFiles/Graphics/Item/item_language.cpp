/*
 * Asks the application for its interface language once it is launched, and before that answers
 * English and not Chinese.
 */
#include "Graphics/Item/item_language.h"

#include "core/application.h"
#include "core/core_settings.h"

namespace Graphics::Item {

int InterfaceLanguage() {
	return Core::IsAppLaunched()
		? int(Core::App().settings().language())
		: int(Core::Settings::Language::English);
}

bool InterfaceIsChinese() {
	return Core::IsAppLaunched() && Core::App().isChinese();
}

} // namespace Graphics::Item
