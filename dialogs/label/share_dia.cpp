/*
 * Shows a dialog with a file's name in a grey box and offers to copy the file or open its folder.
 * ShowShareDia() creates it over the dialog window; the constructor makes and styles the widgets,
 * and prepare() then sizes them and puts them in layouts. The full name stays in _fileNameText,
 * while the label holds a version cut to its width by updateFileName(). Both actions work on
 * _path; the name is for display only.
 */
#include "dialogs/label/share_dia.h"

#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "editor_bars/create_image.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/toast.h"
#include "util/file_util.h"
#include "window/dialog_host.h"
#include "ui/plain_tool_tip.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace Dialog {
namespace {

// Takes the font by value, so one base font can serve several labels. Only the pixel size follows
// the interface scale; the weight goes to QFont as it is.
[[nodiscard]] QFont LabelFont(QFont font, int pixelSize, int weight) {
	font.setPixelSize(style::ConvertScale(pixelSize));
	font.setWeight(weight);
	return font;
}

[[nodiscard]] QSize LogoSize() {
	const auto side = style::ConvertScale(26);
	return QSize(side, side);
}

} // namespace

QPixmap ShareDia::LogoPicture(double devicePixelRatio) {
	return ToolBar::FitPicture(
		createImage(QStringLiteral(":/Dialog/logo_korvid26")),
		LogoSize(),
		devicePixelRatio);
}

ShareDia::ShareDia(QString name, QString path, QWidget *parent)
: Content(parent)
, _logo(new Ui::PlainLabel(this))
, _path(std::move(path))
, _fileBox(new QWidget(this))
, _title(new Ui::PlainLabel(Lang::details::Current(lng_share_title), this))
, _fileName(new Ui::PlainLabel(_fileBox))
, _fileNameText(QString("%1.korvid").arg(name))
, _close(new Ui::IconButtonOld(this, st::defaultAboutApp.closeButton))
, _copy(new Ui::IconButton(
	this,
	st::shareDialog.copyButton,
	Lang::details::Current(lng_share_copy)))
, _open(new Ui::IconButton(
	this,
	st::shareDialog.openButton,
	Lang::details::Current(lng_share_open))) {
	_copy->assignClickCallback([this] { copyFile(); });
	_open->assignClickCallback([this] { openLocation(); });

	const auto font = CurrentSettings().defaultFont();
	auto palette = _title->palette();
	// A palette holds colours per group, so the text keeps its colour in an inactive window and on
	// a disabled label only if every group is set.
	for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
		palette.setColor(group, QPalette::WindowText, QColor(0x1F, 0x21, 0x24));
	}
	_title->setFont(LabelFont(font, 20, 57));
	_title->setPalette(palette);
	_fileName->setFont(LabelFont(font, 14, 50));
	_fileName->setPalette(palette);
	_fileName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

	// _logo is initialised before _fileBox exists, so it starts as a child of the dialog and moves
	// into the box here.
	_logo->setParent(_fileBox);
	_logo->setFixedSize(LogoSize());
	_logo->setScaledContents(true);
	_logo->setPixmap(LogoPicture(devicePixelRatioF()));

	_fileBox->setFixedSize(
		st::shareDialog.openButton.width,
		style::ConvertScale(50));
	Ui::SetStyleSheet(_fileBox,
		"QWidget{ background: #F7F7F7; border: none; border-radius: 4px;}");
	// Before scaling, 36 covers the left margin of 14 and the spacing of 10 from prepare() and
	// leaves 12 free at the right. The width must be set before updateFileName(), which cuts the
	// text to it.
	_fileName->setFixedWidth(
		_fileBox->width() - _logo->width() - style::ConvertScale(36));
	updateFileName();
}

ShareDia::~ShareDia() = default;

// Installs layouts on the dialog and on _fileBox, so it must run once: a widget takes only one
// layout.
void ShareDia::prepare() {
	setSize(style::ConvertScale(400), style::ConvertScale(236));
	for (const auto button : { _copy, _open }) {
		button->show();
	}
	_copy->setFixedSize(
		st::shareDialog.copyButton.width,
		st::shareDialog.copyButton.height);
	_open->setFixedSize(
		st::shareDialog.openButton.width,
		st::shareDialog.openButton.height);
	_close->show();
	_close->setFixedSize(
		st::defaultAboutApp.closeButton.width,
		st::defaultAboutApp.closeButton.height);
	_close->assignClickCallback([this] { closeDialog(); });

	const auto titleRow = new QHBoxLayout();
	titleRow->setContentsMargins(0, 0, 0, 0);
	titleRow->setSpacing(0);
	titleRow->addWidget(_title, 0, Qt::AlignLeft | Qt::AlignTop);
	titleRow->addStretch();
	titleRow->addWidget(_close, 0, Qt::AlignRight | Qt::AlignTop);

	const auto s = [](int value) { return style::ConvertScale(value); };
	const auto fileRow = new QHBoxLayout(_fileBox);
	// The box is 50 high before scaling; margins of 12 above and below leave 26, the side of the
	// logo.
	fileRow->setContentsMargins(s(14), s(12), 0, s(12));
	fileRow->setSpacing(s(10));
	fileRow->addWidget(_logo, 0, Qt::AlignLeft | Qt::AlignTop);
	fileRow->addWidget(_fileName, 0, Qt::AlignVCenter);
	fileRow->addStretch();

	const auto column = new QVBoxLayout(this);
	column->setContentsMargins(s(20), s(24), s(20), s(10));
	column->setSpacing(0);
	column->addLayout(titleRow);
	column->addSpacing(s(25));
	column->addWidget(_fileBox);
	column->addSpacing(s(10));
	column->addWidget(_copy, 0, Qt::AlignRight);
	column->addSpacing(s(5));
	column->addWidget(_open, 0, Qt::AlignRight);
	column->addStretch();
}

void ShareDia::resizeEvent(QResizeEvent *e) {
	updateFileName();
	Content::resizeEvent(e);
}

void ShareDia::updateFileName() {
	const auto metrics = QFontMetrics(_fileName->font());
	// The cut starts from the full name each time, so a wider label gets its text back. A name
	// that fits comes back unchanged, and an empty tooltip then clears an earlier one.
	const auto shown = metrics.elidedText(
		_fileNameText,
		Qt::ElideRight,
		_fileName->width());
	_fileName->setText(shown);
	_fileName->setToolTip((shown != _fileNameText)
		? Ui::PlainToolTip(_fileNameText)
		: QString());
}

void ShareDia::copyFile() {
	Util::FileUtil::copyFilesToClipboard({ _path });
	// The message needs a window to sit on; without one the copy still runs, silently.
	if (const auto host = Window::DialogWindow()) {
		Ui::Toast::showToast(
			host,
			Lang::details::Current(lng_share_copy_sucess),
			Ui::Toast::Success,
			3000);
	}
}

void ShareDia::openLocation() {
	// The file name is dropped: /data/share/a.korvid gives /data/share.
	const auto folder = QFileInfo(
		QDir::toNativeSeparators(_path)).absolutePath();
	// The folder goes as one argument: no shell reads it.
	if (const auto &start = Main::InstalledServices().startDetached) {
		start(QStringLiteral("xdg-open"), { folder }, QString());
	}
}

void ShowShareDia(const QString &name, const QString &path) {
	if (const auto window = Window::DialogWindow()) {
		Dialog::show(
			object_ptr<Content>(new ShareDia(name, path, window)),
			LayerOption::ReplaceShown);
	}
}

} // namespace Dialog
