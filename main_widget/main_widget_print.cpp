// The print entry and the switch to the printer's installed label stock.
#include "main_widget/main_widget.h"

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

[[nodiscard]] Main::PrinterState CurrentPrinterState() {
	const auto &read = Main::InstalledServices().printerState;
	return read ? read() : Main::ReadPrinterState();
}

[[nodiscard]] bool PreviewOpen() {
	const auto &open = Main::InstalledServices().printPreviewOpen;
	return open && open();
}

void WindowToast(const QString &text, Ui::Toast::IconType icon) {
	if (const auto window = Window::DialogWindow()) {
		Ui::Toast::showToast(window, text, icon, 3000);
	}
}

} // namespace

QString MainWidget::currentInstalledLabelName() const {
	auto override = std::function<QString(QString)>();
	if (Core::IsAppLaunched()
		&& Core::App().settings().customInputLabelName()) {
		override = Main::InstalledServices().customInputLabelName;
	}
	return Main::InstalledLabelName(CurrentPrinterState(), override);
}

void MainWidget::print() {
	const auto &services = Main::InstalledServices();
	const auto printer = CurrentPrinterState();
	const auto view = currentView();
	auto document = Main::PrintDocument{ .open = (view != nullptr) };
	if (view) {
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
			const auto weak = QPointer<Graphics::View>(view);
			services.showConfirm({
				.style = 1,
				.title = Lang::details::Current(lng_label_switch_title),
				.text = Lang::details::Current(lng_print_preview_no_rfid_error),
				.confirm = Lang::details::Current(lng_rfid_delete_button_tips),
				.cancel = Lang::details::Current(lng_cancel),
				.confirmed = [=] {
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
	// The cable-label check of the printer's stock is not part of this
	// road yet; a cable document goes on as if it had passed.
	printContinue(
		QPointer<Graphics::View>(view),
		printer,
		currentInstalledLabelName(),
		false);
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
	if (!skipLabelCompare
		&& Main::ComparesLabelStock(printer.type, printer.model)
		&& !installed.isEmpty()) {
		const auto labelName = view->Template()->label().labelName;
		if (!Main::LabelCompartRule(labelName, installed)) {
			const auto &show = Main::InstalledServices().showTipBox;
			if (show) {
				show({
					.kind = 0,
					.title = Lang::details::Current(lng_default_title),
					.text = Lang::details::Current(lng_label_print_switch_info),
					.confirm = Lang::details::Current(lng_switch),
					.cancel = Lang::details::Current(lng_continue_printing),
					.answer = [=, this](bool confirmed) {
						if (confirmed) {
							switchToInstalledLabel(installed);
						} else {
							open();
						}
					},
				});
			}
			return;
		}
	}
	Q_UNUSED(scene);
	open();
}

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
	const auto dismiss = std::make_shared<std::function<void()>>(
		services.showLoading ? services.showLoading(this) : nullptr);
	const auto finish = [=, this] {
		if (*dismiss) {
			(*dismiss)();
			*dismiss = nullptr;
		}
		_labelDetailPending = false;
	};
	_labelDetailPending = true;
	const auto weak = QPointer<MainWidget>(this);
	services.requestLabelDetail(installed, [=](
			std::optional<Core::Label> detail) {
		if (!weak) {
			return;
		}
		if (!detail) {
			finish();
			WindowToast(
				Lang::details::Current(lng_check_label_not_found),
				Ui::Toast::Fail);
			return;
		}
		auto label = *detail;
		if (label.labelType == 1) {
			label.width = 40.f;
		}
		weak->downloadLabelPreview(label, [=](bool ok) {
			finish();
			if (!ok) {
				WindowToast(
					Lang::details::Current(lng_switch_label_download_fail),
					Ui::Toast::Fail);
				return;
			}
			Global::notifySwitchLabelChanged(label, false);
		});
	});
}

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
	QDir().mkpath(QFileInfo(path).absolutePath());
	const auto file = std::make_shared<QSaveFile>(path);
	if (!file->open(QIODevice::WriteOnly)) {
		done(false);
		return;
	}
	label.previewLocalPath = path;
	const auto failed = std::make_shared<bool>(false);
	download(label.previewUrl, Graphics::DownloadHandlers{
		.chunk = [=](const QByteArray &chunk) {
			if (file->write(chunk) != chunk.size()) {
				*failed = true;
			}
		},
		.finished = [=] {
			if (*failed || !file->commit()) {
				done(false);
				return;
			}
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
