// The program left open all day: the main window goes between the home
// page's lists and a saved label bound to a 500-row book, opened from its
// card, which gets a text, a QR Code and a table added and undone, is
// previewed page by page, printed to the printer simulator and closed
// without saving, round after round. After the first rounds the heap in
// use stays where it stood.
#include "device_fixture.h"
#include "home_fixture.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/view_services.h"
#include "Data/data_login_state.h"
#include "network/alibaba_oss.h"
#include "network/label_list_task.h"
#include "support/loopback_http.h"
#include "core/global.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/print_preview.h"
#include "editor_bars/printer_access.h"
#include "home_page/home_page.h"
#include "home_page/home_page_adapter.h"
#include "home_page/template_util.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "main_widget/window_controller.h"
#include "support/fake_backend/fake_backend.h"
#include "support/memory_use.h"
#include "support/session_book.h"
#include "support/system_seams.h"
#include "support/test_integration.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <malloc.h>

#include <iostream>

namespace {

using Dialog::PrintPreview;
using test::dialogs::Flush;
using test::dialogs::WaitLong;

struct Figures {
	qint64 heap = 0;
	qint64 resident = 0;
	int threads = 0;
	int descriptors = 0;
	int widgets = 0;
};

[[nodiscard]] Figures Measure() {
	const auto info = mallinfo2();
	return {
		.heap = qint64(info.uordblks + info.hblkhd),
		.resident = test::ResidentMemory(),
		.threads = int(QDir("/proc/self/task").entryList(
			QDir::Dirs | QDir::NoDotAndDotDot).size()),
		.descriptors = int(QDir("/proc/self/fd").entryList(
			QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size()),
		.widgets = int(QApplication::allWidgets().size()),
	};
}

std::ostream &operator<<(std::ostream &out, const Figures &f) {
	return out << "heap in use " << f.heap
		<< ", resident " << f.resident
		<< ", threads " << f.threads
		<< ", descriptors " << f.descriptors
		<< ", widgets " << f.widgets;
}

// The main window as the program shows it, with its home page, the print
// preview of its Print button, and a printer on the fake USB backend.
class LongSession : public ::testing::Test {
public:
	using Simulator = Ui::Platform::Testing::PrinterSimulator;

	void SetUp() override {
		ASSERT_TRUE(folder.isValid());
		Dialog::CurrentSettings().setToken(QString());
		Dialog::CurrentSettings().setHomePageGuideState(1);
		// Lists with cards and their pictures.
		test::home::Fixture::ClearTables();
		for (auto i = 0; i != 12; ++i) {
			const auto name = QString("Shelf %1").arg(i + 1);
			const auto picture = folder.filePath(name + ".png");
			auto image = QImage(480, 288, QImage::Format_RGB32);
			image.fill(QColor::fromHsv(i * 30, 200, 220));
			ASSERT_TRUE(image.save(picture));
			const auto id = test::home::Fixture::AddLocalTemplate(name, 100 + i, picture);
			ASSERT_GT(id, 0);
			ASSERT_GT(test::home::Fixture::AddRecent(name, id, 100 + i), 0);
		}
		Main::SetServices({
			.createHomePage = Graphics::CreateMainHomePage,
			// Another stock in the printer: continue printing.
			.showTipBox = [](Main::TipBoxRequest request) {
				if (request.answer) {
					request.answer(false);
				}
			},
			// The state of the printer on the fake backend.
			.printerState = [this] {
				return Main::PrinterState{
					.connected = _manager && _manager->connection().isConnected(),
					.jobBusy = PrintPreview::isInitPrintView,
				};
			},
			.showPrintPreview = [this](Graphics::Scene *scene) {
				if (!scene || PrintPreview::isInitPrintView) {
					return;
				}
				const auto box = new PrintPreview(scene);
				preview = box;
				Dialog::show(
					object_ptr<Dialog::Content>(box),
					Dialog::LayerOption::KeepShown);
				Dialog::CloseWithDocument(QPointer<Dialog::Content>(box), scene->view());
			},
			.printPreviewOpen = [] { return PrintPreview::isInitPrintView; },
			.quit = [] {},
		});
		auto view = Graphics::ViewServices();
		view.askToSave = [](
				const QString &,
				const QString &,
				const QString &,
				const QString &,
				std::function<void(Graphics::SavePromptAnswer)> answer) {
			answer(Graphics::SavePromptAnswer::DontSave);
		};
		Graphics::SetViewServices(std::move(view));
		Main::LocalTemplateSaver::SetFolderOverride(folder.path() + '/');

		_waits = std::make_shared<test::dialogs::ShortWaits>();
		Dialog::SetDeviceClock(_waits);
		auto owned = std::make_unique<Ui::Platform::Testing::FakeUsbBackend>();
		_backend = owned.get();
		_usb = std::make_shared<Ui::Platform::DVLibUsb>(std::move(owned), _clock);
		_manager = std::make_shared<Ui::Platform::UsbPrinter>(
			_usb,
			&_services,
			&_bluetooth,
			_clock);
		Dialog::SetPrinterManager(_manager);
		ToolBar::SetPrinterManager(_manager);
		_clock.connection = &_manager->connection();

		_controller = std::make_unique<Window::Controller>();
		_controller->widget()->resize(1280, 800);
		_controller->widget()->show();
		Flush();
	}

	void TearDown() override {
		if (preview) {
			delete preview.data();
		}
		Flush();
		_controller = nullptr;
		Flush();
		_clock.releaseIdleWaits();
		Dialog::SetPrinterManager(nullptr);
		ToolBar::SetPrinterManager(nullptr);
		Dialog::SetDeviceClock(nullptr);
		QThreadPool::globalInstance()->waitForDone();
		Flush();
		_clock.connection = nullptr;
		_manager = nullptr;
		_usb = nullptr;
		Graphics::SetViewServices({});
		Main::SetServices({});
		Main::LocalTemplateSaver::SetFolderOverride(QString());
		Global::setIsQuitingApp(0);
		test::home::Fixture::ClearTables();
		if (!bookFile.isEmpty()) {
			QFile::remove(bookFile);
		}
	}


	[[nodiscard]] MainWidget *main() const {
		return _controller->widget()->mainWidget();
	}

	bool connect(Simulator &printer) {
		auto device = Ui::Platform::Testing::FakeUsbBackend::Device();
		device.serials = { "K57-0001" };
		device.productId = 0xA4C1;
		device.printer = &printer;
		_backend->add(device);
		_manager->init_hotplug();
		return WaitLong([&] { return _manager->connection().isConnected(); });
	}

	// The window painted as the screen shows it, with the layers over it.
	void paint() {
		Flush();
		for (const auto widget : QApplication::topLevelWidgets()) {
			if (widget->isVisible()) {
				(void)widget->grab();
			}
		}
	}

	// One round of the day.
	void round(int rows) {
		const auto page = Graphics::PageOf(main()->homepage());
		ASSERT_NE(page, nullptr);
		main()->showHomePage(true, false);
		Flush();
		for (const auto type : { 0, 1, 2, 3, 7, 1, 0 }) {
			page->rightView()->setViewType(type, true);
			paint();
			if (type < 2) {
				// The recent labels and the local templates show their cards:
				// the twelve shelves and the saved label.
				ASSERT_EQ(page->rightView()->gridView()->itemCount(), 13) << type;
			}
		}

		// The label opens from its card.
		TemplateUtil().openFromLocal(savedId, -1);
		Flush();
		const auto view = main()->currentView();
		ASSERT_NE(view, nullptr);
		const auto scene = view->Scene();
		ASSERT_EQ(scene->excelTextItemsCount(), 3);
		Flush();
		const auto before = scene->itemList(false).size();
		for (const auto type : {
				Core::GraphicsType::Text,
				Core::GraphicsType::QrCode,
				Core::GraphicsType::Table }) {
			scene->onGraphicsApplies(type, QString(), false);
			paint();
		}
		ASSERT_EQ(scene->itemList(false).size(), before + 3);
		for (auto i = 0; i != 3; ++i) {
			view->undo();
			paint();
		}
		ASSERT_EQ(scene->itemList(false).size(), before);

		const auto printed = printer.pageCount();
		main()->print();
		Flush();
		ASSERT_TRUE(preview);
		ASSERT_EQ(preview->pageCount(), 500);
		for (const auto forward : { true, true, true, true, false, false }) {
			preview->stepPage(forward);
			paint();
		}
		if (rows < 500) {
			preview->fromField()->setText("1");
			preview->toField()->setText(QString::number(rows));
			Flush();
		}
		preview->printClicked();
		// The window is painted as the pages go out, once for each
		// fiftieth: a paint of every pass of the wait would cost more the
		// slower the print went.
		auto painted = printer.pageCount();
		ASSERT_TRUE(WaitLong([&] {
			if (printer.pageCount() >= painted + 50) {
				painted = printer.pageCount();
				paint();
			}
			return !preview;
		}));
		paint();
		ASSERT_EQ(printer.pageCount(), printed + rows);

		main()->closeTabWithNotSave();
		Flush();
		ASSERT_EQ(main()->tabWidgetCount(), 0);
	}

	void day(int rounds, int settled, int rows, int checkedRows);

	QTemporaryDir folder;
	// The book's file, opened again with each label that binds it.
	QString bookFile;
	// The saved label's template.
	int savedId = 0;
	QPointer<PrintPreview> preview;
	// Outlives the manager that talks to it.
	Simulator printer;

private:
	test::dialogs::DeviceTestClock _clock;
	std::shared_ptr<test::dialogs::ShortWaits> _waits;
	Ui::Platform::Testing::FakeManagerServices _services;
	test::dialogs::NoBluetooth _bluetooth;
	Ui::Platform::Testing::FakeUsbBackend *_backend = nullptr;
	std::shared_ptr<Ui::Platform::DVLibUsb> _usb;
	std::shared_ptr<Ui::Platform::UsbPrinter> _manager;
	std::unique_ptr<Window::Controller> _controller;

};

// A day of rounds, each printing `rows` of the book; after the first
// `settled` rounds the heap in use stays within a megabyte of where it
// stood then. The sanitizers' and valgrind's allocators hide the
// program's own heap: there two rounds of `checkedRows` run for their
// checks alone.
void LongSession::day(int rounds, int settled, int rows, int checkedRows) {
	const auto bounded = bool(test::PeakMemoryShowsBounds());
	if (!bounded) {
		rounds = 2;
		rows = checkedRows;
	}
	// Fifteen rounds within a megabyte: the undone elements of a closed
	// tab's undo steps alone keep about half of one a round.
	constexpr auto kBound = qint64(1024) * 1024;

	auto backEnd = test::FakeBackEnd();
	const auto base = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		backEnd.baseUrl().toUtf8());
	printer.setKeepPages(false);
	printer.setKeepFrames(false);
	ASSERT_TRUE(connect(printer));
	{
		const auto book = test::SessionBook();
		// Bound books live in the spreadsheet folder.
		const auto books = QDir(Core::App().settings().excelFolder());
		ASSERT_TRUE(QDir().mkpath(books.path()));
		bookFile = books.filePath("session-book.xlsx");
		auto write = Data::DataExcelDocument(bookFile, true);
		ASSERT_TRUE(write.createExcelFile({ &book->sheets[0] }));
	}
	// The label bound to the book, saved once among the local templates.
	main()->addDefaultNewTable();
	Flush();
	const auto view = main()->currentView();
	ASSERT_NE(view, nullptr);
	view->Scene()->bindExcelText(
		std::make_shared<Data::DataExcelDocument>(bookFile),
		test::SessionBookEveryRow());
	view->setSaved(false);
	main()->saver()->setNameAsker([](
			Graphics::View *,
			const QString &,
			std::function<void(std::optional<QString>)> done) {
		done(QString("Session label"));
	});
	ASSERT_TRUE(main()->save());
	savedId = view->Template()->templateId;
	ASSERT_GT(savedId, 0);
	main()->closeTabWithNotSave();
	Flush();

	// KORVID_SESSION_SIGNED_IN runs the day signed in with the usage
	// statistics on: each print's record, its preview picture and its
	// print log go to the back end from the record worker's threads.
	const auto signedIn = qEnvironmentVariableIsSet("KORVID_SESSION_SIGNED_IN");
	const auto store = std::make_shared<Storage::alibabaOss>(
		Net::ObjectStoreConfiguration{
			.caFile = test::LoopbackHttpServer::CertificateFile().toStdString(),
		});
	const auto collection = Core::App().settings().dataCollection();
	auto records = std::shared_ptr<Dialog::LabelListTask>();
	if (signedIn) {
		records = std::make_shared<Dialog::LabelListTask>(
			Dialog::LabelListTask::Environment{
				.currentDocument = [this] {
					auto result = Dialog::LabelListTask::Document();
					if (const auto scene = main()->currentScene()) {
						result.open = true;
						result.labelName = scene->currentLabel().labelName;
						if (const auto document = scene->excelDoc()) {
							result.excelLocalPath = document->path;
						}
						if (const auto selected = scene->excelSelected()) {
							result.excelSourceName = selected->fileName;
						}
					}
					return result;
				},
				.printerName = [] { return QString("K57-0001"); },
				.writeSettings = [] {},
				.reloadLocalLists = [] {},
				.objectStore = [=] { return store; },
				.startDelay = -1,
			});
		Dialog::SetPrintRecordSink(records);
		Data::CurrentLogin().setToken("session-token");
		Core::App().settings().setDataCollection(1);
	}
	const auto signOut = gsl::finally([&] {
		if (records) {
			records->stop();
			Dialog::SetPrintRecordSink(nullptr);
			Data::CurrentLogin().setToken(QString());
			Core::App().settings().setDataCollection(collection);
		}
	});

	auto figures = std::vector<Figures>();
	for (auto i = 0; i != rounds; ++i) {
		round(rows);
		if (HasFatalFailure()) {
			return;
		}
		// The fake back end keeps what it was sent: that stays out of the
		// figures.
		auto kept = qint64();
		if (signedIn) {
			ASSERT_TRUE(WaitLong([&] {
				return int(backEnd.printLogs().size()) == i + 1;
			}));
			backEnd.server().clearRequests();
			for (const auto &object : backEnd.store()->objects()) {
				kept += object.size();
			}
			for (const auto &body : backEnd.printLogs()) {
				kept += body.size();
			}
		}
		// The test's own log sink keeps every line; the program's writes
		// them out.
		test::InstallIntegration().clear();
		figures.push_back(Measure());
		figures.back().heap -= kept;
		std::cout << "round " << (i + 1) << ": " << figures.back() << std::endl;
	}
	if (!bounded) {
		return;
	}
	const auto settledAt = figures[settled - 1];
	for (auto i = settled; i != rounds; ++i) {
		EXPECT_LE(figures[i].heap - settledAt.heap, kBound)
			<< "round " << (i + 1) << " of " << rounds;
	}
}

// Rounds of the lists, the label's tab, its edits and preview, and a
// short print. KORVID_SESSION_ROUNDS runs a longer day.
TEST_F(LongSession, HeapInUseStaysFlatOverRoundsOfPrintPreviewAndTabs) {
	const auto asked = qEnvironmentVariableIntValue("KORVID_SESSION_ROUNDS");
	day((asked > 5) ? asked : 20, 5, 20, 3);
}

// The same rounds, each printing the whole book of 500 labels.
TEST_F(LongSession, HeapInUseStaysFlatOverRoundsOfLongPrints) {
	day(10, 4, 500, 40);
}


} // namespace
