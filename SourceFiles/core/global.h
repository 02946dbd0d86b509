#pragma once

#include "core/label.h"

#include "rpl/producer.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace Global {

// What the application-wide state takes from the layers above; the
// application installs it at start.
struct Environment {
	// The texts of lng_new_label_default_label and lng_new_cable_label.
	std::function<QString()> newLabelText = [] {
		return QStringLiteral("Label");
	};
	std::function<QString()> newCableLabelText = [] {
		return QStringLiteral("Edit Cable Label");
	};
	std::function<int()> newLabelNumber = [] { return 0; };

	// The folder of downloaded label previews, ending with "/".
	std::function<QString()> labelFolder = [] { return QString(); };

	// The back end's current language code.
	std::function<int()> languageType = [] { return 0; };

	// Where the preview picture of the built-in cable stock is downloaded.
	QString cableLabelPreviewUrl;
};

void SetEnvironment(Environment environment);

// The stored label stocks, one per labelId; installed by the storage
// layer. A failed read counts as a missing stock.
class LabelTable {
public:
	virtual ~LabelTable() = default;

	[[nodiscard]] virtual std::optional<Core::Label> findById(
		const QString &labelId) = 0;
	[[nodiscard]] virtual std::optional<Core::Label> findByName(
		const QString &labelName) = 0;
	virtual bool insertOrReplace(
		const Core::Label &label,
		int languageType) = 0;
	virtual bool updatePreviewLocalPath(
		const QString &labelId,
		const QString &path) = 0;
};

void SetLabelTable(std::shared_ptr<LabelTable> table);

void setIsQuitingApp(int value);
[[nodiscard]] bool isQuitingApp();

// Raised while a label-choosing dialog is open; never below zero.
void blockCheckLabel(bool block);
[[nodiscard]] bool checkBlackCheckLabel();

[[nodiscard]] rpl::producer<std::tuple<int, int, int, QString>>
generalNotificationEvents();
void setGeneralNotificationEvents(
	int kind,
	int second,
	int third,
	QString text);

[[nodiscard]] rpl::producer<int> notifySaveTemplateDialogClosed();
void saveTemplateDialogClosed(int tabIndex);

[[nodiscard]] rpl::producer<std::tuple<int, int, int>>
notifyUpdateFirmwareProgress();
void updateFirmwareProgress(int first, int second, int third);

[[nodiscard]] rpl::producer<QString> saveTemplateNameChanged();
void notifySaveTemplateNameChanged(QString name);

[[nodiscard]] rpl::producer<Core::Label> createLabelChanged();
void notifyCreateLabelChanged(const Core::Label &label);

[[nodiscard]] rpl::producer<std::tuple<Core::Label, bool>>
switchLabelChanged();
void notifySwitchLabelChanged(const Core::Label &label, bool all);

[[nodiscard]] Core::Label defaultLabel();
[[nodiscard]] Core::Label defaultCableLabel();

// Whether the comma-separated scene ids hold "10", the cable editor.
[[nodiscard]] bool labelSupportsCable(const QString &sceneType);

// The base name of the url's file, or empty when it has none that is safe
// to use inside the preview folder.
[[nodiscard]] QString labelPreviewFileName(const QString &url);
[[nodiscard]] QString labelPreviewCanonicalPath(const QString &url);
[[nodiscard]] QString resolveLabelPreviewPath(const Core::Label &label);

[[nodiscard]] Core::Label getLabelById(QString labelId, bool cable);
// The stored stock of the id, without the built-in fall-back.
[[nodiscard]] std::optional<Core::Label> findLabelById(const QString &labelId);
[[nodiscard]] Core::Label getLabelByName(QString labelName);
bool insertOrReplaceLabel(Core::Label label);
bool cacheLabel(const Core::Label &label);
void updatePreviewLocalPath(QString labelId, const std::string &path);

} // namespace Global
