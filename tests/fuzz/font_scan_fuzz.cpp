// The font scan of a label document: the fonts an opened document names,
// as the open fetches them (each id once, above 0).
#include "fuzz_support.h"

#include "home_page/template_util.h"
#include "util/json_util.h"

#include <cstdlib>
#include <set>

namespace {

// The four ids reach the scan by different routes: 12 as a number, 13 as a numeric string, 14 in
// an entry of a form and 15 merged inside that entry. The form then names 12 again, so the seed
// also covers a repeated id.
nlohmann::json Document() {
	auto layers = nlohmann::json::array();
	layers.push_back({
		{ "type", 4 },
		{ "textAttribution", {
			{ "fontId", 12 },
			{ "fontName", "Twelve" },
			{ "fontUrl", "https://fonts.invalid/twelve.ttf" },
		} },
	});
	layers.push_back({ { "type", 4 }, { "textAttribution", { { "fontId", "13" } } } });
	layers.push_back({
		{ "type", 15 },
		{ "formAttribution", nlohmann::json::array({
			{ { "fontId", 14 }, { "formItemMerge", nlohmann::json::array({
				{ { "fontId", 15 } },
			}) } },
			{ { "fontId", 12 } },
		}) },
	});
	return { { "layers", layers } };
}

void WriteSeeds(const QString &folder) {
	fuzz::Seed(folder, "document", 0, QByteArray::fromStdString(Document().dump()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	// With one mode the first byte picks nothing, as any byte % 1 is 0, yet it is still cut off
	// the text.
	const auto input = fuzz::Split(data, size, 1);
	const auto document = Util::JsonUtil::readJson(input.data);
	if (!document) {
		return 0;
	}
	auto seen = std::set<int>();
	for (const auto &font : TemplateUtil::FontsNamed(*document)) {
		// An insert that adds nothing means a repeat: ids 12, 13, 12 abort at the third.
		if (font.id <= 0 || !seen.insert(font.id).second) {
			std::abort();
		}
		(void)font.name.size();
		(void)font.url.size();
	}
	return 0;
}
