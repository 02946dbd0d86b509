#pragma once

#include "core/label.h"
#include "rpl/producer.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Graphics {

class View;
class TabWidget;
class ManageOverlay;

// How a document is saved.
enum class SaveWay {
	// The save dialog: a document never saved, or a cloud document while
	// nobody is logged in.
	Dialog,
	// At once into its local template.
	Local,
	// At once into its cloud template.
	Cloud,
};

// What a save is asked with.
struct SaveRequest {
	// Skips the refusal of a document without elements (handed to the
	// dialog).
	bool force = false;
	// The number the caller waits for (-1 none); handed to the dialog.
	int resultId = -1;
	// The cloud request waits for the back end's reply.
	bool wait = false;
};

// The save operations and the save dialog. The main widget installs the
// local one, the cloud-data layer the cloud one.
//
// `done` runs once, on the GUI thread, with true only when the document
// really was saved (the cloud one: once the back end confirmed it), and
// with false when the save failed or the dialog was cancelled. The view
// marks the document saved and hands on the result id only then; the
// saver itself neither marks the view nor fires the result id.
class TemplateSaver {
public:
	using Done = std::function<void(bool saved)>;

	virtual ~TemplateSaver() = default;

	virtual void save(
		View *view,
		SaveWay way,
		SaveRequest request,
		Done done) = 0;
};

// An answer of the save prompt.
enum class SavePromptAnswer {
	Save,
	DontSave,
	Closed,
};

// A preview download: chunks, then one of the two ends.
struct DownloadHandlers {
	std::function<void(const QByteArray &chunk)> chunk;
	std::function<void()> finished;
	std::function<void()> failed;
};

// Services of the main window, the dialogs, the back end and the usage
// tracking that the views, the tab strip and the document tabs use. The
// higher layers install them; each may be left empty and is then skipped.
struct ViewServices {
	std::shared_ptr<TemplateSaver> saver;

	// The main widget.

	// Shows the home page (true, its lists reloaded with `reload`) or the
	// current document's editor (false).
	std::function<void(bool home, bool reload)> showHomePage;
	[[nodiscard]] bool homePageShown() const;
	std::function<bool()> isHomePageShown;
	// The tool bar's save button.
	std::function<void(bool enabled)> enableSave;
	// The document tabs of the main widget.
	std::function<TabWidget*()> tabWidget;
	// A new cable-label document on the default cable label stock.
	std::function<void()> openCableEditor;
	// A new document on the built-in default label stock.
	std::function<void()> addDefaultNewTable;
	// The deferred label check of a shown view: when the label switch asks
	// for it, runs the main widget's label check.
	std::function<void()> checkLabelAgain;

	// Dialogs.

	// The save prompt of a closing tab with its texts.
	std::function<void(
		const QString &title,
		const QString &text,
		const QString &confirm,
		const QString &cancel,
		std::function<void(SavePromptAnswer)> answer)> askToSave;
	// Renames the current document (name: its template name).
	std::function<void(int tabIndex, const QString &name)> showRenameLabel;
	// The template configuration overlay of a view, made hidden with it.
	std::function<std::unique_ptr<ManageOverlay>(View *view)>
		createManageView;
	// The custom-size dialog on a record.
	std::function<void(const Core::Label &label)> showCreateLabel;
	// The label library: a new document from the chosen label, or with
	// `switchLabel` the current document switched to it.
	std::function<void(bool switchLabel)> showLabelLibrary;
	// The label picker on the main window.
	std::function<void()> showLabelList;
	// A waiting layer over the widget; the result dismisses it.
	std::function<std::function<void()>(QWidget *over)> showLoading;
	// The first-run guide.
	std::function<bool()> guideShowing;
	std::function<void()> closeGuide;
	// The first step of the label-editing guide.
	std::function<void()> showEditLabelGuide;
	// The continuous-label guide step over the widget, with its text (the
	// standard one when empty).
	std::function<void(QWidget *highlight, const QString &text)>
		showContinueLabelGuide;

	// Data.

	// Whether the user has a recently used template (the local table, for
	// the logged-in user or the local templates).
	std::function<bool()> hasRecentlyUsed;
	// The number of recently used templates of the user's lists.
	std::function<int()> recentTemplatesCount;
	// Fires whether the recently used list is empty, on each change.
	std::function<rpl::producer<bool>()> recentlyUsedIsEmpty;
	// The catalogue's label by name; `done` runs later on the GUI thread,
	// once, with the record or nothing.
	std::function<void(
		const QString &name,
		std::function<void(std::optional<Core::Label>)> done)> requestLabelDetail;
	// A download of an address; the handlers run on the GUI thread.
	std::function<void(const QString &url, DownloadHandlers handlers)> download;

	// The desktop and the usage tracking.
	std::function<void(const QString &url)> openUrl;
	std::function<void(const QString &key, const QString &value)> addUsageEvent;
	// Writes the settings file.
	std::function<void()> writeSettings;
};

void SetViewServices(ViewServices services);
[[nodiscard]] const ViewServices &InstalledViewServices();

} // namespace Graphics
