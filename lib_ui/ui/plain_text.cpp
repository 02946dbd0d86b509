/*
 * Filters the url() names in a style sheet and passes the result on to a widget or the
 * application.
 */
#include "ui/plain_text.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace Ui {

QString ResourceOnlyStyleSheet(const QString &sheet) {
	if (!sheet.contains(QLatin1String("url("), Qt::CaseInsensitive)) {
		return sheet;
	}
	static const auto url = QRegularExpression(
		QStringLiteral(R"(url\(\s*(['"]?)(.*?)\1\s*\))"),
		QRegularExpression::CaseInsensitiveOption);
	auto result = QString();
	auto from = 0;
	auto matches = url.globalMatch(sheet);
	while (matches.hasNext()) {
		const auto match = matches.next();
		// Group 2 is the name without its quotes: url(':/a.png') is copied whole, while
		// url('a.png') becomes url().
		const auto name = match.captured(2);
		const auto own = name.startsWith(QLatin1String(":/"))
			|| name.startsWith(QLatin1String("qrc:/"), Qt::CaseInsensitive);
		// Copies the text between the last match and this one unchanged; the rest of the sheet
		// follows after the loop.
		result += sheet.mid(from, match.capturedStart() - from);
		result += own ? match.captured(0) : QStringLiteral("url()");
		from = match.capturedEnd();
	}
	result += sheet.mid(from);
	return result;
}

void SetStyleSheet(QWidget *widget, const QString &sheet) {
	widget->setStyleSheet(ResourceOnlyStyleSheet(sheet));
}

void SetStyleSheet(QApplication *application, const QString &sheet) {
	application->setStyleSheet(ResourceOnlyStyleSheet(sheet));
}

} // namespace Ui
