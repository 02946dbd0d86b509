// Korvid Label Design.
#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Data/data_session.h"
#include "Graphics/widgets/crash_records.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/view_services.h"
#include "core/launcher.h"
#include "core/sandbox.h"
#include "editor_bars/tool_bar.h"
#include "dialogs/about_app.h"
#include "dialogs/account/account_entries.h"
#include "dialogs/account/feedback.h"
#include "dialogs/confirm_box.h"
#include "dialogs/device_details.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/identify/identify_images.h"
#include "dialogs/label/industry_template_size.h"
#include "dialogs/label/label_dialogs.h"
#include "dialogs/label/label_services.h"
#include "dialogs/label/login_notice.h"
#include "dialogs/label/open_template.h"
#include "dialogs/label/rename_label.h"
#include "dialogs/label/share_dia.h"
#include "dialogs/label/sticker_list.h"
#include "dialogs/label/template_dialogs.h"
#include "dialogs/loading_box.h"
#include "dialogs/print_preview.h"
#include "dialogs/print_rules.h"
#include "dialogs/privacy_settings.h"
#include "dialogs/tip_box.h"
#include "dialogs/guide/guide_install.h"
#include "dialogs/guide/newbie_guide.h"
#include "home_page/home_page_adapter.h"
#include "home_page/home_services.h"
#include "home_page/template_util.h"
#include "Graphics/graphics_hooks.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "main_widget/window_controller.h"
#include "network/cloud_data_services.h"
#include "network/data_environment.h"
#include "network/data_login.h"
#include "network/data_machine_type.h"
#include "network/label_list_task.h"
#include "network/net_rest_client.h"
#include "network/printer_back_end.h"
#include "printing/bluez_preparation.h"
#include "printing/usb_printer.h"
#include "ui/platform/ui_linux_window.h"
#include "ui/platform/ui_platform_menu_bar.h"
#include "ui/platform/ui_platform_utility.h"
#include "ui/widgets/plain_label.h"
#include "ui/window_shape.h"
#include "widgets_extra/extra_texts.h"
#include "widgets_extra/popup_host.h"
#include "window/dialog_host.h"
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "base/crypto_library.h"
#include "base/logs.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "database/label_table.h"
#include "lang/lang_cloud_manager.h"
#include "lang/lang_dates.h"
#include "lang/lang_instance.h"
#include "lang/lang_translator.h"
#include "network/network_services.h"
#include "network/net_event_tracking.h"
#include "main_widget/main_window.h"
#include "panels/sticker_control.h"
#include "platform/linux/main_window_linux.h"
#include "ui/platform/ui_platform_menu_actions.h"
#include "ui/quitting_check.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "dialogs/dialog_title.h"
#include "dialogs/excel/excel_services.h"
#include <QtWidgets/QLabel>

#include <cstdio>
#include <memory>
#include "crl/crl_main_queue.h"
#include "styles/style_Dialog.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtCore/QProcess>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace {

// A BlueZ preparation's thread gives up its call within milliseconds.
constexpr auto kEndingThreadsWaitMs = 1000;

QString SingleInstanceName;

// The language table of the running application and its switcher.
class Language final : public Core::Service {
public:
	// The switcher keeps a reference to the table, so _table is declared first and destroyed last.
	// SetInstance makes it the table that Current() reads, which is why code that shows texts
	// needs a Language alive.
	Language() : _switcher(_table) {
		Lang::SetInstance(&_table);
	}
	~Language() {
		// Runs before the members go, so GetInstance() fails its check afterwards instead of
		// reading a destroyed table.
		Lang::SetInstance(nullptr);
	}

	void load(const QString &file) {
		// A file that can't be read leaves the texts as they were; one that can be read starts
		// again from the built-in English and then applies its pairs.
		_switcher.switchToCustomFile(file);
	}

private:
	Lang::Instance _table;
	Lang::CloudManager _switcher;

};

// Registers the translator with Qt for as long as this object lives. The edit-menu texts are
// looked up in the key table at each request, so they follow a language change without a new
// load() here.
class Translator final : public Core::Service {
public:
	Translator() {
		QCoreApplication::installTranslator(&_translator);
	}
	~Translator() {
		QCoreApplication::removeTranslator(&_translator);
	}

	void load(const QString &languageFile) {
		// Also false for English, which has nothing to load; the second test keeps that case out
		// of the log.
		if (!_translator.loadQtTranslations(languageFile)
			&& Lang::LanguageCodeOfFile(languageFile) != QLatin1String("en")) {
			LOG(("Qt's own translations not found for %1").arg(languageFile));
		}
	}

private:
	Lang::Translator _translator;

};

// The main window of the application through its controller.
class MainWindowHandle final : public Core::MainWindowHandle {
public:
	MainWindowHandle() {
		// Runs while CurrentWindow is still null, because createMainWindow sets it after the
		// constructor returns; services that go through CurrentMainWidget() during this call get
		// null.
		_controller.finishFirstShow();
	}

	void activate() override {
		_controller.widget()->activate();
	}

	void openFile(const QString &path) override {
		_controller.widget()->loadTemplateFromFile(path, -1, QString(), -1);
	}

	QWidget *widget() override {
		return _controller.widget();
	}

	[[nodiscard]] MainWidget *mainWidget() {
		return _controller.widget()->mainWidget();
	}

private:
	Window::Controller _controller;

};

// Points at the handle the application owns and is set in createMainWindow. Services installed
// earlier read it at the time of the call, so they have to cope with null.
MainWindowHandle *CurrentWindow = nullptr;

// The usage statistics: one sink for every caller's events, and the upload
// while the main window is shown.
void AddUsageEvent(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type) {
	Network::EventTracking::instance()->addEvent(key, value, element, type);
}

void InstallUsageEvents() {
	MainWindow::SetEventTracking([](QWidget *window) {
		Network::EventTracking::instance()->initEventTracking(window);
	}, [] {
		Network::EventTracking::instance()->stopEventTracking();
	});
	// Sets back a changed copy of the installed set, so the entries stored earlier by
	// InstallMainServices are carried over. That is why this runs after its SetViewServices call.
	auto view = Graphics::InstalledViewServices();
	view.addUsageEvent = [](const QString &key, const QString &value) {
		AddUsageEvent(key, value, QString(), QString());
	};
	Graphics::SetViewServices(std::move(view));
}

[[nodiscard]] MainWidget *CurrentMainWidget() {
	return CurrentWindow ? CurrentWindow->mainWidget() : nullptr;
}

// The settings half of the printer manager's services over the
// application's settings; the back-end half is the client's.
class PrinterServices final : public Net::PrinterBackEnd {
public:
	QString lastBluetoothPrinter() const override {
		return Core::App().settings().lastBluetoothPrinter();
	}
	QString lastBluetoothAddress() const override {
		// The printer's name goes into the settings, but the address is held in this object, so it
		// does not outlast the process.
		return _address;
	}
	void setLastPrinterModel(const QString &model) override {
		Core::App().settings().setLastPrinterModel(model);
	}
	void setLastBluetoothPrinter(const QString &name) override {
		Core::App().settings().setLastBluetoothPrinter(name);
	}
	void setLastBluetoothAddress(const QString &address) override {
		_address = address;
	}
	void saveSettings() override {
		Storage::instance().writeSettings();
	}
	void labelChanged(const QString &name) override {
		// From the printer's thread: the catalogue worker looks the label
		// up and tells the main widget.
		Dialog::LabelListTask::getInstance()->getLabelDetail(name);
	}
	void resetLabelRecord() override {
		Dialog::LabelListTask::getInstance()->resetLabelRecord();
	}

private:
	QString _address;

};

// The popup widgets' view of the main window.
class PopupHost final : public Ui::PopupHost {
public:
	bool isMainWindow(QObject *object) const override {
		// The first test makes the answer false before the window exists, even for a null object.
		return CurrentWindow && object == CurrentWindow->widget();
	}
	QWidget *mainWindow() const override {
		return CurrentWindow ? CurrentWindow->widget() : nullptr;
	}
	QWidget *mainWidget() const override {
		return CurrentMainWidget();
	}
	QRect rightBarGeometry() const override {
		return QRect();
	}
};

// The popup widgets' texts in the chosen language.
class ExtraTexts final : public Ui::ExtraTextSource {
public:
	bool isChinese() const override {
		// App() is touched after IsAppLaunched() says it is there; before that the popups are
		// treated as not Chinese.
		return Core::IsAppLaunched() && Core::App().isChinese();
	}
	QString text(Ui::ExtraText key) const override {
		using Key = Ui::ExtraText;
		// A key without a case here falls out of the switch and gets the base class text, so a new
		// ExtraText value shows that text until a case is added.
		switch (key) {
		case Key::Today:
			return Lang::details::Current(lng_rightbar_date_today_button);
		case Key::Now:
			return Lang::details::Current(lng_rightbar_time_now_button);
		case Key::Ok: return Lang::details::Current(lng_ok);
		case Key::Format: return Lang::details::Current(lng_qrcode_format);
		case Key::RealTimeTitle: return Lang::details::Current(lng_msg_1_9_0_40);
		case Key::RealTimeHint: return Lang::details::Current(lng_msg_1_9_0_39);
		case Key::ProgressIntro: return Lang::details::Current(lng_progress_intro);
		case Key::Search:
			return Lang::details::Current(lng_new_template_search);
		case Key::Disconnect:
			return Lang::details::Current(lng_bottom_device_disconnect);
		case Key::Year: return Lang::details::Current(lng_time_year);
		}
		return ExtraTextSource::text(key);
	}
	QString monthName(int month) const override {
		// Month 3 gives lng_month1 + 2, which needs the month keys to be consecutive. The range is
		// tested first because 0 or 13 would name an unrelated key; those go to the base class.
		return (month >= 1 && month <= 12)
			? Lang::details::Current(ushort(lng_month1 + month - 1))
			: ExtraTextSource::monthName(month);
	}
	QString weekdayName(int day) const override {
		return (day >= 1 && day <= 7)
			? Lang::details::Current(ushort(lng_weekday1 + day - 1))
			: ExtraTextSource::weekdayName(day);
	}
	QString weekdaySmall(int day) const override {
		return (day >= 1 && day <= 7)
			? Lang::details::Current(ushort(lng_weekday1_small + day - 1))
			: ExtraTextSource::weekdaySmall(day);
	}
	QString chineseDatePattern(bool withWeekday) const override {
		return yyyyMMddPattern(withWeekday);
	}
};

void ShowConfirm(Main::ConfirmRequest request) {
	auto args = Dialog::ConfirmArgs{
		.title = request.title,
		.text = request.text,
		.confirmText = request.confirm,
		.cancelText = request.cancel,
		.st = (request.style == 1)
			? st::noRfidErrorConfirm
			: st::labelMismatch,
		.confirmTitle = true,
	};
	// Copied out so that the callback keeps just this function, not the whole request. It may be
	// empty, so it is tested before the call.
	const auto confirmed = request.confirmed;
	Dialog::showConfirm(args, [=](bool) {
		if (confirmed) {
			confirmed();
		}
	}, nullptr);
}

void ShowPanelConfirm(
		const RightBar::ConfirmRequest &request,
		std::function<void()> confirmed) {
	// With a header text the title goes under it as the first line.
	const auto header = !request.header.isEmpty();
	// With header H, title T and text X the box gets H as title, T as text and X as description.
	// Without a header it gets T and X, and the description stays empty.
	auto args = Dialog::ConfirmArgs{
		.title = header ? request.header : request.title,
		.text = header ? request.title : request.text,
		.description = header ? request.text : QString(),
		.confirmText = request.confirmText,
		.cancelText = request.cancelText,
		.checkText = request.checkText,
		.st = st::disconnectExcelConfirm,
		.confirmTitle = request.confirmTitleBar,
		.confirmLoading = request.checkableConfirm,
		.options = Dialog::LayerOptions::from_raw(request.layerOptions),
	};
	Dialog::showConfirm(args, [=](bool) {
		if (confirmed) {
			confirmed();
		}
	}, nullptr);
}

void ShowTipBox(Main::TipBoxRequest request) {
	// Without a window to sit on, no box appears and the answer function is not called; a caller
	// must not count on being answered.
	const auto window = Window::DialogWindow();
	if (!window) {
		return;
	}
	// One answer function serves both buttons, true for confirm and false for cancel. When it is
	// empty the box gets null callbacks instead of wrappers that would call an empty function.
	const auto answer = request.answer;
	Dialog::showTipBox(std::make_unique<Dialog::TipBox>(
		Dialog::TipBox::Option{
			.type = request.kind,
			.title = request.title,
			.info = request.text,
			.confirmText = request.confirm,
			.cancelText = request.cancel,
		},
		window,
		answer ? std::function<void()>([=] { answer(true); }) : nullptr,
		answer ? std::function<void()>([=] { answer(false); }) : nullptr),
		Dialog::LayerOption(2));
}

// Links of the program and of the back end open in the desktop's browser
// (or mail program); other schemes could start any local handler.
bool OpenWebLink(const QString &link) {
	// StrictMode rejects malformed input rather than repairing it, and an invalid URL has an empty
	// scheme, so it fails the scheme test below as well.
	const auto url = QUrl(link.trimmed(), QUrl::StrictMode);
	const auto scheme = url.scheme().toLower();
	// A web link needs a host, so an https link without one is refused, while mailto has none and
	// is accepted on its scheme. A file link matches neither.
	const auto web = (scheme == "https" || scheme == "http")
		&& !url.host().isEmpty();
	if (!url.isValid() || !(web || scheme == "mailto")) {
		LOG(("Open URL Error: not a web address."));
		return false;
	}
	if (!QDesktopServices::openUrl(url)) {
		LOG(("Open URL Error: the desktop could not open the address."));
		return false;
	}
	return true;
}

void ShowDeviceDetails(bool homePage, QWidget *popup) {
	const auto window = CurrentWindow ? CurrentWindow->widget() : nullptr;
	if (!window) {
		return;
	}
	// Deletes itself when it closes.
	const auto details = new Dialog::DeviceDetails(homePage, window);
	details->viewDetails(popup);
}

// The label dialogs' view of the cloud data and the catalogue worker.
void InstallLabelDialogServices() {
	// Both objects are captured as plain pointers by the functions below, so they have to outlive
	// the installed services. The functions are called later, from the dialogs, and read the
	// worker's state at that time.
	const auto login = Data::Login::instance();
	const auto worker = Dialog::LabelListTask::getInstance();
	auto services = Dialog::LabelServices();
	services.savedTemplate = [=](
			bool add,
			int rowId,
			QString body,
			bool saveAs,
			bool sync,
			QWidget *parent,
			Graphics::View *view,
			std::function<void(int, int)> done) {
		// The dialogs choose add, rowId, saveAs and sync; the three literal arguments are fixed
		// for this route. body and done are the lambda's own copies, so moving them on spares a
		// second copy.
		login->savedTemplate(
			add,
			rowId,
			std::move(body),
			false,
			saveAs,
			sync,
			0,
			true,
			parent,
			view,
			std::move(done));
	};
	services.refreshCloudTemplates = [=] { worker->getCloudTemplate(true); };
	services.setCatalogueNotice = [=](bool on) { worker->listReadyArmed = on; };
	services.catalogueNotices = [=] { return worker->listReadyEvents.events(); };
	services.queueDownload = [=](int kind, int id, QString url) {
		worker->add({ kind, id, std::move(url) });
		worker->start();
	};
	services.clearDownloads = [=] { worker->clearTask(); };
	services.downloads = [=] { return worker->taskDownResEvent(); };
	services.printerLabel = [=]() -> std::optional<Core::Label> {
		// A negative id stands for no known printer label, while 0 counts as a label. Callers get
		// nullopt rather than whatever the worker holds at that point.
		if (worker->currentLabelId() < 0) {
			return std::nullopt;
		}
		return worker->printerLabel();
	};
	services.printerChanges = [=] { return worker->printerLabelChangedEvent(); };
	services.requestLabelList = [=](
			int machineType,
			int paperType,
			int typeId,
			int page,
			int pageSize,
			int sceneType) {
		worker->getLabelList(
			machineType,
			paperType,
			typeId,
			page,
			pageSize,
			sceneType);
	};
	services.labelListEvents = [=] { return worker->getLabelListEvent(); };
	services.requestLabelSearch = [=](QString text, int sceneType) {
		worker->searchLabel(std::move(text), sceneType);
	};
	services.labelSearchEvents = [=] { return worker->searchLabelEvent(); };
	services.labelTypes = [=] {
		// Copies id and size into plain pairs, so the dialogs need not know the worker's own type.
		// The second field is the size here, but the name in the two industry category lists.
		auto result = std::vector<std::pair<int, QString>>();
		for (const auto &type : worker->labelTypesOf(-1)) {
			result.emplace_back(type.typeId, type.labelSize);
		}
		return result;
	};
	services.industrySizes = [=] {
		auto result = std::vector<Dialog::IndustrySize>();
		for (const auto &size : worker->sceneTemplatSizes()) {
			// The fields are matched by position, so their order must follow the one in
			// Dialog::IndustrySize.
			result.push_back({
				size.width,
				size.height,
				size.templateSize,
				size.status,
			});
		}
		return result;
	};
	services.showPrinterList = [] {
		// Looked up at the call rather than at installation, so a service set or replaced later is
		// the one used; an empty one does nothing.
		if (const auto &show = Main::InstalledServices().showPrinterList) {
			show();
		}
	};
	Dialog::SetLabelDialogServices(std::move(services));
}

// What the home page takes from the layers above it: the account
// dialogs, the feedback page, the first-run guide, the cloud-save results
// and the catalogue worker's preview downloads.
void InstallHomeServices() {
	// Needs the worker to exist with its environment set, which StartCatalogueWorker does when the
	// session is created.
	const auto worker = Dialog::LabelListTask::getInstance();
	Graphics::SetHomeServices({
		.showLogin = [] { Dialog::ShowLogin(); },
		.showLabelPicker = [] {
			if (const auto main = CurrentMainWidget()) {
				main->showLabelPicker();
			}
		},
		.showAccount = [](int) { Dialog::ShowLoginedNotice(); },
		.createFeedbackPage = [](QWidget *parent) {
			const auto page = Graphics::CreateFeedback(parent);
			return Graphics::FeedbackPage{
				.widget = page,
				.setUserText = [page = QPointer<Graphics::Feedback>(page)] {
					// The page may be deleted before this function is called; the QPointer is then
					// null and the call does nothing.
					if (page) {
						page->setUserText();
					}
				},
			};
		},
		.showLoginPrompt = [] {
			if (Dialog::RunLoginNotice() == 1) {
				Dialog::ShowLogin();
			}
		},
		.showRename = [](int kind, int recordId, int index, QString name) {
			Dialog::ShowRenameLabel(kind, recordId, index, name);
		},
		.showShare = [](QString name, QString path) {
			Dialog::ShowShareDia(name, path);
		},
		.showSizePopup = [](
				QWidget *anchor,
				std::function<void(QString, QString, QString)> chosen) {
			ToggleIndustrySizePopup(anchor, std::move(chosen));
		},
		.showWelcomeGuide = [](QWidget *page, QWidget *target) {
			Dialog::Guide::StartWelcomeGuide(page, target);
		},
		.isShowingLayer = [] { return Dialog::Guide::IsShowingGuide(); },
		.saveResults = [] { return Data::Login::instance()->saveResEvent(); },
		.downloadPreview = [=](int kind, int index, QString url) {
			worker->add({ kind, index, std::move(url) });
			worker->start();
		},
		.previewDownloads = [=] { return worker->taskDownResEvent(); },
		.industryCategories = [=] {
			auto result = std::vector<std::pair<int, QString>>();
			for (const auto &type : worker->sceneTemplatTypes()) {
				result.emplace_back(type.typeId, type.typeName);
			}
			return result;
		},
	});

	// A label file opened from disk gets its remote fonts first, fetched
	// off the GUI thread.
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.downloadFonts = [](
			const QStringList &documents,
			std::function<void()> done) {
		TemplateUtil::downFonts(documents, std::move(done));
	};
	Graphics::SetEditorHooks(std::move(hooks));
}

// The logged-in user: the stored login, the account's logout and the
// recently used list of the document tabs.
void InstallAccountServices() {
	const auto login = Data::Login::instance();
	// Comes first, so that the services below already answer for the stored user when they are
	// first called.
	login->restoreStoredLogin();
	auto services = Main::InstalledServices();
	services.logout = [=] { login->userLogout(); };
	Main::SetServices(std::move(services));
	auto view = Graphics::InstalledViewServices();
	// The three functions ask the login object at each call, so the tabs see changes to the list.
	// A count of 0 gives false here and 2 gives true.
	view.hasRecentlyUsed = [=] { return login->getTemplatesDataSize(0) > 0; };
	view.recentTemplatesCount = [=] { return login->getTemplatesDataSize(0); };
	view.recentlyUsedIsEmpty = [=] { return login->recentlyUsedIsEmpty(); };
	Graphics::SetViewServices(std::move(view));
}

// The catalogue worker: made with the data session, it reads the current
// document and the printer on the GUI thread and is stopped (requests
// cancelled, threads joined) before the application goes.
[[nodiscard]] Dialog::LabelListTask::Document CurrentCatalogueDocument() {
	// With no window or scene the default result is returned. Otherwise open is set, and the view,
	// the spreadsheet selection and the spreadsheet document are each read if present. The worker
	// gets a snapshot of values and no pointer to the scene.
	auto result = Dialog::LabelListTask::Document();
	const auto main = CurrentMainWidget();
	const auto scene = main ? main->currentScene() : nullptr;
	if (!scene) {
		return result;
	}
	const auto label = scene->currentLabel();
	result.open = true;
	result.labelName = label.labelName;
	result.labelId = label.labelId;
	if (const auto view = scene->view()) {
		result.editorKind = view->editorKind;
	}
	if (const auto selected = scene->excelSelected()) {
		result.excelSourceName = selected->fileName;
	}
	if (const auto document = scene->excelDoc()) {
		result.excelLocalPath = document->path;
	}
	return result;
}

[[nodiscard]] QString CurrentCataloguePrinterName() {
	const auto manager = Ui::Platform::UsbPrinter::getInstance();
	if (!manager) {
		return QString();
	}
	const auto printer = manager->connection().connectedPrinter();
	// deviceName is a fixed array that may be full to the last byte without a closing zero, so the
	// length is bounded by its size.
	return printer.connected
		? QString::fromLatin1(
			printer.deviceName,
			int(qstrnlen(printer.deviceName, sizeof(printer.deviceName))))
		: QString();
}

void StartCatalogueWorker() {
	using Worker = Dialog::LabelListTask;
	// Comes before getInstance() below, so that the worker is reached with these functions already
	// in place. They are called later and look up the window and the printer at that time.
	Worker::SetEnvironment({
		.currentDocument = CurrentCatalogueDocument,
		.printerName = CurrentCataloguePrinterName,
		.writeSettings = [] { Storage::instance().writeSettings(); },
		// Made with the application, before the settings are read.
		.waitForSettings = true,
	});
	const auto worker = Worker::getInstance();
	Dialog::SetPrintRecordSink(worker);
	// The login object gets the worker as a set of functions. Each Missing entry tells whether a
	// list is not yet held and is paired with a request for that list, so just the lists that are
	// lacking need be fetched.
	Data::Login::SetCatalogue({
		.keptBody = [=](int kind, QString text, bool refresh) {
			return worker->getCloudTemplate(kind, text, refresh);
		},
		.clearCacheData = [=] { worker->clearCacheData(); },
		.sceneTypesMissing = [=] { return worker->sceneTemplatTypes().empty(); },
		.reqSceneTemplatType = [=] { worker->reqSceneTemplatType(); },
		.sceneSizesMissing = [=] { return worker->sceneTemplatSizes().empty(); },
		.reqSceneTemplatSize = [=] { worker->reqSceneTemplatSize(); },
		.allLabelTypesMissing = [=] { return !worker->hasLabelTypes(-1); },
		.reqAllLabelTypes = [=] { worker->getLabelTypeList(-1, -1, 1); },
	});
	Data::MachineType::SetPictureQueue({
		.add = [=](int kind, int id, const QString &url) {
			worker->add({ kind, id, url });
		},
		.start = [=] { worker->start(); },
	});
	// Needs the application object to exist. aboutToQuit is emitted as the event loop ends, and
	// with no context object the lambda runs directly in that emission, so stop() returns before
	// the quit goes on.
	QObject::connect(
		QCoreApplication::instance(),
		&QCoreApplication::aboutToQuit,
		[=] { worker->stop(); });
}

void InstallCatalogueServices() {
	const auto worker = Dialog::LabelListTask::getInstance();
	// Starts from the installed set, so it has to run after the first Main::SetServices call in
	// InstallMainServices; that call passes a fresh set, which has no value for these entries.
	auto services = Main::InstalledServices();
	services.customInputLabelName = [=](QString name) {
		return worker->getCustomInputlabelName(name);
	};
	services.saveCatalogueCache = [=] { worker->saveCacheData(); };
	// A quit can still be cancelled at a save prompt: only the queue goes
	// here; the requests and threads end when the application quits.
	services.stopCatalogueDownloads = [=] { worker->clearTask(); };
	services.catalogueHasDownloadWork = [=] {
		return worker->hasActiveDownloadWork();
	};
	Main::SetServices(std::move(services));
}

void ConnectCatalogueWorker(MainWidget *main) {
	if (!main) {
		return;
	}
	// The subscription is held by the main widget's lifetime, so it ends with the widget and the
	// captured pointer is not used after that.
	Dialog::LabelListTask::getInstance()->printerLabelChangedEvent(
	) | rpl::start_with_next([=](rpl::empty_value) {
		main->printerLabelChanged();
	}, main->lifetime());
}

void InstallMainServices() {
	Dialog::SetMakerWebsite(QString::fromUtf8(KORVID_MAKER_WEBSITE));
	// The base set. Later parts of this function and InstallAccountServices copy it, change a few
	// entries and set it back, so this call comes first.
	Main::SetServices({
		// The home page; its services of the higher layers are installed
		// with Graphics::SetHomeServices.
		.createHomePage = Graphics::CreateMainHomePage,
		.showTipBox = ShowTipBox,
		.showAbout = [] {
			Dialog::show(
				object_ptr<Dialog::AboutApp>(
					new Dialog::AboutApp(Window::DialogWindow())),
				Dialog::LayerOption(2));
		},
		.showPrivacySettings = [] {
			Dialog::show(
				object_ptr<Dialog::PrivacySettings>(
					new Dialog::PrivacySettings(Window::DialogWindow())),
				Dialog::LayerOption(2));
		},
		.showIdentifyImages = [] { Dialog::IdentifyImages::Show(); },
		.showConfirm = ShowConfirm,
		.showPanelConfirm = ShowPanelConfirm,
		.showPrinterList = [] {
			// Walks from the window to its right bar; a missing step gives null for the rest and
			// nothing is shown.
			const auto main = CurrentMainWidget();
			const auto tools = main ? main->toolBar() : nullptr;
			if (const auto bar = tools ? tools->rightBar() : nullptr) {
				bar->showDeviceView();
			}
		},
		.showPrintPreview = [](Graphics::Scene *scene) {
			// One preview at a time; it stays over the layers shown later.
			if (!scene || Dialog::PrintPreview::isInitPrintView) {
				return;
			}
			// object_ptr takes the box over, so a QPointer is what is kept: it turns null if the
			// box is deleted before CloseWithDocument gets it.
			const auto box = QPointer<Dialog::Content>(
				new Dialog::PrintPreview(scene));
			Dialog::show(
				object_ptr<Dialog::Content>(box.data()),
				Dialog::LayerOption::KeepShown);
			// It prints this document: it goes when that one closes.
			Dialog::CloseWithDocument(box, scene->view());
		},
		.printPreviewOpen = [] {
			return Dialog::PrintPreview::isInitPrintView;
		},
		.baseUrl = [] { return Data::baseUrl(); },
		.openUrl = OpenWebLink,
		.startDetached = [](
				const QString &program,
				const QStringList &arguments,
				const QString &folder) {
			return QProcess::startDetached(program, arguments, folder);
		},
		.closeSingleInstance = [] {
			if (const auto server = Core::Sandbox::_localServer) {
				// Read before close(), because a QLocalServer that is not listening returns no
				// name.
				SingleInstanceName = server->serverName();
				server->close();
			}
			if (const auto socket = Core::Sandbox::_localSocket) {
				socket->close();
			}
		},
		.reopenSingleInstance = [] {
			const auto server = Core::Sandbox::_localServer;
			if (server && !SingleInstanceName.isEmpty()) {
				server->listen(SingleInstanceName);
			}
		},
		.writeSettings = [] { Storage::instance().writeSettings(); },
		.settingsReadOnly = [] {
			return Storage::instance().settingsReadOnly();
		},
		.showDeviceDetails = ShowDeviceDetails,
		.deviceDetailsShown = [] { return Dialog::DeviceDetails::isView; },
		.addUsageEvent = AddUsageEvent,
		.checkVersion = [](bool manual) {
			RightBar::Sticker::Control::instance().checkVersion(manual);
		},
		.remoteFonts = Net::CreateRemoteFontServices(),
	});
	// The account dialogs.
	{
		// The two entries open the same log-in box and differ in the layer option: one replaces
		// the dialogs shown, the other keeps them.
		auto services = Main::InstalledServices();
		services.showLogin = [] {
			Dialog::ShowLogin(Dialog::LayerOption::ReplaceShown);
		};
		services.showLoginOverDialogs = [] {
			Dialog::ShowLogin(Dialog::LayerOption::KeepShown);
		};
		Main::SetServices(std::move(services));
	}
	InstallCatalogueServices();

	auto view = Graphics::InstalledViewServices();
	view.askToSave = [](
			const QString &title,
			const QString &text,
			const QString &confirm,
			const QString &cancel,
			std::function<void(Graphics::SavePromptAnswer)> answer) {
		const auto window = Window::DialogWindow();
		if (!window) {
			return;
		}
		// The box's own close button answers neither button.
		const auto answered = std::make_shared<bool>(false);
		// Both buttons and the late check share the flag, held by a shared pointer because the
		// check runs after the box is gone. The raw box pointer is needed for the connection below
		// and is handed to a unique_ptr right after.
		const auto box = new Dialog::TipBox(
			Dialog::TipBox::Option{
				.type = 1,
				.title = title,
				.info = text,
				.confirmText = confirm,
				.cancelText = cancel,
			},
			window,
			[=] {
				*answered = true;
				answer(Graphics::SavePromptAnswer::Save);
			},
			[=] {
				*answered = true;
				answer(Graphics::SavePromptAnswer::DontSave);
			});
		// A button closes the box before its callback runs: the close
		// counts only when no button answered by the next turn.
		QObject::connect(box, &QObject::destroyed, [=] {
			crl::on_main([=] {
				// On Save the box is destroyed, the check is queued, the callback sets the flag
				// and answers, and the check then does nothing. Closing by the box's own button
				// leaves the flag false, so Closed is sent. Either way the caller gets one answer.
				if (!*answered) {
					answer(Graphics::SavePromptAnswer::Closed);
				}
			});
		});
		Dialog::showTipBox(
			std::unique_ptr<Dialog::TipBox>(box),
			Dialog::LayerOption(2));
	};
	view.openUrl = OpenWebLink;
	view.writeSettings = [] { Storage::instance().writeSettings(); };
	// The catalogue's stock by name, for the documents whose stock the
	// local table lacks.
	view.requestLabelDetail = Net::RequestLabelDetail;
	view.showLoading = [](QWidget *over) -> std::function<void()> {
		const auto box = Dialog::showLoading(over, Dialog::LayerOption::KeepShown);
		// The caller closes the box by calling this function. box is tested at that moment, as it
		// may have gone already.
		return [=] {
			if (box) {
				box->dissmiss();
			}
		};
	};
	view.download = [](const QString &url, Graphics::DownloadHandlers handlers) {
		const auto started = Net::RestClient::download(
			url,
			false,
			handlers.finished,
			handlers.chunk,
			nullptr,
			[=](QNetworkReply::NetworkError) {
				if (handlers.failed) {
					handlers.failed();
				}
			},
			nullptr);
		// A download that could not be started is reported through failed as well, so the caller
		// has one place to handle both cases.
		if (!started && handlers.failed) {
			handlers.failed();
		}
	};
	// Set before the Install calls below, since view is a copy: setting it after them would undo
	// entries they had added to the installed set.
	Graphics::SetViewServices(std::move(view));
	// The label and template dialogs behind the saver, the tabs and the
	// label checks.
	Dialog::InstallLabelDialogs();
	// The log-in prompt, rename, save-as and share boxes.
	Dialog::InstallTemplateDialogs();
	// The sticker picker of the palette, the image page and the elements.
	Dialog::InstallStickerList();
	InstallLabelDialogServices();
	// File, Open: the open-template box with the worker's industry
	// categories.
	{
		auto services = Main::InstalledServices();
		services.showOpenTemplate = [] { Dialog::ShowOpenTemplate(); };
		Main::SetServices(std::move(services));
		const auto worker = Dialog::LabelListTask::getInstance();
		Dialog::SetIndustryCategories([=] {
			auto result = std::vector<std::pair<int, QString>>();
			for (const auto &type : worker->sceneTemplatTypes()) {
				result.emplace_back(type.typeId, type.typeName);
			}
			return result;
		});
	}
	InstallUsageEvents();
	Dialog::SetCableEditorOpener([] {
		const auto main = CurrentMainWidget();
		return main && main->openCableEditor();
	});

	// Lets the platform code ask about a view without knowing its class; the three questions are
	// answered here.
	Ui::Platform::SetViewProbe({
		.object = [](gsl::not_null<Graphics::View*> view) -> QObject* {
			return view.get();
		},
		.editorKind = [](gsl::not_null<Graphics::View*> view) {
			return view->editorKind;
		},
		.hasItems = [](gsl::not_null<Graphics::View*> view) {
			return !view->Scene()->itemList(false).isEmpty();
		},
	});
	Ui::SetPopupHost(std::make_shared<PopupHost>());
	Ui::SetTranslucentWindowsCheck(Ui::Platform::TranslucentWindowsSupported);
	Ui::SetExtraTextSource(std::make_unique<ExtraTexts>());

	// Static because SetDefaults is given its address: the object has to last as long as the
	// printer manager may call it, far beyond this function.
	static auto printerServices = PrinterServices();
	Ui::Platform::UsbPrinter::SetDefaults(&printerServices, nullptr);
	Ui::Platform::SetHotplugStart([] {
		Ui::Platform::UsbPrinter::getInstance()->init_hotplug();
	});
	Dialog::InstallLabelPrinterDpi(QCoreApplication::instance());

	// The spreadsheet dialogs: the data selection and the binding dialog
	// of the canvas, the import list of the element palette.
	Dialog::InstallExcelSceneServices();
	auto excel = Main::InstalledServices();
	excel.createExcelImportList = [] {
		return Dialog::CreatePaletteImportList();
	};
	excel.showExcelImportList = [](QWidget *list, QPoint position) {
		Dialog::ShowPaletteImportList(list, position);
	};
	Main::SetServices(std::move(excel));
}

Language *CurrentLanguage = nullptr;
Translator *CurrentTranslator = nullptr;

// After an unclean exit: reopen the labels left unsaved, or delete their
// records.
void OfferCrashRecords(const QStringList &files) {
	if (const auto main = CurrentMainWidget()) {
		main->offerCrashRecords(files);
	}
}

// The settings' passcode as the secret store gave it before the start-up,
// off the GUI thread: the store may wait for the user to unlock it.
std::unique_ptr<Storage::PasscodeStore> ReadPasscodes;

void InstallServices() {
	// Nothing in this set runs here: the functions are handed over to be called later, as the
	// application starts and ends. They pass results to each other through CurrentLanguage,
	// CurrentTranslator, CurrentWindow and ReadPasscodes, so their order matters.
	Core::SetApplicationHooks({
		.prepare = []() -> std::function<void()> {
			// A unique_ptr can't be copied, and a std::function needs a copyable callable; the
			// shared pointer around the unique one makes the capture copyable.
			const auto read = std::make_shared<std::unique_ptr<Storage::PasscodeStore>>(
				Storage::ReadPasscodeAhead(
					Storage::CreateSecretServicePasscodeStore()));
			return [=] {
				ReadPasscodes = std::move(*read);
			};
		},
		.createLanguage = []() -> std::unique_ptr<Core::Service> {
			auto result = std::make_unique<Language>();
			CurrentLanguage = result.get();
			return result;
		},
		.createSession = []() -> std::unique_ptr<Core::Service> {
			auto result = std::make_unique<Data::Session>();
			// The worker is started once the session object exists and before Login::Install(), so
			// the catalogue functions are already set by then.
			StartCatalogueWorker();
			Data::Login::Install();
			return result;
		},
		.createTranslator = []() -> std::unique_ptr<Core::Service> {
			auto result = std::make_unique<Translator>();
			CurrentTranslator = result.get();
			return result;
		},
		.createStorage = []() -> std::unique_ptr<Core::Service> {
			// The move leaves the global null. If nothing was read ahead, a new store is made here
			// instead.
			auto passcodes = std::move(ReadPasscodes);
			return std::make_unique<Storage::Storage>(
				Core::App().settings(),
				passcodes
					? std::move(passcodes)
					: Storage::CreateSecretServicePasscodeStore());
		},
		.loadLanguage = [](const QString &file) {
			// createLanguage must have run, as this pointer is not tested. The translator may
			// still be missing; then just the key table is loaded.
			CurrentLanguage->load(file);
			if (CurrentTranslator) {
				CurrentTranslator->load(file);
			}
		},
		.createMainWindow = [] {
			// The services are in place before the window is built, because its construction may
			// already use them. InstallAccountServices adds to the sets that InstallMainServices
			// stores, so the two can't change places.
			InstallMainServices();
			InstallAccountServices();
			InstallHomeServices();
			// The usage policy, the first-run guide and the update.
			Dialog::Guide::Install();
			auto result = std::make_unique<MainWindowHandle>();
			// Published as soon as the window is complete and before the worker is told that the
			// settings are loaded, since its document lookup goes through this pointer.
			CurrentWindow = result.get();
			ConnectCatalogueWorker(result->mainWidget());
			// The settings and the restart's pending ones are in place.
			Dialog::LabelListTask::getInstance()->settingsLoaded();
			Storage::instance().setNotStoredHandler([] {
				if (const auto window = CurrentWindow) {
					Ui::Toast::showToast(
						window->widget(),
						Lang::details::Current(lng_settings_not_saved),
						Ui::Toast::Warning,
						5000);
				}
			});
			// The sticker client asks for the printer models and checks its
			// catalogue once the window is up.
			RightBar::Sticker::Control::instance().checkIsNeedToUpdateStickers();
			return result;
		},
		.handingOver = [] {
			// The document the user asked for opens in front: the welcome
			// box points at the home page the document covers, so it goes
			// unanswered (it comes again at the next start), as it does
			// for the editing guide's first step.
			Dialog::NewbieGuide::closeWelcomeBox();
		},
		.crashRecordFiles = [] {
			return Graphics::crashRecordFiles();
		},
		.offerCrashRecords = OfferCrashRecords,
		.started = [] { Net::RestClient::Start(); },
		.closing = [] {
			// The printer threads end while the application still stands,
			// and so do those of BlueZ preparations already gone.
			Ui::Platform::UsbPrinter::StopInstance();
			Ui::Platform::BluezPreparation::WaitForEndingThreads(
				kEndingThreadsWaitMs);
			Net::RestClient::Shutdown();
		},
		.terminate = [] {
			// With a window the main widget ends the program its own way; before there is one,
			// Quit() is called directly.
			if (const auto main = CurrentMainWidget()) {
				main->terminate();
			} else {
				Core::Quit();
			}
		},
	});
	Database::SetSettingsProvider([] {
		// Reads gWorkingDir at each call, because Logs::start may still change the folder after
		// this is installed.
		return Database::Settings{ .workingDir = gWorkingDir };
	});
	Database::InstallLabelTable();
	Net::InstallServices();
	Ui::SetQuittingCheck([] { return Global::isQuitingApp(); });
	// These are functions rather than values: the language table and the settings come later than
	// this call, and the texts must follow the language in use when they are asked for.
	Global::SetEnvironment({
		.newLabelText = [] {
			return Lang::details::Current(lng_new_label_default_label);
		},
		.newCableLabelText = [] {
			return Lang::details::Current(lng_new_cable_label);
		},
		.newLabelNumber = [] {
			return Core::App().settings().newLabelNumber();
		},
		.labelFolder = [] {
			return Core::App().settings().labelFolder();
		},
	});
}

} // namespace

int main(int argc, char *argv[]) {
	// Answered before any platform plugin loads, so also without a display.
	auto arguments = QStringList();
	for (auto i = 0; i < argc; ++i) {
		arguments.push_back(Core::FromUtf8Safe(argv[i]));
	}
	if (Core::ParseCommandLine(arguments).help) {
		// Printed in the local encoding and ended with 0, before the crypto library, the services
		// or the launcher are touched.
		std::fputs(Core::UsageText().toLocal8Bit().constData(), stdout);
		return 0;
	}
	base::StartCryptoLibrary();
	// Hooks first, launcher second: what the launcher starts finds the functions already
	// registered.
	InstallServices();
	return Core::Launcher::Create(argc, argv)->exec();
}
