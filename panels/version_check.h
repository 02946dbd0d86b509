#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <optional>

namespace RightBar::Sticker {

// The parts of the first "major.minor.patch" found in a text; nothing
// without one or when a part does not fit an int.
using VersionParts = std::array<int, 3>;
[[nodiscard]] std::optional<VersionParts> ParseVersion(const QString &text);

// Whether a text names a version newer than the running one, compared
// part by part as numbers: "1.10.0" is newer than "1.9.0", and
// "1.8.2000000" is not.
[[nodiscard]] bool IsNewerVersion(const QString &text);

// The "languageType" of the version request: the effective language id
// when it is 1 to 7, otherwise 3.
[[nodiscard]] int VersionLanguageType(int languageId);

// The query items of the version request.
[[nodiscard]] QMap<QString, QString> VersionQuery(
	int cpuType,
	int languageId);

// The most characters of a release note that are shown: a longer note is
// cut and ends in "…".
inline constexpr auto kMaxReleaseNote = 4000;
[[nodiscard]] QString BoundedReleaseNote(QString note);

// A release newer than the running one, as the update dialog shows it.
struct UpdateOffer {
	QString note;
	QString version;
	QString url;
};

// Opens the software update dialog over the main window, keeping the
// layers already shown. The update dialog's layer installs it; until then
// a newer version is only logged.
void SetUpdateDialogHook(std::function<void(const UpdateOffer &offer)> hook);

// A tip box over the main window with only its confirm button, keeping the
// layers already shown. The dialog layer installs it; until then the tip
// is only logged.
struct TipBoxRequest {
	// 0, 2 or 3: the icon; 3 also centres the content.
	int kind = 0;
	QString title;
	QString text;
	QString confirm;
};
void SetTipBoxHook(std::function<void(const TipBoxRequest &request)> hook);

// Acts on the "data" of a successful version reply: a newer release opens
// the update dialog; a manual check otherwise tells that the running
// version is the latest.
void HandleVersionData(const nlohmann::json &data, bool manual);

} // namespace RightBar::Sticker
