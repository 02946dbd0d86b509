// The program with its own main, driven in rounds from inside: a printer
// simulator behind a fake USB backend in place of libusb, and a driver
// that, once the window is up, goes between the home page's lists and a
// label bound to a 500-row book, adds and undoes elements, pages the
// preview, prints, closes the tab without saving, and writes the heap in
// use, what the allocator holds, resident memory, threads and descriptors
// after each round. Every step runs from the main loop, as a user's does.
// Start it with a fresh HOME (and XDG_RUNTIME_DIR, beside another
// instance) and KORVID_CONNECT_BASE_URL at the fake back end.
//   KORVID_DRIVE_ROUNDS   rounds (22)
//   KORVID_DRIVE_ROWS     rows printed each round (500)
//   KORVID_DRIVE_OUT      the figures' file (standard error)
//   KORVID_DRIVE_SIGNED_IN  signed in with the usage statistics on
//   KORVID_DRIVE_CLOSE_BUTTON  the tab closes by its button and the prompt
//   KORVID_DRIVE_CENSUS   the kinds of widgets that grew, each round
//   KORVID_DRIVE_TRIM     the allocator gives back free memory first
//   KORVID_DRIVE_STAY     the program stays open after the last round
#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Data/data_login_state.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/tab_bar_widget.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/graphics_type.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/print_preview.h"
#include "dialogs/tip_box.h"
#include "dialogs/guide/usage_policy.h"
#include "home_page/home_page.h"
#include "home_page/home_page_adapter.h"
#include "home_page/template_util.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_widget.h"
#include "printing/usb_backend.h"
#include "support/fake_usb_backend.h"
#include "support/mouse_clicks.h"
#include "support/printer_simulator.h"
#include "support/session_book.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include <malloc.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>

namespace Ui::Platform {

std::unique_ptr<UsbBackend> CreateLibUsbBackend() {
	static auto printer = [] {
		auto result = std::make_unique<Testing::PrinterSimulator>();
		result->setKeepPages(false);
		result->setKeepFrames(false);
		return result;
	}();
	auto backend = std::make_unique<Testing::FakeUsbBackend>();
	auto device = Testing::FakeUsbBackend::Device();
	device.serials = { "K57-0001" };
	device.productId = 0xA4C1;
	device.printer = printer.get();
	backend->add(device);
	return backend;
}

} // namespace Ui::Platform

namespace {

FILE *Out = stderr;

void Flush() {
	for (auto i = 0; i != 3; ++i) {
		QCoreApplication::sendPostedEvents();
		QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
	}
}

void WaitFor(const std::function<bool()> &done) {
	while (!done()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
		QThread::msleep(2);
	}
}

template <typename Type>
[[nodiscard]] Type *Find() {
	for (const auto widget : QApplication::allWidgets()) {
		if (const auto result = dynamic_cast<Type*>(widget)) {
			return result;
		}
	}
	return nullptr;
}

[[nodiscard]] MainWidget *Main() {
	return Find<MainWidget>();
}

void Press(QWidget *widget, QPoint point) {
	test::ClickAt(widget, point);
}

void Click(QWidget *widget) {
	if (!widget) {
		return;
	}
	const auto local = QPointF(widget->rect().center());
	for (const auto type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
		auto e = QMouseEvent(
			type,
			local,
			widget->mapToGlobal(local.toPoint()),
			Qt::LeftButton,
			(type == QEvent::MouseButtonRelease) ? Qt::NoButton : Qt::LeftButton,
			Qt::NoModifier);
		QCoreApplication::sendEvent(widget, &e);
	}
}

// Tip boxes (another stock in the printer and the like): go on.
void AnswerBoxes() {
	for (const auto widget : QApplication::allWidgets()) {
		if (const auto box = dynamic_cast<Dialog::TipBox*>(widget)) {
			if (box->isVisible() && box->cancelButton()) {
				std::fprintf(Out, "  answered a box: %s\n", qUtf8Printable(
					box->cancelButton()->text()));
				Click(box->cancelButton());
			}
		}
	}
}

void Figures(int round) {
	if (qEnvironmentVariableIsSet("KORVID_DRIVE_TRIM")) {
		malloc_trim(0);
	}
	const auto info = mallinfo2();
	auto resident = 0LL;
	if (auto file = QFile("/proc/self/statm"); file.open(QIODevice::ReadOnly)) {
		resident = file.readAll().split(' ').value(1).toLongLong() * 4096;
	}
	const auto threads = QDir("/proc/self/task").entryList(
		QDir::Dirs | QDir::NoDotAndDotDot).size();
	const auto descriptors = QDir("/proc/self/fd").entryList(
		QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
	std::fprintf(
		Out,
		"round %d: heap %.2f MB, held %.2f MB, resident %.1f MB, threads %d, "
		"descriptors %d, widgets %d\n",
		round,
		double(info.uordblks + info.hblkhd) / 1048576.,
		double(info.arena + info.hblkhd) / 1048576.,
		double(resident) / 1048576.,
		int(threads),
		int(descriptors),
		int(QApplication::allWidgets().size()));
	std::fflush(Out);
}

int SavedId = 0;

// The kinds of widgets that grew since the last round.
void Census() {
	static auto last = std::map<std::string, int>();
	auto now = std::map<std::string, int>();
	for (const auto widget : QApplication::allWidgets()) {
		auto name = std::string(typeid(*widget).name());
		if (const auto parent = widget->parentWidget()) {
			name += " in " + std::string(typeid(*parent).name());
		} else {
			name += " top";
		}
		++now[name];
	}
	const auto first = last.empty();
	for (const auto &[name, count] : now) {
		const auto before = last[name];
		if (count > before && !first) {
			std::fprintf(Out, "  +%d %s (%d)\n", count - before, name.c_str(), count);
		}
	}
	last = std::move(now);
}

void Prepare() {
	auto &settings = Core::App().settings();
	settings.setHomePageGuideState(1);
	settings.setViewGuideState(1);
	settings.setLabelGuideState(1);
	if (const auto policy = Find<Dialog::UsagePolicy>()) {
		Click(policy->button(Dialog::UsagePolicy::Button::Agree));
	} else if (settings.usagePolicyState() < 0) {
		settings.setUsagePolicyState(0);
	}
	if (qEnvironmentVariableIsSet("KORVID_DRIVE_SIGNED_IN")) {
		// The fake back end's login token; usage records go to it.
		Data::CurrentLogin().setToken("fake-login-token-5f1c2a");
		settings.setDataCollection(1);
	}
	Flush();
	const auto main = Main();
	WaitFor([&] {
		AnswerBoxes();
		return main->homepage() != nullptr;
	});

	const auto book = test::SessionBook();
	const auto books = QDir(settings.excelFolder());
	QDir().mkpath(books.path());
	const auto bookFile = books.filePath("session-book.xlsx");
	{
		auto write = Data::DataExcelDocument(bookFile, true);
		write.createExcelFile({ &book->sheets[0] });
	}
	const auto selected = test::SessionBookEveryRow();

	main->addDefaultNewTable();
	Flush();
	const auto view = main->currentView();
	view->Scene()->bindExcelText(
		std::make_shared<Data::DataExcelDocument>(bookFile),
		selected);
	view->setSaved(false);
	if (!Main::SaveTemplateToLocal(view, "Session label", view->Template(), true)) {
		std::fprintf(Out, "could not save the label\n");
	}
	Flush();
	if (const auto row = Database::Database::instance()->database()
			->getFirstObject<Database::Dao::TemplateRecord>(
				Database::kTemplateRecordTable,
				Orm::Column("templateName") == std::string("Session label"))) {
		SavedId = row->id;
	}
	main->closeTabWithNotSave();
	Flush();
	std::fprintf(Out, "saved label %d\n", SavedId);
}

// Each step runs from the main loop, as a user's action does; one that
// returns false runs again on the next tick.
using Step = std::function<bool()>;
std::deque<Step> Steps;
QPointer<Dialog::PrintPreview> Preview;

void Add(Step step) {
	Steps.push_back(std::move(step));
}

void Do(std::function<void()> action) {
	Add([=] {
		action();
		return true;
	});
}

// A few ticks of the main loop: what the last step posted and deferred
// runs, and the window paints.
void Settle(int ticks = 3) {
	for (auto i = 0; i != ticks; ++i) {
		Add([] { return true; });
	}
}

void AddRound(int round, int rows) {
	Do([] { Main()->showHomePage(true, false); });
	Settle();
	for (const auto type : { 0, 1, 2, 3, 7, 1, 0 }) {
		Do([=] {
			Graphics::PageOf(Main()->homepage())->rightView()->setViewType(type, true);
		});
		Settle();
	}
	Do([] { TemplateUtil().openFromLocal(SavedId, -1); });
	Settle();
	for (const auto type : {
			Core::GraphicsType::Text,
			Core::GraphicsType::QrCode,
			Core::GraphicsType::Table }) {
		Do([=] {
			if (const auto view = Main()->currentView()) {
				view->Scene()->onGraphicsApplies(type, QString(), false);
			}
		});
		Settle();
	}
	for (auto i = 0; i != 3; ++i) {
		Do([] {
			if (const auto view = Main()->currentView()) {
				view->undo();
			}
		});
		Settle();
	}
	Do([] { Main()->print(); });
	Add([] {
		AnswerBoxes();
		Preview = Find<Dialog::PrintPreview>();
		return Preview != nullptr;
	});
	Settle();
	for (const auto forward : { true, true, true, true, false, false }) {
		Do([=] {
			if (Preview) {
				Preview->stepPage(forward);
			}
		});
		Settle();
	}
	if (rows < 500) {
		Do([=] {
			Preview->fromField()->setText("1");
			Preview->toField()->setText(QString::number(rows));
		});
		Settle();
	}
	Do([] { Preview->printClicked(); });
	Add([] {
		AnswerBoxes();
		return !Preview;
	});
	Settle();
	if (qEnvironmentVariableIsSet("KORVID_DRIVE_CLOSE_BUTTON")) {
		// The tab's close button, then the save prompt's "Don't save".
		Do([] {
			const auto bar = Find<TabBar::TabBarWidget>();
			const auto index = bar->currentIndex();
			const auto point = bar->tabOption(index, index).closeRect.center();
			Press(bar, point);
		});
		Settle();
		Add([] {
			AnswerBoxes();
			return Main()->tabWidgetCount() == 0;
		});
	} else {
		Do([] { Main()->closeTabWithNotSave(); });
	}
	Settle(10);
	Do([=] {
		Figures(round);
		if (qEnvironmentVariableIsSet("KORVID_DRIVE_CENSUS")) {
			Census();
		}
	});
}

void Drive() {
	if (const auto path = qEnvironmentVariable("KORVID_DRIVE_OUT"); !path.isEmpty()) {
		Out = std::fopen(QFile::encodeName(path).constData(), "w");
	}
	const auto asked = qEnvironmentVariableIntValue("KORVID_DRIVE_ROUNDS");
	const auto rounds = asked > 0 ? asked : 22;
	const auto askedRows = qEnvironmentVariableIntValue("KORVID_DRIVE_ROWS");
	const auto rows = askedRows > 0 ? askedRows : 500;
	Prepare();
	Settle(10);
	Do([] {
		Figures(0);
		Census();
	});
	for (auto i = 1; i <= rounds; ++i) {
		AddRound(i, rows);
	}
	Do([] {
		std::fprintf(Out, "done\n");
		std::fflush(Out);
		if (!qEnvironmentVariableIsSet("KORVID_DRIVE_STAY")) {
			QCoreApplication::quit();
		}
	});
	const auto timer = new QTimer(QCoreApplication::instance());
	QObject::connect(timer, &QTimer::timeout, [=] {
		if (Steps.empty()) {
			timer->stop();
		} else if (Steps.front()()) {
			Steps.pop_front();
		}
	});
	timer->start(10);
}

void Start() {
	const auto timer = new QTimer(QCoreApplication::instance());
	QObject::connect(timer, &QTimer::timeout, [=] {
		const auto main = Main();
		if (!main || !main->isVisible() || !main->homepage()) {
			return;
		}
		timer->stop();
		timer->deleteLater();
		// Past the start's own delayed steps.
		QTimer::singleShot(1500, QCoreApplication::instance(), Drive);
	});
	timer->start(200);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
