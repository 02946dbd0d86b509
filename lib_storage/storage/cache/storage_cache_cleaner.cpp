/*
 * Removes the subfolders of a base folder except the one named after the current version.
 * Construction lists them and queues the first removal; each removal is a task that queues the
 * next one, until the list is empty and done gets the result.
 */
#include "storage/cache/storage_cache_cleaner.h"

#include <QtCore/QDir>

#include <vector>

namespace Storage::Cache::details {

class CleanerObject {
public:
	CleanerObject(
		crl::weak_on_queue<CleanerObject> weak,
		const QString &base,
		base::binary_guard &&guard,
		base::unique_function<void(Error)> done);

private:
	void start();
	void scheduleNext();
	void cleanNext();
	void done();

	crl::weak_on_queue<CleanerObject> _weak;
	QString _base;
	QString _errorPath;
	std::vector<QString> _queue;
	base::binary_guard _guard;
	base::unique_function<void(Error)> _done;

};

CleanerObject::CleanerObject(
	crl::weak_on_queue<CleanerObject> weak,
	const QString &base,
	base::binary_guard &&guard,
	base::unique_function<void(Error)> done)
: _weak(std::move(weak))
, _base(base)
, _guard(std::move(guard))
, _done(std::move(done)) {
	start();
}

void CleanerObject::start() {
	const auto entries = QDir(_base).entryList(
		QDir::Dirs | QDir::NoDotAndDotDot);
	_queue.assign(entries.begin(), entries.end());
	if (const auto version = ReadVersionValue(_base)) {
		const auto current = QString::number(*version);
		std::erase(_queue, current);
		scheduleNext();
	} else {
		// Without a version there is no telling which folder is in use, so nothing is deleted and
		// the version file is reported.
		_errorPath = VersionFilePath(_base);
		done();
	}
}

void CleanerObject::scheduleNext() {
	if (_queue.empty()) {
		done();
		return;
	}
	// The guard is checked before each folder. Once it is dead the chain stops and done is not
	// called.
	_weak.with([](CleanerObject &that) {
		if (that._guard.alive()) {
			that.cleanNext();
		}
	});
}

void CleanerObject::cleanNext() {
	const auto path = _base + _queue.back();
	_queue.pop_back();
	if (!QDir(path).removeRecursively()) {
		// A failure doesn't stop the other removals; the last path that failed is reported.
		_errorPath = path;
	}
	scheduleNext();
}

void CleanerObject::done() {
	if (_done) {
		_done(_errorPath.isEmpty()
			? Error::NoError()
			: Error{ Error::Type::IO, _errorPath });
	}
}

Cleaner::Cleaner(
	const QString &base,
	base::binary_guard &&guard,
	base::unique_function<void(Error)> done)
: _wrapped(base, std::move(guard), std::move(done)) {
}

Cleaner::~Cleaner() = default;

} // namespace Storage::Cache::details
