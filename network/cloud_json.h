#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <string>

namespace Data::CloudJson {

// Readers of the cloud-data replies: a missing key, or a value of another
// JSON type, reads as 0, 0.0 or the empty text.
[[nodiscard]] int Int(const nlohmann::json &object, const std::string &key);
[[nodiscard]] double Double(const nlohmann::json &object, const std::string &key);
[[nodiscard]] QString Text(const nlohmann::json &object, const std::string &key);

// A discarded value when the bytes are no JSON.
[[nodiscard]] nlohmann::json Parse(const QByteArray &bytes);

} // namespace Data::CloudJson
