#include "dialogs/account/logined_notice.h"

#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/view_services.h"
#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "network/data_login.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "window/dialog_host.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace Dialog {
namespace {

LoginedNotice::Steps &StepsInstance() {
	static auto result = LoginedNotice::Steps();
	return result;
}

[[nodiscard]] MainWidget *CurrentMain() {
	const auto window = dynamic_cast<::MainWindow*>(Window::DialogWindow());
	return window ? window->mainWidget() : nullptr;
}

// The cloud and print-record documents whose changes are not saved.
[[nodiscard]] std::vector<QPointer<Graphics::View>> ChangedCloudViews() {
	auto result = std::vector<QPointer<Graphics::View>>();
	const auto main = CurrentMain();
	const auto tabs = main ? main->tabWidget() : nullptr;
	if (!tabs) {
		return result;
	}
	for (auto i = 0; i != tabs->count(); ++i) {
		const auto view = tabs->view(i);
		if (!view || view->editorKind == 2 || view->alreadySaved()) {
			continue;
		}
		const auto header = view->Template();
		if (header->recordId > 0 || header->templateKind == 2) {
			result.push_back(view);
		}
	}
	return result;
}

// Asks for the views one after another, as closing their tabs does.
void AskNext(
		std::shared_ptr<std::vector<QPointer<Graphics::View>>> views,
		std::function<void(bool)> done) {
	while (!views->empty() && !views->front()) {
		views->erase(views->begin());
	}
	if (views->empty()) {
		done(true);
		return;
	}
	const auto &ask = Graphics::InstalledViewServices().askToSave;
	if (!ask) {
		done(true);
		return;
	}
	const auto view = views->front();
	views->erase(views->begin());
	ask(
		Lang::details::Current(lng_save_template_title),
		Lang::details::Current(lng_save_file_desc1).arg(
			view->Template()->templateName()),
		Lang::details::Current(lng_save),
		Lang::details::Current(lng_save_not),
		[=](Graphics::SavePromptAnswer answer) {
			switch (answer) {
			case Graphics::SavePromptAnswer::Save:
				if (view) {
					view->save(false, -1, true);
				}
				AskNext(views, done);
				break;
			case Graphics::SavePromptAnswer::DontSave:
				AskNext(views, done);
				break;
			case Graphics::SavePromptAnswer::Closed:
				done(false);
				break;
			}
		});
}

[[nodiscard]] LoginedNotice::Steps FilledSteps() {
	auto result = StepsInstance();
	if (!result.askToSave) {
		result.askToSave = [](std::function<void(bool)> done) {
			AskNext(
				std::make_shared<std::vector<QPointer<Graphics::View>>>(
					ChangedCloudViews()),
				std::move(done));
		};
	}
	if (!result.closeCloudDocuments) {
		result.closeCloudDocuments = [] {
			if (const auto main = CurrentMain()) {
				main->closeALLCloudTemplate();
			}
		};
	}
	if (!result.logout) {
		result.logout = [] { Data::Login::instance()->userLogout(); };
	}
	if (!result.clearStoredToken) {
		result.clearStoredToken = [] { CurrentSettings().setToken(QString()); };
	}
	if (!result.writeSettings) {
		result.writeSettings = [] {
			if (const auto &write = Main::InstalledServices().writeSettings) {
				write();
			} else {
				Core::WriteSettings();
			}
		};
	}
	return result;
}

} // namespace

void LoginedNotice::SetSteps(Steps steps) {
	StepsInstance() = std::move(steps);
}

QString LoginedNotice::AccountLine(const QString &phone, const QString &email) {
	auto result = QString();
	if (!email.isEmpty()) {
		const auto at = email.lastIndexOf('@');
		result = (at >= 0) ? email.left(at) : email;
	}
	if (!phone.isEmpty()) {
		result = phone;
		if (result.size() > 3) {
			result.replace(3, 4, "****");
		}
	}
	return result;
}

LoginedNotice::LoginedNotice(int kind, QWidget *parent)
: Content(parent)
, _kind(kind)
, _avatar(new RoundImageButton(":/Homepage/login40.png", QSize(40, 40), this)) {
	const auto info = Data::Login::instance()->userInfo();
	_account = object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(this));
	_account->setText(AccountLine(info.phone, info.email));
	_question = object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(
		Lang::details::Current(lng_homepae_login_message10),
		this));
	_cancel = object_ptr<Ui::PushButton>(new Ui::PushButton(
		Lang::details::Current(lng_restore_cancel),
		this,
		st::loginDialog.noticeCancelButton));
	_confirm = object_ptr<Ui::PushButton>(new Ui::PushButton(
		Lang::details::Current(lng_homepae_login_quit1),
		this,
		st::loginDialog.noticeConfirmButton));
	_close = object_ptr<Ui::IconButtonOld>(new Ui::IconButtonOld(this, st::defaultAboutApp.closeButton));
	_layout = object_ptr<QVBoxLayout>(new QVBoxLayout());
	setWindowFlags(Qt::FramelessWindowHint);
	if (!Data::Login::instance()->token().isEmpty()
		&& QFileInfo::exists(info.localAvatar)) {
		_avatar->setImage(info.localAvatar);
	}
}

LoginedNotice::~LoginedNotice() = default;

Ui::PlainLabel *LoginedNotice::accountLabel() const {
	return _account.data();
}

Ui::PushButton *LoginedNotice::cancelButton() const {
	return _cancel.data();
}

Ui::PushButton *LoginedNotice::confirmButton() const {
	return _confirm.data();
}

Ui::IconButtonOld *LoginedNotice::closeButton() const {
	return _close.data();
}

RoundImageButton *LoginedNotice::avatar() const {
	return _avatar.data();
}

void LoginedNotice::prepare() {
	auto palette = QPalette();
	palette.setColor(QPalette::WindowText, QColor(0x1F, 0x21, 0x24));
	palette.setColor(QPalette::Text, QColor(0x1F, 0x21, 0x24));
	setSize(QSize(style::ConvertScale(500), style::ConvertScale(208)));

	_font = CurrentSettings().defaultFont();
	_font.setWeight(57);
	_font.setPixelSize(style::ConvertScale(16));
	_account->setFont(_font);
	_account->setPalette(palette);
	_font.setWeight(50);
	_font.setPixelSize(style::ConvertScale(14));
	_question->setFont(_font);
	_question->setPalette(palette);
	_buttonFont = _font;
	_buttonFont.setWeight(57);
	for (const auto button : { _cancel.data(), _confirm.data() }) {
		button->setOverrideFont(&_buttonFont);
		button->initButtonSize();
	}
	_account->setFixedWidth(style::ConvertScale(460));
	_question->setFixedWidth(style::ConvertScale(460));

	_avatar->setImage(Data::Login::instance()->userInfo().localAvatar);

	_layout->setContentsMargins(20, 20, 20, 20);
	_layout->setSpacing(0);
	_layout->addWidget(_avatar);
	_layout->addSpacerItem(new QSpacerItem(10, 9));
	_layout->addWidget(_account);
	_layout->addSpacerItem(new QSpacerItem(10, 6));
	_layout->addWidget(_question);
	_layout->addSpacerItem(new QSpacerItem(10, 6));
	_layout->addStretch();
	setLayout(_layout.release());

	show();
	Ui::SetStyleSheet(this, "QWidget{background: #FFFFFF; border: none; border-radius: 8px;}");

	_close->assignClickCallback([=, this] { closeDialog(); });
	_cancel->assignClickCallback([=, this] { closeDialog(); });
	_confirm->assignClickCallback([=, this] { okBtnOption(_kind); });
}

void LoginedNotice::okBtnOption(int kind) {
	(void)kind;
	const auto steps = FilledSteps();
	const auto weak = QPointer<LoginedNotice>(this);
	steps.askToSave([=](bool proceed) {
		if (!proceed) {
			return;
		}
		if (weak) {
			weak->closeDialog();
		}
		steps.closeCloudDocuments();
		steps.logout();
		steps.clearStoredToken();
		steps.writeSettings();
	});
}

void LoginedNotice::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	const auto w = width();
	const auto h = height();
	_close->move(w - style::ConvertScale(15) - _close->width(), style::ConvertScale(15));
	_confirm->move(
		w - style::ConvertScale(20) - _confirm->width(),
		h - style::ConvertScale(20) - _confirm->height());
	_cancel->move(
		w - style::ConvertScale(32) - _confirm->width() - _cancel->width(),
		h - style::ConvertScale(20) - _cancel->height());
}

void LoginedNotice::paintEvent(QPaintEvent *e) {
	Content::paintEvent(e);
}

} // namespace Dialog
