/*
 * Checks how a Bluetooth link is chosen, what the heartbeats and the prefix list look like, and
 * when the reconnect supervisor stops, all without a radio. Tables of cases feed device records to
 * ChooseLink and scripted clients to RunReconnectSupervisor. The supervisor gets at the client
 * only through the invoke callback, and its waits go to a clock that adds them up instead of
 * sleeping, so ten tries take no real time.
 */
#include "printing/bluetooth_link.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <atomic>
#include <thread>

namespace Ui::Platform {
namespace {

BluetoothDeviceRecord Device(QString name, QString address, bool classic, bool lowEnergy, QString uuid = {}) {
	auto result = BluetoothDeviceRecord();
	result.name = std::move(name);
	result.address = std::move(address);
	result.uuid = std::move(uuid);
	result.classic = classic;
	result.lowEnergy = lowEnergy;
	return result;
}

TEST(BluetoothLink, ChoosesTheLinkKind) {
	struct Case {
		const char *what;
		BluetoothDeviceRecord device;
		BluetoothConnectionMode requested;
		BluetoothConnectionMode mode;
		// True only where a device that does both is asked for in ModeAuto; naming a mode outright
		// switches the fallback off.
		bool fallback;
	};
	const Case cases[] = {
		{ "dual mode tries the serial port first", Device("K57A", "AA:01", true, true), ModeAuto, ModeClassicSpp, true },
		{ "LE only", Device("K57A", "", false, true), ModeAuto, ModeBle, false },
		{ "UUID counts as LE", Device("K57A", "", false, false, "{u}"), ModeAuto, ModeBle, false },
		{ "classic only", Device("K57A", "AA:01", true, false), ModeAuto, ModeClassicSpp, false },
		{ "nothing known, with address", Device("K57A", "AA:01", false, false), ModeAuto, ModeClassicSpp, false },
		{ "nothing known, no address", Device("K57A", "", false, false), ModeAuto, ModeBle, false },
		{ "asked for classic", Device("K57A", "AA:01", true, true), ModeClassicSpp, ModeClassicSpp, false },
		{ "asked for BLE", Device("K57A", "AA:01", true, false), ModeBle, ModeBle, false },
		{ "N7 always BLE", Device("N7-1", "AA:01", true, false), ModeClassicSpp, ModeBle, false },
		{ "n7 is not N7", Device("n7-1", "AA:01", true, false), ModeClassicSpp, ModeClassicSpp, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const auto choice = ChooseLink(c.device, c.requested);
		EXPECT_EQ(choice.mode, c.mode);
		EXPECT_EQ(choice.autoBleFallback, c.fallback);
	}
}

TEST(BluetoothLink, HeartbeatAndPrefixes) {
	EXPECT_TRUE(IsBleFamily("K54-01"));
	EXPECT_TRUE(IsBleFamily("K24"));
	EXPECT_FALSE(IsBleFamily("k54"));
	EXPECT_EQ(HeartbeatFrame(true).toHex(), "6605a000f5");
	EXPECT_EQ(HeartbeatFrame(false).toHex(), "660600100084");

	const auto builtIn = DefaultPrinterPrefixes();
	auto models = std::map<int, QString>{
		{ 1, "K57" }, { 2, "" }, { 3, "K37" }, { 4, "K57" }, { 5, "Z9" },
	};
	// The five entries hold three distinct names, K57, K37 and Z9, besides an empty one and a
	// repeat, and the built-in list comes back unchanged. With A1 added, the models' own names
	// win: in key order, without the empty one, and K57 only at its first place.
	EXPECT_EQ(SyncPrinterPrefixes(models, builtIn), builtIn);
	models.emplace(6, "A1");
	EXPECT_EQ(SyncPrinterPrefixes(models, builtIn), (std::vector<QString>{ "K57", "K37", "Z9", "A1" }));
}

// A client on a "GUI thread" of its own; the supervisor reaches it only
// through blocking hand-overs.
class Client final : public ReconnectClient {
public:
	int reconnectGeneration() const override {
		return generation;
	}
	bool isConnected() const override {
		return linked;
	}
	Attempt attemptState() const override {
		return Attempt::Failed;
	}
	void connectToDevice(const QString &name, BluetoothConnectionMode mode) override {
		attempts.push_back(QString("%1 %2").arg(name).arg(int(mode)));
		// The attempt is already in the list, so counting starts at one and a setting of 0 never
		// matches.
		if (int(attempts.size()) == connectOnAttempt) {
			linked = true;
		}
		if (int(attempts.size()) == disconnectOnAttempt) {
			// The supervisor was started for generation 1, so a 2 here makes it out of date.
			++generation;
		}
	}
	void setManualReconnecting(bool reconnecting) override {
		manual = reconnecting;
	}

	int generation = 1;
	bool linked = false;
	// Starts as true, so that a case can tell whether the supervisor cleared it or stopped without
	// touching it.
	bool manual = true;
	int connectOnAttempt = 0;
	int disconnectOnAttempt = 0;
	QStringList attempts;
};

class Clock final : public PrinterClock {
public:
	void sleep(int ms) override {
		slept += ms;
	}
	std::atomic<int> slept = 0;
};

TEST(BluetoothLink, ReconnectSupervisor) {
	struct Case {
		const char *what;
		int connectOnAttempt;
		int disconnectOnAttempt;
		int goneAfterCalls;
		int attempts;
		bool manual;
	};
	const Case cases[] = {
		{ "connects on the third try", 3, 0, 0, 3, false },
		{ "gives up after ten", 0, 0, 0, 10, false },
		{ "a newer disconnect stops it", 0, 2, 0, 2, true },
		{ "the client goes away", 0, 0, 4, 2, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		auto client = Client();
		client.connectOnAttempt = c.connectOnAttempt;
		client.disconnectOnAttempt = c.disconnectOnAttempt;
		auto clock = Clock();
		auto calls = 0;
		const auto invoke = [&](const std::function<void(ReconnectClient&)> &callback) {
			// Zero means the client stays. With 4, the fifth call returns false without running
			// the callback, by which time two attempts have been made.
			if (c.goneAfterCalls && ++calls > c.goneAfterCalls) {
				return false;
			}
			callback(client);
			return true;
		};
		auto thread = std::thread([&] {
			RunReconnectSupervisor(invoke, "K57A", ModeClassicSpp, 1, clock);
		});
		// The client's fields are plain, so they are read only after the thread has ended.
		thread.join();
		EXPECT_EQ(client.attempts.size(), c.attempts);
		EXPECT_EQ(client.attempts.front(), "K57A 1");
		EXPECT_EQ(client.manual, c.manual);
	}

	// Connected already when the first try is due: no attempt.
	auto client = Client();
	client.linked = true;
	auto clock = Clock();
	RunReconnectSupervisor([&](const std::function<void(ReconnectClient&)> &callback) {
		callback(client);
		return true;
	}, "K57A", ModeBle, 1, clock);
	EXPECT_TRUE(client.attempts.isEmpty());
	EXPECT_FALSE(client.manual);
	// The wait before the first try is served in full even though the link is up, and nothing is
	// waited for after it.
	EXPECT_EQ(clock.slept, 5000);
}

} // namespace
} // namespace Ui::Platform
