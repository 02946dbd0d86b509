/*
 * Shows the user's spreadsheets in two segments, local ones from the import history and cloud ones
 * from the back end, and lets them be opened, uploaded, downloaded and deleted. A reload fills the
 * two entry lists, and a refresh then rebuilds the rows from them, so a running transfer finds its
 * row anew by path or file id instead of keeping a pointer. The upload and download marks live in
 * the panel and outlast such rebuilds. Opening a file is done in two steps: the choice is stored,
 * the panel closes, and the file is handed on once it is hidden. Replies that arrive later first
 * check that the panel still exists.
 */
#include "dialogs/excel/excel_import_list.h"

#include "Data/data_excel_network.h"
#include "Data/data_import.h"
#include "Data/data_login_state.h"
#include "dialogs/confirm_box.h"
#include "dialogs/excel/excel_cloud.h"
#include "main_widget/main_services.h"
#include "rpl/rpl.h"
#include "styles/style_Dialog.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/tab_bar.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/excel/excel_files.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "main_widget/window_controller.h"
#include "ui/plain_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"
#include "ui/plain_tool_tip.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

// The templates are embedded in this library: their registration must be
// pulled in by a call.
static void InitExcelTemplates() {
	// Q_INIT_RESOURCE declares a global function and cannot be used inside a namespace, so this
	// wrapper stands outside Dialog.
	Q_INIT_RESOURCE(excel_templates);
}

namespace Dialog {
namespace {

constexpr auto kRowHeight = 36;
constexpr auto kFadeDuration = 500;
constexpr auto kToastDuration = 3000;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

// Null when there is no dialog window or when it is not a MainWindow, so callers must test the
// result.
[[nodiscard]] MainWidget *CurrentMainWidget() {
	const auto window = qobject_cast<::MainWindow*>(Window::DialogWindow());
	return window ? window->mainWidget() : nullptr;
}

[[nodiscard]] QPushButton *FlatButton(QWidget *parent, const QString &text) {
	const auto result = new QPushButton(text, parent);
	result->setCursor(Qt::PointingHandCursor);
	Ui::SetStyleSheet(result, QStringLiteral(
		"QPushButton{background:transparent;border:none;color:#1FABA5;}"
		"QPushButton:disabled{color:#A0A3A8;}"));
	return result;
}

// A flat button showing a style's picture, its hover picture on hover.
[[nodiscard]] QPushButton *IconFlatButton(
		QWidget *parent,
		const style::IconButton &st) {
	const auto result = FlatButton(parent, QString());
	auto icon = QIcon(QPixmap::fromImage(st.image.ensureImage()));
	// A button draws the Active pixmap while the mouse is over it, which gives the hover picture
	// without any event handling.
	icon.addPixmap(
		QPixmap::fromImage(st.imageHover.ensureImage()),
		QIcon::Active);
	result->setIcon(icon);
	result->setIconSize(QSize(st.width, st.height));
	result->setFixedSize(st.width + 4, st.height + 4);
	return result;
}

// Being checkable does not make the segments exclude each other; the button group in the panel's
// constructor does that.
[[nodiscard]] QPushButton *SegmentButton(QWidget *parent, const QString &text) {
	const auto result = new QPushButton(text, parent);
	result->setCheckable(true);
	result->setCursor(Qt::PointingHandCursor);
	Ui::SetStyleSheet(result, QStringLiteral(
		"QPushButton{background:#F2F3F5;color:#4D4D4D;border:none;"
		"min-height:26px;padding:0 10px;}"
		"QPushButton:checked{background:#FFFFFF;color:#1FABA5;"
		"border:1px solid #1FABA5;}"));
	return result;
}

// The text a row shows: the local name of a local entry, the file name of
// a cloud one.
[[nodiscard]] QString RowText(const ImportEntry &entry, bool local) {
	if (local) {
		return entry.name;
	}
	// A cloud entry may lack a file name, and the entry's own name then stands in for it.
	return !entry.fileName.isEmpty() ? entry.fileName : entry.name;
}

template <typename T>
void Erase(std::vector<T> &list, const T &value) {
	// Removes every equal value and does nothing when there is none, so a transfer mark may be
	// ended twice.
	list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

template <typename T>
[[nodiscard]] bool Contains(const std::vector<T> &list, const T &value) {
	return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Builds one row for one entry. The edit mode is fixed for the row's life: the list switches modes
// by building new rows. The transfer and delete buttons start hidden and appear through
// showButtons() when the mouse enters.
ExcelImportListItemView::ExcelImportListItemView(
	QWidget *parent,
	ImportEntry entry,
	bool editMode,
	bool manageable,
	bool local)
: QWidget(parent)
, _entry(std::move(entry))
, _editMode(editMode)
, _manageable(manageable)
, _local(local) {
	setObjectName(QStringLiteral("excelImportListItem"));
	setAttribute(Qt::WA_Hover);
	setCursor(Qt::PointingHandCursor);
	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(8, 0, 8, 0);
	layout->setSpacing(6);
	// The file mark outside edit mode, the check box in it.
	_fileIcon = new Ui::IconButton(this, st::excelImport.fileIcon);
	_fileIcon->setObjectName(QStringLiteral("leftExcelIcon"));
	_fileIcon->setDisabled(true);
	_fileIcon->setFixedWidth(_fileIcon->width());
	_fileIcon->setVisible(!editMode);
	layout->addWidget(_fileIcon);
	_check = new QCheckBox(this);
	_check->setCursor(Qt::PointingHandCursor);
	_check->setVisible(editMode);
	layout->addWidget(_check);
	_open = new QPushButton(this);
	_open->setCursor(Qt::PointingHandCursor);
	// Needs _open alone, which is why it can run before the other buttons and the progress bar
	// exist.
	showEntry();
	layout->addWidget(_open, 1);
	_upload = IconFlatButton(this, st::excelImport.uploadButton);
	_upload->setObjectName(QStringLiteral("uploadButton"));
	_upload->setToolTip(Text(lng_import_data_upload_button_tips));
	_upload->hide();
	layout->addWidget(_upload);
	_download = IconFlatButton(this, st::excelImport.downloadButton);
	_download->setObjectName(QStringLiteral("downloadButton"));
	_download->setToolTip(Text(lng_import_data_download_button_tips));
	_download->hide();
	layout->addWidget(_download);
	// Without this the delete button does not exist, so showButtons() and the list both test for
	// it before use.
	if (manageable) {
		_delete = IconFlatButton(this, st::excelImport.removeButton);
		_delete->setObjectName(QStringLiteral("deleteButton"));
		_delete->hide();
		layout->addWidget(_delete);
	}
	_progress = new QProgressBar(this);
	_progress->setObjectName(QStringLiteral("progressBar"));
	_progress->setTextVisible(false);
	_progress->setFixedSize(56, 4);
	_progress->hide();
	layout->addWidget(_progress);
}

// Replaces the entry and its text. The hover buttons are not recomputed here; they follow the new
// entry the next time showButtons() runs.
void ExcelImportListItemView::setEntry(ImportEntry entry) {
	_entry = std::move(entry);
	showEntry();
}

// A cloud row never counts as missing, since a lost local copy can be downloaded again.
bool ExcelImportListItemView::missing() const {
	return _local && _entry.missing;
}

void ExcelImportListItemView::showEntry() {
	const auto text = RowText(_entry, _local);
	_open->setText(text);
	// A missing copy is struck through and its tool tip gives a message in place of the name; the
	// row can still be clicked, and the list answers that click with a toast.
	_open->setToolTip(missing()
		? Text(lng_homepae_login_message33)
		: Ui::PlainToolTip(text));
	Ui::SetStyleSheet(_open, missing()
		? QStringLiteral(
			"QPushButton{text-align:left;background:transparent;border:none;"
			"color:#A8ABB2;text-decoration:line-through;}")
		: QStringLiteral(
			"QPushButton{text-align:left;background:transparent;border:none;"
			"color:#1F2124;}QPushButton:hover{color:#1FABA5;}"));
}

// Offers the buttons that fit the entry's state, and none in edit mode or while the progress bar
// is up. Upload needs a local row with a present copy and no file id; download needs a cloud row
// without a local path. A local row with file id 7 therefore gets no upload button.
void ExcelImportListItemView::showButtons(bool shown) {
	// isHidden() reads the bar's own flag. isVisible() would also be false whenever the row itself
	// is not on screen.
	const auto offer = shown && !_editMode && _progress->isHidden();
	_upload->setVisible(offer && _local && !missing() && _entry.fileId == 0);
	_download->setVisible(offer && !_local && _entry.path.isEmpty());
	if (_delete) {
		_delete->setVisible(offer && _manageable);
	}
}

// Drives the bar by its total: a negative total hides it, zero gives the range 0..0, which Qt
// draws as a busy bar, and a positive total shows a share. Callers use (0, -1) to end a transfer's
// display and (0, 0) while the size is unknown.
void ExcelImportListItemView::setProgress(qint64 value, qint64 total) {
	if (total < 0) {
		_progress->hide();
		return;
	}
	// A bar counts in int: large totals are shown in kilobytes.
	const auto scale = (total > std::numeric_limits<int>::max()) ? 1024 : 1;
	// A total of 3221225472 bytes is above the int limit of 2147483647, so it becomes a range of
	// 3145728. The clamp needs a total of at least zero, which the return above ensures.
	_progress->setRange(0, int(total / scale));
	_progress->setValue(int(std::clamp(value, qint64(0), total) / scale));
	// The first report takes the buttons away. While the bar stays up, showButtons() keeps them
	// hidden even if the mouse enters again.
	if (_progress->isHidden()) {
		showButtons(false);
		_progress->show();
	}
}

void ExcelImportListItemView::enterEvent(QEvent *e) {
	QWidget::enterEvent(e);
	showButtons(true);
}

void ExcelImportListItemView::leaveEvent(QEvent *e) {
	QWidget::leaveEvent(e);
	showButtons(false);
}

// Builds the widgets, connects them and loads both lists at the end. In popup mode the panel fades
// and closes on a press outside it; otherwise it shows and hides at once. The open callback is
// optional: openSelectedExcel() falls back to the current scene without it.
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
	// paintEvent() draws a rounded panel, and the corners outside it must let the background show
	// through.
	setAttribute(Qt::WA_TranslucentBackground);
	setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
	setFixedSize(st::excelImport.size);

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(16, 14, 16, 12);
	layout->setSpacing(8);
	const auto top = new QHBoxLayout();
	_title = new Ui::PlainLabel(Text(lng_import_data_file_list), this);
	Ui::SetStyleSheet(_title, QStringLiteral("QLabel{background:transparent; color:#1F2124;}"));
	top->addWidget(_title, 1);
	_edit = FlatButton(this, Text(lng_title_menu_edit));
	_edit->setVisible(_manageable);
	top->addWidget(_edit);
	_done = FlatButton(this, Text(lng_sure));
	_done->hide();
	top->addWidget(_done);
	layout->addLayout(top);

	const auto segments = new QHBoxLayout();
	segments->setSpacing(0);
	segments->addStretch(1);
	_localSegment = SegmentButton(this, Text(lng_rightbar_local_font_button));
	_localSegment->setObjectName(QStringLiteral("localSegment"));
	_localSegment->setChecked(true);
	_cloudSegment = SegmentButton(this, Text(lng_rightbar_remote_font_button));
	_cloudSegment->setObjectName(QStringLiteral("cloudSegment"));
	// The ids 0 and 1 given below are the segment numbers that setSegment() and _segment use, so
	// they must stay in step.
	const auto group = new QButtonGroup(this);
	group->setExclusive(true);
	group->addButton(_localSegment, 0);
	group->addButton(_cloudSegment, 1);
	segments->addWidget(_localSegment);
	segments->addWidget(_cloudSegment);
	segments->addStretch(1);
	layout->addLayout(segments);

	// The list, the empty label and the two logged-out labels share this space.
	// refreshExcelHistory() shows one of these alternatives at a time, and the layout gives no
	// room to hidden widgets.
	_list = new QListWidget(this);
	_list->setFrameShape(QFrame::NoFrame);
	_list->setSelectionMode(QAbstractItemView::NoSelection);
	_list->setMouseTracking(true);
	layout->addWidget(_list, 1);
	_empty = new Ui::PlainLabel(Text(lng_import_data_no_file), this);
	_empty->setAlignment(Qt::AlignCenter);
	Ui::SetStyleSheet(_empty, QStringLiteral("color:#A0A3A8;"));
	layout->addWidget(_empty, 1);
	_loggedOutTitle = new Ui::PlainLabel(Text(lng_savetemplate_dialog_title), this);
	_loggedOutTitle->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
	Ui::SetStyleSheet(_loggedOutTitle, QStringLiteral("color:#1F2124;"));
	_loggedOutTitle->hide();
	layout->addWidget(_loggedOutTitle, 1);
	_loggedOutHint = new Ui::PlainLabel(Text(lng_import_data_unlogin_tips), this);
	_loggedOutHint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
	_loggedOutHint->setWordWrap(true);
	Ui::SetStyleSheet(_loggedOutHint, QStringLiteral("color:#A0A3A8;"));
	_loggedOutHint->hide();
	layout->addWidget(_loggedOutHint, 1);

	const auto bottom = new QHBoxLayout();
	_selectAll = new QCheckBox(Text(lng_title_edit_action_all), this);
	_selectAll->setObjectName(QStringLiteral("allCheckBox"));
	// The third state is for display: checkAllCheckBox() uses it when some but not all rows are
	// checked.
	_selectAll->setTristate(true);
	_selectAll->setCursor(Qt::PointingHandCursor);
	_selectAll->hide();
	bottom->addWidget(_selectAll, 1);
	_clear = FlatButton(this, Text(lng_import_data_menu6));
	_clear->setObjectName(QStringLiteral("deleteCheckedExcelFileButton"));
	_clear->hide();
	bottom->addWidget(_clear);
	layout->addLayout(bottom);

	_openButton = new QPushButton(Text(lng_import_data_menu1), this);
	_openButton->setObjectName(QStringLiteral("openExcelFileButton"));
	_openButton->setCursor(Qt::PointingHandCursor);
	Ui::SetStyleSheet(_openButton, QStringLiteral(
		"QPushButton{background:#1FABA5;color:#FFFFFF;border:none;"
		"border-radius:4px;min-height:30px;}"));
	layout->addWidget(_openButton);
	// The tips icon sits inside the open button's right end.
	_tips = new Ui::IconButton(_openButton, st::excelImport.helpButton);
	_tips->setObjectName(QStringLiteral("importExcelTips"));
	_tips->setToolTip(Text(lng_import_data_tips));
	{
		// Drawn in white to stand out on the button.
		auto image = st::excelImport.helpButton.image.ensureImage();
		// Painting detaches this copy of the picture, so the style's own image keeps its colours.
		// SourceIn keeps the alpha of each pixel and replaces its colour, which turns the shape
		// white.
		auto painter = QPainter(&image);
		painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
		painter.fillRect(image.rect(), Qt::white);
		// The painter must let go of the image before it is read for the pixmap.
		painter.end();
		_tips->setButtonImage(QPixmap::fromImage(image));
	}
	// The icon is in no layout, so the filter moves it whenever the button is resized.
	_openButton->installEventFilter(this);
	_template = FlatButton(this, Text(lng_msg_1_8_0_14));
	layout->addWidget(_template, 0, Qt::AlignHCenter);

	// The overlay of running work covers the panel.
	_overlay = new QWidget(this);
	_overlay->setObjectName(QStringLiteral("excelImportOverlay"));
	Ui::SetStyleSheet(_overlay, QStringLiteral(
		"QWidget#excelImportOverlay{background:rgba(255,255,255,170);"
		"border-radius:8px;}"));
	const auto overlayLayout = new QVBoxLayout(_overlay);
	const auto spinner = new QProgressBar(_overlay);
	// An empty range makes the bar run without a value, as the length of the work is not known.
	spinner->setRange(0, 0);
	spinner->setTextVisible(false);
	spinner->setFixedSize(120, 4);
	overlayLayout->addWidget(spinner, 0, Qt::AlignCenter);
	_overlay->hide();

	// idClicked comes from clicks and not from setChecked(), so setSegment() can check a button
	// without calling itself again.
	connect(group, &QButtonGroup::idClicked, this, [=, this](int id) {
		setSegment(id);
	});
	connect(_openButton, &QPushButton::clicked, this, [=, this] {
		openButtonClicked();
	});
	connect(_edit, &QPushButton::clicked, this, [=, this] {
		refreshByDeleteExcelHistory(true);
	});
	connect(_done, &QPushButton::clicked, this, [=, this] {
		refreshByDeleteExcelHistory(false);
	});
	connect(_clear, &QPushButton::clicked, this, [=, this] { clearCheckedEntries(); });
	// By the time clicked arrives, the box has already moved on to its next state, so that state
	// is ignored and the rows decide. With 2 of 3 rows checked a click checks all 3, and a further
	// click clears them. checkAllCheckBox() then sets the box to match the rows.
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

	// A login or logout reloads both lists.
	Data::CurrentLogin().loginResEvent(
	) | rpl::start_with_next([=, this](int code) {
		// openButtonClicked() disarms closing before it shows the login. These codes arm it again;
		// any other code just reloads the lists.
		if (code == 0 || code == 101 || code == 102) {
			_closeArmed = true;
		}
		initExcelParams();
	}, _lifetime);

	// Must stay last: it refreshes the panel and so touches the widgets created above.
	initExcelParams();
}

ExcelImportList::~ExcelImportList() {
	// Removing a filter that is not installed does nothing, so it does not matter whether the
	// panel is shown at this point.
	if (_popupMode) {
		QCoreApplication::instance()->removeEventFilter(this);
	}
}

// Reads the import history, whose items have the form "name|path", and adds what the database
// knows of each copy. Whether a file is missing is found here once and stays as it is until the
// next load.
std::vector<ImportEntry> LocalImportEntries() {
	auto result = std::vector<ImportEntry>();
	const auto network = Data::DataExcelNetwork::instance();
	for (const auto &text : DataImport().initHistoryFileList()) {
		// The first bar splits the item, so "May|D:/x/ab.xlsx" gives the name "May" and the path
		// "D:/x/ab.xlsx". An item without a bar is skipped.
		const auto bar = text.indexOf('|');
		if (bar < 0) {
			continue;
		}
		auto entry = ImportEntry{ text.left(bar), text.mid(bar + 1) };
		entry.missing = !QFileInfo(entry.path).isFile();
		// The record found by path carries the file id, and a non-zero id tells the rest of the
		// panel that the copy also exists in the cloud.
		if (const auto record = network->getFileParamsFromDatabase(entry.path)) {
			entry.fileId = record->rFileId;
			entry.fileName = QString::fromStdString(record->rFileName);
			entry.fileUrl = QString::fromStdString(record->rFileUrl);
			entry.ossPath = QString::fromStdString(record->rOssPath);
		}
		result.push_back(std::move(entry));
	}
	return result;
}

// Turns a file from the back end into a list entry. The path stays empty unless the database knows
// a local copy, and an empty path is what makes the row offer a download.
ImportEntry CloudImportEntry(const Data::ExcelFileParams &file, QString name) {
	auto row = ImportEntry{
		.name = std::move(name),
		.fileId = file.fileId,
		.fileName = file.fileName.isEmpty()
			? file.fileOriginalName
			: file.fileName,
		.fileUrl = file.fileUrl,
		.ossPath = Data::ObjectKeyOfUrl(file.fileUrl),
	};
	const auto network = Data::DataExcelNetwork::instance();
	// The stored record wins over the arguments: its local name replaces the given one, and its
	// object key replaces the one taken from the address.
	if (const auto record = network->getFileParamsFromDatabase(file.fileId)) {
		row.name = QString::fromStdString(record->lFileName);
		row.path = QString::fromStdString(record->lFileUrl);
		row.ossPath = QString::fromStdString(record->rOssPath);
	}
	return row;
}

// Lets one request serve several callers. While one is running, a further call just adds its done
// to the waiters; its token, naming choice and received handler are not used, and the running
// request's handler takes the result.
void CloudListRequest::request(
		QObject *context,
		const QString &token,
		bool originalNames,
		std::function<void(Listed listed)> received,
		std::function<void()> done) {
	if (done) {
		_waiters.push_back(std::move(done));
	}
	if (_running) {
		return;
	}
	_running = true;
	const auto weak = QPointer<QObject>(context);
	// received may end the context, and this object with it, so the context is tested again before
	// end() touches any member.
	const auto finish = [=, this](Listed listed) {
		received(std::move(listed));
		if (weak) {
			end();
		}
	};
	const auto network = Data::DataExcelNetwork::instance();
	const auto started = network->requestExcelFileList(
		token,
		[=](bool ok, QList<Data::ExcelFileParams*> list) {
			// The reply hands over raw pointers. They are taken into owners before the first
			// return, so they are freed even when the context is gone.
			auto owned = std::vector<std::unique_ptr<Data::ExcelFileParams>>();
			for (const auto entry : list) {
				owned.emplace_back(entry);
			}
			if (!weak) {
				return;
			} else if (!ok) {
				// started without ok means the request went out but failed, whereas an empty
				// Listed means it never started. The panel shows a toast for the first case alone.
				finish({ .started = true });
				return;
			}
			auto entries = std::vector<ImportEntry>();
			for (const auto &entry : owned) {
				if (entry) {
					entries.push_back(CloudImportEntry(
						*entry,
						originalNames ? entry->fileOriginalName : QString()));
				}
			}
			finish({
				.entries = std::move(entries),
				.ok = true,
				.started = true,
			});
		},
		1,
		network->pageSize,
		QString(),
		false);
	// A request that could not start still goes through finish(), so the waiters run and the next
	// call can try again.
	if (!started && weak) {
		finish({});
	}
}

void CloudListRequest::end() {
	// Cleared before the waiters run, so that a waiter can start a new request. They are moved out
	// first for the same reason: a waiter added meanwhile belongs to the next request and must not
	// change the list being walked.
	_running = false;
	// A continuation may end the dialog, and this request with it.
	const auto waiters = std::exchange(_waiters, {});
	for (const auto &waiter : waiters) {
		waiter();
	}
}

void ExcelImportList::toast(ushort key, int kind) {
	Ui::Toast::showToast(
		Window::DialogWindow(),
		Text(key),
		Ui::Toast::IconType(kind),
		kToastDuration);
}

// Loads both lists. The local one is ready at once and drawn by the last line; the cloud list
// comes later, and its continuation draws the panel again. When logged out the continuation runs
// straight away.
void ExcelImportList::initExcelParams() {
	_loggedIn = !Data::CurrentLogin().token().isEmpty();
	initLocalFileList();
	const auto weak = QPointer<ExcelImportList>(this);
	initRemoteFileList([=] {
		if (weak) {
			weak->refreshExcelHistory();
		}
	});
	refreshExcelHistory();
}

void ExcelImportList::initLocalFileList() {
	_entries = LocalImportEntries();
}

// Reloads the cloud list and runs done afterwards. A failed request leaves the earlier entries and
// count in place, while a missing token clears them.
void ExcelImportList::initRemoteFileList(std::function<void()> done) {
	const auto token = Data::CurrentLogin().token();
	_loggedIn = !token.isEmpty();
	if (!_loggedIn) {
		_cloudCount = 0;
		_cloudEntries.clear();
		updateSwitchFileButton();
		if (done) {
			done();
		}
		return;
	}
	// Every continuation runs once the request ends, however it ends, so
	// that no mark or overlay waits for a reply that never comes.
	_cloudList.request(this, token, false, [this](
			CloudListRequest::Listed listed) {
		if (listed.ok) {
			_cloudEntries = std::move(listed.entries);
			_cloudCount = int(_cloudEntries.size());
		} else if (listed.started) {
			toast(lng_soft_update_tip2, Ui::Toast::Warning);
		}
		updateSwitchFileButton();
	}, std::move(done));
}

// Adds the use of the cloud to the segment's text: with 3 files and a page size of 20 it ends in
// "(3/20)". The page size also serves as the upload limit in rowUpload() and openExcelFile().
void ExcelImportList::updateSwitchFileButton() {
	const auto counter = _loggedIn
		? QString("(%1/%2)").arg(_cloudCount).arg(
			Data::DataExcelNetwork::instance()->pageSize)
		: QString();
	_cloudSegment->setText(Text(lng_rightbar_remote_font_button) + counter);
}

void ExcelImportList::setSegment(int segment) {
	// Any id but 1 falls back to the local segment, so _segment can serve as a plain flag.
	_segment = (segment == 1) ? 1 : 0;
	(_segment ? _cloudSegment : _localSegment)->setChecked(true);
	refreshExcelHistory();
}

// Rebuilds the panel from the loaded lists, the segment, the login state and the edit mode. It
// loads nothing itself, so callers reload first if the data has changed. The old rows go, and with
// them their check marks and any row pointer a caller still holds.
void ExcelImportList::refreshExcelHistory() {
	_list->clear();
	const auto cloud = (_segment == 1);
	const auto &list = cloud ? _cloudEntries : _entries;
	const auto loggedOut = cloud && !_loggedIn;
	const auto empty = list.empty() || loggedOut;
	_empty->setVisible(empty && !loggedOut);
	_loggedOutTitle->setVisible(loggedOut);
	_loggedOutHint->setVisible(loggedOut);
	_list->setVisible(!empty);
	_edit->setVisible(_manageable && !_editMode);
	_done->setVisible(_manageable && _editMode);
	_selectAll->setVisible(_editMode && !empty);
	_selectAll->setEnabled(!empty);
	_clear->setVisible(_editMode && !empty);
	_openButton->setVisible(!_editMode);
	// In the cloud segment of a logged-out user the same button offers the login, and
	// openButtonClicked() makes the same distinction.
	_openButton->setText(Text(loggedOut ? lng_tabbar_login_info : lng_import_data_menu1));
	_tips->setVisible(!loggedOut);
	placeTipsIcon();
	if (loggedOut) {
		return;
	}
	for (const auto &entry : list) {
		const auto item = new QListWidgetItem(_list);
		item->setSizeHint(QSize(0, kRowHeight));
		const auto row = new ExcelImportListItemView(
			_list,
			entry,
			_editMode,
			_manageable,
			!cloud);
		_list->setItemWidget(item, row);
		// A new row knows nothing of a running transfer, so the mark brings back a busy bar until
		// the next progress report gives it numbers.
		if (!cloud && !entry.path.isEmpty() && Contains(_uploads, entry.path)) {
			row->setProgress(0, 0);
		} else if (cloud && entry.fileId && Contains(_downloads, entry.fileId)) {
			row->setProgress(0, 0);
		}
		// The file opened last from this panel, or the one given at construction, becomes the
		// current item.
		if (!_currentPath.isEmpty() && entry.path == _currentPath) {
			_list->setCurrentItem(item);
		}
		// These lambdas keep a bare row pointer. The signals come from the row's own children, so
		// they end when the row is destroyed.
		connect(row->openButton(), &QPushButton::clicked, this, [=, this] {
			rowClicked(row);
		});
		connect(row->checkBox(), &QCheckBox::clicked, this, [=, this] {
			checkAllCheckBox();
		});
		connect(row->uploadButton(), &QPushButton::clicked, this, [=, this] {
			rowUpload(row);
		});
		connect(row->downloadButton(), &QPushButton::clicked, this, [=, this] {
			rowDownload(row);
		});
		if (const auto remove = row->deleteButton()) {
			connect(remove, &QPushButton::clicked, this, [=, this] {
				rowDelete(row);
			});
		}
	}
	// The new rows are unchecked, so this also resets the box and disables the clear button.
	checkAllCheckBox();
}

// A non-zero file id searches the cloud rows and zero searches the local rows by path. As the rows
// belong to one segment at a time, a transfer begun in the other segment gets null, and callers
// must allow for that.
ExcelImportListItemView *ExcelImportList::rowOf(
		const QString &path,
		int fileId) const {
	for (const auto row : rows()) {
		const auto &entry = row->entry();
		if (fileId ? (!row->local() && entry.fileId == fileId)
			: (row->local() && entry.path == path)) {
			return row;
		}
	}
	return nullptr;
}

void ExcelImportList::checkAllCheckBox() {
	auto checked = 0;
	const auto all = rows();
	for (const auto row : all) {
		checked += row->checkBox()->isChecked() ? 1 : 0;
	}
	// The box follows the rows here and must not send signals of its own while its state is set.
	const auto blocker = QSignalBlocker(_selectAll);
	// Zero is tested first, so an empty list shows an unchecked box although 0 of 0 would also
	// count as all. Of 5 rows, 3 checked give the partial state and 5 the full one.
	_selectAll->setCheckState((checked == 0)
		? Qt::Unchecked
		: (checked == int(all.size()))
		? Qt::Checked
		: Qt::PartiallyChecked);
	_clear->setEnabled(checked > 0);
}

void ExcelImportList::refreshByDeleteExcelHistory(bool edit) {
	// A list that is not manageable stays out of edit mode whatever is asked. The refresh is
	// needed because rows take the mode when they are built.
	_editMode = _manageable && edit;
	refreshExcelHistory();
}

// Drops local entries: for each path first the database record, which is looked up by that path,
// then the history item. One reload and one redraw follow for the whole set. Nothing is asked of
// the back end here.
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
	// With nothing left to check, edit mode would leave the user with an empty list and no open
	// button.
	if (_entries.empty() && _segment == 0) {
		_editMode = false;
	}
	refreshExcelHistory();
}

void ExcelImportList::removeEntry(const QString &path) {
	const auto window = Window::DialogWindow();
	// The question needs a window to be shown over; without one the removal goes ahead directly.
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
	// Entries are copied out of the rows, since a refresh may destroy the rows while the question
	// is open.
	auto checked = std::vector<ImportEntry>();
	for (const auto row : rows()) {
		if (row->checkBox()->isChecked()) {
			checked.push_back(row->entry());
		}
	}
	if (checked.empty()) {
		toast(lng_import_data_clear_Warning, Ui::Toast::Warning);
		return;
	}
	// Presses in the confirmation box must not count as presses outside the panel. Both answers
	// arm closing again.
	if (_popupMode) {
		_closeArmed = false;
	}
	confirmRemoval(std::move(checked), _segment == 0);
}

// Asks before removing and offers a check box for the other side when some entry exists in both
// places and the user is logged in. From the local segment a tick also removes the cloud files,
// and from the cloud segment it also removes the local copies. An entry with a path and file id 12
// counts as being in both.
void ExcelImportList::confirmRemoval(
		std::vector<ImportEntry> entries,
		bool local) {
	auto both = false;
	for (const auto &entry : entries) {
		both = both || (!entry.path.isEmpty() && entry.fileId != 0);
	}
	const auto weak = QPointer<ExcelImportList>(this);
	showConfirm({
		.title = Text(lng_import_data_delete_comfirm_title),
		.text = Text(lng_import_data_delete_comfirm_content),
		.confirmText = Text(lng_import_data_menu6),
		.cancelText = Text(lng_cancel),
		.checkText = (both && _loggedIn)
			? Text(local
				? lng_import_data_clear_check_tips1
				: lng_import_data_clear_check_tips2)
			: QString(),
		.st = st::clearConfirm,
		.options = LayerOption::KeepShown,
	}, [=](bool ticked) {
		if (!weak) {
			return;
		}
		weak->_closeArmed = true;
		// The removal starts from the event loop, after the box's callback has returned, and the
		// panel may have gone by then, hence the second test.
		QTimer::singleShot(0, weak, [=] {
			if (!weak) {
				return;
			} else if (!local) {
				weak->removeRemoteEntries(entries, ticked);
				return;
			}
			auto paths = std::vector<QString>();
			auto cloud = std::vector<ImportEntry>();
			for (const auto &entry : entries) {
				// Every local path goes, but only entries with a file id can be passed on to the
				// cloud removal. These copies keep the id and object key that removePaths() is
				// about to drop from the database.
				paths.push_back(entry.path);
				if (entry.fileId != 0) {
					cloud.push_back(entry);
				}
			}
			weak->removePaths(paths);
			// The cloud removal shows its own result, so the success toast here is for the purely
			// local case. It gets false because the local copies are already gone.
			if (ticked && !cloud.empty()) {
				weak->removeRemoteEntries(cloud, false);
			} else {
				weak->toast(lng_import_data_clear_message, Ui::Toast::Success);
			}
		});
	}, [=] {
		if (weak) {
			weak->_closeArmed = true;
		}
	});
}

// Deletes cloud files in one request and, when local is true, their local copies as well. The
// overlay stays up from the request to the reply, and each way out that still has a panel lowers
// it again.
void ExcelImportList::removeRemoteEntries(
		const std::vector<ImportEntry> &entries,
		bool local) {
	const auto token = Data::CurrentLogin().token();
	auto ids = QList<int>();
	for (const auto &entry : entries) {
		if (entry.fileId != 0) {
			ids.push_back(entry.fileId);
		}
	}
	// Read before the request, as the box can change while the reply is awaited. A single entry
	// deleted outside edit mode counts as all, which has the harmless effect of clearing a mode
	// that is already off.
	const auto all = (_selectAll->checkState() == Qt::Checked)
		|| (entries.size() == 1 && !_editMode);
	startProgress();
	const auto weak = QPointer<ExcelImportList>(this);
	const auto network = Data::DataExcelNetwork::instance();
	// The objects and records go only once the back end has let the files
	// go: a refused deletion keeps everything as it was.
	const auto started = network->requestDeleteFileList(token, [=](bool ok) {
		if (!weak) {
			return;
		}
		if (!ok) {
			weak->toast(lng_import_data_delete_file_fail, Ui::Toast::Fail);
			weak->stopProgress();
			return;
		}
		auto copies = std::vector<QString>();
		for (const auto &entry : entries) {
			if (entry.fileId == 0) {
				continue;
			}
			DeleteExcelObject(entry.ossPath);
			network->deleteFileParamsFromDatabase(entry.fileId);
			if (local && !entry.path.isEmpty()) {
				// The local list is searched at the time of the reply, so a copy that left it in
				// the meantime is not removed a second time.
				for (const auto &listed : weak->_entries) {
					if (listed.path == entry.path) {
						copies.push_back(entry.path);
						break;
					}
				}
			}
		}
		// Collected and removed in one call, so the lists are reloaded and redrawn once and not
		// for each copy.
		if (!copies.empty()) {
			weak->removePaths(copies);
		}
		if (all) {
			const auto blocker = QSignalBlocker(weak->_selectAll);
			weak->_selectAll->setCheckState(Qt::Unchecked);
			weak->_editMode = false;
		}
		// Runs after edit mode has been settled, because its refresh builds the rows for that
		// mode.
		weak->initExcelParams();
		weak->toast(lng_import_data_clear_message, Ui::Toast::Success);
		weak->stopProgress();
	}, ids, false);
	if (!started) {
		toast(lng_import_data_delete_file_fail, Ui::Toast::Fail);
		stopProgress();
	}
}

// In edit mode a click on the name toggles the check box. Otherwise it opens the file, or starts a
// download for a cloud file without a local copy; that download does not open the file, so opening
// takes another click.
void ExcelImportList::rowClicked(ExcelImportListItemView *row) {
	if (_editMode) {
		// toggle() sends no clicked signal, which is the one the list listens to, so the summary
		// box has to be updated by hand.
		row->checkBox()->toggle();
		checkAllCheckBox();
		return;
	}
	auto entry = row->entry();
	auto path = entry.path;
	// The mark stays until the cloud list has been reloaded, so a file cannot be opened while its
	// upload is still being settled.
	if (!path.isEmpty() && Contains(_uploads, path)) {
		return;
	} else if (row->missing()) {
		// Its copy is gone: nothing to open, the row stays to be deleted.
		toast(lng_table_data_desc3, Ui::Toast::Fail);
		return;
	}
	if (!row->local() && !QFileInfo(path).isFile()) {
		if (Contains(_downloads, entry.fileId)) {
			return;
		}
		const auto network = Data::DataExcelNetwork::instance();
		// A copy may have been recorded since the row was drawn. The database is asked again
		// before a download is started, and the row takes over the name and path found.
		if (const auto record = network->getFileParamsFromDatabase(entry.fileId)) {
			const auto copy = QString::fromStdString(record->lFileUrl);
			if (QFileInfo(copy).isFile()) {
				entry.name = QString::fromStdString(record->lFileName);
				entry.path = copy;
				row->setEntry(entry);
				path = copy;
			}
		}
		if (!QFileInfo(path).isFile()) {
			rowDownload(row);
			return;
		}
	}
	closeAndOpenSelectedExcel(QString(), path);
}

// Uploads a row's file while the row may be rebuilt at any time. The callbacks therefore keep the
// path and look the row up by it on each call.
void ExcelImportList::rowUpload(ExcelImportListItemView *row) {
	if (!_loggedIn) {
		showLogin();
		// With a page size of 20, the 20th file is still accepted and the 21st is refused. The
		// count is the one from the last successful reload.
		return;
	} else if (_cloudCount >= Data::DataExcelNetwork::instance()->pageSize) {
		toast(lng_import_data_upload_file_tips, Ui::Toast::Fail);
		return;
	}
	const auto path = row->entry().path;
	const auto name = row->entry().name;
	row->showButtons(false);
	if (path.isEmpty() || Contains(_uploads, path)) {
		return;
	}
	// Set before the upload starts, because uploadExcelFile() can fail at once and its callback
	// must find the mark to remove it.
	_uploads.push_back(path);
	row->setProgress(0, QFileInfo(path).size());
	const auto weak = QPointer<ExcelImportList>(this);
	uploadExcelFile(path, name, [=](bool ok, const QString &) {
		if (!weak) {
			return;
		} else if (!ok) {
			// A failed transfer ends its mark and hides its progress.
			Erase(weak->_uploads, path);
			if (const auto row = weak->rowOf(path, 0)) {
				row->setProgress(0, -1);
			}
			return;
		}
		if (const auto row = weak->rowOf(path, 0)) {
			row->setProgress(0, -1);
		}
		weak->initLocalFileList();
		// The mark outlives the transfer until the cloud list has been asked for again, so the
		// refresh below shows a busy row and not an upload button. The continuation runs on
		// failure too, so the mark always ends while the panel lives.
		weak->initRemoteFileList([=] {
			if (weak) {
				Erase(weak->_uploads, path);
				weak->refreshExcelHistory();
			}
		});
		weak->refreshExcelHistory();
	}, [=](qint64 sent, qint64 total) {
		if (!weak) {
			return;
		} else if (const auto row = weak->rowOf(path, 0)) {
			row->setProgress(sent, total);
		}
	});
}

// Downloads a cloud file into a new working copy. It follows the same pattern as the upload, with
// the file id as the mark and the key for finding the row.
void ExcelImportList::rowDownload(ExcelImportListItemView *row) {
	if (!_loggedIn) {
		showLogin();
		return;
	}
	const auto entry = row->entry();
	// The cloud name is used even if a local name is known; it also gives the working copy its
	// suffix.
	const auto name = RowText(entry, false);
	row->showButtons(false);
	if (!entry.fileId || Contains(_downloads, entry.fileId)) {
		return;
	}
	const auto folder = DataImport().excelFolder();
	QDir().mkpath(folder);
	const auto path = WorkingCopyPath(folder, name);
	_downloads.push_back(entry.fileId);
	row->setProgress(0, 0);
	const auto weak = QPointer<ExcelImportList>(this);
	const auto id = entry.fileId;
	downloadExcelFile(entry, path, name, [=](bool ok, const QString &, int) {
		if (!weak) {
			return;
		} else if (!ok) {
			Erase(weak->_downloads, id);
			if (const auto row = weak->rowOf(QString(), id)) {
				row->setProgress(0, -1);
			}
			return;
		}
		// The local list is reloaded at once, but the rows are left alone until the cloud list has
		// answered. Only then does the mark end and the row learn its path.
		weak->initLocalFileList();
		weak->initRemoteFileList([=] {
			if (weak) {
				Erase(weak->_downloads, id);
				weak->refreshExcelHistory();
			}
		});
	}, [=](qint64 received, qint64 total) {
		if (!weak) {
			return;
		} else if (const auto row = weak->rowOf(QString(), id)) {
			row->setProgress(received, total);
		}
	});
}

// The entry and its side are copied first because the row may go. A popup stays open behind the
// question with closing disarmed, while a plain panel is hidden before the question appears.
void ExcelImportList::rowDelete(ExcelImportListItemView *row) {
	const auto entry = row->entry();
	const auto local = row->local();
	if (_popupMode) {
		_closeArmed = false;
	} else {
		closeWidget();
	}
	confirmRemoval({ entry }, local);
}

// Uploads one file and shows the result as a toast before done runs. done gets the path on success
// and an empty one on failure; a file that does not exist fails before this function returns.
// Marks and reloads are left to the caller.
void ExcelImportList::uploadExcelFile(
		const QString &path,
		const QString &name,
		std::function<void(bool ok, const QString &path)> done,
		std::function<void(qint64 sent, qint64 total)> progress) {
	if (!QFileInfo(path).isFile()) {
		toast(lng_import_data_upload_file_fail, Ui::Toast::Fail);
		if (done) {
			done(false, QString());
		}
		return;
	}
	const auto weak = QPointer<ExcelImportList>(this);
	UploadExcelFile(this, path, name, [=](
			std::optional<Data::ExcelFileParams> entry) {
		if (!weak) {
			return;
		}
		weak->toast(
			entry ? lng_import_data_upload_file_success : lng_import_data_upload_file_fail,
			entry ? Ui::Toast::Success : Ui::Toast::Fail);
		if (done) {
			done(entry.has_value(), entry ? path : QString());
		}
	}, std::move(progress));
}

// Fetches a file, enters it into the import history and then stores its record. Success is
// reported after all three steps, so a reload started from done finds both the history item and
// the record.
void ExcelImportList::downloadExcelFile(
		const ImportEntry &entry,
		const QString &path,
		const QString &name,
		std::function<void(bool ok, const QString &path, int fileId)> done,
		std::function<void(qint64 received, qint64 total)> progress) {
	const auto weak = QPointer<ExcelImportList>(this);
	const auto id = entry.fileId;
	// Shared by the three failures: a download that did not start, one that was refused and one
	// that left no file behind.
	const auto fail = [=] {
		if (!weak) {
			return;
		}
		weak->toast(lng_import_data_download_file_fail, Ui::Toast::Fail);
		if (done) {
			done(false, path, id);
		}
	};
	const auto started = Data::DataExcelNetwork::instance()->requestDownloadFile(
		entry.fileUrl,
		path,
		[=](bool ok, const QString &local, const QString &key) {
			if (!weak) {
				return;
			} else if (!ok || !QFileInfo(local).isFile()) {
				fail();
				return;
			}
			// The history comes first because it gives the display name that the record stores as
			// the local name.
			DataImport().addHistoryFile(name, local, [=](const QString &display) {
				if (!weak) {
					return;
				}
				// This record ties the file id to the local path. The next load uses it from both
				// sides, by path for local entries and by id for cloud ones.
				auto params = Data::ExcelFileParams{
					.fileId = id,
					.fileName = name,
					.fileOriginalName = name,
					.fileUrl = entry.fileUrl,
					.ossPath = key.isEmpty() ? entry.ossPath : key,
					.createTime = QString::number(
						QDateTime::currentSecsSinceEpoch()),
					.localFileName = display,
					.localPath = local,
				};
				Data::DataExcelNetwork::instance()->addFileParamsToDatabase(&params);
				weak->toast(lng_import_data_download_file_success, Ui::Toast::Success);
				if (done) {
					done(true, local, id);
				}
			}, false);
		},
		[=](long long received, long long total) {
			if (weak && progress) {
				progress(received, total);
			}
		},
		[=](long long total) {
			// This callback brings a total and no count, so it is passed on as zero bytes
			// received.
			if (weak && progress) {
				progress(0, total);
			}
		},
		false);
	if (!started) {
		fail();
	}
}

void ExcelImportList::openButtonClicked() {
	if (_segment == 1 && !_loggedIn) {
		// The panel stays open while the user logs in.
		_closeArmed = false;
		showLogin();
		return;
	}
	openExcelFile();
}

void ExcelImportList::showLogin() {
	// The login is a service that may not be installed, in which case nothing happens.
	if (const auto &show = Main::InstalledServices().showLogin) {
		show();
	}
}

// Counts the running jobs, so the overlay stays until the last one ends: after two starts the
// first stop leaves it up. Every start needs one stop.
void ExcelImportList::startProgress() {
	++_busy;
	_overlay->setGeometry(rect());
	_overlay->show();
	_overlay->raise();
}

void ExcelImportList::stopProgress() {
	_busy = std::max(_busy - 1, 0);
	if (!_busy) {
		_overlay->hide();
	}
}

// Shows the panel with fresh lists, or goes straight to the file chooser when there is nothing to
// list. A call during the fade-out turns the closing round.
void ExcelImportList::showWidget() {
	if (isVisible() && !_closing) {
		return;
	}
	_closing = false;
	initExcelParams();
	// The cloud request just started has usually not answered yet, so the cloud entries tested
	// here may be those of an earlier reply.
	if (_entries.empty() && _cloudEntries.empty()) {
		openExcelFile();
		return;
	}
	_closeArmed = true;
	show();
	raise();
	// showEvent() installs the filter as well; installing the same filter twice does not double
	// it.
	if (_popupMode) {
		// Shown again during its fade-out: no show event comes.
		QCoreApplication::instance()->installEventFilter(this);
	}
	fade(true, nullptr);
}

// Fades the popup and then runs finished. Outside popup mode there is no animation and finished
// runs at once.
void ExcelImportList::fade(bool in, std::function<void()> finished) {
	if (!_popupMode) {
		if (finished) {
			finished();
		}
		return;
	}
	const auto effect = new QGraphicsOpacityEffect(this);
	effect->setOpacity(in ? 0. : 1.);
	// Setting an effect deletes the one before it, so a new fade replaces a running one. _fade
	// remembers the newest for the tests below.
	setGraphicsEffect(effect);
	_fade = effect;
	const auto animation = new QPropertyAnimation(effect, "opacity", this);
	animation->setDuration(kFadeDuration);
	animation->setStartValue(in ? 0. : 1.);
	animation->setEndValue(in ? 1. : 0.);
	animation->setEasingCurve(QEasingCurve::InOutQuad);
	const auto weak = QPointer<ExcelImportList>(this);
	connect(animation, &QPropertyAnimation::finished, this, [=, this] {
		// A newer fade took over: this one's ending means nothing.
		if (_fade != effect) {
			return;
		}
		if (finished) {
			finished();
		}
		// finished may have ended the panel or begun another fade, so both are checked again
		// before the effect is removed.
		if (weak && _fade == effect) {
			setGraphicsEffect(nullptr);
		}
	});
	animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Hides the panel and then hands on the file waiting to be opened, if there is one. _closing makes
// repeated calls during the fade-out do nothing.
void ExcelImportList::closeWidget() {
	if (_closing) {
		return;
	}
	_closing = true;
	if (_popupMode) {
		// The filter goes before the fade starts, so presses during the fade are no longer
		// examined.
		QCoreApplication::instance()->removeEventFilter(this);
		fade(false, [=, this] {
			_closing = false;
			hide();
			runPendingOpenSelectedExcel();
		});
		return;
	}
	hide();
	_closing = false;
	// The hand-over waits for the event loop so that the caller, often a click handler of a row,
	// returns first.
	QTimer::singleShot(0, this, [=, this] { runPendingOpenSelectedExcel(); });
}

void ExcelImportList::openExcelFile() {
	// The chooser runs its own event loop, in which the list may go.
	const auto weak = QPointer<ExcelImportList>(this);
	const auto chosen = ChooseExcelFile(this);
	if (!weak || chosen.isEmpty()) {
		return;
	}
	// From here the overlay is up, and each path below that still has a panel must stop it once.
	startProgress();
	ImportExcelIntoHistory(parentWidget(), chosen, [=](QString name, QString copy) {
		if (!weak) {
			return;
		} else if (name.isEmpty()) {
			weak->stopProgress();
			return;
		}
		weak->initLocalFileList();
		// A logged-out user in the cloud segment cannot upload, so the import continues as a local
		// one.
		if (weak->_segment == 1 && !weak->_loggedIn) {
			weak->_segment = 0;
			weak->_localSegment->setChecked(true);
		}
		weak->refreshExcelHistory();
		// A local import is complete now and opens at once. In the cloud segment the file is first
		// uploaded and opens when that has succeeded.
		if (weak->_segment == 0) {
			weak->stopProgress();
			weak->closeAndOpenSelectedExcel(name, copy);
			// With the cloud full, the file keeps its place in the local list but is neither
			// uploaded nor opened.
			return;
		} else if (weak->_cloudCount >= Data::DataExcelNetwork::instance()->pageSize) {
			weak->toast(lng_import_data_upload_file_tips, Ui::Toast::Fail);
			weak->stopProgress();
			return;
		}
		const auto last = DataImport().getLastHistoryFileName();
		const auto shown = last.isEmpty() ? name : last;
		// As in rowUpload(), the mark must exist before the upload, which can fail at once.
		weak->_uploads.push_back(copy);
		weak->uploadExcelFile(copy, shown, [=](bool ok, const QString &) {
			if (!weak) {
				return;
			} else if (!ok) {
				Erase(weak->_uploads, copy);
				weak->stopProgress();
				return;
			}
			weak->initLocalFileList();
			weak->initRemoteFileList([=] {
				if (weak) {
					Erase(weak->_uploads, copy);
					weak->refreshExcelHistory();
					weak->stopProgress();
				}
			});
			// Opening does not wait for the cloud list. The continuation above ends the mark and
			// the overlay later, even with the panel hidden.
			weak->closeAndOpenSelectedExcel(shown, copy);
		}, nullptr);
	});
}

// Stores the file and closes the panel; runPendingOpenSelectedExcel() picks it up when the panel
// is hidden. If a fade-out is already running, closeWidget() does nothing and the end of that fade
// opens the file. A second choice before then replaces the first.
void ExcelImportList::closeAndOpenSelectedExcel(
		const QString &name,
		const QString &path) {
	_pendingOpen = true;
	_pendingName = name;
	_pendingPath = path;
	if (!isVisible()) {
		// Nothing to close: hand the file on from the event loop.
		const auto weak = QPointer<ExcelImportList>(this);
		QTimer::singleShot(0, this, [=] {
			if (weak) {
				weak->runPendingOpenSelectedExcel();
			}
		});
		return;
	}
	closeWidget();
}

void ExcelImportList::runPendingOpenSelectedExcel() {
	if (!_pendingOpen) {
		return;
	}
	// Cleared before the file is opened, so a nested call finds nothing pending and the file is
	// opened once.
	_pendingOpen = false;
	openSelectedExcel(
		std::exchange(_pendingName, QString()),
		std::exchange(_pendingPath, QString()));
}

void ExcelImportList::openSelectedExcel(const QString &name, const QString &path) {
	// Kept so that the next refresh makes this file's row the current item.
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

void ExcelImportList::placeTipsIcon() {
	if (!_tips) {
		return;
	}
	// Puts the icon 10 pixels from the right end and centres it vertically. In a button of 248 by
	// 30 an icon of 16 by 16 lands at x 222, y 7.
	_tips->move(
		_openButton->width() - 10 - _tips->width(),
		(_openButton->height() - _tips->height()) / 2);
}

// Serves two installations: on the open button, to keep the tips icon in place, and on the
// application while a popup is shown, to close it on a press elsewhere. The event is passed on, so
// the press still reaches its target.
bool ExcelImportList::eventFilter(QObject *watched, QEvent *event) {
	if (watched == _openButton && event->type() == QEvent::Resize) {
		placeTipsIcon();
	}
	if (_popupMode
		&& isVisible()
		&& _closeArmed
		&& !transferRunning()
		&& event->type() == QEvent::MouseButtonPress) {
		const auto mouse = static_cast<QMouseEvent*>(event);
		const auto local = mapFromGlobal(mouse->globalPos());
		// The watched object need not be a widget. The pointer is then null and the position alone
		// decides.
		const auto widget = qobject_cast<QWidget*>(watched);
		const auto inside = rect().contains(local)
			|| (widget && (widget == this || isAncestorOf(widget)));
		// A widget in another window is taken for a dialog, and a press on it does not close the
		// panel.
		const auto dialog = widget && widget->window() != window();
		if (!inside && !dialog) {
			closeWidget();
		}
	}
	return QWidget::eventFilter(watched, event);
}

void ExcelImportList::showEvent(QShowEvent *e) {
	QWidget::showEvent(e);
	refreshExcelHistory();
	if (_popupMode) {
		QCoreApplication::instance()->installEventFilter(this);
		// The panel belongs to the document it was opened over.
		_shownLifetime.destroy();
		const auto main = CurrentMainWidget();
		if (const auto tabs = main ? main->tab() : nullptr) {
			// The index is remembered so that an event repeating the current tab is ignored and a
			// change to another one closes the panel.
			_tabIndex = tabs->currentIndex();
			tabs->currentChangedEvent(
			) | rpl::start_with_next([=, this](int index) {
				if (index != _tabIndex) {
					_tabIndex = -1;
					closeWidget();
				}
			}, _shownLifetime);
		}
	}
}

// Undoes what showEvent() set up, also when the panel is hidden without closeWidget(). A tab
// change while it is hidden therefore has no effect.
void ExcelImportList::hideEvent(QHideEvent *e) {
	QWidget::hideEvent(e);
	_shownLifetime.destroy();
	_closing = false;
	if (_popupMode) {
		QCoreApplication::instance()->removeEventFilter(this);
	}
}

void ExcelImportList::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// The overlay is in no layout and has to follow the panel's size by hand.
	_overlay->setGeometry(rect());
}

QString ExcelImportList::TemplateResource() {
	// A static local is initialised on the first call and not again, so the resources are
	// registered before the first path is returned.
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

// Collects the rows from the list on each call, in display order. The pointers hold until the next
// refresh, so they are used at once and not stored.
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

// Asks for a target and copies the embedded template there. Cancelling ends quietly; success and
// failure are both shown as a toast.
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
	// QFile::copy() does not overwrite, so a file the user chose to replace has to go first.
	QFile::remove(target);
	const auto saved = QFile::copy(TemplateResource(), target);
	if (saved) {
		// A copy from the resources takes over their read-only permissions. Without this the user
		// could not save changes to the template.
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

void ExcelImportList::paintEvent(QPaintEvent *) {
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	const auto radius = double(st::excelImport.radius);
	auto outer = QPainterPath();
	outer.addRoundedRect(QRectF(rect()), radius, radius);
	// The faint outer shape remains visible as a border one pixel wide, because the background
	// below is inset by one pixel on each side.
	p.fillPath(outer, QColor(80, 80, 80, 20));
	auto inner = QPainterPath();
	inner.addRoundedRect(QRectF(rect().adjusted(1, 1, -1, -1)), radius, radius);
	p.fillPath(inner, st::excelImport.bg->c);
}


} // namespace Dialog
