#include "dialogs/account/login_views.h"

#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "editor_bars/create_image.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "styles/style_Dialog.h"
#include "ui/image/image_prepare.h"
#include "ui/plain_text.h"
#include "ui/quitting_check.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "util/image_util.h"
#include "window/dialog_host.h"

#include <QtCore/QUuid>
#include <QtGui/QMouseEvent>
#include <QtGui/QMovie>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>

namespace Dialog {
namespace {

constexpr auto kCountdown = 60;
constexpr auto kTick = 1000;

const auto kRowNormal = QString(
	"QWidget{ background: #FFFFFF; border: 1px solid #EBEBEB; border-radius: 4px; }");
const auto kEditStart = QString(
	"QLineEdit{ background: #FFFFFF; color: #CCCCCC; border: none; "
	"padding-left: 0px; padding-right: 0px;}");
const auto kEditFilled = QString(
	"QLineEdit { background: #FFFFFF; color: #1F2124; border: none; "
	"padding-left: 0px; padding-right: 0px;}");
const auto kEditEmpty = QString(
	"QLineEdit { background: #FFFFFF; color: #CCCCCC; border: none; "
	"padding-left: 0px; padding-right: 0px;}");
const auto kTransparent = QString(
	"QLabel{background: transparent; border: none;}");

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QString Tr(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] QString RowFocused() {
	return QString(
		"QWidget{ background: #FFFFFF; border: 1px solid %1; border-radius: 4px; }"
	).arg(st::themeColor->c.name());
}

[[nodiscard]] bool Chinese() {
	return CurrentSettings().isChinese();
}

void ColourEdit(QLineEdit *edit) {
	Ui::SetStyleSheet(edit, edit->text().isEmpty() ? kEditEmpty : kEditFilled);
}

void PrepareEdit(QLineEdit *edit, const QFont &font) {
	edit->setFont(font);
	edit->setTextMargins(0, 0, 0, 0);
	edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	Ui::SetStyleSheet(edit, kEditStart);
	edit->setFocusPolicy(Qt::ClickFocus);
}

[[nodiscard]] QPixmap Scaled(const QString &path, QSize size) {
	return Util::ImageUtil::rescaleImageToPixmap(createImage(path), size);
}

} // namespace

// The line edit.

Login::CustomLineEdit::CustomLineEdit(QWidget *parent)
: QLineEdit(parent) {
	connect(this, &QLineEdit::textChanged, this, [=, this] {
		_events.fire(2);
	});
}

Login::CustomLineEdit::~CustomLineEdit() = default;

void Login::CustomLineEdit::focusInEvent(QFocusEvent *e) {
	QLineEdit::focusInEvent(e);
	_events.fire(1);
}

void Login::CustomLineEdit::focusOutEvent(QFocusEvent *e) {
	QLineEdit::focusOutEvent(e);
	if (!Ui::IsQuitting()) {
		_events.fire(2);
	}
}

// The account row.

Login::UserView::UserView(int type, QFont font, QWidget *parent)
: QWidget(parent)
, _prefix(new Ui::PlainLabel(this))
, _edit(new CustomLineEdit(this))
, _layout(new QHBoxLayout())
, _type(type)
, _font(font)
, _dialog(parent) {
	setFixedHeight(S(50));
	_layout->setContentsMargins(15, 14, 15, 14);
	_palette = _prefix->palette();
	_palette.setColor(QPalette::WindowText, QColor(0x1F, 0x21, 0x24));
	_font.setWeight(50);
	_font.setPixelSize(S(16));

	_separator.setParent(this);
	Ui::SetStyleSheet(&_separator, "QLabel {background: #EBEBEB; border: none;}");
	_separator.setFixedSize(1, S(22));

	_prefix->setFont(_font);
	_prefix->setPalette(_palette);
	_prefix->setText("+86");
	_prefix->setFixedHeight(S(22));
	_prefix->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_prefix->setFixedWidth(QFontMetrics(_font).horizontalAdvance("+86"));
	Ui::SetStyleSheet(_prefix, kTransparent);

	Ui::SetStyleSheet(_edit, QString());
	PrepareEdit(_edit, _font);
	_edit->setFixedHeight(S(22));

	if (_type == 2) {
		_pattern = std::make_unique<QRegularExpression>(kMobilePattern);
		_edit->setMaxLength(11);
	} else {
		_pattern = std::make_unique<QRegularExpression>(kEmailPattern);
	}
	connect(_edit, &QLineEdit::textChanged, this, [=, this] {
		if (const auto login = dialog()) {
			login->viewCodeHelp(11, false, QString());
		}
		ColourEdit(_edit);
	});
	connect(_edit, &QLineEdit::editingFinished, this, [=, this] {
		if (!Ui::IsQuitting()) {
			check();
		}
	});
	if (_type == 2) {
		_edit->setPlaceholderText(Tr(lng_homepae_login_info1));
		_layout->setSpacing(15);
		_edit->setFixedWidth(S(340) - _prefix->width());
		_layout->addWidget(_prefix);
		_layout->addWidget(&_separator, 0, Qt::AlignVCenter);
	} else {
		_prefix->hide();
		_separator.hide();
		_edit->setPlaceholderText(Tr(lng_homepae_login_info2));
		_edit->setFixedWidth(S(370));
	}
	_layout->addWidget(_edit);
	_layout->addStretch();
	setLayout(_layout.release());
	Ui::SetStyleSheet(this, kRowNormal);

	_edit->mycustomEvent() | rpl::start_with_next([=, this](int event) {
		const auto login = dialog();
		if (event == 1) {
			Ui::SetStyleSheet(this, RowFocused());
		} else if (event == 2) {
			if (_invalid) {
				return;
			}
			Ui::SetStyleSheet(this, kRowNormal);
			if (login) {
				login->setLoingBtn(!text().isEmpty()
					&& !login->getPassword().isEmpty());
			}
		} else {
			return;
		}
		if (login) {
			login->update();
		}
	}, _lifetime);
}

Login::UserView::~UserView() = default;

Login *Login::UserView::dialog() const {
	return dynamic_cast<Login*>(_dialog);
}

QString Login::UserView::text() const {
	return _edit->text();
}

void Login::UserView::check() {
	const auto value = text();
	if (!value.isEmpty() && !_pattern->match(value).hasMatch()) {
		_invalid = true;
		validity.fire(1);
		Ui::SetStyleSheet(&_separator, "QLabel{ background: #EBEBEB; border: none;}");
		Ui::SetStyleSheet(this, "QWidget { background: #FFFFFF; border: 1px solid #D43030; "
			"border-radius: 4px; padding-left: 0px; padding-right: 0px;}");
	} else {
		_invalid = false;
		validity.fire(0);
		Ui::SetStyleSheet(this, "QWidget { background: #FFFFFF; border: 1px solid #EBEBEB; "
			"border-radius: 4px; padding-left: 0px; padding-right: 0px;}");
	}
}

void Login::UserView::paintEvent(QPaintEvent *e) {
	// The row's look is its style sheet.
	QWidget::paintEvent(e);
}

// The code row.

Login::PasswordView::PasswordView(int type, QFont font, QWidget *parent)
: QWidget(parent)
, _countdown(new Ui::PlainLabel(this))
, _send(new Ui::PushButton(
	Tr(lng_homepae_login_getCode),
	this,
	st::loginDialog.codeButton))
, _edit(new CustomLineEdit(this))
, _layout(new QHBoxLayout())
, _type(type)
, _font(font)
, _dialog(parent) {
	setFixedHeight(S(50));
	setFixedWidth(S(400));
	Ui::SetStyleSheet(this, kRowNormal);

	_separator.setParent(this);
	Ui::SetStyleSheet(&_separator, "QLabel{background: #EBEBEB; border: none}");
	_separator.setFixedSize(1, S(22));

	_font.setWeight(50);
	_font.setPixelSize(S(16));
	_palette = _countdown->palette();
	_palette.setColor(QPalette::WindowText, st::themeColor->c);

	_countdown->setFont(_font);
	_countdown->setPalette(_palette);
	_countdown->setText(QString::number(kCountdown) + 's');
	_countdown->setFixedHeight(S(24));
	Ui::SetStyleSheet(_countdown, " background: #FFFFFF; border: none;");
	_countdown->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

	_buttonFont = _font;
	_send->setOverrideFont(&_buttonFont);
	_send->setFont(_font);
	_send->setPalette(_palette);
	_send->initButtonSize();
	Ui::SetStyleSheet(_send, " background: #FFFFFF; border: none;");

	_edit->setFixedHeight(S(24));
	_edit->setPlaceholderText(Tr(lng_homepae_login_code_placeholder));
	PrepareEdit(_edit, _font);
	setEditWidth(width() - S(54) - _send->width());
	connect(_edit, &QLineEdit::textChanged, this, [=, this] {
		ColourEdit(_edit);
	});

	_layout->setContentsMargins(15, 0, 15, 0);
	_layout->setSpacing(S(15));
	_layout->addWidget(_edit, 1);
	_layout->addWidget(&_separator, 0, Qt::AlignVCenter);
	_layout->addWidget(_countdown, 0, Qt::AlignRight);
	_layout->addWidget(_send, 0, Qt::AlignRight | Qt::AlignVCenter);
	setLayout(_layout.release());

	_send->show();
	_countdown->hide();

	_send->assignClickCallback([=, this] { requestCheck(); });
	_edit->setEnabled(true);
	_edit->mycustomEvent() | rpl::start_with_next([=, this](int event) {
		const auto login = dialog();
		if (event == 1) {
			Ui::SetStyleSheet(this, RowFocused());
		} else if (event == 2) {
			Ui::SetStyleSheet(this, kRowNormal);
			if (login) {
				login->setLoingBtn(!text().isEmpty()
					&& !login->getUser().isEmpty());
			}
		} else {
			return;
		}
		if (login) {
			login->update();
		}
	}, _lifetime);
}

Login::PasswordView::~PasswordView() = default;

Login *Login::PasswordView::dialog() const {
	return dynamic_cast<Login*>(_dialog);
}

Ui::PushButton *Login::PasswordView::sendButton() const {
	return _send.data();
}

QString Login::PasswordView::text() const {
	return _edit->text();
}

void Login::PasswordView::requestCheck() {
	const auto login = dialog();
	if (!login) {
		return;
	}
	login->viewCodeHelp(-1, false, QString());
	const auto account = _userView ? _userView->text() : login->getUser();
	if (account.isEmpty()) {
		login->viewCodeHelp(2, true, Chinese()
			? Tr(lng_homepae_login_message100)
			: Tr(lng_homepae_login_message0));
		return;
	} else if (Chinese() && _captchaView && _captchaView->getCode().isEmpty()) {
		login->viewCodeHelp(3, true, QString());
		return;
	} else if (login->accountHint()->isVisible()
		|| (_userView && _userView->invalid())) {
		login->viewCodeHelp(2, true, (_type == 2)
			? Tr(lng_homepae_login_message1)
			: Tr(lng_homepae_login_message2));
		return;
	}
	codeRequests.fire(1);
}

void Login::PasswordView::timerStart() {
	_remaining = kCountdown;
	_countdown->setText(QString::number(_remaining) + 's');
	_send->hide();
	_countdown->show();
	scheduleTick();
	_edit->setEnabled(true);
	setEditWidth(width() - S(54) - _countdown->width());
}

// The whole placeholder as a tool tip where the edit has no room for it.
void Login::PasswordView::setEditWidth(int width) {
	_edit->setFixedWidth(width);
	const auto placeholder = _edit->placeholderText();
	const auto fits = _edit->fontMetrics().horizontalAdvance(placeholder)
		<= _edit->contentsRect().width() - 4;
	_edit->setToolTip(fits ? QString() : placeholder);
}

void Login::PasswordView::scheduleTick() {
	const auto generation = ++_tickGeneration;
	const auto weak = QPointer<PasswordView>(this);
	Main::CallAfter(kTick, this, [=] {
		if (weak && weak->_tickGeneration == generation) {
			weak->tick();
		}
	});
}

void Login::PasswordView::tick() {
	--_remaining;
	_countdown->setText(QString::number(_remaining) + 's');
	if (_remaining < 1) {
		++_tickGeneration;
		_countdown->hide();
		_send->show();
		setEditWidth(width() - S(54) - _send->width());
	} else {
		scheduleTick();
	}
}

void Login::PasswordView::paintEvent(QPaintEvent *e) {
	QWidget::paintEvent(e);
}

// The agreement confirmation.

Login::UserAgreement::UserAgreement(QFont font, QWidget *parent)
: QDialog(parent)
, _body(new QWidget(this))
, _title(new Ui::PlainLabel(_body.data()))
, _text(new Ui::PlainLabel(_body.data()))
, _agree(new Ui::PushButton(
	Tr(lng_homepae_login_continue),
	_body.data(),
	st::loginDialog.choiceButton))
, _cancel(new Ui::PushButton(
	Tr(lng_cancel),
	_body.data(),
	st::loginDialog.choiceButton2))
, _layout(new QVBoxLayout())
, _font(font) {
	const auto &size = st::loginDialog.qrSize;
	const auto width = size.width() + 12;
	const auto height = size.height() + 12;
	setFixedSize(width, height);
	const auto &margins = st::loginDialog.qrValues;
	const auto content = width - margins[0] - margins[2] - 12;

	_separator.setParent(_body.data());
	Ui::SetStyleSheet(&_separator, "QLabel{background: #F7F7F7;}");
	_separator.setFixedSize(content, 1);

	_font.setWeight(57);
	_font.setPixelSize(16);
	_palette = _title->palette();
	_palette.setColor(QPalette::WindowText, QColor(0x1F, 0x21, 0x24));
	_title->setText(Tr(lng_homepae_login_read));
	_title->setFont(_font);
	_title->setPalette(_palette);
	_title->setFixedWidth(content);
	_title->setFixedHeight(S(22));
	_title->setAlignment(Qt::AlignCenter);
	Ui::SetStyleSheet(_title, kTransparent);

	_agree->setFont(_font);
	_agree->setFixedWidth(content);
	_agree->setFixedHeight(S(44));

	auto textFont = _font;
	textFont.setWeight(50);
	auto textPalette = _text->palette();
	textPalette.setColor(QPalette::WindowText, QColor(0x53, 0x56, 0x5A));
	_text->setFont(textFont);
	_text->setPalette(textPalette);
	_text->setFixedWidth(content);
	_text->setWordWrap(true);
	_text->setTextFormat(Qt::RichText);
	_text->setTextInteractionFlags(Qt::TextSelectableByMouse
		| Qt::LinksAccessibleByMouse
		| Qt::LinksAccessibleByKeyboard);
	_text->setOpenExternalLinks(false);
	_text->setText(Tr(lng_homepae_login_User_Agreement));
	_text->setAlignment(Qt::AlignCenter);
	Ui::SetStyleSheet(_text, kTransparent);
	connect(_text.data(), &Ui::PlainLabel::linkActivated, this, [=, this](
			const QString &link) {
		openLink(link);
	});

	_cancel->setFont(textFont);
	_cancel->setFixedWidth(content);
	_cancel->setFixedHeight(S(44));

	const auto body = new QVBoxLayout(_body.data());
	body->setContentsMargins(margins[0], margins[1], margins[2], margins[3]);
	body->setSpacing(0);
	body->addWidget(_title);
	body->addSpacing(S(20));
	body->addWidget(_text);
	body->addStretch();
	body->addWidget(&_separator, 0, Qt::AlignHCenter);
	body->addSpacing(S(5));
	body->addWidget(_agree);
	body->addWidget(_cancel);
	_body->setFixedSize(width - 12, height - 12);
	Ui::SetStyleSheet(_body, "QWidget{ background: #FFFFFF; border: 1px  solid #E6EBE9; "
		"border-radius: 12px;}");
	const auto shadow = new QGraphicsDropShadowEffect(_body.data());
	shadow->setBlurRadius(16);
	shadow->setOffset(0, 8);
	shadow->setColor(QColor(0x99, 0x99, 0x99, 128));
	_body->setGraphicsEffect(shadow);

	_layout->setContentsMargins(0, 0, 0, 0);
	_layout->setSpacing(0);
	_layout->addWidget(_body, 1, Qt::AlignCenter);
	setLayout(_layout.release());
	hide();
	Ui::SetStyleSheet(this, "QWidget{ background: #FFFFFF; border: none;}");

	_agree->assignClickCallback([=, this] { accept(); });
	_cancel->assignClickCallback([=, this] { reject(); });

	setAttribute(Qt::WA_DeleteOnClose);
	setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
	setWindowModality(Qt::ApplicationModal);
}

Login::UserAgreement::~UserAgreement() = default;

Ui::PushButton *Login::UserAgreement::agreeButton() const {
	return _agree.data();
}

Ui::PushButton *Login::UserAgreement::cancelButton() const {
	return _cancel.data();
}

void Login::UserAgreement::openLink(const QString &link) {
	hide();
	ShowAgreement(
		link.endsWith("1111") ? 4 : 5,
		_font,
		Window::DialogWindow());
	// The viewer gives no answer of its own: reading counts as no consent.
	reject();
}

void Login::UserAgreement::paintEvent(QPaintEvent *e) {
	QDialog::paintEvent(e);
}

// The captcha row.

// The font given does not change the input's own.
Login::VerificationCodeView::VerificationCodeView(QFont, QWidget *parent)
: QWidget(parent)
, _codeView(new CodeView(this))
, _edit(new CustomLineEdit(this))
, _layout(new QHBoxLayout())
, _dialog(parent) {
	_font.setWeight(50);
	_font.setPixelSize(S(16));
	setFixedHeight(S(50));
	setFixedWidth(S(400));
	Ui::SetStyleSheet(this, kRowNormal);

	_edit->setFixedHeight(S(24));
	_edit->setPlaceholderText(Tr(lng_homepae_login_message40));
	PrepareEdit(_edit, _font);
	_edit->setFixedWidth(S(400) - S(54) - S(110));
	connect(_edit, &QLineEdit::textChanged, this, [=, this] {
		// Typing a captcha hides its hint.
		if (const auto login = dialog()) {
			login->viewCodeHelp(13, false, QString());
		}
		ColourEdit(_edit);
	});

	_layout->setContentsMargins(15, 0, 1, 0);
	_layout->setSpacing(S(15));
	_layout->addWidget(_edit, 0, Qt::AlignLeft | Qt::AlignVCenter);
	_layout->addWidget(_codeView, 0, Qt::AlignRight | Qt::AlignVCenter);
	setLayout(_layout.release());

	_edit->mycustomEvent() | rpl::start_with_next([=, this](int event) {
		if (event == 1) {
			Ui::SetStyleSheet(this, RowFocused());
		} else if (event == 2) {
			Ui::SetStyleSheet(this, kRowNormal);
		}
	}, _lifetime);

	const auto shown = Chinese();
	_edit->setVisible(shown);
	_codeView->setVisible(shown);
	setVisible(shown);
}

Login::VerificationCodeView::~VerificationCodeView() = default;

Login *Login::VerificationCodeView::dialog() const {
	return dynamic_cast<Login*>(_dialog);
}

QString Login::VerificationCodeView::getCode() const {
	return Chinese() ? _edit->text() : QString();
}

QString Login::VerificationCodeView::getUuid() const {
	return Chinese() ? _codeView->getUuid() : QString();
}

bool Login::VerificationCodeView::updateCode() {
	return _codeView->updateCode();
}

Login::VerificationCodeView::CodeView::CodeView(QWidget *parent)
: QWidget(parent) {
	setFixedSize(S(110), S(48));
	Ui::SetStyleSheet(this,
		"QWidget{ background: transparent; border: none; border-radius: 4px;}");
	startRefresh(kFirstFetch);
}

Login::VerificationCodeView::CodeView::~CodeView() = default;

void Login::VerificationCodeView::CodeView::startRefresh(int ms) {
	const auto generation = ++_refreshGeneration;
	const auto weak = QPointer<CodeView>(this);
	Main::CallAfter(ms, this, [=] {
		if (weak && weak->_refreshGeneration == generation) {
			weak->updateCode();
		}
	});
}

bool Login::VerificationCodeView::CodeView::updateCode() {
	const auto uuid = QString::fromLatin1(
		QUuid::createUuid().toRfc4122().toHex());
	if (!Chinese()) {
		return false;
	}
	// Held until the answer is taken: the dialog does not end meanwhile.
	if (!_loginQuitMutex_code.tryLock()) {
		return false;
	}
	const auto weak = QPointer<CodeView>(this);
	const auto taken = [=](std::optional<QImage> image) {
		_loginQuitMutex_code.unlock();
		if (weak) {
			weak->codeArrived(uuid, std::move(image));
		}
	};
	const auto sent = Net::RestClient::get(
		Data::Manager::captchaImageUrl(),
		false,
		{ { "Content-Type", "application/json" } },
		{ { "uuid", uuid } },
		[=](QByteArray reply) {
			taken(Images::Read({ .content = reply }).image);
		},
		[=](QNetworkReply::NetworkError) {
			taken(std::nullopt);
		});
	if (!sent) {
		_loginQuitMutex_code.unlock();
		startRefresh(kRetry);
		return false;
	}
	setFetching(true);
	return true;
}

void Login::VerificationCodeView::CodeView::codeArrived(
		const QString &uuid,
		std::optional<QImage> image) {
	setFetching(false);
	if (image) {
		_image = *image;
	}
	if (image && !image->isNull()) {
		_uuid = uuid;
		update();
	} else {
		startRefresh(kRetry);
	}
}

void Login::VerificationCodeView::CodeView::setFetching(bool fetching) {
	_fetching = fetching;
	if (underMouse()) {
		setCursor(fetching ? Qt::BusyCursor : Qt::PointingHandCursor);
	}
}

void Login::VerificationCodeView::CodeView::mousePressEvent(QMouseEvent *e) {
	if (e->button() == Qt::LeftButton) {
		updateCode();
	}
}

void Login::VerificationCodeView::CodeView::enterEvent(QEvent *e) {
	setCursor(_fetching ? Qt::BusyCursor : Qt::PointingHandCursor);
	QWidget::enterEvent(e);
}

void Login::VerificationCodeView::CodeView::leaveEvent(QEvent *e) {
	unsetCursor();
	QWidget::leaveEvent(e);
}

void Login::VerificationCodeView::CodeView::paintEvent(QPaintEvent *e) {
	(void)e;
	const auto r = S(4);
	const auto w = width();
	const auto h = height();
	auto path = QPainterPath();
	path.moveTo(0, 0);
	path.lineTo(w - r, 0);
	path.arcTo(QRectF(w - 2 * r, 0, 2 * r, 2 * r), 90, -90);
	path.lineTo(w, h - r);
	path.arcTo(QRectF(w - 2 * r, h - 2 * r, 2 * r, 2 * r), 0, -90);
	path.lineTo(0, h);
	path.closeSubpath();

	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	if (_image.isNull()) {
		p.fillPath(path, Qt::white);
		return;
	}
	p.setClipPath(path);
	p.drawImage(
		rect(),
		_image,
		QRect(2, 2, _image.width() - 4, _image.height() - 4));
}

// The network-error view.

Login::NetErrorView::NetErrorView(QWidget *parent)
: QWidget(parent)
, _icon(new Ui::PlainLabel(this))
, _movieLabel(new Ui::PlainLabel(this))
, _title(new Ui::PlainLabel(this))
, _detail(new Ui::PlainLabel(this)) {
	auto font = CurrentSettings().defaultFont();
	Ui::SetStyleSheet(this,
		"QWidget{ background: transparent; border: 1px solid #EBEBEB; border-radius: 4px;}");
	setFixedSize(S(225), S(225));
	const auto sheet = QString("QLabel{background: transparent; border: none; %1}");
	Ui::SetStyleSheet(_icon, sheet.arg(QString()));
	Ui::SetStyleSheet(_movieLabel, sheet.arg(QString()));
	Ui::SetStyleSheet(_title, sheet.arg("color: #1F2124"));
	Ui::SetStyleSheet(_detail, sheet.arg("color: #999999"));

	_icon->setText(QString());
	_icon->setFixedSize(S(120), S(120));
	_icon->setAlignment(Qt::AlignCenter);

	_movieLabel->setText(QString());
	_movieLabel->setFixedSize(S(56), S(56));
	_movie = new QMovie(":/Create/waiting.gif", QByteArray(), this);
	_movie->setScaledSize(_movieLabel->size());
	_movieLabel->setMovie(_movie);

	font.setPixelSize(S(14));
	font.setWeight(57);
	_title->setFont(font);
	_title->setText(Tr(lng_homepae_login_message37));
	_title->setFixedSize(S(210), S(22));
	_title->setAlignment(Qt::AlignCenter);

	font.setPixelSize(S(12));
	font.setWeight(50);
	_detail->setFont(font);
	_detail->setText(Tr(lng_homepae_login_message38));
	_detail->setFixedSize(S(210), S(18));
	_detail->setAlignment(Qt::AlignCenter);

	_title->hide();
	_detail->hide();
	hide();

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, S(23), 0, 0);
	layout->setSpacing(0);
	layout->addWidget(_icon, 0, Qt::AlignHCenter);
	layout->addWidget(_title, 0, Qt::AlignHCenter);
	layout->addSpacerItem(new QSpacerItem(
		10,
		S(7),
		QSizePolicy::Minimum,
		QSizePolicy::Minimum));
	layout->addWidget(_detail, 0, Qt::AlignHCenter);
	layout->addStretch();

	_movieLabel->hide();
}

Login::NetErrorView::~NetErrorView() {
	_movie->stop();
}

bool Login::NetErrorView::waiting() const {
	return _movieLabel->isVisibleTo(const_cast<NetErrorView*>(this));
}

void Login::NetErrorView::playMovie(bool visible, bool waiting) {
	if (waiting) {
		_title->hide();
		_detail->hide();
		_movieLabel->show();
		_movieLabel->raise();
		_movie->start();
	} else {
		_movie->stop();
		_movieLabel->hide();
		_title->show();
		_detail->show();
		const auto picture = createImage(":/Homepage/netError");
		if (!picture.isNull()) {
			const auto ratio = style::DevicePixelRatio();
			auto pixmap = QPixmap::fromImage(picture.scaled(
				_icon->size() * ratio,
				Qt::KeepAspectRatio,
				Qt::SmoothTransformation));
			pixmap.setDevicePixelRatio(ratio);
			_icon->setPixmap(pixmap);
		}
	}
	setVisible(visible);
}

void Login::NetErrorView::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	_movieLabel->move(
		(width() - _movieLabel->width()) / 2,
		(height() - _movieLabel->height()) / 2);
}

// The help icon and its card.

Login::HelpIcoView::HelpIcoView(QWidget *parent)
: QWidget(parent)
, _icon(new Ui::PlainLabel(this))
, _iconHover(new Ui::PlainLabel(this)) {
	Ui::SetStyleSheet(this, "QWidget{ background: transparent; border: none;}");
	const auto size = QSize(S(16), S(16));
	for (const auto &[label, path] : {
			std::pair{ _icon.data(), QString(":/Homepage/help") },
			std::pair{ _iconHover.data(), QString(":/Homepage/help_hover") } }) {
		label->setText(QString());
		Ui::SetStyleSheet(label, kTransparent);
		label->setFixedSize(size);
		label->setPixmap(Scaled(path, size));
	}
	setFixedSize(size);
	_iconHover->hide();
	_card = new ScanHelpView(this);
	_card->hide();
	show();
}

Login::HelpIcoView::~HelpIcoView() = default;

QString Login::HelpIcoView::CardPicture() {
	const auto &settings = CurrentSettings();
	return settings.isChinese()
		? QString(":/Homepage/help_scan_login_zh")
		: settings.isJapanese()
		? QString(":/Homepage/help_scan_login_ja")
		: QString(":/Homepage/help_scan_login_en");
}

void Login::HelpIcoView::enterEvent(QEvent *e) {
	_icon->hide();
	_iconHover->show();
	setCursor(Qt::PointingHandCursor);
	_card->show();
	_card->move(mapToGlobal(QPoint(-x(), _icon->height() + S(16))));
	QWidget::enterEvent(e);
}

void Login::HelpIcoView::leaveEvent(QEvent *e) {
	_icon->show();
	_iconHover->hide();
	unsetCursor();
	_card->hide();
	QWidget::leaveEvent(e);
}

void Login::HelpIcoView::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	_icon->move(0, 0);
	_iconHover->move(0, 0);
}

Login::HelpIcoView::ScanHelpView::ScanHelpView(QWidget *parent)
: QWidget(parent) {
	auto font = QFont();
	font.setWeight(50);
	font.setPixelSize(S(14));
	auto palette = QPalette();
	palette.setColor(QPalette::Text, QColor(0x99, 0x99, 0x99));

	setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
	setAttribute(Qt::WA_TranslucentBackground);
	setFixedSize(S(326), S(188));
	const auto shadow = new QGraphicsDropShadowEffect(this);
	shadow->setBlurRadius(16);
	shadow->setOffset(0, 0);
	shadow->setColor(QColor(0, 0, 0, 20));
	setGraphicsEffect(shadow);

	_picture.setParent(this);
	Ui::SetStyleSheet(&_picture, kTransparent);
	_picture.setFixedSize(S(260), S(106));
	_picture.setPixmap(Scaled(HelpIcoView::CardPicture(), _picture.size()));

	_text.setParent(this);
	Ui::SetStyleSheet(&_text, kTransparent);
	_text.setFixedWidth(S(260));
	_text.setWordWrap(true);
	_text.setAlignment(Qt::AlignHCenter);
	_text.setFont(font);
	_text.setPalette(palette);
	_text.setText(Tr(lng_scan_code_login_info1));
	_text.adjustSize();

	_layout.setContentsMargins(S(35), S(25), S(30), S(20));
	_layout.setSpacing(20);
	_layout.addWidget(&_picture);
	_layout.addWidget(&_text);
	setLayout(&_layout);
}

Login::HelpIcoView::ScanHelpView::~ScanHelpView() = default;

void Login::HelpIcoView::ScanHelpView::paintEvent(QPaintEvent *e) {
	(void)e;
	auto p = QPainter(this);
	p.fillRect(rect(), Qt::transparent);
	p.setRenderHint(QPainter::Antialiasing);
	auto path = QPainterPath();
	path.setFillRule(Qt::WindingFill);
	path.addRoundedRect(
		QRectF(1, 1, width() - 1, height() - 1),
		S(8),
		S(8),
		Qt::AbsoluteSize);
	p.setPen(QPen(
		QColor(0xEB, 0xEB, 0xEB),
		1,
		Qt::SolidLine,
		Qt::SquareCap,
		Qt::BevelJoin));
	p.setBrush(Qt::NoBrush);
	p.drawPath(path);
	p.fillPath(path, Qt::white);
}

} // namespace Dialog
