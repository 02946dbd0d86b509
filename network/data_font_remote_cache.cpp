/*
 * Keeps a JSON file with the font categories and the first page of fonts for each, so the
 * catalogue can be shown without asking the network. A refresh fetches the categories, stages one
 * entry per category, then fills in the font lists as the answers arrive. The file is written
 * after the last answer, and _refreshing keeps a second refresh out until then. The callbacks hold
 * this object's pointer, so it must outlive a running refresh.
 */
#include "network/data_font_remote_cache.h"

#include "network/data_manager.h"
#include "util/json_util.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>

#include <memory>

namespace Data {
namespace {

constexpr auto kTypeIdKey = "fontTypeID";
constexpr auto kTypeNameKey = "fontType";
constexpr auto kListKey = "fontList";

} // namespace

// What the callbacks of one refresh share. The categories are freed when
// the last font list has been handled.
struct FontRemoteCache::Refresh {
	QList<Font::FontType*> types;
	int next = 0;
	// Counts answers still due, not requests in flight; it starts at the number of categories, and
	// the refresh ends when it reaches 0.
	int pending = 0;
	bool saved = false;

	~Refresh() {
		qDeleteAll(types);
	}
};

FontRemoteCache::FontRemoteCache() = default;

QString FontRemoteCache::cacheFilePath() const {
	return QString("%1%2").arg(Font::FontFolder(), Font::kCacheFileName);
}

QJsonArray FontRemoteCache::loadCache() const {
	return Util::JsonUtil::loadJsonArrayFromFile(cacheFilePath());
}

bool FontRemoteCache::isRefreshing() const {
	return _refreshing;
}

void FontRemoteCache::ensureCacheReady(bool force) {
	if (_refreshing) {
		return;
	}
	const auto info = QFileInfo(cacheFilePath());
	// An empty file counts as missing. With force the file is not looked at, but a running refresh
	// still wins.
	if (!force && info.exists() && info.size() > 0) {
		return;
	}
	refreshRemoteFontList();
}

void FontRemoteCache::refreshRemoteFontList() {
	// Set before the request, so a callback that runs early can clear it again through
	// finishRefresh().
	_refreshing = true;
	auto &font = Manager::instance()->font();
	const auto started = font.requestFontTypeList([=, this](
			bool ok,
			const QList<Font::FontType*> &types) {
		const auto refresh = std::make_shared<Refresh>();
		// Taken over before the check, so the early return frees the categories too.
		refresh->types = types;
		if (!ok || types.isEmpty()) {
			finishRefresh();
			return;
		}
		updateRemoteFontTypeList(types);
		// Must be set before the first request, as a request can be answered at once and counts
		// this down.
		refresh->pending = int(types.size());
		// A few at a time: each answer asks for the next category.
		for (auto i = 0; i != kParallelRequests; ++i) {
			requestNextFontList(refresh);
		}
	}, false);
	if (!started) {
		finishRefresh();
	}
}

void FontRemoteCache::requestNextFontList(
		const std::shared_ptr<Refresh> &refresh) {
	// Reached when there are fewer categories than parallel starts, or when the last ones are
	// already under way.
	if (refresh->next >= refresh->types.size()) {
		return;
	}
	const auto type = refresh->types[refresh->next++];
	const auto handled = [=, this](
			bool ok,
			const QList<Font::FontData*> &fonts,
			Font::FontType *category) {
		if (ok && !fonts.isEmpty()) {
			updateRemoteFontListByType(fonts, category);
			refresh->saved = true;
		}
		// The staged JSON holds its own data, so the records can go now.
		qDeleteAll(fonts);
		// With 5 categories, answers one to four take this branch and the fifth goes on to save. A
		// failed answer counts as well, or the refresh would not end.
		if (--refresh->pending > 0) {
			requestNextFontList(refresh);
			return;
		}
		// If no category gave fonts, the old file stays as it is.
		if (refresh->saved) {
			Util::JsonUtil::saveJsonToFile(_staging, cacheFilePath());
		}
		finishRefresh();
	};
	// A null category is answered at once, so the count still ends.
	auto &font = Manager::instance()->font();
	if (!font.requestFontList(handled, type, 1, kPageSize, false)) {
		handled(false, {}, type);
	}
}

void FontRemoteCache::updateRemoteFontTypeList(
		const QList<Font::FontType*> &types) {
	_staging = QJsonArray();
	for (const auto type : types) {
		if (!type) {
			continue;
		}
		auto object = QJsonObject();
		Util::JsonUtil::setValue(object, kTypeIdKey, type->fontTypeID);
		Util::JsonUtil::setValue(object, kTypeNameKey, type->name);
		_staging.append(object);
	}
}

void FontRemoteCache::updateRemoteFontListByType(
		const QList<Font::FontData*> &fonts,
		Font::FontType *type) {
	if (!type) {
		return;
	}
	for (auto i = 0, count = int(_staging.size()); i != count; ++i) {
		// toObject() returns a copy, so the changed object has to be put back with replace().
		auto object = _staging.at(i).toObject();
		const auto id = Util::JsonUtil::getValue(
			object,
			kTypeIdKey,
			QVariant()).toInt();
		if (id != type->fontTypeID) {
			continue;
		}
		auto list = QJsonArray();
		for (const auto font : fonts) {
			if (font) {
				list.append(Font::fontDataToQJsonObject(font));
			}
		}
		object.insert(kListKey, list);
		_staging.replace(i, object);
		return;
	}
}

void FontRemoteCache::finishRefresh() {
	_staging = QJsonArray();
	_refreshing = false;
}

} // namespace Data
