#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <functional>

class QJsonObject;

namespace Platform {

// The display server: from the environment before the application object
// exists, from Qt's platform name afterwards.
[[nodiscard]] bool IsX11();
[[nodiscard]] bool IsWayland();

[[nodiscard]] QString SystemLanguage();

// 10001 x86 family, 10002 ARM family, -1 not determined.
[[nodiscard]] int GetCpuType();

// 6 Kylin, 7 UOS, 0 anything else.
[[nodiscard]] int GetOsType();

// The part of the system locale name after its last "_".
[[nodiscard]] QString SystemCountry();

// The "_NET_WM_NAME" of the window manager, read on a connection of its
// own to the default display; empty when there is none.
[[nodiscard]] QString GetWindowManager();

[[nodiscard]] QString GetLibcName();
// The C library's version when it parses as one, else empty.
[[nodiscard]] QString GetLibcVersion();

// Kernel, desktop, display server and C library, joined with blanks.
[[nodiscard]] QString SystemVersionPretty();

[[nodiscard]] QString AutoUpdateKey();
[[nodiscard]] int AutoUpdateVersion();
[[nodiscard]] std::int64_t WhenSystemBecomesOutdated();

void Start(QJsonObject settings);
void Finish();

namespace details {

// Where the system facts come from, for tests. An empty path means
// "/etc/os-release" and clears the cached system code; a null reader means
// uname(2).
void SetOsReleasePath(const QString &path);
void SetMachineNameReader(std::function<QString()> reader);

} // namespace details
} // namespace Platform
