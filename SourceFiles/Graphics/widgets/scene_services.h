#pragma once

#include "Graphics/widgets/graphics_scene.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QWidget;

namespace Graphics {

// Services of the window, the dialogs and the usage tracking that the
// canvas scene uses; the higher layers install them. Each may be left
// empty: the scene then does without (no dialog, no event, no file).
struct SceneServices {
	// The window.

	// A modal open-file dialog: the chosen path, or empty.
	std::function<QString(
		const QString &caption,
		const QString &folder,
		const QString &filter)> openFileName;
	// Opens a label file as a document of its own.
	std::function<void(const QString &path)> openLabelFile;
	// Refreshes the title menu's entries for the view (paste after a copy).
	std::function<void(View *view)> updateTitleMenuBar;
	// Opens the alignment popup of the tool bar.
	std::function<void()> showAlignPopup;

	// Usage tracking: one event (key, value).
	std::function<void(const QString &key, const QString &value)> addUsageEvent;

	// Dialogs.

	// The selection dialog on the scene's bound document.
	std::function<void(
		Scene *scene,
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		Scene::ExcelBindDone done,
		std::function<void()> cancel)> showSelectData;
	// The selection dialog on a file (first import, display name, path).
	std::function<void(
		Scene *scene,
		bool firstImport,
		const QString &name,
		const QString &path,
		std::shared_ptr<Data::DataExcelSelected> selection,
		Scene::ExcelBindDone done,
		std::function<void()> cancel)> showSelectDataForFile;
	// Binds the label to another spreadsheet, or removes the binding.
	std::function<void(
		Scene *scene,
		std::shared_ptr<Data::DataExcelSelected> selection,
		Scene::ExcelBindDone bind,
		std::function<void()> remove,
		const Scene::ExcelBindReason &reason)> showExcelBindList;
	// The one-button tip box.
	std::function<void(
		const QString &title,
		const QString &text,
		const QString &confirm)> showTipBox;

	// Runs the spreadsheet text plan off the GUI thread; Qt's global pool
	// when empty. Tests install a manual one.
	std::function<QFuture<Scene::ExcelTextApplyPlan>(
		std::function<Scene::ExcelTextApplyPlan()> task)> runExcelPlan;
};

void SetSceneServices(SceneServices services);
[[nodiscard]] const SceneServices &InstalledSceneServices();

} // namespace Graphics
