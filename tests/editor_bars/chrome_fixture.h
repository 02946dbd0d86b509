#pragma once

#include "editor_bars/chrome_services.h"
#include "editor_bars/device_view.h"
#include "editor_bars/right_bar_config.h"
#include "printing/usb_printer.h"
#include "support/fake_manager_services.h"
#include "support/pump_events.h"
#include "support/fake_usb_backend.h"
#include "support/fast_clock.h"
#include "support/printer_simulator.h"

#include <gtest/gtest.h>

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace Graphics {
class Scene;
} // namespace Graphics

namespace ChromeTest {

// The chrome services of the main widget, recording what they are asked.
class RecordingServices final : public Chrome::Services {
public:
	~RecordingServices() {
		for (const auto &list : ownedLists) {
			if (list && !list->parentWidget()) {
				delete list.data();
			}
		}
	}

	QWidget *mainWindow() override {
		return window;
	}
	void setDeviceSearchShown(bool shown) override {
		searchMarks.push_back(shown);
	}
	void showDeviceDetails(bool homePage, QWidget *popup) override {
		details.emplace_back(homePage, popup);
		detailsShown = true;
	}
	bool deviceDetailsShown() override {
		return detailsShown;
	}

	QWidget *mainWidget() override {
		return widget ? widget : window;
	}
	Graphics::Scene *currentScene() override {
		return scene;
	}
	QWidget *createRightBar(
			QWidget *host,
			const RightBar::Config &config) override {
		rightBarConfigs.push_back(config);
		const auto result = new QWidget(host);
		result->setFixedWidth(kRightBarWidth);
		return result;
	}
	void addUsageEvent(
			const QString &key,
			const QString &value,
			const QString &element,
			const QString &type) override {
		usage.push_back({ key, value, element, type });
	}
	QWidget *createExcelImportList() override {
		++importListsMade;
		const auto result = new QWidget();
		result->resize(importListSize);
		ownedLists.emplace_back(result);
		return result;
	}
	void showExcelImportList(QWidget *list, QPoint position) override {
		importListShows.emplace_back(list, position);
	}
	void showIdentifyImages() override {
		++identifyShows;
	}

	static constexpr auto kRightBarWidth = 300;

	QWidget *window = nullptr;
	QWidget *widget = nullptr;
	Graphics::Scene *scene = nullptr;
	std::vector<RightBar::Config> rightBarConfigs;
	std::vector<std::vector<QString>> usage;
	int importListsMade = 0;
	QSize importListSize = QSize(200, 300);
	std::vector<QPointer<QWidget>> ownedLists;
	std::vector<std::pair<QWidget*, QPoint>> importListShows;
	int identifyShows = 0;
	std::vector<bool> searchMarks;
	std::vector<std::pair<bool, QWidget*>> details;
	bool detailsShown = false;
};

// A Bluetooth link that records what the manager asks of it; with a
// printer behind it, it is up and the printer's replies reach the manager
// through the event loop, or once released when held.
class RecordingLink final : public Ui::Platform::BluetoothLink {
public:
	bool isLinkConnected() const override {
		return printer != nullptr;
	}
	bool isManualReconnecting() const override {
		return false;
	}
	bool connectToDevice(const QString &name) override {
		connectRequests.push_back(name);
		return true;
	}
	void disconnectDevice(bool reconnect) override {
		disconnects.push_back(reconnect);
	}
	bool sendData(const QByteArray &data) override {
		if (!printer || !manager) {
			return false;
		}
		sent.push_back(data);
		uchar reply[Ui::Platform::kReplyCapacity];
		auto length = 0;
		if (printer->bluetoothWrite(
				reinterpret_cast<const uchar*>(data.constData()),
				int(data.size()),
				reply,
				&length) == 0) {
			const auto bytes = QByteArray(
				reinterpret_cast<const char*>(reply),
				length);
			if (holdReplies) {
				held.push_back(bytes);
			} else {
				const auto target = manager;
				QTimer::singleShot(0, target, [=] {
					target->dataReceived(bytes);
				});
			}
		}
		return true;
	}
	// The replies held so far reach the manager through the event loop,
	// and the next ones as they come.
	void releaseReplies() {
		holdReplies = false;
		const auto target = manager;
		for (const auto &bytes : std::exchange(held, {})) {
			QTimer::singleShot(0, target, [=] {
				target->dataReceived(bytes);
			});
		}
	}
	bool startDiscovery(int mode) override {
		discoveries.push_back(mode);
		return true;
	}
	QString deviceAddress(const QString &name) const override {
		Q_UNUSED(name);
		return QString();
	}

	Ui::Platform::UsbPrinter *manager = nullptr;
	Ui::Platform::Testing::PrinterSimulator *printer = nullptr;
	// Replies wait for releaseReplies().
	bool holdReplies = false;
	std::vector<QByteArray> held;
	std::vector<QByteArray> sent;
	std::vector<QString> connectRequests;
	std::vector<bool> disconnects;
	std::vector<int> discoveries;
};

// Runs the event loop (and the main queue) until the condition holds.
bool WaitFor(const std::function<bool()> &condition);

// Runs the event loop for about ms milliseconds: a window for what must
// not come.
void Spin(int ms = 20);

// A left click at a point of the widget, the pointer being there.
void Press(QWidget *widget, QPoint local);

// The pointer's position as the chrome reads it.
void SetCursor(QPoint global);

// The landed printer manager over fake USB printers and a recording
// Bluetooth link, installed for the chrome together with recording chrome
// services and a main window.
class PrinterFixture : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// A USB printer answering through a simulator.
	Ui::Platform::Testing::PrinterSimulator &plugPrinter(
		const char *serial,
		uint8_t address,
		uint16_t productId = 0xA4C1);
	// Lists the USB printers plugged so far and waits while the first one
	// connects.
	void startHotplug();
	// A printer the Bluetooth discovery reports.
	void discover(const char *name);
	// Opens the popup as the tool-bar indicator does.
	ToolBar::DeviceView *openPopup();
	[[nodiscard]] Ui::Platform::PrinterBaseInfo listed(const char *name);

	Ui::Platform::Testing::FastClock clock;
	Ui::Platform::Testing::FakeManagerServices services;
	RecordingLink link;
	std::list<Ui::Platform::Testing::PrinterSimulator> simulators;
	Ui::Platform::Testing::FakeUsbBackend *backend = nullptr;
	std::shared_ptr<Ui::Platform::DVLibUsb> usb;
	std::shared_ptr<Ui::Platform::UsbPrinter> manager;
	RecordingServices chrome;
	std::unique_ptr<QWidget> window;
};

} // namespace ChromeTest
