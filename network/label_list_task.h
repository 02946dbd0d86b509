#pragma once

#include "core/label.h"
#include "dialogs/print_record.h"
#include "network/data_label.h"
#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace Net {
class CancelGroup;
} // namespace Net

namespace Storage {
class alibabaOss;
} // namespace Storage

namespace Dialog {

// The model id of a printer's name in the back end's printer model list,
// with the serial-number prefix anywhere in the name; -1 for none.
[[nodiscard]] int getMachineTypeFromPrinterName(const QString &name);

// The catalogue worker: fetches, keeps and hands out the cloud data of the
// home page and the label dialogs (label types per printer model, industry
// template categories and sizes, the kept reply bodies of the three
// template lists with their cache files, the label stock that the printer
// reports), downloads pictures one at a time and uploads print records.
// Requests run on threads of the worker; stop() cancels them and joins
// every thread. Streams fire on the GUI thread.
class LabelListTask final : public QObject, public PrintRecordSink {
public:
	// The current document as the worker needs it; read on the GUI thread.
	struct Document {
		bool open = false;
		QString labelName;
		QString labelId;
		int editorKind = 0;
		// The spreadsheet selection's file path and the local spreadsheet.
		QString excelSourceName;
		QString excelLocalPath;
	};

	// What the worker takes from the program; each empty member has a
	// plain default (no document, no printer, nothing written).
	struct Environment {
		// GUI thread.
		std::function<Document()> currentDocument;
		// The name of the printer in use, empty when none. GUI thread.
		std::function<QString()> printerName;
		// Writes the settings file. GUI thread.
		std::function<void()> writeSettings;
		// Stores a print record in the user's history; on the record's
		// thread. By default a synchronous post of the record.
		std::function<void(const QString &json)> savePrintRecord;
		// Refills the local template lists after a print record. GUI
		// thread; by default those of Data::Login.
		std::function<void()> reloadLocalLists;
		// The uploader to object storage, asked on the record's thread;
		// the process-wide one by default.
		std::function<std::shared_ptr<Storage::alibabaOss>()> objectStore;
		// Milliseconds before the start-up loads; none when negative.
		int startDelay = 200;
		// The settings are read later (settingsLoaded): until then the
		// start-up loads wait and a survey reply is kept.
		bool waitForSettings = false;
	};

	using DownloadEntry = std::tuple<int, int, QString>;
	using DownloadResult = std::tuple<int, int, int, QString>;
	using TypesResult = std::tuple<int, int, int, std::vector<Data::Label::Type>>;
	using SearchResult = std::tuple<bool, QString, std::vector<Core::Label>>;
	using ListResult = std::tuple<bool, int, int, int, std::vector<Core::Label>>;

	// Made on the GUI thread.
	LabelListTask();
	explicit LabelListTask(Environment environment);
	~LabelListTask();

	// The process-wide worker, made on the first call with the environment
	// given before.
	[[nodiscard]] static std::shared_ptr<LabelListTask> getInstance();
	static void SetEnvironment(Environment environment);

	// Download queue: entries (kind, id, URL). Kinds 0 label previews,
	// 2, 3 and 5 template previews, 4 printer model pictures; others are
	// dropped. An id below 0 asks for no result.
	void start();
	void add(DownloadEntry entry);
	void clearTask();
	[[nodiscard]] bool hasActiveDownloadWork() const;
	// Empties the queue, cancels every request of the worker and waits
	// for its threads; nothing starts afterwards.
	void stop();

	// Kept bodies and cache files.
	void saveCacheData();
	[[nodiscard]] QString getCloudTemplateFromFile(int kind) const;
	void clearCacheData();

	[[nodiscard]] QString getCustomInputlabelName(QString name) const;
	// The current document's label name (GUI thread; elsewhere the copy
	// of the last GUI read).
	[[nodiscard]] QString getCurrentLlabelName();

	// Copies under the data lock.
	[[nodiscard]] std::vector<Data::Label::Type> labelTypesOf(int machineType) const;
	[[nodiscard]] bool hasLabelTypes(int machineType) const;
	[[nodiscard]] std::vector<Data::Label::SceneTemplatType> sceneTemplatTypes() const;
	[[nodiscard]] std::vector<Data::Label::SceneTemplatSize> sceneTemplatSizes() const;
	[[nodiscard]] Core::Label printerLabel() const;
	[[nodiscard]] int currentLabelId() const;
	[[nodiscard]] QString currentLabelName() const;

	// Requests.
	void getLabelTypeList(int machineType, int second, int mode);
	void getLabelList(
		int machineType,
		int paperType,
		int typeId,
		int pageNum,
		int pageSize,
		int sceneType);
	void searchLabel(QString text, int sceneType);
	// Any thread: the label name the printer reports.
	void getLabelDetail(QString name);
	// Any thread: the printer changed; its label is not known any more.
	void resetLabelRecord();
	void reqSceneTemplatType();
	void reqSceneTemplatSize();
	void reqResearchData();
	// GUI thread: the settings are read; what waited for them goes on.
	void settingsLoaded();
	// done runs once the list's answer is kept (or could not come): on
	// the GUI thread for a request that does not wait.
	void getCloudTemplate(bool sync, std::function<void()> done = nullptr);
	void getPrintRecord(
		QString queryText,
		bool sync,
		std::function<void()> done = nullptr);
	void getSceneTemplateRecord(QString templateName, bool sync);
	// Kind 1 cloud templates, 2 print records, 3 industry templates; with
	// refresh a background reload (kind 0: all three).
	[[nodiscard]] QString getCloudTemplate(int kind, QString name, bool refresh);

	// Print records, from the GUI thread.
	void saveToUserPrintRecord(PrintRecordConect record) override;

	// Streams, on the GUI thread.
	[[nodiscard]] rpl::producer<> printerLabelChangedEvent() const;
	[[nodiscard]] rpl::producer<DownloadResult> taskDownResEvent() const;
	[[nodiscard]] rpl::producer<TypesResult> taskQueryResEvent() const;
	[[nodiscard]] rpl::producer<SearchResult> searchLabelEvent() const;
	[[nodiscard]] rpl::producer<ListResult> getLabelListEvent() const;

	// 11 cloud templates, 12 print records, 13 industry templates: the first
	// good list reply after listReadyArmed was set.
	rpl::event_stream<int> listReadyEvents;
	std::atomic<bool> listReadyArmed = false;

	// The largest picture that is stored, and the smallest body that is
	// taken for one.
	static constexpr auto kMaxDownloadSize = qint64(10 * 1024 * 1024);
	static constexpr auto kMinDownloadSize = 32;

	// The file of a download entry, empty for a kind without one or a URL
	// without a file name.
	[[nodiscard]] QString downloadPath(int kind, const QString &url) const;
	// The cache file of a kept body.
	[[nodiscard]] QString cacheFilePath(int kind) const;

private:
	// What the print task reads at hand-over, on the GUI thread.
	struct Handover {
		Document document;
		QString printerName;
		QString token;
		int userId = -1;
		int languageType = 0;
		bool statistics = false;
	};

	[[nodiscard]] bool quitting() const;
	[[nodiscard]] bool settingsReady() const;
	[[nodiscard]] bool onGuiThread() const;
	// Runs on the GUI thread: at once there, else queued on the worker.
	void onGui(std::function<void()> callback);
	// False when the worker is stopped.
	bool spawn(std::function<void()> body);
	void reapFinished();

	void startUpLoads();
	void downFileTask();
	void downloadOne(int kind, int id, const QString &url, const QString &path);
	void fireDownload(int kind, int id, int result, const QString &url);

	// The industry template categories, or with sizes their sizes.
	void reqSceneList(bool sizes);
	void getClassInfoTask(int machineType, int second, int mode);
	void labelTypesDone(
		int machineType,
		int second,
		int mode,
		bool ok,
		std::vector<Data::Label::Type> types);
	void getLabelDetailTask(QString name, std::uint64_t serial);
	void sceneListReply(bool sizes, const QByteArray &body);
	void researchReply(const QByteArray &body);
	void keepListReply(int kind, const QByteArray &body);
	void getCloudTemplateTask(int kind, QString name);
	[[nodiscard]] QString keptBody(int kind) const;
	void setKeptBodyIfEmpty(int kind, const QString &body);

	void saveToUserPrintRecordTask(PrintRecordConect record, Handover handover);
	bool uploadExcel(
		QString &fileUrl,
		QString path,
		const QString &sourceName,
		const Handover &handover,
		int &fileId,
		QString &uploadedUrl);
	[[nodiscard]] std::shared_ptr<Storage::alibabaOss> objectStore() const;

	const Environment _environment;
	const QString _userFolder;
	const QString _labelFolder;
	const std::shared_ptr<Net::CancelGroup> _cancel;

	std::map<int, std::vector<Data::Label::Type>> _labelTypes;
	std::vector<Data::Label::SceneTemplatType> _sceneTemplatTypes;
	std::vector<Data::Label::SceneTemplatSize> _sceneTemplatSizes;
	std::atomic<bool> _downRunning = false;
	std::atomic<bool> _typeReqRunning = false;
	std::atomic<bool> _sizeReqRunning = false;
	std::atomic<bool> _allTypesReqRunning = false;
	std::atomic<bool> _refreshRunning = false;
	// GUI thread: what waits for the settings.
	bool _settingsLoaded = false;
	bool _startUpWaiting = false;
	std::optional<std::optional<QByteArray>> _earlyResearch;
	int _currentLabelId = -1;
	QString _currentLabelName;
	bool _documentOpen = false;
	std::uint64_t _lookupSerial = 0;
	mutable std::mutex _dataMutex;
	QString _cloudTemplateData;
	QString _printRecordData;
	QString _sceneTemplateData;
	Core::Label _printerLabel;

	std::deque<DownloadEntry> _downQueue;
	mutable std::mutex _queueMutex;

	std::mutex _threadsMutex;
	std::map<std::uint64_t, std::thread> _threads;
	std::vector<std::uint64_t> _finished;
	std::uint64_t _threadSerial = 0;
	bool _stopped = false;
	std::atomic<bool> _stopping = false;

	rpl::event_stream<> _printerLabelChangedEvent;
	rpl::event_stream<DownloadResult> _taskDownResEvent;
	rpl::event_stream<TypesResult> _taskQueryResEvent;
	rpl::event_stream<SearchResult> _searchLabelEvent;
	rpl::event_stream<ListResult> _getLabelListEvent;

};

} // namespace Dialog
