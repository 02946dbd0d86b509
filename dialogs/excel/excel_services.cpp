/*
 * Connects the canvas scene to the spreadsheet dialogs and gives the element palette its import
 * list. Each of the three services installed here builds a dialog on the dialog window, moves the
 * caller's callbacks into it and passes it to show(). The two data-selection services also read
 * the scene's pending-rebind state, which goes both into the dialog and into the choice of layer
 * options.
 */
#include "dialogs/excel/excel_services.h"

#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/scene_services.h"
#include "dialogs/excel/excel_bind_list.h"
#include "dialogs/excel/excel_import_list.h"
#include "dialogs/excel/select_data.h"
#include "window/dialog_host.h"

#include <QtCore/QPoint>

namespace Dialog {
namespace {

// A null scene counts as one with no rebind pending, so it gets ReplaceShown.
[[nodiscard]] LayerOptions ShowOptions(Graphics::Scene *scene) {
	return (scene && scene->isExcelRebindPending())
		? LayerOptions(LayerOption::ReplaceTop)
		: LayerOptions(LayerOption::ReplaceShown);
}

} // namespace

void InstallExcelSceneServices() {
	// Works on a copy of the services already installed and overwrites three members, so the
	// others survive when the copy is set again below.
	auto services = Graphics::InstalledSceneServices();
	services.showSelectData = [](
			Graphics::Scene *scene,
			std::shared_ptr<Data::DataExcelDocument> document,
			std::shared_ptr<Data::DataExcelSelected> selection,
			Graphics::Scene::ExcelBindDone done,
			std::function<void()> cancel) {
		// With no document nothing is shown, and neither done nor cancel is called.
		if (!document) {
			return;
		}
		const auto rebind = scene && scene->isExcelRebindPending();
		const auto box = new SelectData(
			document,
			selection,
			std::move(done),
			std::move(cancel),
			Window::DialogWindow(),
			rebind);
		box->setEditorScene(scene);
		show(object_ptr<Content>(box), ShowOptions(scene));
	};
	services.showSelectDataForFile = [](
			Graphics::Scene *scene,
			bool firstImport,
			const QString &name,
			const QString &path,
			std::shared_ptr<Data::DataExcelSelected> selection,
			Graphics::Scene::ExcelBindDone done,
			std::function<void()> cancel) {
		const auto rebind = scene && scene->isExcelRebindPending();
		const auto box = new SelectData(
			firstImport,
			name,
			path,
			selection,
			std::move(done),
			std::move(cancel),
			Window::DialogWindow(),
			rebind);
		box->setEditorScene(scene);
		show(object_ptr<Content>(box), ShowOptions(scene));
	};
	services.showExcelBindList = [](
			Graphics::Scene *,
			std::shared_ptr<Data::DataExcelSelected> selection,
			Graphics::Scene::ExcelBindDone bind,
			std::function<void()> remove,
			const Graphics::Scene::ExcelBindReason &reason) {
		using Kind = Graphics::Scene::ExcelBindReason::Kind;
		using Reason = ExcelBindList::Reason;
		const auto box = new ExcelBindList(
			std::move(selection),
			std::move(bind),
			std::move(remove),
			Window::DialogWindow());
		// The lambda runs at once, so capturing reason by reference is fine. Kind::Missing leaves
		// the switch and shares the final return with a kind that has no case.
		box->setReason([&] {
			switch (reason.kind) {
			case Kind::TooLarge: return Reason::TooLarge;
			case Kind::NotABook: return Reason::NotABook;
			case Kind::Unreadable: return Reason::Unreadable;
			case Kind::Missing: break;
			}
			return Reason::Missing;
		}(), reason.name);
		show(object_ptr<Content>(box), LayerOption::ReplaceShown);
	};
	Graphics::SetSceneServices(std::move(services));
}

// The list has no parent, so the caller has to own it. It is a managed popup with no selection,
// open callback or current path.
QWidget *CreatePaletteImportList() {
	return new ExcelImportList(nullptr, true, nullptr, nullptr, QString(), true);
}

void ShowPaletteImportList(QWidget *list, QPoint position) {
	// A list of the expected type is moved first and then opened through showWidget(); another
	// widget is just shown and raised, and null does nothing.
	if (const auto panel = dynamic_cast<ExcelImportList*>(list)) {
		panel->move(position);
		panel->showWidget();
	} else if (list) {
		list->move(position);
		list->show();
		list->raise();
	}
}

} // namespace Dialog
