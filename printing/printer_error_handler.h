#pragma once

#include "printer_models.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>

struct PrinterErrorInfo {
	QString errorTitle;
	QString errorSubtitle;
	QString solution;
	QString errorSubtitle1;
	QString solution1;
};

// Printer error codes as texts in the user's language.
class PrinterErrorHandler {
public:
	PrinterErrorHandler();

	[[nodiscard]] PrinterErrorInfo getErrorInfoByKey(int code) const;
	[[nodiscard]] PrinterErrorInfo getErrorInfoByKey(
		int code,
		Ui::Platform::KorvidPrinter type) const;

	// The effective language id of the program settings; until one is
	// installed, the id derived from the system language.
	static void SetLanguageProvider(std::function<int()> provider);
	[[nodiscard]] static int LanguageFromLocale(const QString &localeName);

private:
	[[nodiscard]] PrinterErrorInfo entry(const QString &key) const;

	int _language = 0;
	QMap<QString, PrinterErrorInfo> _errors;

};
