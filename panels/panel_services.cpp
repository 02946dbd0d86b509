/*
 * Gives the panels one process-wide services object and the fallback behaviour they get when
 * nothing was installed. The free font functions and the panels go through Services(), which
 * creates the plain base object on demand, so a call always finds an object. The base methods
 * either do nothing, return an empty value, or ask the application, and those that ask it first
 * check that it is launched. The font helpers turn an address or a saved name into a path inside
 * the font folder and reject names that could lead elsewhere.
 */
#include "panels/panel_services.h"

#include "core/application.h"
#include "core/core_settings.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "ui/image/image_gate.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QFontDatabase>

namespace RightBar {
namespace {

// A function-local static is constructed at the first call, so it is ready even for a caller that
// runs during static initialisation.
std::shared_ptr<PanelServices> &Installed() {
	static auto result = std::shared_ptr<PanelServices>();
	return result;
}

} // namespace

QString DefaultFontShownName() {
	return Lang::details::Current(lng_rightbar_recently_system_font);
}

std::unique_ptr<FontData> FontDataFromJson(const QJsonObject &object) {
	return Data::FontDataFromJson(object, {
		.folder = Services().fontCoverFolder(),
		.fetchable = [](const QString &url) {
			// The services are looked up again at each call instead of being captured, so the
			// check does not hold on to an object that was replaced.
			return Services().isFontUrlFetchable(url);
		},
	});
}

// QUrl::path() leaves out the query, so "/fonts/Name.OTF?v=1" gives the segment "Name.OTF" and the
// saved name ends in ".OTF": the case is ignored for the test but kept in the result. "Name.woff"
// or a segment without a dot ends in ".ttf". Without a slash lastIndexOf() gives -1, and mid(0)
// takes the whole path.
QString FontSavedName(const QString &url, const QUuid &uuid) {
	const auto digits = uuid.toString(QUuid::Id128).toLower();
	const auto path = QUrl(url).path();
	const auto segment = path.mid(path.lastIndexOf('/') + 1);
	const auto dot = segment.lastIndexOf('.');
	const auto suffix = (dot >= 0) ? segment.mid(dot + 1) : QString();
	const auto lower = suffix.toLower();
	const auto known = (lower == QStringLiteral("ttf"))
		|| (lower == QStringLiteral("otf"))
		|| (lower == QStringLiteral("ttc"));
	return digits + '.' + (known ? suffix : QStringLiteral("ttf"));
}

bool IsPlainFontFileName(const QString &name) {
	// The font folder's own files are never fonts.
	if (name.isEmpty()
		|| name == QStringLiteral(".")
		|| name == QStringLiteral("..")
		|| name == QStringLiteral("RemoteFontFile")
		|| name == QStringLiteral("RecentlyUsedFile")
		|| name == QStringLiteral("Cover")) {
		return false;
	}
	for (const auto ch : name) {
		// Slashes would lead into another folder, a colon can name a drive or a file stream on
		// Windows, and a zero character ends a path early in C interfaces.
		if (ch == '/' || ch == '\\' || ch == QChar(0) || ch == ':') {
			return false;
		}
	}
	return true;
}

QString SavedFontPath(const QString &savedName) {
	const auto folder = Services().fontFolder();
	// The name is appended without a separator, which is why fontFolder() has to end in a slash.
	return (folder.isEmpty() || !IsPlainFontFileName(savedName))
		? QString()
		: (folder + savedName);
}

bool FontFileExists(const FontData &data) {
	const auto path = SavedFontPath(data.savedName);
	// isFile() is false for a folder of that name, so only a real file counts.
	return !path.isEmpty() && QFileInfo(path).isFile();
}

Graphics::Scene *PanelServices::currentScene() {
	return nullptr;
}

void PanelServices::showStickerList(int, Graphics::Item::Image*) {
}

void PanelServices::showLabelLibrary() {
}

int PanelServices::labelGuideState() {
	return Core::IsAppLaunched()
		? Core::App().settings().labelGuideState()
		: 2;
}

bool PanelServices::isGuideLayerShowing() {
	return false;
}

void PanelServices::showLabelLengthGuide(QWidget*, const QString&) {
}

void PanelServices::closeGuideLayer() {
}

void PanelServices::addEvent(
		const QString&,
		const QString&,
		const QString&,
		const QString&) {
}

bool PanelServices::isChinese() {
	return Core::IsAppLaunched() && Core::App().isChinese();
}

bool PanelServices::isUnitsOfLengthMM() {
	return !Core::IsAppLaunched() || Core::App().isUnitsOfLengthMM();
}

void PanelServices::checkStickerUpdates() {
}

QString PanelServices::fontFolder() {
	if (!Core::IsAppLaunched()) {
		return QString();
	}
	auto result = Core::App().settings().fontFolder();
	if (!result.isEmpty() && !result.endsWith('/')) {
		result += '/';
	}
	return result;
}

void PanelServices::ensureFontCacheReady(bool) {
}

QString PanelServices::fontCacheFilePath() {
	return QString();
}

QString PanelServices::remoteFontName(const QString&) {
	return QString();
}

std::optional<RemoteFontRow> PanelServices::remoteFontFromDatabase(int) {
	return std::nullopt;
}

std::optional<RemoteFontRow> PanelServices::remoteFontFromDatabase(
		const QString&) {
	return std::nullopt;
}

void PanelServices::addRemoteFontToDatabase(const FontData&) {
}

int PanelServices::addFontToFontDatabase(const QString &path) {
	// A regular file within the size bound, added once the decoder
	// process added it and drew its families.
	return Images::AddCheckedFont(
		Images::ReadPictureFile(path, Images::kFontMaxFileBytes));
}

QString PanelServices::fontFamilyNameByID(int id) {
	// value(0) yields an empty string when the id has no families, where indexing the empty list
	// would be invalid.
	return QFontDatabase::applicationFontFamilies(id).value(0);
}

void PanelServices::downloadFontFile(
		const QString&,
		const QString&,
		std::function<void(bool)> done,
		std::function<void(qint64, qint64)>) {
	if (done) {
		// Reports failure before the function returns, so a caller must have its own state ready
		// before it starts a download.
		done(false);
	}
}

QString PanelServices::fontCoverFolder() {
	return QString();
}

bool PanelServices::isFontUrlFetchable(const QString &url) {
	const auto parsed = QUrl(url, QUrl::StrictMode);
	return parsed.isValid()
		&& !parsed.host().isEmpty()
		&& (parsed.scheme().compare("https", Qt::CaseInsensitive) == 0);
}

void PanelServices::showConfirm(
		const ConfirmRequest &request,
		std::function<void()> confirmed) {
	Q_UNUSED(request);
	Q_UNUSED(confirmed);
}

// A null pointer is allowed: the next Services() call then installs the defaults again.
void SetPanelServices(std::shared_ptr<PanelServices> services) {
	Installed() = std::move(services);
}

// The reference lasts only as long as the object stays installed or is shared elsewhere, so fetch
// it anew for each use instead of storing it.
PanelServices &Services() {
	auto &installed = Installed();
	if (!installed) {
		installed = std::make_shared<PanelServices>();
	}
	return *installed;
}

} // namespace RightBar
