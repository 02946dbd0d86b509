#include "dialogs/identify/identify_images.h"

#include "base/logs.h"
#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/dialog_tables.h"
#include "dialogs/dialog_title.h"
#include "lang/lang_instance.h"
#include "main_widget/main_window.h"
#include "main_widget/window_controller.h"
#include "styles/style_Dialog.h"
#include "styles/style_widgets.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "dialogs/identify/show_multiple_result.h"
#include "dialogs/identify/show_single_result.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/progress_widget.h"
#include "window/dialog_host.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace Dialog {
namespace {

// The encoded bytes of a picture given as data, in the order the sender
// offers its formats: within the size of a picture file, as they came.
[[nodiscard]] QByteArray PictureBytes(const QMimeData &data) {
	for (const auto &format : data.formats()) {
		if (!format.startsWith(QLatin1String("image/"))) {
			continue;
		}
		const auto bytes = data.data(format);
		if (!bytes.isEmpty() && bytes.size() <= Images::kReadMaxFileSize) {
			return bytes;
		}
	}
	return QByteArray();
}

std::function<QStringList(QString, QString, QString)> &FilesChooser() {
	static auto result = std::function<QStringList(QString, QString, QString)>();
	return result;
}

IdentifyImages::ResultSinks &Sinks() {
	static auto result = IdentifyImages::ResultSinks();
	return result;
}

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] bool HasPictureHeader(const QString &path) {
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		return false;
	}
	const auto head = file.read(8);
	static const auto png = QByteArray("\x89PNG\r\n\x1a\n", 8);
	static const auto jpeg = QByteArray("\xFF\xD8\xFF", 3);
	return head.startsWith(png) || head.startsWith(jpeg);
}

[[nodiscard]] QStringList ChooseFiles(QWidget *widget) {
	const auto caption = Text(lng_open_image_choose);
	const auto folder = QStandardPaths::writableLocation(
		QStandardPaths::DocumentsLocation);
	const auto suffixes = IdentifyImageSuffixes();
	const auto filter = QStringLiteral("Image File(*.%1 *.%2 *.%3)").arg(
		suffixes.value(0),
		suffixes.value(1),
		suffixes.value(2));
	if (const auto &chooser = FilesChooser()) {
		return chooser(caption, folder, filter);
	}
	const auto window = qobject_cast<::MainWindow*>(widget->window());
	if (const auto controller = window ? window->windowController() : nullptr) {
		return controller->getFilesDialog(caption, folder, filter);
	}
	LOG(("Identify Error: no window to choose the pictures from."));
	return {};
}

} // namespace

IdentifyRegion::IdentifyRegion(IdentifyImages *owner)
: QWidget(owner)
, _owner(owner)
, _uploadIcon(new Ui::IconButton(this, st::identifyImages.addButton))
, _uploadButton(new QPushButton(Text(lng_identify_image_upload_button), this))
, _orRow(new QWidget(this))
, _leftRule(new QWidget(_orRow))
, _rightRule(new QWidget(_orRow))
, _orLabel(new Ui::Label(
	_orRow,
	Text(lng_identify_image_upload_message1),
	st::identifyImages.badgeLabel))
, _dragLabel(new Ui::Label(
	this,
	Text(lng_identify_image_upload_message2),
	st::identifyImages.hintLabel))
, _formatsLabel(new Ui::Label(this, QString(), st::identifyImages.formatsLabel))
, _progress(new Ui::ProgressWidget(this, st::defaultProgressBar))
, _cancel(new Ui::PushButton(
	Text(lng_cancel),
	this,
	st::identifyImages.chooseButton))
, _thread(new DecoderThread(this)) {
	const auto &st = st::identifyImages;
	_formatsLabel->setText(Text(lng_identify_image_upload_message3).arg(
		SuffixList(),
		QString::number(kMaxImages)));

	setAcceptDrops(true);
	setMouseTracking(true);
	setFixedSize(st.regionSize);

	_uploadIcon->setHoverEventsEnabled(false);
	_uploadIcon->setFixedSize(_uploadIcon->calcSize());
	_uploadButton->setCursor(Qt::PointingHandCursor);
	_uploadButton->setFlat(true);
	_uploadButton->setMinimumSize(
		st.regionValues[1],
		st.regionValues[2]);
	_uploadButton->setSizePolicy(
		QSizePolicy::MinimumExpanding,
		QSizePolicy::Fixed);
	_uploadButton->adjustSize();

	const auto rule = QSize(style::ConvertScale(30), style::ConvertScale(1));
	for (const auto widget : { _leftRule.data(), _rightRule.data() }) {
		widget->setFixedSize(rule);
		widget->setAttribute(Qt::WA_StyledBackground);
		Ui::SetStyleSheet(widget, "QWidget{background: #CCCCCC;}");
	}
	_orLabel->adjustSize();
	const auto gap = style::ConvertScale(6);
	_orRow->setFixedSize(
		rule.width() * 2 + gap * 2 + _orLabel->width(),
		_orLabel->height());
	Ui::SetStyleSheet(_orRow, "QWidget{background: transparent;}");

	for (const auto label : { _dragLabel.data(), _formatsLabel.data() }) {
		label->adjustSize();
		const auto text = label->text();
		if (QFontMetrics(label->font()).horizontalAdvance(text)
				> label->width()) {
			label->setToolTip(text);
		}
	}

	const auto layout = new QVBoxLayout(this);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addSpacing(st.regionTop);
	layout->addWidget(_progress, 0, Qt::AlignHCenter);
	layout->addStretch();
	_progress->hide();

	refreshChildWidgetStyle(false, false);

	connect(
		_thread,
		&DecoderThread::decodeFinished,
		this,
		&IdentifyRegion::onIdentifyFinish,
		Qt::QueuedConnection);
	connect(
		_thread,
		&DecoderThread::decodeProgress,
		this,
		&IdentifyRegion::onIdentifyProgress,
		Qt::QueuedConnection);
	connect(
		_thread,
		&DecoderThread::decodeCancel,
		this,
		&IdentifyRegion::onIdentifyCancel,
		Qt::QueuedConnection);

	_cancel->assignClickCallback([=, this] { _thread->stop(); });
	_uploadIcon->getMouseEvent(
	) | rpl::start_with_next([=, this](int type) {
		if (type == 2) {
			openImageFile();
		}
	}, _lifetime);
	connect(_uploadButton, &QPushButton::clicked, this, [=, this] {
		openImageFile();
	});

	showIntroWidget(true);
}

IdentifyRegion::~IdentifyRegion() {
	// A close during a run waits for the image being decoded, not for
	// the whole batch.
	_thread->requestInterruption();
	_thread->wait();
	_thread->disconnect(this);
	delete _thread;
}

bool IdentifyRegion::AcceptableImageFile(const QString &path) {
	const auto info = QFileInfo(path);
	if (!IsIdentifyImageSuffix(info.suffix().toLower())
		|| !info.isFile()
		|| info.size() > Images::kReadMaxFileSize
		|| !HasPictureHeader(path)) {
		return false;
	}
	// Its size from its own headers, and only what the gate would decode.
	const auto probe = Images::ProbePicture(
		Images::ReadPictureFile(path, Images::kReadMaxFileSize));
	const auto size = probe.size;
	return probe.kind != Images::PictureKind::None
		&& !size.isEmpty()
		&& (std::int64_t(size.width()) * size.height()
			<= Images::kReadMaxPixels)
		&& Images::PictureFits(probe);
}

IdentifyBatch IdentifyRegion::CollectFiles(const QStringList &paths) {
	auto result = IdentifyBatch();
	result.given = int(paths.size());
	for (const auto &path : paths) {
		if (result.images.size() >= kMaxImages) {
			result.limitReached = true;
			break;
		}
		if (!AcceptableImageFile(path)) {
			continue;
		}
		result.images.insert(
			QFileInfo(path).fileName(),
			DecoderSource{ path, QImage() });
	}
	result.taken = int(result.images.size());
	return result;
}

std::optional<std::pair<QString, int>> IdentifyRegion::InvalidImageToast(
		int loaded,
		int given) {
	if (loaded >= given || given > kMaxImages) {
		return std::nullopt;
	} else if (loaded <= 0) {
		return std::make_pair(Text(lng_identify_result_fail), int(Ui::Toast::Fail));
	}
	return std::make_pair(
		Text(lng_identify_checked_image_error).arg(SuffixList()),
		int(Ui::Toast::Warning));
}

QString IdentifyRegion::SuffixList() {
	const auto &settings = CurrentSettings();
	const auto pattern = settings.isChinese()
		? QString::fromUtf8("%1\xE3\x80\x81%2\xE3\x80\x81%3")
		: settings.isJapanese()
		? QStringLiteral("%1/%2/%3")
		: QStringLiteral("%1,%2,%3");
	auto upper = QStringList();
	for (const auto &suffix : IdentifyImageSuffixes()) {
		upper.push_back(suffix.toUpper());
	}
	return pattern.arg(upper.value(0), upper.value(1), upper.value(2));
}

void IdentifyRegion::SetFilesChooser(
		std::function<QStringList(QString, QString, QString)> chooser) {
	FilesChooser() = std::move(chooser);
}

void IdentifyRegion::openImageFile() {
	if (_busy || _thread->isRunning()) {
		return;
	}
	// The chooser runs its own event loop, in which the box may close.
	const auto weak = QPointer<IdentifyRegion>(this);
	const auto files = ChooseFiles(this);
	if (!weak) {
		return;
	} else if (files.isEmpty()) {
		showToast(Text(lng_open_image_error), Ui::Toast::Warning);
		return;
	}
	takeFiles(files);
}

void IdentifyRegion::takeFiles(const QStringList &paths) {
	if (_busy || _thread->isRunning()) {
		return;
	}
	runFiles(paths);
}

bool IdentifyRegion::runFiles(const QStringList &paths) {
	auto batch = CollectFiles(paths);
	if (batch.limitReached) {
		showToast(
			Text(lng_identify_upload_files_error).arg(kMaxImages),
			Ui::Toast::Warning);
	}
	if (const auto toast = InvalidImageToast(batch.taken, batch.given)) {
		showToast(toast->first, toast->second);
	}
	if (batch.taken <= 0) {
		return false;
	}
	startRun(std::move(batch.images));
	return true;
}

void IdentifyRegion::startRun(QMap<QString, DecoderSource> images) {
	_busy = true;
	showIntroWidget(false);
	_progress->initProgress(
		int(images.size()),
		Ui::ProgressStyle::Ring,
		true,
		true,
		true,
		false);
	_progress->setCaption(Text(lng_progress_intro));
	_progress->startProgress();
	_progress->show();
	_thread->setImages(std::move(images));
	_thread->start();
	update();
}

void IdentifyRegion::showToast(const QString &text, int icon) {
	Ui::Toast::showToast(
		this,
		text,
		Ui::Toast::IconType(icon),
		kToastDuration);
}

void IdentifyRegion::onIdentifyProgress(int current, int total) {
	Q_UNUSED(total);
	_progress->setProgress(current);
}

void IdentifyRegion::onIdentifyFinish(std::vector<BarcodeResult> results) {
	_busy = false;
	_progress->stopProgress();
	_progress->hide();
	showIntroWidget(true);
	if (results.size() == 1) {
		_owner->showSingleResult(&results.front());
	} else if (results.size() > 1) {
		_owner->showMultipleResult(&results);
	} else {
		showToast(Text(lng_identify_no_result_fail), Ui::Toast::Warning);
	}
}

void IdentifyRegion::onIdentifyCancel() {
	_busy = false;
	_progress->stopProgress();
	_progress->hide();
	showIntroWidget(true);
}

QWidget *IdentifyRegion::cancelButton() const {
	return _cancel.data();
}

QPushButton *IdentifyRegion::uploadButton() const {
	return _uploadButton.data();
}

Ui::Label *IdentifyRegion::dragLabel() const {
	return _dragLabel.data();
}

Ui::ProgressWidget *IdentifyRegion::progress() const {
	return _progress.data();
}

void IdentifyRegion::refreshChildWidgetStyle(bool dragOver, bool hovered) {
	const auto &st = st::identifyImages;
	_dragOver = dragOver;
	_hovered = hovered;
	const auto color = (hovered && !dragOver)
		? st.hintFgActive->c
		: st.hintFg->c;
	const auto sheet = QStringLiteral("QPushButton{border:none; "
		"background:transparent; color:%1; text-decoration:underline; "
		"font-size:%2px; font-weight:bold;}").arg(
			color.name(),
			QString::number(st.hintFont->font.pixelSize()));
	if (_uploadButton->styleSheet() != sheet) {
		Ui::SetStyleSheet(_uploadButton, sheet);
		// The sheet's bold text is wider than the one it was sized for.
		_uploadButton->adjustSize();
		_uploadButton->move(
			(width() - _uploadButton->width()) / 2,
			_uploadButton->y());
	}
	_dragLabel->setColor(dragOver ? st::themeColor->c : QColor("#53565A"));
	_uploadIcon->setForceOver(dragOver || hovered);
	_uploadIcon->update();
	update();
}

void IdentifyRegion::showIntroWidget(bool show) {
	for (const auto widget : std::initializer_list<QWidget*>{
			_uploadIcon.data(),
			_uploadButton.data(),
			_orRow.data(),
			_leftRule.data(),
			_rightRule.data(),
			_orLabel.data(),
			_dragLabel.data(),
			_formatsLabel.data() }) {
		widget->setVisible(show);
	}
	_cancel->setVisible(!show);
	update();
}

void IdentifyRegion::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	const auto &st = st::identifyImages;
	auto fill = st.regionBg->c;
	auto frame = st.regionBorderFg->c;
	if (_dragOver || _hovered) {
		frame = st.regionBorderFgActive->c;
		if (!_busy) {
			fill = st.regionBgActive->c;
			fill.setAlpha(13);
		}
	}
	if (_busy) {
		frame = st.regionBorderFgActive->c;
	}
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	auto pen = QPen(frame);
	pen.setWidth(style::ConvertScale(1));
	pen.setStyle(Qt::DashLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	p.setBrush(fill);
	const auto radius = st.regionRadius;
	p.drawRoundedRect(
		QRect(1, 1, width() - 2, height() - 2),
		radius,
		radius);
}

void IdentifyRegion::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	const auto &st = st::identifyImages;
	const auto centre = [&](QWidget *widget, int top) {
		widget->move((width() - widget->width()) / 2, top);
	};
	const auto bottom = [](QWidget *widget) {
		return widget->y() + widget->height() - 1;
	};
	centre(_uploadIcon, st.regionValues[0]);
	centre(_uploadButton, bottom(_uploadIcon));
	centre(_orRow, bottom(_uploadButton) + style::ConvertScale(10));
	_leftRule->move(0, (_orRow->height() - _leftRule->height()) / 2);
	_rightRule->move(
		_orRow->width() - _rightRule->width(),
		(_orRow->height() - _rightRule->height()) / 2);
	_orLabel->move((_orRow->width() - _orLabel->width()) / 2, 0);
	centre(_dragLabel, bottom(_orRow) + style::ConvertScale(13));
	centre(_formatsLabel, bottom(_dragLabel) + style::ConvertScale(43));
	centre(_cancel, st.regionBottom);
}

void IdentifyRegion::mousePressEvent(QMouseEvent *e) {
	// The chooser opens after the press, which ends here: the box may be
	// gone when it closes.
	e->accept();
	if (!_busy && !_thread->isRunning()) {
		QTimer::singleShot(0, this, [this] { openImageFile(); });
	}
}

void IdentifyRegion::enterEvent(QEvent *e) {
	QWidget::enterEvent(e);
	refreshChildWidgetStyle(false, true);
	setCursor(Qt::PointingHandCursor);
}

void IdentifyRegion::leaveEvent(QEvent *e) {
	QWidget::leaveEvent(e);
	refreshChildWidgetStyle(false, false);
	setCursor(Qt::ArrowCursor);
}

void IdentifyRegion::dragEnterEvent(QDragEnterEvent *e) {
	refreshChildWidgetStyle(true, true);
	e->accept();
}

void IdentifyRegion::dragLeaveEvent(QDragLeaveEvent *e) {
	refreshChildWidgetStyle(false, false);
	e->accept();
}

void IdentifyRegion::dropEvent(QDropEvent *e) {
	if (_busy || _thread->isRunning()) {
		e->ignore();
		return;
	}
	const auto data = e->mimeData();
	if (data && data->hasUrls()) {
		const auto urls = data->urls();
		if (urls.isEmpty()) {
			showToast(Text(lng_open_image_error), Ui::Toast::Warning);
			return;
		}
		auto paths = QStringList();
		for (const auto &url : urls) {
			paths.push_back(url.toLocalFile());
		}
		if (runFiles(paths)) {
			e->acceptProposedAction();
			return;
		}
	}
	// A picture as data: its encoded bytes, read in the decoder, never
	// decoded here.
	if (const auto bytes = data ? PictureBytes(*data) : QByteArray(); !bytes.isEmpty()) {
		auto images = QMap<QString, DecoderSource>();
		images.insert(QString(), DecoderSource{ .bytes = bytes });
		startRun(std::move(images));
		e->acceptProposedAction();
		return;
	}
	e->ignore();
}

IdentifyImages::IdentifyImages(QWidget *parent)
: Content(parent)
, _region(new IdentifyRegion(this))
, _qrTip(new Ui::IconButton(
	this,
	st::identifyImages.qrCodeButton,
	Text(lng_identify_image_qrcode_tips)))
, _tipSeparator(new Ui::PlainLabel(this))
, _barcodeTip(new Ui::IconButton(
	this,
	st::identifyImages.barCodeButton,
	Text(lng_identify_image_barcode_tips))) {
	RegisterBarcodeResultTypes();
}

IdentifyRegion *IdentifyImages::region() const {
	return _region.data();
}

void IdentifyImages::prepare() {
	const auto &st = st::identifyImages;
	setTitle(object_ptr<Title>(new IdentifyTitle(
		Text(lng_identify_image_title),
		Text(lng_identify_image_subtitle),
		this)));
	setSize(st.size);

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addWidget(_region, 0, Qt::AlignTop | Qt::AlignHCenter);
	const auto tips = new QHBoxLayout();
	tips->addStretch();
	tips->addWidget(_qrTip);
	tips->addWidget(_tipSeparator);
	tips->addWidget(_barcodeTip);
	tips->addStretch();
	layout->addStretch(1);
	layout->addLayout(tips);
	layout->addSpacing(style::ConvertScale(16));

	const auto tipWidth = [](const style::IconButton &st, const QString &text) {
		// The style's width holds the icon; the text goes beside it.
		return st.width
			+ st.imageSkip
			+ QFontMetrics(st.font->font).horizontalAdvance(text)
			+ style::ConvertScale(8);
	};
	const auto fit = [&](Ui::IconButton *tip, const style::IconButton &st, ushort key) {
		tip->setDisabled(true);
		tip->setHoverEventsEnabled(false);
		tip->setFixedSize(tipWidth(st, Text(key)), st.height);
	};
	fit(_qrTip, st.qrCodeButton, lng_identify_image_qrcode_tips);
	fit(_barcodeTip, st.barCodeButton, lng_identify_image_barcode_tips);
	_tipSeparator->setFixedSize(
		st.lineWidth,
		st.lineHeight);
	// Tips longer than the dialog is wide stand one under the other.
	const auto row = _qrTip->width()
		+ _tipSeparator->width()
		+ _barcodeTip->width()
		+ 2 * tips->spacing();
	if (row > st.size.width() - style::ConvertScale(40)) {
		tips->setDirection(QBoxLayout::TopToBottom);
		tips->setAlignment(_qrTip, Qt::AlignHCenter);
		tips->setAlignment(_barcodeTip, Qt::AlignHCenter);
		_tipSeparator->hide();
		// The second row below the region, not over it.
		setSize(QSize(
			st.size.width(),
			st.size.height() + _barcodeTip->height() + tips->spacing()));
	}
	Ui::SetStyleSheet(_tipSeparator, QStringLiteral("QLabel{background:%1;}").arg(
		st.lineFg->c.name()));
}

void IdentifyImages::showSingleResult(BarcodeResult *result) {
	if (!result) {
		return;
	}
	if (const auto &single = Sinks().single) {
		single(*result);
		return;
	}
	ShowSingleResultPage(*result);
}

void IdentifyImages::showMultipleResult(std::vector<BarcodeResult> *results) {
	if (!results) {
		return;
	}
	if (const auto &multiple = Sinks().multiple) {
		multiple(*results);
		return;
	}
	ShowMultipleResultPage(*results);
}

void IdentifyImages::SetResultSinks(ResultSinks sinks) {
	Sinks() = std::move(sinks);
}

void IdentifyImages::Show() {
	Dialog::show(
		object_ptr<Content>(new IdentifyImages(Window::DialogWindow())),
		LayerOption::ReplaceShown);
}

} // namespace Dialog
