#include "dialogs/excel/excel_import_list.h"

#include "Data/data_excel_network.h"
#include "Data/data_import.h"
#include "Graphics/widgets/graphics_scene.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/excel/excel_files.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "main_widget/window_controller.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

// The templates are embedded in this library: their registration must be
// pulled in by a call.
static void InitExcelTemplates() {
	Q_INIT_RESOURCE(excel_templates);
}

namespace Dialog {
namespace {

constexpr auto kWidth = 268;
constexpr auto kHeight = 360;
constexpr auto kRowHeight = 36;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] MainWidget *CurrentMainWidget() {
	const auto window = qobject_cast<::MainWindow*>(Window::DialogWindow());
	return window ? window->mainWidget() : nullptr;
}

[[nodiscard]] QPushButton *FlatButton(QWidget *parent, const QString &text) {
	const auto result = new QPushButton(text, parent);
	result->setCursor(Qt::PointingHandCursor);
	result->setStyleSheet(QStringLiteral(
		"QPushButton{background:transparent;border:none;color:#1FABA5;}"
		"QPushButton:disabled{color:#A0A3A8;}"));
	return result;
}

} // namespace

ExcelImportListItemView::ExcelImportListItemView(
	QWidget *parent,
	ImportEntry entry,
	bool editMode,
	bool manageable)
: QWidget(parent)
, _entry(std::move(entry)) {
	setObjectName(QStringLiteral("excelImportListItem"));
	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(8, 0, 8, 0);
	layout->setSpacing(6);
	_check = new QCheckBox(this);
	_check->setCursor(Qt::PointingHandCursor);
	_check->setVisible(editMode);
	layout->addWidget(_check);
	_open = new QPushButton(_entry.name, this);
	_open->setCursor(Qt::PointingHandCursor);
	_open->setToolTip(_entry.name);
	_open->setStyleSheet(QStringLiteral(
		"QPushButton{text-align:left;background:transparent;border:none;"
		"color:#1F2124;}QPushButton:hover{color:#1FABA5;}"));
	layout->addWidget(_open, 1);
	if (manageable) {
		_delete = FlatButton(this, QStringLiteral("\u00D7"));
		_delete->setVisible(!editMode);
		layout->addWidget(_delete);
	}
}

ExcelImportList::ExcelImportList(
	QWidget *parent,
	bool popupMode,
	std::shared_ptr<Data::DataExcelSelected> selection,
	Open open,
	QString currentPath,
	bool manageable)
: QWidget(parent)
, _popupMode(popupMode)
, _manageable(manageable)
, _selection(std::move(selection))
, _open(std::move(open))
, _currentPath(std::move(currentPath)) {
	setObjectName(QStringLiteral("excelImportList"));
	setAttribute(Qt::WA_TranslucentBackground);
	setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
	setFixedSize(kWidth, kHeight);

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(16, 14, 16, 12);
	layout->setSpacing(8);
	const auto top = new QHBoxLayout();
	_title = new QLabel(Text(lng_import_data_file_list), this);
	_title->setStyleSheet(QStringLiteral("QLabel{background:transparent; color:#1F2124;}"));
	top->addWidget(_title, 1);
	_edit = FlatButton(this, Text(lng_title_menu_edit));
	_edit->setVisible(_manageable);
	top->addWidget(_edit);
	_done = FlatButton(this, Text(lng_sure));
	_done->hide();
	top->addWidget(_done);
	layout->addLayout(top);

	_openButton = new QPushButton(Text(lng_import_data_menu1), this);
	_openButton->setObjectName(QStringLiteral("openExcelFileButton"));
	_openButton->setToolTip(Text(lng_import_data_tips));
	_openButton->setCursor(Qt::PointingHandCursor);
	_openButton->setStyleSheet(QStringLiteral(
		"QPushButton{background:#1FABA5;color:#FFFFFF;border:none;"
		"border-radius:4px;min-height:30px;}"));
	layout->addWidget(_openButton);

	_list = new QListWidget(this);
	_list->setFrameShape(QFrame::NoFrame);
	_list->setSelectionMode(QAbstractItemView::NoSelection);
	layout->addWidget(_list, 1);
	_empty = new QLabel(Text(lng_import_data_no_file), this);
	_empty->setAlignment(Qt::AlignCenter);
	_empty->setStyleSheet(QStringLiteral("color:#A0A3A8;"));
	layout->addWidget(_empty, 1);

	const auto bottom = new QHBoxLayout();
	_selectAll = new QCheckBox(Text(lng_title_edit_action_all), this);
	_selectAll->setObjectName(QStringLiteral("allCheckBox"));
	_selectAll->setTristate(true);
	_selectAll->setCursor(Qt::PointingHandCursor);
	_selectAll->hide();
	bottom->addWidget(_selectAll, 1);
	_clear = FlatButton(this, Text(lng_import_data_menu6));
	_clear->setObjectName(QStringLiteral("deleteCheckedExcelFileButton"));
	_clear->hide();
	bottom->addWidget(_clear);
	layout->addLayout(bottom);
	_template = FlatButton(this, Text(lng_msg_1_8_0_14));
	layout->addWidget(_template, 0, Qt::AlignHCenter);

	connect(_openButton, &QPushButton::clicked, this, [=, this] { openExcelFile(); });
	connect(_edit, &QPushButton::clicked, this, [=, this] {
		refreshByDeleteExcelHistory(true);
	});
	connect(_done, &QPushButton::clicked, this, [=, this] {
		refreshByDeleteExcelHistory(false);
	});
	connect(_clear, &QPushButton::clicked, this, [=, this] { clearCheckedEntries(); });
	connect(_selectAll, &QCheckBox::clicked, this, [=, this] {
		auto all = true;
		for (const auto row : rows()) {
			all = all && row->checkBox()->isChecked();
		}
		for (const auto row : rows()) {
			const auto blocker = QSignalBlocker(row->checkBox());
			row->checkBox()->setChecked(!all);
		}
		checkAllCheckBox();
	});
	connect(_template, &QPushButton::clicked, this, [=, this] { saveTemplate(); });
	initLocalFileList();
	refreshExcelHistory();
}

ExcelImportList::~ExcelImportList() {
	if (_popupMode) {
		QCoreApplication::instance()->removeEventFilter(this);
	}
}

QString ExcelImportList::TemplateResource() {
	static const auto once = [] {
		InitExcelTemplates();
		return true;
	}();
	Q_UNUSED(once);
	return CurrentSettings().isChinese()
		? QStringLiteral(":/excel_templates/import_template_zh.xlsx")
		: QStringLiteral(":/excel_templates/import_template_en.xlsx");
}

QString ExcelImportList::TemplateFileName() {
	return CurrentSettings().isChinese()
		? QString::fromUtf8("批量打印Excel模板.xlsx")
		: QStringLiteral("Batch Print Excel Template.xlsx");
}

std::vector<ExcelImportListItemView*> ExcelImportList::rows() const {
	auto result = std::vector<ExcelImportListItemView*>();
	for (auto i = 0; i != _list->count(); ++i) {
		if (const auto row = dynamic_cast<ExcelImportListItemView*>(
				_list->itemWidget(_list->item(i)))) {
			result.push_back(row);
		}
	}
	return result;
}

void ExcelImportList::initLocalFileList() {
	_entries.clear();
	for (const auto &text : DataImport().initHistoryFileList()) {
		const auto bar = text.indexOf('|');
		if (bar < 0) {
			continue;
		}
		_entries.push_back({ text.left(bar), text.mid(bar + 1) });
	}
}

void ExcelImportList::refreshExcelHistory() {
	_list->clear();
	const auto empty = _entries.empty();
	_empty->setVisible(empty);
	_list->setVisible(!empty);
	_edit->setVisible(_manageable && !_editMode);
	_done->setVisible(_manageable && _editMode);
	_selectAll->setVisible(_editMode && !empty);
	_selectAll->setEnabled(!empty);
	_clear->setVisible(_editMode && !empty);
	_openButton->setVisible(!_editMode);
	for (const auto &entry : _entries) {
		const auto item = new QListWidgetItem(_list);
		item->setSizeHint(QSize(0, kRowHeight));
		const auto row = new ExcelImportListItemView(
			_list,
			entry,
			_editMode,
			_manageable);
		_list->setItemWidget(item, row);
		const auto path = entry.path;
		connect(row->openButton(), &QPushButton::clicked, this, [=, this] {
			if (_editMode) {
				row->checkBox()->toggle();
				checkAllCheckBox();
			} else {
				closeAndOpenSelectedExcel(QString(), path);
			}
		});
		connect(row->checkBox(), &QCheckBox::clicked, this, [=, this] {
			checkAllCheckBox();
		});
		if (const auto remove = row->deleteButton()) {
			connect(remove, &QPushButton::clicked, this, [=, this] {
				removeEntry(path);
			});
		}
	}
	checkAllCheckBox();
}

void ExcelImportList::checkAllCheckBox() {
	auto checked = 0;
	const auto all = rows();
	for (const auto row : all) {
		checked += row->checkBox()->isChecked() ? 1 : 0;
	}
	const auto blocker = QSignalBlocker(_selectAll);
	_selectAll->setCheckState((checked == 0)
		? Qt::Unchecked
		: (checked == int(all.size()))
		? Qt::Checked
		: Qt::PartiallyChecked);
	_clear->setEnabled(checked > 0);
}

void ExcelImportList::refreshByDeleteExcelHistory(bool edit) {
	_editMode = _manageable && edit;
	refreshExcelHistory();
}

void ExcelImportList::removePaths(const std::vector<QString> &paths) {
	auto history = DataImport();
	const auto network = Data::DataExcelNetwork::instance();
	for (const auto &path : paths) {
		// Only the current user's record of this copy goes.
		if (const auto record = network->getFileParamsFromDatabase(path)) {
			if (record->rFileId > 0) {
				network->deleteFileParamsFromDatabase(record->rFileId);
			}
		}
		history.deleteHistoryFile(path, nullptr);
	}
	initLocalFileList();
	if (_entries.empty()) {
		_editMode = false;
	}
	refreshExcelHistory();
}

void ExcelImportList::removeEntry(const QString &path) {
	const auto window = Window::DialogWindow();
	if (!window) {
		removePaths({ path });
		return;
	}
	const auto weak = QPointer<ExcelImportList>(this);
	showTipBox(std::make_unique<TipBox>(
		TipBox::Option{
			.type = 1,
			.title = Text(lng_import_data_delete_comfirm_title),
			.info = Text(lng_import_data_delete_comfirm_content),
			.confirmText = Text(lng_sure),
			.cancelText = Text(lng_cancel),
		},
		window,
		[=] {
			if (weak) {
				weak->removePaths({ path });
			}
		},
		nullptr), LayerOption::KeepShown);
}

void ExcelImportList::clearCheckedEntries() {
	auto paths = std::vector<QString>();
	for (const auto row : rows()) {
		if (row->checkBox()->isChecked()) {
			paths.push_back(row->entry().path);
		}
	}
	if (!paths.empty()) {
		removePaths(paths);
	}
}

void ExcelImportList::showWidget() {
	if (isVisible()) {
		return;
	}
	_closing = false;
	initLocalFileList();
	if (_entries.empty()) {
		openExcelFile();
		return;
	}
	show();
	raise();
}

void ExcelImportList::closeWidget() {
	if (_closing) {
		return;
	}
	_closing = true;
	hide();
	_closing = false;
}

void ExcelImportList::openExcelFile() {
	const auto chosen = ChooseExcelFile(this);
	if (chosen.isEmpty()) {
		return;
	}
	const auto weak = QPointer<ExcelImportList>(this);
	ImportExcelIntoHistory(parentWidget(), chosen, [=](QString name, QString copy) {
		if (!weak || name.isEmpty()) {
			return;
		}
		weak->initLocalFileList();
		weak->refreshExcelHistory();
		weak->closeAndOpenSelectedExcel(name, copy);
	});
}

void ExcelImportList::saveTemplate() {
	const auto window = qobject_cast<::MainWindow*>(Window::DialogWindow());
	const auto controller = window ? window->windowController() : nullptr;
	const auto folder = QStandardPaths::writableLocation(
		QStandardPaths::DocumentsLocation);
	const auto proposed = folder + '/' + TemplateFileName();
	const auto filter = QStringLiteral("Excel File(*.xlsx)");
	const auto caption = Text(lng_msg_1_8_0_14);
	const auto target = controller
		? controller->getSaveFileDialog(caption, proposed, filter)
		: Window::Controller::RunSaveFileDialog(caption, proposed, filter);
	if (target.isEmpty()) {
		return;
	}
	QFile::remove(target);
	const auto saved = QFile::copy(TemplateResource(), target);
	if (saved) {
		QFile(target).setPermissions(
			QFileDevice::ReadOwner | QFileDevice::WriteOwner
			| QFileDevice::ReadGroup | QFileDevice::ReadOther);
	}
	Ui::Toast::showToast(
		Window::DialogWindow(),
		Text(saved ? lng_saved_success : lng_import_data_download_file_fail),
		saved ? Ui::Toast::Success : Ui::Toast::Fail,
		3000);
}

void ExcelImportList::closeAndOpenSelectedExcel(
		const QString &name,
		const QString &path) {
	closeWidget();
	const auto weak = QPointer<ExcelImportList>(this);
	QTimer::singleShot(0, this, [=] {
		if (weak) {
			weak->openSelectedExcel(name, path);
		}
	});
}

void ExcelImportList::openSelectedExcel(const QString &name, const QString &path) {
	_currentPath = path;
	if (_open) {
		_open(name, path, _selection);
		return;
	}
	const auto main = CurrentMainWidget();
	if (const auto scene = main ? main->currentScene() : nullptr) {
		scene->importExcel(name, path, _selection, nullptr, nullptr);
	}
}

bool ExcelImportList::eventFilter(QObject *watched, QEvent *event) {
	if (_popupMode
		&& isVisible()
		&& event->type() == QEvent::MouseButtonPress) {
		const auto mouse = static_cast<QMouseEvent*>(event);
		const auto local = mapFromGlobal(mouse->globalPos());
		const auto widget = qobject_cast<QWidget*>(watched);
		const auto inside = rect().contains(local)
			|| (widget && (widget == this || isAncestorOf(widget)));
		const auto dialog = widget && widget->window() != window();
		if (!inside && !dialog) {
			closeWidget();
		}
	}
	return QWidget::eventFilter(watched, event);
}

void ExcelImportList::paintEvent(QPaintEvent *) {
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	auto outer = QPainterPath();
	outer.addRoundedRect(QRectF(rect()), 8., 8.);
	p.fillPath(outer, QColor(80, 80, 80, 20));
	auto inner = QPainterPath();
	inner.addRoundedRect(QRectF(rect().adjusted(1, 1, -1, -1)), 8., 8.);
	p.fillPath(inner, Qt::white);
}

void ExcelImportList::showEvent(QShowEvent *e) {
	QWidget::showEvent(e);
	refreshExcelHistory();
	if (_popupMode) {
		QCoreApplication::instance()->installEventFilter(this);
	}
}

void ExcelImportList::hideEvent(QHideEvent *e) {
	QWidget::hideEvent(e);
	if (_popupMode) {
		QCoreApplication::instance()->removeEventFilter(this);
	}
}

} // namespace Dialog
