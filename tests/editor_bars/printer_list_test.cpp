#include "chrome_fixture.h"

#include "editor_bars/printer_access.h"
#include "support/crafted_pictures.h"
#include "support/mouse_clicks.h"
#include "support/nested_loop_guard.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/combination_button.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QPushButton>

#include <atomic>
#include <chrono>
#include <thread>

namespace ChromeTest {
namespace {

using ToolBar::DeviceEntryKind;
using ToolBar::DeviceView;

int S(int value) {
	return style::ConvertScale(value);
}

// What the popup shows, section by section.
struct Shown {
	bool myDevice = false;
	std::vector<QString> connected;
	std::vector<QString> available;
	QString placeholder;
	bool searchButton = false;
};

Shown Describe(DeviceView *popup) {
	auto result = Shown();
	result.myDevice = !popup->myDeviceHeader()->isHidden();
	for (const auto &entry : popup->entries()) {
		(entry->connected() ? result.connected : result.available).push_back(
			entry->displayName());
	}
	if (const auto placeholder = popup->placeholder()) {
		result.placeholder = placeholder->messageLabel()->text();
	}
	result.searchButton = !popup->otherDevicesHeader()->searchButton()->isHidden();
	return result;
}

DeviceView::device_item *Entry(DeviceView *popup, const QString &name) {
	for (const auto &entry : popup->entries()) {
		if (entry->displayName() == name) {
			return entry;
		}
	}
	return nullptr;
}

void Click(QWidget *widget) {
	test::ClickMiddle(widget);
}

// Waits until the printer manager has run every request asked of it so
// far and their completions have come back.
void DrainManager(Ui::Platform::UsbPrinter &manager) {
	auto done = false;
	auto context = QObject();
	manager.exchange([] { return true; }, &context, [&](bool) { done = true; });
	ASSERT_TRUE(WaitFor([&] { return done; }));
	test::FlushEvents();
}

class PrinterList : public PrinterFixture {
};

TEST_F(PrinterList, NothingKnownShowsThePlaceholderAndASearch) {
	ToolBar::StartPrinterSearch(0, false);
	EXPECT_EQ(link.discoveries, std::vector<int>{ 0 });
	const auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	EXPECT_TRUE(DeviceView::IsOpen());
	EXPECT_EQ(chrome.searchMarks, std::vector<bool>{ true });
	EXPECT_EQ(popup->pos(), QPoint(600 - S(166), 10 + S(72)));

	auto shown = Describe(popup);
	EXPECT_FALSE(shown.myDevice);
	EXPECT_TRUE(shown.connected.empty());
	EXPECT_TRUE(shown.available.empty());
	EXPECT_EQ(shown.placeholder, "Searching...");
	EXPECT_FALSE(shown.searchButton);
	EXPECT_TRUE(popup->placeholder()->movieRunning());
	EXPECT_EQ(popup->height(), S(48) + S(36) + S(256));

	// The discovery ends: the placeholder stops, the list is rebuilt.
	const auto searching = QPointer<DeviceView::device_item>(popup->placeholder());
	manager->discoveryFinished();
	ASSERT_TRUE(WaitFor([&] { return !searching || !searching->movieRunning(); }));
	ASSERT_TRUE(WaitFor([&] { return !searching; }));
	shown = Describe(popup);
	EXPECT_EQ(shown.placeholder, "No Devices Found");
	EXPECT_FALSE(popup->placeholder()->searchAgainButton()->isHidden());
	EXPECT_TRUE(popup->placeholder()->driverButton()->isHidden());
	EXPECT_FALSE(ToolBar::PrinterSearchRunning());

	// Its own "Search Again" starts another discovery and shows it.
	popup->placeholder()->searchAgainButton()->click();
	EXPECT_EQ(link.discoveries, (std::vector<int>{ 0, 0 }));
	EXPECT_EQ(Describe(popup).placeholder, "Searching...");
	EXPECT_TRUE(popup->placeholder()->searchAgainButton()->isHidden());
}

TEST_F(PrinterList, AvailableOnlyListsTheNoPrinterRowAndConnectsOverBluetooth) {
	discover("K7-BT1");
	const auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	const auto shown = Describe(popup);
	EXPECT_TRUE(shown.myDevice);
	EXPECT_EQ(shown.connected, std::vector<QString>{ "No printer connected" });
	EXPECT_EQ(shown.available, std::vector<QString>{ "K7-BT1" });
	EXPECT_TRUE(shown.placeholder.isEmpty());
	EXPECT_TRUE(shown.searchButton);
	const auto none = popup->entries().front();
	EXPECT_EQ(none->kind(), DeviceEntryKind::NoPrinter);
	EXPECT_EQ(none->stateLabel()->text(), "Select a printer from Other Devices to connect");
	EXPECT_TRUE(none->connectButton()->isHidden());
	EXPECT_TRUE(none->settingsButton()->isHidden());
	EXPECT_EQ(popup->height(), S(48) + S(60) + S(18) + 1 + S(48) + S(60));

	// A Bluetooth printer's link is asked for from the GUI thread; a
	// failure gives its button back its caption.
	const auto entry = QPointer(Entry(popup, "K7-BT1"));
	ASSERT_TRUE(entry);
	EXPECT_EQ(entry->connectButton()->text(), "Connect");
	EXPECT_EQ(entry->stateLabel()->text(), "Disconnected");
	entry->connectButton()->click();
	EXPECT_FALSE(entry->connectButton()->isEnabled());
	EXPECT_TRUE(entry->connectButton()->text().isEmpty());
	ASSERT_TRUE(WaitFor([&] { return !link.connectRequests.empty(); }));
	EXPECT_EQ(link.connectRequests, std::vector<QString>{ "K7-BT1" });
	EXPECT_FALSE(chrome.printerWorker().threadRunning());

	manager->bluetoothConnected("K7-BT1", 2, false);
	ASSERT_TRUE(WaitFor([&] { return entry->connectButton()->text() == "Connect"; }));
	EXPECT_TRUE(entry->connectButton()->icon().isNull());
	EXPECT_FALSE(entry->connectButton()->isEnabled());
}

TEST_F(PrinterList, ConnectedOnlyShowsThePrinterAndDisconnectsOnTheWorker) {
	plugPrinter("K7-A", 2).setVersions("H1", "F1", "K7-A");
	startHotplug();
	ASSERT_TRUE(manager->connection().isConnected());
	const auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	auto shown = Describe(popup);
	EXPECT_TRUE(shown.myDevice);
	EXPECT_EQ(shown.connected, std::vector<QString>{ "K7-A" });
	EXPECT_TRUE(shown.available.empty());
	EXPECT_EQ(shown.placeholder, QString::fromUtf8("\u200B\u200BNo other devices found"));
	EXPECT_TRUE(shown.searchButton);
	EXPECT_EQ(popup->placeholder()->height(), S(152));
	EXPECT_TRUE(popup->placeholder()->searchAgainButton()->isHidden());
	EXPECT_EQ(
		popup->height(),
		S(48) + S(60) + S(18) + 1 + S(48) + S(36) + S(152));

	const auto entry = QPointer(popup->entries().front().data());
	EXPECT_EQ(entry->connectButton()->text(), "Disconnect");
	EXPECT_EQ(entry->stateLabel()->text(), "Connected");
	EXPECT_FALSE(entry->settingsButton()->isHidden());
	EXPECT_EQ(entry->switchButton(), nullptr);

	// Settings: the details dialog over the hidden popup.
	// Shown once the printer's parameters, read off the GUI thread, are in.
	entry->settingsButton()->click();
	ASSERT_TRUE(WaitFor([&] { return !chrome.details.empty(); }));
	ASSERT_EQ(chrome.details.size(), 1u);
	EXPECT_EQ(chrome.details.front().second, popup.data());
	EXPECT_TRUE(popup->isHidden());
	chrome.detailsShown = false;
	popup->show();

	entry->connectButton()->click();
	ASSERT_TRUE(WaitFor([&] { return !manager->connection().isConnected(); }));
	ASSERT_TRUE(WaitFor([&] { return !Describe(popup).available.empty(); }));
	shown = Describe(popup);
	EXPECT_EQ(shown.connected, std::vector<QString>{ "No printer connected" });
	EXPECT_EQ(shown.available, std::vector<QString>{ "K7-A" });
	EXPECT_TRUE(listed("K7-A").closedByUser);
}

TEST_F(PrinterList, SwitchKeepsThePendingNameUntilTheRebuildThatListsIt) {
	plugPrinter("K7-B", 2).setVersions("H1", "F1", "K7-B");
	startHotplug();
	discover("K7-B");
	ASSERT_TRUE(manager->connection().connectedPrinter().foundByBluetooth);
	const auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	ASSERT_EQ(Describe(popup).connected, std::vector<QString>{ "K7-B" });
	const auto entry = popup->entries().front();
	const auto switcher = entry->switchButton();
	ASSERT_NE(switcher, nullptr);
	EXPECT_TRUE(entry->connectButton()->isHidden());
	EXPECT_EQ(
		switcher->popup()->button()->text(),
		"Switch to Bluetooth connection");

	Click(switcher->arrowButton());
	Click(switcher->popup()->button());
	EXPECT_EQ(popup->pendingName(), "K7-B");

	// The connection announces its end a moment before the printer's
	// entry says so; no rebuild runs until the close over USB is over.
	while (!listed("K7-B").closedByUser) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_TRUE(listed("K7-B").closedByUser);
	EXPECT_EQ(popup->pendingName(), "K7-B");

	// Then the Bluetooth connection starts on the GUI thread; meanwhile
	// the printer's entry shows itself connecting.
	ASSERT_TRUE(WaitFor([&] { return !link.connectRequests.empty(); }));
	EXPECT_EQ(link.connectRequests, std::vector<QString>{ "K7-B" });
	ASSERT_TRUE(WaitFor([&] { return Entry(popup, "K7-B") && !Entry(popup, "K7-B")->connected(); }));
	const auto connecting = Entry(popup, "K7-B");
	EXPECT_FALSE(connecting->connectButton()->isEnabled());
	EXPECT_TRUE(connecting->connectButton()->text().isEmpty());
	EXPECT_EQ(popup->pendingName(), "K7-B");

	// The first rebuild that lists it connected forgets the name.
	auto info = listed("K7-B");
	manager->connect(&info, 0);
	ASSERT_TRUE(WaitFor([&] { return popup->pendingName().isEmpty(); }));
	EXPECT_EQ(Describe(popup).connected, std::vector<QString>{ "K7-B" });
}

// A completion reaches only the popup that asked, and only while it is open.
TEST_F(PrinterList, CompletionAfterCloseIsIgnored) {
	discover("K7-BT1");
	const auto first = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(first);
	auto release = std::make_shared<std::atomic<bool>>(false);
	manager->exchange([=] {
		while (!*release) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return true;
	}, nullptr, nullptr);
	first->option({ DeviceView::kDisconnect, listed("K7-BT1") });
	first->close();
	ASSERT_TRUE(WaitFor([&] { return !first; }));
	EXPECT_FALSE(DeviceView::IsOpen());

	const auto second = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(second);
	const auto untouched = QPointer(second->entries().back().data());
	*release = true;
	DrainManager(*manager);
	EXPECT_TRUE(untouched);

	second->option({ DeviceView::kDisconnect, listed("K7-BT1") });
	DrainManager(*manager);
	EXPECT_FALSE(untouched);
}

// Connecting another printer first closes the connected one. That close
// waits for its device off the GUI thread; meanwhile the entry it works
// for shows itself busy in a rebuild and a second request is refused.
TEST_F(PrinterList, ConnectingAnotherPrinterClosesTheConnectedOneOffTheGuiThread) {
	plugPrinter("K7-A", 2).setVersions("H1", "F1", "K7-A");
	startHotplug();
	ASSERT_TRUE(manager->connection().isConnected());
	discover("K7-BT1");
	const auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	const auto entry = Entry(popup, "K7-BT1");
	ASSERT_NE(entry, nullptr);

	backend->holdCloses();
	// Were the close waiting on this thread, the device would let it go
	// after a while, and the check below fails.
	auto returned = std::atomic<bool>(false);
	auto letGo = std::atomic<bool>(false);
	auto device = std::thread([&] {
		while (!backend->closesWaiting() && !returned) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		for (auto i = 0; i != test::Scaled(2000) && !returned; ++i) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		if (!returned) {
			letGo = true;
			backend->releaseCloses();
		}
	});
	entry->connectButton()->click();
	returned = true;
	device.join();
	ASSERT_FALSE(letGo);
	ASSERT_TRUE(WaitFor([&] { return backend->closesWaiting() == 1; }));

	popup->refresh(1);
	const auto busy = Entry(popup, "K7-BT1");
	ASSERT_NE(busy, nullptr);
	EXPECT_FALSE(busy->connectButton()->isEnabled());
	Entry(popup, "K7-A")->connectButton()->click();
	test::FlushEvents();
	EXPECT_EQ(manager->linkRequest(), "K7-BT1");

	backend->releaseCloses();
	ASSERT_TRUE(WaitFor([&] { return !link.connectRequests.empty(); }));
	EXPECT_EQ(link.connectRequests, std::vector<QString>{ "K7-BT1" });
	EXPECT_FALSE(manager->connection().isConnected());
	EXPECT_TRUE(listed("K7-A").closedByUser);
	ASSERT_TRUE(WaitFor([&] { return manager->linkRequest().isEmpty(); }));
}

TEST_F(PrinterList, QuitEndsTheRunningRequestAndRefusesMore) {
	plugPrinter("K7-A", 2).setVersions("H1", "F1", "K7-A");
	plugPrinter("K7-C", 3).setVersions("H1", "F1", "K7-C");
	startHotplug();
	const auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	const auto other = Entry(popup, "K7-C");
	ASSERT_NE(other, nullptr);
	other->connectButton()->click();
	EXPECT_EQ(manager->linkRequest(), "K7-C");
	EXPECT_FALSE(manager->requestClose(listed("K7-A"), false, nullptr, nullptr));

	// As at the program's end: the request under way ends, none begins.
	chrome.stopPrinterWork();
	manager->stop();
	EXPECT_FALSE(manager->requestClose(listed("K7-C"), false, nullptr, nullptr));
	popup->option({ DeviceView::kDisconnect, listed("K7-C") });

	// The manager goes; what was queued for the popup finds it gone.
	window = nullptr;
	ToolBar::SetPrinterManager(nullptr);
	manager = nullptr;
	test::FlushEvents();
}

TEST_F(PrinterList, ErrorLineGrowsOnceAndShrinksOnce) {
	// A J34: its own text for the open hatch.
	auto &printer = plugPrinter("J34-A", 2, 0xA4B9);
	printer.setVersions("H1", "F1", "J34-A");
	startHotplug();
	ASSERT_TRUE(manager->connection().isConnected());
	const auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	const auto base = popup->height();
	const auto line = popup->errorLine();
	EXPECT_TRUE(line->isHidden());

	line->setInfoText(6, Ui::Platform::KorvidPrinter(14));
	EXPECT_EQ(popup->height(), base + S(64));
	EXPECT_EQ(line->titleLabel()->text(), "The hatch is opened");
	EXPECT_EQ(
		line->textLabel()->text(),
		"Solution: Please close the hatch or close the locking lever");
	line->setInfoText(8, Ui::Platform::PrinterNone);
	EXPECT_EQ(popup->height(), base + S(64));
	EXPECT_EQ(line->titleLabel()->text(), "Abnormal print head");
	line->setInfoText(63, Ui::Platform::PrinterNone);
	EXPECT_EQ(line->titleLabel()->text(), "Unknown Error");
	EXPECT_EQ(line->textLabel()->text(), "Solution: Unknown Error");
	line->setInfoText(0, Ui::Platform::PrinterNone);
	EXPECT_EQ(popup->height(), base);
	EXPECT_TRUE(line->isHidden());
	EXPECT_TRUE(line->titleLabel()->text().isEmpty());
	line->setInfoText(0, Ui::Platform::PrinterNone);
	EXPECT_EQ(popup->height(), base);

	// The printer reports it: the general text from the stream, the
	// model's text from the rebuild.
	printer.setErrorCode(6);
	ASSERT_TRUE(WaitFor([&] { return line->titleLabel()->text() == "Abnormal printer"; }));
	EXPECT_EQ(popup->height(), base + S(64));
	popup->refresh(0);
	EXPECT_EQ(line->titleLabel()->text(), "The hatch is opened");
	EXPECT_EQ(popup->height(), base + S(64));
	EXPECT_FALSE(line->isHidden());
}

TEST_F(PrinterList, NamesArePlainTextAndPicturesComeFromThePictureFolder) {
	auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	auto picture = QImage(20, 10, QImage::Format_ARGB32);
	picture.fill(Qt::black);
	ASSERT_TRUE(picture.save(folder.filePath("k7.png")));
	services.imagePath = folder.path();
	services.rows = { { "K7", 3, "K7", "https://host/pictures/../k7.png" } };
	discover("K7<b>x</b>");
	discover("K57-1");
	const auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	const auto entry = Entry(popup, "K7<b>x</b>");
	ASSERT_NE(entry, nullptr);
	EXPECT_EQ(entry->nameLabel()->textFormat(), Qt::PlainText);
	EXPECT_EQ(entry->nameLabel()->text(), "K7<b>x</b>");
	EXPECT_EQ(entry->pictureFile(), QDir(folder.path()).filePath("k7.png"));
	EXPECT_FALSE(entry->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
	const auto unknown = Entry(popup, "K57-1");
	ASSERT_NE(unknown, nullptr);
	EXPECT_EQ(unknown->pictureFile(), ":/ToolBar/default_printer.png");
	EXPECT_FALSE(unknown->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
}

// A model picture from the server is read through the picture gate: one
// past its pixel limit is not decoded, and the entry shows none.
TEST_F(PrinterList, AModelPicturePastTheLimitIsNotShown) {
	auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	auto file = QFile(folder.filePath("k9.png"));
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(test::LargePng(16000, 8000));
	file.close();
	services.imagePath = folder.path();
	services.rows = { { "K7-Z", 3, "K7-Z", "https://host/pictures/k9.png" } };
	discover("K7-Z9");
	const auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	const auto entry = Entry(popup, "K7-Z9");
	ASSERT_NE(entry, nullptr);
	EXPECT_EQ(entry->pictureFile(), QDir(folder.path()).filePath("k9.png"));
	EXPECT_TRUE(entry->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(PrinterList, PressOutsideClosesUnlessTheDetailsAreShown) {
	const auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	Press(popup->otherDevicesHeader(), QPoint(5, 5));
	Press(window.get(), popup->geometry().center());
	Spin(5);
	EXPECT_TRUE(popup && popup->isVisible());

	chrome.detailsShown = true;
	Press(window.get(), QPoint(5, 5));
	Spin(5);
	EXPECT_TRUE(popup && popup->isVisible());

	chrome.detailsShown = false;
	Press(window.get(), QPoint(5, 5));
	ASSERT_TRUE(WaitFor([&] { return !popup; }));
	EXPECT_FALSE(DeviceView::IsOpen());
	EXPECT_EQ(chrome.searchMarks, (std::vector<bool>{ true, false }));
}

TEST_F(PrinterList, SearchAgainForgetsBluetoothPrintersAndAnimatesTheHeader) {
	plugPrinter("K7-A", 2).setVersions("H1", "F1", "K7-A");
	plugPrinter("K7-C", 3).setVersions("H1", "F1", "K7-C");
	startHotplug();
	discover("K7-BT1");
	const auto popup = QPointer<DeviceView>(openPopup());
	ASSERT_TRUE(popup);
	ASSERT_EQ(Describe(popup).available, (std::vector<QString>{ "K7-C", "K7-BT1" }));
	const auto header = popup->otherDevicesHeader();
	header->searchButton()->click();
	EXPECT_EQ(link.discoveries, std::vector<int>{ 0 });
	EXPECT_TRUE(ToolBar::PrinterSearchRunning());
	EXPECT_EQ(Describe(popup).available, std::vector<QString>{ "K7-C" });
	EXPECT_EQ(popup->placeholder(), nullptr);
	EXPECT_FALSE(header->searchButton()->isEnabled());
	EXPECT_TRUE(header->movieRunning());

	manager->discoveryFinished();
	ASSERT_TRUE(WaitFor([&] { return header->searchButton()->isEnabled(); }));
	EXPECT_FALSE(header->movieRunning());
	EXPECT_FALSE(ToolBar::PrinterSearchRunning());
}

// Settings over Bluetooth asks the printer for its parameters off the GUI
// thread: the press returns without running the event loop and the
// details show once the answer is back. A search or a close meanwhile
// deletes the entry, which is not read then, and a second press while
// the first waits asks nothing more.
TEST_F(PrinterList, SettingsOverBluetoothOutlivesItsEntry) {
	// The print thread's idle wait: held, the thread stays parked there
	// and polls nothing while the test exchanges.
	constexpr auto kIdleWaitMs = 1000;
	struct Release {
		Ui::Platform::Testing::FastClock &clock;
		~Release() {
			clock.release();
		}
	} release{ clock };
	clock.hold(kIdleWaitMs);

	auto &printer = simulators.emplace_back();
	printer.setVersions("H1", "F1", "K57-BT1");
	link.manager = manager.get();
	link.printer = &printer;
	manager->addPrinter("K57-BT1", 2);
	manager->bluetoothConnected("K57-BT1", 2, true);
	ASSERT_TRUE(WaitFor([&] { return listed("K57-BT1").connected; }));
	ASSERT_TRUE(WaitFor([&] { return clock.parked(); }));

	const auto queries = [&] {
		auto result = 0;
		for (const auto &frame : link.sent) {
			result += frame.startsWith(QByteArray::fromHex("66060015"));
		}
		return result;
	};
	enum class During {
		Nothing,
		SecondPress,
		Search,
		Close,
	};
	const struct {
		const char *what;
		During during;
		int details;
	} cases[] = {
		{ "answered", During::Nothing, 1 },
		{ "pressed again while waiting", During::SecondPress, 1 },
		{ "search while waiting", During::Search, 0 },
		{ "closed while waiting", During::Close, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		chrome.details.clear();
		chrome.detailsShown = false;
		const auto popup = QPointer<DeviceView>(openPopup());
		ASSERT_TRUE(popup);
		const auto entry = QPointer<DeviceView::device_item>(
			Entry(popup, "K57-BT1"));
		ASSERT_TRUE(entry);
		ASSERT_TRUE(entry->connected());
		const auto settings = entry->settingsButton();
		ASSERT_TRUE(settings && !settings->isHidden());

		// The printer's answer is held until the case has run, however
		// slow the run.
		link.holdReplies = true;
		const auto asked = queries();
		{
			auto guard = test::NestedLoopGuard();
			settings->click();
			EXPECT_EQ(guard.passes(), 0);
		}
		ASSERT_TRUE(WaitFor([&] { return queries() == asked + 1; }));
		switch (c.during) {
		case During::Nothing: break;
		case During::SecondPress: settings->click(); break;
		case During::Search:
			popup->otherDevicesHeader()->searchButton()->click();
			break;
		case During::Close: popup->close(); break;
		}
		link.releaseReplies();
		// The exchanges run one after another: once a later one has come
		// back, the answer to the press has too.
		auto marker = QObject();
		auto after = false;
		manager->exchange([] { return true; }, &marker, [&](bool) {
			after = true;
		});
		ASSERT_TRUE(WaitFor([&] { return after; }));
		Spin(10);
		EXPECT_EQ(queries(), asked + 1);
		EXPECT_EQ(int(chrome.details.size()), c.details);
		// What goes is deleted later: it is waited for; what stays has a
		// window to go in.
		const auto entryGoes = (c.during == During::Search)
			|| (c.during == During::Close);
		const auto popupGoes = (c.during == During::Close);
		if (entryGoes) {
			ASSERT_TRUE(WaitFor([&] {
				return !entry && (!popupGoes || !popup);
			}));
		} else {
			Spin(40);
		}
		EXPECT_EQ(entry.isNull(), entryGoes);
		EXPECT_EQ(popup.isNull(), popupGoes);
		if (c.during == During::Search) {
			EXPECT_NE(Entry(popup, "K57-BT1"), nullptr);
		}
		if (popup) {
			popup->close();
			ASSERT_TRUE(WaitFor([&] { return !popup; }));
		}
	}
}

} // namespace
} // namespace ChromeTest
