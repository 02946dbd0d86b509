#pragma once

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "dialogs/dialog_content.h"
#include "dialogs/excel/excel_import_list.h"
#include "ui/widgets/plain_label.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QListWidget;
class QRadioButton;

namespace Ui {
class IconButton;
class ProgressWidget;
class PushButton;
} // namespace Ui

namespace Dialog {

// Repairs a label whose spreadsheet is gone: Rebind picks another file of
// the import history or of the user's cloud files (downloaded first when
// there is no local copy), or one imported from disk (and uploaded to the
// cloud for a logged-in user), and opens the data selection on it; Unlink,
// once confirmed, unbinds the label.
class ExcelBindList final : public Content {
public:
	using Done = std::function<void(
		std::shared_ptr<Data::DataExcelDocument>,
		std::shared_ptr<Data::DataExcelSelected>,
		bool)>;

	ExcelBindList(
		std::shared_ptr<Data::DataExcelSelected> selection,
		Done done,
		std::function<void()> unlink,
		QWidget *parent);

	// Why the box is shown, which its title says: the label's book is
	// missing, or there and refused; set before the box is shown.
	enum class Reason {
		Missing,
		TooLarge,
		NotABook,
		Unreadable,
	};
	void setReason(Reason reason, const QString &bookName);
	[[nodiscard]] QString titleText() const;
	[[nodiscard]] QString subtitleText() const;

	[[nodiscard]] Ui::PushButton *rebindButton() const {
		return _rebind;
	}
	[[nodiscard]] Ui::PushButton *unlinkButton() const {
		return _unlinkButton;
	}
	[[nodiscard]] QPushButton *uploadButton() const {
		return _upload;
	}
	[[nodiscard]] const std::vector<ImportEntry> &entries() const {
		return _entries;
	}
	[[nodiscard]] const std::vector<ImportEntry> &cloudEntries() const {
		return _cloudEntries;
	}
	// The large target offered while there is no file at all.
	[[nodiscard]] Ui::PushButton *uploadFileButton() const {
		return _uploadFile;
	}
	[[nodiscard]] Ui::IconButton *uploadIcon() const {
		return _uploadIcon;
	}
	// The spinner beside the tabs while an upload runs.
	[[nodiscard]] Ui::PushButton *busyButton() const {
		return _busy;
	}
	// The spinner in the file area while an upload runs without any file.
	[[nodiscard]] Ui::ProgressWidget *uploadProgress() const {
		return _progress;
	}
	[[nodiscard]] QWidget *tabBar() const {
		return _tabBar;
	}
	// The dashed frame around the file area, in the dialog's coordinates.
	[[nodiscard]] QRect fileAreaFrameRect() const;
	[[nodiscard]] QPushButton *localTab() const {
		return _localTab;
	}
	[[nodiscard]] QPushButton *cloudTab() const {
		return _cloudTab;
	}
	[[nodiscard]] bool isRemoteFileMode() const {
		return _cloudMode;
	}
	[[nodiscard]] bool uploadBusy() const {
		return _uploadBusy;
	}
	[[nodiscard]] bool downloadPending() const {
		return _downloadPending;
	}
	[[nodiscard]] std::vector<QRadioButton*> radios() const;

	void openSelectData(const QString &path, const QString &name);
	void disconnectExcelFile();
	void setFileMode(bool cloud);
	void downloadSelectedRemoteFile();

protected:
	void prepare() override;
	void paintEvent(QPaintEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void keyPressEvent(QKeyEvent *e) override;
	bool eventFilter(QObject *object, QEvent *event) override;

private:
	void initLocalFileList();
	void initRemoteFileList(std::function<void()> done);
	void refreshFileList();
	void updateOkButtonState();
	void rebindClicked();
	void openExcelFile();
	void setUploadButtonLoading(bool busy);
	void updateLayout();
	void updateContentSize();
	void setUploadTargetOver(bool over);
	[[nodiscard]] bool hasAnyExcelFile() const;
	void toast(ushort key, int kind);
	[[nodiscard]] bool selectedLocalFileReady() const;
	[[nodiscard]] bool selectedRemoteFileReady() const;

	std::shared_ptr<Data::DataExcelSelected> _selection;
	Done _done;
	std::function<void()> _unlink;
	Reason _reason = Reason::Missing;
	QString _bookName;
	std::vector<ImportEntry> _entries;
	std::vector<ImportEntry> _cloudEntries;
	std::optional<ImportEntry> _selectedEntry;
	QString _selectedPath;
	QString _selectedName;
	bool _cloudMode = false;
	bool _downloadPending = false;
	bool _uploadBusy = false;
	CloudListRequest _cloudList;
	QPushButton *_localTab = nullptr;
	QPushButton *_cloudTab = nullptr;
	QSize _contentSize;
	QWidget *_tabBar = nullptr;
	QWidget *_fileArea = nullptr;
	QWidget *_empty = nullptr;
	QWidget *_target = nullptr;
	Ui::IconButton *_uploadIcon = nullptr;
	Ui::PushButton *_uploadFile = nullptr;
	Ui::PushButton *_busy = nullptr;
	Ui::ProgressWidget *_progress = nullptr;
	Ui::PushButton *_rebind = nullptr;
	Ui::PushButton *_unlinkButton = nullptr;
	QPushButton *_upload = nullptr;
	QListWidget *_list = nullptr;

};

} // namespace Dialog
