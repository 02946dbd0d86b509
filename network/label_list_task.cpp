#include "network/label_list_task.h"

#include "Data/data_file_name.h"
#include "Data/data_label_name_rule.h"
#include "Data/data_login_state.h"
#include "Data/data_util.h"
#include "Graphics/widgets/label_writer.h"
#include "base/algorithm.h"
#include "base/logs.h"
#include "base/platform/linux/base_info_linux.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "core/sandbox.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "database/tables.h"
#include "network/alibaba_oss.h"
#include "network/data_environment.h"
#include "network/data_font.h"
#include "network/data_login.h"
#include "network/data_machine_type.h"
#include "network/data_manager.h"
#include "network/data_print_log.h"
#include "network/net_rest_client.h"
#include "util/file_util.h"
#include "util/json_util.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTextStream>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QUuid>

#include <algorithm>
#include <optional>

namespace Dialog {
namespace {

constexpr auto kPrinterLabelDelay = 200;
constexpr auto kAppVersion = "1.9.0";

std::mutex InstanceMutex;
LabelListTask::Environment InstanceEnvironment;

[[nodiscard]] Net::Headers JsonHeaders(const QString &token = QString()) {
	auto result = Net::Headers{ { "Content-Type", "application/json" } };
	if (!token.isEmpty()) {
		result.insert("Authorization", token);
	}
	return result;
}

// The record's object store as the label writer's uploader.
class StoreUploader final : public Util::ObjectUploader {
public:
	explicit StoreUploader(std::shared_ptr<Storage::alibabaOss> store)
	: _store(std::move(store)) {
	}

	bool uploadFile(
			const std::string &key,
			const std::string &path,
			Done done,
			Progress progress) override {
		return _store->uploadFile(
			key,
			path,
			std::move(done),
			std::move(progress));
	}
	QString publicDomain() const override {
		return QString::fromStdString(_store->domainName());
	}

private:
	const std::shared_ptr<Storage::alibabaOss> _store;

};

// The record's label document with each local image's public address;
// an image that cannot be uploaded keeps its path.
void UploadRecordImages(
		PrintRecordConect &record,
		const std::shared_ptr<Storage::alibabaOss> &store,
		int userId) {
	const auto text = QByteArray::fromBase64(record.labelJson.toLatin1());
	auto document = nlohmann::json::parse(text.toStdString(), nullptr, false);
	if (!Graphics::LabelWriter::HoldsLocalImage(document)) {
		return;
	}
	auto uploader = StoreUploader(store);
	if (!Graphics::LabelWriter::UploadLocalImages(&uploader, document, userId)) {
		LOG(("Print record: a local image of the label stays a path."));
	}
	record.labelJson = EncodeRecordJson(QString::fromStdString(document.dump()));
}

[[nodiscard]] Net::Headers FormHeaders() {
	return { { "Content-Type", "application/x-www-form-urlencoded" } };
}

[[nodiscard]] int LanguageType() {
	return Core::IsAppLaunched() ? Data::Manager::instance()->languageType() : 0;
}

[[nodiscard]] QString Text(const nlohmann::json &object, const char *key) {
	const auto i = object.find(key);
	return (i != object.end() && i->is_string())
		? QString::fromStdString(i->get<std::string>())
		: QString();
}

[[nodiscard]] int Int(const nlohmann::json &object, const char *key) {
	const auto i = object.find(key);
	return (i != object.end()) ? Util::JsonUtil::jsonToInt(*i) : 0;
}

[[nodiscard]] std::optional<nlohmann::json> DataMember(const QByteArray &body) {
	if (body.isEmpty()) {
		return std::nullopt;
	}
	const auto parsed = Util::JsonUtil::readJson(body);
	if (!parsed || !parsed->is_object()) {
		return std::nullopt;
	}
	const auto i = parsed->find("data");
	if (i == parsed->end()) {
		return std::nullopt;
	}
	return *i;
}

[[nodiscard]] QString StripUnits(QString size) {
	return size.remove("mm").remove("in");
}

// The body as the storage layer writes label files: Base64 of the UTF-8
// text, replacing the file only once it is complete.
bool WriteCacheFile(const QString &path, const QString &body) {
	QDir().mkpath(QFileInfo(path).absolutePath());
	auto file = QSaveFile(path);
	if (!file.open(QIODevice::WriteOnly)) {
		return false;
	}
	const auto bytes = body.toUtf8().toBase64();
	return (file.write(bytes) == bytes.size()) && file.commit();
}

[[nodiscard]] QString ReadCacheFile(const QString &path) {
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		return QString();
	}
	return Util::JsonUtil::ReadStoredText(file.readAll());
}

void PostPrintRecord(const QString &json) {
	const auto token = Data::CurrentLogin().token();
	if (token.isEmpty()) {
		return;
	}
	Net::RestClient::post(
		Data::Manager::savePrintHistoryUrl(),
		json.toUtf8(),
		true,
		JsonHeaders(token),
		[](QByteArray body) {
			[[maybe_unused]] const auto code = Data::parse(body, nullptr);
		},
		nullptr);
}

void ReloadLoginLists() {
	const auto login = Data::Login::instance();
	login->initLocalTemplates(QString());
	login->initRecentlyUsed(QString());
}

} // namespace

int getMachineTypeFromPrinterName(const QString &name) {
	const auto hub = Data::Manager::instance();
	return Data::FindMachineTypeAnywhere(
		hub->machineTypes(),
		hub->machineSerialNumberPrefixs(),
		name);
}

LabelListTask::LabelListTask() : LabelListTask(Environment()) {
}

LabelListTask::LabelListTask(Environment environment)
: _environment(std::move(environment))
, _userFolder(Core::IsAppLaunched()
	? Core::App().settings().userFolder()
	: (gWorkingDir + "Korvid/File/User/"))
, _labelFolder(Core::IsAppLaunched()
	? Core::App().settings().labelFolder()
	: (gWorkingDir + "Korvid/File/Label/"))
, _cancel(std::make_shared<Net::CancelGroup>()) {
	if (_environment.startDelay >= 0) {
		QTimer::singleShot(_environment.startDelay, this, [=, this] {
			startUpLoads();
		});
	}
}

LabelListTask::~LabelListTask() {
	stop();
}

std::shared_ptr<LabelListTask> LabelListTask::getInstance() {
	// Lives until the process ends; stop() ends its work before that.
	static const auto result = [] {
		const auto lock = std::lock_guard(InstanceMutex);
		return std::shared_ptr<LabelListTask>(
			new LabelListTask(InstanceEnvironment),
			[](LabelListTask*) {});
	}();
	return result;
}

void LabelListTask::SetEnvironment(Environment environment) {
	const auto lock = std::lock_guard(InstanceMutex);
	InstanceEnvironment = std::move(environment);
}

bool LabelListTask::quitting() const {
	return _stopping.load()
		|| Global::isQuitingApp()
		|| QCoreApplication::closingDown()
		|| Core::Quitting()
		|| !Core::IsAppLaunched();
}

bool LabelListTask::onGuiThread() const {
	return QThread::currentThread() == thread();
}

void LabelListTask::onGui(std::function<void()> callback) {
	if (onGuiThread()) {
		callback();
	} else {
		QMetaObject::invokeMethod(this, std::move(callback), Qt::QueuedConnection);
	}
}

bool LabelListTask::spawn(std::function<void()> body) {
	const auto lock = std::lock_guard(_threadsMutex);
	if (_stopped) {
		return false;
	}
	reapFinished();
	const auto id = ++_threadSerial;
	_threads.emplace(id, std::thread([=, this] {
		{
			const auto scope = Net::CancelGroup::Scope(_cancel);
			body();
		}
		Net::RestClient::releaseThreadManager();
		const auto lock = std::lock_guard(_threadsMutex);
		_finished.push_back(id);
	}));
	return true;
}

void LabelListTask::reapFinished() {
	for (const auto id : base::take(_finished)) {
		const auto i = _threads.find(id);
		if (i != _threads.end()) {
			i->second.join();
			_threads.erase(i);
		}
	}
}

void LabelListTask::stop() {
	_stopping = true;
	clearTask();
	_cancel->cancel();
	auto threads = std::map<std::uint64_t, std::thread>();
	{
		const auto lock = std::lock_guard(_threadsMutex);
		_stopped = true;
		threads = base::take(_threads);
		_finished.clear();
	}
	for (auto &[id, thread] : threads) {
		thread.join();
	}
}

void LabelListTask::settingsLoaded() {
	_settingsLoaded = true;
	if (base::take(_startUpWaiting)) {
		startUpLoads();
	}
	if (auto early = base::take(_earlyResearch)) {
		if (*early) {
			researchReply(**early);
		} else if (!quitting()) {
			Core::App().settings().setSurveyAvailable(false);
		}
	}
}

bool LabelListTask::settingsReady() const {
	return _settingsLoaded || !_environment.waitForSettings;
}

void LabelListTask::startUpLoads() {
	if (quitting()) {
		return;
	} else if (!settingsReady()) {
		// The requests carry the language of the settings.
		_startUpWaiting = true;
		return;
	}
	getLabelTypeList(-1, -1, 1);
	reqSceneTemplatType();
	reqSceneTemplatSize();
	reqResearchData();
	[[maybe_unused]] const auto kept = getCloudTemplate(0, QString(), true);
}

// Download queue.

void LabelListTask::start() {
	auto expected = false;
	if (!_downRunning.compare_exchange_strong(expected, true)) {
		return;
	}
	if (!spawn([=, this] { downFileTask(); })) {
		_downRunning = false;
	}
}

void LabelListTask::add(DownloadEntry entry) {
	const auto lock = std::lock_guard(_queueMutex);
	_downQueue.push_back(std::move(entry));
}

void LabelListTask::clearTask() {
	const auto lock = std::lock_guard(_queueMutex);
	_downQueue.clear();
}

bool LabelListTask::hasActiveDownloadWork() const {
	const auto lock = std::lock_guard(_queueMutex);
	return _downRunning.load() || !_downQueue.empty();
}

QString LabelListTask::downloadPath(int kind, const QString &url) const {
	const auto name = Data::SafeFileName(url);
	if (name.isEmpty()) {
		return QString();
	}
	switch (kind) {
	case 0: return _labelFolder + name;
	// Apart from the list caches beside them.
	case 2:
	case 3:
	case 5: return _userFolder + Data::PreviewFileName(url);
	case 4: return Data::MachineType::PicturePath(url);
	}
	return QString();
}

void LabelListTask::downFileTask() {
	while (true) {
		auto entry = DownloadEntry();
		{
			const auto lock = std::lock_guard(_queueMutex);
			if (quitting() || _downQueue.empty()) {
				// Under the lock: an entry added after this starts a new
				// thread.
				_downRunning = false;
				return;
			}
			entry = std::move(_downQueue.front());
			_downQueue.pop_front();
		}
		const auto &[kind, id, url] = entry;
		if (kind != 0 && (kind < 2 || kind > 5)) {
			continue;
		}
		const auto path = downloadPath(kind, url);
		if (path.isEmpty() || !Data::Font::IsFetchableUrl(url)) {
			fireDownload(kind, id, -1, url);
			continue;
		}
		const auto info = QFileInfo(path);
		if (info.exists() && info.size() > 0) {
			continue;
		}
		downloadOne(kind, id, url, path);
	}
}

void LabelListTask::downloadOne(
		int kind,
		int id,
		const QString &url,
		const QString &path) {
	QDir().mkpath(QFileInfo(path).absolutePath());
	auto file = QSaveFile(path);
	if (!file.open(QIODevice::WriteOnly)) {
		return;
	}
	auto received = qint64(0);
	auto finished = false;
	auto failed = false;
	auto tooLarge = false;
	const auto refuse = [&] {
		tooLarge = true;
		Net::RestClient::abortCurrentTransfer();
	};
	const auto started = Net::RestClient::download(
		url,
		true,
		[&] { finished = true; },
		[&](QByteArray chunk) {
			if (tooLarge) {
				return;
			}
			received += chunk.size();
			if (received > kMaxDownloadSize) {
				refuse();
			} else if (file.write(chunk) != chunk.size()) {
				failed = true;
			}
		},
		nullptr,
		[&](QNetworkReply::NetworkError) { failed = true; },
		[&](qint64 size) {
			if (size > kMaxDownloadSize) {
				refuse();
			}
		});
	if (quitting()) {
		file.cancelWriting();
		return;
	}
	const auto good = started && finished && !failed && !tooLarge;
	if (good && received <= kMinDownloadSize) {
		file.cancelWriting();
		return;
	} else if (!good) {
		file.cancelWriting();
		fireDownload(kind, id, -1, url);
		return;
	} else if (file.commit()) {
		fireDownload(kind, id, 0, url);
	}
}

void LabelListTask::fireDownload(
		int kind,
		int id,
		int result,
		const QString &url) {
	if (id < 0 || quitting()) {
		return;
	}
	const auto name = Data::SafeFileName(url);
	onGui([=, this] {
		if (!quitting()) {
			_taskDownResEvent.fire({ kind, id, result, name });
		}
	});
}

// Kept bodies and cache files.

QString LabelListTask::cacheFilePath(int kind) const {
	switch (kind) {
	case 1:
		return _userFolder
			+ QString("temlate_%1.data").arg(Data::CurrentLogin().userId());
	case 2:
		return _userFolder
			+ QString("print_%1.data").arg(Data::CurrentLogin().userId());
	case 3:
		return _userFolder
			+ QString("scene_%1.data").arg(Data::configuredEnvironment());
	}
	return QString();
}

void LabelListTask::saveCacheData() {
	const auto scene = keptBody(3);
	if (!scene.isEmpty()) {
		WriteCacheFile(cacheFilePath(3), scene);
	}
	if (Data::CurrentLogin().token().isEmpty()) {
		return;
	}
	for (const auto kind : { 1, 2 }) {
		const auto body = keptBody(kind);
		if (!body.isEmpty()) {
			WriteCacheFile(cacheFilePath(kind), body);
		}
	}
}

QString LabelListTask::getCloudTemplateFromFile(int kind) const {
	const auto path = cacheFilePath(kind);
	return path.isEmpty() ? QString() : ReadCacheFile(path);
}

void LabelListTask::clearCacheData() {
	const auto lock = std::lock_guard(_dataMutex);
	_cloudTemplateData = QString();
	_printRecordData = QString();
	_sceneTemplateData = QString();
}

QString LabelListTask::keptBody(int kind) const {
	const auto lock = std::lock_guard(_dataMutex);
	switch (kind) {
	case 1: return _cloudTemplateData;
	case 2: return _printRecordData;
	case 3: return _sceneTemplateData;
	}
	return QString();
}

void LabelListTask::setKeptBodyIfEmpty(int kind, const QString &body) {
	if (body.isEmpty()) {
		return;
	}
	const auto lock = std::lock_guard(_dataMutex);
	auto &kept = (kind == 1)
		? _cloudTemplateData
		: (kind == 2)
		? _printRecordData
		: _sceneTemplateData;
	if (kept.isEmpty()) {
		kept = body;
	}
}

QString LabelListTask::getCustomInputlabelName(QString name) const {
	if (!Core::IsAppLaunched()
		|| !Core::App().settings().customInputLabelName()) {
		return name;
	}
	auto file = QFile(gWorkingDir + "_customInputLabeName.txt");
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
		return name;
	}
	auto stream = QTextStream(&file);
	stream.setCodec("UTF-8");
	const auto line = stream.readLine();
	return line.isEmpty() ? name : line;
}

QString LabelListTask::getCurrentLlabelName() {
	if (!onGuiThread()) {
		const auto lock = std::lock_guard(_dataMutex);
		return _documentOpen ? _currentLabelName : QString();
	}
	const auto document = _environment.currentDocument
		? _environment.currentDocument()
		: Document();
	const auto lock = std::lock_guard(_dataMutex);
	_documentOpen = document.open;
	if (!document.open) {
		return QString();
	}
	_currentLabelName = document.labelName;
	_currentLabelId = document.labelId.toInt();
	return _currentLabelName;
}

std::vector<Data::Label::Type> LabelListTask::labelTypesOf(int machineType) const {
	const auto lock = std::lock_guard(_dataMutex);
	const auto i = _labelTypes.find(machineType);
	return (i != _labelTypes.end()) ? i->second : std::vector<Data::Label::Type>();
}

bool LabelListTask::hasLabelTypes(int machineType) const {
	return !labelTypesOf(machineType).empty();
}

std::vector<Data::Label::SceneTemplatType> LabelListTask::sceneTemplatTypes() const {
	const auto lock = std::lock_guard(_dataMutex);
	return _sceneTemplatTypes;
}

std::vector<Data::Label::SceneTemplatSize> LabelListTask::sceneTemplatSizes() const {
	const auto lock = std::lock_guard(_dataMutex);
	return _sceneTemplatSizes;
}

Core::Label LabelListTask::printerLabel() const {
	const auto lock = std::lock_guard(_dataMutex);
	return _printerLabel;
}

int LabelListTask::currentLabelId() const {
	const auto lock = std::lock_guard(_dataMutex);
	return _currentLabelId;
}

QString LabelListTask::currentLabelName() const {
	const auto lock = std::lock_guard(_dataMutex);
	return _currentLabelName;
}

// Label stock requests.

void LabelListTask::getLabelTypeList(int machineType, int second, int mode) {
	if (quitting()) {
		return;
	}
	const auto all = (machineType == -1 && second == -1 && mode == 1);
	if (all && _allTypesReqRunning.exchange(true)) {
		return;
	}
	const auto started = spawn([=, this] {
		getClassInfoTask(machineType, second, mode);
	});
	if (!started && all) {
		_allTypesReqRunning = false;
	}
}

void LabelListTask::getClassInfoTask(int machineType, int second, int mode) {
	if (quitting()) {
		return;
	}
	const auto done = [=, this](
			bool ok,
			const std::vector<Data::Label::Type> &types) {
		onGui([=, this] {
			labelTypesDone(machineType, second, mode, ok, types);
		});
	};
	const auto sent = Data::Manager::instance()->label().reqLabelType(
		machineType,
		second,
		done,
		true);
	if (!sent) {
		done(false, {});
	}
}

void LabelListTask::labelTypesDone(
		int machineType,
		int second,
		int mode,
		bool ok,
		std::vector<Data::Label::Type> types) {
	if (mode == 1 && machineType == -1 && second == -1) {
		_allTypesReqRunning = false;
	}
	if (quitting()) {
		return;
	}
	if (ok) {
		const auto lock = std::lock_guard(_dataMutex);
		_labelTypes[machineType] = types;
	}
	if (mode == 0) {
		_taskQueryResEvent.fire({ machineType, second, ok ? 0 : -1, std::move(types) });
	}
}

void LabelListTask::getLabelList(
		int machineType,
		int paperType,
		int typeId,
		int pageNum,
		int pageSize,
		int sceneType) {
	spawn([=, this] {
		const auto done = [=, this](
				bool ok,
				const std::vector<Core::Label> &labels,
				int number,
				int size,
				int total) {
			onGui([=, this] {
				if (!quitting()) {
					_getLabelListEvent.fire({ ok, number, size, total, labels });
				}
			});
		};
		const auto sent = Data::Manager::instance()->label().reqLabelList(
			machineType,
			paperType,
			typeId,
			pageNum,
			pageSize,
			sceneType,
			done);
		if (!sent) {
			done(false, {}, pageNum, pageSize, 0);
		}
	});
}

void LabelListTask::searchLabel(QString text, int sceneType) {
	spawn([=, this] {
		const auto done = [=, this](
				bool ok,
				const std::vector<Core::Label> &labels) {
			onGui([=, this] {
				if (!quitting()) {
					_searchLabelEvent.fire({ ok, text, labels });
				}
			});
		};
		const auto sent = Data::Manager::instance()->label().reqLabelSearch(
			text,
			sceneType,
			done);
		if (!sent) {
			done(false, {});
		}
	});
}

// The printer's label.

void LabelListTask::getLabelDetail(QString name) {
	if (name.isEmpty() || quitting()) {
		return;
	}
	// The document is read on the GUI thread, where the stream fires too.
	onGui([=, this] {
		if (quitting()) {
			return;
		}
		[[maybe_unused]] const auto current = getCurrentLlabelName();
		const auto reported = getCustomInputlabelName(name);
		auto serial = std::uint64_t();
		{
			const auto lock = std::lock_guard(_dataMutex);
			if (Data::LabelCompartRule(reported, _currentLabelName)) {
				if (_documentOpen) {
					++_lookupSerial;
				} else {
					return;
				}
			} else {
				serial = ++_lookupSerial;
			}
		}
		if (!serial) {
			_printerLabelChangedEvent.fire({});
			return;
		}
		spawn([=, this] { getLabelDetailTask(reported, serial); });
	});
}

void LabelListTask::resetLabelRecord() {
	const auto lock = std::lock_guard(_dataMutex);
	++_lookupSerial;
	_printerLabel = Core::Label();
	// The name looked up last went with the record: the printer's next
	// report is looked up again, even when it is the same name.
	_currentLabelName = QString();
	_currentLabelId = -1;
}

void LabelListTask::getLabelDetailTask(QString name, std::uint64_t serial) {
	const auto done = [=, this](
			bool ok,
			const std::optional<Data::Label::Detail> &detail) {
		const auto found = ok && detail.has_value();
		{
			const auto lock = std::lock_guard(_dataMutex);
			if (serial != _lookupSerial) {
				// A newer report or a reset came meanwhile.
				return;
			}
			if (found) {
				auto &label = _printerLabel;
				label.labelId = detail->labelId.isEmpty()
					? QString("0")
					: detail->labelId;
				label.width = float(detail->width);
				label.height = float(detail->height);
				label.labelSize = label.savedLabelSize = detail->labelSize;
				label.labelName = detail->labelName;
				label.labelType = detail->labelType;
				label.editTop = detail->editTop;
				label.editBottom = detail->editBottom;
				label.editLeft = detail->editLeft;
				label.editRight = detail->editRight;
				label.direction = detail->direction;
				label.previewUrl = detail->previewUrl;
				label.printBackground = detail->printBackground;
				label.sceneType = detail->sceneType;
				_currentLabelName = name;
				_currentLabelId = detail->labelId.toInt();
			} else {
				_currentLabelName = QString();
				_currentLabelId = -1;
				_printerLabel.labelName = QString();
			}
		}
		onGui([=, this] {
			const auto fire = [=, this] {
				auto current = false;
				{
					const auto lock = std::lock_guard(_dataMutex);
					current = (serial == _lookupSerial);
				}
				if (current && !quitting()) {
					_printerLabelChangedEvent.fire({});
				}
			};
			if (found) {
				QTimer::singleShot(kPrinterLabelDelay, this, fire);
			} else {
				fire();
			}
		});
	};
	const auto sent = Data::Manager::instance()->label().reqLabelDetail(
		std::nullopt,
		name,
		done,
		true);
	if (!sent) {
		done(false, std::nullopt);
	}
}

// Industry template categories and sizes, the survey link.

void LabelListTask::reqSceneTemplatType() {
	reqSceneList(false);
}

void LabelListTask::reqSceneTemplatSize() {
	reqSceneList(true);
}

void LabelListTask::reqSceneList(bool sizes) {
	auto &running = sizes ? _sizeReqRunning : _typeReqRunning;
	if (quitting() || running.exchange(true)) {
		return;
	}
	const auto query = Net::Query{
		{ "adminFlag", "0" },
		{ "languageType", QString::number(LanguageType()) },
	};
	const auto started = spawn([=, &running, this] {
		const auto sent = Net::RestClient::get(
			sizes
				? Data::Manager::listTemplateSizeUrl()
				: Data::Manager::listTemplateTypeUrl(),
			true,
			FormHeaders(),
			query,
			[=, this](QByteArray body) {
				onGui([=, this] { sceneListReply(sizes, body); });
			},
			[&running](QNetworkReply::NetworkError) {
				running = false;
			});
		if (!sent) {
			running = false;
		}
	});
	if (!started) {
		running = false;
	}
}

void LabelListTask::sceneListReply(bool sizes, const QByteArray &body) {
	(sizes ? _sizeReqRunning : _typeReqRunning) = false;
	if (quitting()) {
		return;
	}
	const auto data = DataMember(body);
	if (!data || !data->is_array()) {
		return;
	}
	// Each list keeps at most the bound of a list reply; the rest is dropped.
	const auto bound = std::min(
		data->size(),
		std::size_t(Data::Label::kMaxListRows));
	if (sizes) {
		auto list = std::vector<Data::Label::SceneTemplatSize>();
		list.reserve(bound);
		for (const auto &element : *data) {
			if (list.size() >= bound) {
				break;
			} else if (!element.is_object()) {
				list.emplace_back();
				continue;
			}
			list.push_back({
				.width = Text(element, "width"),
				.height = Text(element, "height"),
				.templateSize = StripUnits(
					Core::labelSizeToInch(Text(element, "templateSize"))),
				.status = Int(element, "status"),
			});
		}
		const auto lock = std::lock_guard(_dataMutex);
		_sceneTemplatSizes = std::move(list);
	} else {
		auto list = std::vector<Data::Label::SceneTemplatType>();
		list.reserve(bound);
		for (const auto &element : *data) {
			if (list.size() >= bound) {
				break;
			} else if (!element.is_object()) {
				list.emplace_back();
				continue;
			}
			list.push_back({
				.typeId = Int(element, "typeId"),
				.typeName = Text(element, "typeName"),
				.typeIcon = Text(element, "typeIcon"),
			});
		}
		const auto lock = std::lock_guard(_dataMutex);
		_sceneTemplatTypes = std::move(list);
	}
	Global::setGeneralNotificationEvents(sizes ? 5 : 4, 0, 0, QString());
}

void LabelListTask::reqResearchData() {
	if (quitting()) {
		return;
	}
	const auto weak = QPointer<LabelListTask>(this);
	Net::RestClient::get(
		Data::Manager::configLinkUrl(),
		false,
		FormHeaders(),
		{
			{ "adminFlag", "0" },
			{ "languageType", QString::number(LanguageType()) },
		},
		[=](QByteArray body) {
			if (weak) {
				weak->researchReply(body);
			}
		},
		[=](QNetworkReply::NetworkError) {
			if (!weak || weak->quitting()) {
				return;
			} else if (!weak->settingsReady()) {
				weak->_earlyResearch.emplace(std::nullopt);
				return;
			}
			Core::App().settings().setSurveyAvailable(false);
		});
}

void LabelListTask::researchReply(const QByteArray &body) {
	if (quitting()) {
		return;
	} else if (!settingsReady()) {
		// Read and written once the settings are.
		_earlyResearch.emplace(body);
		return;
	}
	const auto data = DataMember(body);
	if (!data || !data->is_object()) {
		return;
	}
	auto &settings = Core::App().settings();
	const auto link = Text(*data, "surveyUrl");
	if (link.isEmpty()) {
		settings.setSurveyAvailable(false);
		return;
	}
	if (link != settings.surveyUrl()) {
		settings.setSurveyEntryClosed(false);
		settings.setSurveyPromptAnswered(false);
		settings.setSurveyUrl(link);
		if (_environment.writeSettings) {
			_environment.writeSettings();
		}
	}
	settings.setSurveyAvailable(true);
	if (!settings.surveyEntryClosed() && settings.printCount() > 2) {
		Global::setGeneralNotificationEvents(6, 0, 0, QString());
	}
}

// The three template lists.

void LabelListTask::keepListReply(int kind, const QByteArray &body) {
	if (quitting()) {
		return;
	}
	auto total = std::optional<int>();
	const auto code = Data::parse(body, [&](const nlohmann::json &data) {
		if (kind == 1) {
			total = data.is_object() ? Int(data, "total") : 0;
		}
	});
	if (code != 200) {
		return;
	}
	if (total) {
		Data::Login::instance()->setCloudTemplateTotal(*total);
	}
	{
		const auto lock = std::lock_guard(_dataMutex);
		auto &kept = (kind == 1)
			? _cloudTemplateData
			: (kind == 2)
			? _printRecordData
			: _sceneTemplateData;
		kept = QString::fromUtf8(body);
	}
	if (listReadyArmed.exchange(false)) {
		const auto code = 10 + kind;
		onGui([=, this] {
			listReadyEvents.fire_copy(code);
		});
	}
}

void LabelListTask::getCloudTemplate(bool sync, std::function<void()> done) {
	const auto finish = [=] {
		if (done) {
			done();
		}
	};
	const auto token = Data::CurrentLogin().token();
	if (quitting() || token.isEmpty()) {
		finish();
		return;
	}
	const auto weak = QPointer<LabelListTask>(this);
	const auto issued = Net::RestClient::post(
		Data::Manager::listUserTemplateUrl(),
		"{\"pageNum\": 1, \"pageSize\": 100}",
		sync,
		JsonHeaders(token),
		[=](QByteArray body) {
			if (weak) {
				weak->keepListReply(1, body);
			}
			finish();
		},
		[=](QNetworkReply::NetworkError) { finish(); });
	if (!issued) {
		finish();
	}
}

void LabelListTask::getPrintRecord(
		QString queryText,
		bool sync,
		std::function<void()> done) {
	const auto finish = [=] {
		if (done) {
			done();
		}
	};
	const auto token = Data::CurrentLogin().token();
	if (quitting() || token.isEmpty()) {
		finish();
		return;
	}
	const auto weak = QPointer<LabelListTask>(this);
	const auto issued = Net::RestClient::get(
		Data::Manager::printHistoryListUrl(),
		sync,
		JsonHeaders(token),
		{
			{ "pageNum", "1" },
			{ "pageSize", "30" },
			{ "queryStr", queryText },
		},
		[=](QByteArray body) {
			if (weak) {
				weak->keepListReply(2, body);
			}
			finish();
		},
		[=](QNetworkReply::NetworkError) { finish(); });
	if (!issued) {
		finish();
	}
}

void LabelListTask::getSceneTemplateRecord(QString templateName, bool sync) {
	if (quitting()) {
		return;
	}
	const auto named = templateName.isEmpty()
		? QString()
		: (", \"templateName\": "
			+ QString::fromStdString(nlohmann::json(templateName.toStdString()).dump(
				-1,
				' ',
				false,
				nlohmann::json::error_handler_t::replace)));
	const auto body = QString(
		"{\"pageNum\": 1, \"pageSize\": 200, \"adminFlag\": 0, "
		"\"languageType\": %1%2}").arg(LanguageType()).arg(named);
	const auto weak = QPointer<LabelListTask>(this);
	Net::RestClient::post(
		Data::Manager::listTemplateUrl(),
		body.toUtf8(),
		sync,
		JsonHeaders(),
		[=](QByteArray reply) {
			if (weak) {
				weak->keepListReply(3, reply);
			}
		},
		nullptr);
}

QString LabelListTask::getCloudTemplate(int kind, QString name, bool refresh) {
	const auto personal = (kind == 1 || kind == 2);
	if (personal && Data::CurrentLogin().token().isEmpty()) {
		return QString();
	}
	if (!personal) {
		if (keptBody(3).isEmpty()) {
			setKeptBodyIfEmpty(3, getCloudTemplateFromFile(3));
		}
		// The refresh of kind 0 loads the industry list on its own thread.
		if (keptBody(3).isEmpty() && !(kind == 0 && refresh)) {
			getSceneTemplateRecord(name, true);
		}
	}
	if (keptBody(1).isEmpty()) {
		setKeptBodyIfEmpty(1, getCloudTemplateFromFile(1));
	}
	if (keptBody(2).isEmpty()) {
		setKeptBodyIfEmpty(2, getCloudTemplateFromFile(2));
	}
	const auto result = name.isEmpty() ? keptBody(kind) : QString();
	if (kind != 3 && refresh && !_refreshRunning.exchange(true)) {
		const auto started = spawn([=, this] {
			getCloudTemplateTask(kind, name);
		});
		if (!started) {
			_refreshRunning = false;
		}
	}
	return result;
}

void LabelListTask::getCloudTemplateTask(int kind, QString name) {
	Q_UNUSED(name);
	switch (kind) {
	case 0:
		getCloudTemplate(true);
		getPrintRecord(QString(), true);
		getSceneTemplateRecord(QString(), true);
		break;
	case 1: getCloudTemplate(false); break;
	case 2: getPrintRecord(QString(), false); break;
	}
	_refreshRunning = false;
}

// Print records.

std::shared_ptr<Storage::alibabaOss> LabelListTask::objectStore() const {
	return _environment.objectStore
		? _environment.objectStore()
		: Storage::alibabaOss::getInstance();
}

void LabelListTask::saveToUserPrintRecord(PrintRecordConect record) {
	if (quitting()) {
		return;
	}
	auto handover = Handover{
		.token = Data::CurrentLogin().token(),
		.userId = Data::CurrentLogin().userId(),
	};
	// Logged out nothing is sent, the preview picture neither.
	if (handover.token.isEmpty()) {
		return;
	}
	if (_environment.currentDocument) {
		handover.document = _environment.currentDocument();
	}
	if (_environment.printerName) {
		handover.printerName = _environment.printerName();
	}
	handover.languageType = LanguageType();
	handover.statistics = Core::IsAppLaunched()
		&& (Core::App().settings().dataCollection() == 1);
	spawn([=, this] {
		saveToUserPrintRecordTask(record, handover);
	});
}

void LabelListTask::saveToUserPrintRecordTask(
		PrintRecordConect record,
		Handover handover) {
	if (quitting() || Data::CurrentLogin().token().isEmpty()) {
		return;
	}
	const auto store = objectStore();
	if (!store) {
		return;
	}
	const auto now = QDateTime::currentDateTime();
	const auto name = QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png";
	const auto key = QString("business/app/template/%1/%2").arg(
		now.toString("yyyyMMdd"),
		name);
	if (!store->uploadFile(
			key.toStdString(),
			QFile::encodeName(record.previewImagePath).toStdString(),
			nullptr,
			nullptr)) {
		return;
	}
	const auto previewUrl = QString::fromStdString(store->domainName()) + key;
	UploadRecordImages(record, store, handover.userId);
	const auto machineType = getMachineTypeFromPrinterName(handover.printerName);

	if (handover.statistics && !quitting()) {
		auto item = Data::PrintLog::Item();
		item.machineType = machineType;
		item.labelName = record.labelName;
		item.labelType = record.labelType;
		item.languageType = handover.languageType;
		item.mileage = record.labelWidth * record.totalJobs;
		item.printContent = record.elementTexts;
		item.printSource = (handover.document.editorKind == 1) ? 1 : 6;
		item.systemType = Platform::GetOsType();
		item.terminalType = 2;
		item.printCount = record.totalJobs;
		item.printStatus = 1;
		item.machineSn = handover.printerName;
		item.printPreviewUrl = previewUrl;
		item.appVersion = kAppVersion;
		Data::PrintLog().upload(item, nullptr);
	}
	if (quitting() || Data::CurrentLogin().token().isEmpty()) {
		return;
	}
	if (!record.excelFilePath.isEmpty()) {
		auto fileUrl = QString();
		auto uploadedUrl = QString();
		auto fileId = -1;
		const auto registered = uploadExcel(
			fileUrl,
			record.excelFilePath,
			handover.document.excelSourceName,
			handover,
			fileId,
			uploadedUrl);
		if (registered) {
			record.excelFileFlag = 1;
			record.excelFileId = fileId;
			if (!uploadedUrl.isEmpty()) {
				auto json = QString::fromUtf8(
					QByteArray::fromBase64(record.labelJson.toLatin1()));
				json.replace(record.excelFilePath, uploadedUrl);
				record.labelJson = QString::fromLatin1(json.toUtf8().toBase64());
			}
		}
	}
	if (quitting()) {
		return;
	}
	const auto json = nlohmann::json{
		{ "appVersion", kAppVersion },
		{ "excelFileFlag", record.excelFileFlag },
		{ "excelFileId", record.excelFileId },
		{ "json", record.labelJson.toStdString() },
		{ "labelName", (record.labelType != 0)
			? record.labelName.toStdString()
			: std::string() },
		{ "labelSize", record.labelSize.toStdString() },
		{ "labelType", record.labelType },
		{ "machineType", machineType },
		{ "printRange", QString("%1-%2").arg(
			record.printRangeStart).arg(record.printRangeEnd).toStdString() },
		{ "templateName", record.templateName.toStdString() },
		{ "viewUrl", previewUrl.toStdString() },
	};
	const auto text = QString::fromStdString(Util::JsonUtil::dumpJson11(json));
	if (_environment.savePrintRecord) {
		_environment.savePrintRecord(text);
	} else {
		PostPrintRecord(text);
	}
	onGui([=, this] {
		if (quitting()) {
			return;
		} else if (_environment.reloadLocalLists) {
			_environment.reloadLocalLists();
		} else {
			ReloadLoginLists();
		}
	});
}

bool LabelListTask::uploadExcel(
		QString &fileUrl,
		QString path,
		const QString &sourceName,
		const Handover &handover,
		int &fileId,
		QString &uploadedUrl) {
	const auto token = Data::CurrentLogin().token();
	const auto info = QFileInfo(path);
	if (path.isEmpty() || !info.exists()) {
		return false;
	}
	const auto key = QString("business/app/excel/%1/%2.%3").arg(
		QDate::currentDate().toString("yyyyMMdd"),
		info.completeBaseName(),
		info.suffix());
	const auto database = Database::Database::instance();
	const auto table = database ? database->database() : nullptr;
	if (table) {
		const auto row = table->getFirstObject<Database::Dao::ExcelRecord>(
			Database::kExcelRecordTable,
			(Orm::Column("lFileUrl") == path.toStdString())
				&& (Orm::Column("userId") == handover.userId));
		if (row) {
			fileUrl = QString::fromStdString(row->rFileUrl);
			fileId = row->rFileId;
			return true;
		}
	}
	if (token.isEmpty() || quitting()) {
		return false;
	}
	const auto store = objectStore();
	if (!store || !store->uploadFile(
			key.toStdString(),
			QFile::encodeName(path).toStdString(),
			nullptr,
			nullptr)) {
		return false;
	}
	const auto body = Util::JsonUtil::dumpJson11(nlohmann::json{
		{ "fileOriginalName", sourceName.toStdString() },
		{ "fileUrl", store->domainName() + key.toStdString() },
		{ "replaceFlag", 0 },
	});
	auto registered = false;
	auto originalName = QString();
	Net::RestClient::post(
		Data::Manager::uploadExcelUrl(),
		QByteArray::fromStdString(body),
		true,
		JsonHeaders(token),
		[&](QByteArray reply) {
			auto complete = false;
			const auto code = Data::parse(reply, [&](const nlohmann::json &data) {
				if (!data.is_object()) {
					return;
				}
				fileId = Int(data, "fileId");
				fileUrl = Text(data, "fileUrl");
				originalName = Text(data, "fileOriginalName");
				complete = true;
			});
			registered = complete && (code == 200);
		},
		nullptr);
	if (!registered) {
		return false;
	}
	if (table) {
		auto row = Database::Dao::ExcelRecord();
		row.isAutoIncrement = true;
		row.dt = QDateTime::currentSecsSinceEpoch();
		row.rFileName = originalName.toStdString();
		row.rFileUrl = fileUrl.toStdString();
		row.rOssPath = key.toStdString();
		row.rFileId = fileId;
		row.lFileName = sourceName.toStdString();
		row.lFileUrl = path.toStdString();
		row.userId = handover.userId;
		table->insertObject(row, Database::kExcelRecordTable);
	}
	uploadedUrl = fileUrl;
	return true;
}

// Streams.

rpl::producer<> LabelListTask::printerLabelChangedEvent() const {
	return _printerLabelChangedEvent.events();
}

rpl::producer<LabelListTask::DownloadResult> LabelListTask::taskDownResEvent() const {
	return _taskDownResEvent.events();
}

rpl::producer<LabelListTask::TypesResult> LabelListTask::taskQueryResEvent() const {
	return _taskQueryResEvent.events();
}

rpl::producer<LabelListTask::SearchResult> LabelListTask::searchLabelEvent() const {
	return _searchLabelEvent.events();
}

rpl::producer<LabelListTask::ListResult> LabelListTask::getLabelListEvent() const {
	return _getLabelListEvent.events();
}

} // namespace Dialog
