#pragma once

#include <QtCore/QTranslator>

namespace Lang {

// Gives Qt's own editing menus (line edits, text edits) the texts of the
// key table.
class Translator final : public QTranslator {
public:
	~Translator() override;

	QString translate(
		const char *context,
		const char *sourceText,
		const char *disambiguation = nullptr,
		int n = -1) const override;

};

} // namespace Lang
