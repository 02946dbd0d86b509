// The print entry and the switch to the printer's installed label stock.
#include "main_widget/main_widget.h"

#include "Data/data_label_name_rule.h"
#include "Graphics/graphics_template.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/view_services.h"
#include "core/application.h"
#include "core/global.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "main_widget/print_entry.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>

namespace {

using Main::CurrentPrinterState;

[[nodiscard]] bool PreviewOpen() {
	return Main::PrintPreviewOpen();
}

void WindowToast(const QString &text, Ui::Toast::IconType icon) {
	Main::ShowWindowToast(text, int(icon));
}

} // namespace

QString MainWidget::currentInstalledLabelName() const {
	// An empty function tells InstalledLabelName that nothing overrides the printer's answer. The
	// override is filled in only after launch, because the settings are read through Core::App(),
	// and only when the user's setting asks for it.
	auto override = std::function<QString(QString)>();
	if (Core::IsAppLaunched()
		&& Core::App().settings().customInputLabelName()) {
		override = Main::InstalledServices().customInputLabelName;
	}
	return Main::InstalledLabelName(CurrentPrinterState(), override);
}

// Describes the printer and the document to FirstPrintStop and acts on the first stop it returns.
// Only PrintStop::None falls out of the switch towards the preview; each other case returns.
void MainWidget::print() {
	const auto &services = Main::InstalledServices();
	const auto printer = CurrentPrinterState();
	const auto view = currentView();
	auto document = Main::PrintDocument{ .open = (view != nullptr) };
	if (view) {
		// The cast yields null both when the scene has no RFID item and when the item is of
		// another type, so hasRfid keeps its default in either case.
		if (const auto rfid = dynamic_cast<Graphics::Item::Rfid*>(
				view->Scene()->getRfidItem())) {
			document.hasRfid = true;
			document.rfidContentError = rfid->isErrorRfidContent();
		}
	}
	switch (Main::FirstPrintStop(printer, document)) {
	case Main::PrintStop::UnrecognisedLabel:
		if (services.showConfirm) {
			services.showConfirm({
				.style = 0,
				.title = Lang::details::Current(lng_editor_msg4),
				.text = Lang::details::Current(lng_editor_msg5),
				.confirm = Lang::details::Current(lng_ok),
			});
		}
		return;
	case Main::PrintStop::NoPrinter:
		if (services.showPrinterList) {
			services.showPrinterList();
		}
		return;
	// An update in progress ends the print silently, unlike a busy printer, which shows a toast.
	case Main::PrintStop::UpdateRunning:
		return;
	case Main::PrintStop::Busy:
		showToast(
			Lang::details::Current(lng_print_state_printing),
			Ui::Toast::Warning);
		return;
	case Main::PrintStop::RfidContentError:
		showToast(
			Lang::details::Current(lng_print_preview_rfid_content_error),
			Ui::Toast::Warning);
		return;
	case Main::PrintStop::RfidUnsupported:
		if (services.showConfirm) {
			// The confirmation may be answered after the tab is closed, so the callback holds the
			// view weakly and tests it first.
			const auto weak = QPointer<Graphics::View>(view);
			services.showConfirm({
				.style = 1,
				.title = Lang::details::Current(lng_label_switch_title),
				.text = Lang::details::Current(lng_print_preview_no_rfid_error),
				.confirm = Lang::details::Current(lng_rfid_delete_button_tips),
				.cancel = Lang::details::Current(lng_cancel),
				.confirmed = [=] {
					// Confirming only removes the RFID item, as an undoable step. It does not
					// resume the print, so print() has to be called again.
					if (weak) {
						weak->Scene()->removeRfidItemByUndo();
					}
				},
			});
		}
		return;
	case Main::PrintStop::NoDocument:
		return;
	case Main::PrintStop::None:
		break;
	}
	const auto weak = QPointer<Graphics::View>(view);
	const auto installed = currentInstalledLabelName();
	// The view is dereferenced without a test, so this relies on FirstPrintStop never returning
	// None for a document whose open flag is false.
	if (view->editorKind == 2 && !installed.isEmpty()) {
		// A cable label goes on once its stock is known to carry it, or
		// the user chose to continue with it.
		checkCableLabel(view, installed, nullptr, [=, this](bool skip) {
			// The check may answer later, so the conditions are tested again: the view must still
			// exist and be the current one, with no job running and no preview open.
			if (!weak || weak != currentView()
				|| CurrentPrinterState().jobBusy
				|| PreviewOpen()) {
				return;
			}
			// Printer state and label name are read afresh, since the values captured at the start
			// of print() may be stale by now.
			printContinue(
				weak,
				CurrentPrinterState(),
				currentInstalledLabelName(),
				skip);
		});
		return;
	}
	printContinue(weak, printer, installed, false);
}

void MainWidget::printContinue(
		QPointer<Graphics::View> view,
		const Main::PrinterState &printer,
		const QString &installed,
		bool skipLabelCompare) {
	if (!view) {
		return;
	}
	const auto scene = view->Scene();
	// Shared by the direct path and the tip box answer. The answer can come much later, so the
	// view, the job state and the preview are tested at the moment of opening.
	const auto open = [=] {
		if (!view
			|| CurrentPrinterState().jobBusy
			|| PreviewOpen()) {
			return;
		}
		if (const auto &show = Main::InstalledServices().showPrintPreview) {
			show(view->Scene());
		}
	};
	// An empty installed name means there is nothing to compare with, so the preview opens without
	// a question, as it does when skipLabelCompare is set.
	if (!skipLabelCompare
		&& Main::ComparesLabelStock(printer.type, printer.model)
		&& !installed.isEmpty()) {
		const auto labelName = view->Template()->label().labelName;
		if (!Data::LabelCompartRule(labelName, installed)) {
			const auto &show = Main::InstalledServices().showTipBox;
			if (show) {
				show({
					.kind = 0,
					.title = Lang::details::Current(lng_default_title),
					.text = Lang::details::Current(lng_label_print_switch_info),
					.confirm = Lang::details::Current(lng_switch),
					.cancel = Lang::details::Current(lng_continue_printing),
					.answer = [=, this](bool confirmed) {
						// Choosing the switch changes the label without opening the preview;
						// declining it opens the preview with the label unchanged.
						if (confirmed) {
							switchToInstalledLabel(installed);
						} else {
							open();
						}
					},
				});
			}
			// Reached on every mismatch, even with no tip box installed, so a mismatched label
			// never goes straight on to the preview.
			return;
		}
	}
	Q_UNUSED(scene);
	open();
}

// Looks for the label among the known records first and asks the detail service only when that
// fails. A fetched record has its preview downloaded before the switch is announced.
void MainWidget::switchToInstalledLabel(const QString &installed) {
	const auto known = Global::getLabelByName(installed);
	if (!known.labelName.isEmpty()) {
		Global::notifySwitchLabelChanged(known, false);
		return;
	}
	const auto &services = Graphics::InstalledViewServices();
	if (!services.requestLabelDetail) {
		WindowToast(
			Lang::details::Current(lng_check_label_not_found),
			Ui::Toast::Fail);
		return;
	}
	// Raised before the request, so that a callback running inside the call still finds the flag
	// set and clears it last.
	_labelDetailPending = true;
	const auto weak = QPointer<MainWidget>(this);
	services.requestLabelDetail(installed, [=](
			std::optional<Core::Label> detail) {
		if (!weak) {
			return;
		}
		// Cleared before the result is examined, so a missing detail does not leave it raised. On
		// success switchAfterPreview raises it again for the download.
		weak->_labelDetailPending = false;
		if (!detail) {
			WindowToast(
				Lang::details::Current(lng_check_label_not_found),
				Ui::Toast::Fail);
			return;
		}
		weak->switchAfterPreview(Main::RecordFromDetail(*detail), false);
	});
}

void MainWidget::switchAfterPreview(const Core::Label &label, bool all) {
	const auto &services = Graphics::InstalledViewServices();
	// Held through a shared pointer because the callback's captures are const copies, while the
	// stored function has to be reset after use. It stays empty when no loading display is
	// installed.
	const auto dismiss = std::make_shared<std::function<void()>>(
		services.showLoading ? services.showLoading(this) : nullptr);
	// Must precede the download call: downloadLabelPreview can call back with false before it
	// returns, and setting the flag afterwards would leave it raised.
	_labelDetailPending = true;
	const auto weak = QPointer<MainWidget>(this);
	downloadLabelPreview(label, [=](bool ok) {
		// The loading display is dismissed before the widget is tested, so it goes away even if
		// the widget was destroyed during the download.
		if (*dismiss) {
			(*dismiss)();
			*dismiss = nullptr;
		}
		if (!weak) {
			return;
		}
		weak->_labelDetailPending = false;
		if (!ok) {
			WindowToast(
				Lang::details::Current(lng_switch_label_download_fail),
				Ui::Toast::Fail);
			return;
		}
		Global::notifySwitchLabelChanged(label, all);
	});
}

// Streams the preview into a file and reports through done, which may run before this call returns
// when the request is refused. The label is taken by value because its local path is filled in
// here.
void MainWidget::downloadLabelPreview(
		Core::Label label,
		std::function<void(bool ok)> done) {
	const auto url = QUrl(label.previewUrl);
	const auto &download = Graphics::InstalledViewServices().download;
	const auto path = Global::labelPreviewCanonicalPath(label.previewUrl);
	// Only https previews are fetched, and only into the preview folder.
	if (url.scheme() != "https" || !download || path.isEmpty()) {
		done(false);
		return;
	}
	// QSaveFile does not create missing folders, so the parent must exist before open().
	QDir().mkpath(QFileInfo(path).absolutePath());
	// QSaveFile writes to a temporary file and replaces the target only on commit(), so an
	// interrupted download leaves an earlier preview intact. The handlers share ownership and keep
	// it alive until the last of them is released.
	const auto file = std::make_shared<QSaveFile>(path);
	if (!file->open(QIODevice::WriteOnly)) {
		done(false);
		return;
	}
	label.previewLocalPath = path;
	const auto failed = std::make_shared<bool>(false);
	download(label.previewUrl, Graphics::DownloadHandlers{
		.chunk = [=](const QByteArray &chunk) {
			// write() returns the bytes accepted, or -1 on error. If a 4096-byte chunk returns
			// 1024, the flag is set and later good chunks do not clear it.
			if (file->write(chunk) != chunk.size()) {
				*failed = true;
			}
		},
		.finished = [=] {
			// A failed write short-circuits the test, so commit() is not called and the incomplete
			// data never reaches the target path.
			if (*failed || !file->commit()) {
				done(false);
				return;
			}
			// The label is recorded only after the commit, so its previewLocalPath names a
			// finished file, and before done(true), whose receiver announces the switch.
			Global::cacheLabel(label);
			Global::insertOrReplaceLabel(label);
			done(true);
		},
		.failed = [=] {
			file->cancelWriting();
			done(false);
		},
	});
}
