#include "printing/printer_error_handler.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

using Ui::Platform::KorvidPrinter;

class ErrorTexts : public ::testing::Test {
protected:
	static PrinterErrorHandler Handler(int language) {
		PrinterErrorHandler::SetLanguageProvider([=] { return language; });
		return PrinterErrorHandler();
	}
	void TearDown() override {
		PrinterErrorHandler::SetLanguageProvider(nullptr);
	}
};

TEST_F(ErrorTexts, EveryFileCarriesEveryCodeAndAlternates) {
	const int codes[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
		18, 19, 20, 21, 22, 23, 104, 108 };
	for (const auto language : { 1, 3, 4, 5, 6, 7, 9, 11 }) {
		SCOPED_TRACE(language);
		const auto handler = Handler(language);
		for (const auto code : codes) {
			const auto info = handler.getErrorInfoByKey(code);
			EXPECT_FALSE(info.errorTitle.isEmpty()) << code;
			EXPECT_FALSE(info.solution.isEmpty()) << code;
			EXPECT_NE(info.errorTitle, "Unknown Error") << code;
		}
		EXPECT_FALSE(handler.getErrorInfoByKey(3).solution1.isEmpty());
		EXPECT_FALSE(handler.getErrorInfoByKey(6).errorSubtitle1.isEmpty());
		EXPECT_FALSE(handler.getErrorInfoByKey(6).solution1.isEmpty());
		EXPECT_TRUE(handler.getErrorInfoByKey(1).solution1.isEmpty());
	}
}

TEST_F(ErrorTexts, EnglishKeepsItsWording) {
	const auto handler = Handler(3);
	EXPECT_EQ(handler.getErrorInfoByKey(16).errorTitle, "FRID abnormal");
	EXPECT_EQ(handler.getErrorInfoByKey(8).solution,
		"The print head temperature is  high. Please try again after cooling down.");
	EXPECT_EQ(handler.getErrorInfoByKey(11).solution,
		"Please press the print \"OK\" key to exit mode selection");
	EXPECT_EQ(handler.getErrorInfoByKey(2).errorSubtitle, "");
	EXPECT_EQ(handler.getErrorInfoByKey(108).errorTitle, "Out of paper");
}

TEST_F(ErrorTexts, UnknownCodesFallBackPerLanguage) {
	struct Case {
		int language;
		const char *title;
		const char *solution;
	};
	const Case cases[] = {
		{ 3, "Unknown Error", "Unknown Error" },
		{ 8, "Unknown Error", "Unknown Error" },
		{ 6, "Unknown Error", "Unknown Error" },
		{ 1, "未知错误", "未知错误请联系售后" },
	};
	for (const auto &c : cases) {
		const auto handler = Handler(c.language);
		for (const auto code : { 0, 17, 200 }) {
			const auto info = handler.getErrorInfoByKey(code);
			EXPECT_EQ(info.errorTitle, QString::fromUtf8(c.title));
			EXPECT_EQ(info.errorSubtitle, QString::fromUtf8(c.title));
			EXPECT_EQ(info.solution, QString::fromUtf8(c.solution));
			EXPECT_TRUE(info.solution1.isEmpty());
		}
	}
}

TEST_F(ErrorTexts, ModelAlternates) {
	const auto chinese = Handler(1);
	struct Case {
		int code;
		int type;
		const char *subtitle;
		const char *solution;
	};
	const Case cases[] = {
		{ 3, 5, "标签已用完", "请放入标签盒" },
		{ 3, 20, "标签已用完", "请放入标签盒" },
		{ 3, 6, "标签已用完", "请放入标签" },
		{ 3, 13, "标签已用完", "请放入标签" },
		{ 6, 13, "锁紧杆异常", "请合上锁紧杆" },
		{ 6, 14, "锁紧杆异常", "请合上锁紧杆" },
		{ 6, 12, "打印机异常", "请合上舱盖或锁紧杆" },
	};
	for (const auto &c : cases) {
		const auto info = chinese.getErrorInfoByKey(c.code, KorvidPrinter(c.type));
		EXPECT_EQ(info.errorSubtitle, QString::fromUtf8(c.subtitle)) << c.code << " " << c.type;
		EXPECT_EQ(info.solution, QString::fromUtf8(c.solution)) << c.code << " " << c.type;
		EXPECT_EQ(info.errorTitle, chinese.getErrorInfoByKey(c.code).errorTitle);
	}
	// An unknown code still falls back with a type.
	EXPECT_EQ(Handler(3).getErrorInfoByKey(17, KorvidPrinter(5)).errorTitle, "Unknown Error");
}

TEST_F(ErrorTexts, LanguageFromLocale) {
	struct Case {
		const char *locale;
		int expected;
	};
	const Case cases[] = {
		{ "zh_CN", 1 }, { "en_US", 3 }, { "pt_BR", 11 }, { "sv_SE", 3 },
		{ "ko_KR", 10 }, { "id_ID", 12 }, { "C", 3 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(PrinterErrorHandler::LanguageFromLocale(c.locale), c.expected) << c.locale;
	}
	// Korean, Russian and Indonesian read the English file.
	for (const auto language : { 8, 10, 12 }) {
		EXPECT_EQ(Handler(language).getErrorInfoByKey(104).solution, "Please close the cover");
	}
}

} // namespace
