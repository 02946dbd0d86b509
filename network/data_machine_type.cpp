#include "network/data_machine_type.h"

#include "Data/data_file_name.h"
#include "Data/data_key_collect.h"
#include "Data/data_util.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "util/json_util.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace Data {
namespace {

constexpr auto kPictureKind = 4;
constexpr auto kPictureId = -999;

const KeyCollect Keys;

std::mutex QueueMutex;
MachineType::PictureQueue Queue;

[[nodiscard]] QString Text(const nlohmann::json &object, const std::string &key) {
	const auto i = object.find(key);
	return (i != object.end() && i->is_string())
		? QString::fromStdString(i->get<std::string>())
		: QString();
}

[[nodiscard]] int Number(const nlohmann::json &object, const std::string &key) {
	const auto i = object.find(key);
	return (i != object.end()) ? Util::JsonUtil::jsonToInt(*i) : 0;
}

[[nodiscard]] MachineType::Item FromJson(const nlohmann::json &value) {
	if (!value.is_object()) {
		return {};
	}
	return {
		.typeId = Number(value, Keys.typeId),
		.typeName = Text(value, Keys.typeName),
		.serialNumberPrefix = Text(value, Keys.serialNumberPrefix),
		.consumableMatchStatus = Number(value, Keys.consumableMatchStatus),
		.imageUrl = Text(value, Keys.imageUrl),
	};
}

[[nodiscard]] Database::Dao::MachineType ToRow(const MachineType::Item &item) {
	auto result = Database::Dao::MachineType();
	result.typeId = item.typeId;
	result.typeName = item.typeName.toStdString();
	result.serialNumberPrefix = item.serialNumberPrefix.toStdString();
	result.consumableMatchStatus = item.consumableMatchStatus;
	result.imageUrl = item.imageUrl.toStdString();
	return result;
}

[[nodiscard]] MachineType::Item FromRow(const Database::Dao::MachineType &row) {
	return {
		.typeId = row.typeId,
		.typeName = QString::fromStdString(row.typeName),
		.serialNumberPrefix = QString::fromStdString(row.serialNumberPrefix),
		.consumableMatchStatus = row.consumableMatchStatus,
		.imageUrl = QString::fromStdString(row.imageUrl),
	};
}

[[nodiscard]] QString PictureFolder() {
	return Core::Application::Instance
		? Core::App().settings().printerImageFolder()
		: (gWorkingDir + "Korvid/File/Printer/");
}

} // namespace

void MachineType::SetPictureQueue(PictureQueue queue) {
	const auto lock = std::lock_guard(QueueMutex);
	Queue = std::move(queue);
}

MachineType::MachineType()
: _table(std::make_shared<Table>()) {
}

bool MachineType::reqMachineTypeList(Done done) {
	return Net::RestClient::get(
		Manager::listMachineTypeUrl(),
		false,
		{ { "Content-Type", "application/x-www-form-urlencoded" } },
		{},
		[=, this](QByteArray body) {
			auto list = std::optional<std::vector<Item>>();
			auto isList = false;
			const auto accepted = DataUtil::instance()->parseJson(body, [&](
					const nlohmann::json &data) {
				if (!data.is_array()) {
					return;
				}
				isList = true;
				auto &items = list.emplace();
				items.reserve(std::min(data.size(), std::size_t(kMaxItems)));
				for (const auto &entry : data) {
					if (items.size() >= std::size_t(kMaxItems)) {
						break;
					}
					items.push_back(FromJson(entry));
				}
			});
			if (!accepted) {
				loadStored();
			} else if (!isList) {
				if (done) {
					done(false, {});
				}
			} else {
				applyList(*list, done);
			}
		},
		[=, this](QNetworkReply::NetworkError) {
			loadStored();
		});
}

void MachineType::applyList(const std::vector<Item> &list, const Done &done) {
	for (const auto &item : list) {
		reqMachineTypeImage(item.imageUrl);
	}
	reqMachineTypeImage(QString());
	Manager::instance()->machineType().setMachineTypes(list);
	if (const auto database = Database::Database::instance()->database()) {
		for (const auto &item : list) {
			database->insertOrReplaceObject(
				ToRow(item),
				Database::kMachineTypeTable);
		}
	}
	if (done) {
		done(true, list);
	}
}

void MachineType::loadStored() {
	setMachineTypes(StoredItems());
}

std::vector<MachineType::Item> MachineType::StoredItems() {
	auto result = std::vector<Item>();
	if (const auto database = Database::Database::instance()->database()) {
		const auto rows = database->getAllObjects<Database::Dao::MachineType>(
			Database::kMachineTypeTable);
		result.reserve(rows.size());
		for (const auto &row : rows) {
			result.push_back(FromRow(row));
		}
	}
	return result;
}

QString MachineType::PicturePath(const QString &url) {
	const auto name = SafeFileName(url);
	return name.isEmpty() ? QString() : (PictureFolder() + name);
}

void MachineType::reqMachineTypeImage(const QString &url) {
	const auto queue = [] {
		const auto lock = std::lock_guard(QueueMutex);
		return Queue;
	}();
	if (url.isEmpty()) {
		if (queue.start) {
			queue.start();
		}
		return;
	}
	const auto path = PicturePath(url);
	if (!path.isEmpty() && !QFileInfo::exists(path) && queue.add) {
		queue.add(kPictureKind, kPictureId, url);
	}
}

void MachineType::setMachineTypes(const std::vector<Item> &list) {
	auto table = std::make_shared<Table>();
	for (const auto &item : list) {
		table->emplace(item.typeId, item);
	}
	const auto lock = std::lock_guard(_mutex);
	_table = std::move(table);
}

std::optional<QString> MachineType::machineType(int typeId) const {
	const auto table = [&] {
		const auto lock = std::lock_guard(_mutex);
		return _table;
	}();
	const auto i = table->find(typeId);
	return (i != table->end())
		? std::make_optional(i->second.typeName)
		: std::nullopt;
}

std::optional<int> MachineType::machineType(const QString &typeName) const {
	const auto table = [&] {
		const auto lock = std::lock_guard(_mutex);
		return _table;
	}();
	for (const auto &[id, item] : *table) {
		if (item.typeName == typeName) {
			return id;
		}
	}
	return std::nullopt;
}

std::map<int, QString> MachineType::machineTypes() const {
	auto result = std::map<int, QString>();
	for (const auto &item : items()) {
		result.emplace(item.typeId, item.typeName);
	}
	return result;
}

std::map<int, QString> MachineType::serialNumberPrefixs() const {
	auto result = std::map<int, QString>();
	for (const auto &item : items()) {
		result.emplace(item.typeId, item.serialNumberPrefix);
	}
	return result;
}

std::vector<MachineType::Item> MachineType::items() const {
	const auto table = [&] {
		const auto lock = std::lock_guard(_mutex);
		return _table;
	}();
	auto result = std::vector<Item>();
	result.reserve(table->size());
	for (const auto &[id, item] : *table) {
		result.push_back(item);
	}
	return result;
}

} // namespace Data
