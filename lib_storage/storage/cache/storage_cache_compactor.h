#pragma once

#include "base/binary_guard.h"
#include "crl/crl_object_async.h"
#include "storage/cache/storage_cache_types.h"
#include "storage/storage_encryption.h"

namespace Storage::Cache::details {

class CompactorObject;
class DatabaseObject;

// Rewrites a binlog with one store per live key into "binlog-temp",
// catches up with what was appended meanwhile and hands it back.
class Compactor {
public:
	struct Info {
		size_type till = 0;
		std::int32_t systemTime = 0;
		size_type keysCount = 0;
	};

	Compactor(
		crl::weak_on_queue<DatabaseObject> database,
		base::binary_guard guard,
		const QString &base,
		const Settings &settings,
		EncryptionKey &&key,
		const Info &info);
	~Compactor();

private:
	crl::object_on_queue<CompactorObject> _wrapped;

};

// Appends the binlog's data from position from to its end onto the
// compact file; the binlog's data size, or 0 on failure.
[[nodiscard]] size_type CatchUp(
	const QString &compactPath,
	const QString &binlogPath,
	const EncryptionKey &key,
	size_type from,
	size_type block);

} // namespace Storage::Cache::details
