#include "dialogs/label/template_save_as.h"

#include "Graphics/graphics_hooks.h"
#include "dialogs/label/custom_line_edit.h"
#include "dialogs/label/label_services.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "window/dialog_host.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

namespace Dialog {
namespace {

[[nodiscard]] MainWidget *CurrentMain() {
	const auto &hooks = Graphics::InstalledEditorHooks();
	return dynamic_cast<MainWidget*>(
		hooks.mainWidget ? hooks.mainWidget() : nullptr);
}

[[nodiscard]] QFont LabelFont(QFont font, int pixelSize, int weight) {
	font.setPixelSize(style::ConvertScale(pixelSize));
	font.setWeight(weight);
	return font;
}

} // namespace

TemplateSaveAs::TemplateSaveAs(int kind, QString name, QWidget *parent)
: Content(parent)
, _kind(kind)
, _caption(new Ui::PlainLabel(this))
, _title(new Ui::PlainLabel(this))
, _field(new Ui::CustomLineEdit(st::saveTemplate.nameEdit, this))
, _close(new Ui::IconButtonOld(this, st::listLabelDialogTitle.closeButton))
, _ok(new Ui::PushButton(
	Lang::details::Current(lng_ok),
	this,
	st::saveTemplate.saveButton,
	true))
, _cancel(new Ui::PushButton(
	Lang::details::Current(lng_cancel),
	this,
	st::loginNoticeButton)) {
	_close->raise();
	_title->setFont(LabelFont(_font, 20, 57));
	_title->setMaximumWidth(style::ConvertScale(420));
	_title->setFixedHeight(style::ConvertScale(26));
	_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_title->setText(Lang::details::Current((_kind == 1)
		? lng_title_file_action_saveas_local
		: lng_title_file_action_saveas_cloud));
	_caption->setFont(LabelFont(_font, 14, 50));
	_caption->setTextFormat(Qt::RichText);
	_caption->setText(
		Lang::details::Current(lng_savetemplate_login_template_name));
	_caption->show();
	_title->show();
	_field->setPlaceholderText(name);
	_field->setText(name);
}

TemplateSaveAs::~TemplateSaveAs() = default;

QString TemplateSaveAs::titleText() const {
	return _title->text();
}

void TemplateSaveAs::prepare() {
	setSize(style::ConvertScale(500), style::ConvertScale(236));
	show();
	Ui::SetStyleSheet(this,
		"QWidget{ background: #FFFFFF; border: none; border-radius: 8px; }");
	_title->adjustSize();
	_caption->adjustSize();
	_close->assignClickCallback([this] { closeDialog(); });
	_cancel->assignClickCallback([this] { closeDialog(); });
	_ok->assignClickCallback([this] { confirm(); });
	connect(_field, &QLineEdit::textChanged, this, [this](const QString &text) {
		_ok->setDisabled(text.isEmpty());
	});
}

void TemplateSaveAs::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	const auto s = [](int value) { return style::ConvertScale(value); };
	_title->move(s(20), s(25));
	_caption->move(s(20), s(77));
	_field->move(s(20), s(107));
	_close->move(width() - s(24) - _close->width(), s(24));
	_ok->move(
		width() - s(20) - _ok->width(),
		height() - s(20) - _ok->height());
	_cancel->move(
		width() - s(32) - _ok->width() - _cancel->width(),
		height() - s(20) - _cancel->height());
}

void TemplateSaveAs::confirm() {
	const auto text = _field->text();
	if (text.isEmpty()) {
		return;
	}
	if (_cloudWaiting) {
		return;
	}
	const auto weak = QPointer<TemplateSaveAs>(this);
	const auto local = (_kind == 1);
	const auto main = CurrentMain();
	_cloudWaiting = !local;
	// The save may hide the dialogs: `this` may go.
	const auto started = main
		&& (local ? (main->saveAsLocalProc(text), true)
			: main->saveAsCloudProc(text, [=](bool went) {
				if (weak) {
					weak->cloudSettled(went);
				}
			}));
	AddLabelUsageEvent(
		"template_save",
		QString::fromUtf8("保存方式：%1").arg(local
			? QString::fromUtf8("本地模板")
			: QString::fromUtf8("云模板")));
	if (!weak) {
		return;
	} else if (!started) {
		_cloudWaiting = false;
	} else if (local) {
		closeDialog();
	} else if (_cloudWaiting) {
		// Its transfers run on: OK rests with its loading mark until the
		// save settles.
		_ok->restLoading([this] { return _cloudWaiting; });
	}
}

void TemplateSaveAs::cloudSettled(bool went) {
	if (!std::exchange(_cloudWaiting, false)) {
		return;
	} else if (went) {
		closeDialog();
		return;
	}
	// Stopped before its request (its message is shown): the box stays.
	_ok->stopLoading();
	_ok->setDisabled(_field->text().isEmpty());
}

void ShowTemplateSaveAs(int kind, const QString &name) {
	if (Window::DialogWindow()) {
		const auto box = QPointer<Content>(
			new TemplateSaveAs(kind, name, Window::DialogWindow()));
		Dialog::show(object_ptr<Content>(box.data()), LayerOption::KeepShown);
		// It saves the current document: it goes when that one closes.
		const auto main = CurrentMain();
		CloseWithDocument(box, main ? main->currentView() : nullptr);
	}
}

} // namespace Dialog
