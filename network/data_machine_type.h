#pragma once

#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Data {

// The back end's list of printer models: kept in memory as the model
// table, stored in the local table "machine_type" for runs without the
// back end, and the model pictures queued for download.
class MachineType final {
public:
	struct Item {
		int typeId = 0;
		QString typeName;
		QString serialNumberPrefix;
		int consumableMatchStatus = 0;
		QString imageUrl;

		friend bool operator==(const Item &a, const Item &b) = default;
	};
	using Done = std::function<void(bool ok, const std::vector<Item> &models)>;
	// The most printer models taken from one reply; the rest is dropped.
	static constexpr auto kMaxItems = 200;

	// Where the model pictures are downloaded: the catalogue worker's queue
	// (kind 4 entries) and the start of its download thread. Installed by
	// the cloud-data layer; without it no picture is fetched.
	struct PictureQueue {
		std::function<void(int kind, int id, const QString &url)> add;
		std::function<void()> start;
	};
	static void SetPictureQueue(PictureQueue queue);

	MachineType();

	// False when no request could be made. done runs for a reply whose
	// "data" is a list (true) or something else (false); a failed request
	// or a refused envelope loads the stored models instead.
	bool reqMachineTypeList(Done done);
	// Queues one model picture; an empty url starts the download worker.
	void reqMachineTypeImage(const QString &url);
	// The first of equal type ids wins.
	void setMachineTypes(const std::vector<Item> &list);

	[[nodiscard]] std::optional<QString> machineType(int typeId) const;
	[[nodiscard]] std::optional<int> machineType(const QString &typeName) const;
	[[nodiscard]] std::map<int, QString> machineTypes() const;
	[[nodiscard]] std::map<int, QString> serialNumberPrefixs() const;
	[[nodiscard]] std::vector<Item> items() const;

	// The rows of "machine_type", in the database's order.
	[[nodiscard]] static std::vector<Item> StoredItems();
	// The local file of a model picture: the printer picture folder and a
	// safe name from the url.
	[[nodiscard]] static QString PicturePath(const QString &url);

private:
	using Table = std::unordered_map<int, Item>;

	void loadStored();
	void applyList(const std::vector<Item> &list, const Done &done);

	// Replaced whole under the lock; readers copy the pointer.
	mutable std::mutex _mutex;
	std::shared_ptr<const Table> _table;

};

} // namespace Data
