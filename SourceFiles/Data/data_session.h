#pragma once

#include "Storage/file_download/file_download.h"
#include "core/application.h"
#include "storage/storage_databases.h"

namespace Data {

// Opens and holds the encrypted cache database of downloads; made by the
// application right after its database keeper.
class Session final
	: public Core::Service
	, public Storage::DownloadCacheHolder {
public:
	Session();
	~Session();

	[[nodiscard]] Storage::Cache::Database &cache() override;

	// The largest value stored under one key.
	static constexpr auto kMaxCacheValue = 10 * 1024 * 1024;

	// "Korvid/cache/" inside the working folder.
	[[nodiscard]] static QString CacheFolder();
	// The salt that the cache key is derived from, as configured.
	[[nodiscard]] static QByteArray CacheSalt();

private:
	Storage::DatabasePointer _cache;

};

} // namespace Data
