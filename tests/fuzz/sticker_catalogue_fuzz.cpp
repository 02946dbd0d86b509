// The sticker catalogue: the back end's reply as the library takes it (the
// envelope, the cache file written from its "data"), and a cache file as it
// lies on disk, read back by the library's client.
#include "fuzz_support.h"
#include "storage_support.h"

#include "Data/data_util.h"
#include "Storage/storage.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "panels/sticker_control.h"
#include "util/json_util.h"

#include <QtCore/QDir>

namespace {

using RightBar::Sticker::Control;

enum Mode {
	kReply,
	kCache,
	kModes,
};

// Three types of three stickers each. The ids are type * 100 + i, so they don't repeat across
// types: the second sticker of type 2 is 201. A type's own typeId is a number, while its stickers
// carry it as a string.
nlohmann::json Catalogue() {
	auto result = nlohmann::json::array();
	for (auto type = 1; type != 4; ++type) {
		auto stickers = nlohmann::json::array();
		for (auto i = 0; i != 3; ++i) {
			stickers.push_back({
				{ "stickerId", type * 100 + i },
				{ "typeId", std::to_string(type) },
				{ "stickerName", "Sticker " + std::to_string(i) },
				{ "imageUrl", "https://stickers.invalid/" + std::to_string(i) + ".png" },
			});
		}
		result.push_back({
			{ "typeId", type },
			{ "typeIcon", "https://stickers.invalid/icon.png" },
			{ "typeName", "Type " + std::to_string(type) },
			{ "stickerOpenDTOList", stickers },
		});
	}
	return result;
}

void WriteSeeds(const QString &folder) {
	const auto catalogue = Catalogue();
	// The whole envelope is the seed here, while the cache seed below holds only what goes under
	// "data".
	fuzz::Seed(folder, "reply", kReply, QByteArray::fromStdString(nlohmann::json{
		{ "code", 200 },
		{ "msg", "" },
		{ "data", catalogue },
	}.dump()));
	fuzz::FreshWorkingFolder();
	{
		auto settings = Core::Settings();
		// Not used by name, but kept alive through the write, which goes through
		// Storage::instance().
		auto storage = fuzz::MakeStorage(settings);
		QDir().mkpath(Control::StickerFolder());
		Storage::instance().writeStickers(
			Control::CacheFilePath(),
			Util::JsonUtil::jsonToQString(catalogue));
	}
	// Read after the block, when the storage that wrote the file is gone, but before the working
	// folder is cleared, as the file lies there.
	fuzz::Seed(folder, "cache", kCache, fuzz::ReadFile(Control::CacheFilePath()));
	gWorkingDir = QString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	// Each input starts from an empty folder, so a cache file from an earlier one can't be taken
	// for this one's.
	fuzz::FreshWorkingFolder();
	{
		auto settings = Core::Settings();
		auto storage = fuzz::MakeStorage(settings);
		QDir().mkpath(Control::StickerFolder());
		if (input.mode == kReply) {
			// As the client takes a catalogue download.
			(void)Data::DataUtil::instance()->parseJson(input.data, [&](
					const nlohmann::json &data) {
				// Anything but a non-empty array leaves the cache unwritten; the loading below
				// then runs with no cache file from this input.
				if (data.is_array() && !data.empty()) {
					Storage::instance().writeStickers(
						Control::CacheFilePath(),
						Util::JsonUtil::jsonToQString(data));
					(void)RightBar::Sticker::CategoriesFromCatalogue(data);
				}
			});
		} else {
			// These bytes lie on disk exactly as given, while a reply reaches the cache only as
			// JSON that was parsed and written out again.
			fuzz::WriteFile(Control::CacheFilePath(), input.data);
		}
		// Both modes meet here: the file has to be in place before the control is made and told to
		// load it.
		auto control = Control(settings);
		control.loadLocalJsonSticker(true);
		for (const auto &category : control.currentStickerDatas()) {
			// A category's stickers are loaded before its list is walked; the ids looked up below
			// come from that list.
			control.loadStickersWithData(category.get());
			for (const auto &sticker : category->stickers()) {
				(void)control.getStickerTypeName(sticker->stickerId());
			}
		}
	}
	gWorkingDir = QString();
	return 0;
}
