#pragma once

#include "Data/DataImage/sticker.h"
#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace Core {
class Settings;
} // namespace Core

namespace RightBar::Sticker {

// One category of the library and the stickers known of it.
class StickerData final {
public:
	StickerData(
		int typeId,
		const QString &typeIcon,
		const QString &second,
		const QString &typeName,
		std::vector<std::shared_ptr<Sticker>> stickers = {});

	[[nodiscard]] int typeId() const {
		return _typeId;
	}
	[[nodiscard]] const QString &typeIcon() const {
		return _typeIcon;
	}
	[[nodiscard]] const QString &second() const {
		return _second;
	}
	[[nodiscard]] const QString &typeName() const {
		return _typeName;
	}
	[[nodiscard]] const std::vector<std::shared_ptr<Sticker>> &stickers() const {
		return _stickers;
	}

	// A sticker whose id is already here is skipped.
	void append(std::shared_ptr<Sticker> sticker);
	void append(const std::vector<std::shared_ptr<Sticker>> &stickers);
	// Does nothing for a position outside the list.
	void remove(int index);

private:
	int _typeId = 0;
	QString _typeIcon;
	QString _second;
	QString _typeName;
	std::vector<std::shared_ptr<Sticker>> _stickers;

};

using Categories = std::vector<std::shared_ptr<StickerData>>;

// The most categories of a catalogue, and stickers of a list, taken from
// one reply or cache; the rest is dropped.
inline constexpr auto kMaxListRows = 1000;

// A sticker of a "stickerOpenDTOList" or "rows" element, with the type
// ids under the given key; missing keys read as 0 or empty.
[[nodiscard]] std::shared_ptr<Sticker> StickerFromJson(
	const nlohmann::json &element,
	const char *typeIdsKey);

// The categories of a catalogue array in order; only the first carries
// its stickers.
[[nodiscard]] Categories CategoriesFromCatalogue(
	const nlohmann::json &catalogue);

// A cache worth reading: a non-empty array of objects, each with "typeId"
// above 0, a non-empty "typeName" and an array "stickerOpenDTOList".
[[nodiscard]] bool IsValidCatalogue(const nlohmann::json &catalogue);

// The client of the sticker library: the catalogue, its cache file and
// change mark, the paged category lists, and the software version check.
// GUI thread only.
class Control final {
public:
	// The settings give the language and keep the catalogue mark.
	explicit Control(Core::Settings &settings);
	~Control();

	Control(const Control &) = delete;
	Control &operator=(const Control &) = delete;

	// The application's client, made on first use.
	[[nodiscard]] static Control &instance();

	// Fired each time a catalogue was parsed.
	[[nodiscard]] rpl::producer<Categories> stickersChanged() const;
	// A category whose page of stickers arrived.
	[[nodiscard]] rpl::producer<std::shared_ptr<StickerData>>
	stickerListChanges() const;
	[[nodiscard]] Categories currentStickerDatas() const;

	// Reads the cache unless a download runs or a catalogue is in memory
	// (always with force); an unusable cache is deleted and downloaded.
	void loadLocalJsonSticker(bool force);
	void getStickers();
	void checkIsNeedToUpdateStickers();
	void loadStickersWithData(StickerData *data);
	[[nodiscard]] QString getStickerTypeName(int stickerId) const;
	void getSpecStickers(
		int typeId,
		const QString &typeIcon,
		const QString &second,
		const QString &typeName,
		int pageNum,
		int pageSize,
		bool adminFlag);

	// Asks for the newest release; a manual check also tells when the
	// running version is the latest.
	void checkVersion(bool manual);

	[[nodiscard]] bool loaded() const;
	[[nodiscard]] bool downloading() const;

	// The cache file under the working folder.
	[[nodiscard]] static QString CacheFilePath();
	[[nodiscard]] static QString StickerFolder();

	// Milliseconds without a byte moving after which a request fails.
	static constexpr auto kTransferTimeout = 15000;
	// The largest reply body taken, as the back-end client takes it, and
	// that of the version reply, which carries a release note alone.
	static constexpr auto kMaxReplyBody = qint64(64) * 1024 * 1024;
	static constexpr auto kMaxVersionReply = qint64(1024) * 1024;
	// For tests.
	static void SetTransferTimeout(int milliseconds);

	class Impl;

private:
	std::shared_ptr<Impl> _impl;

};

} // namespace RightBar::Sticker
