#include "dialogs/excel/excel_bind_list.h"

#include "Data/data_import.h"
#include "dialogs/dialog_title.h"
#include "dialogs/excel/excel_files.h"
#include "dialogs/excel/select_data.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/widgets/push_button.h"
#include "window/dialog_host.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace Dialog {
namespace {

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

} // namespace

ExcelBindList::ExcelBindList(
	std::shared_ptr<Data::DataExcelSelected> selection,
	Done done,
	std::function<void()> unlink,
	QWidget *parent)
: Content(parent)
, _selection(std::move(selection))
, _done(std::move(done))
, _unlink(std::move(unlink)) {
}

void ExcelBindList::prepare() {
	const auto &st = st::excelBindList;
	setTitle(object_ptr<Title>(new ExcelBindListTitle(
		Text(lng_reimport_data_file_list_title),
		Text(lng_reimport_data_file_list_subtile),
		this)));

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(24, 8, 24, 8);
	layout->setSpacing(8);
	const auto caption = new QLabel(Text(lng_rightbar_local_font_button), this);
	caption->setStyleSheet(QStringLiteral("color:#1FABA5;"));
	layout->addWidget(caption);
	_list = new QListWidget(this);
	_list->setSelectionMode(QAbstractItemView::NoSelection);
	_list->setStyleSheet(QStringLiteral(
		"QListWidget{border:1px solid #EBEBEB;border-radius:4px;}"));
	layout->addWidget(_list, 1);
	_upload = new QPushButton(Text(lng_reimport_data_file_upload_button), this);
	_upload->setObjectName(QStringLiteral("uploadButton"));
	_upload->setCursor(Qt::PointingHandCursor);
	layout->addWidget(_upload, 0, Qt::AlignLeft);
	connect(_upload, &QPushButton::clicked, this, [=, this] {
		const auto chosen = ChooseExcelFile(this);
		if (chosen.isEmpty()) {
			return;
		}
		const auto weak = QPointer<ExcelBindList>(this);
		ImportExcelIntoHistory(Window::DialogWindow(), chosen, [=](QString name, QString copy) {
			if (!weak || name.isEmpty()) {
				return;
			}
			weak->initLocalFileList();
			weak->_selectedPath = copy;
			weak->_selectedName = name;
			weak->refreshFileList();
		});
	});

	_rebind = new Ui::PushButton(
		Text(lng_reimport_data_file_rebind_button),
		this,
		st.confirmButton,
		true);
	addButton(object_ptr<Ui::AbstractButton>(_rebind), [=, this] {
		rebindClicked();
	});
	_unlinkButton = new Ui::PushButton(
		Text(lng_excel_property_data_file_disconnect),
		this,
		st.cancelButton);
	addButton(object_ptr<Ui::AbstractButton>(_unlinkButton), [=, this] {
		disconnectExcelFile();
	});
	setButtonMargins(st.buttonRowMargins);
	setSize(st.size);
	initLocalFileList();
	refreshFileList();
}

void ExcelBindList::initLocalFileList() {
	_entries.clear();
	for (const auto &text : DataImport().initHistoryFileList()) {
		const auto bar = text.indexOf('|');
		if (bar >= 0) {
			_entries.push_back({ text.left(bar), text.mid(bar + 1) });
		}
	}
}

std::vector<QRadioButton*> ExcelBindList::radios() const {
	auto result = std::vector<QRadioButton*>();
	for (auto i = 0; i != _list->count(); ++i) {
		if (const auto radio = qobject_cast<QRadioButton*>(
				_list->itemWidget(_list->item(i)))) {
			result.push_back(radio);
		}
	}
	return result;
}

void ExcelBindList::refreshFileList() {
	_list->clear();
	for (const auto &entry : _entries) {
		const auto item = new QListWidgetItem(_list);
		item->setSizeHint(QSize(0, 36));
		const auto radio = new QRadioButton(entry.name, _list);
		radio->setCursor(Qt::PointingHandCursor);
		radio->setChecked(entry.path == _selectedPath);
		_list->setItemWidget(item, radio);
		connect(radio, &QRadioButton::clicked, this, [=, this] {
			_selectedPath = entry.path;
			_selectedName = entry.name;
			updateOkButtonState();
		});
	}
	updateOkButtonState();
}

void ExcelBindList::updateOkButtonState() {
	if (_rebind) {
		_rebind->setDisabled(_selectedPath.isEmpty()
			|| !QFileInfo(_selectedPath).isFile());
	}
}

void ExcelBindList::rebindClicked() {
	if (_selectedPath.isEmpty() || !QFileInfo(_selectedPath).isFile()) {
		return;
	}
	openSelectData(_selectedPath, _selectedName);
}

void ExcelBindList::openSelectData(const QString &path, const QString &name) {
	const auto info = QFileInfo(path);
	if (!info.isFile() || info.size() >= kMaxExcelFileSize) {
		return;
	}
	const auto document = std::make_shared<Data::DataExcelDocument>(path);
	auto selection = _selection
		? _selection->copy()
		: std::make_shared<Data::DataExcelSelected>();
	if (!name.isEmpty()) {
		selection->fileName = name;
	}
	const auto weak = QPointer<ExcelBindList>(this);
	const auto done = _done;
	Dialog::show(object_ptr<Content>(new SelectData(
		document,
		selection,
		[=](
				std::shared_ptr<Data::DataExcelDocument> document,
				std::shared_ptr<Data::DataExcelSelected> selection,
				bool switched) {
			if (weak) {
				weak->closeDialog();
			}
			if (done) {
				done(document, selection, switched);
			}
		},
		nullptr,
		nullptr,
		true)), LayerOption::OverTop);
}

void ExcelBindList::disconnectExcelFile() {
	const auto window = Window::DialogWindow();
	if (!window) {
		return;
	}
	const auto weak = QPointer<ExcelBindList>(this);
	const auto unlink = _unlink;
	showTipBox(std::make_unique<TipBox>(
		TipBox::Option{
			.type = 1,
			.title = Text(lng_excel_property_data_file_disconnect_confirm_title),
			.info = Text(lng_excel_property_data_file_disconnect_confirm_content),
			.confirmText = Text(lng_sure),
			.cancelText = Text(lng_cancel),
		},
		window,
		[=] {
			if (weak) {
				weak->closeDialog();
			}
			if (unlink) {
				unlink();
			}
		},
		nullptr), LayerOption::KeepShown);
}

} // namespace Dialog
