#pragma once

#include "Data/data_excel_selected.h"

#include "rpl/lifetime.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QGraphicsOpacityEffect;

namespace Data {
struct ExcelFileParams;
} // namespace Data

namespace Ui {
class IconButton;
} // namespace Ui

namespace Dialog {

// One entry of the import list: a file of the import history (its working
// copy and display name) or a cloud file (its id, name, address and object
// key, and the local copy when there is one).
struct ImportEntry {
	QString path;
	QString name;
	int fileId = 0;
	QString fileName;
	QString fileUrl;
	QString ossPath;
	// A history entry whose working copy is gone: listed, not offered.
	bool missing = false;
};

// The import history's files, each with its cloud record when it has one.
[[nodiscard]] std::vector<ImportEntry> LocalImportEntries();
// A listed cloud file, with its local copy when the user's records name
// one; name is its display name until a local copy names it.
[[nodiscard]] ImportEntry CloudImportEntry(
	const Data::ExcelFileParams &file,
	QString name);

// The request for the user's cloud files of a spreadsheet dialog, one at
// a time: a call while it runs only waits for it, and when it ends,
// however it ends, every waiting continuation runs once.
class CloudListRequest final {
public:
	// The listed files when ok; a request that did not start is no ok one.
	struct Listed {
		std::vector<ImportEntry> entries;
		bool ok = false;
		bool started = false;
	};

	// Adds the continuation; unless a request runs already, asks for the
	// first page of the list, each entry named as CloudImportEntry with
	// the file's original name or with none. When it ends, received gets
	// what was listed, then the continuations run. Nothing runs once context, which holds this object, is gone.
	void request(
		QObject *context,
		const QString &token,
		bool originalNames,
		std::function<void(Listed listed)> received,
		std::function<void()> done);

	[[nodiscard]] bool running() const {
		return _running;
	}

private:
	void end();

	bool _running = false;
	std::vector<std::function<void()>> _waiters;

};

// A row of the import list: the file's name, its check box in edit mode
// and, on hover, the buttons that upload a local file, download a cloud
// file and, when the list is managed, delete the entry. While a transfer
// runs the row shows its progress and offers no button.
class ExcelImportListItemView final : public QWidget {
public:
	ExcelImportListItemView(
		QWidget *parent,
		ImportEntry entry,
		bool editMode,
		bool manageable,
		bool local = true);

	[[nodiscard]] const ImportEntry &entry() const {
		return _entry;
	}
	[[nodiscard]] QCheckBox *checkBox() const {
		return _check;
	}
	[[nodiscard]] Ui::IconButton *fileIcon() const {
		return _fileIcon;
	}
	[[nodiscard]] QPushButton *deleteButton() const {
		return _delete;
	}
	[[nodiscard]] QPushButton *openButton() const {
		return _open;
	}
	[[nodiscard]] QPushButton *uploadButton() const {
		return _upload;
	}
	[[nodiscard]] QPushButton *downloadButton() const {
		return _download;
	}
	[[nodiscard]] QProgressBar *progressBar() const {
		return _progress;
	}
	[[nodiscard]] bool local() const {
		return _local;
	}
	// A local row whose working copy is gone.
	[[nodiscard]] bool missing() const;

	void setEntry(ImportEntry entry);
	// Shows the buttons the row offers (hover) or hides them.
	void showButtons(bool shown);
	// total < 0 hides the progress.
	void setProgress(qint64 value, qint64 total);

protected:
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;

private:
	void showEntry();

	ImportEntry _entry;
	bool _editMode = false;
	bool _manageable = false;
	bool _local = true;
	Ui::IconButton *_fileIcon = nullptr;
	QCheckBox *_check = nullptr;
	QPushButton *_open = nullptr;
	QPushButton *_upload = nullptr;
	QPushButton *_download = nullptr;
	QPushButton *_delete = nullptr;
	QProgressBar *_progress = nullptr;

};

// The panel from which the user picks the spreadsheet that feeds a label.
// Two segments: the spreadsheets imported on this computer, newest first,
// and the logged-in user's cloud files ("Cloud(n/20)"); a button that
// imports one from disk (on the cloud segment it also uploads it, or asks
// to log in), and the template. Rows upload local files and download cloud
// ones. In popup mode (the element palette) it fades in and out, closes on
// a click outside and hands the file to the current scene; in the
// data-selection dialog it hands it to a callback. Managed lists have an
// edit mode that deletes entries, in the cloud too.
class ExcelImportList final : public QWidget {
public:
	using Open = std::function<void(
		const QString &name,
		const QString &path,
		std::shared_ptr<Data::DataExcelSelected> selection)>;

	ExcelImportList(
		QWidget *parent,
		bool popupMode,
		std::shared_ptr<Data::DataExcelSelected> selection,
		Open open,
		QString currentPath,
		bool manageable);
	~ExcelImportList();

	void showWidget();
	void closeWidget();
	void openExcelFile();
	void saveTemplate();
	void refreshByDeleteExcelHistory(bool edit);
	void clearCheckedEntries();
	void removeEntry(const QString &path);

	// The segment shown: 0 local, 1 cloud.
	void setSegment(int segment);
	[[nodiscard]] int segment() const {
		return _segment;
	}
	// Reloads both lists (the cloud one from the back end).
	void initExcelParams();

	// The cloud side; done runs on the GUI thread while the panel lives.
	void uploadExcelFile(
		const QString &path,
		const QString &name,
		std::function<void(bool ok, const QString &path)> done,
		std::function<void(qint64 sent, qint64 total)> progress);
	void downloadExcelFile(
		const ImportEntry &entry,
		const QString &path,
		const QString &name,
		std::function<void(bool ok, const QString &path, int fileId)> done,
		std::function<void(qint64 received, qint64 total)> progress);
	// Deletes cloud files once the back end confirmed it: their objects and
	// records go then; with local set, their listed local copies too.
	void removeRemoteEntries(const std::vector<ImportEntry> &entries, bool local);

	// Row actions, as their buttons and clicks run them.
	void rowClicked(ExcelImportListItemView *row);
	void rowUpload(ExcelImportListItemView *row);
	void rowDownload(ExcelImportListItemView *row);
	void rowDelete(ExcelImportListItemView *row);

	[[nodiscard]] const std::vector<ImportEntry> &entries() const {
		return _entries;
	}
	[[nodiscard]] const std::vector<ImportEntry> &cloudEntries() const {
		return _cloudEntries;
	}
	[[nodiscard]] QPushButton *localSegmentButton() const {
		return _localSegment;
	}
	[[nodiscard]] QPushButton *cloudSegmentButton() const {
		return _cloudSegment;
	}
	[[nodiscard]] Ui::PlainLabel *loggedOutTitle() const {
		return _loggedOutTitle;
	}
	[[nodiscard]] bool loggedIn() const {
		return _loggedIn;
	}
	[[nodiscard]] bool busy() const {
		return _busy > 0;
	}
	[[nodiscard]] bool transferRunning() const {
		return !_uploads.empty() || !_downloads.empty();
	}
	[[nodiscard]] std::vector<ExcelImportListItemView*> rows() const;
	// The tooltip icon inside the open button's right end.
	[[nodiscard]] Ui::IconButton *tipsIcon() const {
		return _tips;
	}
	[[nodiscard]] QPushButton *openButton() const {
		return _openButton;
	}
	[[nodiscard]] QPushButton *editButton() const {
		return _edit;
	}
	[[nodiscard]] QPushButton *clearButton() const {
		return _clear;
	}
	[[nodiscard]] QCheckBox *selectAllBox() const {
		return _selectAll;
	}
	[[nodiscard]] QPushButton *templateButton() const {
		return _template;
	}
	[[nodiscard]] bool editMode() const {
		return _editMode;
	}

	// The embedded template of the interface language and its proposed
	// file name.
	[[nodiscard]] static QString TemplateResource();
	[[nodiscard]] static QString TemplateFileName();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void paintEvent(QPaintEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;

	void resizeEvent(QResizeEvent *e) override;

private:
	void initLocalFileList();
	void initRemoteFileList(std::function<void()> done);
	void refreshExcelHistory();
	void placeTipsIcon();
	void updateSwitchFileButton();
	void checkAllCheckBox();
	void closeAndOpenSelectedExcel(const QString &name, const QString &path);
	void runPendingOpenSelectedExcel();
	void openSelectedExcel(const QString &name, const QString &path);
	// Asks before the entries of a segment go; the check box offers the
	// other side of the entries that have both.
	void confirmRemoval(std::vector<ImportEntry> entries, bool local);
	void removePaths(const std::vector<QString> &paths);
	void openButtonClicked();
	void showLogin();
	void startProgress();
	void stopProgress();
	void fade(bool in, std::function<void()> finished);
	void toast(ushort key, int kind);
	[[nodiscard]] ExcelImportListItemView *rowOf(const QString &path, int fileId) const;

	bool _popupMode = false;
	bool _manageable = false;
	bool _editMode = false;
	bool _closing = false;
	bool _closeArmed = true;
	bool _loggedIn = false;
	int _segment = 0;
	int _cloudCount = 0;
	int _busy = 0;
	std::shared_ptr<Data::DataExcelSelected> _selection;
	Open _open;
	QString _currentPath;
	std::vector<ImportEntry> _entries;
	std::vector<ImportEntry> _cloudEntries;
	std::vector<QString> _uploads;
	std::vector<int> _downloads;
	CloudListRequest _cloudList;
	bool _pendingOpen = false;
	QString _pendingName;
	QString _pendingPath;
	QPointer<QGraphicsOpacityEffect> _fade;
	rpl::lifetime _lifetime;
	rpl::lifetime _shownLifetime;
	int _tabIndex = -1;

	Ui::PlainLabel *_title = nullptr;
	QPushButton *_localSegment = nullptr;
	QPushButton *_cloudSegment = nullptr;
	Ui::PlainLabel *_loggedOutTitle = nullptr;
	Ui::PlainLabel *_loggedOutHint = nullptr;
	QWidget *_overlay = nullptr;
	QPushButton *_edit = nullptr;
	QPushButton *_done = nullptr;
	QPushButton *_openButton = nullptr;
	Ui::IconButton *_tips = nullptr;
	QListWidget *_list = nullptr;
	Ui::PlainLabel *_empty = nullptr;
	QCheckBox *_selectAll = nullptr;
	QPushButton *_clear = nullptr;
	QPushButton *_template = nullptr;

};

} // namespace Dialog
