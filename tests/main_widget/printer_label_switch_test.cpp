// A printer that reports another label than the document's: the printer
// link, the catalogue worker, the back end's label lookup and the main
// widget's switch prompt together.
#include "main_fixture.h"

#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "main_widget/main_widget.h"
#include "network/cloud_data_services.h"
#include "network/label_list_task.h"
#include "printing/dv_lib_usb.h"
#include "printing/usb_printer.h"
#include "support/fake_usb_backend.h"
#include "support/loopback_http.h"
#include "support/no_bluetooth.h"
#include "support/printer_simulator.h"
#include "support/system_seams.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using Ui::Platform::Testing::FakeUsbBackend;
using Ui::Platform::Testing::PrinterSimulator;

// The printer link's fixed waits at a hundredth of their time.
class ShortClock final : public Ui::Platform::PrinterClock {
public:
	// Milliseconds times 10, taken as microseconds, is a hundredth of the time: 200 ms becomes
	// 2000 microseconds, or 2 ms.
	void sleep(int ms) override {
		std::this_thread::sleep_for(std::chrono::microseconds(ms * 10));
	}
	// The integer division gives 0 below 100 ms, so the result is held at 1 or more: 50 becomes 1
	// and 250 becomes 2.
	std::chrono::milliseconds waitDuration(int ms) override {
		return std::chrono::milliseconds(std::max(ms / 100, 1));
	}
};

// The manager's services; the printer's label goes to the worker as the
// program's do.
class Services final : public Ui::Platform::PrinterManagerServices {
public:
	// Only a reference is kept, so the worker has to outlive this object.
	explicit Services(Dialog::LabelListTask &worker) : _worker(worker) {
	}

	QString lastBluetoothPrinter() const override {
		return QString();
	}
	QString lastBluetoothAddress() const override {
		return QString();
	}
	void setLastPrinterModel(const QString &) override {
	}
	void setLastBluetoothPrinter(const QString &) override {
	}
	void setLastBluetoothAddress(const QString &) override {
	}
	void saveSettings() override {
	}
	QString printerImagePath() const override {
		return QString();
	}
	std::vector<Ui::Platform::MachineTypeRow> machineTypes() const override {
		return {};
	}
	// This is the link between the two halves of the test: the name read from the printer starts
	// the worker's lookup, whose result leads to the prompt.
	void labelChanged(const QString &name) override {
		_worker.getLabelDetail(name);
	}
	void resetLabelRecord() override {
		_worker.resetLabelRecord();
	}
	int machineTypeFromPrinterName(const QString &) override {
		return -1;
	}
	void requestFirmware(
			const QList<QPair<QString, QString>> &,
			std::function<void(const QJsonValue &)>) override {
	}

private:
	Dialog::LabelListTask &_worker;

};

using Ui::Platform::Testing::NoBluetooth;

// Returns only once the condition holds and sets no time limit of its own. Events are processed
// between checks because timers and queued calls of this thread would otherwise not run while the
// test waits.
bool WaitLong(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QThread::msleep(1);
	}
	return true;
}

TEST(PrinterLabelSwitch, PromptOffersTheCatalogueStockThePrinterReports) {
	auto backEnd = test::LoopbackHttpServer();
	// Only the label the simulated printer reports is known here; any other name gets a refusal,
	// so a lookup of the wrong label cannot lead to the expected stock.
	backEnd.route("/api/label/getPreciseLabel", [](const test::HttpRequest &request) {
		const auto name = request.queryValue("labelName");
		return (name == "K57-40x30")
			? test::HttpResponse::Json(R"({"code":200,"msg":"ok","data":{)"
				R"("labelId":"9002","typeId":1,"labelType":2,"direction":0,)"
				R"("editTop":1.5,"editBottom":1.5,"editLeft":1.5,"editRight":1.5,)"
				R"("width":"40","height":"30","printBackground":0,)"
				R"("labelName":"K57-40x30","machineType":"1","sceneType":"1",)"
				R"("previewUrl":"https://files.korvid.example/9002.png"}})")
			: test::HttpResponse::Json(R"({"code":500,"msg":"no such label"})");
	});
	// Set before the fixture and the worker are built, so that the requests they cause go to the
	// loopback server.
	const auto base = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		(backEnd.origin() + "/api").toUtf8());

	auto fixture = test::main::Fixture();
	const auto main = fixture.main();
	auto worker = Dialog::LabelListTask(Dialog::LabelListTask::Environment{
		.currentDocument = [=] {
			// With no scene open the default document is returned; otherwise the worker sees the
			// label as it is at the moment it asks.
			auto result = Dialog::LabelListTask::Document();
			if (const auto scene = main->currentScene()) {
				result.open = true;
				result.labelName = scene->currentLabel().labelName;
				result.labelId = scene->currentLabel().labelId;
			}
			return result;
		},
		.startDelay = -1,
	});
	// Holds the subscription that passes the worker's result on to the main widget; it is
	// destroyed by hand at the end.
	auto lifetime = rpl::lifetime();
	worker.printerLabelChangedEvent(
	) | rpl::start_with_next([=](rpl::empty_value) {
		main->printerLabelChanged();
	}, lifetime);

	auto clock = ShortClock();
	auto services = Services(worker);
	auto bluetooth = NoBluetooth();
	auto printer = PrinterSimulator();
	printer.setModelName("K57");
	printer.setLabelName("K57-40x30");
	// Ownership moves into the printer link below. The plain pointer stays behind to plug the
	// device in later and is valid only as long as the link keeps the back end.
	auto owned = std::make_unique<FakeUsbBackend>();
	const auto usb = owned.get();
	auto manager = std::make_shared<Ui::Platform::UsbPrinter>(
		std::make_shared<Ui::Platform::DVLibUsb>(std::move(owned), clock),
		&services,
		&bluetooth,
		clock);

	auto prompts = std::vector<Main::SwitchLabelRequest>();
	// Guarded pointers turn null when a widget is deleted elsewhere, so the clean-up at the end
	// cannot delete one twice.
	auto shown = std::vector<QPointer<QWidget>>();
	{
		// The installed services may outlive the manager. A weak pointer keeps them from holding
		// it alive, and once it is gone printerState returns the default state.
		const auto weak = std::weak_ptr(manager);
		auto installed = Main::InstalledServices();
		installed.printerState = [=] {
			auto result = Main::PrinterState();
			const auto manager = weak.lock();
			if (!manager) {
				return result;
			}
			auto &connection = manager->connection();
			const auto printer = connection.connectedPrinter();
			result.connected = printer.connected;
			result.labelName = Ui::Platform::GetLabelType(connection.deviceInfo());
			// The name sits in a fixed-size array; bounding the length by the array size keeps the
			// read inside it even if no terminating zero is found.
			result.model = QString::fromLatin1(
				printer.modelName,
				int(qstrnlen(printer.modelName, sizeof(printer.modelName))));
			result.checksLabel = Ui::Platform::UsbPrinter::isCheckLabel(
				result.model);
			return result;
		};
		// Records the request for the test to answer and returns a plain widget in place of the
		// prompt.
		installed.showSwitchLabel = [&](Main::SwitchLabelRequest request) {
			const auto widget = new QWidget();
			widget->show();
			prompts.push_back(std::move(request));
			shown.push_back(widget);
			return widget;
		};
		installed.closeSwitchLabel = [](QWidget *prompt) {
			delete prompt;
		};
		Main::SetServices(std::move(installed));
		auto view = Graphics::InstalledViewServices();
		// The label lookup behind the switch is the real one and reaches the loopback server; only
		// the picture download is faked.
		view.requestLabelDetail = Net::RequestLabelDetail;
		view.download = [&](const QString &, Graphics::DownloadHandlers handlers) {
			// Answers from the event loop, not inside the call, and drops the answer if the main
			// widget is destroyed first.
			QTimer::singleShot(0, main, [=] {
				handlers.chunk("png");
				handlers.finished();
			});
		};
		Graphics::SetViewServices(std::move(view));
	}

	fixture.open();
	const auto scene = main->currentScene();
	ASSERT_NE(scene, nullptr);
	auto label = scene->currentLabel();
	// The document starts on another stock than the printer's "K57-40x30", since equal names would
	// give no reason to ask.
	label.labelName = "K57-60x40";
	label.labelId = "9001";
	scene->setCurrentLabel(label);

	// The printer is plugged in and reports its label.
	auto device = FakeUsbBackend::Device();
	device.serials = { "K57-1" };
	device.productId = 0xA4AC;
	device.printer = &printer;
	usb->add(device);
	manager->init_hotplug();
	ASSERT_TRUE(WaitLong([&] { return manager->connection().isConnected(); }));

	// The worker looks the printer's stock up and the main widget asks.
	ASSERT_TRUE(WaitLong([&] { return !prompts.empty(); }));
	// The number of lookups is not fixed, so one or more will do.
	EXPECT_GE(backEnd.count("/api/label/getPreciseLabel"), 1);
	// "9002" appears only in the server's reply, so it proves that the looked-up stock arrived and
	// not just the printer's name.
	EXPECT_EQ(worker.printerLabel().labelId, "9002");
	EXPECT_EQ(prompts.front().labelName, "K57-40x30");
	EXPECT_TRUE(prompts.front().text.contains("K57-40x30"));

	// Switching puts the catalogue's stock on the document.
	delete shown.front().data();
	prompts.front().onSwitch(false);
	// Switching needs a label lookup that finishes later, so the new name is waited for.
	ASSERT_TRUE(WaitLong([&] {
		return scene->currentLabel().labelName == "K57-40x30";
	}));
	EXPECT_EQ(scene->currentLabel().labelId, "9002");

	// The worker and the connection stop before the subscription and the widgets go. The manager
	// is released last, while the clock, services and Bluetooth objects it points to still exist.
	worker.stop();
	manager->connection().stop(0);
	lifetime.destroy();
	for (const auto &widget : shown) {
		delete widget.data();
	}
	manager = nullptr;
}

} // namespace
