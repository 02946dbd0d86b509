// Opening, creating, saving and recovering documents.
#include "main_widget/main_widget.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/crash_records.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/excel_preview.h"
#include "Graphics/widgets/tab_bar.h"
#include "Data/data_login_state.h"
#include "base/logs.h"
#include "core/application.h"
#include "core/global.h"
#include "crl/crl_main_queue.h"
#include "lang/lang_instance.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_services.h"
#include "main_widget/window_controller.h"
#include "main_widget/main_window.h"
#include "window/dialog_host.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QFileInfo>

namespace {

// Does nothing when no settings writer is installed, so callers need no check of their own.
void WriteSettings() {
	if (const auto &write = Main::InstalledServices().writeSettings) {
		write();
	}
}

// Stores the label id that addDefaultNewTable later starts from. A label without an id is skipped,
// so the id stored before it stays.
void RememberLabel(const Core::Label &label) {
	if (label.labelId.isEmpty() || !Core::IsAppLaunched()) {
		return;
	}
	Core::App().settings().setInstalledLabel(label.labelId);
	WriteSettings();
}

// Returns the number for the next default name and advances the stored one. A stored 0 is raised
// to 1, so the call returns 1 and stores 2.
[[nodiscard]] int TakeNewLabelNumber() {
	if (!Core::IsAppLaunched()) {
		// Without a launched application there are no settings to read, so the count lives in this
		// static and starts at 1 in each process.
		static auto counter = 1;
		return counter++;
	}
	auto &settings = Core::App().settings();
	const auto result = std::max(settings.newLabelNumber(), 1);
	settings.setNewLabelNumber(result + 1);
	return result;
}

[[nodiscard]] QString DefaultTemplateName(int number) {
	return QString("%1%2").arg(
		Lang::details::Current(lng_new_label_default_label)).arg(number);
}

// Brings the row pager in line with the scene's selected Excel rows. It accepts a null view, and a
// row count of 0 hides the pager.
void SetupRowPager(Graphics::View *view) {
	if (!view) {
		return;
	}
	const auto scene = view->Scene();
	if (const auto pager = view->excelPreview()) {
		const auto count = scene->selectExcelRowCount();
		pager->initExcelPreview(scene->selectExcelRowIndex(), count);
		pager->showExcelPreview(count > 0);
	}
}

} // namespace

void MainWidget::newFile() {
	// In the cable editor a new file goes straight to openCableEditor, before the tab limit is
	// tested here.
	if (_kind == 2) {
		openCableEditor();
		return;
	}
	if (refuseAtTabLimit()) {
		return;
	}
	showLabelPicker();
}

void MainWidget::showLabelPicker() {
	if (const auto &show = Main::InstalledServices().showLabelList) {
		show();
	} else {
		// Until the label picker exists: the built-in label stock, named
		// like every new document.
		auto label = Global::defaultLabel();
		label.templateName = QString();
		Global::notifyCreateLabelChanged(label);
	}
}

void MainWidget::openFile() {
	if (refuseAtTabLimit()) {
		return;
	}
	if (const auto &show = Main::InstalledServices().showOpenTemplate) {
		show();
		return;
	}
	// The cast gives null when the top-level window is not a MainWindow. The path then stays empty
	// and nothing opens, just as when the file dialog is cancelled.
	const auto window = qobject_cast<MainWindow*>(this->window());
	const auto controller = window ? window->windowController() : nullptr;
	const auto path = controller
		? controller->getFileDialog(
			Lang::details::Current(lng_title_file_action_open),
			// Where local saves go, so that they are found again.
			Main::LocalTemplateSaver::Folder(),
			"Korvid (*.korvid *.json)")
		: QString();
	if (!path.isEmpty()) {
		// The id -1 together with an empty name lets openLoadedFile look the path up among the
		// local templates.
		loadTemplateFromFile(path, -1, QString());
	}
}

// Opens an empty general document for the label. The tab limit is not tested here; newFile tests
// it before showing the picker.
void MainWidget::createDocument(Core::Label label) {
	RememberLabel(label);
	// The number is taken even when the label brings its own name. With 5 stored, a named label
	// uses up 5 and the next unnamed one is numbered 6.
	const auto number = TakeNewLabelNumber();
	if (label.templateName.isEmpty()) {
		label.templateName = DefaultTemplateName(number);
	}
	setEditorKind(1);
	const auto header = std::make_shared<Graphics::Template>(
		label.templateName,
		label);
	// The null JSON means the tab starts with no saved content, only the header and its label.
	_tabWidget->addTab(label.templateName, header, nlohmann::json());
	showHomePage(false, true);
	checkLabelAfterTemplateCreated();
}

void MainWidget::addDefaultNewTable() {
	// An empty id, from the settings or because the application has not launched, selects the
	// built-in default label below.
	const auto id = Core::IsAppLaunched()
		? Core::App().settings().installedLabel()
		: QString();
	auto label = id.isEmpty()
		? Global::defaultLabel()
		: Global::getLabelById(id, false);
	// Unlike createDocument, this replaces whatever template name the label carries.
	label.templateName = DefaultTemplateName(TakeNewLabelNumber());
	setEditorKind(1);
	const auto header = std::make_shared<Graphics::Template>(
		label.templateName,
		label);
	_tabWidget->addTab(label.templateName, header, nlohmann::json());
	showHomePage(false, true);
	checkLabelAfterTemplateCreated();
}

void MainWidget::loadTemplateFromFile(
		const QString &path,
		int templateId,
		QString templateName,
		std::function<void(Graphics::View*)> done) {
	if (refuseAtTabLimit() || path.isEmpty()) {
		if (done) {
			// Queued rather than called directly, so that a refusal also reports after this
			// function has returned, like a finished load.
			crl::on_main([done = std::move(done)] {
				done(nullptr);
			});
		}
		return;
	}
	// Files handed over meanwhile wait for this one.
	const auto opening = std::make_shared<Core::DocumentOpening>();
	// The widget can be destroyed while the fonts load, so the callback reaches it only through
	// this pointer.
	const auto weak = QPointer<MainWidget>(this);
	Graphics::Template::loadFromFile(path, [=](
			Graphics::Template::Loaded loaded) {
		// Naming the variable makes the [=] capture hold it. Otherwise it would be released when
		// loadTemplateFromFile returns, and files handed over meanwhile would no longer wait.
		Q_UNUSED(opening);
		// The pointer is null when the variant holds the other alternative, which is how a refused
		// file arrives.
		const auto result = std::get_if<
			std::tuple<std::shared_ptr<Graphics::Template>, nlohmann::json>>(
				&loaded);
		// Other documents may have filled the tabs while the fonts came.
		if (!weak || !result || weak->refuseAtTabLimit()) {
			if (done) {
				done(nullptr);
			}
			return;
		}
		const auto &[header, json] = *result;
		weak->openLoadedFile(
			path,
			templateId,
			templateName,
			header,
			json,
			done);
	});
}

void MainWidget::openLoadedFile(
		const QString &path,
		int templateId,
		QString templateName,
		const std::shared_ptr<Graphics::Template> &header,
		const nlohmann::json &json,
		const std::function<void(Graphics::View*)> &done) {
	// A caller that passes a positive id or a name keeps it. Only when both are missing does a
	// matching local record supply them.
	if (templateId <= 0 && templateName.isEmpty()) {
		// A label file of the local templates opens as that template, so
		// that saving it again keeps one record.
		if (const auto local = Main::LocalTemplateSaver::FindByFile(path)) {
			templateId = local->id;
			templateName = local->name;
		}
	}
	header->templateId = templateId;
	header->templateKind = 1;
	header->setFilename(path);
	if (!templateName.isEmpty()) {
		header->setTemplateName(templateName);
	}
	setEditorKind(1);
	_tabWidget->addTab(header->templateName(), header, json);
	showHomePage(false, true);

	// This is a copy, so the name set below does not change the header's label. The scene needs
	// that name because saveAsLocal and saveAsCloud propose the current label's templateName.
	auto label = header->label();
	RememberLabel(label);
	label.templateName = header->templateName();
	const auto view = currentView();
	if (view) {
		view->Scene()->setCurrentLabel(label);
		SetupRowPager(view);
	}
	if (done) {
		done(view);
	}
}

// Opens the document within the call. Text that cannot be loaded returns silently and adds no tab.
void MainWidget::loadTemplateFromJson(
		const QString &templateName,
		const QString &json,
		int templateId) {
	if (refuseAtTabLimit()) {
		return;
	}
	auto loaded = Graphics::Template::loadFromJson(templateName, json);
	const auto result = std::get_if<
		std::tuple<std::shared_ptr<Graphics::Template>, nlohmann::json>>(
			&loaded);
	if (!result) {
		return;
	}
	const auto &[header, document] = *result;
	// Without a positive id the header keeps the one it was loaded with.
	if (templateId > 0) {
		header->templateId = templateId;
	}
	RememberLabel(header->label());
	setEditorKind(1);
	_tabWidget->addTab(header->templateName(), header, document);
	showHomePage(false, true);
	SetupRowPager(currentView());
}

// Returns the number of tabs, not of ids. With three tabs of which one is closing after its save,
// the result is 3 while ids holds at most two entries.
int MainWidget::getAllTemplateID(QList<int> &ids) const {
	ids.clear();
	const auto count = _tabWidget->count();
	for (auto i = 0; i != count; ++i) {
		const auto view = _tabWidget->view(i);
		if (!view || view->closingAfterSave) {
			continue;
		}
		const auto header = view->Template();
		// The recordId is used only when templateId is exactly 0, so a document adds at most one
		// id.
		if (header->templateId != 0) {
			ids.push_back(header->templateId);
		} else if (header->recordId > 0) {
			ids.push_back(header->recordId);
		}
	}
	return count;
}

// Removes every tab with a cloud record or of kind 2, shows the home page if none remain, and
// returns true in all cases.
bool MainWidget::closeALLCloudTemplate() {
	auto found = true;
	while (found) {
		found = false;
		for (auto i = 0; i != _tabWidget->count(); ++i) {
			const auto view = _tabWidget->view(i);
			if (!view) {
				continue;
			}
			const auto header = view->Template();
			if (header->recordId > 0 || header->templateKind == 2) {
				// Removal shifts the tab indexes, so the scan starts again from 0. The loop ends
				// only because the view really leaves the tab widget here.
				_tabWidget->removeTabWithView(view);
				found = true;
				break;
			}
		}
	}
	if (!_tabWidget->count() && !_showingHomePage) {
		showHomePage(true, true);
	}
	return true;
}

// Saving.

bool MainWidget::save() {
	if (_kind == 2) {
		return false;
	}
	return saveView(false);
}

bool MainWidget::saveAs() {
	if (_kind == 2) {
		return false;
	}
	return saveView(true);
}

void MainWidget::saveAsCloud() {
	if (_kind == 2 || !currentView()) {
		return;
	}
	const auto &services = Main::InstalledServices();
	// Without a login token only the login is shown. The save is not resumed afterwards, so the
	// user has to start it again.
	if (Data::CurrentLogin().token().isEmpty()) {
		if (services.showLogin) {
			services.showLogin();
		}
		return;
	}
	if (services.showTemplateSaveAs) {
		// The first argument picks the kind of name dialog: 2 for cloud here, 1 for local in
		// saveAsLocal.
		services.showTemplateSaveAs(2, currentScene()->currentLabel().templateName);
	}
}

void MainWidget::saveAsLocal() {
	if (_kind == 2 || !currentView()) {
		return;
	}
	const auto proposed = currentScene()->currentLabel().templateName;
	if (const auto &show = Main::InstalledServices().showTemplateSaveAs) {
		show(1, proposed);
		return;
	}
	const auto view = currentView();
	_saver->askName(view, proposed, [=, this](std::optional<QString> name) {
		// A missing or blank answer saves nothing. Surrounding spaces are dropped, so " Box " is
		// saved as "Box".
		if (name && !name->trimmed().isEmpty()) {
			saveAsLocalProc(name->trimmed());
		}
	});
}

bool MainWidget::saveAsCloudProc(
		QString name,
		std::function<void(bool went)> settled) {
	const auto &services = Main::InstalledServices();
	// The token is tested again because the login can end while the name dialog is open. That
	// dialog is hidden first, and without a notice service the answer 0 just ends the call.
	if (Data::CurrentLogin().token().isEmpty()) {
		Window::HideDialog(anim::type::instant);
		const auto answer = services.showLoginNotice
			? services.showLoginNotice()
			: 0;
		if (answer == 1 && services.showLogin) {
			services.showLogin();
		}
		return false;
	}
	// The early false returns do not call settled, so the caller must act on the return value too.
	if (!currentView() || !services.saveToCloud) {
		return false;
	}
	// False when the save stopped at once (its message is on the name
	// dialog, which stays); a later stop before the request is told to
	// settled; the back end's answer reaches the user through the save's
	// own messages.
	return services.saveToCloud(name, std::move(settled));
}

bool MainWidget::saveAsLocalProc(QString name) {
	const auto view = currentView();
	if (!view) {
		return false;
	}
	const auto current = view->Template();
	const auto copy = std::make_shared<Graphics::Template>(
		current->templateName(),
		current->label(),
		current->direction(),
		current->getPageDirect());
	// The constructor takes only name, label and directions, so the ids, kind and filename are
	// carried over by hand. Another field that must survive a local save has to be added here.
	copy->templateId = current->templateId;
	copy->templateKind = current->templateKind;
	copy->recordId = current->recordId;
	copy->setFilename(current->filename());
	return Main::SaveTemplateToLocal(view, name, copy, true);
}

// Recovery.

void MainWidget::recover() {
	recoverFiles(Graphics::crashRecordFiles());
}

void MainWidget::offerCrashRecords(const QStringList &files) {
	LOG(("Crash records: offering %1 records of the last run."
		).arg(files.size()));
	const auto weak = QPointer<MainWidget>(this);
	const auto &show = Main::InstalledServices().showTipBox;
	// With no prompt available the records stay on disk untouched.
	if (!show) {
		return;
	}
	show({
		.kind = 4,
		.title = Lang::details::Current(lng_default_title),
		.text = Lang::details::Current(lng_msg_1_9_0_34),
		.confirm = Lang::details::Current(lng_msg_1_9_0_33),
		.cancel = Lang::details::Current(lng_msg_1_9_0_32),
		.answer = [=](bool restore) {
			if (!restore) {
				// Declining deletes the records even if the widget is gone by then, since this
				// call does not need it.
				Graphics::clearCrashRecordFiles();
			} else if (weak && !files.isEmpty()) {
				// The list passed in only decides whether there is something to restore; recover
				// reads the record files afresh.
				weak->recover();
			}
		},
	});
}

void MainWidget::recoverFiles(const QStringList &files) {
	for (const auto &path : files) {
		// Reaching the limit stops the loop, and the records not yet opened stay on disk for a
		// later recovery.
		if (refuseAtTabLimit()) {
			return;
		}
		auto file = QFile(path);
		if (!file.open(QIODevice::ReadOnly)) {
			continue;
		}
		const auto base = QFileInfo(path).completeBaseName();
		const auto parts = base.split('_');
		auto kind = 0;
		auto name = QString();
		// A base name such as crash_2_Box_17 gives kind 2 and the name Box; the fourth part is not
		// read. Any other shape leaves kind 0 and an empty name.
		if (parts.size() == 4 && parts[0] == "crash") {
			auto ok = false;
			const auto value = parts[1].toInt(&ok);
			if (ok) {
				kind = value;
				name = parts[2];
			}
		}
		const auto content = QString::fromUtf8(file.readAll());
		file.close();
		if (content.isEmpty()) {
			QFile::remove(path);
			continue;
		}
		auto loaded = Graphics::Template::loadFromJson(
			name.isEmpty() ? base : name,
			content);
		const auto result = std::get_if<
			std::tuple<std::shared_ptr<Graphics::Template>, nlohmann::json>>(
				&loaded);
		if (!result) {
			// An empty or unreadable record is deleted so that it is not offered again, while a
			// file that could not be opened above is kept.
			QFile::remove(path);
			continue;
		}
		const auto &[header, json] = *result;
		header->templateKind = 1;
		// The name from the file name wins, then the header's own, then the label's name, and last
		// the base name.
		if (!name.isEmpty()) {
			header->setTemplateName(name);
		} else if (header->templateName().isEmpty()) {
			const auto labelName = header->label().labelName;
			header->setTemplateName(labelName.isEmpty() ? base : labelName);
		}
		// Only kind 2 selects the cable editor; 0 and any other value fall back to the general
		// one.
		setEditorKind(kind == 2 ? 2 : 1);
		_tabWidget->addTab(header->templateName(), header, json);
		showHomePage(false, true);
		if (const auto view = currentView()) {
			// Marked unsaved because the record is deleted just below, which leaves the open tab
			// holding the recovered work.
			view->setSaved(false);
			SetupRowPager(view);
		}
		// Deleted only after the tab exists, so an interruption before this point leaves the
		// record available.
		QFile::remove(path);
	}
}

// Printing.

void MainWidget::doPrint() {
	print();
}

bool MainWidget::labelDetailPending() const {
	return _labelDetailPending;
}
