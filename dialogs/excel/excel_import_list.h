#pragma once

#include "Data/data_excel_selected.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace Dialog {

// One entry of the import history as the list shows it: the working copy
// and its display name.
struct ImportEntry {
	QString path;
	QString name;
};

// A row of the import list: the file's name, its check box in edit mode
// and, when the list is managed, a delete button.
class ExcelImportListItemView final : public QWidget {
public:
	ExcelImportListItemView(
		QWidget *parent,
		ImportEntry entry,
		bool editMode,
		bool manageable);

	[[nodiscard]] const ImportEntry &entry() const {
		return _entry;
	}
	[[nodiscard]] QCheckBox *checkBox() const {
		return _check;
	}
	[[nodiscard]] QPushButton *deleteButton() const {
		return _delete;
	}
	[[nodiscard]] QPushButton *openButton() const {
		return _open;
	}

private:
	ImportEntry _entry;
	QCheckBox *_check = nullptr;
	QPushButton *_open = nullptr;
	QPushButton *_delete = nullptr;

};

// The panel from which the user picks the spreadsheet that feeds a label:
// the spreadsheets imported on this computer, newest first, a button that
// imports one from disk, and the template. In popup mode (the element
// palette) it closes on a click outside and hands the file to the current
// scene; in the data-selection dialog it hands it to a callback. Managed
// lists have an edit mode that deletes entries.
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

	[[nodiscard]] const std::vector<ImportEntry> &entries() const {
		return _entries;
	}
	[[nodiscard]] std::vector<ExcelImportListItemView*> rows() const;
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

private:
	void initLocalFileList();
	void refreshExcelHistory();
	void checkAllCheckBox();
	void closeAndOpenSelectedExcel(const QString &name, const QString &path);
	void openSelectedExcel(const QString &name, const QString &path);
	void removePaths(const std::vector<QString> &paths);

	bool _popupMode = false;
	bool _manageable = false;
	bool _editMode = false;
	bool _closing = false;
	std::shared_ptr<Data::DataExcelSelected> _selection;
	Open _open;
	QString _currentPath;
	std::vector<ImportEntry> _entries;

	QLabel *_title = nullptr;
	QPushButton *_edit = nullptr;
	QPushButton *_done = nullptr;
	QPushButton *_openButton = nullptr;
	QListWidget *_list = nullptr;
	QLabel *_empty = nullptr;
	QCheckBox *_selectAll = nullptr;
	QPushButton *_clear = nullptr;
	QPushButton *_template = nullptr;

};

} // namespace Dialog
