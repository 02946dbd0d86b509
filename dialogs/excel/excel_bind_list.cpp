#include "dialogs/excel/excel_bind_list.h"

#include "Data/data_excel_network.h"
#include "Data/data_import.h"
#include "Data/data_login_state.h"
#include "dialogs/excel/excel_cloud.h"
#include "dialogs/dialog_title.h"
#include "dialogs/excel/excel_files.h"
#include "dialogs/excel/select_data.h"
#include "dialogs/layer_widget.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/progress_widget.h"
#include "window/dialog_host.h"
#include "ui/plain_tool_tip.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <algorithm>

namespace Dialog {
namespace {

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] QPushButton *TabButton(QWidget *parent, const QString &text) {
	const auto result = new QPushButton(text, parent);
	result->setCheckable(true);
	result->setCursor(Qt::PointingHandCursor);
	Ui::SetStyleSheet(result, QStringLiteral(
		"QPushButton{background:transparent;border:none;color:#4D4D4D;"
		"padding:4px 0;}QPushButton:checked{color:#1FABA5;"
		"border-bottom:2px solid #1FABA5;}"));
	return result;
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

void ExcelBindList::setReason(Reason reason, const QString &bookName) {
	_reason = reason;
	_bookName = bookName;
}

QString ExcelBindList::titleText() const {
	switch (_reason) {
	case Reason::TooLarge: return Text(lng_excel_bound_too_large_title);
	case Reason::NotABook: return Text(lng_excel_bound_not_a_book_title);
	case Reason::Unreadable: return Text(lng_excel_bound_unreadable_title);
	case Reason::Missing: break;
	}
	return Text(lng_reimport_data_file_list_title);
}

QString ExcelBindList::subtitleText() const {
	// A long name is cut in its middle, so that its end still shows.
	constexpr auto kShownName = 40;
	const auto name = (_bookName.size() > kShownName)
		? (_bookName.left(kShownName / 2 - 1)
			+ QChar(0x2026)
			+ _bookName.right(kShownName / 2))
		: _bookName;
	switch (_reason) {
	case Reason::TooLarge:
		return Text(lng_excel_bound_too_large_text).arg(name);
	case Reason::NotABook:
		return Text(lng_excel_bound_not_a_book_text).arg(name);
	case Reason::Unreadable:
		return Text(lng_excel_bound_unreadable_text).arg(name);
	case Reason::Missing: break;
	}
	return Text(lng_reimport_data_file_list_subtile);
}

void ExcelBindList::prepare() {
	const auto &st = st::excelBindList;
	setTitle(object_ptr<Title>(new ExcelBindListTitle(
		titleText(),
		subtitleText(),
		this)));

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(
		st.fileAreaPadding.left(),
		st.fileAreaPadding.top(),
		st.fileAreaPadding.right(),
		st.fileAreaPadding.bottom());
	layout->setSpacing(st.rowSpacing);
	_tabBar = new QWidget(this);
	_tabBar->setObjectName(QStringLiteral("excelBindTabBar"));
	_tabBar->setFixedHeight(st.tabBarSize.height());
	const auto tabs = new QHBoxLayout(_tabBar);
	tabs->setContentsMargins(0, 0, 0, 0);
	tabs->setSpacing(17);
	_localTab = TabButton(_tabBar, Text(lng_rightbar_local_font_button));
	_localTab->setObjectName(QStringLiteral("localTab"));
	_localTab->setChecked(true);
	_cloudTab = TabButton(_tabBar, Text(lng_rightbar_remote_font_button));
	_cloudTab->setObjectName(QStringLiteral("cloudTab"));
	const auto group = new QButtonGroup(this);
	group->addButton(_localTab, 0);
	group->addButton(_cloudTab, 1);
	tabs->addWidget(_localTab);
	tabs->addWidget(_cloudTab);
	tabs->addStretch(1);
	_busy = new Ui::PushButton(QString(), _tabBar, st.tabMark, true);
	_busy->setObjectName(QStringLiteral("uploadBusyButton"));
	_busy->setDisabled(true);
	_busy->hide();
	tabs->addWidget(_busy);
	_upload = new QPushButton(Text(lng_homepae_upload), _tabBar);
	_upload->setObjectName(QStringLiteral("uploadButton"));
	_upload->setCursor(Qt::PointingHandCursor);
	_upload->setIcon(QIcon(QPixmap::fromImage(
		st.uploadLink.image.ensureImage())));
	Ui::SetStyleSheet(_upload, QStringLiteral(
		"QPushButton{background:transparent;border:none;color:%1;}"
		"QPushButton:disabled{color:#A0A3A8;}").arg(st.tabLineFg->c.name()));
	tabs->addWidget(_upload);
	layout->addWidget(_tabBar);

	// The file area: the rows, the empty state or the large upload target,
	// inside a dashed frame the dialog paints.
	_fileArea = new QWidget(this);
	_fileArea->setObjectName(QStringLiteral("excelBindFileArea"));
	const auto area = new QVBoxLayout(_fileArea);
	const auto inset = st.frameWidth + 4;
	area->setContentsMargins(inset, inset, inset, inset);
	area->setSpacing(0);
	_list = new QListWidget(_fileArea);
	_list->setFrameShape(QFrame::NoFrame);
	_list->setSelectionMode(QAbstractItemView::NoSelection);
	_list->setMouseTracking(true);
	_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	_list->setSpacing(0);
	_list->setAttribute(Qt::WA_TranslucentBackground);
	_list->viewport()->setAutoFillBackground(false);
	Ui::SetStyleSheet(_list, QStringLiteral(
		"QListWidget{background:transparent;color:#1F2124;border:none;"
		"outline:none;}QListWidget::item{border:none;border-radius:4px;}"
		"QListWidget::item:hover{background:#F7F7F7;}"));
	area->addWidget(_list, 1);

	_empty = new QWidget(_fileArea);
	const auto emptyLayout = new QVBoxLayout(_empty);
	emptyLayout->setContentsMargins(0, 0, 0, 0);
	emptyLayout->setSpacing(8);
	emptyLayout->addStretch(1);
	const auto emptyIcon = new Ui::IconButton(_empty, st.searchIcon);
	emptyIcon->setDisabled(true);
	emptyLayout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
	const auto emptyText = new Ui::PlainLabel(Text(lng_import_data_no_file), _empty);
	emptyText->setObjectName(QStringLiteral("excelBindEmptyText"));
	emptyText->setAlignment(Qt::AlignCenter);
	Ui::SetStyleSheet(emptyText, QStringLiteral("QLabel{color:#A0A3A8;}"));
	emptyLayout->addWidget(emptyText, 0, Qt::AlignHCenter);
	emptyLayout->addStretch(1);
	_empty->hide();
	area->addWidget(_empty, 1);

	// The large upload target, or its spinner while an upload runs.
	_target = new QWidget(_fileArea);
	const auto target = new QVBoxLayout(_target);
	target->setContentsMargins(0, 0, 0, 0);
	target->setSpacing(8);
	_uploadIcon = new Ui::IconButton(_target, st.fileBadgeIcon);
	_uploadIcon->setObjectName(QStringLiteral("uploadExcelIcon"));
	_uploadIcon->setPointerCursor(true);
	_uploadIcon->setAttribute(Qt::WA_Hover);
	_uploadIcon->installEventFilter(this);
	_uploadFile = new Ui::PushButton(
		Text(lng_reimport_data_file_upload_button),
		_target,
		st.linkButton);
	_uploadFile->setObjectName(QStringLiteral("uploadExcelFileButton"));
	_uploadFile->setPointerCursor(true);
	_uploadFile->setAttribute(Qt::WA_Hover);
	_uploadFile->installEventFilter(this);
	_progress = new Ui::ProgressWidget(_target, st::defaultProgressBar);
	_progress->setObjectName(QStringLiteral("excelBindProgress"));
	_progress->initProgress(0, Ui::ProgressStyle::Ring, false, false, false, false);
	_progress->hide();
	target->addStretch(1);
	target->addWidget(_uploadIcon, 0, Qt::AlignHCenter);
	target->addWidget(_uploadFile, 0, Qt::AlignHCenter);
	target->addWidget(_progress, 0, Qt::AlignCenter);
	target->addStretch(1);
	_uploadIcon->hide();
	_uploadFile->hide();
	_target->hide();
	area->addWidget(_target, 1);
	layout->addWidget(_fileArea, 1);

	connect(group, &QButtonGroup::idClicked, this, [=, this](int id) {
		setFileMode(id == 1);
	});
	connect(_upload, &QPushButton::clicked, this, [=, this] {
		openExcelFile();
	});
	connect(_list, &QListWidget::itemClicked, this, [=, this](QListWidgetItem *item) {
		if (const auto radio = _list->itemWidget(item)
				? _list->itemWidget(item)->findChild<QRadioButton*>()
				: nullptr) {
			radio->click();
		}
	});
	_uploadIcon->assignClickCallback([=, this] { openExcelFile(); });
	_uploadFile->assignClickCallback([=, this] { openExcelFile(); });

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
	_contentSize = st.size;
	setSize(st.size);
	initLocalFileList();
	const auto weak = QPointer<ExcelBindList>(this);
	initRemoteFileList([=] {
		if (weak) {
			weak->refreshFileList();
		}
	});
	refreshFileList();
}

void ExcelBindList::toast(ushort key, int kind) {
	Ui::Toast::showToast(
		Window::DialogWindow(),
		Text(key),
		Ui::Toast::IconType(kind),
		3000);
}

void ExcelBindList::setFileMode(bool cloud) {
	if (_cloudMode != cloud) {
		_selectedEntry = std::nullopt;
		_selectedPath = _selectedName = QString();
	}
	_cloudMode = cloud;
	(cloud ? _cloudTab : _localTab)->setChecked(true);
	if (!cloud) {
		initLocalFileList();
		refreshFileList();
		return;
	}
	const auto weak = QPointer<ExcelBindList>(this);
	initRemoteFileList([=] {
		if (weak) {
			weak->refreshFileList();
		}
	});
}

void ExcelBindList::initRemoteFileList(std::function<void()> done) {
	const auto token = Data::CurrentLogin().token();
	if (token.isEmpty()) {
		_cloudEntries.clear();
		if (done) {
			done();
		}
		return;
	}
	// Continuations wait for the running request and run however it ends.
	_cloudList.request(this, token, true, [this](
			CloudListRequest::Listed listed) {
		if (listed.ok) {
			_cloudEntries = std::move(listed.entries);
			if (_cloudMode) {
				_selectedEntry = std::nullopt;
				_selectedPath = _selectedName = QString();
			}
		}
	}, std::move(done));
}

void ExcelBindList::initLocalFileList() {
	_entries = LocalImportEntries();
}

std::vector<QRadioButton*> ExcelBindList::radios() const {
	auto result = std::vector<QRadioButton*>();
	for (auto i = 0; i != _list->count(); ++i) {
		const auto row = _list->itemWidget(_list->item(i));
		if (const auto radio = row ? row->findChild<QRadioButton*>() : nullptr) {
			result.push_back(radio);
		}
	}
	return result;
}

bool ExcelBindList::hasAnyExcelFile() const {
	return !_entries.empty() || !_cloudEntries.empty();
}

void ExcelBindList::refreshFileList() {
	const auto &st = st::excelBindList;
	_list->clear();
	const auto &entries = _cloudMode ? _cloudEntries : _entries;
	const auto loggedOut = _cloudMode && Data::CurrentLogin().token().isEmpty();
	for (const auto &entry : loggedOut ? std::vector<ImportEntry>() : entries) {
		const auto item = new QListWidgetItem(_list);
		item->setSizeHint(QSize(0, st.rowHeight + 4));
		const auto text = _cloudMode ? entry.fileName : entry.name;
		const auto row = new QWidget(_list);
		row->setObjectName(QStringLiteral("excelBindListItem"));
		row->setCursor(Qt::PointingHandCursor);
		const auto rowLayout = new QHBoxLayout(row);
		rowLayout->setContentsMargins(8, 0, 8, 0);
		rowLayout->setSpacing(8);
		const auto radio = new QRadioButton(row);
		radio->setFixedSize(16, 16);
		radio->setCursor(Qt::PointingHandCursor);
		radio->setChecked(_selectedEntry
			&& _selectedEntry->path == entry.path
			&& _selectedEntry->fileId == entry.fileId);
		rowLayout->addWidget(radio);
		const auto icon = new Ui::IconButton(row, st.fileIcon);
		icon->setObjectName(QStringLiteral("leftExcelIcon"));
		icon->setDisabled(true);
		icon->setFixedWidth(icon->width());
		rowLayout->addWidget(icon);
		const auto label = new Ui::PlainLabel(row);
		label->setText(text);
		if (!_cloudMode && entry.missing) {
			// Its copy is gone: shown, not offered.
			radio->setDisabled(true);
			label->setToolTip(Text(lng_homepae_login_message33));
			Ui::SetStyleSheet(label, QStringLiteral(
				"QLabel{background:transparent;color:#A8ABB2;}"));
		} else {
			label->setToolTip(Ui::PlainToolTip(text));
			Ui::SetStyleSheet(label, QStringLiteral("QLabel{background:transparent;}"));
		}
		rowLayout->addWidget(label, 1);
		_list->setItemWidget(item, row);
		connect(radio, &QRadioButton::clicked, this, [=, this] {
			for (const auto other : radios()) {
				other->setChecked(other == radio);
			}
			_selectedEntry = entry;
			_selectedPath = entry.path;
			_selectedName = _cloudMode ? entry.fileName : entry.name;
			if (_selectedName.isEmpty()) {
				_selectedName = _cloudMode
					? entry.name
					: QFileInfo(entry.path).fileName();
			}
			updateOkButtonState();
		});
	}
	updateOkButtonState();
	updateLayout();
}

void ExcelBindList::updateLayout() {
	if (!_list) {
		return;
	}
	const auto any = hasAnyExcelFile();
	const auto empty = any && (_list->count() == 0);
	_tabBar->setVisible(any);
	_list->setVisible(any && !empty);
	_empty->setVisible(empty);
	_target->setVisible(!any);
	_uploadIcon->setVisible(!any && !_uploadBusy);
	_uploadFile->setVisible(!any && !_uploadBusy);
	const auto spin = !any && _uploadBusy;
	if (spin && _progress->isHidden()) {
		_progress->show();
		_progress->startProgress();
	} else if (!spin && !_progress->isHidden()) {
		_progress->stopProgress();
		_progress->hide();
	}
	if (!any) {
		setUploadTargetOver(false);
	}
	updateContentSize();
	update();
}

void ExcelBindList::updateContentSize() {
	// The tab bar adds its height; rows that do not fit grow the box up to
	// its full height. The growth is measured on the laid out file area.
	const auto &st = st::excelBindList;
	const auto any = hasAnyExcelFile();
	auto height = st.size.height()
		+ (any ? (st.tabBarSize.height() + st.rowSpacing) : 0);
	const auto rows = _list->isHidden() ? 0 : _list->count();
	if (rows > 2 && isVisible() && _fileArea->height() > 0) {
		const auto inset = st.frameWidth + 4;
		const auto needed = rows * (st.rowHeight + 4) + 2 * inset + 2;
		const auto current = _contentSize.height();
		height = std::max(height, current + needed - _fileArea->height());
	}
	height = std::clamp(height, st.size.height(), st.fullSize.height());
	const auto size = QSize(st.size.width(), height);
	if (size != _contentSize) {
		_contentSize = size;
		setSize(size);
	}
}

void ExcelBindList::keyPressEvent(QKeyEvent *e) {
	if (e->key() == Qt::Key_Escape) {
		e->accept();
		closeDialog();
		return;
	}
	Content::keyPressEvent(e);
}

void ExcelBindList::showEvent(QShowEvent *e) {
	Content::showEvent(e);
	// Shown while the window's focus is elsewhere (a label opening):
	// the keys, Escape among them, come to the box.
	if (!Ui::InFocusChain(this)) {
		setFocus(Qt::OtherFocusReason);
	}
	// The rows are measured once the box has its first layout.
	const auto weak = QPointer<ExcelBindList>(this);
	QTimer::singleShot(0, this, [=] {
		if (weak && weak->_list) {
			weak->updateContentSize();
		}
	});
}

QRect ExcelBindList::fileAreaFrameRect() const {
	return _fileArea ? _fileArea->geometry() : QRect();
}

void ExcelBindList::paintEvent(QPaintEvent *e) {
	Content::paintEvent(e);
	if (!_list) {
		return;
	}
	const auto &st = st::excelBindList;
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	auto pen = QPen(st.frameFg->c);
	pen.setWidth(1);
	pen.setDashPattern({ 4., 4. });
	p.setPen(pen);
	p.setBrush(Qt::NoBrush);
	const auto half = pen.widthF() / 2.;
	p.drawRoundedRect(
		QRectF(fileAreaFrameRect()).adjusted(half, half, -half, -half),
		st.frameRadius,
		st.frameRadius);
}

void ExcelBindList::setUploadTargetOver(bool over) {
	if (_uploadIcon) {
		_uploadIcon->setForceOver(over);
		_uploadIcon->update();
	}
}

bool ExcelBindList::eventFilter(QObject *object, QEvent *event) {
	if (object == _uploadIcon || object == _uploadFile) {
		switch (event->type()) {
		case QEvent::Enter:
		case QEvent::HoverEnter:
			setUploadTargetOver(true);
			break;
		case QEvent::Leave:
		case QEvent::HoverLeave: {
			const auto cursor = _target->mapFromGlobal(QCursor::pos());
			setUploadTargetOver(
				_uploadIcon->geometry().contains(cursor)
				|| _uploadFile->geometry().contains(cursor));
		} break;
		default:
			break;
		}
	}
	return Content::eventFilter(object, event);
}

bool ExcelBindList::selectedLocalFileReady() const {
	return !_selectedPath.isEmpty() && QFileInfo(_selectedPath).isFile();
}

bool ExcelBindList::selectedRemoteFileReady() const {
	return _cloudMode && _selectedEntry && !_selectedEntry->fileUrl.isEmpty();
}

void ExcelBindList::updateOkButtonState() {
	if (_rebind) {
		_rebind->setDisabled(_downloadPending
			|| (!selectedLocalFileReady() && !selectedRemoteFileReady()));
	}
}

void ExcelBindList::rebindClicked() {
	if (selectedLocalFileReady()) {
		openSelectData(_selectedPath, _selectedName);
	} else if (selectedRemoteFileReady()) {
		downloadSelectedRemoteFile();
	}
}

void ExcelBindList::downloadSelectedRemoteFile() {
	if (!_selectedEntry || _downloadPending) {
		return;
	}
	auto entry = *_selectedEntry;
	auto path = entry.path;
	auto name = !_selectedName.isEmpty()
		? _selectedName
		: !entry.fileName.isEmpty()
		? entry.fileName
		: entry.name;
	const auto network = Data::DataExcelNetwork::instance();
	if (entry.fileId >= 1 && !QFileInfo(path).isFile()) {
		if (const auto record = network->getFileParamsFromDatabase(entry.fileId)) {
			path = QString::fromStdString(record->lFileUrl);
			if (name.isEmpty()) {
				name = QString::fromStdString(record->lFileName);
			}
		}
	}
	if (QFileInfo(path).isFile()) {
		// Downloaded before: no transfer needed.
		if (name.isEmpty()) {
			name = QFileInfo(path).fileName();
		}
		_selectedPath = path;
		_selectedName = name;
		openSelectData(path, name);
		return;
	} else if (entry.fileUrl.isEmpty() || name.isEmpty()) {
		return;
	}
	const auto folder = DataImport().excelFolder();
	QDir().mkpath(folder);
	const auto target = WorkingCopyPath(folder, name);
	_downloadPending = true;
	updateOkButtonState();
	const auto weak = QPointer<ExcelBindList>(this);
	const auto fail = [=] {
		if (!weak) {
			return;
		}
		weak->_downloadPending = false;
		weak->toast(lng_import_data_download_file_fail, Ui::Toast::Fail);
		weak->updateOkButtonState();
	};
	const auto started = network->requestDownloadFile(
		entry.fileUrl,
		target,
		[=](bool ok, const QString &local, const QString &key) {
			if (!weak) {
				return;
			} else if (!ok || local.isEmpty() || !QFileInfo(local).isFile()) {
				fail();
				return;
			}
			DataImport().addHistoryFile(name, local, [=](const QString &display) {
				if (!weak) {
					return;
				}
				auto params = Data::ExcelFileParams{
					.fileId = entry.fileId,
					.fileName = name,
					.fileOriginalName = name,
					.fileUrl = entry.fileUrl,
					.ossPath = key,
					.localFileName = display,
					.localPath = local,
				};
				Data::DataExcelNetwork::instance()->addFileParamsToDatabase(&params);
				if (weak->_selectedEntry
					&& weak->_selectedEntry->fileId == entry.fileId) {
					weak->_selectedEntry->name = display;
					weak->_selectedEntry->path = local;
					weak->_selectedEntry->ossPath = key;
					weak->_selectedPath = local;
					weak->_selectedName = name;
				}
				weak->toast(lng_import_data_download_file_success, Ui::Toast::Success);
				weak->_downloadPending = false;
				weak->updateOkButtonState();
				weak->openSelectData(local, name);
			}, false);
		},
		nullptr,
		nullptr,
		false);
	if (!started) {
		fail();
	}
}

void ExcelBindList::setUploadButtonLoading(bool busy) {
	_uploadBusy = busy;
	_upload->setDisabled(busy);
	_uploadIcon->setDisabled(busy);
	_uploadFile->setDisabled(busy);
	_uploadIcon->clearState();
	_uploadFile->clearState();
	_busy->setVisible(busy);
	_busy->setLoadingVisible(busy);
	updateOkButtonState();
	updateLayout();
}

void ExcelBindList::openExcelFile() {
	if (_uploadBusy) {
		return;
	}
	// The chooser runs its own event loop, in which the list may go.
	const auto weak = QPointer<ExcelBindList>(this);
	const auto chosen = ChooseExcelFile(this);
	if (!weak || chosen.isEmpty()) {
		return;
	}
	setUploadButtonLoading(true);
	ImportExcelIntoHistory(Window::DialogWindow(), chosen, [=](QString name, QString copy) {
		if (!weak) {
			return;
		} else if (name.isEmpty()) {
			weak->setUploadButtonLoading(false);
			return;
		}
		weak->initLocalFileList();
		weak->_selectedEntry = ImportEntry{ copy, name };
		weak->_selectedPath = copy;
		weak->_selectedName = name;
		if (Data::CurrentLogin().token().isEmpty()) {
			// Logged out: the file stays local.
			weak->setUploadButtonLoading(false);
			weak->refreshFileList();
			return;
		} else if (int(weak->_cloudEntries.size())
				>= Data::DataExcelNetwork::instance()->pageSize) {
			weak->setUploadButtonLoading(false);
			weak->refreshFileList();
			weak->toast(lng_import_data_upload_file_tips, Ui::Toast::Fail);
			return;
		}
		weak->refreshFileList();
		const auto last = DataImport().getLastHistoryFileName();
		const auto shown = last.isEmpty() ? name : last;
		UploadExcelFile(weak, copy, shown, [=](
				std::optional<Data::ExcelFileParams> entry) {
			if (!weak) {
				return;
			}
			weak->setUploadButtonLoading(false);
			weak->toast(
				entry ? lng_import_data_upload_file_success : lng_import_data_upload_file_fail,
				entry ? Ui::Toast::Success : Ui::Toast::Fail);
			if (!entry) {
				// The file stays in the local history.
				return;
			}
			weak->_cloudMode = true;
			weak->_cloudTab->setChecked(true);
			weak->initRemoteFileList([=] {
				if (weak) {
					weak->refreshFileList();
				}
			});
			weak->openSelectData(copy, shown);
		}, nullptr);
	});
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
