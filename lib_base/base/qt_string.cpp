/*
 * Blanks control codes first, since simplified() keeps those that aren't whitespace.
 */
#include "base/qt_string.h"

namespace base {

QString CleanAndSimplify(QString text) {
	for (auto &ch : text) {
		if (ch.unicode() <= 31) {
			ch = QChar(' ');
		}
	}
	return text.simplified();
}

} // namespace base
