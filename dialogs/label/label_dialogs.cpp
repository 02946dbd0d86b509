/*
 * Builds the label and template dialogs and hands them to the lower layers as callbacks.
 * InstallLabelDialogs() sets the two functions of the saver, then takes each installed set of
 * services as a copy, fills in its own entries and puts the set back, so that entries set by
 * others stay. The functions here that build a dialog look up the dialog window at each call and
 * show nothing when there is none.
 */
#include "dialogs/label/label_dialogs.h"

#include "Graphics/widgets/graphics_view.h"
#include "dialogs/label/cloud_save.h"
#include "dialogs/label/create_label.h"
#include "dialogs/label/label_library.h"
#include "dialogs/label/label_list.h"
#include "dialogs/label/label_services.h"
#include "dialogs/label/manage_cloud_template.h"
#include "dialogs/label/save_template.h"
#include "dialogs/label/switch_label.h"
#include "Graphics/graphics_hooks.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "main_widget/local_saver.h"
#include "window/dialog_host.h"

#include <QtCore/QPointer>

namespace Dialog {
namespace {


// Without a view or a window the chooser is still answered, with no value, so that a caller
// waiting for it is not left hanging.
void ShowSaveDialog(
		Graphics::View *view,
		Graphics::SaveRequest request,
		Main::SaveChooser choose) {
	Q_UNUSED(request);
	const auto window = Window::DialogWindow();
	if (!view || !window) {
		choose(std::nullopt);
		return;
	}
	auto font = view->font();
	// The object_ptr takes the box over at show(); the guarded pointer turns null should the box
	// be destroyed, so the code after it holds no dead pointer.
	const auto box = QPointer<Content>(new SaveTemplate(
		font,
		view->Template(),
		true,
		window,
		std::move(choose)));
	Dialog::show(object_ptr<Content>(box.data()), LayerOption::ReplaceShown);
	// Its answer saves this document: closed with it, it cancels.
	CloseWithDocument(box, view);
}

// Returns the shown prompt, in the form closeSwitchLabel takes to close it, or null without a
// window. The QPointer makes the result null too if the box is already gone when show() returns.
QWidget *ShowSwitchLabel(Main::SwitchLabelRequest request) {
	const auto window = Window::DialogWindow();
	if (!window) {
		return nullptr;
	}
	const auto box = new SwitchLabel(
		SwitchLabel::Option{
			.titleText = request.text,
			.showApplyToAll = request.showApplyToAll,
			.installedLabelName = request.labelName,
			.cableMismatch = request.cableMode,
		},
		request.onSwitch,
		request.onSecond,
		window,
		request.onExit,
		request.onOpenGeneral);
	const auto result = QPointer<QWidget>(box);
	Dialog::show(object_ptr<Content>(box), LayerOption::ReplaceShown);
	return result.data();
}

void ShowLibrary(LabelLibrary::Option option) {
	if (const auto window = Window::DialogWindow()) {
		Dialog::show(
			object_ptr<Content>(new LabelLibrary(option, window)),
			LayerOption::ReplaceShown);
	}
}

} // namespace

void ShowCreateLabel(const Core::Label &label, bool closeOnCancel) {
	const auto window = Window::DialogWindow();
	if (!window) {
		return;
	}
	Dialog::show(
		object_ptr<Content>(new CreateLabel(label, window, closeOnCancel)),
		LayerOption::ReplaceShown);
}

void InstallLabelDialogs() {
	Main::LocalTemplateSaver::SetSaveDialog(ShowSaveDialog);
	Main::LocalTemplateSaver::SetCloudSave([](
			Graphics::View *view,
			const QString &name,
			Graphics::SaveRequest request,
			QWidget *replacing,
			std::function<void(bool)> done,
			std::function<void(bool)> settled) {
		return SaveTemplateToCloud(
			view,
			name,
			false,
			request.wait,
			replacing,
			std::move(done),
			std::move(settled));
	});
	auto view = Graphics::InstalledViewServices();
	// The new-label menu of the tabs: Cancel only closes.
	view.showCreateLabel = [](const Core::Label &label) {
		ShowCreateLabel(label, true);
	};
	view.showLabelLibrary = [](bool switchLabel) {
		ShowLibrary({
			.showClose = true,
			.showBack = false,
			.switchLabel = switchLabel,
		});
	};
	Graphics::SetViewServices(std::move(view));

	auto main = Main::InstalledServices();
	main.showLabelList = [] {
		if (const auto window = Window::DialogWindow()) {
			Dialog::show(
				object_ptr<Content>(new LabelList(window)),
				LayerOption::ReplaceShown);
		}
	};
	// Returns false, without calling settled here, when there is no main widget, no current view
	// or an empty name; otherwise the result is that of SaveTemplateToCloud().
	main.saveToCloud = [](
			const QString &name,
			std::function<void(bool went)> settled) {
		const auto &hooks = Graphics::InstalledEditorHooks();
		const auto widget = hooks.mainWidget ? hooks.mainWidget() : nullptr;
		const auto mainWidget = dynamic_cast<MainWidget*>(widget);
		const auto view = mainWidget ? mainWidget->currentView() : nullptr;
		return view && !name.isEmpty() && SaveTemplateToCloud(
			view,
			name,
			true,
			false,
			nullptr,
			nullptr,
			std::move(settled));
	};
	main.showSwitchLabel = ShowSwitchLabel;
	// A prompt that is null or no SwitchLabel is ignored.
	main.closeSwitchLabel = [](QWidget *prompt) {
		if (const auto box = dynamic_cast<SwitchLabel*>(prompt)) {
			box->closeDialog();
		}
	};
	Main::SetServices(std::move(main));

	// The picker's ways into the library, the save dialog's manager.
	auto label = LabelServices();
	// The manager is shown with KeepShown, the other dialogs here with ReplaceShown.
	label.showCloudManager = [](
			std::shared_ptr<Graphics::Template> header,
			bool managerFlag) {
		if (const auto window = Window::DialogWindow()) {
			Dialog::show(
				object_ptr<Content>(new ManageCloudTemplate(
					std::move(header),
					managerFlag,
					window)),
				LayerOption::KeepShown);
		}
	};
	// Without a text the library has both Close and Back; with one it has Back alone.
	label.showLabelLibrary = [](QString text) {
		ShowLibrary({
			.text = text,
			.showClose = text.isEmpty(),
			.showBack = true,
			.switchLabel = false,
		});
	};
	SetLabelDialogServices(std::move(label));
}

} // namespace Dialog
