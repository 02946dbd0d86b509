/*
 * Runs the pairing agent and the link preparation against a fake BlueZ on a message bus of the
 * test's own, so the system's Bluetooth service is not involved. Three connections play the parts:
 * the agent's side, the peer that owns BlueZ's name, and a stranger without it. The preparation's
 * calls are asynchronous, so most tests start them through step(), which checks that the call
 * returned at once and then runs the event loop until the continuation comes. The fake records the
 * calls it receives, and the tests compare those lists and the device's final state.
 */
#include "printing/bluez_pairing_agent.h"
#include "printing/bluez_preparation.h"
#include "support/fake_bluez.h"
#include "support/core_application.h"
#include "support/nested_loop_guard.h"
#include "support/slowness.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>

#include <atomic>
#include <chrono>
#include <thread>

namespace Ui::Platform {
namespace {

// A private message bus for the test, with BlueZ's name on one peer.
class PrivateBus : public ::testing::Test {
protected:
	// The order matters: the daemon prints its address once it listens, the connections need that
	// address, and the name can be claimed only on a live connection.
	void SetUp() override {
		Testing::EnsureCoreApplication();
		ASSERT_TRUE(dir.isValid());
		// Without forking, the daemon stays the child of this QProcess and kill() reaches it. Its
		// address goes to standard output, where readLine() picks it up.
		daemon.start("dbus-daemon", {
			"--session",
			"--nofork",
			"--print-address=1",
			"--address=unix:path=" + dir.filePath("bus"),
		});
		ASSERT_TRUE(daemon.waitForStarted(-1));
		ASSERT_TRUE(daemon.waitForReadyRead(-1));
		address = QString::fromUtf8(daemon.readLine()).trimmed();
		agentBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "agent"));
		bluezBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "bluez"));
		otherBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "other"));
		ASSERT_TRUE(agentBus->isConnected());
		// Owning this name is all that sets bluezBus apart from otherBus, and the agent has to
		// tell the two apart by it.
		ASSERT_TRUE(bluezBus->interface()->registerService("org.bluez").isValid());
	}
	// Qt closes a named connection only when no QDBusConnection object refers to it any more, so
	// the handles go first. The names must be free again because the next SetUp() connects under
	// the same ones.
	void TearDown() override {
		agentBus = nullptr;
		bluezBus = nullptr;
		otherBus = nullptr;
		QDBusConnection::disconnectFromBus("agent");
		QDBusConnection::disconnectFromBus("bluez");
		QDBusConnection::disconnectFromBus("other");
		daemon.kill();
		daemon.waitForFinished(-1);
	}
	// Sends one agent method from the given peer and returns the reply or the error. It runs the
	// event loop while waiting, because the agent lives on this same thread and could not answer a
	// blocking call.
	QDBusMessage call(
			QDBusConnection &from,
			const QString &method,
			const QVariantList &arguments) {
		auto message = QDBusMessage::createMethodCall(
			agentBus->baseService(),
			kBluezAgentPath,
			"org.bluez.Agent1",
			method);
		message.setArguments(arguments);
		// The timeout also ends the loop below: an unanswered call finishes with an error reply.
		auto pending = from.asyncCall(message, test::Scaled(5000));
		while (!pending.isFinished()) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		}
		return pending.reply();
	}

	// Starts the preparation's step, which must return without running
	// the event loop, then runs the loop until its continuation came.
	template <typename Start>
	void step(Start start) {
		// Shared, because copies of the continuation may outlive this function's frame.
		auto done = std::make_shared<bool>(false);
		{
			// The guard has a scope of its own, so that it is gone before the loop below runs
			// events on purpose.
			auto guard = test::NestedLoopGuard();
			start([=] { *done = true; });
			EXPECT_EQ(guard.passes(), 0);
		}
		while (!*done) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		}
	}

	// Holds the bus socket, which gives each test an address of its own.
	QTemporaryDir dir;
	QProcess daemon;
	QString address;
	std::unique_ptr<QDBusConnection> agentBus;
	std::unique_ptr<QDBusConnection> bluezBus;
	std::unique_ptr<QDBusConnection> otherBus;
};

TEST_F(PrivateBus, AgentAnswersBluezOnlyForTheTarget) {
	const auto target = BluezDevicePath(0, "AA:BB:CC:DD:EE:01");
	EXPECT_EQ(target, "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_01");
	auto secrets = PairingSecrets();
	// Target and secrets are asked for through callbacks, so the change of the secrets further
	// down reaches this same agent without a new export.
	auto agent = LinuxBluezPairingAgent(
		nullptr,
		[&] { return target; },
		[&] { return secrets; });
	ASSERT_TRUE(agent.exportOn(*agentBus));

	const auto other = QVariant::fromValue(QDBusObjectPath(BluezDevicePath(0, "AA:BB:CC:DD:EE:02")));
	const auto mine = QVariant::fromValue(QDBusObjectPath(target));
	struct Case {
		const char *what;
		QDBusConnection *from;
		QString method;
		QVariantList arguments;
		bool accepted;
	};
	// The type of each QVariant decides the D-Bus signature: the passkey has to be unsigned, since
	// an int would be sent as a different type and miss the method.
	const Case cases[] = {
		{ "pin for the target", bluezBus.get(), "RequestPinCode", { mine }, true },
		{ "passkey for the target", bluezBus.get(), "RequestPasskey", { mine }, true },
		{ "confirmation for the target", bluezBus.get(), "RequestConfirmation", { mine, 123456u }, true },
		{ "authorization for the target", bluezBus.get(), "RequestAuthorization", { mine }, true },
		{ "service for the target", bluezBus.get(), "AuthorizeService", { mine, QString("0000-1101") }, true },
		{ "pin for another device", bluezBus.get(), "RequestPinCode", { other }, false },
		{ "confirmation for another device", bluezBus.get(), "RequestConfirmation", { other, 1u }, false },
		{ "service for another device", bluezBus.get(), "AuthorizeService", { other, QString("x") }, false },
		{ "pin asked by another peer", otherBus.get(), "RequestPinCode", { mine }, false },
		{ "confirmation by another peer", otherBus.get(), "RequestConfirmation", { mine, 1u }, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const auto reply = call(*c.from, c.method, c.arguments);
		if (c.accepted) {
			EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
		} else {
			EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
			EXPECT_EQ(reply.errorName(), "org.bluez.Error.Rejected");
		}
	}
	// The default PIN is text and the default passkey a number. The difference shows with 0042
	// below, which must keep its leading zeros.
	EXPECT_EQ(call(*bluezBus, "RequestPinCode", { mine }).arguments().value(0).toString(), "7391");
	EXPECT_EQ(call(*bluezBus, "RequestPasskey", { mine }).arguments().value(0).toUInt(), 7391u);

	// The secrets are settings.
	secrets.pin = "0042";
	secrets.passkey = 424242;
	EXPECT_EQ(call(*bluezBus, "RequestPinCode", { mine }).arguments().value(0).toString(), "0042");
	EXPECT_EQ(call(*bluezBus, "RequestPasskey", { mine }).arguments().value(0).toUInt(), 424242u);
}

TEST_F(PrivateBus, NothingIsAcceptedWithoutATarget) {
	// An empty target matches no device at all; it does not mean that every device is welcome.
	auto agent = LinuxBluezPairingAgent(nullptr, [] { return QString(); }, nullptr);
	ASSERT_TRUE(agent.exportOn(*agentBus));
	const auto device = QVariant::fromValue(QDBusObjectPath("/org/bluez/hci0/dev_00_00_00_00_00_00"));
	const auto reply = call(*bluezBus, "RequestPinCode", { device });
	EXPECT_EQ(reply.errorName(), "org.bluez.Error.Rejected");
}

TEST_F(PrivateBus, ClassicPreparationDropsLeftoverLinkAndPairs) {
	auto bluez = Testing::FakeBluez(*bluezBus, agentBus->baseService());
	auto &device = bluez.addDevice(0, "AA:BB:CC:DD:EE:01", true);
	// A link left over on the LE bearer, without a bond. The classic preparation has to drop it
	// before pairing, hence Disconnect ahead of Pair in the expected calls.
	device._connected = true;
	device._bearer = "le";
	const auto target = BluezDevicePath(0, "AA:BB:CC:DD:EE:01");
	auto preparation = BluezPreparation(*agentBus, [&] { return target; }, nullptr);

	const auto prepare = [&](auto done) {
		preparation.prepareLinuxClassicLink("AA:BB:CC:DD:EE:01", done);
	};
	step(prepare);
	// The address is looked up without regard to case: it was added in capitals.
	EXPECT_EQ(preparation.knownDevicePath("aa:bb:cc:dd:ee:01"), target);
	EXPECT_EQ(bluez.adapter.calls, QStringList{ "StopDiscovery" });
	EXPECT_EQ(device.calls, (QStringList{ "Disconnect", "Pair" }));
	// No secrets callback was given to the preparation, so the agent falls back to the default
	// PIN.
	EXPECT_EQ(device.pinAnswer, "7391");
	EXPECT_TRUE(device.paired());
	EXPECT_TRUE(device.trusted());
	EXPECT_EQ(device.bearer(), "bredr");
	// Registration has to come first, as BlueZ makes only a registered agent the default one.
	EXPECT_EQ(bluez.agentManager.calls, (QStringList{
		"RegisterAgent /org/revizezo/agent KeyboardDisplay",
		"RequestDefaultAgent /org/revizezo/agent",
	}));
	EXPECT_TRUE(bluez.adapter.pairable());

	// Paired and without a link now: neither dropped nor paired again.
	device.calls.clear();
	// Trust is taken away alone, which shows that it is restored even when no pairing is needed.
	device._trusted = false;
	step(prepare);
	EXPECT_TRUE(device.calls.isEmpty());
	EXPECT_TRUE(device.trusted());
}

TEST_F(PrivateBus, PairingAnotherDeviceIsRefused) {
	auto bluez = Testing::FakeBluez(*bluezBus, agentBus->baseService());
	auto &device = bluez.addDevice(0, "AA:BB:CC:DD:EE:09", false);
	const auto target = BluezDevicePath(0, "AA:BB:CC:DD:EE:01");
	// The preparation is asked for the device ending in 09 while the target ends in 01. The agent
	// refuses the PIN request, the device stays unpaired, and the continuation still has to come
	// or step() would not return.
	auto preparation = BluezPreparation(*agentBus, [&] { return target; }, nullptr);
	step([&](auto done) {
		preparation.prepareLinuxClassicLink("AA:BB:CC:DD:EE:09", done);
	});
	EXPECT_EQ(device.pinAnswer, "org.bluez.Error.Rejected");
	EXPECT_FALSE(device.paired());
}

TEST_F(PrivateBus, LowEnergyPreparation) {
	struct Case {
		const char *what;
		int adapter;
		bool connected;
		bool resolved;
		bool bearerSupported;
		bool gatt;
		QStringList calls;
	};
	// A link survives only when it is connected, resolved and able to use the LE bearer, as in the
	// first row. The next two rows each lack one of these and expect a Disconnect; the last has no
	// link to drop.
	const Case cases[] = {
		{ "live LE link is reused", 0, true, true, true, true, {} },
		{ "unresolved link is dropped", 0, true, false, true, false, { "Disconnect" } },
		{ "link without LE bearer is dropped", 1, true, true, false, false, { "Disconnect" } },
		{ "nothing connected", 2, false, false, true, true, {} },
	};
	auto index = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		auto bluez = Testing::FakeBluez(*bluezBus, agentBus->baseService());
		// Each case takes the next address, from 10 to 13, so no device path is used twice on this
		// bus.
		const auto address = QString("AA:BB:CC:DD:EE:%1").arg(10 + index++);
		auto &device = bluez.addDevice(c.adapter, address, c.gatt);
		device._connected = c.connected;
		device._resolved = c.resolved;
		device._bearerSupported = c.bearerSupported;
		auto preparation = BluezPreparation(*agentBus, nullptr, nullptr);
		auto path = QString();
		step([&](auto done) {
			// step() hands out a continuation without arguments, so this wrapper keeps the value
			// and then calls it. It holds done by copy, because the start lambda has returned by
			// the time the answer comes.
			preparation.linuxBluezDevicePath(address, [&, done](QString found) {
				path = found;
				done();
			});
		});
		EXPECT_EQ(path, BluezDevicePath(c.adapter, address));
		step([&](auto done) { preparation.prepareLinuxBleLink(address, done); });
		EXPECT_EQ(device.calls, c.calls);
		// The bearer becomes LE even in the row with nothing connected; where the device does not
		// support the property, it reads as empty.
		EXPECT_EQ(device.bearer(), c.bearerSupported ? "le" : "");
		auto state = QVariantMap();
		step([&](auto done) {
			preparation.linuxBluezDeviceState(address, [&, done](QVariantMap read) {
				state = read;
				done();
			});
		});
		EXPECT_EQ(state.value("Connected").toBool(), device.connected());
	}
	auto preparation = BluezPreparation(*agentBus, nullptr, nullptr);
	// The marker tells an empty answer from no answer. No fake device exists at this point, since
	// each case took its own down.
	auto path = QString("unset");
	step([&](auto done) {
		preparation.linuxBluezDevicePath("11:22:33:44:55:66", [&, done](QString found) {
			path = found;
			done();
		});
	});
	EXPECT_EQ(path, QString());
	// An unknown device must still lead to the continuation.
	step([&](auto done) { preparation.prepareLinuxBleLink("11:22:33:44:55:66", done); });
}

// Gone while BlueZ still works on a pairing, the preparation waits for
// nothing: its thread gives the call up and ends by itself, and the late
// answer reaches nobody.
TEST_F(PrivateBus, DestroyedWhileACallRunsWaitsForNothing) {
	auto bluez = Testing::FakeBluez(*bluezBus, agentBus->baseService());
	auto &device = bluez.addDevice(0, "AA:BB:CC:DD:EE:31", false);
	// The fake leaves Pair unanswered and keeps the message in heldPair, so that the reply can be
	// sent much later.
	device._holdPair = true;
	const auto target = BluezDevicePath(0, "AA:BB:CC:DD:EE:31");
	auto preparation = std::make_unique<BluezPreparation>(
		*agentBus,
		[&] { return target; },
		nullptr);
	auto done = false;
	preparation->prepareLinuxClassicLink("AA:BB:CC:DD:EE:31", [&] { done = true; });
	// Destroying the preparation before Pair has arrived would not exercise a call that is under
	// way.
	while (!device.calls.contains("Pair")) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}

	// Were the destruction waiting for the call, the bus would go after a
	// while, which ends the wait, and the check below fails.
	auto returned = std::atomic<bool>(false);
	auto cut = std::atomic<bool>(false);
	auto watch = std::thread([&] {
		// Each round sleeps at least a millisecond, so the destruction gets no less than the
		// scaled 2000 ms before the bus is cut.
		for (auto i = 0; i != test::Scaled(2000) && !returned; ++i) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		if (!returned) {
			cut = true;
			QDBusConnection::disconnectFromBus("agent");
		}
	});
	{
		auto guard = test::NestedLoopGuard();
		preparation = nullptr;
		EXPECT_EQ(guard.passes(), 0);
	}
	returned = true;
	// Joined ahead of the ASSERT, which leaves the function on failure: destroying a joinable
	// std::thread ends the whole process.
	watch.join();
	ASSERT_FALSE(cut);

	// BlueZ answers late; the thread has ended or ends by itself.
	bluezBus->send(device.heldPair.createReply());
	while (BluezPreparation::EndingThreads() > 0) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	// With no ending thread left, a wait of zero length already succeeds.
	EXPECT_TRUE(BluezPreparation::WaitForEndingThreads(0));
	// One more pass delivers whatever the thread may have posted; only then does an unset done
	// prove that the late answer was dropped.
	QCoreApplication::processEvents();
	EXPECT_FALSE(done);
	EXPECT_EQ(device.calls, QStringList{ "Pair" });
}

// Waits of the re-pairing run at a twentieth of their length.
// The program's bound on one D-Bus call (a pairing among them), which
// the clock below shortens.
constexpr auto kUnshortenedCallMs = 25000;

class ShortWaits final : public PrinterClock {
public:
	// A bound of 25000 ms becomes 1250 ms. The division drops the rest, so anything below 20 ms
	// turns into no wait.
	std::chrono::milliseconds waitDuration(int ms) override {
		return std::chrono::milliseconds(ms / 20);
	}
};

TEST_F(PrivateBus, RepairingAStaleBond) {
	using Result = BondRepair::Result;
	struct Case {
		const char *what;
		bool known;
		bool reappears;
		// Whether the target callback names this device. If not, the agent turns the pairing down,
		// which is how the last row gets its failure.
		bool agentForDevice;
		Result result;
		QString text;
	};
	const Case cases[] = {
		{ "paired anew", true, true, true, Result::Repaired, QString() },
		{ "no device object", false, true, true, Result::NoDevice, "经典蓝牙错误: 重新配对失败（无 Device1）" },
		{ "device does not come back", true, false, true, Result::DeviceNotBack,
			"经典蓝牙错误: 重新配对失败（设备未再出现，确认开机且可被发现）" },
		{ "pairing refused", true, true, false, Result::PairFailed,
			"经典蓝牙错误: 重新配对失败: org.bluez.Error.AuthenticationFailed Authentication Failed" },
	};
	auto clock = ShortWaits();
	auto index = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		auto bluez = Testing::FakeBluez(*bluezBus, agentBus->baseService());
		const auto address = QString("AA:BB:CC:DD:EE:%1").arg(20 + index++);
		const auto path = BluezDevicePath(0, address);
		// Stays null in the row without a device object, and the checks on the device are skipped
		// there.
		auto device = static_cast<Testing::FakeDevice*>(nullptr);
		if (c.known) {
			device = &bluez.addDevice(0, address, false);
			// The stale state: bonded and linked over LE. The repair has to remove this bond
			// before a classic one can be made.
			device->_paired = true;
			device->_connected = true;
			device->_bearer = "le";
			device->_reappears = c.reappears;
		}
		const auto target = c.agentForDevice ? path : BluezDevicePath(0, "00:00:00:00:00:01");
		auto preparation = BluezPreparation(*agentBus, [&] { return target; }, nullptr, clock);
		auto timer = QElapsedTimer();
		timer.start();
		auto repair = BondRepair();
		step([&](auto done) {
			preparation.repairLinuxClassicBond(address, [&, done](BondRepair result) {
				repair = result;
				done();
			});
		});
		// Every wait went through the shortening clock: sooner than one
		// D-Bus call's own bound, however slow the run.
		EXPECT_LT(timer.elapsed(), kUnshortenedCallMs);
		EXPECT_EQ(repair.result, c.result);
		EXPECT_EQ(repair.errorText(), c.text);
		if (!device) {
			continue;
		}
		// Only the first three adapter calls are fixed: the scan stops, the old object goes, and a
		// new scan looks for the device. Calls after these are left open.
		EXPECT_EQ(bluez.adapter.calls.mid(0, 3), (QStringList{
			"StopDiscovery",
			"RemoveDevice " + path,
			"StartDiscovery",
		}));
		EXPECT_EQ(device->calls.front(), "Disconnect");
		// A failed repair leaves the device unpaired and untrusted, because the old bond was
		// removed before the new pairing was tried.
		EXPECT_EQ(device->paired(), c.result == Result::Repaired);
		EXPECT_EQ(device->trusted(), c.result == Result::Repaired);
		// This covers the refused pairing too: the bearer is switched and Pair is sent before the
		// refusal comes, so both show whatever the result.
		if (c.reappears) {
			EXPECT_EQ(device->bearer(), "bredr");
			EXPECT_EQ(device->calls.back(), "Pair");
		}
	}
}

} // namespace
} // namespace Ui::Platform
