/*
 * Shows the user agreement and privacy policy in two dialogs and carries out the user's answer.
 * UsagePolicy is a card with two layouts chosen by its kind: 0 asks for consent, other values ask
 * to confirm a withdrawal. Its buttons store a state through setState() and then close the card,
 * start the guide, quit, or revoke the consent on the back end. The link buttons run
 * AgreementView, which fetches one text in its constructor. The free helpers prefer a callback
 * from Guide::CurrentEnvironment() and otherwise use the main window, the login object or the
 * application.
 */
#include "dialogs/guide/usage_policy.h"

#include "Data/data_util.h"
#include "core/core_settings.h"
#include "dialogs/device_access.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/guide/guide_environment.h"
#include "lang/lang_instance.h"
#include "base/logs.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "network/data_login.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"
#include "ui/style/style_core_font.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>
#include <QtGui/QTextDocument>

#include <algorithm>

namespace Dialog {
namespace {

constexpr auto kToastTime = 3000;
constexpr auto kRefreshDelay = 100;
constexpr auto kHideDelay = 1500;
// Both values go to the back end as "agreementType", so they have to match its numbering.
constexpr auto kUserAgreement = 4;
constexpr auto kPrivacyPolicy = 5;
constexpr auto kRoomMargin = 16;
// The body height leastHeight() counts with, before scaling.
constexpr auto kLeastBody = 48;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

// May return null when neither window exists, so callers check the result before showing a toast.
[[nodiscard]] QWidget *ToastHost() {
	if (const auto main = Guide::CurrentMainWidget()) {
		return main;
	}
	return Window::DialogWindow();
}

void ShowToast(const QString &text, Ui::Toast::IconType icon) {
	if (const auto host = ToastHost()) {
		Ui::Toast::showToast(host, text, icon, kToastTime);
	}
}

void StartHomePageGuide() {
	if (const auto &start = Guide::CurrentEnvironment().startHomePageGuide) {
		start();
	} else if (const auto main = Guide::CurrentMainWidget()) {
		if (const auto home = main->homepage()) {
			home->startGuide();
		}
	}
}

void QuitNow() {
	if (const auto &quit = Guide::CurrentEnvironment().quitNow) {
		quit();
	} else {
		QCoreApplication::quit();
	}
}

// The two steps choose between callback and fallback separately, so an environment can replace one
// and leave the other. Local data is cleared before the tabs are closed.
void AfterWithdrawal() {
	const auto &environment = Guide::CurrentEnvironment();
	if (environment.clearLocalUserData) {
		environment.clearLocalUserData();
	} else if (const auto login = Data::Login::instance()) {
		login->clearLocalUserData();
	}
	if (environment.closeLabelsUnsaved) {
		environment.closeLabelsUnsaved();
	} else if (const auto main = Guide::CurrentMainWidget()) {
		main->closeTabWithNotSave();
	}
}

void RefreshHomePage() {
	if (const auto &refresh = Guide::CurrentEnvironment().refreshHomePage) {
		refresh();
	} else if (const auto main = Guide::CurrentMainWidget()) {
		if (const auto home = main->homepage()) {
			home->reloadData();
		}
	}
}

// QString::arg() prints a warning when the text has no place marker, so a text without one is
// returned as it came.
[[nodiscard]] QString FillFontFamily(QString text, const QFont &font) {
	// Only the texts that use the family hold the marker.
	return text.contains(QLatin1String("%1"))
		? text.arg(font.family())
		: text;
}

} // namespace

// The buttons of both kinds are created whatever the kind, and the end of the constructor hides
// those that don't belong. They are children of the form, so Qt deletes them with it and the raw
// pointers need no cleanup.
UsagePolicy::UsagePolicy(int kind, QWidget *parent)
: Content(parent)
, _kind(kind)
, _font(CurrentSettings().defaultFont())
, _title(new Ui::PlainLabel(this))
, _body(new PageBrowser(this))
, _userAgreement(new Ui::PushButton(
	Text(lng_AgreementView_title),
	this,
	st::defaultAboutApp.linkButton))
, _privacyPolicy(new Ui::PushButton(
	Text(lng_AgreementView_title2),
	this,
	st::defaultAboutApp.linkButton))
, _agree(new Ui::PushButton(
	Text(lng_msg_1_9_0_18),
	this,
	st::usagePolicy.agreeButton))
, _declineExit(new Ui::PushButton(
	Text(lng_msg_1_9_0_20),
	this,
	st::usagePolicy.secondaryButton))
, _declineBrowse(new Ui::PushButton(
	Text(lng_msg_1_9_0_19),
	this,
	st::usagePolicy.secondaryButton))
, _confirmWithdrawal(new Ui::PushButton(
	Text(lng_msg_1_9_0_24),
	this,
	st::usagePolicy.confirmButton))
, _keepConsent(new Ui::PushButton(
	Text(lng_msg_1_9_0_25),
	this,
	st::usagePolicy.narrowButton)) {
	// Size and weight are set before the title takes its copy of the font. The same _font later
	// goes to AgreementView, which sets its own sizes.
	_font.setPixelSize(style::ConvertScale(20));
	_font.setWeight(57);

	_title->setFont(_font);
	_title->setMaximumHeight(style::ConvertScale(50));
	_title->setFixedWidth(style::ConvertScale(500));
	_title->setWordWrap(true);
	_title->setAlignment(Qt::AlignCenter);
	_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);

	Ui::SetStyleSheet(_body,
		"QTextBrowser{background: #FFFFFF; border: none;border-radius: 0px;}");
	_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	// A bar only for a text longer than the body, which is cut otherwise.
	_body->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	_body->setLineWrapMode(QTextEdit::WidgetWidth);
	_body->setContentsMargins(0, 0, 0, 0);
	// With both settings off, a click on a link neither replaces the shown text nor opens the
	// system browser.
	_body->setOpenExternalLinks(false);
	_body->setOpenLinks(false);
	// The body keeps the default size of the text, at the interface scale.
	_body->setFont(style::AtInterfaceScale(_body->font()));

	const auto consent = (_kind == 0);
	_title->setText(Text(consent ? lng_msg_1_9_0_23 : lng_msg_1_9_0_21));
	// Two lines of a long title are not cut at the bottom.
	_title->setMaximumHeight(std::max(
		style::ConvertScale(50),
		_title->heightForWidth(_title->width())));
	// Must follow the text, font and width: leastHeight() and resizeEvent() both build on the
	// title's resulting height.
	_title->adjustSize();
	_body->setText(FillFontFamily(
		Text(consent ? lng_msg_1_9_0_17 : lng_msg_1_9_0_15),
		_font));
	_userAgreement->setVisible(consent);
	_privacyPolicy->setVisible(consent);
	_agree->setVisible(consent);
	_declineExit->setVisible(consent);
	_declineBrowse->setVisible(consent);
	_confirmWithdrawal->setVisible(!consent);
	_keepConsent->setVisible(!consent);
}

// Buttons hidden for the current kind are returned too; a value outside the enum gives null.
Ui::PushButton *UsagePolicy::button(Button which) const {
	switch (which) {
	case Button::UserAgreement: return _userAgreement;
	case Button::PrivacyPolicy: return _privacyPolicy;
	case Button::Agree: return _agree;
	case Button::DeclineExit: return _declineExit;
	case Button::DeclineBrowse: return _declineBrowse;
	case Button::ConfirmWithdrawal: return _confirmWithdrawal;
	case Button::KeepConsent: return _keepConsent;
	}
	return nullptr;
}

// The values passed in here are 0 after agreeing, 1 for browsing without consent or after a
// withdrawal, and -2 before quitting. Settings are written on each call, so callers change other
// settings first if these should go out in the same write.
void UsagePolicy::setState(int state) {
	CurrentSettings().setUsagePolicyState(state);
	Core::WriteSettings();
}

void UsagePolicy::prepare() {
	setSize(st::usagePolicy.size);

	_userAgreement->assignClickCallback([=, this] {
		openAgreement(kUserAgreement);
	});
	_privacyPolicy->assignClickCallback([=, this] {
		openAgreement(kPrivacyPolicy);
	});
	_keepConsent->assignClickCallback([] {
		hideDialog();
	});
	// The returned value is dropped, since withdraw() reports the outcome with a toast.
	_confirmWithdrawal->assignClickCallback([=, this] {
		withdraw();
	});
	// These handlers capture nothing, so the steps after hideDialog() do not depend on the form
	// still existing.
	_agree->assignClickCallback([] {
		setState(0);
		hideDialog();
		StartHomePageGuide();
	});
	// The state is stored before QuitNow(), as nothing after the quit could be relied on to store
	// it.
	_declineExit->assignClickCallback([] {
		setState(-2);
		hideDialog();
		QuitNow();
	});
	_declineBrowse->assignClickCallback([] {
		setState(1);
		hideDialog();
	});
}

// Without a token the withdrawal is purely local and finishes at once with true. With one, a
// request is sent and the state changes only when the answer is 200; the returned value is then
// the one post() gives.
bool UsagePolicy::withdraw() {
	const auto login = Data::Login::instance();
	const auto token = login ? login->token() : QString();
	// The box may close while the back end answers.
	const auto alive = QPointer<UsagePolicy>(this);
	// Touches the form only through the guarded pointer, so it can run after the form is gone.
	const auto withdrawn = [=] {
		ShowToast(Text(lng_savetemplate_login_message12), Ui::Toast::Success);
		AfterWithdrawal();
		// With the form gone there is no object to tie the delayed calls to, so the home page is
		// refreshed at once.
		if (!alive) {
			RefreshHomePage();
			return;
		}
		CallAfter(kRefreshDelay, alive.data(), [] {
			RefreshHomePage();
		});
		CallAfter(kHideDelay, alive.data(), [=] {
			// Checked again because the form can be closed during the delay.
			if (alive) {
				alive->closeDialog();
			}
		});
	};
	if (token.isEmpty()) {
		setState(1);
		withdrawn();
		return true;
	}
	const auto answered = [=](int code) {
		// Only 200 counts as success. A network error passes -1 and ends here as well.
		if (code != 200) {
			// Nothing changed: the consent and the login stay.
			ShowToast(Text(lng_homepae_login_fail), Ui::Toast::Fail);
			return;
		}
		// The instance is asked for again, because the answer comes later and the pointer taken at
		// the start of withdraw() may be out of date.
		if (const auto login = Data::Login::instance()) {
			login->setToken(QString());
		}
		// The stored token goes too, or the next start logs in again.
		CurrentSettings().setToken(QString());
		// Runs after the token is emptied, so the write inside setState() comes after both
		// changes.
		setState(1);
		if (const auto login = Data::Login::instance()) {
			login->fireLoginRes(7);
		}
		withdrawn();
	};
	// The answer comes as an event: nothing waits for it.
	return Net::RestClient::post(
		Data::Manager::revokePrivacyUrl(),
		QByteArray(),
		false,
		{
			{ "Content-Type", "application/json" },
			{ "Authorization", token },
		},
		[=](QByteArray body) { answered(Data::parse(body, nullptr)); },
		[=](QNetworkReply::NetworkError) { answered(-1); });
}

bool UsagePolicy::fitsScreen() const {
	return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// The consent sum ends in "- 2" because resizeEvent() measures from the last pixel row of the
// title and of the links (y + height - 1), which moves the parts below each of them up by one.
int UsagePolicy::leastHeight() const {
	const auto scale = [](int value) { return style::ConvertScale(value); };
	// Reverses the body formula in resizeEvent(): at scale 1 a title of 50 gives 50 + 137 + 48 =
	// 235, and 235 - 137 - 50 leaves a body of 48.
	if (_kind != 0) {
		return _title->height() + scale(137) + scale(kLeastBody);
	}
	// The parts above and below the body as resizeEvent() places them.
	return scale(24) + _title->height() + scale(16)
		+ _userAgreement->height() + scale(16)
		+ scale(kLeastBody)
		+ scale(32) + _agree->height() + scale(16)
		+ _declineExit->height() + scale(32)
		- 2;
}

// The height is measured on the parent's parent. Without one, or when fitsScreen() says no, the
// current size stays.
void UsagePolicy::parentResized() {
	const auto layer = parentWidget();
	const auto stack = layer ? layer->parentWidget() : nullptr;
	if (!stack || !fitsScreen()) {
		return;
	}
	const auto design = st::usagePolicy.size;
	// No title or button row on the card: the body is the whole card.
	const auto room = stack->height() - 2 * style::ConvertScale(kRoomMargin);
	// std::clamp() needs its lower bound not above the upper one, and a tall title or large
	// buttons could push leastHeight() past the design height.
	const auto least = std::min(leastHeight(), design.height());
	// At scale 1 a stack 500 high leaves a room of 468, which is used if it lies between the two
	// bounds. A lower window still gets the least height.
	const auto fitted = std::clamp(room, least, design.height());
	setSize(design.width(), fitted);
}

// The result of the view is not used: agreeing there only closes it, and consent is stored by the
// _agree button alone. The call returns once the view is closed.
void UsagePolicy::openAgreement(int kind) {
	RunAgreementView(kind, _font, Window::DialogWindow());
}

void UsagePolicy::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	p.setBrush(Qt::white);
	// The inset of one pixel keeps the smoothed edge inside the widget. The radius of 24 is not
	// scaled.
	p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 24, 24);
}

// Places the children by hand, as the form has no layout. Fixed parts are set from the top and the
// bottom edge, and the body takes the height between them, never below zero.
void UsagePolicy::resizeEvent(QResizeEvent *e) {
	const auto w = width();
	const auto h = height();
	const auto stWidth = st::usagePolicy.size.width();
	DEBUG_LOG(("UsagePolicy::resizeEvent: %1x%2 -> %3x%4"
		).arg(e->oldSize().width()
		).arg(e->oldSize().height()
		).arg(w
		).arg(h));
	const auto scale = [](int value) { return style::ConvertScale(value); };
	_title->move((w - _title->width()) / 2, scale(24));
	const auto titleBottom = _title->y() + _title->height() - 1;
	if (_kind != 0) {
		// At scale 1, with h 400 and a title of 50, the body is 213 high, starts at 93 and ends at
		// 306, leaving 94 for the buttons and their margins.
		_body->setFixedSize(
			stWidth - scale(40),
			std::max(0, h - scale(137) - _title->height()));
		_body->move((w - _body->width()) / 2, _title->height() + scale(43));
		const auto both = _confirmWithdrawal->width() + _keepConsent->width();
		// Centres the two buttons as one group: with w 600 and widths 200 and 100, left is 142 and
		// the second button starts at 358.
		const auto left = (w - both - scale(16)) / 2;
		_confirmWithdrawal->move(
			left,
			h - scale(32) - _confirmWithdrawal->height());
		_keepConsent->move(
			left + _confirmWithdrawal->width() + scale(16),
			h - scale(32) - _keepConsent->height());
	} else {
		const auto links = _userAgreement->width() + _privacyPolicy->width();
		const auto linksLeft = (w - links - scale(30)) / 2;
		_userAgreement->move(linksLeft, titleBottom + scale(16));
		_privacyPolicy->move(
			linksLeft + _userAgreement->width() + scale(30),
			titleBottom + scale(16));
		const auto declines = _declineExit->width() + _declineBrowse->width();
		const auto declineLeft = (w - declines - scale(30)) / 2;
		_declineExit->move(
			declineLeft,
			h - scale(32) - _declineExit->height());
		_declineBrowse->move(
			declineLeft + _declineExit->width() + scale(30),
			h - scale(32) - _declineBrowse->height());
		// Reads the position of _declineExit, so it has to come after that move; the body height
		// below depends on this one in turn.
		_agree->move(
			(w - _agree->width()) / 2,
			_declineExit->y() - scale(16) - _agree->height());
		const auto linksBottom = _userAgreement->y()
			+ _userAgreement->height() - 1;
		// With linksBottom 108 and _agree at 400, at scale 1, the body is 260 high from 124 to
		// 384, so 16 stays free on both sides.
		_body->setFixedSize(
			stWidth - scale(40),
			std::max(0, _agree->y() - scale(32) - linksBottom));
		_body->move((w - _body->width()) / 2, linksBottom + scale(16));
	}
	Content::resizeEvent(e);
}

// The type alone decides the answer; the name is never looked at.
QVariant PageBrowser::loadResource(int type, const QUrl &name) {
	Q_UNUSED(name);
	// A null answer would let the document read files and data: itself.
	if (type == QTextDocument::ImageResource) {
		auto empty = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
		// A new QImage has uninitialised pixels, so it must be filled before use.
		empty.fill(Qt::transparent);
		return empty;
	}
	return QString(QLatin1String(""));
}

// Fetches the text while being built, so the view is complete, or shows its failure message,
// before it first appears.
AgreementView::AgreementView(int kind, QFont font, QWidget *parent)
: QDialog(parent)
, _font(font)
, _title(new Ui::PlainLabel(this))
, _browser(new PageBrowser(this))
, _agree(new QPushButton(this))
, _close(new Ui::IconButtonOld(this, st::defaultAboutApp.closeButton)) {
	setFixedSize(style::ConvertScale(820), style::ConvertScale(640));

	// A kind other than kPrivacyPolicy gets the user agreement title.
	_title->setText(Text(
		(kind == kPrivacyPolicy) ? lng_AgreementView_title2 : lng_AgreementView_title));
	_title->setFixedHeight(25);
	_title->setAlignment(Qt::AlignCenter);
	Ui::SetStyleSheet(_title, "QLabel{background: transparent; border: none;}");
	auto titleFont = _font;
	titleFont.setPixelSize(18);
	titleFont.setWeight(57);
	_title->setFont(titleFont);

	_browser->setFixedSize(style::ConvertScale(780), style::ConvertScale(490));
	Ui::SetStyleSheet(_browser,
		"QTextBrowser{background: #F7F7F7; border: none;border-radius: 12px;}");
	_browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_browser->setLineWrapMode(QTextEdit::WidgetWidth);
	_browser->document()->setDocumentMargin(12);
	_browser->setOpenExternalLinks(false);
	_browser->setOpenLinks(false);

	// "&" is shown, never taken as a shortcut mark.
	_agree->setText(Text(lng_AgreementView_btn).replace('&', "&&"));
	_agree->setCursor(Qt::PointingHandCursor);
	auto buttonFont = _font;
	buttonFont.setPixelSize(style::ConvertScale(14));
	buttonFont.setWeight(57);
	_agree->setFont(buttonFont);
	// Measured without the doubled "&", since the button paints "&&" as a single character.
	const auto textWidth = QFontMetrics(buttonFont).horizontalAdvance(
		Text(lng_AgreementView_btn));
	// A wider text gets 20 pixels on top: at scale 1 a text of 150 makes a button of 170, while
	// one of 125 keeps 130.
	const auto buttonWidth = style::ConvertScale(130);
	_agree->setFixedSize(
		(textWidth > buttonWidth) ? (textWidth + 20) : buttonWidth,
		style::ConvertScale(40));
	Ui::SetStyleSheet(_agree, QString(
		"QPushButton{color: #FFFFFF; background: %1; border: none;"
		" border-radius: 4px; text-align: center;}"
		"QPushButton:hover{background: %2;}"
		"QPushButton:pressed{background: #1FABA5;}"
		"QPushButton:disabled{background: %3;}"
	).arg(st::themeColor->c.name()
	).arg(st::themeColorHover->c.name()
	).arg(st::themeColorDisabled->c.name()));
	_agree->setIconSize(QSize(16, 16));

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(
		style::ConvertScale(20),
		style::ConvertScale(20),
		style::ConvertScale(20),
		style::ConvertScale(20));
	layout->setSpacing(0);
	layout->addWidget(_title, 0, Qt::AlignHCenter);
	layout->addSpacing(style::ConvertScale(20));
	layout->addWidget(_browser, 0, Qt::AlignHCenter);
	// At scale 1 the height of 640 less margins, title, gap, browser and button leaves 25 here,
	// which pushes the button to the bottom.
	layout->addStretch();
	layout->addWidget(_agree, 0, Qt::AlignRight);

	// An empty text covers each kind of failure. The button is then disabled, so a text that did
	// not arrive can't be agreed to with it.
	const auto text = getAgreementMsg(kind);
	if (!text.isEmpty()) {
		_browser->setText(text);
	} else {
		_agree->setEnabled(false);
		// The toast goes under this view, so the view says it too.
		_browser->setAlignment(Qt::AlignCenter);
		_browser->setPlainText(Text(lng_homepae_login_fail));
		// Alignment belongs to the paragraph, and setPlainText() has just replaced the contents,
		// so it is set again.
		_browser->setAlignment(Qt::AlignCenter);
		if (const auto host = ToastHost()) {
			Ui::Toast::showToast(
				host,
				Text(lng_homepae_login_fail),
				Ui::Toast::Fail,
				kToastTime);
		}
	}
	// Only the bar goes away; a long text still scrolls with the wheel and the keys.
	_browser->verticalScrollBar()->hide();
	_browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

	connect(_agree, &QPushButton::clicked, this, &QDialog::accept);
	_close->assignClickCallback([=, this] { reject(); });

	Ui::SetStyleSheet(this,
		"QWidget { background: #FFFFFF; border: 1px  solid #E6EBE9;"
		" border-radius: 12px; }");
	setAttribute(Qt::WA_DeleteOnClose);
	// Without Qt::Window or Qt::Dialog among the flags, a view with a parent becomes a child
	// widget inside it, which fits the parent coordinates RunAgreementView() moves it by.
	setWindowFlags(Qt::FramelessWindowHint);
	setWindowModality(Qt::ApplicationModal);
}

// The callbacks write to a local by reference, so this relies on get() running them before it
// returns. A network error, data that is no object, or a "content" that is missing or no string
// leaves the result empty.
QString AgreementView::getAgreementMsg(int kind) {
	auto result = QString();
	Net::RestClient::get(
		Data::Manager::excelAgreementUrl(),
		true,
		{ { "Content-Type", "application/json" } },
		{
			{ "languageType", QString::number(int(CurrentSettings().language())) },
			{ "agreementType", QString::number(kind) },
		},
		[&](QByteArray body) {
			Data::DataUtil::instance()->parseJson(body, [&](
					const nlohmann::json &data) {
				if (!data.is_object()) {
					return;
				}
				const auto content = data.find("content");
				// get<std::string>() throws on a value of another type, hence the check first.
				if (content != data.end() && content->is_string()) {
					result = QString::fromStdString(
						content->get<std::string>());
				}
			});
		},
		[&](QNetworkReply::NetworkError) {
			// The result stays empty on this path, so the constructor shows its own failure toast
			// as well.
			if (const auto host = ToastHost()) {
				Ui::Toast::showToast(
					host,
					Text(lng_soft_update_tip2),
					Ui::Toast::Warning,
					kToastTime);
			}
		});
	return result;
}

// The close button is outside the layout and is kept at the top right corner here.
void AgreementView::resizeEvent(QResizeEvent *e) {
	QDialog::resizeEvent(e);
	_close->move(
		width() - style::ConvertScale(25) - _close->width(),
		style::ConvertScale(25));
}

void RunAgreementView(int kind, const QFont &font, QWidget *parent) {
	const auto view = new AgreementView(kind, font, parent);
	view->show();
	view->adjustSize();
	if (parent) {
		// A parent 1000 wide and a view of 820 give x = 90. Without a parent the position is left
		// as it is.
		view->move(
			(parent->width() - view->width()) / 2,
			(parent->height() - view->height()) / 2);
	}
	// WA_DeleteOnClose makes exec() delete the view before returning, so the pointer must not be
	// used afterwards.
	view->exec();
}

} // namespace Dialog
