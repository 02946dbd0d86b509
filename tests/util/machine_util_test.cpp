#include "util/machine_util.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Util::AdapterRecord;
using Util::MachineUtil;

AdapterRecord Adapter(const QString &name, const QString &address, bool up = true) {
	return {
		.name = name,
		.humanReadableName = name,
		.hardwareAddress = address,
		.valid = true,
		.up = up,
	};
}

QString Sha256(const QByteArray &text) {
	return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

TEST(MachineUtil, PicksTheFirstPhysicalAdapter) {
	auto loopBack = Adapter("lo", "00:00:00:00:00:00");
	loopBack.loopBack = true;
	auto ppp = Adapter("wwan0", "12:34:56:78:9a:bc");
	ppp.pointToPoint = true;
	auto invalid = Adapter("eth9", "12:34:56:78:9a:bc");
	invalid.valid = false;
	auto humanVirtual = Adapter("eth7", "12:34:56:78:9a:bc");
	humanVirtual.humanReadableName = "VMware Network";

	const auto onlyVirtual = std::vector<AdapterRecord>{
		loopBack,
		Adapter("docker0", "02:42:ac:11:00:02"),
		Adapter("virbr0", "52:54:00:12:34:56"),
		Adapter("tun0", ""),
	};
	EXPECT_TRUE(MachineUtil::PickMacAddress(onlyVirtual).isNull());
	EXPECT_EQ(
		MachineUtil::DeviceIdFrom(MachineUtil::PickMacAddress(onlyVirtual)),
		Sha256("unknown_mac_unknown_mb_unknown_disk"));

	const auto skipped = std::vector<AdapterRecord>{
		Adapter("wlo1", "12:34:56:78:9a:bc"),
		Adapter("enp3s0", "08:00:27:aa:bb:cc"),
		Adapter("eno1", "A4-BB-6D-01-02-03", false),
		ppp,
		invalid,
		humanVirtual,
		Adapter("eth1", "12:34:56:78:9a"),
		Adapter("eth0", "A4-BB-6D-01-02-0F"),
		Adapter("wlp2s0", "11:22:33:44:55:66"),
	};
	EXPECT_EQ(MachineUtil::PickMacAddress(skipped), "a4bb6d01020f");
	EXPECT_EQ(
		MachineUtil::DeviceIdFrom("a4bb6d01020f"),
		Sha256("a4bb6d01020f_unknown_mb_unknown_disk"));
}

TEST(MachineUtil, SystemIdentifier) {
	const auto id = MachineUtil::getUniqueDeviceID();
	EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(id).hasMatch());
	EXPECT_EQ(id, MachineUtil::getUniqueDeviceID());
	EXPECT_EQ(id, MachineUtil::DeviceIdFrom(MachineUtil::getMacAddress()));
	EXPECT_TRUE(MachineUtil::getSystemVersion().isEmpty());
	EXPECT_TRUE(MachineUtil::getDiskSerial().isEmpty());
	EXPECT_TRUE(MachineUtil::getMotherboardSerial().isEmpty());
}

} // namespace
