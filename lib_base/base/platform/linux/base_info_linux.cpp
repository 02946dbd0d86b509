#include "base/platform/linux/base_info_linux.h"

#include "base/platform/linux/base_linux_xcb_utilities.h"

#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>
#include <QtCore/QVersionNumber>
#include <QtGui/QGuiApplication>

#include <gnu/libc-version.h>
#include <sys/utsname.h>

#include <limits>

namespace Platform {
namespace {

constexpr auto kCpuX86 = 10001;
constexpr auto kCpuArm = 10002;
constexpr auto kOsKylin = 6;
constexpr auto kOsUos = 7;

QString OsReleasePath;
std::function<QString()> MachineNameReader;
int OsTypeCache = 0;

[[nodiscard]] bool HasApplication() {
	return (QCoreApplication::instance() != nullptr);
}

[[nodiscard]] QString MachineName() {
	if (MachineNameReader) {
		return MachineNameReader();
	}
	auto data = utsname();
	return (uname(&data) == 0)
		? QString::fromUtf8(data.machine).trimmed()
		: QString();
}

[[nodiscard]] int OsTypeFromLine(const QString &line) {
	if (!line.startsWith("PRETTY_NAME=") && !line.startsWith("NAME=")) {
		return 0;
	}
	const auto lower = line.toLower();
	return lower.contains("kylin")
		? kOsKylin
		: lower.contains("uos")
		? kOsUos
		: 0;
}

} // namespace

bool IsX11() {
	return HasApplication()
		? (QGuiApplication::platformName() == "xcb")
		: qEnvironmentVariableIsSet("DISPLAY");
}

bool IsWayland() {
	return HasApplication()
		? QGuiApplication::platformName().startsWith(
			"wayland",
			Qt::CaseInsensitive)
		: qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

QString SystemLanguage() {
	const auto system = QLocale::system();
	const auto languages = system.uiLanguages();
	return languages.isEmpty()
		? system.name().section('_', 0, 0)
		: languages.front();
}

int GetCpuType() {
	const auto machine = MachineName();
	if (machine.contains("aarch64") || machine.contains("arm")) {
		return kCpuArm;
	} else if (machine.contains("86") || machine.contains("64")) {
		return kCpuX86;
	}
	return -1;
}

int GetOsType() {
	if (OsTypeCache) {
		return OsTypeCache;
	}
	auto file = QFile(OsReleasePath.isEmpty()
		? QString("/etc/os-release")
		: OsReleasePath);
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
		return 0;
	}
	auto stream = QTextStream(&file);
	stream.setCodec("UTF-8");
	while (!stream.atEnd()) {
		if (const auto type = OsTypeFromLine(stream.readLine())) {
			OsTypeCache = type;
			return type;
		}
	}
	return 0;
}

QString SystemCountry() {
	return QLocale::system().name().section('_', -1);
}

QString GetWindowManager() {
	return base::Platform::XCB::GetWindowManagerName();
}

QString GetLibcName() {
	return "glibc";
}

QString GetLibcVersion() {
	const auto version = QString::fromLatin1(gnu_get_libc_version());
	return QVersionNumber::fromString(version).isNull()
		? QString()
		: version;
}

QString SystemVersionPretty() {
	static const auto result = [] {
		auto parts = QStringList();
		auto data = utsname();
		parts.push_back((uname(&data) == 0)
			? QString::fromUtf8(data.sysname)
			: QString("Unknown"));

		const auto desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP")
			.section(':', 0, 0);
		const auto shown = desktop.isEmpty() ? GetWindowManager() : desktop;
		if (!shown.isEmpty()) {
			parts.push_back(shown);
		}

		if (IsWayland()) {
			parts.push_back("Wayland");
		} else if (IsX11()) {
			parts.push_back(qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
				? "XWayland"
				: "X11");
		}

		if (const auto version = GetLibcVersion(); !version.isEmpty()) {
			parts.push_back(GetLibcName() + ' ' + version);
		}
		return parts.join(' ');
	}();
	return result;
}

QString AutoUpdateKey() {
	return "linux";
}

int AutoUpdateVersion() {
	return 2;
}

std::int64_t WhenSystemBecomesOutdated() {
	return std::numeric_limits<std::int64_t>::min();
}

void Start(QJsonObject) {
}

void Finish() {
}

namespace details {

void SetOsReleasePath(const QString &path) {
	OsReleasePath = path;
	OsTypeCache = 0;
}

void SetMachineNameReader(std::function<QString()> reader) {
	MachineNameReader = std::move(reader);
}

} // namespace details
} // namespace Platform
