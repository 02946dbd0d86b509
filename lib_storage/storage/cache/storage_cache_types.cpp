/*
 * Builds the paths of a database folder, reads and writes its version file, and packs the counts
 * and sizes of log records. The path helpers work on the slash-ended base that ComputeBasePath()
 * makes, and two of them assert that slash. The record constructors store their count through
 * Packed3::set(), and validateCount() reads it back for whoever parses the log, with -1 for a
 * count that the record type does not allow.
 */
#include "storage/cache/storage_cache_types.h"

#include "base/assertion.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <chrono>
#include <vector>

namespace Storage::Cache::details {

Clock Clock::System() {
	return {
		.unixtime = [] {
			return std::int32_t(std::chrono::duration_cast<std::chrono::seconds>(
				std::chrono::system_clock::now().time_since_epoch()).count());
		},
		.now = [] { return crl::now(); },
	};
}

std::int32_t GetUnixtime(const Clock &clock) {
	return std::max(clock.unixtime(), std::int32_t(1));
}

QString ComputeBasePath(const QString &original) {
	// absolutePath() gives no slash at the end except for a root folder, where adding one would
	// double it.
	const auto result = QDir(original).absolutePath();
	return result.endsWith('/') ? result : (result + '/');
}

QString VersionFilePath(const QString &base) {
	Expects(base.endsWith('/'));

	return base + QStringLiteral("version");
}

QString VersionPath(const QString &base, std::int32_t version) {
	Expects(base.endsWith('/'));

	// Base "/c/" and version 3 give "/c/3/".
	return base + QString::number(version) + '/';
}

std::optional<std::int32_t> ReadVersionValue(const QString &base) {
	auto file = QFile(VersionFilePath(base));
	if (!file.open(QIODevice::ReadOnly)) {
		return std::nullopt;
	}
	const auto bytes = file.read(sizeof(std::int32_t));
	// A file shorter than four bytes is treated like a missing one; bytes beyond the fourth are
	// ignored.
	if (bytes.size() != sizeof(std::int32_t)) {
		return std::nullopt;
	}
	auto result = std::int32_t();
	std::memcpy(&result, bytes.constData(), bytes.size());
	return result;
}

bool WriteVersionValue(const QString &base, std::int32_t value) {
	if (!QDir().mkpath(base)) {
		return false;
	}
	auto file = QFile(VersionFilePath(base));
	if (!file.open(QIODevice::WriteOnly)) {
		return false;
	}
	const auto bytes = reinterpret_cast<const char*>(&value);
	return (file.write(bytes, sizeof(value)) == sizeof(value))
		&& file.flush();
}

std::int32_t FindAvailableVersion(const QString &base) {
	const auto entries = QDir(base).entryList(
		QDir::Dirs | QDir::NoDotAndDotDot);
	auto versions = std::vector<std::int32_t>();
	versions.reserve(entries.size());
	for (const auto &entry : entries) {
		// toInt() gives 0 for a name that is not a number, so such a folder takes up version 0.
		versions.push_back(entry.toInt());
	}
	// The listing comes sorted as text, with "10" before "2", while the search below needs numeric
	// order. Repeated values must go too: with 0, 0, 1 the second 0 would stop the loop at 1,
	// which is taken.
	std::sort(versions.begin(), versions.end());
	versions.erase(
		std::unique(versions.begin(), versions.end()),
		versions.end());
	auto result = std::int32_t(0);
	// Walks up to the first gap: 0, 1, 3 give 2, and an empty folder gives 0.
	for (const auto version : versions) {
		if (version != result) {
			break;
		}
		++result;
	}
	return result;
}

QString PlaceFromId(PlaceId place) {
	auto result = QString();
	result.reserve(15);
	const auto pushDigit = [&](std::uint8_t digit) {
		const auto hex = (digit < 0x0A)
			? char('0' + digit)
			: char('A' + (digit - 0x0A));
		result.push_back(hex);
	};
	const auto push = [&](std::uint8_t value) {
		// The low half of a byte comes first, so 0x1A becomes "A1". Files on disk carry these
		// names, so the order must stay.
		pushDigit(value & 0x0F);
		pushDigit(value >> 4);
	};
	for (auto i = 0; i != int(place.size()); ++i) {
		push(place[i]);
		// The first byte becomes a subfolder, which spreads the files over up to 256 folders. The
		// 14 digits and this slash make the 15 characters reserved.
		if (!i) {
			result.push_back('/');
		}
	}
	return result;
}

void Packed3::set(size_type count) {
	Expects(count >= 0 && count < (1 << (Packed3().size() * 8)));

	// Lowest byte first: 0x012345 is stored as 45, 23, 01 in hex.
	bytes[0] = std::uint8_t(count & 0xFF);
	bytes[1] = std::uint8_t((count >> 8) & 0xFF);
	bytes[2] = std::uint8_t((count >> 16) & 0xFF);
}

size_type Packed3::get() const {
	return size_type(bytes[0])
		| (size_type(bytes[1]) << 8)
		| (size_type(bytes[2]) << 16);
}

void Store::setSize(size_type value) {
	size.set(value);
}

size_type Store::getSize() const {
	return size.get();
}

template <typename StoreRecord>
MultiStoreHead<StoreRecord>::MultiStoreHead(size_type count) {
	this->count.set(count);
}

// A store record without parts is not valid, so a count of 0 becomes -1.
template <typename StoreRecord>
size_type MultiStoreHead<StoreRecord>::validateCount() const {
	const auto result = count.get();
	return (result > 0) ? result : -1;
}

// The member templates are defined in this source file, so both layouts must be instantiated here
// for other sources to link.
template struct MultiStoreHead<Store>;
template struct MultiStoreHead<StoreWithTime>;

MultiRemove::MultiRemove(size_type count) {
	this->count.set(count);
}

size_type MultiRemove::validateCount() const {
	const auto result = count.get();
	return (result > 0) ? result : -1;
}

MultiAccess::MultiAccess(EstimatedTimePoint time, size_type count)
: relative(time.relative)
, system(time.system) {
	this->count.set(count);
}

// Zero passes here, unlike in the two records above: the record still carries its time point.
size_type MultiAccess::validateCount() const {
	return count.get();
}

} // namespace Storage::Cache::details
