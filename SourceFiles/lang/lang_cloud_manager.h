#pragma once

#include <QtCore/QString>

namespace Lang {

class Instance;

// Loads the language file chosen in the settings into the key table, once
// at start.
class CloudManager {
public:
	explicit CloudManager(Instance &langpack);

	void switchToCustomFile(const QString &path);

private:
	Instance &_langpack;

};

} // namespace Lang
