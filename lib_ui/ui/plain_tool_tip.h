#pragma once

#include <QtCore/QString>
#include <QtGui/QTextDocument>

namespace Ui {

// A tool tip of outside text (a name, a file, a cell): shown as written.
// A tool tip that looks like markup is taken as rich text by Qt, which
// would read pictures and files it names; such a text is escaped.
[[nodiscard]] inline QString PlainToolTip(const QString &text) {
	return Qt::mightBeRichText(text)
		? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap)
		: text;
}

} // namespace Ui
