#pragma once

#include <QtCore/QString>

namespace Data {

// The base URL of the back end, computed anew on every call: the variable
// KORVID_CONNECT_BASE_URL when it is https (or http to this computer),
// else the built-in URL of the selected environment.
[[nodiscard]] QString baseUrl();

// Trimmed, every trailing "/" removed.
[[nodiscard]] QString normalizeBaseUrl(QString url);

// The environment (Core::Settings::ApiEnvironment values) that
// KORVID_CONNECT_ENV names, else the setting, automatic counting as
// production there.
[[nodiscard]] int configuredEnvironment();

// The key prefix of every object in cloud object storage.
[[nodiscard]] QString baseOssPath();

// Whether a base URL may carry the user's requests: https, or http to a
// loopback host.
[[nodiscard]] bool IsAcceptableBaseUrl(const QString &url);

// The built-in base URL of an environment value.
[[nodiscard]] QString BuiltInBaseUrl(int environment);

} // namespace Data
