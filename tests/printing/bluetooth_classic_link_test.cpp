#include "printing/bluetooth_classic_link.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <map>

namespace Ui::Platform {
namespace {

class FakeSocket final : public SerialSocket {
public:
	explicit FakeSocket(QStringList &log) : _log(log) {
	}

	State state() const override {
		return current;
	}
	void connectToService(const QString &address, const QString &uuid) override {
		_log.push_back("socket " + address + " " + uuid);
		current = State::Connecting;
	}
	void abort() override {
		_log.push_back("abort");
		current = State::Unconnected;
	}
	QString errorString() const override {
		return error;
	}
	int localPort() const override {
		return 0;
	}
	int peerPort() const override {
		return 1;
	}
	QByteArray readAll() override {
		return std::exchange(incoming, {});
	}
	bool write(const QByteArray &data) override {
		_log.push_back("write " + data.toHex());
		return true;
	}

	State current = State::Unconnected;
	QString error;
	QByteArray incoming;

private:
	QStringList &_log;

};

// The client around the link, on virtual time.
class Host final : public ClassicLinkHost {
public:
	std::unique_ptr<SerialSocket> createSocket(ClassicSerialLink &) override {
		auto result = std::make_unique<FakeSocket>(log);
		socket = result.get();
		return result;
	}
	void schedule(int ms, std::function<void()> callback) override {
		timers.emplace(now + ms, std::move(callback));
	}
	void prepareAdapter() override {
		log.push_back("prepare adapter");
	}
	void prepareClassicLink(
			const QString &address,
			std::function<void()> done) override {
		log.push_back("prepare " + address);
		schedule(prepareMs, std::move(done));
	}
	void repairClassicBond(
			const QString &address,
			std::function<void(BondRepair)> done) override {
		log.push_back("repair " + address);
		schedule(0, [=, this] { done(repair); });
	}
	void connectToBle() override {
		log.push_back("ble");
	}
	void connected(const QString &name, BluetoothConnectionMode mode, bool isConnected) override {
		log.push_back(QString("connected %1 %2 %3").arg(name).arg(int(mode)).arg(isConnected));
	}
	void disconnected(const QString &name) override {
		log.push_back("disconnected " + name);
	}
	void dataReceived(const QByteArray &data) override {
		log.push_back("data " + data.toHex());
	}
	void errorOccurred(int number, const QString &text) override {
		log.push_back(QString("error %1 %2").arg(number).arg(text));
	}

	// Runs every callback due until the time.
	void runUntil(int time) {
		while (!timers.empty() && timers.begin()->first <= time) {
			const auto i = timers.begin();
			now = i->first;
			auto callback = std::move(i->second);
			timers.erase(i);
			callback();
		}
		now = time;
	}

	QStringList log;
	FakeSocket *socket = nullptr;
	std::multimap<int, std::function<void()>> timers;
	int now = 0;
	BondRepair repair;
	// How long BlueZ's preparation takes.
	int prepareMs = 0;
};

BluetoothDeviceRecord Printer(bool lowEnergy = false) {
	auto result = BluetoothDeviceRecord();
	result.name = "K57A";
	result.address = "AA:01";
	result.classic = true;
	result.lowEnergy = lowEnergy;
	return result;
}

const auto kSocket = QString("socket AA:01 ") + kSerialPortUuid;
const auto kHeartbeat = QString("write 660600100084");

class ClassicLink : public ::testing::Test {
protected:
	// Up to the socket's connection at 500 ms.
	void connectSocket(bool autoBleFallback = false, bool lowEnergy = false) {
		link.connectToSpp(Printer(lowEnergy), autoBleFallback);
		host.runUntil(500);
		ASSERT_TRUE(host.socket);
		host.socket->current = SerialSocket::State::Connected;
		link.socketConnected();
		host.log.clear();
	}
	void fail(const QString &text) {
		host.socket->error = text;
		link.socketError();
	}

	Host host;
	ClassicSerialLink link = ClassicSerialLink(host);
};

TEST_F(ClassicLink, OpensTheSerialPortAfterPreparing) {
	link.connectToSpp(Printer(), false);
	EXPECT_EQ(host.log, QStringList{ "prepare adapter" });
	host.runUntil(399);
	EXPECT_EQ(host.log.size(), 1);
	host.runUntil(400);
	EXPECT_EQ(host.log, (QStringList{ "prepare adapter", "prepare AA:01", kSocket }));
	EXPECT_TRUE(link.connectInProgress());
}

// The preparation's end comes from the event loop; an attempt that ended
// or was replaced meanwhile opens nothing for it.
TEST_F(ClassicLink, PreparationEndOpensOnlyForTheAttemptStillOn) {
	host.prepareMs = 300;
	link.connectToSpp(Printer(), false);
	host.runUntil(699);
	EXPECT_EQ(host.log, (QStringList{ "prepare adapter", "prepare AA:01" }));
	host.runUntil(700);
	EXPECT_EQ(host.log.back(), kSocket);

	host.log.clear();
	link.resetClassic();
	link.connectToSpp(Printer(), false);
	host.runUntil(1100);
	link.resetClassic();
	host.runUntil(5000);
	EXPECT_EQ(host.log, (QStringList{ "abort", "prepare adapter", "prepare AA:01" }));

	// A new attempt while the last one's preparation runs: one socket.
	host.log.clear();
	link.connectToSpp(Printer(), false);
	host.runUntil(5500);
	link.connectToSpp(Printer(), false);
	host.runUntil(9000);
	EXPECT_EQ(host.log.count(kSocket), 1);
}

TEST_F(ClassicLink, FirstAnswerMakesTheLinkReady) {
	connectSocket();
	host.runUntil(500 + 2500);
	EXPECT_EQ(host.log, (QStringList{ kHeartbeat, kHeartbeat }));
	host.socket->incoming = QByteArray::fromHex("6607");
	link.socketReadyRead();
	host.runUntil(500 + 2500);
	host.socket->incoming = QByteArray::fromHex("01");
	link.socketReadyRead();
	host.runUntil(20000);
	EXPECT_EQ(host.log, (QStringList{ kHeartbeat, kHeartbeat, "connected K57A 1 1", "data 01" }));
	EXPECT_TRUE(link.classicLinkReady());
}

TEST_F(ClassicLink, SilentPrinterGetsEightHeartbeats) {
	connectSocket();
	host.runUntil(500 + 9499);
	EXPECT_EQ(host.log.size(), 8);
	EXPECT_EQ(host.log.count(kHeartbeat), 8);
	host.runUntil(500 + 9500);
	EXPECT_EQ(host.log.back(), "connected K57A 1 0");

	// A late answer still readies the link, without a second report.
	host.socket->incoming = QByteArray::fromHex("66");
	link.socketReadyRead();
	host.runUntil(30000);
	EXPECT_EQ(host.log.back(), "data 66");
	EXPECT_EQ(host.log.count("connected K57A 1 0"), 1);
	EXPECT_TRUE(link.classicLinkReady());
}

TEST_F(ClassicLink, RefusedProfileIsRepairedOncePerAttempt) {
	link.connectToSpp(Printer(), false);
	host.runUntil(400);
	fail("Cannot connect to remote profile");
	host.runUntil(400);
	EXPECT_EQ(host.log.mid(3), (QStringList{ "repair AA:01", "abort", kSocket }));
	EXPECT_EQ(host.log.filter("disconnected").size(), 0);

	// Refused again: an ordinary failure of the attempt.
	host.log.clear();
	fail("Cannot connect to remote profile");
	host.runUntil(1000);
	EXPECT_EQ(host.log, QStringList{ "connected K57A 1 0" });
	EXPECT_FALSE(link.connectInProgress());
}

TEST_F(ClassicLink, FailedRepairIsReportedWithoutConnected) {
	host.repair = { BondRepair::Result::DeviceNotBack };
	link.connectToSpp(Printer(), false);
	host.runUntil(400);
	fail("remote profile refused");
	host.runUntil(1000);
	EXPECT_EQ(host.log.back(), "error 1 " + host.repair.errorText());
	EXPECT_EQ(host.log.filter("connected").size(), 0);
	EXPECT_FALSE(link.connectInProgress());
}

TEST_F(ClassicLink, DualModePrinterFallsBackToLowEnergy) {
	link.connectToSpp(Printer(true), true);
	host.runUntil(400);
	host.log.clear();
	fail("Host is down");
	EXPECT_EQ(host.log, (QStringList{ "abort", "ble" }));
	EXPECT_FALSE(link.classicActive());

	// Without a Low Energy side the attempt just fails.
	auto other = Host();
	auto classicOnly = ClassicSerialLink(other);
	classicOnly.connectToSpp(Printer(false), true);
	other.runUntil(400);
	other.socket->error = "Host is down";
	classicOnly.socketError();
	EXPECT_EQ(other.log.back(), "connected K57A 1 0");
}

TEST_F(ClassicLink, ErrorsWritesAndDisconnection) {
	auto unaddressed = Printer();
	unaddressed.address.clear();
	link.connectToSpp(unaddressed, false);
	EXPECT_EQ(host.log, QStringList{ "error 1 Cannot use current scan result for SPP (missing classic address). Please rescan with Classic/Auto so the BR/EDR address is available. Device: K57A [K57A|0] (Classic)" });
	EXPECT_FALSE(link.connectInProgress());
	host.log.clear();
	EXPECT_FALSE(link.send(QByteArray::fromHex("66")));
	EXPECT_EQ(host.log, QStringList{ "error 9 send failed: socket not connected" });

	connectSocket();
	EXPECT_FALSE(link.send(QByteArray()));
	EXPECT_TRUE(link.send(QByteArray::fromHex("6605")));
	EXPECT_EQ(host.log, QStringList{ "write 6605" });

	// After the attempt a socket error is an error report.
	host.log.clear();
	fail(QString());
	EXPECT_EQ(host.log, QStringList{ "error 1 经典蓝牙错误: 未知错误" });

	host.log.clear();
	EXPECT_TRUE(link.abortSocket());
	link.socketDisconnected();
	EXPECT_EQ(host.log, (QStringList{ "abort", "disconnected K57A" }));
	EXPECT_FALSE(link.abortSocket());
}

} // namespace
} // namespace Ui::Platform
