#include "bluetooth_link.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace Ui::Platform {
namespace {

constexpr auto kReconnectAttempts = 10;
constexpr auto kFirstReconnectDelayMs = 5000;
constexpr auto kRetryDelayMs = 2000;
constexpr auto kAttemptPolls = 151;
constexpr auto kAttemptPollMs = 200;
constexpr auto kMinimumBackendModels = 5;

} // namespace

QString ConnectionModeName(int mode) {
	switch (mode) {
	case ModeAuto: return "ModeAuto";
	case ModeClassicSpp: return "ModeClassicSpp";
	case ModeBle: return "ModeBle";
	case NoConnected: return "NoConnected";
	}
	return QString::number(mode);
}

LinkChoice ChooseLink(
		const BluetoothDeviceRecord &device,
		BluetoothConnectionMode requested) {
	auto result = LinkChoice{ requested };
	if (requested == ModeAuto) {
		const auto lowEnergy = IsLowEnergyDevice(device);
		if (lowEnergy && device.classic) {
			result = { ModeClassicSpp, true };
			qDebug().noquote() << "双模设备 Auto 优先 SPP，失败则回退 BLE；若要 GATT 可显式 ModeBle";
		} else if (lowEnergy) {
			result.mode = ModeBle;
		} else if (device.classic) {
			result.mode = ModeClassicSpp;
		} else {
			result.mode = device.address.isEmpty() ? ModeBle : ModeClassicSpp;
		}
	}
	if (device.name.startsWith("N7", Qt::CaseSensitive)) {
		result.mode = ModeBle;
	} else if (result.mode != ModeBle) {
		result.mode = ModeClassicSpp;
	}
	return result;
}

bool IsBleFamily(const QString &name) {
	return name.startsWith("K54", Qt::CaseSensitive)
		|| name.startsWith("K24", Qt::CaseSensitive);
}

QByteArray HeartbeatFrame(bool bleFamily) {
	return bleFamily
		? QByteArray::fromHex("6605a000f5")
		: QByteArray::fromHex("660600100084");
}

std::vector<QString> SyncPrinterPrefixes(
		const std::map<int, QString> &models,
		std::vector<QString> current) {
	if (models.size() <= size_t(kMinimumBackendModels)) {
		return current;
	}
	auto result = std::vector<QString>();
	for (const auto &[id, name] : models) {
		if (!name.isEmpty()
			&& std::find(begin(result), end(result), name) == end(result)) {
			result.push_back(name);
		}
	}
	return result;
}

void RunReconnectSupervisor(
		const ReconnectInvoke &invoke,
		const QString &name,
		BluetoothConnectionMode mode,
		int generation,
		PrinterClock &clock) {
	clock.sleep(kFirstReconnectDelayMs);
	for (auto attempt = 1; attempt <= kReconnectAttempts; ++attempt) {
		auto started = false;
		const auto alive = invoke([&](ReconnectClient &client) {
			if (client.reconnectGeneration() == generation
				&& !client.isConnected()) {
				qDebug().noquote() << QString(
					"disconnectFromDevice: reconnecting %1 (%2/%3)").arg(
						name,
						QString::number(attempt),
						QString::number(kReconnectAttempts));
				client.connectToDevice(name, mode);
				started = true;
			} else if (client.isConnected()) {
				qDebug().noquote() << QString(
					"disconnectFromDevice: %1 already connected, stop retry").arg(name);
				client.setManualReconnecting(false);
			}
		});
		if (!alive || !started) {
			return;
		}

		enum class Seen {
			Running,
			Stale,
			Connected,
			Failed,
		};
		auto seen = Seen::Running;
		for (auto poll = 0; poll != kAttemptPolls && seen == Seen::Running; ++poll) {
			clock.sleep(kAttemptPollMs);
			const auto reached = invoke([&](ReconnectClient &client) {
				if (client.reconnectGeneration() != generation) {
					seen = Seen::Stale;
				} else if (client.isConnected()) {
					seen = Seen::Connected;
				} else if (client.attemptState() == ReconnectClient::Attempt::Failed) {
					seen = Seen::Failed;
				}
			});
			if (!reached) {
				seen = Seen::Stale;
			}
		}
		if (seen == Seen::Stale) {
			return;
		} else if (seen == Seen::Connected) {
			invoke([&](ReconnectClient &client) {
				if (client.reconnectGeneration() == generation) {
					client.setManualReconnecting(false);
				}
			});
			return;
		} else if (attempt == kReconnectAttempts) {
			invoke([&](ReconnectClient &client) {
				if (client.reconnectGeneration() == generation) {
					client.setManualReconnecting(false);
					qDebug().noquote() << QString(
						"disconnectFromDevice: reconnect %1 gave up after %2 tries").arg(
							name,
							QString::number(kReconnectAttempts));
				}
			});
			return;
		}
		qDebug().noquote() << QString(
			"disconnectFromDevice: attempt %1/%2 failed, retry in 2s").arg(
				QString::number(attempt),
				QString::number(kReconnectAttempts));
		clock.sleep(kRetryDelayMs);
	}
}

} // namespace Ui::Platform
