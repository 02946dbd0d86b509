#include "device_fixture.h"
#include "dialogs/device_details.h"
#include "dialogs/firmware_update_dialog.h"
#include "ui/widgets/toast.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <cstring>

namespace test::dialogs {
namespace {

using Dialog::DeviceDetails;

// Bytes 16-19 of the status reply: remaining and total.
QByteArray Counts(int remaining, int total) {
	// Two 16-bit numbers, low byte first: 1200 is 0x04B0 and goes in as B0 04, 1500 is 0x05DC and
	// goes in as DC 05.
	auto result = QByteArray(4, '\0');
	result[0] = char(remaining & 0xFF);
	result[1] = char(remaining >> 8);
	result[2] = char(total & 0xFF);
	result[3] = char(total >> 8);
	return result;
}

// Gives the first visible toast's text, so hide older toasts before an action whose toast matters.
// With none visible the result equals an empty string.
QString ShownToast() {
	for (const auto widget : QApplication::allWidgets()) {
		const auto toast = qobject_cast<Ui::Toast*>(widget);
		if (toast && toast->isVisible()) {
			return toast->text();
		}
	}
	return QString();
}

// A widget of the main window that counts the presses it gets.
class PressTarget final : public QWidget {
public:
	using QWidget::QWidget;

	int presses = 0;

protected:
	void mousePressEvent(QMouseEvent *e) override {
		++presses;
		QWidget::mousePressEvent(e);
	}
};

class Details : public DeviceTest {
public:
	void SetUp() override {
		DeviceTest::SetUp();
		view = new PressTarget(window.get());
		// The size equals that of the plainest card, 385 by 223.
		view->setGeometry(400, 40, 385, 223);
		view->show();
	}
	void TearDown() override {
		// Details that closed themselves have already turned the pointer null; others go before
		// the base class tears down the rest.
		if (details) {
			delete details.data();
		}
		DeviceTest::TearDown();
	}

	// Connects a printer that reports this status and these versions.
	Simulator &printer(
			const char *serial,
			std::function<void(Simulator&)> script = nullptr) {
		// The script runs before the connection is made, so the first replies already carry its
		// bytes.
		auto &result = simulator();
		if (script) {
			script(result);
		}
		EXPECT_TRUE(connect(serial, result));
		// A status reply with the script's bytes has arrived.
		const auto from = result.statusQueries();
		EXPECT_TRUE(WaitLong([&] { return result.statusQueries() > from; }));
		return result;
	}

	// Writes to the connected printer's record, so it needs a connection; the banner then shows
	// this version.
	void updateAvailable() {
		connection().updateConnectedPrinter([](Ui::Platform::PrinterBaseInfo &info) {
			Ui::Platform::CopyText(info.newestFirmwareVersion, "V3.1.0");
			Ui::Platform::CopyText(info.firmwareUrl, "https://files.example/fw.bin");
			info.firmwareUpdateAvailable = true;
		});
	}

	// As the printer list opens the details.
	void open() {
		// Refused while the print thread polls the printer: the details
		// open once a query has gone through.
		while (!connection().getSpecialParms(nullptr)) {
			QThread::msleep(5);
		}
		// The details delete themselves on closing, hence the guarded pointer.
		details = new DeviceDetails(false, window.get());
		details->viewDetails(view);
		view->hide();
		Flush();
	}

	PressTarget *view = nullptr;
	QPointer<DeviceDetails> details;
};

TEST_F(Details, CardPerModel) {
	struct Case {
		const char *what;
		const char *serial;
		QByteArray counts;
		int error;
		bool update;
		int labelHeight;
		bool settings;
		int height;
	};
	// Heights add up from 223: 57 for the update banner, 78 for the label panel or 92 when it
	// warns, 162 for the settings. The K28 row has all three: 223 + 57 + 78 + 162 = 520. A printer
	// error hides the label panel but not the settings.
	const Case cases[] = {
		{ "VT24", "VT24-1", Counts(5, 10), 0, false, 0, false, 223 },
		{ "VT24 with update", "VT24-1", Counts(5, 10), 0, true, 0, false, 280 },
		{ "K57 labels", "K57-1", Counts(57, 200), 0, false, 78, false, 223 + 78 },
		{ "K57 out of labels", "K57-1", Counts(0, 200), 0, false, 92, false, 223 + 92 },
		{ "K57 printer error", "K57-1", Counts(57, 200), 3, false, 0, false, 223 },
		{ "K28 labels and update", "K28-1", Counts(57, 200), 0, true, 78, true, 280 + 78 + 162 },
		{ "K59 printer error", "K59-1", Counts(57, 200), 4, false, 0, true, 223 + 162 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// The test framework has already called SetUp once, so each row first tears down and then
		// starts with a fresh window and connection. The last row is left to the framework's own
		// TearDown.
		TearDown();
		SetUp();
		printer(c.serial, [&](Simulator &s) {
			s.setLabelName("50x30");
			s.setStatusBytes(16, c.counts);
			s.setErrorCode(c.error);
		});
		if (c.update) {
			updateAvailable();
		}
		open();
		const auto card = details->card();
		EXPECT_EQ(card->size(), QSize(385, c.height));
		// The window is 10 pixels larger than the card on each side.
		EXPECT_EQ(details->size(), QSize(405, c.height + 20));
		// The banner is not part of the extra height, since it sits below the version rows. In the
		// K28 row extra is 78 + 162 = 240, which puts the firmware value at 362 and the hardware
		// value at 400.
		const auto extra = c.labelHeight + (c.settings ? 162 : 0);
		EXPECT_EQ(card->extraHeight(), extra);
		EXPECT_EQ(card->labelPanel()->isVisible(), c.labelHeight > 0);
		EXPECT_EQ(card->labelPanel()->isVisible() ? card->labelPanel()->height() : 0, c.labelHeight);
		EXPECT_EQ(card->settingsPanel() != nullptr, c.settings);
		if (c.settings) {
			EXPECT_EQ(card->settingsPanel()->pos().y(), 118 + c.labelHeight);
		}
		EXPECT_EQ(card->firmwareValue().y(), 122 + extra);
		EXPECT_EQ(card->hardwareValue().y(), 160 + extra);
		EXPECT_EQ(card->banner() != nullptr, c.update);
		EXPECT_EQ(card->showsUpdateDot(), c.update);
		if (c.update) {
			// Anchored to the card's bottom with 7 pixels left: at height 280 it starts at 216 and
			// ends at 273. Across, 16 + 353 + 16 fills the 385.
			EXPECT_EQ(card->banner()->geometry(), QRect(16, c.height - 57 - 7, 353, 57));
			EXPECT_EQ(card->banner()->version().text(), "V3.1.0");
		}
		EXPECT_TRUE(DeviceDetails::isView);
	}
}

TEST_F(Details, NameVersionsAndPower) {
	struct Case {
		QByteArray serial;
		bool power;
		QString name;
	};
	// With an empty serial in the version reply the card shows the name the printer connected
	// under.
	const Case cases[] = {
		{ "", false, "K57-1" },
		{ "SN0042", true, "SN0042" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.serial.constData());
		TearDown();
		SetUp();
		printer("K57-1", [&](Simulator &s) {
			s.setVersions("H1.2", "F3.4", c.serial);
			// Only the top bit of byte 5 counts: 0x7F sets all the others and still shows no power
			// icon.
			s.setStatusBytes(5, QByteArray(1, char(c.power ? 0x80 : 0x7F)));
		});
		open();
		const auto card = details->card();
		EXPECT_EQ(card->nameLabel().text(), c.name);
		EXPECT_EQ(card->firmwareValue().text(), "F3.4");
		EXPECT_EQ(card->hardwareValue().text(), "H1.2");
		EXPECT_EQ(card->powerIcon().isVisible(), c.power);
		EXPECT_EQ(card->separator().isVisible(), c.power);
		EXPECT_FALSE(card->picture().pixmap(Qt::ReturnByValue).isNull());
	}
}

TEST(LabelStock, StatusBytesAndBar) {
	struct Case {
		const char *what;
		int error;
		int remaining;
		int total;
		QByteArray name;
		QString readName;
		int percent;
		QColor colour;
	};
	const auto teal = QColor("#1FABA5");
	const auto orange = QColor("#F59A00");
	const auto red = QColor("#D43030");
	const auto grey = QColor("#EBEBEB");
	// 37 characters from byte 20 on fill bytes 20 to 56; the XYZ appended in the table lands
	// behind them and must not be read.
	const auto full = QByteArray(37, 'N');
	// Percentages are cut, not rounded: 57 of 200 is 28.5 and gives 28, 1 of 200 gives 0. Teal
	// starts at 60, orange at 20, red at 1, and 0 is grey. A total of 0 also gives 0 percent.
	const Case cases[] = {
		{ "57 of 200", 0, 57, 200, "50x30", "50x30", 28, orange },
		{ "empty roll", 0, 0, 200, "50x30", "50x30", 0, grey },
		{ "no total", 0, 30, 0, "50x30", "50x30", 0, grey },
		{ "long roll", 0, 1200, 1500, "R", "R", 80, teal },
		{ "60 %", 0, 60, 100, "A", "A", 60, teal },
		{ "59 %", 0, 59, 100, "A", "A", 59, orange },
		{ "20 %", 0, 20, 100, "A", "A", 20, orange },
		{ "19 %", 0, 19, 100, "A", "A", 19, red },
		{ "1 %", 0, 1, 100, "A", "A", 1, red },
		{ "under 1 %", 0, 1, 200, "A", "A", 0, grey },
		{ "padded name", 0, 1, 1, "  60x40 ", "60x40", 100, teal },
		{ "no name", 0, 1, 1, "", "", 100, teal },
		{ "name to byte 56", 0, 1, 1, full + "XYZ", QString(full), 100, teal },
		{ "error bits", 0x45, 1, 1, "A", "A", 100, teal },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// The zeroed buffer ends a short name and makes the missing one read as empty.
		uchar reply[128] = {};
		reply[4] = uchar(c.error);
		std::memcpy(reply + 16, Counts(c.remaining, c.total).constData(), 4);
		// Capped at the 108 bytes left behind the name's offset.
		std::memcpy(reply + 20, c.name.constData(), std::min(int(c.name.size()), 128 - 20));
		const auto stock = Dialog::ReadLabelStock(reply);
		// The two top bits are dropped: 0x45 becomes 0x05.
		EXPECT_EQ(stock.errorBits, c.error & 0x3F);
		EXPECT_EQ(stock.remaining, c.remaining);
		EXPECT_EQ(stock.total, c.total);
		EXPECT_EQ(stock.name, c.readName);
		const auto bar = Dialog::FillBarFor(stock.remaining, stock.total);
		EXPECT_EQ(bar.percent, c.percent);
		EXPECT_EQ(bar.colour, c.colour);
	}
}

TEST_F(Details, LabelPanel) {
	struct Case {
		const char *what;
		QByteArray name;
		QByteArray counts;
		QString shownName;
		QString count;
		QString caption;
		bool warning;
		QColor colour;
	};
	// Without a label name the counts from the printer are not shown: 57 of 200 turns into 0/0
	// with a warning and a grey bar.
	const Case cases[] = {
		{ "57 of 200", "50x30", Counts(57, 200), "50x30", "57/200", "Remaining (pcs)", false, QColor("#F59A00") },
		{ "empty roll", "50x30", Counts(0, 200), "50x30", "0/200", "Remaining (pcs)", true, QColor("#EBEBEB") },
		{ "long roll", "R40", Counts(1200, 1500), "R40", "1200/1500", "Remaining (mm)", false, QColor("#1FABA5") },
		{ "no name", "", Counts(57, 200), "unkonw", "0/0", "Remaining (pcs)", true, QColor("#EBEBEB") },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		TearDown();
		SetUp();
		printer("K57-1", [&](Simulator &s) {
			s.setLabelName(c.name);
			s.setStatusBytes(16, c.counts);
		});
		open();
		const auto panel = details->card()->labelPanel();
		EXPECT_EQ(panel->labelName().text(), c.shownName);
		EXPECT_EQ(panel->count().text(), c.count);
		EXPECT_EQ(panel->remainingCaption().text(), c.caption);
		EXPECT_EQ(panel->warningText().isVisible(), c.warning);
		// The warning line takes 14 pixels more, the same 78 and 92 the card's height is built
		// from.
		EXPECT_EQ(panel->height(), c.warning ? 92 : 78);
		EXPECT_EQ(panel->barColour(), c.colour);
		EXPECT_FALSE(panel->isK59());
	}
}

TEST_F(Details, K28LabelPanelFollowsTheStatus) {
	auto &sim = printer("K28-1", [](Simulator &s) {
		s.setLabelName("50x30");
		s.setStatusBytes(16, Counts(57, 200));
	});
	open();
	const auto panel = details->card()->labelPanel();
	// True for this K28 as well, so it does not tell the two models apart.
	EXPECT_TRUE(panel->isK59());
	EXPECT_EQ(panel->count().text(), "57/200");
	// Only the texts follow; the bar keeps its first look.
	sim.setStatusBytes(16, Counts(56, 200));
	ASSERT_TRUE(WaitLong([&] { return panel->count().text() == "56/200"; }));
	EXPECT_EQ(panel->barColour(), QColor("#F59A00"));
	EXPECT_EQ(panel->fillBar()->value(), 28);
}

TEST_F(Details, SettingsFrames) {
	auto &sim = printer("K28-1", [](Simulator &s) {
		// Sound off (1), auto power-off 20 minutes.
		s.setSpecialReply(QByteArray::fromHex("010101020114"));
	});
	open();
	const auto panel = details->card()->settingsPanel();
	ASSERT_NE(panel, nullptr);
	// Keeps just the frames with 0x14 or 0x16 in byte 3, so that the polling does not disturb the
	// counts. The size check comes first because a shorter frame has no such byte.
	const auto commands = [&] {
		auto result = QStringList();
		for (const auto &frame : sim.frames()) {
			if (frame.size() > 3 && (frame[3] == 0x14 || frame[3] == 0x16)) {
				result.push_back(QString::fromLatin1(frame.toHex(' ').toUpper()));
			}
		}
		return result;
	};
	EXPECT_FALSE(panel->soundSwitch()->checked());
	// The reply's last byte, 0x14, is 20 minutes, which is index 1.
	EXPECT_EQ(panel->powerOffChoice()->currentIndex(), 1);
	// Filling the controls from the reply must not send anything back.
	EXPECT_TRUE(commands().isEmpty());

	struct Case {
		const char *what;
		std::function<void()> act;
		QString frame;
		QString toast;
	};
	// Setting the current index again emits no signal. The blocked step to another entry makes the
	// second call a real change: for 2 it goes silently to 0, then to 2 with the signal.
	const auto choose = [&](int index) {
		const auto choice = panel->powerOffChoice();
		{
			// A refused choice stays chosen: choose it anew.
			const auto blocker = QSignalBlocker(choice);
			choice->setCurrentIndex(index ? 0 : 1);
		}
		choice->setCurrentIndex(index);
	};
	// The last byte brings the sum of a frame to a multiple of 256: 66 08 00 14 02 01 1E add up to
	// 0xA3, and 0xA3 + 0x5D = 0x100. The order of the rows matters, as each click toggles the
	// switch: it starts off, so on comes first.
	const Case cases[] = {
		{ "30 min", [&] { choose(2); },
			"66 08 00 14 02 01 1E 5D", "Operation Succeeded" },
		{ "sound on", [&] { Click(panel->soundSwitch()); },
			"66 08 00 14 01 01 00 7C", "Sound on" },
		{ "sound off", [&] { Click(panel->soundSwitch()); },
			"66 08 00 14 01 01 01 7B", "Sound off" },
		{ "calibration", [&] { Click(panel->calibrationButton()); },
			"66 08 00 16 01 01 14 66", "Operation Succeeded" },
		{ "self-test", [&] { Click(panel->selfTestButton()); },
			"66 08 00 16 02 01 FF 7A", QString() },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Toasts of earlier rows would otherwise be found by ShownToast, and the self-test row
		// expects none.
		for (const auto widget : QApplication::allWidgets()) {
			if (const auto toast = qobject_cast<Ui::Toast*>(widget)) {
				toast->hide();
			}
		}
		// The loop below ends as soon as one more command shows up; after 100 refused tries the
		// size check fails.
		const auto before = commands().size();
		// While the print thread polls the printer a command is refused
		// without being sent; the user would try again.
		for (auto i = 0; i != 100 && commands().size() == before; ++i) {
			// The command goes off the GUI thread; the click returns at once.
			c.act();
			EXPECT_TRUE(panel->sending());
			ASSERT_TRUE(WaitUntil([&] { return !panel->sending(); }));
			Flush();
		}
		const auto sent = commands();
		// One accepted action sends exactly one frame.
		ASSERT_EQ(sent.size(), before + 1);
		EXPECT_EQ(sent.back(), c.frame);
		EXPECT_EQ(ShownToast(), c.toast);
	}
	// The accepted power-off time is the connection's too.
	EXPECT_EQ(connection().connectedPrinter().autoPowerOffTime, 30);
	EXPECT_EQ(panel->record().autoPowerOffTime, 30);
}

TEST_F(Details, RefusedSettingsLeaveThePrinterAsItWas) {
	auto &sim = printer("K59-1", [](Simulator &s) {
		s.setSpecialReply(QByteArray::fromHex("010100020114"));
		// With this result the simulator receives the command but reports a failure, unlike a
		// refusal on this side, which sends nothing.
		s.setSpecialResult(0);
	});
	open();
	const auto panel = details->card()->settingsPanel();
	ASSERT_NE(panel, nullptr);
	// The sound byte is inverted: 0 in the reply means on, 1 means off.
	EXPECT_TRUE(panel->soundSwitch()->checked());
	// Counts the setting commands that reached the printer, which tells a failed command from one
	// never sent.
	const auto writes = [&] {
		auto result = 0;
		for (const auto &frame : sim.frames()) {
			result += (frame.size() > 3 && frame[3] == 0x14) ? 1 : 0;
		}
		return result;
	};
	// A command refused while the print thread polls is not sent at all:
	// try until one reaches the printer.
	for (auto i = 0; i != 100 && !writes(); ++i) {
		Click(panel->soundSwitch());
		ASSERT_TRUE(WaitUntil([&] { return !panel->sending(); }));
		Flush();
		// Back on, without a second command.
		EXPECT_TRUE(panel->soundSwitch()->checked());
		EXPECT_EQ(ShownToast(), "Operation Faile");
	}
	// Putting the switch back must not itself send a command, or this would be 2.
	EXPECT_EQ(writes(), 1);

	for (auto i = 0; i != 100 && writes() == 1; ++i) {
		{
			// The choice keeps a failed entry, so it is put back to index 1 silently before each
			// try; otherwise choosing 0 again would emit nothing.
			const auto blocker = QSignalBlocker(panel->powerOffChoice());
			panel->powerOffChoice()->setCurrentIndex(1);
		}
		panel->powerOffChoice()->setCurrentIndex(0);
		ASSERT_TRUE(WaitUntil([&] { return !panel->sending(); }));
		Flush();
	}
	EXPECT_EQ(writes(), 2);
	EXPECT_EQ(ShownToast(), "Operation Faile");
	// Unlike the switch, the choice is not put back after a failure; only the connection's record
	// keeps the 20 minutes.
	EXPECT_EQ(panel->powerOffChoice()->currentIndex(), 0);
	EXPECT_EQ(connection().connectedPrinter().autoPowerOffTime, 20);
}

TEST_F(Details, Closing) {
	printer("K57-1");
	open();
	// The 10 pixel border lies outside the list's area, so the card itself covers the view
	// exactly.
	EXPECT_EQ(details->pos(), view->mapToGlobal(QPoint()) - QPoint(10, 10));
	EXPECT_FALSE(view->isVisible());

	// The close button: the list shows at once, the details go 200 ms later.
	Click(details->card()->closeButton());
	EXPECT_TRUE(view->isVisible());
	EXPECT_FALSE(DeviceDetails::isView);
	// The details are still there during the delay. A second click starts a second wait, and the
	// details must still go without trouble.
	Click(details->card()->closeButton());
	EXPECT_EQ(waits->count(200), 2);
	ASSERT_TRUE(WaitLong([&] { return !details; }));

	// A press outside closes them and reaches nothing else.
	view->hide();
	open();
	view->presses = 0;
	const auto target = new PressTarget(window.get());
	target->setGeometry(10, 10, 50, 50);
	target->show();
	Click(target);
	// The press that closes the details is swallowed before the widget under it gets it.
	EXPECT_EQ(target->presses, 0);
	EXPECT_TRUE(view->isVisible());
	ASSERT_TRUE(WaitLong([&] { return !details; }));
	EXPECT_FALSE(DeviceDetails::isView);

	// A press inside goes on, also on a window of the details' own.
	view->hide();
	open();
	Click(details->card()->labelPanel());
	// Its parent is the details, though it lies 20 pixels beyond their corner, so a test by
	// geometry alone would take the press for one outside.
	const auto popup = new QWidget(details, Qt::Tool | Qt::FramelessWindowHint);
	popup->setGeometry(QRect(details->geometry().bottomRight() + QPoint(20, 20), QSize(40, 40)));
	popup->show();
	Click(popup);
	Flush();
	EXPECT_TRUE(details);

	// The window moves: the details stay over the list.
	window->move(window->pos() + QPoint(30, 20));
	Flush();
	EXPECT_EQ(details->pos(), view->mapToGlobal(QPoint()) - QPoint(10, 10));

	// A USB printer leaves.
	unplug();
	ASSERT_TRUE(WaitLong([&] { return !details; }));
	EXPECT_TRUE(view->isVisible());
}

TEST_F(Details, UpdateNowOpensTheFirmwareDialogOnce) {
	printer("K57-1");
	updateAvailable();
	open();
	const auto button = details->card()->banner()->updateButton();
	button->click();
	// No events run between the two clicks, so the second one comes before the details are gone
	// and must not open another dialog.
	button->click();
	Flush();
	EXPECT_FALSE(details);
	// The list stays hidden here, unlike after the close button, because the firmware dialog takes
	// over.
	EXPECT_FALSE(view->isVisible());
	const auto firmware = dynamic_cast<Dialog::FirmwareUpdateDialog*>(topBody());
	ASSERT_NE(firmware, nullptr);
	EXPECT_EQ(layers().size(), 1u);
	// Closes the firmware dialog before the fixture is torn down.
	Dialog::hideDialog();
	Flush();
}

} // namespace
} // namespace test::dialogs
