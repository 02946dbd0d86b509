// The list replies of the catalogue as their readers take them: font
// categories, font pages and fonts by id, label types, pages and search
// results, and the cloud, print-record and industry template lists. Every
// list stays within its bound.
#include "fuzz_support.h"

#include "Data/data_util.h"
#include "lang/lang_instance.h"
#include "network/data_font.h"
#include "network/data_label.h"
#include "network/data_login.h"

#include <cstdlib>

namespace {

// Hands one reply body to the reader that the input's mode picks and aborts when the list that
// comes back is longer than its bound, so the fuzzer keeps that input as a crash. Label pages and
// label searches go in as raw bytes, because their readers take the whole reply; the other modes
// pass through parseJson first and see only what it hands to the callback. The seeds are tagged
// with the same mode numbers, so each starts at the reader its shape was built for.
enum Mode {
	kFontTypes,
	kFontPage,
	kFontsById,
	kLabelTypes,
	kLabelPage,
	kLabelSearch,
	kCloudTemplates,
	kPrintTemplates,
	kSceneTemplates,
	kModes,
};

[[nodiscard]] QByteArray Envelope(const nlohmann::json &data) {
	return QByteArray::fromStdString(nlohmann::json{
		{ "code", 200 },
		{ "msg", "" },
		{ "data", data },
	}.dump());
}

void WriteSeeds(const QString &folder) {
	const auto font = nlohmann::json{
		{ "fontId", 5 },
		{ "typeId", 1 },
		{ "fontName", "Five" },
		{ "coverUrl", "https://fonts.invalid/5.png" },
		{ "pcCoverUrl", "https://fonts.invalid/5-pc.png" },
		{ "resourceUrl", "https://fonts.invalid/5.ttf" },
	};
	const auto label = nlohmann::json{
		{ "labelId", "9001" },
		{ "typeId", 1 },
		{ "labelType", 2 },
		{ "labelName", "K57-60x40" },
		{ "width", "50" },
		{ "height", "30" },
		{ "labelSize", "50*30mm" },
	};
	const auto template_ = nlohmann::json{
		{ "templateId", 7 },
		{ "id", 7 },
		{ "templateName", "Shelf" },
		{ "labelSize", "50*30mm" },
		{ "customLabelSize", "50mm*30mm" },
		{ "viewUrl", "https://previews.invalid/7.png" },
		{ "createTime", "2024-01-02 03:04:05" },
	};
	// Repeats one row, so the lists in the seeds hold a duplicate id from the start.
	const auto rows = [](const nlohmann::json &row) {
		return nlohmann::json::array({ row, row });
	};
	// The total claims 250 rows while two are present, so a reader meets a count that differs from
	// the rows it gets.
	const auto page = [&](const nlohmann::json &row) {
		return nlohmann::json{ { "total", 250 }, { "rows", rows(row) } };
	};
	fuzz::Seed(folder, "font_types", kFontTypes, Envelope(rows({
		{ "typeId", 1 },
		{ "typeName", "Serif" },
	})));
	fuzz::Seed(folder, "font_page", kFontPage, Envelope(page(font)));
	fuzz::Seed(folder, "fonts_by_id", kFontsById, Envelope(rows(font)));
	fuzz::Seed(folder, "label_types", kLabelTypes, Envelope(rows(label)));
	fuzz::Seed(folder, "label_page", kLabelPage, Envelope(page(label)));
	fuzz::Seed(folder, "label_search", kLabelSearch, Envelope(rows(label)));
	fuzz::Seed(folder, "cloud", kCloudTemplates, Envelope(page(template_)));
	fuzz::Seed(folder, "print", kPrintTemplates, Envelope(page(template_)));
	fuzz::Seed(folder, "scene", kSceneTemplates, Envelope(page(template_)));
	auto unnamed = template_;
	unnamed.erase("templateName");
	fuzz::Seed(folder, "print_unnamed", kPrintTemplates, Envelope(page(unnamed)));
}

template <typename List>
void Check(const std::optional<List> &list, int bound) {
	// No list at all passes, and so does a list exactly at the bound: with a bound of 100, 100
	// entries pass and 101 abort.
	if (list && int(list->size()) > bound) {
		std::abort();
	}
}

// The fonts arrive as raw pointers that belong to the caller, so they are deleted here; otherwise
// every accepted input would leak its list.
void CheckFonts(const std::optional<QList<Data::FontData*>> &list) {
	Check(list, Data::Font::kMaxFontRows);
	if (list) {
		qDeleteAll(*list);
	}
}

// The rows of a page's "data", or the "data" itself.
[[nodiscard]] const nlohmann::json &Rows(const nlohmann::json &data) {
	// Calling find is kept to objects; an array, or an object without "rows", is returned whole.
	// The result refers into the argument, so it must not outlive it.
	if (data.is_object()) {
		const auto i = data.find("rows");
		if (i != data.end()) {
			return *i;
		}
	}
	return data;
}

// Template readers fill a list passed by reference instead of returning an optional, so the size
// is checked here and not through Check. The list is new on each call, so rows of earlier inputs
// don't count against the bound.
void ReadTemplates(
		void (*read)(const nlohmann::json&, Data::Login::TemplateList&, unsigned int),
		const nlohmann::json &data) {
	auto list = Data::Login::TemplateList();
	read(Rows(data), list, 0u);
	if (int(list.size()) > Data::Login::kMaxListRows) {
		std::abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds, [] {
		// Templates without a name are named from the language.
		static auto lang = Lang::Instance();
		// Only a pointer is handed over, so the instance is static and outlives this callback.
		Lang::SetInstance(&lang);
	});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	// Whole replies go to their own readers.
	if (input.mode == kLabelPage) {
		const auto page = Data::Label::ReadListReply(input.data);
		if (page && int(page->labels.size()) > Data::Label::kMaxListRows) {
			std::abort();
		}
		return 0;
	} else if (input.mode == kLabelSearch) {
		Check(Data::Label::ReadSearchReply(input.data), Data::Label::kMaxListRows);
		return 0;
	}
	(void)Data::DataUtil::instance()->parseJson(input.data, [&](
			const nlohmann::json &data) {
		// Label pages and label searches have returned already, so they need no case here.
		switch (input.mode) {
		case kFontTypes: {
			const auto types = Data::Font::ReadTypeList(data);
			Check(types, Data::Font::kMaxFontTypes);
			if (types) {
				// Font types are raw pointers too, and CheckFonts takes only fonts, so they are
				// freed here.
				qDeleteAll(*types);
			}
		} break;
		case kFontPage: CheckFonts(Data::Font::ReadFontPage(data)); break;
		case kFontsById: CheckFonts(Data::Font::ReadFontsById(data)); break;
		case kLabelTypes:
			Check(Data::Label::ReadTypes(data), Data::Label::kMaxListRows);
			break;
		case kCloudTemplates:
			ReadTemplates(&Data::Login::ReadCloudTemplates, data);
			break;
		case kPrintTemplates:
			ReadTemplates(&Data::Login::ReadPrintTemplates, data);
			break;
		case kSceneTemplates:
			ReadTemplates(&Data::Login::ReadSceneTemplates, data);
			break;
		}
	});
	return 0;
}
