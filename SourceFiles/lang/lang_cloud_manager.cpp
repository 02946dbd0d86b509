/*
 * Passes a language file path on to the Instance it refers to, which must outlive it.
 */
#include "lang/lang_cloud_manager.h"

#include "lang/lang_instance.h"

namespace Lang {

CloudManager::CloudManager(Instance &langpack)
: _langpack(langpack) {
}

void CloudManager::switchToCustomFile(const QString &path) {
	_langpack.switchToCustomFile(path);
}

} // namespace Lang
