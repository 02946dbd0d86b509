#include "dialogs/account/login_dialog.h"

#include "Data/data_aes.h"
#include "Data/data_util.h"
#include "base/logs.h"
#include "dialogs/account/login_views.h"
#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "editor_bars/create_image.h"
#include "Graphics/Item/code_image.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "network/data_login.h"
#include "network/data_manager.h"
#include "network/data_print_log.h"
#include "network/net_rest_client.h"
#include "network/net_scan_to_login.h"
#include "styles/style_Dialog.h"
#include "styles/style_Graphics.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>
#include <QtGui/QMovie>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace Dialog {

QMutex _loginQuitMutex_code;
QMutex _loginQuitMutex_qr;

namespace {

constexpr auto kFirstQr = 10;
constexpr auto kQrUnusable = 1000;
constexpr auto kQrNetwork = 1500;
constexpr auto kQrBusy = 2000;
constexpr auto kEndRetry = 100;
constexpr auto kAgreedLogin = 300;
constexpr auto kToast = 3000;

Login::AgreementConfirm &AgreementConfirmInstance() {
	static auto result = Login::AgreementConfirm();
	return result;
}

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QString Tr(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] QFont Font(QFont font, int weight, int pixelSize) {
	font.setWeight(weight);
	font.setPixelSize(S(pixelSize));
	return font;
}

// The warning picture at the label's size times the ratio's factor.
[[nodiscard]] QPixmap HintIcon() {
	const auto ratio = style::DevicePixelRatio();
	const auto factor = (ratio > 2.5) ? 3 : (ratio > 1.5) ? 2 : 1;
	const auto image = createImage(":/Homepage/waring");
	if (image.isNull()) {
		return QPixmap();
	}
	auto result = QPixmap::fromImage(image.scaled(
		QSize(S(16), S(16)) * factor,
		Qt::KeepAspectRatio,
		Qt::SmoothTransformation));
	result.setDevicePixelRatio(factor);
	return result;
}

[[nodiscard]] Net::Headers JsonHeaders() {
	return { { "Content-Type", "application/json" } };
}

[[nodiscard]] Data::Login &Account() {
	return *Data::Login::instance();
}

void ClearCatalogue() {
	if (const auto &clear = Data::Login::CurrentCatalogue().clearCacheData) {
		clear();
	}
}

void Toast(QWidget *over, const QString &text, Ui::Toast::IconType icon) {
	Ui::Toast::showToast(over, text, icon, kToast);
}

} // namespace

void Login::SetAgreementConfirm(AgreementConfirm confirm) {
	AgreementConfirmInstance() = std::move(confirm);
}

Login::Login(QWidget *parent)
: Content(parent)
, _logo(new Ui::PlainLabel(this))
, _title(new Ui::PlainLabel(this))
, _userHint(new Ui::PlainLabel(this))
, _codeHint(new Ui::PlainLabel(this))
, _captchaHint(new Ui::PlainLabel(this))
, _userHintIcon(new Ui::PlainLabel(this))
, _codeHintIcon(new Ui::PlainLabel(this))
, _captchaHintIcon(new Ui::PlainLabel(this))
, _scanTitle(new Ui::PlainLabel(this))
, _scanHelp(new Ui::PlainLabel(this))
, _notice(new Ui::PlainLabel(this))
, _checkBox(new Ui::CheckBox(
	QString(),
	this,
	st::defaultExcelSelectColumnTypeStyle.typeCheckBox))
, _loginButton(new QPushButton(this))
, _formLayout(new QVBoxLayout())
, _scanLayout(new QVBoxLayout())
, _agreementRow(new QHBoxLayout())
, _userHintRow(new QHBoxLayout())
, _codeHintRow(new QHBoxLayout())
, _captchaHintRow(new QHBoxLayout())
, _mainLayout(new QHBoxLayout())
, _helpRow(new QHBoxLayout())
, _close(new Ui::IconButtonOld(this, st::defaultAboutApp.closeButton))
, _qrFrameLayout(new QHBoxLayout())
, _transparent("QLabel{background: transparent; border: none;}")
, _loginType(CurrentSettings().isChinese() ? 2 : 1)
, _font(CurrentSettings().defaultFont()) {
	_captchaHint->hide();
	_captchaHintIcon->hide();
	setWindowFlags(Qt::FramelessWindowHint);

	_userView = new UserView(_loginType, _font, this);
	_passwordView = new PasswordView(_loginType, _font, this);
	_netErrorView = new NetErrorView(this);
	_captchaView = new VerificationCodeView(_font, this);
	_passwordView->setCaptchaView(_captchaView);

	_scanPage = new QWidget(this);
	_formPage = new QWidget(this);
	_qrFrame = new QWidget(_scanPage);
	_helpIcon = new HelpIcoView(this);
	_qrLabel.setParent(_qrFrame);
	Ui::SetStyleSheet(&_qrLabel, _transparent);
	_qrLabel.setFixedSize(S(195), S(195));
	_qrLabel.setText(QString());

	Ui::SetStyleSheet(_scanPage,
		"QWidget {background: transparent; border: none; border-radius: 4px;}");
	Ui::SetStyleSheet(_formPage,
		"QWidget {background: transparent; border: none; border-radius: 4px;}");
	Ui::SetStyleSheet(_qrFrame,
		"QWidget {background: #FFFFFF; border: 1px solid #EBEBEB; border-radius: 4px;}");
	_scanPage->setFixedSize(S(325), S(500));
	_formPage->setFixedSize(S(480), S(500));
	_formPage->show();
	_qrFrame->setFixedSize(S(225), S(225));

	_scanHelp->setParent(_scanPage);
	_scanHelp->setText(Tr(lng_scan_code_login_help));
	_scanHelp->setTextFormat(Qt::RichText);
	Ui::SetStyleSheet(_scanHelp, _transparent);
	_scanHelp->setOpenExternalLinks(false);
	connect(_scanHelp.data(), &Ui::PlainLabel::linkActivated, [](const QString &link) {
		if (const auto &open = Main::InstalledServices().openUrl) {
			open(link);
		} else {
			QDesktopServices::openUrl(QUrl(link));
		}
	});
}

Login::~Login() {
	// A dialog destroyed under a pending QR login still ends its stream.
	if (_scanClient) {
		_scanClient->close(false);
		delete _scanClient;
		_scanClient = nullptr;
	}
	_lifetime.destroy();
	// Held or not (a completed scan keeps it), it is free when it goes.
	[[maybe_unused]] const auto taken = _busy.tryLock();
	_busy.unlock();
}

QString Login::getUser() const {
	return _userView->text();
}

QString Login::getPassword() const {
	return _passwordView->text();
}

void Login::setLoingBtn(bool enabled) {
	_loginButton->setEnabled(enabled);
}

bool Login::boxIsSelected() const {
	return _checkBox->isChecked();
}

QPushButton *Login::loginButton() const {
	return _loginButton.data();
}

Ui::CheckBox *Login::agreementBox() const {
	return _checkBox.data();
}

Ui::IconButtonOld *Login::closeButton() const {
	return _close.data();
}

Ui::PlainLabel *Login::formTitle() const {
	return _title.data();
}

Ui::PlainLabel *Login::accountHint() const {
	return _userHint.data();
}

Ui::PlainLabel *Login::codeHint() const {
	return _codeHint.data();
}

Ui::PlainLabel *Login::captchaHint() const {
	return _captchaHint.data();
}

void Login::viewCodeHelp(int type, bool show, QString text) {
	const auto showRow = [&](Ui::PlainLabel *hint, Ui::PlainLabel *icon) {
		hint->setVisible(show);
		icon->setVisible(show);
	};
	switch (type) {
	case -1:
		showRow(_codeHint, _codeHintIcon);
		showRow(_captchaHint, _captchaHintIcon);
		break;
	case 2:
		_codeHint->setText(text.isEmpty() ? Tr(lng_homepae_login_message6) : text);
		showRow(_codeHint, _codeHintIcon);
		break;
	case 3:
		_captchaHint->setText(
			text.isEmpty() ? Tr(lng_homepae_login_message41) : text);
		showRow(_captchaHint, _captchaHintIcon);
		break;
	case 11: showRow(_userHint, _userHintIcon); break;
	case 12: showRow(_codeHint, _codeHintIcon); break;
	case 13: showRow(_captchaHint, _captchaHintIcon); break;
	default: break;
	}
}

void Login::prepare() {
	setSize(st::loginDialog.size);

	const auto logoSize = st::homePage.logoSize;
	_logo->setFixedSize(logoSize);
	const auto logo = createImage(":/Homepage/logo");
	if (!logo.isNull()) {
		const auto ratio = style::DevicePixelRatio();
		auto pixmap = QPixmap::fromImage(logo.scaled(
			logoSize * ratio,
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation));
		pixmap.setDevicePixelRatio(ratio);
		_logo->setPixmap(pixmap);
	}
	_logo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	Ui::SetStyleSheet(_logo, _transparent);

	_title->setText((_loginType == 2)
		? Tr(lng_homepae_login_phone)
		: Tr(lng_homepae_login_email));
	_scanTitle->setText(Tr(lng_scan_code_login));
	for (const auto label : { _title.data(), _scanTitle.data() }) {
		label->setFont(Font(_font, 50, 16));
		label->setFixedHeight(S(22));
		Ui::SetStyleSheet(label,
			"QLabel{background: transparent; border: none; color: #1F2124; }");
	}

	_scanHelp->setFont(Font(_font, 50, 12));
	_scanHelp->adjustSize();
	_scanHelp->setAlignment(Qt::AlignCenter);
	_scanHelp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
	if (_scanHelp->width() > S(260)) {
		_scanHelp->setWordWrap(true);
		_scanHelp->setMaximumWidth(S(260));
		_scanHelp->setMaximumHeight(S(34));
		// Room for both lines: a wrapped label in a row gets one otherwise.
		_scanHelp->setMinimumHeight(S(34));
		_scanHelp->setMinimumWidth(S(240));
		_scanHelp->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
	}

	_notice->setText(Tr(lng_homepae_login_notice));
	_notice->setFont(Font(_font, 50, 14));
	auto palette = _notice->palette();
	palette.setColor(QPalette::WindowText, QColor(0x53, 0x56, 0x5A));
	_notice->setPalette(palette);
	_notice->setWordWrap(true);
	_notice->setTextFormat(Qt::RichText);
	_notice->setTextInteractionFlags(
		Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
		| Qt::LinksAccessibleByKeyboard);
	_notice->setOpenExternalLinks(false);
	Ui::SetStyleSheet(_notice, _transparent);

	_checkBox->show();
	_checkBox->setChecked(false);
	_checkBox->setFixedSize(S(16), S(16));

	const auto hintIcon = HintIcon();
	for (const auto icon : {
			_userHintIcon.data(),
			_codeHintIcon.data(),
			_captchaHintIcon.data() }) {
		icon->setFixedSize(S(16), S(16));
		Ui::SetStyleSheet(icon, _transparent);
		icon->setPixmap(hintIcon);
	}
	for (const auto hint : {
			_userHint.data(),
			_codeHint.data(),
			_captchaHint.data() }) {
		hint->setFont(Font(_font, 50, 12));
		Ui::SetStyleSheet(hint,
			"QLabel{background: transparent; border: none; color: #D43030}");
		hint->setFixedWidth(S(400) - S(16));
		hint->setFixedHeight(S(17));
		hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		hint->setWordWrap(true);
	}
	_userHint->setText((_loginType == 2)
		? Tr(lng_homepae_login_message1)
		: Tr(lng_homepae_login_message2));
	_codeHint->setText(Tr(lng_homepae_login_message3));
	_captchaHint->setText(Tr(lng_homepae_login_message39));

	setupLayout();

	Ui::SetStyleSheet(_loginButton, QString());
	_loginButton->setCursor(Qt::PointingHandCursor);
	_loginButton->setFont(Font(_font, 57, 16));
	_loginButton->setFixedHeight(S(50));
	_loginButton->setText(Tr(lng_homepae_login_login));
	_loginButton->setEnabled(false);
	Ui::SetStyleSheet(_loginButton, QString(
		"QPushButton{color: #FFFFFF; background: %1; border: none; "
		"border-radius: 4px; text-align: center; icon-size: 16px 16px; "
		"spacing: 15px;}  "
		"QPushButton:hover{ background: %2;}  "
		"QPushButton:pressed {background: #1FABA5; }  "
		"QPushButton:disabled{background: %3;}").arg(
			st::themeColor->c.name(),
			st::themeColorHover->c.name(),
			st::themeColorDisabled->c.name()));

	_movie = new QMovie(":/Homepage/waiting.gif", QByteArray(), this);
	connect(_movie, &QMovie::frameChanged, this, [=, this] {
		_loginButton->setIcon(QIcon(_movie->currentPixmap()));
	});

	setupConnections();
	_passwordView->setUserView(_userView);

	viewCodeHelp(11, false, QString());
	viewCodeHelp(12, false, QString());
	_prepared = true;
	startQrTimer(kFirstQr);
}

void Login::setupLayout() {
	_scanLayout->setContentsMargins(S(35), S(35), 0, 0);
	_scanLayout->setSpacing(0);
	_scanLayout->addWidget(_logo, 0, Qt::AlignLeft);
	_scanLayout->addSpacing(S(44));
	_scanLayout->addWidget(_scanTitle, 0, Qt::AlignHCenter);
	_scanLayout->addSpacing(S(25));
	_scanLayout->addWidget(_qrFrame, 0, Qt::AlignHCenter);
	_scanLayout->addWidget(_netErrorView, 0, Qt::AlignHCenter);
	_scanLayout->addSpacing(S(25));
	_helpRow->setSpacing(S(6));
	_helpRow->addStretch();
	_helpRow->addWidget(_scanHelp);
	_helpRow->addWidget(_helpIcon);
	_helpRow->addStretch();
	_scanLayout->addLayout(_helpRow.release());
	_scanLayout->addStretch();
	_scanPage->setLayout(_scanLayout.release());

	_qrFrameLayout->setContentsMargins(S(15), S(15), S(15), S(15));
	_qrFrameLayout->setSpacing(0);
	_qrFrameLayout->addWidget(&_qrLabel, 0, Qt::AlignCenter);
	_qrFrame->setLayout(_qrFrameLayout.release());

	const auto hintRow = [&](QHBoxLayout *row, Ui::PlainLabel *icon, Ui::PlainLabel *hint) {
		row->setContentsMargins(0, 0, 0, 0);
		row->setSpacing(0);
		row->addWidget(icon);
		row->addWidget(hint);
		row->addStretch();
		// Keeps the row's height while its hint is hidden.
		row->insertSpacerItem(0, new QSpacerItem(
			0,
			S(17),
			QSizePolicy::Fixed,
			QSizePolicy::Fixed));
	};
	hintRow(_userHintRow, _userHintIcon, _userHint);
	hintRow(_codeHintRow, _codeHintIcon, _codeHint);
	hintRow(_captchaHintRow, _captchaHintIcon, _captchaHint);

	_agreementRow->setContentsMargins(0, 0, 0, 0);
	_agreementRow->setSpacing(8);
	_agreementRow->addWidget(_checkBox, 0, Qt::AlignTop);
	_agreementRow->addWidget(_notice, 1);

	const auto &margins = st::loginDialog.padding;
	_formLayout->setContentsMargins(margins);
	_formLayout->setSpacing(0);
	_formLayout->addSpacing(S(65));
	_formLayout->addWidget(_title, 0, Qt::AlignHCenter);
	_formLayout->addSpacing(S(25));
	_formLayout->addWidget(_userView);
	_formLayout->addSpacing(S(4));
	_formLayout->addLayout(_userHintRow.release());
	_formLayout->addSpacing(S(4));
	if (_loginType == 2) {
		_formLayout->addWidget(_captchaView);
		_formLayout->addSpacing(S(4));
		_formLayout->addLayout(_captchaHintRow.release());
	} else {
		_captchaView->hide();
	}
	_formLayout->addSpacing(S(4));
	_formLayout->addWidget(_passwordView);
	_formLayout->addSpacing(S(4));
	_formLayout->addLayout(_codeHintRow.release());
	_formLayout->addStretch();
	_formLayout->addLayout(_agreementRow.release());
	_formLayout->addSpacing(S(14));
	_formLayout->addWidget(_loginButton, 0, Qt::AlignBottom);
	_formPage->setLayout(_formLayout.release());

	_mainLayout->setContentsMargins(0, 0, 0, 0);
	_mainLayout->addWidget(_scanPage, 0, Qt::AlignHCenter);
	_mainLayout->addWidget(_formPage, 0, Qt::AlignTop);
	_mainLayout->addStretch();
	setLayout(_mainLayout.release());

	_close->raise();
}

void Login::setupConnections() {
	_close->assignClickCallback([=, this] { closeClicked(); });
	connect(_notice.data(), &Ui::PlainLabel::linkActivated, this, [=, this](
			const QString &link) {
		openAgreement(link);
	});
	connect(_loginButton.data(), &QPushButton::clicked, this, [=, this] {
		loginClicked();
	});
	_checkBox->clickedEvent() | rpl::start_with_next([=, this](bool checked) {
		_loginButton->setEnabled(checked
			&& !getPassword().isEmpty()
			&& !getUser().isEmpty());
	}, _lifetime);
	_userView->validity.events() | rpl::start_with_next([=, this](int value) {
		viewCodeHelp(11, value != 0, QString());
	}, _lifetime);
	Account().codeResEvent() | rpl::start_with_next([=, this](int result) {
		codeResult(result);
	}, _lifetime);
	_passwordView->codeRequests.events() | rpl::start_with_next([=, this](
			int value) {
		if (value == 1) {
			codeRequested();
		}
	}, _lifetime);
	Account().loginResEvent() | rpl::start_with_next([=, this](int code) {
		loginEvent(code);
	}, _lifetime);
}

void Login::codeRequested() {
	Account().getVerificationCode(
		(_loginType == 2) ? 2 : 1,
		getUser(),
		_captchaView->getUuid(),
		_captchaView->getCode());
}

void Login::codeResult(int result) {
	if (result == 1) {
		Toast(this, Tr(lng_homepae_login_message4), Ui::Toast::Success);
		_passwordView->timerStart();
	} else if (_loginType == 2) {
		viewCodeHelp(3, true, Tr(lng_homepae_login_message39));
		_captchaView->updateCode();
	} else {
		viewCodeHelp(2, true, QString());
	}
}

void Login::addUsageEvent(const QString &value) {
	if (const auto &add = Main::InstalledServices().addUsageEvent) {
		add("user_login_style", value, QString(), QString());
	}
}

void Login::loginClicked() {
	if (!_busy.tryLock()) {
		return;
	}
	if (getPassword().isEmpty()) {
		Toast(this, Tr(lng_homepae_login_info3), Ui::Toast::Warning);
		_busy.unlock();
		return;
	} else if (getUser().isEmpty()) {
		Toast(this, (_loginType == 2)
			? Tr(lng_homepae_login_message100)
			: Tr(lng_homepae_login_message0), Ui::Toast::Warning);
		_busy.unlock();
		return;
	} else if (!boxIsSelected()) {
		const auto weak = QPointer<Login>(this);
		const auto parent = Window::DialogWindow();
		const auto accepted = AgreementConfirmInstance()
			? AgreementConfirmInstance()(_font, parent)
			: [&] {
				const auto box = new UserAgreement(_font, parent);
				return (box->exec() == QDialog::Accepted);
			}();
		if (!weak) {
			return;
		}
		if (accepted) {
			_checkBox->setChecked(true);
			Main::CallAfter(kAgreedLogin, this, [=] {
				if (weak) {
					weak->_loginButton->click();
				}
			});
		}
		_busy.unlock();
		return;
	}
	ClearCatalogue();
	Account().fireLoginRes(4);

	_loginButton->setEnabled(false);
	_loginButton->setText(Tr(lng_homepae_login_loging));
	_movie->start();

	const auto weak = QPointer<Login>(this);
	Account().userLogin(
		(_loginType == 2) ? 2 : 1,
		getUser(),
		getPassword(),
		[=](int result) {
			if (weak) {
				weak->loginDone(result);
			}
		});
}

void Login::loginDone(int result) {
	_loginButton->setEnabled(true);
	_loginButton->setText(Tr(lng_homepae_login_login));
	_movie->stop();
	_loginButton->setIcon(QIcon());
	_busy.unlock();

	if (result == 40203) {
		_codeHint->setText(Tr(lng_homepae_login_message3));
		viewCodeHelp(12, true, QString());
		Ui::SetStyleSheet(_passwordView,
			"QWidget { background: #FFFFFF; border: 1px solid #D43030; border-radius: 4px;}");
		return;
	} else if (result == 40205) {
		_codeHint->setText(Tr(lng_homepae_login_message7));
		viewCodeHelp(12, true, QString());
		return;
	}
	viewCodeHelp(12, false, QString());
	addUsageEvent((_loginType == 2)
		? QString::fromUtf8("手机号")
		: QString::fromUtf8("邮箱"));
	endQrLogin(false, true, true);
}

void Login::openAgreement(const QString &link) {
	// The viewer tells nothing of its answer: the box stays as it is.
	ShowAgreement(
		link.endsWith("1111") ? 4 : 5,
		_font,
		Window::DialogWindow());
}

void Login::closeClicked() {
	if (!_loginQuitMutex_code.tryLock()) {
		Toast(this, Tr(lng_homepae_login_fail), Ui::Toast::Warning);
		return;
	}
	if (!_loginQuitMutex_qr.tryLock()) {
		_loginQuitMutex_code.unlock();
		Toast(this, Tr(lng_homepae_login_fail), Ui::Toast::Warning);
		return;
	}
	_closing = true;
	_close->setDisabled(true);
	stopQrTimer();
	if (_scanClient) {
		_scanClient->close(true);
	}
	quitScan();
	Account().fireLoginRes(102);
	_loginQuitMutex_qr.unlock();
	_loginQuitMutex_code.unlock();
	closeDialog();
}

void Login::loginEvent(int code) {
	if (unsigned(code) > 1) {
		return;
	}
	endQrLogin(true, false, false);
}

void Login::endQrLogin(bool clearCaches, bool close, bool fireClosed) {
	_closing = true;
	stopQrTimer();
	const auto weak = QPointer<Login>(this);
	const auto retry = [=, this] {
		Main::CallAfter(kEndRetry, this, [=] {
			if (weak) {
				weak->endQrLogin(clearCaches, close, fireClosed);
			}
		});
	};
	// A request of this dialog may wait further out on this thread with a
	// lock held: waiting for it here would never end.
	if (!_loginQuitMutex_code.tryLock()) {
		retry();
		return;
	} else if (!_loginQuitMutex_qr.tryLock()) {
		_loginQuitMutex_code.unlock();
		retry();
		return;
	}
	if (_scanClient) {
		_scanClient->close(clearCaches);
	}
	quitScan();
	_loginQuitMutex_qr.unlock();
	_loginQuitMutex_code.unlock();
	if (close || _closeOnLogin) {
		// Not from inside the click or the event that ends the login.
		QTimer::singleShot(0, this, [=, this] {
			closeDialog();
			if (fireClosed) {
				Account().fireLoginRes(102);
			}
		});
	}
}

void Login::focusInEvent(QFocusEvent *e) {
	Content::focusInEvent(e);
	update();
}

void Login::focusOutEvent(QFocusEvent *e) {
	Content::focusOutEvent(e);
	update();
}

void Login::paintEvent(QPaintEvent *e) {
	Content::paintEvent(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(QPen(QColor(0xEB, 0xEB, 0xEB), 1));
	p.drawLine(S(324), S(152), S(324), S(459));
}

void Login::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	_close->move(width() - S(15) - _close->width(), S(15));
	_close->raise();
}

void Login::showEvent(QShowEvent *e) {
	Content::showEvent(e);
}

// The QR-code half.

void Login::startQrTimer(int ms) {
	const auto generation = ++_qrTimerGeneration;
	_qrTimerActive = true;
	const auto weak = QPointer<Login>(this);
	Main::CallAfter(ms, this, [=] {
		if (weak && weak->_qrTimerGeneration == generation) {
			weak->_qrTimerActive = false;
			weak->qrTimeout();
		}
	});
}

void Login::stopQrTimer() {
	++_qrTimerGeneration;
	_qrTimerActive = false;
}

void Login::qrTimeout() {
	if (_busy.tryLock()) {
		_busy.unlock();
		getQrText();
	} else {
		startQrTimer(kQrBusy);
	}
}

void Login::getQrText() {
	if (_closing || _qrFetching) {
		return;
	}
	_qrFrame->hide();
	_netErrorView->playMovie(true, true);
	_qrFetching = true;
	const auto weak = QPointer<Login>(this);
	Net::RestClient::probeNetwork([=](bool available) {
		if (weak) {
			weak->qrProbed(available);
		}
	});
}

void Login::qrProbed(bool available) {
	_qrFetching = false;
	if (_closing) {
		return;
	} else if (!available) {
		_netErrorView->playMovie(true, false);
		startQrTimer(kQrNetwork);
		return;
	}
	// Held until the answer is taken: the dialog does not end meanwhile.
	if (!_loginQuitMutex_qr.tryLock()) {
		return;
	}
	_qrFetching = true;
	const auto weak = QPointer<Login>(this);
	const auto taken = [=](QrAnswer answer) {
		_loginQuitMutex_qr.unlock();
		if (weak) {
			weak->qrAnswered(std::move(answer));
		}
	};
	const auto sent = Net::RestClient::post(
		Data::Manager::createQrcodeUrl(),
		QByteArray(),
		false,
		JsonHeaders(),
		[=](QByteArray reply) {
			auto answer = QrAnswer();
			const auto parsed = Data::DataUtil::instance()->parseJson(
				reply,
				[&](const nlohmann::json &data) {
					if (!data.is_string()) {
						// Nothing to show: try again like any unusable reply.
						answer.retry = kQrUnusable;
						return;
					}
					const auto plain = Data::decryptAES128(
						QByteArray::fromBase64(QByteArray::fromStdString(
							data.get<std::string>())),
						Data::PrintLog::BodyKey());
					const auto json = nlohmann::json::parse(
						plain.toStdString(),
						nullptr,
						false);
					const auto i = json.is_object()
						? json.find("qrcode")
						: json.end();
					if (json.is_discarded()
						|| !json.is_object()
						|| i == json.end()
						|| !i->is_string()) {
						answer.retry = kQrUnusable;
						return;
					}
					answer.content = QString::fromStdString(
						i->get<std::string>());
				});
			if (!parsed) {
				answer.retry = kQrUnusable;
			}
			taken(std::move(answer));
		},
		[=](QNetworkReply::NetworkError) {
			taken(QrAnswer{ .failed = true });
		});
	if (!sent) {
		_loginQuitMutex_qr.unlock();
		qrAnswered(QrAnswer{ .failed = true });
	}
}

void Login::qrAnswered(QrAnswer answer) {
	_qrFetching = false;
	if (answer.failed) {
		setNetError();
		startQrTimer(kQrNetwork);
	} else if (answer.content) {
		_netErrorShown = false;
		setQrText(*answer.content);
	} else if (answer.retry) {
		startQrTimer(answer.retry);
	}
}

void Login::setNetError() {
	if (_netErrorShown) {
		return;
	}
	_netErrorView->playMovie(true, false);
	_qrFrame->hide();
	_netErrorShown = true;
}

void Login::showScaled(const QImage &image) {
	if (image.isNull()) {
		_qrLabel.clear();
	} else {
		_qrLabel.setPixmap(QPixmap::fromImage(image.scaled(
			_qrLabel.size(),
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation)));
	}
	_qrLabel.update();
	update();
}

void Login::setQrText(const QString &content) {
	if (!_busy.tryLock()) {
		return;
	}
	_busy.unlock();
	if (_closing) {
		return;
	}
	_netErrorView->playMovie(false, false);
	_qrFrame->show();

	auto image = QImage();
	Graphics::Item::generateCode(
		content,
		_qrLabel.size(),
		ZXing::BarcodeFormat::QRCode,
		0,
		image);
	_qrImage = image;

	_scannedImage = QImage(
		_qrImage.size().isEmpty() ? _qrLabel.size() : _qrImage.size(),
		QImage::Format_ARGB32_Premultiplied);
	_scannedImage.fill(Qt::transparent);
	{
		auto p = QPainter(&_scannedImage);
		p.setOpacity(0.1);
		if (!_qrImage.isNull()) {
			p.drawImage(0, 0, _qrImage);
		}
		p.setOpacity(1.0);
		p.setRenderHints(QPainter::Antialiasing
			| QPainter::TextAntialiasing
			| QPainter::SmoothPixmapTransform);
		auto font = _font;
		font.setWeight(57);
		font.setPixelSize(S((devicePixelRatioF() > 1.5) ? 28 : 14));
		p.setFont(font);
		p.setPen(QColor(0xD4, 0x30, 0x30));
		const auto w = _scannedImage.width();
		const auto h = _scannedImage.height();
		const auto x = int(w * 0.05);
		const auto y = int(h * 0.05);
		p.drawText(
			QRect(QPoint(x, y), QPoint(w - x - 1, h - y - 1)),
			Qt::AlignCenter | Qt::TextWordWrap,
			Tr(lng_scan_code_login_info));
	}
	showScaled(_qrImage);

	_qrText = QString::fromLatin1(QUrl::toPercentEncoding(content));

	if (_scanClient) {
		_scanClient->close(false);
		_scanClient->deleteLater();
		_scanClient = nullptr;
	}
	auto url = QUrl(Data::Manager::waitingScanUrl());
	auto query = QUrlQuery();
	query.addQueryItem("code", _qrText);
	url.setQuery(query);
	_scanClient = new Net::ScanToLogin(url);
	const auto client = _scanClient;
	_scanClient->statusEvents() | rpl::start_with_next([=, this](int status) {
		if (_scanClient == client) {
			scanStatus(status);
		}
	}, _lifetime);
}

void Login::scanStatus(int status) {
	switch (status) {
	case 1:
		showScaled(_scannedImage);
		stopQrTimer();
		break;
	case 2:
	case 4:
		getQrText();
		break;
	case 3: {
		if (!_busy.tryLock()) {
			return;
		}
		// Held until the dialog closes.
		ClearCatalogue();
		Account().fireLoginRes(4);
		addUsageEvent(QString::fromUtf8("扫码"));
		_closeOnLogin = true;
		Account().getUserInfo(true, _scanClient ? _scanClient->info() : QString());
	} break;
	default:
		break;
	}
}

void Login::quitScan() {
	auto url = QUrl(Data::Manager::disconnectScanUrl());
	auto headers = JsonHeaders();
	headers.insert("Authorization", Account().token());
	Net::RestClient::get(
		url.toString(),
		false,
		headers,
		{ { "code", _qrText } },
		[](QByteArray) {
			DEBUG_LOG(("Login::quitScan: done."));
		},
		[](QNetworkReply::NetworkError error) {
			DEBUG_LOG(("Login::quitScan(Error): %1").arg(QString::fromLatin1(
				QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
					error))));
		});
}

} // namespace Dialog
