#pragma once

#include "lang_auto.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

namespace Lang {

// The texts of the current language, one per key. Starts with the built-in
// English texts; a language file replaces the values it defines.
class Instance {
public:
	Instance();

	void switchToCustomFile(const QString &path);
	bool loadFromCustomFile(const QString &path);

	[[nodiscard]] QString id() const;
	[[nodiscard]] QString getValue(ushort key) const;

private:
	void reset();
	void loadFromContent(const QByteArray &content);
	void applyValue(QLatin1String key, const QByteArray &value);

	QString _id;
	std::vector<QString> _values;

};

// The application's instance. The application object installs it while it
// owns one; reading it before that is a programming error.
void SetInstance(Instance *instance);
[[nodiscard]] Instance &GetInstance();

namespace details {

// The text of a key in the current language.
[[nodiscard]] QString Current(ushort key);

} // namespace details
} // namespace Lang
