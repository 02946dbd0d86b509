#pragma once

#include "base/binary_guard.h"
#include "base/unique_function.h"
#include "crl/crl_object_async.h"
#include "storage/cache/storage_cache_types.h"

namespace Storage::Cache::details {

class CleanerObject;

// Deletes the version folders of a database that are not in use, one
// folder per task on a queue of its own.
class Cleaner {
public:
	Cleaner(
		const QString &base,
		base::binary_guard &&guard,
		base::unique_function<void(Error)> done);
	~Cleaner();

private:
	crl::object_on_queue<CleanerObject> _wrapped;

};

} // namespace Storage::Cache::details
