/*
 * Feeds the font, label and template readers replies far longer than they accept and checks that
 * each cuts its list at its own bound. A single row carries the fields of all the readers, so one
 * repeated array, bare or wrapped as a page, serves every case. A table pairs each reader with its
 * constant, and a loop compares the resulting size with it. A last check shows that cutting the
 * rows leaves the reported total alone.
 */
#include "network/data_font.h"
#include "network/data_label.h"
#include "network/data_login.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <type_traits>

namespace {

using json = nlohmann::json;

// One row repeated (a second apart, so that the template lists keep each
// copy): the replies that made the window build every copy.
[[nodiscard]] json Repeated(json row, int times) {
	auto result = json::array();
	for (auto i = 0; i != times; ++i) {
		// With 2000 copies the times run from 00:00:00 to 00:33:19, all different.
		row["createTime"] = QDateTime(QDate(2024, 1, 2), QTime(0, 0))
			.addSecs(i)
			.toString("yyyy-MM-dd HH:mm:ss")
			.toStdString();
		result.push_back(row);
	}
	return result;
}

TEST(ListBounds, RepliesRepeated2000TimesKeepTheirBound) {
	constexpr auto kTimes = 2000;
	const auto row = json{
		{ "typeId", 1 },
		{ "typeName", "Retail" },
		{ "fontId", 5 },
		{ "fontName", "Five" },
		{ "templateId", 7 },
		{ "id", 7 },
		{ "templateName", "Shelf" },
		{ "labelId", "9001" },
	};
	const auto rows = Repeated(row, kTimes);
	const auto count = [](auto &&list) {
		// A reader that refuses the reply counts as -1, which cannot equal a bound above zero.
		const auto result = int(list ? list->size() : -1);
		if (list) {
			using Element = std::decay_t<decltype(list->front())>;
			// Lists of raw pointers leave their entries to the caller, so they are deleted once
			// the size is taken.
			if constexpr (std::is_pointer_v<Element>) {
				qDeleteAll(*list);
			}
		}
		return result;
	};
	const auto templates = [&](auto read) {
		auto list = Data::Login::TemplateList();
		// The 0u is the key for rows without a readable time; no row here needs it.
		read(rows, list, 0u);
		return int(list.size());
	};
	const auto page = json{ { "total", kTimes }, { "rows", rows } };
	const auto labelPage = QByteArray::fromStdString(json{
		{ "code", 200 },
		{ "data", page },
	}.dump());
	const struct {
		const char *name;
		std::function<int()> read;
		int bound;
	} cases[] = {
		{ "font categories", [&] { return count(Data::Font::ReadTypeList(rows)); },
			Data::Font::kMaxFontTypes },
		{ "font page", [&] { return count(Data::Font::ReadFontPage(page)); },
			Data::Font::kMaxFontRows },
		{ "fonts by id", [&] { return count(Data::Font::ReadFontsById(rows)); },
			Data::Font::kMaxFontRows },
		{ "label types", [&] { return count(Data::Label::ReadTypes(rows)); },
			Data::Label::kMaxListRows },
		{ "label page", [&] {
			const auto read = Data::Label::ReadListReply(labelPage);
			return read ? int(read->labels.size()) : -1;
		}, Data::Label::kMaxListRows },
		{ "cloud templates", [&] { return templates(&Data::Login::ReadCloudTemplates); },
			Data::Login::kMaxListRows },
		{ "print records", [&] { return templates(&Data::Login::ReadPrintTemplates); },
			Data::Login::kMaxListRows },
		{ "industry templates", [&] { return templates(&Data::Login::ReadSceneTemplates); },
			Data::Login::kMaxListRows },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		EXPECT_GT(entry.bound, 0);
		// Were a bound 2000 or more, the equality below could hold without anything being cut.
		EXPECT_LT(entry.bound, kTimes);
		EXPECT_EQ(entry.read(), entry.bound);
	}
	// A font page still reports the total the catalogue gave.
	const auto fonts = Data::Font::ReadFontPage(page);
	ASSERT_TRUE(fonts.has_value());
	EXPECT_EQ(fonts->front()->totalCount, kTimes);
	qDeleteAll(*fonts);
}

} // namespace
