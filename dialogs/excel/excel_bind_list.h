#pragma once

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "dialogs/dialog_content.h"
#include "dialogs/excel/excel_import_list.h"

#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class QRadioButton;

namespace Ui {
class PushButton;
} // namespace Ui

namespace Dialog {

// Repairs a label whose spreadsheet is gone: Rebind picks another file of
// the import history (or imports one from disk) and opens the data
// selection on it; Unlink, once confirmed, unbinds the label.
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
	[[nodiscard]] std::vector<QRadioButton*> radios() const;

	void openSelectData(const QString &path, const QString &name);
	void disconnectExcelFile();

protected:
	void prepare() override;

private:
	void initLocalFileList();
	void refreshFileList();
	void updateOkButtonState();
	void rebindClicked();

	std::shared_ptr<Data::DataExcelSelected> _selection;
	Done _done;
	std::function<void()> _unlink;
	std::vector<ImportEntry> _entries;
	QString _selectedPath;
	QString _selectedName;
	Ui::PushButton *_rebind = nullptr;
	Ui::PushButton *_unlinkButton = nullptr;
	QPushButton *_upload = nullptr;
	QListWidget *_list = nullptr;

};

} // namespace Dialog
