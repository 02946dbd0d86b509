#include "printer_error_handler.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>

#include <mutex>

namespace {

constexpr auto kChinese = 1;

std::mutex ProviderMutex;
std::function<int()> LanguageProvider;

int EffectiveLanguage() {
	const auto lock = std::lock_guard(ProviderMutex);
	return LanguageProvider
		? LanguageProvider()
		: PrinterErrorHandler::LanguageFromLocale(QLocale::system().name());
}

QString ResourceFor(int language) {
	switch (language) {
	case 1: return ":/JSON/PrinterAbnormal_zh.json";
	case 5: return ":/JSON/PrinterAbnormal_it.json";
	case 4: return ":/JSON/PrinterAbnormal_fr.json";
	case 6: return ":/JSON/PrinterAbnormal_de.json";
	case 7: return ":/JSON/PrinterAbnormal_es.json";
	case 9: return ":/JSON/PrinterAbnormal_ja.json";
	case 11: return ":/JSON/PrinterAbnormal_pt.json";
	}
	return ":/JSON/PrinterAbnormal_en.json";
}

bool HasSolutionAlternate(int type) {
	switch (type) {
	case 5: case 2: case 22: case 1: case 3: case 7: case 8: case 10: case 20:
		return true;
	}
	return false;
}

} // namespace

// Resources of a static library are registered by hand.
static void InitResources() {
	Q_INIT_RESOURCE(printer_errors);
}

void PrinterErrorHandler::SetLanguageProvider(std::function<int()> provider) {
	const auto lock = std::lock_guard(ProviderMutex);
	LanguageProvider = std::move(provider);
}

int PrinterErrorHandler::LanguageFromLocale(const QString &localeName) {
	const auto code = localeName.left(2).toLower();
	static const auto ids = QMap<QString, int>{
		{ "zh", 1 }, { "en", 3 }, { "fr", 4 }, { "it", 5 }, { "de", 6 },
		{ "es", 7 }, { "ru", 8 }, { "ja", 9 }, { "ko", 10 }, { "pt", 11 },
		{ "id", 12 },
	};
	return ids.value(code, 3);
}

PrinterErrorHandler::PrinterErrorHandler()
: _language(EffectiveLanguage()) {
	InitResources();
	const auto path = ResourceFor(_language);
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		qWarning() << "Failed to open file:" << path;
		return;
	}
	const auto document = QJsonDocument::fromJson(
		QString::fromUtf8(file.readAll()).toUtf8());
	if (!document.isObject()) {
		qWarning() << "Invalid JSON structure in file:" << path;
		return;
	}
	const auto root = document.object();
	for (auto i = root.begin(); i != root.end(); ++i) {
		if (!i.key().startsWith("error")) {
			continue;
		}
		const auto value = i.value().toObject();
		_errors.insert(i.key(), {
			value.value("errorTitle").toString(),
			value.value("errorSubtitle").toString(),
			value.value("solution").toString(),
			value.value("errorSubtitle1").toString(),
			value.value("solution1").toString(),
		});
	}
}

PrinterErrorInfo PrinterErrorHandler::entry(const QString &key) const {
	return _errors.value(key);
}

PrinterErrorInfo PrinterErrorHandler::getErrorInfoByKey(int code) const {
	const auto key = QString("error%1").arg(code);
	const auto i = _errors.constFind(key);
	if (i != _errors.constEnd()) {
		return *i;
	} else if (_language == kChinese) {
		return {
			QString::fromUtf8("未知错误"),
			QString::fromUtf8("未知错误"),
			QString::fromUtf8("未知错误请联系售后"),
		};
	}
	return { "Unknown Error", "Unknown Error", "Unknown Error" };
}

PrinterErrorInfo PrinterErrorHandler::getErrorInfoByKey(
		int code,
		Ui::Platform::KorvidPrinter type) const {
	if (code == 6 && (type == 13 || type == 14)) {
		auto result = entry("error6");
		result.errorSubtitle = result.errorSubtitle1;
		result.solution = result.solution1;
		return result;
	}
	if (code == 3 && HasSolutionAlternate(type)) {
		auto result = entry("error3");
		result.solution = result.solution1;
		return result;
	}
	return getErrorInfoByKey(code);
}
