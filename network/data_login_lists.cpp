#include "network/data_login.h"

#include "Data/DataImage/data_image.h"
#include "Data/data_login_state.h"
#include "Data/data_util.h"
#include "base/unixtime.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "database/database.h"
#include "database/tables.h"
#include "lang/lang_instance.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "util/file_util.h"
#include "util/json_util.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Data {
namespace {

constexpr auto kCloudTries = 20;
// Wider than any daylight saving shift.
constexpr auto kOffsetWindow = qint64(3 * 3600);

QMutex CatalogueMutex;
Login::Catalogue CatalogueValue;

void Run(const std::function<void()> &callback) {
	if (callback) {
		callback();
	}
}

// Runs the callback on the GUI thread after the caller returns.
void Later(std::function<void()> callback) {
	if (!callback) {
		return;
	} else if (const auto app = QCoreApplication::instance()) {
		QMetaObject::invokeMethod(app, std::move(callback), Qt::QueuedConnection);
	}
}

[[nodiscard]] QString KeptBody(int kind, const QString &text, bool refresh) {
	const auto catalogue = Login::CurrentCatalogue();
	return catalogue.keptBody ? catalogue.keptBody(kind, text, refresh) : QString();
}

[[nodiscard]] const nlohmann::json *Member(
		const nlohmann::json &object,
		const char *key) {
	if (!object.is_object()) {
		return nullptr;
	}
	const auto i = object.find(key);
	return (i != object.end()) ? &*i : nullptr;
}

[[nodiscard]] std::string Text(const nlohmann::json &object, const char *key) {
	const auto value = Member(object, key);
	return (value && value->is_string())
		? value->get<std::string>()
		: std::string();
}

[[nodiscard]] int Int(const nlohmann::json &object, const char *key) {
	const auto value = Member(object, key);
	if (!value) {
		return 0;
	} else if (value->is_number_integer()) {
		const auto number = value->get<std::int64_t>();
		return int(std::clamp<std::int64_t>(
			number,
			std::numeric_limits<int>::min(),
			std::numeric_limits<int>::max()));
	} else if (value->is_number_unsigned()) {
		return int(std::min<std::uint64_t>(
			value->get<std::uint64_t>(),
			std::numeric_limits<int>::max()));
	} else if (value->is_number_float()) {
		const auto number = value->get<double>();
		return std::isfinite(number)
			? int(std::clamp(
				std::trunc(number),
				double(std::numeric_limits<int>::min()),
				double(std::numeric_limits<int>::max())))
			: 0;
	}
	return 0;
}

[[nodiscard]] const nlohmann::json &Rows(const nlohmann::json &data) {
	static const auto empty = nlohmann::json::array();
	const auto rows = Member(data, "rows");
	return (rows && rows->is_array()) ? *rows : empty;
}

[[nodiscard]] const nlohmann::json *FirstLabel(const nlohmann::json &item) {
	const auto list = Member(item, "labelList");
	return (list && list->is_array() && !list->empty()) ? &list->front() : nullptr;
}

[[nodiscard]] std::string SizeText(
		const std::string &width,
		const std::string &height) {
	return QString("%1*%2mm").arg(
		QString::fromStdString(width),
		QString::fromStdString(height)).toStdString();
}

[[nodiscard]] std::string Replaced(
		const std::string &text,
		const char *what,
		const char *with) {
	return QString::fromStdString(text).replace(
		QString::fromLatin1(what),
		QString::fromLatin1(with)).toStdString();
}

[[nodiscard]] std::string Untitled() {
	return Lang::details::Current(lng_homepae_login_message36).toStdString();
}

[[nodiscard]] bool Contains(
		const std::string &text,
		const QString &part,
		Qt::CaseSensitivity sensitivity) {
	return QString::fromStdString(text).contains(part, sensitivity);
}

[[nodiscard]] unsigned int Key(std::int64_t udt) {
	return unsigned(std::uint64_t(udt) & 0xFFFFFFFFULL);
}

[[nodiscard]] Net::Headers JsonHeaders(bool withToken) {
	auto result = Net::Headers{ { "Content-Type", "application/json" } };
	if (withToken) {
		result.insert("Authorization", CurrentLogin().token());
	}
	return result;
}

// The fields of "yyyy-MM-dd HH:mm:ss" read without the format parser,
// which costs more than the rest of a list row.
[[nodiscard]] QDateTime ReadCreateTime(const QString &text, const QTimeZone &zone) {
	const auto separators = std::array<std::pair<int, char>, 5>{ {
		{ 4, '-' }, { 7, '-' }, { 10, ' ' }, { 13, ':' }, { 16, ':' },
	} };
	const auto plain = (text.size() == 19) && std::all_of(
		separators.begin(),
		separators.end(),
		[&](const auto &separator) {
			return text[separator.first] == QChar(separator.second);
		});
	auto ok = plain;
	const auto number = [&](int from, int count) {
		auto result = 0;
		for (auto i = from; i != from + count; ++i) {
			const auto digit = text[i].unicode() - '0';
			if (digit < 0 || digit > 9) {
				ok = false;
				return 0;
			}
			result = result * 10 + digit;
		}
		return result;
	};
	if (plain) {
		const auto date = QDate(number(0, 4), number(5, 2), number(8, 2));
		const auto time = QTime(number(11, 2), number(14, 2), number(17, 2));
		if (ok && date.isValid() && time.isValid()) {
			if (zone.isValid()) {
				const auto result = QDateTime(date, time, zone);
				const auto seconds = result.toSecsSinceEpoch();
				const auto offset = [&](qint64 shift) {
					return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(
						seconds + shift,
						Qt::UTC));
				};
				// Near a change of the offset (a skipped or repeated
				// hour) the C library decides, as for any local time.
				if (result.isValid() && offset(-kOffsetWindow) == offset(kOffsetWindow)) {
					return result;
				}
			}
			return QDateTime(date, time, Qt::LocalTime);
		}
	}
	// Anything else the format parser accepts, in local time.
	return QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
}

[[nodiscard]] unsigned int TimeKey(
		const QString &text,
		unsigned int now,
		const QTimeZone &zone) {
	const auto time = ReadCreateTime(text, zone);
	if (!time.isValid()) {
		return now;
	}
	const auto seconds = time.toSecsSinceEpoch();
	return (seconds >= 0 && seconds <= std::numeric_limits<unsigned>::max())
		? unsigned(seconds)
		: now;
}

void ReadIndustry(
		const nlohmann::json &rows,
		Login::TemplateList &list,
		unsigned int now,
		bool search) {
	list.clear();
	if (!rows.is_array()) {
		return;
	}
	const auto zone = QTimeZone::systemTimeZone();
	auto taken = 0;
	for (const auto &item : rows) {
		if (++taken > Login::kMaxListRows) {
			break;
		}
		auto record = Login::TemplateRecord();
		const auto created = Text(item, "createTime");
		record.id = record.templateId = Int(item, "templateId");
		record.labelSize = Text(item, "labelSize");
		record.isExcel = (Int(item, "excelFileFlag") != 0);
		record.isCloud = true;
		record.type = 4;
		record.image = Text(item, "imageUrl");
		record.templateName = Text(item, "templateName");
		record.labelName = Text(item, search ? "customLabelName" : "labelName");
		if (search) {
			record.typeName = Text(item, "typeName");
		}
		const auto first = FirstLabel(item);
		if (!first || !record.labelName.empty()) {
			record.labelSize = Text(item, "customLabelSize");
			record.isCustom = true;
		} else {
			const auto width = Text(*first, "width");
			const auto height = Text(*first, "height");
			if (search) {
				record.labelSize = SizeText(width, height);
			} else {
				const auto w = QString::fromStdString(width).toInt();
				const auto h = QString::fromStdString(height).toInt();
				record.labelSize = (w && h)
					? QString("%1*%2mm").arg(w).arg(h).toStdString()
					: std::string();
			}
			record.labelName = Text(*first, "labelName");
			record.isCustom = false;
		}
		if (record.templateName.empty()) {
			record.templateName = Untitled();
		}
		Login::PutBelow(
			list,
			TimeKey(QString::fromStdString(created), now, zone),
			std::move(record));
	}
}

// The lists change on the GUI thread only: a call from another thread is
// posted there.
[[nodiscard]] bool PostedToGui(std::function<void()> call) {
	const auto app = QCoreApplication::instance();
	if (!app || QThread::currentThread() == app->thread()) {
		return false;
	}
	QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
	return true;
}

} // namespace

void Login::SetCatalogue(Catalogue catalogue) {
	const auto lock = QMutexLocker(&CatalogueMutex);
	CatalogueValue = std::move(catalogue);
}

Login::Catalogue Login::CurrentCatalogue() {
	const auto lock = QMutexLocker(&CatalogueMutex);
	return CatalogueValue;
}

Login *Login::instance() {
	static auto result = Login();
	return &result;
}

unsigned int Login::Now() {
	return unsigned(std::max(base::unixtime::now(), 0));
}

unsigned int Login::CreateTimeKey(const QString &text, unsigned int now) {
	return TimeKey(text, now, QTimeZone::systemTimeZone());
}

void Login::PutBelow(
		TemplateList &list,
		unsigned int key,
		TemplateRecord record) {
	// The list is far smaller than the key range, so a free key exists.
	while (list.contains(key)) {
		--key;
	}
	list.emplace(key, std::move(record));
}

void Login::PutCloud(
		TemplateList &list,
		unsigned int key,
		TemplateRecord record) {
	auto step = unsigned(kCloudTries);
	for (auto tries = 0; tries != kCloudTries && list.contains(key); ++tries) {
		key += step--;
	}
	list[key] = std::move(record);
}

void Login::ReadCloudTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now) {
	list.clear();
	if (!rows.is_array()) {
		return;
	}
	const auto zone = QTimeZone::systemTimeZone();
	auto taken = 0;
	for (const auto &item : rows) {
		if (++taken > Login::kMaxListRows) {
			break;
		}
		auto record = TemplateRecord();
		record.createTime = Text(item, "createTime");
		record.id = record.templateId = Int(item, "templateId");
		record.labelName = Text(item, "customLabelName");
		record.labelSize = Replaced(Text(item, "customLabelSize"), "mm*", "*");
		auto width = Text(item, "labelWidth");
		auto height = Text(item, "labelHeight");
		if (record.labelSize.empty() && !width.empty() && !height.empty()) {
			record.labelSize = SizeText(width, height);
		}
		const auto first = FirstLabel(item);
		if (!first || !record.labelName.empty()) {
			const auto type = Int(item, "labelType");
			record.labelType = 0;
			record.isCustom = (type != 1 && type != 2)
				|| !record.labelName.empty();
		} else {
			record.labelType = Int(*first, "labelType");
			width = Text(*first, "width");
			height = Text(*first, "height");
			if (record.labelSize.empty() && !width.empty() && !height.empty()) {
				record.labelSize = SizeText(width, height);
			}
			record.labelName = Text(*first, "labelName");
		}
		record.isExcel = (Int(item, "excelFileFlag") != 0);
		record.isCloud = true;
		record.type = 2;
		record.image = Text(item, "imageUrl");
		record.templateName = Text(item, "templateName");
		const auto key = TimeKey(
			QString::fromStdString(record.createTime),
			now,
			zone);
		PutCloud(list, key, std::move(record));
	}
}

void Login::ReadPrintTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now) {
	list.clear();
	if (!rows.is_array()) {
		return;
	}
	const auto zone = QTimeZone::systemTimeZone();
	auto taken = 0;
	for (const auto &item : rows) {
		if (++taken > Login::kMaxListRows) {
			break;
		}
		auto record = TemplateRecord();
		record.id = record.templateId = Int(item, "id");
		record.labelSize = Text(item, "labelSize");
		record.isExcel = (Int(item, "excelFileFlag") != 0);
		record.isCloud = true;
		record.type = 3;
		record.image = Text(item, "viewUrl");
		record.templateName = Text(item, "templateName");
		record.labelName = Text(item, "labelName");
		record.isCustom = record.labelName.empty();
		if (record.templateName.empty()) {
			record.templateName = Untitled();
		}
		const auto key = TimeKey(
			QString::fromStdString(Text(item, "createTime")),
			now,
			zone);
		PutBelow(list, key, std::move(record));
	}
}

void Login::ReadSceneTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now) {
	ReadIndustry(rows, list, now, false);
}

void Login::ReadSceneSearchTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now) {
	ReadIndustry(rows, list, now, true);
}

std::string Login::SceneSearchBody(
		const QString &text,
		const SceneFilter &filter,
		int languageType) {
	auto body = nlohmann::json{
		{ "adminFlag", 0 },
		{ "languageType", languageType },
		{ "pageNum", 1 },
		{ "pageSize", 999 },
	};
	if (!text.isEmpty()) {
		body["templateName"] = text.toStdString();
	} else {
		const auto &[typeId, width, height, unused] = filter;
		if (typeId >= 0) {
			body["typeId"] = typeId;
		}
		if (!width.startsWith('-')) {
			body["width"] = width.toStdString();
		}
		if (!height.startsWith('-')) {
			body["height"] = height.toStdString();
		}
	}
	return Util::JsonUtil::dumpJson11(body);
}

void Login::initLocalTemplates(QString text) {
	if (PostedToGui([=] { instance()->initLocalTemplates(text); })) {
		return;
	}
	const auto database = Database::Database::instance()->database();
	if (!database) {
		return;
	}
	const auto rows = database->readAllObjects<Database::Dao::TemplateRecord>(
		Database::kTemplateRecordTable,
		{},
		{ Orm::Column("udt").desc() },
		kLocalLimit);
	if (!rows) {
		return;
	}
	localTemplates.clear();
	for (const auto &row : *rows) {
		auto record = TemplateRecord();
		record.id = record.templateId = row.id;
		record.type = 1;
		record.isCloud = false;
		record.isExcel = row.isExcel;
		record.image = row.image;
		record.templateName = row.templateName;
		record.msgKey = row.msgKey;
		record.labelName = row.labelName;
		record.isCustom = (row.labelType == 0);
		record.labelSize = QString::fromStdString(row.labelSize).startsWith(
				QString::number(row.width))
			? Replaced(row.labelSize, "mm*", "*")
			: QString("%1*%2mm").arg(row.width).arg(row.height).toStdString();
		if (!text.isEmpty()
			&& !Contains(record.msgKey, text, Qt::CaseInsensitive)) {
			continue;
		}
		PutBelow(localTemplates, Key(row.udt), std::move(record));
	}
}

void Login::initRecentlyUsed(QString text) {
	if (PostedToGui([=] { instance()->initRecentlyUsed(text); })) {
		return;
	}
	const auto database = Database::Database::instance()->database();
	if (!database) {
		return;
	}
	const auto rows = database->readAllObjects<Database::Dao::RecentlyUsed>(
		Database::kRecentlyUsedTable,
		(Orm::Column("userId") == CurrentLogin().userId())
			|| (Orm::Column("isCloud") == false),
		{ Orm::Column("udt").desc() });
	if (!rows) {
		return;
	}
	const auto token = !CurrentLogin().token().isEmpty();
	const auto wasEmpty = recentTemplates.empty();
	recentTemplates.clear();
	for (const auto &row : *rows) {
		if (recentTemplates.size() >= std::size_t(kRecentLimit)) {
			break;
		}
		auto record = TemplateRecord();
		record.id = int(row.id);
		record.templateId = int(row.templateId);
		record.type = 0;
		record.isCloud = row.isCloud;
		record.isExcel = row.isExcel;
		record.isCustom = (row.labelType == 0);
		record.labelSize = row.labelSize;
		record.image = row.image;
		record.templateName = row.templateName;
		record.msgKey = row.msgKey;
		record.labelName = row.labelName;
		if (record.isCloud && !token) {
			continue;
		} else if (!text.isEmpty()
			&& !Contains(record.msgKey, text, Qt::CaseSensitive)
			&& !Contains(record.templateName, text, Qt::CaseInsensitive)) {
			continue;
		}
		PutBelow(recentTemplates, Key(row.udt), std::move(record));
	}
	if (!wasEmpty && recentTemplates.empty()) {
		_recentlyUsedIsEmpty.fire(true);
	} else if (wasEmpty && !recentTemplates.empty()) {
		_recentlyUsedIsEmpty.fire(false);
	}
}

void Login::initCloudTemplates(QString text, bool) {
	if (PostedToGui([=] { instance()->initCloudTemplates(text); })) {
		return;
	}
	cloudSearchText = text;
	if (CurrentLogin().token().isEmpty()) {
		cloudTemplates.clear();
		return;
	}
	const auto body = KeptBody(1, QString(), true);
	if (body.isEmpty()) {
		return;
	}
	const auto unfiltered = cloudSearchText.isEmpty();
	const auto now = Now();
	Data::parse(body.toUtf8(), [&](const nlohmann::json &data) {
		if (unfiltered) {
			cloudTemplateTotal = Int(data, "total");
		}
		ReadCloudTemplates(Rows(data), cloudTemplates, now);
		const auto size = int(cloudTemplates.size());
		if (unfiltered && size != cloudTemplateCount) {
			cloudTemplateCount = size;
			_cloudTemplateNumsEvent.fire_copy(size);
		}
	});
}

void Login::initPrintTemplates(QString text) {
	if (PostedToGui([=] { instance()->initPrintTemplates(text); })) {
		return;
	}
	if (CurrentLogin().token().isEmpty()) {
		printTemplates.clear();
		return;
	}
	const auto body = KeptBody(2, text, true);
	if (body.isEmpty()) {
		return;
	}
	const auto now = Now();
	DataUtil::instance()->parseJson(body.toUtf8(), [&](
			const nlohmann::json &data) {
		ReadPrintTemplates(Rows(data), printTemplates, now);
	});
}

void Login::initSceneTemplates(QString text) {
	if (PostedToGui([=] { instance()->initSceneTemplates(text); })) {
		return;
	}
	const auto body = KeptBody(3, text, false);
	if (body.isEmpty()) {
		_sceneTemplatesFailed = true;
		return;
	}
	const auto now = Now();
	auto read = false;
	DataUtil::instance()->parseJson(body.toUtf8(), [&](
			const nlohmann::json &data) {
		read = true;
		ReadSceneTemplates(Rows(data), sceneTemplates, now);
	});
	_sceneTemplatesFailed = !read;
}

void Login::searchCloudTemplates(QString text, std::function<void()> done) {
	const auto generation = ++_searches[0];
	if (CurrentLogin().token().isEmpty()) {
		Later(done);
		return;
	}
	const auto current = [=, this] { return _searches[0] == generation; };
	const auto sent = Net::RestClient::get(
		Manager::searchCloudTemplateUrl(),
		false,
		JsonHeaders(true),
		{
			{ "languageType", QString::number(Manager::instance()->languageType()) },
			{ "searchKeys", text },
		},
		[=, this](QByteArray reply) {
			if (!current()) {
				Run(done);
				return;
			}
			const auto now = Now();
			DataUtil::instance()->parseJson(reply, [&](const nlohmann::json &data) {
				const auto saved = Member(data, "saved");
				ReadCloudTemplates(
					saved ? *saved : nlohmann::json::array(),
					cloudTemplates,
					now);
			});
			Run(done);
		},
		[=](QNetworkReply::NetworkError) {
			Run(done);
		});
	if (!sent) {
		Later(done);
	}
}

void Login::searchPrintTemplates(QString text, std::function<void()> done) {
	const auto generation = ++_searches[1];
	if (CurrentLogin().token().isEmpty()) {
		printTemplates.clear();
		Later(done);
		return;
	}
	const auto current = [=, this] { return _searches[1] == generation; };
	const auto sent = Net::RestClient::get(
		Manager::printHistoryListUrl(),
		false,
		JsonHeaders(true),
		{
			{ "pageNum", "1" },
			{ "pageSize", "30" },
			{ "queryStr", text },
		},
		[=, this](QByteArray reply) {
			if (!current()) {
				Run(done);
				return;
			}
			const auto now = Now();
			Data::parse(reply, [&](const nlohmann::json &data) {
				ReadPrintTemplates(Rows(data), printTemplates, now);
			});
			Run(done);
		},
		[=](QNetworkReply::NetworkError) {
			Run(done);
		});
	if (!sent) {
		Later(done);
	}
}

void Login::searchSceneTemplates(
		QString text,
		SceneFilter filter,
		std::function<void()> done) {
	const auto generation = ++_searches[2];
	const auto body = SceneSearchBody(
		text,
		filter,
		Manager::instance()->languageType());
	const auto current = [=, this] { return _searches[2] == generation; };
	const auto failed = [=, this] {
		if (current()) {
			_sceneTemplatesFailed = true;
		}
		Run(done);
	};
	const auto sent = Net::RestClient::post(
		Manager::listTemplateUrl(),
		QByteArray::fromStdString(body),
		false,
		JsonHeaders(false),
		[=, this](QByteArray reply) {
			if (!current()) {
				Run(done);
				return;
			}
			const auto now = Now();
			auto read = false;
			Data::parse(reply, [&](const nlohmann::json &data) {
				read = true;
				ReadSceneSearchTemplates(Rows(data), sceneTemplates, now);
			});
			_sceneTemplatesFailed = !read;
			Run(done);
		},
		[=](QNetworkReply::NetworkError) { failed(); });
	if (!sent) {
		QMetaObject::invokeMethod(QCoreApplication::instance(), failed, Qt::QueuedConnection);
	}
}

bool Login::sceneTemplatesFailed() const {
	return _sceneTemplatesFailed;
}

void Login::getTemplatesData(int type, TemplateList &list) const {
	list.clear();
	if ((type == 2 || type == 3) && CurrentLogin().token().isEmpty()) {
		return;
	}
	switch (type) {
	case -1:
	case 0: list = recentTemplates; break;
	case 1: list = localTemplates; break;
	case 2: list = cloudTemplates; break;
	case 3: list = printTemplates; break;
	case 7: list = sceneTemplates; break;
	default: break;
	}
}

int Login::getTemplatesDataSize(int type) {
	switch (type) {
	case -1:
	case 0:
		initRecentlyUsed(QString());
		return int(recentTemplates.size());
	case 1:
		initLocalTemplates(QString());
		return int(localTemplates.size());
	case 2:
		initCloudTemplates(QString());
		return int(cloudTemplates.size());
	case 3:
		initPrintTemplates(QString());
		return int(printTemplates.size());
	case 4:
		initSceneTemplates(QString());
		return int(sceneTemplates.size());
	}
	return 0;
}

int Login::getCloudTemplateNums() {
	if (cloudTemplateTotal == 0) {
		initCloudTemplates(QString());
	}
	return cloudTemplateTotal;
}

void Login::setCloudTemplateTotal(int total) {
	if (PostedToGui([=] { instance()->setCloudTemplateTotal(total); })) {
		return;
	}
	cloudTemplateTotal = total;
}

void Login::clearCacheData() {
	CurrentLogin().setToken(QString());
	setToken(QString());
	setUserInfo(UserInfo());
	if (const auto clear = CurrentCatalogue().clearCacheData) {
		clear();
	}
	recentTemplates.clear();
	localTemplates.clear();
	cloudTemplates.clear();
	printTemplates.clear();
}

void Login::clearLocalUserData() {
	if (const auto database = Database::Database::instance()->database()) {
		database->deleteObjects(Database::kRecentlyUsedTable);
		database->deleteObjects(Database::kExcelRecordTable);
		database->deleteObjects(Database::kTemplateRecordTable);
	}
	const auto &settings = Core::App().settings();
	Util::FileUtil::removeFiles(settings.userFolder(), "*.data");
	QFile::remove(Data::Image().stickersSavePath() + "/recent");
	const auto excel = QDir(settings.excelFolder());
	if (excel.exists()) {
		const auto names = excel.entryList(QDir::Files | QDir::Hidden);
		for (const auto &name : names) {
			const auto path = excel.absoluteFilePath(name);
			if (!QFile::remove(path)) {
				qWarning() << "Failed to remove" << path;
			}
		}
	}
}

rpl::producer<bool> Login::recentlyUsedIsEmpty() const {
	return _recentlyUsedIsEmpty.events();
}

rpl::producer<int> Login::cloudTemplateNumsEvent() const {
	return _cloudTemplateNumsEvent.events();
}

} // namespace Data
