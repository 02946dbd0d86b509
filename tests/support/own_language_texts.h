#pragma once

// The texts of the program's own in a language, for the fit walk's check
// that none of them is elided. Header only: the support
// library sits below the language layer.
#include "lang/lang_instance.h"
#include "lang_auto.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace test {

// The texts of the language file given (the program's embedded default
// where it is empty), read into an instance of their own.
[[nodiscard]] inline std::function<bool(const QString&)> OwnLanguageTexts(
		const QString &file) {
	auto instance = Lang::Instance();
	if (!file.isEmpty()) {
		instance.loadFromCustomFile(file);
	}
	auto texts = std::make_shared<QSet<QString>>();
	for (ushort key = 0; key != Lang::kKeysCount; ++key) {
		const auto text = instance.getValue(key);
		if (!text.trimmed().isEmpty()) {
			texts->insert(text);
		}
	}
	return [=](const QString &text) {
		return texts->contains(text);
	};
}

} // namespace test
