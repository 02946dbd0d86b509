#pragma once

#include "base/binary_guard.h"
#include "gsl/gsl"
#include "storage/cache/storage_cache_database.h"

#include <QtCore/QString>

#include <map>
#include <memory>

namespace Storage {

class Databases;

// A held cache database; releasing it hands the database back.
class DatabasePointer {
public:
	DatabasePointer(const DatabasePointer &other) = delete;
	DatabasePointer(DatabasePointer &&other);
	DatabasePointer &operator=(const DatabasePointer &other) = delete;
	DatabasePointer &operator=(DatabasePointer &&other);
	~DatabasePointer();

	[[nodiscard]] Cache::Database *get() const {
		return _value;
	}
	[[nodiscard]] Cache::Database &operator*() const;
	[[nodiscard]] Cache::Database *operator->() const;
	explicit operator bool() const {
		return _value != nullptr;
	}

private:
	friend class Databases;

	DatabasePointer(
		gsl::not_null<Databases*> owner,
		const std::unique_ptr<Cache::Database> &value);
	void destroy();

	Cache::Database *_value = nullptr;
	gsl::not_null<Databases*> _owner;

};

// Keeps one cache database per folder path, on the main thread. A
// released database is kept until its cleaner has finished.
class Databases {
public:
	DatabasePointer get(
		const QString &path,
		const Cache::details::Settings &settings);

private:
	friend class DatabasePointer;

	struct Kept {
		explicit Kept(std::unique_ptr<Cache::Database> database);

		std::unique_ptr<Cache::Database> database;
		base::binary_guard destroying;
	};

	void destroy(Cache::Database *database);

	std::map<QString, Kept> _map;

};

} // namespace Storage
