#include "util/machine_util.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtNetwork/QNetworkInterface>

#include <algorithm>

namespace Util {
namespace {

const auto kVirtualNamePatterns = QStringList{
	"virtual", "vmware", "vbox", "hyper-v", "wsl", "docker", "tun", "tap",
	"virbr", "veth", QString::fromUtf8("本地连接*"),
	QString::fromUtf8("以太网*"), QString::fromUtf8("虚拟"), "lo",
	"docker0", "br-", "parallels", "vpn", "virtualbox", "bridge",
	"loopback", "isatap", "teredo", "ppp", "bluetooth", "p2p", "hamachi",
	"zerotier", "tailscale",
};

const auto kVirtualMacPrefixes = QStringList{
	"000569", "000c29", "005056", "00e04c", "080027", "0a0027", "001c42",
	"001c14", "0003ff", "0200c2", "00ff00",
};

[[nodiscard]] bool HasVirtualName(const QString &name) {
	const auto lower = name.toLower();
	return std::any_of(
		kVirtualNamePatterns.begin(),
		kVirtualNamePatterns.end(),
		[&](const QString &pattern) { return lower.contains(pattern); });
}

[[nodiscard]] QString Normalized(QString address) {
	return address.remove(':').remove('-').toLower();
}

} // namespace

QString MachineUtil::PickMacAddress(const std::vector<AdapterRecord> &adapters) {
	static const auto hex = QRegularExpression("^[0-9a-f]{12}$");
	for (const auto &adapter : adapters) {
		if (!adapter.valid
			|| adapter.hardwareAddress.isEmpty()
			|| adapter.hardwareAddress == "00:00:00:00:00:00"
			|| !adapter.up
			|| adapter.loopBack
			|| adapter.pointToPoint
			|| HasVirtualName(adapter.name)
			|| HasVirtualName(adapter.humanReadableName)) {
			continue;
		}
		const auto address = Normalized(adapter.hardwareAddress);
		const auto virtualPrefix = std::any_of(
			kVirtualMacPrefixes.begin(),
			kVirtualMacPrefixes.end(),
			[&](const QString &prefix) { return address.startsWith(prefix); });
		if (!virtualPrefix && hex.match(address).hasMatch()) {
			return address;
		}
	}
	return QString();
}

std::vector<AdapterRecord> MachineUtil::SystemAdapters() {
	auto result = std::vector<AdapterRecord>();
	for (const auto &adapter : QNetworkInterface::allInterfaces()) {
		const auto flags = adapter.flags();
		result.push_back({
			.name = adapter.name(),
			.humanReadableName = adapter.humanReadableName(),
			.hardwareAddress = adapter.hardwareAddress(),
			.valid = adapter.isValid(),
			.up = bool(flags & QNetworkInterface::IsUp),
			.loopBack = bool(flags & QNetworkInterface::IsLoopBack),
			.pointToPoint = bool(flags & QNetworkInterface::IsPointToPoint),
		});
	}
	return result;
}

QString MachineUtil::getMacAddress() {
	return PickMacAddress(SystemAdapters());
}

QString MachineUtil::getMotherboardSerial() {
	return QString("");
}

QString MachineUtil::getDiskSerial() {
	return QString();
}

QString MachineUtil::getSystemVersion() {
	return QString();
}

QString MachineUtil::DeviceIdFrom(const QString &macAddress) {
	const auto orUnknown = [](const QString &value, const char *unknown) {
		return value.isEmpty() ? QString::fromLatin1(unknown) : value;
	};
	const auto joined = orUnknown(macAddress, "unknown_mac")
		+ '_' + orUnknown(getMotherboardSerial(), "unknown_mb")
		+ '_' + orUnknown(getDiskSerial(), "unknown_disk");
	return QString::fromLatin1(QCryptographicHash::hash(
		joined.toUtf8(),
		QCryptographicHash::Sha256).toHex());
}

QString MachineUtil::getUniqueDeviceID() {
	return DeviceIdFrom(getMacAddress());
}

} // namespace Util
