#include "Data/data_session.h"

#include "Storage/local_key.h"
#include "base/assertion.h"
#include "core/settings_globals.h"
#include "storage/storage_encryption.h"

namespace Data {
namespace {

Storage::DatabasePointer OpenCache() {
	Expects(Core::Application::Instance != nullptr);

	auto settings = Storage::Cache::Database::Settings();
	settings.maxDataSize = Session::kMaxCacheValue;
	settings.resetOnWrongKey = true;
	return Core::App().cacheDatabases().get(Session::CacheFolder(), settings);
}

} // namespace

Session::Session() : _cache(OpenCache()) {
	const auto key = Storage::details::CreateLegacyLocalKey(
		QByteArray(),
		CacheSalt());
	const auto &data = key->data();
	auto bytes = std::vector<bytes::type>(data.begin(), data.end());
	_cache->open(Storage::EncryptionKey(std::move(bytes)), nullptr);
}

Session::~Session() = default;

Storage::Cache::Database &Session::cache() {
	return *_cache;
}

QString Session::CacheFolder() {
	return gWorkingDir + "Korvid/" + "cache" + "/";
}

QByteArray Session::CacheSalt() {
	return QByteArray(KORVID_CACHE_SALT);
}

} // namespace Data
