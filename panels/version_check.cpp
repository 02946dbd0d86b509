/*
 * Decides from the "data" of a version reply whether a newer release exists, and tells the user
 * through one of two installable hooks, or writes to the log while the hook is empty.
 * HandleVersionData() reads the fields and picks the outcome; the parsing and comparing helpers
 * serve it. Both hooks share one mutex. Each is copied under it and called after it is released,
 * so a hook may install another without deadlocking.
 */
#include "panels/version_check.h"

#include "base/logs.h"
#include "core/version.h"
#include "lang/lang_instance.h"
#include "lang/lang_tag.h"

#include <QtCore/QRegularExpression>

#include <mutex>

namespace RightBar::Sticker {
namespace {

std::mutex HooksMutex;
std::function<void(const UpdateOffer&)> UpdateDialogHook;
std::function<void(const TipBoxRequest&)> TipHook;

// A missing key and a value of another type, such as a number or null, both give an empty string,
// so get_ref() is not reached with a type it would throw on.
[[nodiscard]] QString Text(const nlohmann::json &object, const char *key) {
	const auto i = object.find(key);
	return (i != object.end() && i->is_string())
		? QString::fromStdString(i->get_ref<const std::string&>())
		: QString();
}

void ShowLatestVersionTip(int kind) {
	auto request = TipBoxRequest{
		.kind = kind,
		.title = Lang::details::Current(lng_soft_update_title),
		.text = Lang::ReplaceTag<QString>::Call(
			Lang::details::Current(lng_update_latest_version),
			lngtag_newVersion,
			QString::fromLatin1(Core::kAppVersionStr)),
		.confirm = Lang::details::Current(lng_sure),
	};
	auto hook = [&] {
		const auto lock = std::lock_guard(HooksMutex);
		return TipHook;
	}();
	if (hook) {
		hook(request);
	} else {
		LOG(("Software update: %1 is the latest version."
			).arg(Core::kAppVersionStr));
	}
}

void OfferUpdate(UpdateOffer offer) {
	auto hook = [&] {
		const auto lock = std::lock_guard(HooksMutex);
		return UpdateDialogHook;
	}();
	if (hook) {
		hook(offer);
	} else {
		LOG(("Software update: version %1 is available.").arg(offer.version));
	}
}

} // namespace

std::optional<VersionParts> ParseVersion(const QString &text) {
	static const auto expression = QRegularExpression(
		"(\\d+)\\.(\\d+)\\.(\\d+)");
	// The search is not anchored: "v1.2.3-beta" gives 1, 2, 3.
	const auto match = expression.match(text);
	if (!match.hasMatch()) {
		return std::nullopt;
	}
	auto result = VersionParts();
	for (auto group = 1; group <= 3; ++group) {
		auto ok = false;
		result[group - 1] = match.captured(group).toInt(&ok, 10);
		if (!ok) {
			// A part that does not fit an int is no version number.
			return std::nullopt;
		}
	}
	return result;
}

bool IsNewerVersion(const QString &text) {
	// Parsed once, on the first call.
	static const auto running = ParseVersion(
		QString::fromLatin1(Core::kAppVersionStr));
	const auto parts = ParseVersion(text);
	return parts && running && (*parts > *running);
}

int VersionLanguageType(int languageId) {
	return (languageId >= 1 && languageId <= 7) ? languageId : 3;
}

QMap<QString, QString> VersionQuery(int cpuType, int languageId) {
	return {
		{ "systemType", QString::number(cpuType) },
		{ "languageType", QString::number(VersionLanguageType(languageId)) },
		{ "editor", "0" },
	};
}

QString BoundedReleaseNote(QString note) {
	if (note.size() <= kMaxReleaseNote) {
		return note;
	}
	// The ellipsis takes one of the 4000 places, so 3999 units are kept. If the last of them is
	// the first half of a surrogate pair, it goes too, leaving 3998 and the ellipsis.
	auto cut = kMaxReleaseNote - 1;
	if (note.at(cut - 1).isHighSurrogate()) {
		--cut;
	}
	note.truncate(cut);
	note.append(QChar(0x2026));
	note.squeeze();
	return note;
}

void SetUpdateDialogHook(std::function<void(const UpdateOffer &offer)> hook) {
	const auto lock = std::lock_guard(HooksMutex);
	UpdateDialogHook = std::move(hook);
}

void SetTipBoxHook(std::function<void(const TipBoxRequest &request)> hook) {
	const auto lock = std::lock_guard(HooksMutex);
	TipHook = std::move(hook);
}

void HandleVersionData(const nlohmann::json &data, bool manual) {
	if (!data.is_object()) {
		if (manual) {
			ShowLatestVersionTip(0);
		}
		return;
	}
	auto offer = UpdateOffer{
		.note = BoundedReleaseNote(Text(data, "note")),
		.version = Text(data, "versionNum"),
		.url = Text(data, "resourceUrl"),
	};
	// Tested before the comparison, because IsNewerVersion() is also false for an unreadable
	// version, which would then pass for an up-to-date one.
	if (!ParseVersion(offer.version)) {
		LOG(("Error version: %1.").arg(offer.version));
	} else if (IsNewerVersion(offer.version)) {
		OfferUpdate(std::move(offer));
	} else if (manual) {
		ShowLatestVersionTip(3);
	}
}

} // namespace RightBar::Sticker
