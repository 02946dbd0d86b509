#pragma once

#include <QtCore/QString>

#include <vector>

namespace Util {

// One network adapter as the identity filter sees it.
struct AdapterRecord {
	QString name;
	QString humanReadableName;
	QString hardwareAddress;
	bool valid = false;
	bool up = false;
	bool loopBack = false;
	bool pointToPoint = false;
};

// The device identifier of the usage reports. The identifier is a stable
// hardware id: never write it to a log.
class MachineUtil {
public:
	MachineUtil() = delete;

	[[nodiscard]] static QString getMacAddress();
	[[nodiscard]] static QString getMotherboardSerial();
	[[nodiscard]] static QString getDiskSerial();
	[[nodiscard]] static QString getSystemVersion();
	[[nodiscard]] static QString getUniqueDeviceID();

	// The normalised address of the first suitable adapter, null if none.
	[[nodiscard]] static QString PickMacAddress(
		const std::vector<AdapterRecord> &adapters);
	[[nodiscard]] static QString DeviceIdFrom(const QString &macAddress);
	[[nodiscard]] static std::vector<AdapterRecord> SystemAdapters();

};

} // namespace Util
