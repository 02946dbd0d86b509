/*
 * Holds the application-wide state for label stocks and the event streams that let distant parts
 * of the program notify each other. Texts, folders and the language come from the installed
 * Environment, and stored stocks come from the installed LabelTable. Lookups go to the table
 * first, and getLabelById falls back to a built-in stock. Preview pictures are found by deriving a
 * file name from the url and joining it to the preview folder. Without a table, reads find nothing
 * and writes are skipped.
 */
#include "core/global.h"

#include "rpl/event_stream.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#include <atomic>

namespace Global {
namespace {

const auto kCableSceneId = QLatin1String("10");

std::atomic<int> QuitingApp = 0;
// A plain int, unlike QuitingApp, so blocking and checking must stay on one thread.
int CheckLabelBlocks = 0;

Environment Env;
std::shared_ptr<LabelTable> Table;

// The streams keep no last value: a consumer that subscribes after an event was fired does not get
// it.
rpl::event_stream<std::tuple<int, int, int, QString>> GeneralNotifications;
rpl::event_stream<int> SaveTemplateDialogClosed;
rpl::event_stream<std::tuple<int, int, int>> FirmwareProgress;
rpl::event_stream<QString> SaveTemplateName;
rpl::event_stream<Core::Label> CreateLabel;
rpl::event_stream<std::tuple<Core::Label, bool>> SwitchLabel;

// An empty file does not count, so a download that left zero bytes behind is passed over for the
// next candidate.
[[nodiscard]] bool IsUsable(const QString &path) {
	if (path.isEmpty()) {
		return false;
	}
	const auto info = QFileInfo(path);
	return info.isFile() && info.size() > 0;
}

} // namespace

// Replaces the whole set of callbacks, so a caller must fill in each one it needs; those left
// alone have the harmless defaults of the struct.
void SetEnvironment(Environment environment) {
	Env = std::move(environment);
}

void SetLabelTable(std::shared_ptr<LabelTable> table) {
	Table = std::move(table);
}

void setIsQuitingApp(int value) {
	QuitingApp = value;
}

bool isQuitingApp() {
	return QuitingApp > 0;
}

// Counts nested blocks: after true, true, false the check is still blocked. A surplus false is
// ignored, so it cannot cancel a later block.
void blockCheckLabel(bool block) {
	if (block) {
		++CheckLabelBlocks;
	} else if (CheckLabelBlocks > 0) {
		--CheckLabelBlocks;
	}
}

bool checkBlackCheckLabel() {
	return CheckLabelBlocks > 0;
}

rpl::producer<std::tuple<int, int, int, QString>> generalNotificationEvents() {
	return GeneralNotifications.events();
}

void setGeneralNotificationEvents(
		int kind,
		int second,
		int third,
		QString text) {
	GeneralNotifications.fire({ kind, second, third, std::move(text) });
}

rpl::producer<int> notifySaveTemplateDialogClosed() {
	return SaveTemplateDialogClosed.events();
}

void saveTemplateDialogClosed(int tabIndex) {
	SaveTemplateDialogClosed.fire_copy(tabIndex);
}

rpl::producer<std::tuple<int, int, int>> notifyUpdateFirmwareProgress() {
	return FirmwareProgress.events();
}

void updateFirmwareProgress(int first, int second, int third) {
	FirmwareProgress.fire({ first, second, third });
}

rpl::producer<QString> saveTemplateNameChanged() {
	return SaveTemplateName.events();
}

void notifySaveTemplateNameChanged(QString name) {
	SaveTemplateName.fire(std::move(name));
}

rpl::producer<Core::Label> createLabelChanged() {
	return CreateLabel.events();
}

void notifyCreateLabelChanged(const Core::Label &label) {
	CreateLabel.fire_copy(label);
}

rpl::producer<std::tuple<Core::Label, bool>> switchLabelChanged() {
	return SwitchLabel.events();
}

void notifySwitchLabelChanged(const Core::Label &label, bool all) {
	SwitchLabel.fire({ label, all });
}

Core::Label defaultLabel() {
	auto result = Core::Label();
	result.isCustom = true;
	result.labelId = QStringLiteral("0");
	result.labelName = QStringLiteral("K24-94");
	result.width = 50.f;
	result.height = 20.f;
	result.labelSize = result.savedLabelSize = QStringLiteral("50*20mm");
	result.labelType = 2;
	// With the default environment this gives "Label0".
	result.templateName = Env.newLabelText()
		+ QString::number(Env.newLabelNumber());
	return result;
}

Core::Label defaultCableLabel() {
	auto result = Core::Label();
	result.labelId = QStringLiteral("304");
	result.labelName = QStringLiteral("ZT-49O");
	result.width = 38.f;
	result.height = 25.f;
	result.labelSize = result.savedLabelSize = QStringLiteral("38*25mm");
	result.labelType = 2;
	result.direction = 1;
	result.templateName = Env.newCableLabelText()
		+ QString::number(Env.newLabelNumber());
	result.sceneType = kCableSceneId;
	result.previewUrl = Env.cableLabelPreviewUrl;
	// A picture compiled into the program's resources, so the cable stock has a preview before
	// anything is downloaded.
	result.previewLocalPath = QStringLiteral(":/Graphics/zt_49o.png");
	return result;
}

bool labelSupportsCable(const QString &sceneType) {
	const auto parts = sceneType.split(',', Qt::SkipEmptyParts);
	for (const auto &part : parts) {
		// Whole entries are compared: "1, 10" matches after trimming, while "110" does not.
		if (part.trimmed() == kCableSceneId) {
			return true;
		}
	}
	return false;
}

QString labelPreviewFileName(const QString &url) {
	if (url.isEmpty()) {
		return QString();
	}
	// The name comes from the back end: only a plain base name may be
	// joined onto the preview folder.
	const auto name = QUrl(url).fileName(QUrl::FullyDecoded);
	// The check runs on the decoded name, so "%2E%2E" is refused just like "..". A query is not
	// part of the name: "label.png?v=2" gives "label.png".
	if (name.isEmpty()
		|| name == QLatin1String(".")
		|| name == QLatin1String("..")
		|| name.contains('/')
		|| name.contains('\\')) {
		return QString();
	}
	return name;
}

QString labelPreviewCanonicalPath(const QString &url) {
	const auto name = labelPreviewFileName(url);
	// Plain joining, which relies on labelFolder ending with a slash. An unusable url gives an
	// empty path, not the bare folder.
	return name.isEmpty() ? QString() : (Env.labelFolder() + name);
}

QString resolveLabelPreviewPath(const Core::Label &label) {
	const auto canonical = labelPreviewCanonicalPath(label.previewUrl);
	auto candidates = QStringList();
	if (!canonical.isEmpty()) {
		candidates.push_back(canonical);
		// Finds the picture also when labelFolder comes without its closing slash: "/a" and
		// "b.png" give "/ab.png" above but "/a/b.png" here.
		const auto doubled = Env.labelFolder()
			+ '/'
			+ labelPreviewFileName(label.previewUrl);
		if (doubled != canonical) {
			candidates.push_back(doubled);
		}
	}
	// Comes last, so a downloaded picture wins over the path stored with the label, which may be a
	// built-in resource.
	candidates.push_back(label.previewLocalPath);
	for (const auto &candidate : candidates) {
		if (IsUsable(candidate)) {
			return candidate;
		}
	}
	return QString();
}

Core::Label getLabelById(QString labelId, bool cable) {
	const auto found = Table ? Table->findById(labelId) : std::nullopt;
	if (!found) {
		return cable ? defaultCableLabel() : defaultLabel();
	} else if (!cable) {
		// A stored stock is returned unchanged for ordinary labels, whatever its scenes are.
		return *found;
	} else if (!labelSupportsCable(found->sceneType)) {
		// A stock that exists but lacks scene "10" is replaced as a whole, so the cable editor
		// does not get paper it cannot use.
		return defaultCableLabel();
	}
	auto result = *found;
	// Building the fallback also calls newLabelNumber, even when just its preview fields are used,
	// so that callback should not hand out numbers that must not be skipped.
	const auto fallback = defaultCableLabel();
	// A stored copy of the built-in stock, known by id "304" or name "ZT-49O", gets the built-in
	// picture when it has none. One preview field already filled in is enough to leave both alone.
	if (result.previewUrl.isEmpty()
		&& result.previewLocalPath.isEmpty()
		&& (result.labelId == fallback.labelId
			|| result.labelName == fallback.labelName)) {
		result.previewUrl = fallback.previewUrl;
		result.previewLocalPath = fallback.previewLocalPath;
	}
	return result;
}

std::optional<Core::Label> findLabelById(const QString &labelId) {
	return Table ? Table->findById(labelId) : std::nullopt;
}

// There is no built-in fallback here: an unknown name gives a default Label with an empty labelId.
Core::Label getLabelByName(QString labelName) {
	const auto found = Table ? Table->findByName(labelName) : std::nullopt;
	return found.value_or(Core::Label());
}

bool insertOrReplaceLabel(Core::Label label) {
	if (!Table) {
		return false;
	}
	// The row is replaced as a whole, so a label that arrives without a local path would otherwise
	// wipe the one already stored.
	if (label.previewLocalPath.isEmpty()) {
		if (const auto existing = Table->findById(label.labelId)) {
			label.previewLocalPath = existing->previewLocalPath;
		}
	}
	return Table->insertOrReplace(label, Env.languageType());
}

bool cacheLabel(const Core::Label &label) {
	const auto canonical = labelPreviewCanonicalPath(label.previewUrl);
	auto stored = label;
	// Order of preference: the downloaded file, then the label's own path if it is usable, then
	// the place where the download will land. With no usable url the label's path stays as it is,
	// and if that is empty insertOrReplaceLabel keeps the stored one.
	if (IsUsable(canonical)) {
		stored.previewLocalPath = canonical;
	} else if (IsUsable(label.previewLocalPath)) {
		stored.previewLocalPath = label.previewLocalPath;
	} else if (!canonical.isEmpty()) {
		// The picture is expected there once it is downloaded.
		stored.previewLocalPath = canonical;
	}
	insertOrReplaceLabel(std::move(stored));
	return true;
}

void updatePreviewLocalPath(QString labelId, const std::string &path) {
	// An unknown id is ignored, so no row is made for a picture alone.
	if (Table && Table->findById(labelId)) {
		Table->updatePreviewLocalPath(labelId, QString::fromStdString(path));
	}
}

} // namespace Global
