/*
 * Hands out one database per path through a move-only pointer whose release starts the closing. A
 * released database stays in the map until its cleaner ends, and get() can take it back until
 * then. Kept::destroying tells the states apart: it is alive only after a release, so asking for a
 * path that is still held fails the assert in get().
 */
#include "storage/storage_databases.h"

#include "base/assertion.h"
#include "crl/crl_main_queue.h"

namespace Storage {

DatabasePointer::DatabasePointer(
	gsl::not_null<Databases*> owner,
	const std::unique_ptr<Cache::Database> &value)
: _value(value.get())
, _owner(owner) {
}

DatabasePointer::DatabasePointer(DatabasePointer &&other)
: _value(std::exchange(other._value, nullptr))
, _owner(other._owner) {
}

DatabasePointer &DatabasePointer::operator=(DatabasePointer &&other) {
	if (this != &other) {
		destroy();
		_owner = other._owner;
		_value = std::exchange(other._value, nullptr);
	}
	return *this;
}

DatabasePointer::~DatabasePointer() {
	destroy();
}

Cache::Database &DatabasePointer::operator*() const {
	Expects(_value != nullptr);

	return *_value;
}

Cache::Database *DatabasePointer::operator->() const {
	Expects(_value != nullptr);

	return _value;
}

void DatabasePointer::destroy() {
	// Clearing the pointer first makes a second call, or one on a moved-from pointer, do nothing.
	if (const auto value = std::exchange(_value, nullptr)) {
		_owner->destroy(value);
	}
}

Databases::Kept::Kept(std::unique_ptr<Cache::Database> database)
: database(std::move(database)) {
}

DatabasePointer Databases::get(
		const QString &path,
		const Cache::details::Settings &settings) {
	if (const auto i = _map.find(path); i != end(_map)) {
		auto &kept = i->second;
		Assert(kept.destroying.alive());
		// Replacing the guard ends its counterpart in the pending callback, which then leaves the
		// entry alone.
		kept.destroying = base::binary_guard();
		kept.database->reconfigure(settings);
		return DatabasePointer(this, kept.database);
	}
	const auto i = _map.emplace(
		path,
		Kept(std::make_unique<Cache::Database>(path, settings))).first;
	return DatabasePointer(this, i->second.database);
}

void Databases::destroy(Cache::Database *database) {
	for (auto &[path, kept] : _map) {
		if (kept.database.get() != database) {
			continue;
		}
		Assert(!kept.destroying.alive());
		database->close(nullptr);
		database->waitForCleaner([
			this,
			path = path,
			guard = kept.destroying.make_guard()
		]() mutable {
			crl::on_main([this, path, guard = std::move(guard)] {
				// Checked on the main thread, where get() runs too, so no get() can slip in
				// between the check and the erase.
				if (guard.alive()) {
					_map.erase(path);
				}
			});
		});
		return;
	}
}

} // namespace Storage
