/*
 * Offers a new version with its notes, then downloads, checks and installs its package while a
 * second box shows the progress. An attempt runs from downloadFile through takeFolder, downloaded
 * and checked, each step started by the end of the one before, and a failure on the way ends in
 * refuse, which passes it to the box. The state of the current attempt lives in one Attempt object
 * that the next attempt replaces. The box reports back through its callbacks and two flags, isRedo
 * and isExitDialog. Install gets a path and digest only after checked has filled them in.
 */
#include "dialogs/guide/software_update.h"

#include "base/logs.h"
#include "base/platform/base_platform_file_utilities.h"
#include "core/core_settings.h"
#include "dialogs/device_access.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/guide/guide_environment.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "lang/lang_tag.h"
#include "panels/version_check.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "window/dialog_host.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <climits>
#include <memory>

namespace Dialog {

// Tells Retry now from other ways of closing the progress box: the button sets it before closing,
// the destroyed handler in runAttempt reads it, and downloadFile clears it.
bool isRedo = false;
// Set when the user cancels the progress box. The later steps of the attempt read it before they
// touch the box.
bool Update::isExitDialog = false;

namespace {

// The first download counts too, so Retry now can start four more; after that runAttempt returns
// at once.
constexpr auto kMaxAttempts = 5;
constexpr auto kQuitDelay = 1000;
constexpr auto kMiB = 1048576.;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

// Sizes in this code are written unscaled and pass through here; a bare number would not follow
// the interface scale.
[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

// The divisor is a double, so the fraction survives: 1572864 bytes give "1.5".
[[nodiscard]] QString Mib(qint64 bytes) {
	return QString::number(bytes / kMiB, 'f', 1);
}

void StyleLabel(Ui::PlainLabel *label, int pixelSize, int weight, const char *color) {
	auto font = CurrentSettings().defaultFont();
	font.setPixelSize(S(pixelSize));
	font.setWeight(weight);
	// The style sheet first: under the application's style sheet, setting
	// one on a label already polished polishes it again and gives it its
	// parent's font, dropping a font set before.
	Ui::SetStyleSheet(label, QString("color: %1;").arg(QLatin1String(color)));
	label->setFont(font);
}

[[nodiscard]] QPixmap Picture(const style::internal::Image &image) {
	return image.empty() ? QPixmap() : QPixmap::fromImage(image.ensureImage());
}


// Without a dialog window nothing is shown and the failure is only in the log, which is why
// Install logs before each call.
void ShowInstallFailed() {
	const auto window = Window::DialogWindow();
	if (!window) {
		return;
	}
	showTipBox(std::make_unique<TipBox>(
		TipBox::Option{
			.type = 0,
			.title = Text(lng_soft_update_title),
			.info = QString::fromUtf8("升级失败，请从官网下载最新安装文件"),
			.confirmText = Text(lng_sure),
		},
		window,
		nullptr,
		nullptr), LayerOption(1));
}

void QuitNow() {
	// The environment's own quit function goes first; the plain application quit is used only when
	// none is set.
	if (const auto &quit = Guide::CurrentEnvironment().quitNow) {
		quit();
	} else {
		QCoreApplication::quit();
	}
}

// How long another instance may hold the update folder before the
// attempt says so, and how often the folder is tried meanwhile.
int FolderWait = 10000;
// In milliseconds, like FolderWait: with a wait of 10000 the folder is tried about a hundred times
// before the attempt gives up.
constexpr auto kFolderRetry = 100;

} // namespace

struct Update::Checked {
	UpdatePackage::Failure failure = UpdatePackage::Failure::None;
	// The digest in hex, written by CheckPackage on the worker thread and read only once the
	// watcher reports the end.
	QByteArray sha256;
};

// One download attempt: each step starts the next from the event loop.
struct Update::Attempt {
	// Becomes null when the box is destroyed, so a step that ends later must test it before use.
	QPointer<SoftwareUpdate> box;
	QString path;
	std::shared_ptr<UpdatePackage::PartFile> part;
	std::unique_ptr<UpdatePackage::Download> download;
	std::unique_ptr<QFutureWatcher<Checked>> check;
	// Belongs to the attempt, so replacing the attempt also ends a pending retry of the folder.
	QTimer folderRetry;
	QElapsedTimer folderWaited;
	// This and `offered` start empty and are shared with the box's install callback, which is made
	// before the check has run. Only checked fills them, and the callback reads the values as they
	// are at the click.
	std::shared_ptr<QByteArray> digest = std::make_shared<QByteArray>();
	std::shared_ptr<QString> offered = std::make_shared<QString>();
	// True from the attempt's creation until checked succeeds or refuse is called; busy() reports
	// it.
	bool running = true;
};

namespace {
} // namespace

SoftwareUpdate::SoftwareUpdate(
	std::function<void()> onInstall,
	std::function<void()> onCancel,
	const style::SoftwareUpdate &st,
	QWidget *parent)
: Content(parent)
, _onCancel(std::move(onCancel))
, _onInstall(std::move(onInstall))
, _st(st)
, _font(CurrentSettings().defaultFont())
, _progress(object_ptr<Ui::ProgressBar>(new Ui::ProgressBar(this)))
, _close(object_ptr<Ui::IconButton>(new Ui::IconButton(
	this,
	st.closeButton,
	QString(),
	Qt::AlignRight,
	Ui::RadiusPosition::All)))
, _icon(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(this)))
, _title(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(Text(lng_soft_update_title), this)))
, _info(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(Text(lng_soft_update_net_info), this)))
, _errorIcon(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(this)))
, _error(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(Text(lng_soft_update_net_error), this)))
, _size(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel("0.0M/0.0M", this)))
, _percent(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel("0%", this)))
, _install(object_ptr<Ui::PushButton>(new Ui::PushButton(
	Text(lng_setup),
	this,
	st.confirmButton)))
, _later(object_ptr<Ui::PushButton>(new Ui::PushButton(
	Text(lng_update_later),
	this,
	st::upgradeConfirm.cancelButton)))
, _retry(object_ptr<Ui::PushButton>(new Ui::PushButton(
	Text(lng_update_redo),
	this,
	st.confirmButton))) {
	_icon->setPixmap(Picture(st::updateDialog.logo));
	_icon->setScaledContents(true);
	_icon->setFixedSize(S(52), S(52));
	_errorIcon->setPixmap(Picture(st.stateImage));
	_errorIcon->setScaledContents(true);
	_errorIcon->setFixedSize(S(16), S(16));
	// The error row and its buttons start hidden; showErrorState brings them in.
	_errorIcon->hide();
	_error->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_error->hide();
	_size->setFixedWidth(S(120));
	_size->setAlignment(Qt::AlignLeft);
	// With a fixed width and right alignment the text grows to the left, from "0%" to "100.0%",
	// and its right edge stays in place.
	_percent->setFixedWidth(S(120));
	_percent->setAlignment(Qt::AlignRight);
	_later->hide();
	_retry->hide();
	_progress->setRange(0, 100);
	_progress->setValue(0);

	StyleLabel(_title.data(), 18, 57, "#1F2124");
	StyleLabel(_size.data(), 14, 50, "#53565A");
	StyleLabel(_percent.data(), 14, 50, "#53565A");
	StyleLabel(_info.data(), 12, 50, "#53565A");
	StyleLabel(_error.data(), 12, 50, "#D43030");
	// The sizes are taken after the fonts are set, since the font decides them. No layout manages
	// these labels: resizeEvent places them by each other's width and height.
	_title->adjustSize();
	_info->adjustSize();
	_error->adjustSize();
}

Ui::PlainLabel *SoftwareUpdate::sizeLabel() const {
	return _size.data();
}

Ui::PlainLabel *SoftwareUpdate::percentLabel() const {
	return _percent.data();
}

Ui::PlainLabel *SoftwareUpdate::infoLabel() const {
	return _info.data();
}

Ui::PlainLabel *SoftwareUpdate::errorLabel() const {
	return _error.data();
}

Ui::ProgressBar *SoftwareUpdate::progressBar() const {
	return _progress.data();
}

Ui::PushButton *SoftwareUpdate::installButton() const {
	return _install.data();
}

Ui::PushButton *SoftwareUpdate::retryButton() const {
	return _retry.data();
}

Ui::PushButton *SoftwareUpdate::laterButton() const {
	return _later.data();
}

Ui::IconButton *SoftwareUpdate::closeButton() const {
	return _close.data();
}

// Connects the buttons and gives the box its first size. Later and the close button do the same
// thing, and an empty callback makes a click do nothing.
void SoftwareUpdate::prepare() {
	setSize(_st.size);
	setTitle(object_ptr<Title>(new EmptyTitle(this)));

	_later->assignClickCallback([=, this] {
		if (_onCancel) {
			_onCancel();
		}
	});
	_close->assignClickCallback([=, this] {
		if (_onCancel) {
			_onCancel();
		}
	});
	_install->assignClickCallback([=, this] {
		if (_onInstall) {
			_onInstall();
		}
	});
	_retry->assignClickCallback([=, this] {
		// The flag must be set before the box closes: its destruction is what starts the next
		// attempt, and the handler there looks at the flag.
		isRedo = true;
		closeDialog();
	});
	// Hidden until downlaodComplate, so that nothing can be installed before the check has passed.
	_install->hide();

	_progress->setRange(0, 100);
	_progress->setValue(0);
	_progress->setFixedSize(
		_st.size.width() - _st.padding.left() - _st.padding.right(),
		S(8));
	_progress->setTextVisible(false);
	Ui::SetStyleSheet(_progress, QString(
		"QProgressBar {    border-radius: 4px;    background-color: #f7f7f7;"
		"    height: 10px;}QProgressBar::chunk {    background-color:"
		" qlineargradient(x1:0, y1:0, x2:1, y2:0,stop:0 #18AB86, stop:1 %1);"
		"    border-radius: 4px;}").arg(st::themeColor->c.name()));
	delegate()->showCloseButton(false);
}

// Updates the bar and both labels. With 3 MiB of 8 received the texts are "3.0M/8.0M" and "37.5%",
// and the bar, which takes whole numbers, stands at 37. Until a first byte arrives the starting
// texts stay.
void SoftwareUpdate::setProgress(qint64 received, qint64 total) {
	if (received <= 0 || !_progress) {
		return;
	}
	if (total <= 0) {
		// No usable total: the received size alone.
		_size->setText(QString("%1M").arg(Mib(received)));
		return;
	}
	// The total seldom changes between calls, so its text is made again only when it does.
	if (total != _total) {
		_total = total;
		_totalText = QString("%1M").arg(Mib(total));
	}
	_size->setText(QString("%1M/%2").arg(Mib(received), _totalText));
	const auto percent = double(received) * 100. / double(total);
	// The minimum keeps the value within the bar's range when more arrives than the total
	// announced.
	_progress->setValue(int(std::min(percent, 100.)));
	_percent->setText(QString("%1%").arg(QString::number(percent, 'f', 1)));
}

// Called by checked once the package is offered under its final name, not at the end of the
// transfer alone. The new height makes room for the button row, which resizeEvent puts at S(166).
void SoftwareUpdate::downlaodComplate() {
	_info->setText(Text(lng_soft_update_download_completed));
	_info->adjustSize();
	setSize(_st.size.width(), S(224));
	_install->show();
	update();
}

// A text that may take two lines, from its place to the box's padding.
void SoftwareUpdate::wrapText(Ui::PlainLabel *label, const QString &text) {
	// Counts from the label's present x, so the label must have been placed before. Wrapping and
	// text are set ahead of heightForWidth, which measures with both.
	const auto width = _st.size.width() - label->x() - _st.padding.right();
	label->setWordWrap(true);
	label->setText(text);
	label->resize(width, label->heightForWidth(width));
}

// The common look of every failure, with Retry now offered; setUnavailable takes that button away
// again. The info text is hidden because resizeEvent puts the error icon at the same place.
void SoftwareUpdate::showErrorState(const QString &text) {
	setSize(_st.size.width(), S(224));
	wrapText(_error.data(), text);
	_errorIcon->show();
	_error->show();
	_info->hide();
	_later->show();
	_retry->show();
	_install->hide();
	// Comes after Retry now is shown, because the place of Later depends on whether that button is
	// hidden.
	placeLater();
}

void SoftwareUpdate::setNetError() {
	showErrorState(Text(lng_soft_update_net_error));
}

void SoftwareUpdate::setCheckError() {
	showErrorState(Text(lng_soft_update_check_failed));
}

void SoftwareUpdate::setFolderWait() {
	wrapText(_info.data(), Text(lng_soft_update_folder_wait));
}

void SoftwareUpdate::setDownloading() {
	_info->setText(Text(lng_soft_update_net_info));
	_info->adjustSize();
}

// Chooses what the user can do next. A failed transfer, a busy folder or missing descriptor paths
// keep Retry now, and a file name too long never does. For the rest `again` decides between the
// check error with a retry and the unavailable state without one.
void SoftwareUpdate::setFailure(UpdatePackage::Failure failure, bool again) {
	using Failure = UpdatePackage::Failure;
	switch (failure) {
	case Failure::None:
		return;
	case Failure::FileNameTooLong:
		return setUnavailable(Text(lng_soft_update_name_too_long));
	case Failure::NoDescriptorPaths:
		return showErrorState(Text(lng_soft_update_no_proc));
	case Failure::FolderBusy:
		return showErrorState(Text(lng_soft_update_folder_busy));
	case Failure::Transfer:
	case Failure::Incomplete:
		return setNetError();
	default:
		return again ? setCheckError() : setUnavailable();
	}
}

// An empty text stands for the general message. Later is placed a second time since hiding Retry
// now frees the place at the right.
void SoftwareUpdate::setUnavailable(const QString &text) {
	showErrorState(text.isEmpty() ? Text(lng_soft_update_unavailable) : text);
	_retry->hide();
	_progress->hide();
	_size->hide();
	_percent->hide();
	placeLater();
}

void SoftwareUpdate::placeLater() {
	// Remind later keeps a gap to Retry now whatever its text's width;
	// without a retry it takes the place at the right.
	_later->move(
		_retry->isHidden()
			? (_retry->x() + _retry->width() - _later->width())
			: std::min(S(288), _retry->x() - S(12) - _later->width()),
		S(166));
}

void SoftwareUpdate::paintEvent(QPaintEvent *e) {
	Content::paintEvent(e);
}

// Places the children by hand, each after those it is measured from: title after icon, info and
// error after title, the sizes after the bar, Later after Retry now. In unscaled numbers the icon
// at 24 with width 52 ends at 75, so the title starts at 90.
void SoftwareUpdate::resizeEvent(QResizeEvent *e) {
	const auto w = width();
	const auto pad = S(24);
	const auto right = [](QWidget *widget) {
		return widget->x() + widget->width() - 1;
	};
	const auto bottom = [](QWidget *widget) {
		return widget->y() + widget->height() - 1;
	};
	_close->move(w - _close->width() - pad, pad);
	_icon->move(pad, pad);
	_title->move(right(_icon.data()) + S(15), S(26));
	_info->move(_title->x(), bottom(_title.data()) + S(6));
	_errorIcon->move(_title->x(), bottom(_title.data()) + S(6));
	_error->move(right(_errorIcon.data()) + S(5), _errorIcon->y());
	_progress->move(pad, S(98));
	_size->move(pad, bottom(_progress.data()) + S(12));
	_percent->move(w - pad - _percent->width(), bottom(_progress.data()) + S(12));
	_install->move(S(388), S(166));
	_retry->move(S(388), S(166));
	placeLater();
	Content::resizeEvent(e);
}

QPointer<SoftwareUpdate> showSoftwareUpdate(
		std::function<void()> onInstall,
		std::function<void()> onCancel,
		const style::SoftwareUpdate &st) {
	const auto box = new SoftwareUpdate(
		std::move(onInstall),
		std::move(onCancel),
		st);
	// Made before the box is handed over to the dialog layer. The caller gets no ownership, and
	// its pointer turns null when the box is destroyed.
	const auto result = QPointer<SoftwareUpdate>(box);
	show(object_ptr<Content>(box), LayerOption::KeepShown);
	return result;
}

Update::Update(
	QWidget *parent,
	const QString &releaseNotes,
	const QString &newVersion,
	const QString &installerUrl)
: Content(parent)
, _releaseNotes(RightBar::Sticker::BoundedReleaseNote(releaseNotes))
, _installerUrl(installerUrl)
, _newVersion(newVersion)
, _font(CurrentSettings().defaultFont())
, _icon(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(this)))
, _title(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(Text(lng_soft_update_title), this)))
, _version(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(this)))
, _updateLabel(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(Text(lng_update_info), this)))
, _notes(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(this)))
, _notesArea(object_ptr<QScrollArea>(new QScrollArea(this)))
, _later(object_ptr<Ui::PushButton>(new Ui::PushButton(
	Text(lng_update_cancel),
	this,
	st::upgradeConfirm.cancelButton)))
, _now(object_ptr<Ui::PushButton>(new Ui::PushButton(
	Text(lng_update_sure),
	this,
	st::upgradeConfirm.confirmButton))) {
	// A tag missing from a translation is skipped.
	auto version = Lang::ReplaceTag<QString>::Call(
		Text(lng_update_current_version),
		lngtag_newVersion,
		newVersion);
	version = Lang::ReplaceTag<QString>::Call(
		std::move(version),
		lngtag_currentVersion,
		QString::fromUtf8(KORVID_RUNNING_VERSION));
	// The new version is the back end's text: never read as markup.
	_version->setText(version);
	_icon->setPixmap(Picture(st::updateDialog.logo));
	_icon->setScaledContents(true);
	_notesHtml = NotesHtml(_releaseNotes, newVersion, _font.family());
}

// Defined here, where Attempt is a complete type, as destroying the unique_ptr to it requires.
Update::~Update() = default;

QString Update::NotesHtml(
		const QString &notes,
		const QString &version,
		const QString &family) {
	// Notes are text from the back end: shown, never read as markup.
	auto escaped = notes.toHtmlEscaped();
	// Line breaks are put in after the escaping, which would otherwise turn these tags into
	// visible text: "a<b", a newline and "c" become "a&lt;b</br><br>c".
	escaped.replace("\n", "</br><br>");
	// All three texts go in with one arg() call, so a "%3" within the notes stays as it is;
	// chained calls would replace it.
	return QString(
		"<span style='font-family: %3; font-size:12pt; color: #1F2124;'>"
		"\u3010%1\u3011</br></span><span style='font-family: %3 New Roman;"
		" font-size:12pt; color: #53565A;'><br>%2</br></span>"
	).arg(version.toHtmlEscaped(), escaped, family.toHtmlEscaped());
}

QString Update::versionText() const {
	return _version->text();
}

Ui::PushButton *Update::updateNowButton() const {
	return _now.data();
}

Ui::PushButton *Update::updateLaterButton() const {
	return _later.data();
}

void Update::prepare() {
	setTitle(object_ptr<Title>(new EmptyTitle(this)));
	setSize(st::upgradeConfirm.size);

	StyleLabel(_title.data(), 18, 57, "#1F2124");
	StyleLabel(_updateLabel.data(), 14, 50, "#1F2124");
	StyleLabel(_version.data(), 12, 50, "#53565A");
	const auto &sizes = st::updateDialog;
	_icon->setFixedSize(sizes.logoSize);
	_title->setFixedSize(sizes.titleSize);
	_version->setFixedSize(sizes.versionSize);
	_updateLabel->setFixedSize(sizes.noteSize);
	_notes->setFixedWidth(sizes.notesWidth);
	// The area keeps this height however long the notes are; longer ones scroll inside it.
	_notesArea->setFixedHeight(sizes.notesHeight);

	const auto column = new QVBoxLayout();
	column->setContentsMargins(0, 0, 0, 0);
	column->setSpacing(0);
	column->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	column->addWidget(_title.data());
	column->addWidget(_version.data());
	const auto header = new QHBoxLayout();
	header->setContentsMargins(0, 0, 0, 0);
	header->setSpacing(S(15));
	header->setAlignment(Qt::AlignLeft);
	header->addWidget(_icon.data());
	header->addLayout(column);

	_now->assignClickCallback([=, this] { startAttempts(); });
	_later->assignClickCallback([=, this] { closeDialog(); });

	_notes->setMargin(12);
	_notes->setAutoFillBackground(true);
	_notes->setWordWrap(true);
	_notes->setFrameShape(QFrame::NoFrame);
	_notes->setAlignment(Qt::AlignLeft);
	// Set outright instead of left to Qt's guess from the text. It makes the escaping in NotesHtml
	// necessary.
	_notes->setTextFormat(Qt::RichText);
	_notes->setText(_notesHtml);
	Ui::SetStyleSheet(_notes, "background-color: #f7f7f7;");

	_notesArea->setWidgetResizable(true);
	_notesArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	_notesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_notesArea->setWidget(_notes.data());
	Ui::SetStyleSheet(_notesArea,
		"QScrollBar:vertical{background:#ffffff; width:6px; margin:0px;}"
		"QScrollBar::handle:vertical{background:#e5e5e5; border-radius:3px;"
		" border:none;}"
		"QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical"
		"{height:0px;}"
		"QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical"
		"{background:none;}");
	_notesArea->setAutoFillBackground(true);
	_notesArea->setFrameShape(QFrame::NoFrame);

	const auto buttons = new QHBoxLayout();
	buttons->setContentsMargins(0, 0, 0, 0);
	buttons->setAlignment(Qt::AlignRight);
	buttons->setSpacing(S(12));
	buttons->addWidget(_later.data());
	buttons->addWidget(_now.data());

	const auto main = new QVBoxLayout(this);
	main->setContentsMargins(S(24), S(24), S(24), S(24));
	main->setSpacing(0);
	main->addLayout(header);
	main->addSpacing(S(16));
	main->addWidget(_updateLabel.data());
	main->addSpacing(S(8));
	main->addWidget(_notesArea.data(), 1);
	main->addStretch();
	main->addLayout(buttons);
}

// The place where the checked package is offered. It is empty when the URL gives no file name,
// which downloadFile refuses as NoFileName. The folder setting may end with a slash or not.
QString Update::PackagePath(const QString &url) {
	const auto name = UpdatePackage::PackageFileName(url);
	if (name.isEmpty()) {
		return QString();
	}
	auto folder = CurrentSettings().updateFolder();
	if (!folder.endsWith('/')) {
		folder += '/';
	}
	return folder + name;
}

// A click on the update button starts the count anew, while a retry goes straight to runAttempt
// and is counted.
void Update::startAttempts() {
	_attempts = 0;
	runAttempt();
}

void Update::runAttempt() {
	if (_attempts >= kMaxAttempts) {
		return;
	}
	++_attempts;
	downloadFile();
	// The box is a new one for each attempt, so the handler is connected each time, after
	// downloadFile has made it. An attempt refused at once has its box too and can be retried the
	// same way.
	if (const auto box = _progress.data()) {
		// Retry now closes the box; the next attempt follows it.
		connect(box, &QObject::destroyed, this, [=, this] {
			if (isRedo) {
				// Waits for the event loop, so that the next attempt does not start in the middle
				// of the old box's destruction.
				QTimer::singleShot(0, this, [=, this] { runAttempt(); });
			}
		});
	}
}

void Update::SetFolderWaitForTests(int ms) {
	FolderWait = ms;
}

bool Update::busy() const {
	return _attempt && _attempt->running;
}

void Update::downloadFile() {
	// Cleared before the earlier box is closed below; a flag still set would make that box's
	// destruction start one more attempt.
	isRedo = false;
	isExitDialog = false;

	const auto path = PackagePath(_installerUrl);
	if (_progress) {
		_progress->closeDialog();
	}
	// What an earlier attempt left goes: its transfer, its check's end.
	if (_attempt) {
		// A check cannot be stopped midway, so its watcher is cut off instead. Its finished signal
		// would otherwise reach checked, which would take the old result for the new attempt's.
		if (const auto check = _attempt->check.release()) {
			check->disconnect();
			check->deleteLater();
		}
	}
	_attempt = std::make_unique<Attempt>();
	const auto attempt = _attempt.get();
	attempt->path = path;
	// Install is offered once the package is checked; root installs only
	// bytes of this digest.
	const auto digest = attempt->digest;
	const auto offered = attempt->offered;
	_progress = showSoftwareUpdate([=] {
		Install(*offered, *digest);
	}, [] {
		hideDialog();
		isExitDialog = true;
	}, st::defaultSoftwareUpdate);
	// Set ahead of the tests below, so that refuse has a box to show their failures in.
	attempt->box = _progress;

	_failure = UpdatePackage::Failure::None;
	if (path.isEmpty() || !UpdatePackage::IsSecureUrl(_installerUrl)) {
		// No retry is offered: each attempt would use the same URL and end the same way.
		return refuse(path.isEmpty()
			? UpdatePackage::Failure::NoFileName
			: UpdatePackage::Failure::Insecure, false);
	}
	// Refused before anything is downloaded: the name could not be
	// stored, past the bound the check could not name its files, and
	// without /proc the tools could not read them.
	const auto folderPath = QFileInfo(path).absolutePath();
	// Counts encoded bytes, not characters: in UTF-8 a name of 100 Chinese characters takes 300
	// bytes.
	if (QFile::encodeName(QFileInfo(path).fileName()).size()
			> UpdatePackage::kMaxFileNameBytes) {
		return refuse(UpdatePackage::Failure::FileNameTooLong, false);
	} else if (QFile::encodeName(folderPath).size() > UpdatePackage::MaxFolderPathBytes()
		|| QFile::encodeName(QFileInfo(path).absoluteFilePath()).size() >= PATH_MAX) {
		// PATH_MAX includes the ending zero, so a path of 4095 bytes passes and one of 4096 does
		// not.
		return refuse(UpdatePackage::Failure::FolderPathTooLong);
	} else if (!UpdatePackage::DescriptorPathsWork()) {
		return refuse(UpdatePackage::Failure::NoDescriptorPaths);
	}
	// The folder has to exist before takeFolder makes its part file there. The result is not
	// looked at here; takeFolder tests the part file itself.
	QDir().mkpath(folderPath);
	// Started once per attempt and not in takeFolder, so the bound covers all the tries together.
	attempt->folderWaited.start();
	attempt->folderRetry.setSingleShot(true);
	attempt->folderRetry.callOnTimeout([=, this] { takeFolder(); });
	takeFolder();
}

// Runs once from downloadFile and then from the retry timer while the folder is busy. Each try
// makes a new PartFile, and only a valid one is kept in the attempt and downloaded into.
void Update::takeFolder() {
	const auto attempt = _attempt.get();
	// Of this download alone: another instance downloading the same
	// package into the folder writes a file of its own.
	auto part = std::make_shared<UpdatePackage::PartFile>(
		QFileInfo(attempt->path).absolutePath());
	if (part->busy()) {
		// Another instance cleans the folder up; one stopped in it holds
		// it until it is ended.
		if (attempt->folderWaited.elapsed() >= FolderWait) {
			return refuse(UpdatePackage::Failure::FolderBusy);
		}
		if (attempt->box && !isExitDialog) {
			attempt->box->setFolderWait();
		}
		attempt->folderRetry.start(kFolderRetry);
		return;
	} else if (!part->valid()) {
		return refuse(UpdatePackage::Failure::CannotWrite);
	}
	attempt->part = part;
	const auto box = attempt->box;
	if (box && !isExitDialog) {
		// Puts back the usual text, which setFolderWait may have replaced.
		box->setDownloading();
	}
	attempt->download = std::make_unique<UpdatePackage::Download>(
		UpdatePackage::Transfer{
			.url = _installerUrl,
			.path = part->path(),
			.progress = [=](qint64 received, qint64 total) {
				if (!isExitDialog && box) {
					box->setProgress(received, total);
				}
			},
		},
		[=, this](UpdatePackage::Failure failure) {
			downloaded(failure);
		});
}

void Update::downloaded(UpdatePackage::Failure failure) {
	const auto attempt = _attempt.get();
	if (failure != UpdatePackage::Failure::None) {
		return refuse(failure);
	}
	// The window stays live while the package is read. The part file
	// goes with the attempt: a check left behind fails on its own.
	const auto path = attempt->part->path();
	// Copied for the worker thread, whose function must not reach into this widget or the attempt:
	// both may be gone before it ends.
	const auto version = _newVersion;
	attempt->check = std::make_unique<QFutureWatcher<Checked>>();
	const auto watcher = attempt->check.get();
	// Connected before the future is set, so that even a check that ends at once is noticed. With
	// `this` as the context, checked runs in the widget's thread.
	QObject::connect(watcher, &QFutureWatcher<Checked>::finished, this, [=, this] {
		checked(watcher->result());
	});
	watcher->setFuture(QtConcurrent::run([=] {
		auto result = Checked();
		result.failure = UpdatePackage::CheckPackage(
			path,
			UpdatePackage::ExpectedFor(version),
			&result.sha256);
		return result;
	}));
}

void Update::checked(const Checked &checked) {
	const auto attempt = _attempt.get();
	if (checked.failure != UpdatePackage::Failure::None) {
		return refuse(checked.failure);
	}
	const auto temporary = attempt->part->path();
	// ReadWrite keeps the content, where WriteOnly alone would empty the checked file. The flush
	// comes before the file takes its final name, so that the name does not get ahead of the data.
	if (auto part = QFile(temporary); part.open(QIODevice::ReadWrite)) {
		base::Platform::FlushFileData(part);
	}
	// The checked file replaces an older one of the same name in one
	// step (a kill leaves the one or the other), unless another instance
	// offers that one.
	*attempt->offered = UpdatePackage::OfferPackage(temporary, attempt->path);
	// An empty path is how OfferPackage reports failure. The path may differ from attempt->path,
	// so only the returned one is used from here on.
	if (attempt->offered->isEmpty()) {
		return refuse(UpdatePackage::Failure::CannotWrite);
	}
	base::Platform::SyncParentDirectory(*attempt->offered);
	*attempt->digest = checked.sha256;
	// The part file is no longer needed once the package is offered. The path and digest are both
	// in place before the box shows its Install button.
	attempt->part = nullptr;
	attempt->running = false;
	if (!isExitDialog && attempt->box) {
		attempt->box->downlaodComplate();
	}
}

// The one way an attempt fails, from the first tests in downloadFile to the end of the check, so
// any of the members reset here may still be unset. The Attempt itself stays until the next
// download, and _failure keeps the reason.
void Update::refuse(UpdatePackage::Failure failure, bool again) {
	const auto attempt = _attempt.get();
	attempt->running = false;
	attempt->folderRetry.stop();
	attempt->download = nullptr;
	attempt->part = nullptr;
	_failure = failure;
	LOG(("Update Error: %1.").arg(UpdatePackage::FailureText(failure)));
	if (!isExitDialog && attempt->box) {
		attempt->box->setFailure(failure, again);
	}
}

// Starts the install script with the package's path and digest, then quits the program. Each
// failure on the way is logged and shown, and the program keeps running.
void Update::Install(const QString &path, const QByteArray &sha256) {
	const auto &environment = Guide::CurrentEnvironment();
	const auto script = environment.installScript
		? environment.installScript()
		: UpdatePackage::InstallScriptPath();
	const auto arguments = QStringList{ path, QString::fromLatin1(sha256) };
	LOG(("Executing: env (\"%1\")").arg(arguments.join("\", \"")));
	const auto info = QFileInfo(script);
	// A SHA-256 digest is 32 bytes, 64 digits in hex. An empty one, as before the check has ended,
	// stops here.
	if (sha256.size() != 64 || !info.isFile() || !info.isExecutable()) {
		LOG(("Failed to start installation process."));
		ShowInstallFailed();
		return;
	}
	// Holds its own copies of the script and arguments, so `confirm` may call it after Install has
	// returned.
	const auto start = [=] {
		const auto &environment = Guide::CurrentEnvironment();
		const auto started = environment.startDetached
			? environment.startDetached(script, arguments)
			: QProcess::startDetached(script, arguments);
		// A detached process lives on after this program quits. Only a successful start leads to
		// the quit below.
		if (!started) {
			LOG(("Failed to start installation process."));
			ShowInstallFailed();
			return;
		}
		DEBUG_LOG(("Installation process launched. "
			"Please check for authorization dialog."));
		CallAfter(kQuitDelay, QCoreApplication::instance(), [] {
			QuitNow();
		});
	};
	if (const auto &confirm = environment.confirmQuit) {
		// The labels are saved or given up first, as a quit asks.
		confirm(start);
	} else {
		start();
	}
}

} // namespace Dialog
