/*
 * Drives one RFCOMM serial connection as a state machine: connectToSpp() has the adapter and the
 * link prepared, openSocketByAddress() opens the socket, socketConnected() starts the heartbeats,
 * and the first bytes received end them. A refused profile leads to one repair of the bond and
 * another opening; other failures go to Low Energy where allowed, or to the host as a report.
 * Delayed callbacks hold a weak pointer to _alive and check flags or a counter again, since the
 * link may be reset, replaced or destroyed before they run.
 */
#include "bluetooth_classic_link.h"

#include <QtCore/QDebug>

namespace Ui::Platform {
namespace {

constexpr auto kPrepareDelayMs = 400;
// By these values heartbeats go out 1.5 s to 8.5 s after the socket connected, one a second, and
// the ninth tick at 9.5 s gives up.
constexpr auto kWarmupDelayMs = 1500;
constexpr auto kWarmupIntervalMs = 1000;
constexpr auto kWarmupHeartbeats = 8;

// The refusal is known only by its wording: an error phrased otherwise counts as an ordinary
// failure and starts no repair.
bool RefusedProfile(const QString &text) {
	return text.contains("Cannot connect to remote profile", Qt::CaseInsensitive)
		|| text.contains("remote profile", Qt::CaseInsensitive)
		|| text.contains("Cannot connect to profile", Qt::CaseInsensitive);
}

} // namespace

ClassicSerialLink::ClassicSerialLink(ClassicLinkHost &host) : _host(host) {
}

ClassicSerialLink::~ClassicSerialLink() {
	resetClassic();
}

bool ClassicSerialLink::isConnected() const {
	return _socket && _socket->state() == SerialSocket::State::Connected;
}

bool ClassicSerialLink::connectInProgress() const {
	return _connectInProgress;
}

bool ClassicSerialLink::classicActive() const {
	return _classicActive;
}

bool ClassicSerialLink::classicLinkReady() const {
	return _classicLinkReady;
}

SerialSocket::State ClassicSerialLink::socketState() const {
	return _socket ? _socket->state() : SerialSocket::State::Unconnected;
}

void ClassicSerialLink::connectToSpp(
		const BluetoothDeviceRecord &target,
		bool autoBleFallback) {
	_target = target;
	_bleFamily = IsBleFamily(target.name);
	_connectInProgress = true;
	_autoBleFallback = autoBleFallback;
	if (target.address.isEmpty()) {
		// Cleared before the report, so that a handler asking about the link finds the attempt
		// over.
		_connectInProgress = false;
		_host.errorOccurred(1, QString("Cannot use current scan result for SPP (missing classic address). Please rescan with Classic/Auto so the BR/EDR address is available. Device: %1 [%2] (%3)").arg(
			target.name.isEmpty() ? QString("(unnamed)") : target.name,
			DeviceIdentity(target),
			DeviceTypeText(target)));
		return;
	}
	_repairAttempted = false;
	_repairInProgress = false;
	++_prepareSerial;
	// Set before there is a socket: the callbacks below go on only while it holds, so
	// resetClassic() also cancels an attempt still in preparation.
	_classicActive = true;
	qDebug().noquote() << "Classic SPP: connect by SPP UUID (align reference)...";
	_host.prepareAdapter();
	const auto address = target.address;
	_host.schedule(kPrepareDelayMs, [=, this, alive = std::weak_ptr(_alive)] {
		if (!alive.lock() || !_classicActive) {
			return;
		}
		// Numbered again when the preparation starts. If two overlap, the one started last keeps
		// the current number and the other's end opens nothing.
		const auto attempt = ++_prepareSerial;
		_host.prepareClassicLink(address, [=, this, alive = std::weak_ptr(_alive)] {
			if (alive.lock() && _classicActive && attempt == _prepareSerial) {
				openSocketByAddress(address, kSerialPortUuid);
			}
		});
	});
}

void ClassicSerialLink::openSocketByAddress(const QString &address, const QString &uuid) {
	// resetClassic() clears the active mark, which has to survive here because only the socket is
	// being replaced, not the attempt.
	const auto active = _classicActive || _connectInProgress;
	resetClassic();
	if (active) {
		_classicActive = true;
	}
	_socket = _host.createSocket(*this);
	qDebug().noquote() << QString("Connecting SPP by UUID: %1 ...").arg(uuid);
	_socket->connectToService(address, uuid);
}

void ClassicSerialLink::resetClassic() {
	// The socket goes without reporting its own disconnection.
	if (auto socket = std::move(_socket)) {
		// _socket is null by now, so code called back during abort() sees no socket and
		// isConnected() is false.
		if (socket->state() != SerialSocket::State::Unconnected) {
			socket->abort();
		}
	}
	_classicConnectedReported = false;
	_classicActive = false;
	_classicLinkReady = false;
	stopWarmup();
}

bool ClassicSerialLink::abortSocket() {
	if (!_socket || _socket->state() == SerialSocket::State::Unconnected) {
		return false;
	}
	_socket->abort();
	return true;
}

bool ClassicSerialLink::send(const QByteArray &data) {
	if (data.isEmpty()) {
		return false;
	} else if (!isConnected()) {
		_host.errorOccurred(9, "send failed: socket not connected");
		return false;
	} else if (!_socket->write(data)) {
		_host.errorOccurred(9, "socket write failed");
		return false;
	}
	return true;
}

void ClassicSerialLink::heartCheck() {
	send(HeartbeatFrame(_bleFamily));
}

void ClassicSerialLink::socketConnected() {
	_repairInProgress = false;
	_classicConnectedReported = false;
	_connectInProgress = false;
	_autoBleFallback = false;
	_suppressClassicDisconnect = false;
	_classicActive = true;
	_classicLinkReady = false;
	qDebug().noquote() << QString("SPP socket connected, local=%1 peer=%2").arg(
		QString::number(_socket ? _socket->localPort() : 0),
		QString::number(_socket ? _socket->peerPort() : 0));
	startWarmup();
}

void ClassicSerialLink::startWarmup() {
	stopWarmup();
	qDebug().noquote() << "SPP 预热：等待链路就绪后再进入心跳...";
	// Taken after stopWarmup() has raised the number, so ticks of an earlier warm-up no longer
	// match.
	const auto session = _warmupSession;
	_host.schedule(kWarmupDelayMs, [=, this, alive = std::weak_ptr(_alive)] {
		if (alive.lock()
			&& session == _warmupSession
			&& _classicActive
			&& !_classicLinkReady) {
			warmupTick(session);
		}
	});
}

void ClassicSerialLink::warmupTick(int session) {
	if (session != _warmupSession || !_classicActive || _classicLinkReady) {
		return;
	} else if (!isConnected()) {
		stopWarmup();
		return;
	} else if (_warmupTicks < kWarmupHeartbeats) {
		++_warmupTicks;
		qDebug().noquote() << QString("SPP 预热心跳 %1/8").arg(_warmupTicks);
		heartCheck();
		_host.schedule(kWarmupIntervalMs, [=, this, alive = std::weak_ptr(_alive)] {
			if (alive.lock()) {
				warmupTick(session);
			}
		});
		return;
	}
	stopWarmup();
	if (!_classicConnectedReported) {
		// A silent printer is reported with false while the socket stays open. If it answers
		// later, the link becomes ready without a second report, and those bytes go to
		// dataReceived().
		_classicConnectedReported = true;
		qDebug().noquote() << "SPP 预热结束仍无应答，继续周期心跳";
		_host.connected(_target.name, ModeClassicSpp, false);
	}
}

void ClassicSerialLink::stopWarmup() {
	++_warmupSession;
	_warmupTicks = 0;
}

void ClassicSerialLink::socketReadyRead() {
	if (!_socket) {
		return;
	}
	auto bytes = QByteArray();
	while (true) {
		// Read until nothing is left, so that chunks already waiting reach the host as one array.
		const auto chunk = _socket->readAll();
		if (chunk.isEmpty()) {
			break;
		}
		bytes += chunk;
	}
	if (bytes.isEmpty()) {
		return;
	}
	if (_classicActive && !_classicLinkReady) {
		_classicLinkReady = true;
		stopWarmup();
		qDebug().noquote() << "SPP 收到首包应答，链路就绪";
		if (!_classicConnectedReported) {
			_classicConnectedReported = true;
			// The first answer only proves that the printer responds; its bytes are not passed on.
			// The report runs from the event loop, and the flags are tested again because the link
			// may have dropped by then.
			_host.schedule(0, [this, alive = std::weak_ptr(_alive)] {
				if (alive.lock() && _classicActive && _classicLinkReady) {
					_host.connected(_target.name, ModeClassicSpp, true);
				}
			});
			return;
		}
	}
	_host.dataReceived(bytes);
}

void ClassicSerialLink::socketDisconnected() {
	stopWarmup();
	// The flags fall before the report, so a handler sees the link as gone.
	_classicActive = false;
	_classicLinkReady = false;
	if (!_suppressClassicDisconnect) {
		_host.disconnected(_target.name);
	}
}

QString ClassicSerialLink::errorText() const {
	const auto text = _socket ? _socket->errorString() : QString();
	return "经典蓝牙错误: " + (text.isEmpty() ? QString("未知错误") : text);
}

void ClassicSerialLink::socketError() {
	const auto text = _socket ? _socket->errorString() : QString();
	if (_connectInProgress
		&& !_repairAttempted
		&& !_repairInProgress
		&& !_target.address.isEmpty()
		&& RefusedProfile(text)) {
		// Until the repair is over, the refused socket's disconnection must not reach the host as
		// the loss of a connection.
		_repairInProgress = true;
		_suppressClassicDisconnect = true;
		qDebug().noquote() << QString("SPP ConnectProfile 失败，稍后重新配对: %1").arg(text);
		const auto address = _target.address;
		_host.schedule(0, [=, this, alive = std::weak_ptr(_alive)] {
			if (alive.lock() && _connectInProgress) {
				repair(address);
			}
		});
		return;
	}
	qDebug().noquote() << "BluetoothClient::onSocketError: " + errorText();
	if (_connectInProgress && _autoBleFallback && IsLowEnergyDevice(_target)) {
		// Cleared first, so an attempt falls back at most once. _connectInProgress stays set here,
		// which is why callers have to read it together with classicActive().
		_autoBleFallback = false;
		qDebug().noquote() << "SPP 连接失败，Auto 回退到 BLE";
		_suppressClassicDisconnect = true;
		resetClassic();
		_suppressClassicDisconnect = false;
		_classicActive = false;
		_host.connectToBle();
		return;
	}
	_suppressClassicDisconnect = false;
	if (_connectInProgress) {
		// A failed attempt is reported as connected() with false; an error outside an attempt goes
		// to errorOccurred() instead.
		_connectInProgress = false;
		_host.connected(_target.name, ModeClassicSpp, false);
	} else {
		_host.errorOccurred(1, errorText());
	}
}

void ClassicSerialLink::repair(const QString &address) {
	_repairAttempted = true;
	_repairInProgress = true;
	_suppressClassicDisconnect = true;
	// The new number drops the end of any preparation still running, and a later attempt drops
	// this repair's result in the same way.
	const auto attempt = ++_prepareSerial;
	_host.repairClassicBond(address, [=, this, alive = std::weak_ptr(_alive)](
			BondRepair result) {
		if (!alive.lock() || attempt != _prepareSerial || !_connectInProgress) {
			return;
		}
		repaired(address, result);
	});
}

void ClassicSerialLink::repaired(const QString &address, const BondRepair &result) {
	if (result.result != BondRepair::Result::Repaired) {
		_repairInProgress = false;
		_connectInProgress = false;
		_host.errorOccurred(1, result.errorText());
		return;
	}
	// The refused socket's disconnection may have cleared this during the repair.
	_classicActive = true;
	_repairInProgress = false;
	openSocketByAddress(address, kSerialPortUuid);
}

} // namespace Ui::Platform
