#pragma once

#include "network/data_font.h"

#include <QtCore/QJsonArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace Data {

// The remote font catalogue (every category with the first page of its
// fonts) kept in the file "RemoteFontFile" of the font folder, so that
// the font chooser lists cloud fonts at once. A refresh asks for the
// categories' fonts a few at a time and writes the file once, at its end,
// when at least one category received fonts. GUI thread.
class FontRemoteCache final {
public:
	// Fonts kept per category: the first page.
	static constexpr auto kPageSize = 99;
	// Font lists asked for at the same time during a refresh.
	static constexpr auto kParallelRequests = 4;

	FontRemoteCache();

	// The font folder's "RemoteFontFile".
	[[nodiscard]] QString cacheFilePath() const;
	// The catalogue, empty when there is no file or no list in it.
	[[nodiscard]] QJsonArray loadCache() const;
	[[nodiscard]] bool isRefreshing() const;

	// Nothing while refreshing; without force nothing either when the file
	// exists and is not empty.
	void ensureCacheReady(bool force);
	void refreshRemoteFontList();

	// The steps of a refresh.
	void updateRemoteFontTypeList(const QList<Font::FontType*> &types);
	void updateRemoteFontListByType(
		const QList<Font::FontData*> &fonts,
		Font::FontType *type);
	void finishRefresh();

private:
	struct Refresh;

	// Asks for the next category's fonts of the refresh, if any is left.
	void requestNextFontList(const std::shared_ptr<Refresh> &refresh);

	QJsonArray _staging;
	bool _refreshing = false;

};

} // namespace Data
