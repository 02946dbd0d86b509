/*
 * Prepares what the editor-bar tests share: a process-wide environment holding the main queue and
 * the language instance, helpers that pump events and fake the pointer, and a fixture that builds
 * a printer manager over a fake USB backend and a recording Bluetooth link. A test plugs its
 * simulators first, then starts hotplug and waits for the outcome. No event loop runs by itself
 * here, so queued work moves only while WaitFor, Spin or a similar pump is running. Teardown
 * withdraws the globals that setup installed.
 */
#include "chrome_fixture.h"

#include "editor_bars/cursor_source.h"
#include "editor_bars/printer_access.h"
#include "lang/lang_instance.h"
#include "ui/main_queue_processor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

#include <chrono>
#include <thread>

namespace ChromeTest {
namespace {

// The main queue and the English texts for every test of the binary.
class ChromeEnvironment final : public ::testing::Environment {
public:
	void SetUp() override {
		_processor = std::make_unique<Ui::MainQueueProcessor>();
		_texts = std::make_unique<Lang::Instance>();
		Lang::SetInstance(_texts.get());
	}
	// The global pointer is cleared before the instance it points to is destroyed.
	void TearDown() override {
		Lang::SetInstance(nullptr);
		_texts = nullptr;
		_processor = nullptr;
	}

private:
	std::unique_ptr<Ui::MainQueueProcessor> _processor;
	std::unique_ptr<Lang::Instance> _texts;
};

// googletest takes ownership of the environment; the constant exists so that the registration runs
// as a static initializer.
const auto Registered = ::testing::AddGlobalTestEnvironment(new ChromeEnvironment);

QPoint Cursor;

} // namespace

// Returns only once the condition holds, so the result is always true; a condition that holds at
// once pumps nothing.
bool WaitFor(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents();
		// Outside an event loop deleteLater() waits for this.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

void Spin(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	// The body runs before the time is checked, so even Spin(0) pumps once.
	do {
		QCoreApplication::processEvents();
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	} while (timer.elapsed() < ms);
}

void SetCursor(QPoint global) {
	Cursor = global;
	ToolBar::SetCursorSource([] { return Cursor; });
}

void Press(QWidget *widget, QPoint local) {
	// Through the window system, as a real press: the window object gets
	// it first, then the widget under the pointer and its parents.
	SetCursor(widget->mapToGlobal(local));
	const auto window = widget->window();
	const auto at = widget->mapTo(window, local);
	// windowHandle() is null until the window has a native handle, so it must have been shown
	// before.
	QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
	QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

void PrinterFixture::SetUp() {
	auto owned = std::make_unique<Ui::Platform::Testing::FakeUsbBackend>();
	// Kept before ownership moves into usb, so that plugPrinter() can still add devices.
	backend = owned.get();
	usb = std::make_shared<Ui::Platform::DVLibUsb>(std::move(owned), clock);
	manager = std::make_shared<Ui::Platform::UsbPrinter>(usb, &services, &link, clock);
	ToolBar::SetPrinterManager(manager);
	window = std::make_unique<QWidget>();
	window->setObjectName("MainWindow");
	window->resize(900, 700);
	window->show();
	chrome.window = window.get();
	chrome.printerWorker().setPausePercent(1);
	Chrome::SetServices(&chrome);
	// Far off the window, so no widget lies under the pointer until a test moves it.
	SetCursor(QPoint(-1000, -1000));
}

void PrinterFixture::TearDown() {
	// The window and its child widgets go first, while the services and the manager are still
	// installed.
	window = nullptr;
	chrome.stopPrinterWork();
	test::FlushEvents();
	Chrome::SetServices(nullptr);
	ToolBar::SetPrinterManager(nullptr);
	ToolBar::SetCursorSource(nullptr);
	manager = nullptr;
}

Ui::Platform::Testing::PrinterSimulator &PrinterFixture::plugPrinter(
		const char *serial,
		uint8_t address,
		uint16_t productId) {
	// A std::list never moves its elements, so this reference and device.printer survive later
	// plugs.
	auto &printer = simulators.emplace_back();
	auto device = Ui::Platform::Testing::FakeUsbBackend::Device();
	device.address = address;
	device.productId = productId;
	device.serials = { serial };
	device.printer = &printer;
	backend->add(device);
	return printer;
}

void PrinterFixture::startHotplug() {
	auto context = QObject();
	auto done = false;
	manager->init_hotplug(&context, [&] { done = true; });
	ASSERT_TRUE(WaitFor([&] { return done; }));
}

void PrinterFixture::discover(const char *name) {
	manager->deviceDiscovered(QString::fromUtf8(name));
}

ToolBar::DeviceView *PrinterFixture::openPopup() {
	const auto placement = ToolBar::DeviceView::Placement{
		.source = QPoint(600, 10),
		.offset = QPoint(0, 0),
	};
	return ToolBar::DeviceView::Open(nullptr, false, &placement);
}

Ui::Platform::PrinterBaseInfo PrinterFixture::listed(const char *name) {
	return Ui::Platform::Testing::FindPrinter(*manager, name);
}

} // namespace ChromeTest
