/*
 * Declares a dialog that keeps a spreadsheet document next to a working selection state, and
 * passes a document, a selection and a flag on through a callback. The state carries the column
 * choices, while the dialog itself holds the widgets, the loading overlay and the preview. Rows of
 * the column list talk back through a public group of row methods, which is why those are not
 * private. Row building, bulk check changes and preview loading are each declared as steps that
 * take a generation or token number, with the matching counters kept as fields.
 */
#pragma once

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "dialogs/dialog_content.h"
#include "dialogs/excel/excel_import_list.h"
#include "dialogs/excel/select_data_state.h"
#include "rpl/lifetime.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class QScrollArea;
class QTimer;

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Ui {
class ComboBox;
class IconButton;
class Label;
class PushButton;
class SwitchButton;
class ProgressWidget;
} // namespace Ui

namespace Dialog {

class ColumnSelectionRow;
class PreviewPanelContainer;
class ScenePreviewWidget;

// The data-selection dialog: which sheet and columns of a spreadsheet feed
// the label, as which element kinds, and whether the column names print
// with the values. Works on its own copy of the selection and hands it out
// through the confirm callback.
class SelectData final : public Content {
public:
	using Confirm = std::function<void(
		std::shared_ptr<Data::DataExcelDocument>,
		std::shared_ptr<Data::DataExcelSelected>,
		bool)>;

	// On an opened document; the rebind flag opens mode 3, else 2.
	SelectData(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		Confirm confirm,
		std::function<void()> cancel,
		QWidget *parent,
		bool rebind);
	// On a file, read at once: mode 3 with rebind, 0 for a first import,
	// else 2.
	SelectData(
		bool firstImport,
		const QString &name,
		const QString &path,
		std::shared_ptr<Data::DataExcelSelected> selection,
		Confirm confirm,
		std::function<void()> cancel,
		QWidget *parent,
		bool rebind);
	// Not defined here, because widget types such as Ui::ComboBox are only declared in this header
	// and their owning pointers need the full types to delete them.
	~SelectData();

	// The editor scene the dialog previews and compares with; the current
	// one of the main widget when not set.
	void setEditorScene(Graphics::Scene *scene);

	[[nodiscard]] int openMode() const {
		return _openMode;
	}
	// Dereferences _state without a check, so neither this nor the overload below may be called
	// before the state exists. The reference is good only as long as that state object lives.
	[[nodiscard]] const SelectDataState &state() const {
		return *_state;
	}
	[[nodiscard]] SelectDataState &state() {
		return *_state;
	}
	// Returned by value, so the caller shares ownership and can keep the selection after the
	// dialog is gone.
	[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> selection() const {
		return _state->selection();
	}
	// A reference to the member itself: it follows a later change of the document. Copy the
	// pointer to hold on to one particular document.
	[[nodiscard]] const std::shared_ptr<Data::DataExcelDocument> &document() const {
		return _document;
	}

	[[nodiscard]] int currentSheetIndex() const;
	[[nodiscard]] int currentSheetRowCount() const;
	[[nodiscard]] int currentSheetColumnCount() const;
	[[nodiscard]] bool isSwitchingImportedExcelFile() const;
	[[nodiscard]] bool isInteractionLocked() const;

	void okClicked();
	void cancelClicked();
	void sheetBoxCurrentIndexChanged(int index);
	void headerSwitchStatusChanged(bool on);
	void selectAllClicked(bool on);
	void openColumnConfig();
	void openFilePreview();
	void openSwitchedExcelFile(const QString &name, const QString &path);

	// The parts, for the dialog's own tests.
	[[nodiscard]] Ui::ComboBox *sheetBox() const;
	[[nodiscard]] Ui::SwitchButton *headerSwitch() const;
	[[nodiscard]] QCheckBox *allCheckBox() const;
	[[nodiscard]] Ui::PushButton *okButton() const;
	[[nodiscard]] Ui::PushButton *cancelButton() const;
	[[nodiscard]] Ui::Label *bottomTip() const;
	[[nodiscard]] Ui::IconButton *columnConfigButton() const;
	[[nodiscard]] Ui::IconButton *filePreviewButton() const;
	[[nodiscard]] QWidget *contentTip() const;
	[[nodiscard]] QPushButton *fileSelector() const {
		return _fileSelector;
	}
	// The import list of the file selector, made when first opened.
	[[nodiscard]] ExcelImportList *filePopup() const {
		// Null before the list is made and again once it has been destroyed, so check the result
		// at each use instead of storing it.
		return _filePopup;
	}
	void showFilePopup();
	// The vector is a copy, but its pointers own nothing, so do not keep it past the life of the
	// rows.
	[[nodiscard]] std::vector<ColumnSelectionRow*> builtRows() const;
	[[nodiscard]] bool rowsBuilt() const {
		return _rowsBuilt;
	}
	[[nodiscard]] bool bulkUpdateRunning() const {
		return _bulkUpdateRunning;
	}
	[[nodiscard]] int loadingDepth() const {
		return _loadingDepth;
	}
	[[nodiscard]] bool loadingDimmed() const {
		return _loadingDimmed;
	}
	// A reference to the member, empty until a scene is assigned; copy the shared pointer to keep
	// that scene alive.
	[[nodiscard]] const std::shared_ptr<Graphics::Scene> &previewScene() const {
		return _previewScene;
	}
	[[nodiscard]] int previewRefreshes() const {
		return _previewRefreshes;
	}
	[[nodiscard]] int previewLoadingStarts() const {
		return _previewLoadingStarts;
	}
	[[nodiscard]] bool previewIdle() const;
	[[nodiscard]] int previewRowIndex() const {
		return _previewRowIndex;
	}
	[[nodiscard]] bool hasPreviewContentOverflow() const;

	// Rows of the column list.
	void schedulePreviewRefresh(int delayMs, bool showLoading);
	void checkAllCheckBox();
	void rowCheckClicked(int column, bool on);
	void rowTypesReported(int column, SelectDataState::ColumnTypes list);
	void rowRfidTurnedOn(int column);
	void rowTagClosed(int column, int kind);
	[[nodiscard]] bool continuousStock() const {
		return _continuousStock;
	}

protected:
	void prepare() override;
	void parentResized() override;
	// The style's size, smaller where the window it is shown in is.
	[[nodiscard]] QSize fittedSize() const;

private:
	SelectData(QWidget *parent);

	void applyResponsiveLayout(const QSize &size);
	void loadSheet(int index, Data::DataSheet &sheet);
	void checkImportExcelAndTips(int rows, int visibleColumns);
	void updateImportContentTips();
	void initLoading();
	void startLoading(bool lock);
	void stopLoading(bool lock);
	void showLoadingNow();
	void rebuildColumnRows();
	void buildRowsStep(int generation, int from);
	void refreshRow(int column);
	void refreshBuiltColumnSelectionRows();
	void startBulkColumnSelectionUpdate(std::vector<int> columns, bool on);
	void processBulkColumnSelectionUpdate(int token);
	void finishBulkColumnSelectionUpdate(int token);
	void cancelBulkUpdate();

	[[nodiscard]] Graphics::Scene *editorScene() const;
	[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> buildPreviewSelected() const;
	void resetPreviewSceneCache();
	void startPreviewItemLoad(int token);
	void loadPreviewSceneItems(int token);
	void completePreviewItemLoad(int token);
	void finishPreviewItemLoad(int token);
	void fitPreview();
	[[nodiscard]] bool headerChecked() const;
	[[nodiscard]] std::vector<int> visibleColumns() const;

	// Decides how much of an earlier selection the state restores: mode 3 applies its checked
	// columns on whichever sheet is loaded, mode 2 only on the sheet it was made for, and mode 0
	// starts from a single default column.
	int _openMode = 0;
	bool _continuousStock = false;
	std::shared_ptr<Data::DataExcelDocument> _document;
	// Owned by the dialog alone. Replacing the object leaves references taken earlier from state()
	// dangling.
	std::unique_ptr<SelectDataState> _state;
	Confirm _confirm;
	std::function<void()> _cancel;

	// These object_ptr members own their widgets, unlike the plain pointers further down.
	object_ptr<QWidget> _topBar;
	object_ptr<Ui::Label> _sourceCaption;
	object_ptr<Ui::Label> _fileName;
	object_ptr<QWidget> _sheetFrame;
	object_ptr<Ui::Label> _sheetCaption;
	object_ptr<Ui::ComboBox> _sheetBox;
	object_ptr<QWidget> _separator;
	object_ptr<Ui::IconButton> _filePreview;
	object_ptr<Ui::Label> _headerCaption;
	object_ptr<Ui::SwitchButton> _headerSwitch;
	object_ptr<QCheckBox> _allCheckBox;
	object_ptr<Ui::PushButton> _ok;
	object_ptr<Ui::PushButton> _cancelButton;
	object_ptr<Ui::IconButton> _switchTip;
	object_ptr<Ui::Label> _previewCaption;
	object_ptr<Ui::IconButton> _warningIcon;
	object_ptr<Ui::Label> _bottomTip;
	object_ptr<Ui::IconButton> _columnConfig;
	object_ptr<QWidget> _contentTip;
	object_ptr<Ui::PlainLabel> _contentTipIcon;
	object_ptr<Ui::PlainLabel> _contentTipText;

	// Plain pointers from here on own nothing and start as null, so code that can run before the
	// widgets are built has to check them.
	QPushButton *_fileSelector = nullptr;
	QPointer<ExcelImportList> _filePopup;
	PreviewPanelContainer *_container = nullptr;
	QWidget *_previewHost = nullptr;
	ScenePreviewWidget *_preview = nullptr;
	QScrollArea *_scroll = nullptr;
	QWidget *_rowsContent = nullptr;

	// Declared after the owned widgets and so destroyed before them: subscriptions kept here end
	// while those widgets still exist. Moving it above them would turn that order round.
	rpl::lifetime _lifetime;

	// A QPointer, so it turns null by itself when the overlay is deleted elsewhere.
	QPointer<Ui::ProgressWidget> _overlay;
	QTimer *_overlayTimer = nullptr;
	bool _loadingLock = false;
	bool _loadingDimmed = false;
	// Counters, not flags, so that loads which overlap can be told from a single one; the locking
	// kind is counted apart.
	int _loadingDepth = 0;
	int _lockingDepth = 0;
	QSize _dialogSize;

	int _rowsBuildGeneration = 0;
	bool _rowsBuilt = false;
	std::vector<int> _rowColumns;
	int _previewRefreshToken = 0;
	int _previewRefreshes = 0;
	int _previewLoadingStarts = 0;
	bool _previewRunning = false;
	std::shared_ptr<Data::DataExcelSelected> _previewSelected;
	std::shared_ptr<Data::DataExcelSelected> _cachedPreviewSelected;
	QString _cachedPreviewPath;
	int _previewRowIndex = 0;

	// Shared ownership: the scene lives on while anyone outside still holds a copy from
	// previewScene().
	std::shared_ptr<Graphics::Scene> _previewScene;
	// Neither keeps this scene alive nor turns null when it is deleted, unlike the QPointer below,
	// so a non-null value does not prove that the scene still exists.
	Graphics::Scene *_previewSourceScene = nullptr;
	// Held as a QObject, so getting a Graphics::Scene back takes a cast. It reads null once the
	// object is destroyed.
	QPointer<QObject> _editorScene;

	bool _bulkUpdateRunning = false;
	bool _bulkUpdateChanged = false;
	bool _headerChangePending = false;
	bool _previewLoadingShown = false;
	int _bulkToken = 0;
	int _bulkNextIndex = 0;
	bool _bulkOn = false;
	int _headerChangeGeneration = 0;
	std::vector<int> _bulkColumns;

	QString _localFilePath;

};

} // namespace Dialog
