/*
 * Builds single entries of the printer popup from hand-made records and checks what they show:
 * name, buttons, firmware badge, search state and connecting state. The table and the pending-name
 * test read the result right after construction, while the badge and search tests also send
 * notices through the fixture's manager and pump events until the entry reacts. Requests raised by
 * an entry are collected through opEvent() for as long as that entry lives. The sizing and
 * picture-key rules are free functions and are tested without the fixture.
 */
#include "chrome_fixture.h"

#include "editor_bars/device_entry_rules.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/combination_button.h"

#include <QtWidgets/QPushButton>

#include <cstring>

namespace ChromeTest {
namespace {

using Ui::Platform::CopyText;
using Ui::Platform::PrinterBaseInfo;
using ToolBar::DeviceEntryKind;
using ToolBar::DeviceView;

// Expected sizes are scaled like the design sizes of the entries, so they follow the interface
// scale instead of being fixed pixels.
int S(int value) {
	return style::ConvertScale(value);
}

// The display argument lands in serialNumber, which the entry shows in place of deviceName when it
// is not empty. The defaults describe a printer connected over USB that Bluetooth has not found.
PrinterBaseInfo Printer(
		int type,
		const char *name,
		const char *display = "",
		bool bluetooth = false,
		bool usb = true,
		bool overUsb = true) {
	auto result = PrinterBaseInfo();
	result.type = type;
	CopyText(result.deviceName, name);
	CopyText(result.serialNumber, display);
	result.foundByBluetooth = bluetooth;
	result.presentOnUsb = usb;
	result.connectedOverUsb = overUsb;
	return result;
}

// Asks isHidden() and not isVisible(): the entries themselves are not shown in these tests, so
// isVisible() would be false for their children too. A null widget counts as not shown.
bool Shown(QWidget *widget) {
	return widget && !widget->isHidden();
}

class DeviceEntries : public PrinterFixture {
};

// What each description makes of an entry.
TEST_F(DeviceEntries, KindsButtonsAndVisibility) {
	// An empty switchText demands that no switch button exists at all, whereas connect and
	// settings only tell whether the button is shown; there a missing button and a hidden one
	// count the same.
	struct Case {
		const char *what;
		bool connected;
		PrinterBaseInfo info;
		bool otherPlaceholder;
		DeviceEntryKind kind;
		QString shownName;
		bool settings;
		bool connect;
		QString connectText;
		QString switchText;
		bool searchAgain;
	};
	// Three rules meet in these rows. A connected printer reachable both ways gets the switch
	// button in place of the plain one, offering the link not in use: overUsb true offers
	// Bluetooth, false offers USB; when it is merely available it keeps Connect. For placeholders
	// the name length decides about searching again: an empty name and "A" show the button, "AB"
	// does not, and otherPlaceholder hides it even for an empty name. Type 26 with an empty name
	// is the no-printer row and not a placeholder.
	const Case cases[] = {
		{ "connected over USB", true, Printer(3, "K7-A"), false,
			DeviceEntryKind::Printer, "K7-A", true, true, "Disconnect", "", false },
		{ "available", false, Printer(3, "K7-A"), false,
			DeviceEntryKind::Printer, "K7-A", false, true, "Connect", "", false },
		{ "display name first", true, Printer(3, "K7-A", "Desk"), false,
			DeviceEntryKind::Printer, "Desk", true, true, "Disconnect", "", false },
		{ "K54 by type", true, Printer(22, "K54-1"), false,
			DeviceEntryKind::Printer, "K54-1", false, true, "Disconnect", "", false },
		{ "K24 by name prefix", true, Printer(3, "K24-9"), false,
			DeviceEntryKind::Printer, "K24-9", false, true, "Disconnect", "", false },
		{ "K24 type", true, Printer(25, "Label"), false,
			DeviceEntryKind::Printer, "Label", false, true, "Disconnect", "", false },
		{ "YBN family", true, Printer(21, "Y1-00"), false,
			DeviceEntryKind::Printer, "Y1-00", false, true, "Disconnect", "", false },
		{ "no printer row", true, Printer(26, ""), false,
			DeviceEntryKind::NoPrinter, "No printer connected", false, false, "Disconnect", "", false },
		{ "both ways over USB", true, Printer(3, "K7-B", "", true, true, true), false,
			DeviceEntryKind::Printer, "K7-B", true, false, "Disconnect",
			"Switch to Bluetooth connection", false },
		{ "both ways over Bluetooth", true, Printer(3, "K7-B", "", true, true, false), false,
			DeviceEntryKind::Printer, "K7-B", true, false, "Disconnect",
			"Switch to USB connection", false },
		{ "available both ways: no switch", false, Printer(3, "K7-B", "", true, true, false), false,
			DeviceEntryKind::Printer, "K7-B", false, true, "Connect", "", false },
		{ "all zero", false, PrinterBaseInfo(), false,
			DeviceEntryKind::Placeholder, "", false, false, "", "", true },
		{ "one character", false, Printer(3, "A"), false,
			DeviceEntryKind::Placeholder, "A", false, false, "", "", true },
		{ "two characters", false, Printer(3, "AB"), false,
			DeviceEntryKind::Placeholder, "AB", false, false, "", "", false },
		{ "below connected printers", false, PrinterBaseInfo(), true,
			DeviceEntryKind::Placeholder, "", false, false, "", "", false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		auto entry = DeviceView::device_item(c.connected, c.info, c.otherPlaceholder, QString());
		EXPECT_EQ(entry.kind(), c.kind);
		EXPECT_EQ(entry.displayName(), c.shownName);
		EXPECT_EQ(Shown(entry.settingsButton()), c.settings);
		EXPECT_EQ(Shown(entry.connectButton()), c.connect);
		// The text is compared even for a hidden button, which is why the both-ways rows still
		// expect Disconnect.
		if (entry.connectButton()) {
			EXPECT_EQ(entry.connectButton()->text(), c.connectText);
		}
		if (c.switchText.isEmpty()) {
			EXPECT_EQ(entry.switchButton(), nullptr);
		} else {
			ASSERT_NE(entry.switchButton(), nullptr);
			EXPECT_EQ(entry.switchButton()->popup()->button()->text(), c.switchText);
		}
		EXPECT_EQ(Shown(entry.searchAgainButton()), c.searchAgain);
		EXPECT_FALSE(Shown(entry.driverButton()));
		if (c.kind == DeviceEntryKind::Placeholder) {
			// In design units, a placeholder standing alone is 256 high and one below connected
			// printers 152; the other two kinds take 60.
			EXPECT_EQ(entry.height(), S(c.otherPlaceholder ? 152 : 256));
			EXPECT_TRUE(entry.nameLabel()->isHidden());
		} else {
			EXPECT_EQ(entry.height(), S(60));
			EXPECT_EQ(entry.nameLabel()->textFormat(), Qt::PlainText);
		}
	}
}

TEST_F(DeviceEntries, SwitchButtonRequestsDisconnectOrSwitch) {
	// Each pair holds the number the switch button fires and the operation the request must carry:
	// 1 gives 0 and 2 gives 4. For 3 no request may come, written here as -1.
	for (const auto &[pressed, operation] : { std::pair{ 1, 0 }, std::pair{ 2, 4 }, std::pair{ 3, -1 } }) {
		auto entry = DeviceView::device_item(
			true,
			Printer(3, "K7-B", "", true, true, true),
			false,
			QString());
		auto requests = std::vector<int>();
		entry.opEvent() | rpl::start_with_next([&](const DeviceView::Request &request) {
			requests.push_back(std::get<0>(request));
			EXPECT_STREQ(std::get<1>(request).deviceName, "K7-B");
		}, entry.lifetime());
		// Fired directly instead of clicking through the popup. The request has to arrive
		// synchronously, since it is compared without pumping events.
		entry.switchButton()->clickedEvent.fire_copy(pressed);
		EXPECT_EQ(requests, (operation < 0) ? std::vector<int>() : std::vector<int>{ operation });
	}
}

// The badge has two sources: the record at construction and notices that arrive later. In the
// record the flag alone is not enough; with an empty newest version the badge stays hidden.
TEST_F(DeviceEntries, BadgeFromTheRecordAndFromFirmwareNotices) {
	auto record = Printer(3, "K7-A");
	record.firmwareUpdateAvailable = true;
	CopyText(record.newestFirmwareVersion, "2.1");
	EXPECT_TRUE(Shown(DeviceView::device_item(true, record, false, QString()).badge()));
	CopyText(record.newestFirmwareVersion, "");
	EXPECT_FALSE(Shown(DeviceView::device_item(true, record, false, QString()).badge()));

	auto connected = DeviceView::device_item(true, Printer(3, "K7-A"), false, QString());
	// Has the same name as the connected entry, so the check at the end shows that a notice
	// reaches only the connected one.
	auto available = DeviceView::device_item(false, Printer(3, "K7-A"), false, QString());
	manager->firmwareInfoReceived("K7-B", "9.9", "https://host/f.bin", 7);
	// The absence of a reaction cannot be waited for, so events run for a short while before the
	// check.
	Spin(5);
	EXPECT_FALSE(Shown(connected.badge()));
	EXPECT_FALSE(connected.description().firmwareUpdateAvailable);

	// A version longer than its field is cut, never overrun.
	const auto longVersion = std::string(40, '7');
	manager->firmwareInfoReceived("K7-A", longVersion, "https://host/f.bin", 0x1203);
	ASSERT_TRUE(WaitFor([&] { return Shown(connected.badge()); }));
	const auto &info = connected.description();
	// The 40 characters fill the field except for its last byte, which holds the terminating zero.
	EXPECT_EQ(std::strlen(info.newestFirmwareVersion), sizeof(info.newestFirmwareVersion) - 1);
	EXPECT_STREQ(info.firmwareUrl, "https://host/f.bin");
	EXPECT_TRUE(info.firmwareUpdateAvailable);
	// Equals the low byte of the 0x1203 passed with the notice.
	EXPECT_EQ(info.machineType, 0x03);
	EXPECT_FALSE(Shown(available.badge()));

	// A notice without a version shows the badge and marks nothing.
	auto other = DeviceView::device_item(true, Printer(3, "K7-C"), false, QString());
	manager->firmwareInfoReceived("K7-C", "", "", 1);
	ASSERT_TRUE(WaitFor([&] { return Shown(other.badge()); }));
	EXPECT_FALSE(other.description().firmwareUpdateAvailable);
}

TEST_F(DeviceEntries, PlaceholderStatesAndTheEndOfASearch) {
	auto below = DeviceView::device_item(false, PrinterBaseInfo(), true, QString());
	below.viewGif(2);
	// The two zero-width spaces belong to the text, though they cannot be seen on screen. A
	// placeholder standing alone uses another wording, checked further down.
	EXPECT_EQ(below.messageLabel()->text(), QString::fromUtf8("\u200B\u200BNo other devices found"));
	EXPECT_TRUE(below.animationLabel()->isHidden());
	EXPECT_FALSE(below.placeholderPicture()->isHidden());

	auto alone = DeviceView::device_item(false, PrinterBaseInfo(), false, QString());
	auto requests = std::vector<int>();
	alone.opEvent() | rpl::start_with_next([&](const DeviceView::Request &request) {
		requests.push_back(std::get<0>(request));
	}, alone.lifetime());
	// Enters the searching state: the movie runs, while the picture and the search button are
	// hidden until the search ends.
	alone.viewGif(3);
	EXPECT_EQ(alone.messageLabel()->text(), "Searching...");
	EXPECT_TRUE(alone.movieRunning());
	EXPECT_TRUE(alone.searchAgainButton()->isHidden());
	EXPECT_TRUE(alone.placeholderPicture()->isHidden());

	// Other Bluetooth notices change nothing; the end of the discovery
	// ends the search shortly after.
	manager->bluetoothError(5, "radio off");
	manager->deviceDiscovered("K7-X");
	Spin(30);
	EXPECT_TRUE(alone.movieRunning());
	manager->discoveryFinished();
	ASSERT_TRUE(WaitFor([&] { return !alone.movieRunning(); }));
	EXPECT_EQ(alone.messageLabel()->text(), "No Devices Found");
	EXPECT_FALSE(alone.placeholderPicture()->isHidden());
	EXPECT_TRUE(alone.animationLabel()->isHidden());
	EXPECT_TRUE(alone.searchAgainButton()->isEnabled());
	// The whole search, from start to end, raises this one request and no other.
	EXPECT_EQ(requests, std::vector<int>{ DeviceView::kShowSearching });
}

TEST_F(DeviceEntries, ConnectingStateFromThePendingName) {
	auto info = Printer(3, "K7-B", "Shown");
	// The pending name may be the device name or the displayed one. Either puts the entry into the
	// connecting state, with a disabled button, no text and a running movie, while the unrelated
	// "K7-C" leaves it alone.
	for (const auto &name : { QString("K7-B"), QString("Shown") }) {
		auto entry = DeviceView::device_item(false, info, false, name);
		EXPECT_FALSE(entry.connectButton()->isEnabled());
		EXPECT_TRUE(entry.connectButton()->text().isEmpty());
		EXPECT_TRUE(entry.movieRunning());
	}
	auto other = DeviceView::device_item(false, info, false, "K7-C");
	EXPECT_TRUE(other.connectButton()->isEnabled());
	EXPECT_EQ(other.connectButton()->text(), "Connect");
}

TEST(DeviceEntryRules, ButtonWidthsAndPictureSizes) {
	// The width is the text plus 8, but at least 48: 30 would give 38 and is raised to 48, 40
	// gives exactly 48, and 60 gives 68.
	EXPECT_EQ(ToolBar::EntryButtonWidth(S(30)), S(48));
	EXPECT_EQ(ToolBar::EntryButtonWidth(S(40)), S(48));
	EXPECT_EQ(ToolBar::EntryButtonWidth(S(60)), S(60) + S(8));

	const auto label = QSize(S(16), S(16));
	// The last argument acts as a whole factor, so 1.6 doubles the label's size and 2.6 triples
	// it.
	EXPECT_EQ(ToolBar::EntryPictureTarget(label, QSize(64, 64), 1.0), label);
	EXPECT_EQ(ToolBar::EntryPictureTarget(label, QSize(64, 64), 1.6), label * 2);
	EXPECT_EQ(ToolBar::EntryPictureTarget(label, QSize(64, 64), 2.6), label * 3);
	// Proportions are kept: at 100 by 50 the width is the limit, so the height becomes 50 * 44 /
	// 100 = 22.
	EXPECT_EQ(
		ToolBar::EntryPictureTarget(QSize(44, 44), QSize(100, 50), 1.0),
		QSize(44, 22));
	// An invalid picture size gives an invalid target, not the label's size.
	EXPECT_EQ(ToolBar::EntryPictureTarget(label, QSize(), 1.0), QSize());

	// Type 21 puts YBN before the name, while type 3 uses the name as it is.
	EXPECT_EQ(ToolBar::EntryPictureKey(Printer(21, "Y1"), "Y1"), "YBNY1");
	EXPECT_EQ(ToolBar::EntryPictureKey(Printer(3, "K7"), "K7"), "K7");
}

} // namespace
} // namespace ChromeTest
