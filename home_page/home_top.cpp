/*
 * Builds the top row and the new-label cards of the home page's right column, and its whole left
 * column. The top row shows either the log-in button or the avatar with its menu, by the shared
 * log-in data, and passes searches on to the right view. The left column turns a click into a
 * section, a left index and two switches for that same view. Neither reaches it before
 * setRightView and setHomePage have been called. Dialogs and web pages are opened through
 * installed services or the main widget, and heights that depend on texts or window size are
 * worked out again on resize.
 */
#include "home_page/home_page.h"

#include "base/logs.h"
#include "core/core_settings.h"
#include "dialogs/create_cable.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/window_layers.h"
#include "ui/plain_text.h"
#include "ui/widgets/plain_label.h"
#include "window/dialog_host.h"
#include "dialogs/round_image_button.h"
#include "Graphics/widgets/label_action.h"
#include "editor_bars/device_state.h"
#include "home_page/home_services.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "network/data_font.h"
#include "network/net_rest_client.h"
#include "styles/style_Dialog.h"
#include "styles/style_Graphics.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/flow_layout.h"
#include "widgets_extra/search_line_edit.h"
#include "ui/window_shape.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace Graphics {
namespace {

// The search field's width where there is room, the least it takes in a
// narrow window, and the least gap to what stands right of it.
constexpr auto kSearchWidth = 400;
constexpr auto kSearchMinWidth = 240;
constexpr auto kSearchGap = 16;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QFont AppFont(int pixelSize, int weight) {
	auto result = Dialog::CurrentSettings().defaultFont();
	result.setPixelSize(pixelSize);
	result.setWeight(weight);
	return result;
}

void ShowLogin() {
	ShowHomeLogin();
}

// The new-label cards' design sizes at 100 %.
constexpr auto kCardSize = QSize(306, 118);
constexpr auto kCardPicture = QSize(160, 118);
constexpr auto kCardIcon = QSize(30, 30);

// The resource file of a picture named without its extension, in the
// variant for the screen, or the plain one where there is no variant.
[[nodiscard]] QString PictureFile(const QString &name) {
	const auto variant = Ui::imageName(name);
	return QFileInfo::exists(variant) ? variant : (name + ".png");
}

// A picture of the design in the variant for the screen, whose logical
// size is its design size at the interface scale.
[[nodiscard]] QImage DesignPicture(const QString &name, QSize design) {
	auto result = QImage(PictureFile(name));
	// A picture that failed to load is returned null, and the callers test for that before
	// drawing. Otherwise the ratio is pixels per logical pixel: a file 320 wide for a design width
	// of 160 gets 2 at 100 %, and about 1.33 at 150 %, where it covers 240.
	if (!result.isNull() && design.width() > 0) {
		result.setDevicePixelRatio(
			result.width() / double(Scaled(design.width())));
	}
	return result;
}

// Where a picture's drawing starts from its left edge, in logical pixels:
// the first column with a pixel not all but transparent.
[[nodiscard]] int InkLeft(const QImage &image) {
	// Scans column by column from the left and stops at the first pixel with an alpha above 16 of
	// 255. With a ratio of 2 a first drawn column 50 gives 25. A picture with no such pixel gives
	// its whole width, and a null one 0.
	if (image.isNull()) {
		return 0;
	}
	const auto argb = image.convertToFormat(QImage::Format_ARGB32);
	for (auto x = 0; x != argb.width(); ++x) {
		for (auto y = 0; y != argb.height(); ++y) {
			if (qAlpha(argb.pixel(x, y)) > 16) {
				return int(x / argb.devicePixelRatio());
			}
		}
	}
	return int(argb.width() / argb.devicePixelRatio());
}

// The navigation's icon sits 13 from the left edge, the text after it.
void PlaceIconAtLeft(Ui::IconButton *button, const style::IconButton &st) {
	// The icon is centred by the style's height, so the button has to be fixed to that height, as
	// the left column does before it calls this.
	const auto image = st.image.empty() ? QSize() : st.image.size();
	button->setIconPosition(QPoint(
		Scaled(13),
		(st.height - image.height()) / 2));
}

class LoginButton final : public QWidget {
public:
	explicit LoginButton(QWidget *parent) : QWidget(parent) {
		// A plain QWidget subclass does not paint the background and border of its style sheet
		// without this attribute.
		setAttribute(Qt::WA_StyledBackground);
		setFixedHeight(st::homePage.loginHeight);
		const auto layout = new QHBoxLayout(this);
		layout->setContentsMargins(st::homePage.loginMargins);
		layout->setSpacing(0);
		// The widget's own sheet selects QWidget and so reaches its children; without a sheet of
		// their own the icon, text and arrow would each get the border too.
		const auto transparent = QString(
			"QLabel{background: transparent; border: 0px;}");
		const auto icon = new Ui::PlainLabel(this);
		icon->setFixedSize(Scaled(30), Scaled(30));
		icon->setPixmap(QPixmap(":/Homepage/login30.png").scaled(
			icon->size(),
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation));
		Ui::SetStyleSheet(icon, transparent);
		const auto text = new Ui::PlainLabel(Text(lng_tabbar_login_info), this);
		text->setFont(AppFont(Scaled(14), 50));
		Ui::SetStyleSheet(text,
			"QLabel{background: transparent; border: 0px; color: #53565A;}");
		const auto arrow = new Ui::PlainLabel(this);
		arrow->setFixedSize(Scaled(16), Scaled(16));
		arrow->setPixmap(QPixmap(":/Homepage/leftArrow.png").scaled(
			arrow->size(),
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation));
		Ui::SetStyleSheet(arrow, transparent);
		layout->addWidget(icon, 0, Qt::AlignVCenter);
		layout->addSpacing(Scaled(8));
		layout->addWidget(text, 0, Qt::AlignVCenter);
		layout->addWidget(arrow, 0, Qt::AlignVCenter);
		layout->addStretch();
		Ui::SetStyleSheet(this, _normal);
	}

protected:
	void mousePressEvent(QMouseEvent *e) override {
		if (e->button() == Qt::LeftButton) {
			ShowLogin();
		}
	}
	void enterEvent(QEvent *e) override {
		Q_UNUSED(e);
		setCursor(Qt::PointingHandCursor);
		Ui::SetStyleSheet(this, _hover);
	}
	void leaveEvent(QEvent *e) override {
		Q_UNUSED(e);
		unsetCursor();
		Ui::SetStyleSheet(this, _normal);
	}

private:
	const QString _normal = "QWidget{background: #FFFFFF; "
		"border: 1px solid #E6EBE9; border-radius: 4px;}";
	const QString _hover = "QWidget{background: #f3faf8; "
		"border: 1px solid #E6EBE9; border-radius: 4px;}";

};

} // namespace

using RightView = HomePage::RightView;
using TopView = RightView::topRightView;

// The right view is not known yet while this runs, so the handlers below test for it at each call.
// The log-in button and the avatar share the right end of the row, and the code at the end shows
// one of them.
TopView::topRightView(QWidget *parent)
: QWidget(parent)
, _avatarButton(new RoundImageButton(
	":/Homepage/login.png",
	QSize(st::homePage.avatarButton.width, st::homePage.avatarButton.height),
	this))
, _searchEdit(new Ui::SearchLineEdit(this, st::LabelList.searchEdit, 0, true))
, _menuParent(parent) {
	setFixedHeight(st::homePage.topHeight);
	Ui::SetStyleSheet(this, "QWidget{background: #FFFFFF; border: 0px;}");
	_loginView = new LoginButton(this);

	// 400 wide where the row has room; in a narrow window the field gives
	// way to the log-in button or the avatar, down to its least width.
	_searchEdit->setFixedHeight(Scaled(40));
	_searchEdit->setMinimumWidth(Scaled(kSearchMinWidth));
	_searchEdit->setMaximumWidth(Scaled(kSearchWidth));
	_searchEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	_avatarButton->show();
	_avatarButton->setCursor(Qt::PointingHandCursor);

	_layout = new QHBoxLayout(this);
	_layout->setContentsMargins(0, 0, 0, Scaled(18));
	_layout->setSpacing(0);
	// This is the only item with a stretch factor, so the field takes spare width first, up to its
	// maximum; what is left goes to the stretch behind it.
	_layout->addWidget(_searchEdit.data(), 1, Qt::AlignVCenter);
	_layout->addStretch();
	_layout->addSpacing(Scaled(kSearchGap));
	_layout->addWidget(
		_avatarButton.data(),
		0,
		Qt::AlignRight | Qt::AlignVCenter);
	_layout->addWidget(_loginView, 0, Qt::AlignRight | Qt::AlignVCenter);

	QObject::connect(_avatarButton.data(), &QPushButton::clicked, this, [=, this] {
		openUserMenu();
	});
	_avatarButton->hoverChanges() | rpl::start_with_next([=, this](bool over) {
		if (over) {
			openUserMenu();
		}
	}, _lifetime);

	_searchEdit->setPlaceholderText(Text(lng_homepae_login_message27));
	_searchEdit->searchEvent() | rpl::start_with_next([=, this](QString text) {
		if (_rightView) {
			_rightView->searchTemplate(text);
		}
		AddHomeUsageEvent("industry_template_search", text);
	}, _lifetime);

	_loginView->hide();
	_avatarButton->hide();

	const auto token = Dialog::CurrentSettings().token();
	if (token.isEmpty()) {
		_loginView->show();
	} else {
		// The stored log-in has to be restored first: setUserState decides by the token of the
		// current log-in, not by the one in the settings tested above.
		Data::Login::instance()->restoreStoredLogin();
		setUserState();
	}
}

TopView::~topRightView() = default;

void TopView::setRightView(RightView *view) {
	_rightView = view;
}

// Makes a local file path out of the address of a picture. Only the last part of the path counts,
// so a query is dropped. Characters other than letters, digits, dot, hyphen and underscore become
// underscores: a b.png turns into a_b.png, and .x into _.x. An address without a file name gives
// an empty path, for which setUserState shows the default picture.
QString TopView::AvatarPath(const QString &folder, const QString &url) {
	const auto name = QFileInfo(QUrl(url).path()).fileName();
	if (name.isEmpty() || name == "." || name == "..") {
		return QString();
	}
	auto safe = QString();
	for (const auto ch : name) {
		safe += (ch.isLetterOrNumber() || ch == '.' || ch == '-' || ch == '_')
			? ch
			: QChar('_');
	}
	if (safe.startsWith('.')) {
		safe.prepend('_');
	}
	return QDir(folder).filePath(safe);
}

// Refuses an empty path and a body of 32 bytes or less. QSaveFile writes to a temporary file and
// puts it in place only on commit, so after a failed write setUserState finds no half-written
// picture under this path, and an earlier file stays as it was.
bool TopView::WriteAvatar(const QString &path, const QByteArray &body) {
	if (path.isEmpty() || body.size() <= 32) {
		return false;
	}
	QDir().mkpath(QFileInfo(path).absolutePath());
	auto file = QSaveFile(path);
	if (!file.open(QIODevice::WriteOnly)
		|| file.write(body) != body.size()) {
		file.cancelWriting();
		return false;
	}
	return file.commit();
}

// Shows the avatar or the log-in button by the current token, then finds a picture in this order:
// the default one without a usable file name, the file from an earlier download, the default one
// for an address that may not be fetched, and last a download. The file name is the cache key, so
// a known name causes no request.
void TopView::setUserState() {
	const auto login = Data::Login::instance();
	const auto user = login->userInfo();
	// A logged-in user without a usable picture gets the default one, so
	// that the user menu and its Log Out stay within reach.
	const auto loggedIn = !Data::CurrentLogin().token().isEmpty();
	_loginView->setVisible(!loggedIn);
	_avatarButton->setVisible(loggedIn);
	const auto path = user.avatar.isEmpty()
		? QString()
		: AvatarPath(Dialog::CurrentSettings().userFolder(), user.avatar);
	if (path.isEmpty()) {
		_avatarButton->setImage(QStringLiteral(":/Homepage/login.png"));
	} else if (QFileInfo::exists(path)) {
		login->setLocalAvatar(path);
		_avatarButton->setImage(path);
	} else if (!Data::Font::IsFetchableUrl(user.avatar)) {
		// Only over https (plain http to a loopback back end).
		_avatarButton->setImage(QStringLiteral(":/Homepage/login.png"));
	} else {
		// The request may outlive this widget, hence the guarded pointer. When it fails, or the
		// body is refused, the button keeps the picture it has.
		const auto weak = QPointer<topRightView>(this);
		Net::RestClient::get(
			user.avatar,
			false,
			{},
			{},
			[=](QByteArray body) {
				if (!weak || !WriteAvatar(path, body)) {
					return;
				}
				Data::Login::instance()->setLocalAvatar(path);
				weak->_avatarButton->setImage(path);
			},
			[](QNetworkReply::NetworkError) {});
	}
}

// True means that nobody is logged in and the log-in button is wanted. With false the token still
// decides, inside setUserState. The right view reloads in both cases, since its lists depend on
// the user.
void TopView::setLoginState(bool showLogin) {
	if (showLogin) {
		_loginView->show();
		_avatarButton->hide();
	} else {
		setUserState();
	}
	if (_rightView) {
		_rightView->refreshData();
	}
}

QString TopView::getSearchStr() const {
	return _searchEdit->text();
}

// The field's Qt signals are blocked so that emptying it from code is not taken for typing. The
// former blocking state is put back afterwards.
void TopView::clearSearchStr() {
	const auto blocked = _searchEdit->blockSignals(true);
	_searchEdit->setText(QString());
	_searchEdit->blockSignals(blocked);
}

// The menu is made on first use and kept. The name is set before each opening, because the user
// may have changed since. exec returns only after the menu has closed, so code placed after it
// would run late.
void TopView::openUserMenu() {
	if (!_userMenu) {
		_userMenu = new LoginedOpt(_menuParent);
	}
	_userMenu->setUserName();
	_userMenu->exec(userMenuPosition());
}

QPoint TopView::userMenuPosition() const {
	// Right-aligned under the avatar, which sits at the window's right
	// edge, so that the menu opens inside the window.
	const auto corner = mapToGlobal(
		_avatarButton->geometry().bottomRight() + QPoint(1, 1));
	// Before the first opening there is no menu to measure, and the style's width stands in for
	// it.
	const auto width = _userMenu
		? _userMenu->width()
		: int(st::homePage.userMenuWidth);
	auto left = corner.x() - width;
	if (const auto top = window()) {
		const auto frame = QRect(top->mapToGlobal(QPoint()), top->size());
		// Keeps the menu inside the window. With a window from x 100 to 1099 and a menu 200 wide,
		// the left edge is at most 900 and at least 100. The left limit is applied last and so
		// wins when the menu is wider than the window.
		left = std::max(std::min(left, frame.right() + 1 - width), frame.left());
	}
	return QPoint(left, corner.y());
}

QWidget *TopView::loginView() const {
	return _loginView;
}

RoundImageButton *TopView::avatarButton() const {
	return _avatarButton.data();
}

Ui::SearchLineEdit *TopView::searchEdit() const {
	return _searchEdit.data();
}

auto TopView::userMenu() const -> LoginedOpt* {
	return _userMenu;
}

// A phone number goes before an email address, and the nickname is used when neither gives a text.
// Of an email the part before the last @ is kept. In a phone number of more than three characters
// the four after the third are masked: 12345678901 becomes 123****8901, and 12345 becomes 123****.
// With nothing known the result is empty.
QString TopView::DisplayName(const Data::Login::UserInfo &user) {
	auto result = QString();
	if (!user.email.isEmpty()) {
		result = user.email;
		const auto at = result.lastIndexOf('@');
		if (at >= 0) {
			result = result.left(at);
		}
	}
	if (!user.phone.isEmpty()) {
		result = user.phone;
		if (result.size() > 3) {
			result.replace(3, 4, "****");
		}
	}
	if (result.isEmpty() && !user.nickname.isEmpty()) {
		result = user.nickname;
	}
	return result;
}

TopView::LoginedOpt::LoginedOpt(QWidget *parent)
: QMenu(parent) {
	// The corners outside the rounded border must let the window below show through, which needs a
	// translucent, frameless popup without the system's shadow.
	setAttribute(Qt::WA_TranslucentBackground);
	setWindowFlags(windowFlags()
		| Qt::FramelessWindowHint
		| Qt::NoDropShadowWindowHint);
	setFixedWidth(st::homePage.userMenuWidth);
	Ui::KeepPopupRounded(this, Scaled(8));
	Ui::SetStyleSheet(this, QString(
		"QMenu{background: #FFFFFF; color: #1F2124; "
		"border: 1px solid #EEEEEE; border-radius: %1px; padding: %2px; "
		"font-size: %3px;}"
		"QMenu::item{height: %4px; padding: 0px %5px;}"
		"QMenu::icon{padding-left: %5px;}"
		"QMenu::item:disabled{color: #949596;}"
		"QMenu::item:selected{background: #f7f7f7;}"
		"QMenu::separator{height: 1px; background: #E6EBE9; "
		"margin: %6px 0px;}").arg(
			QString::number(Scaled(8)),
			QString::number(Scaled(6)),
			QString::number(Scaled(13)),
			QString::number(Scaled(32)),
			QString::number(Scaled(10)),
			QString::number(Scaled(3))));
	setFont(AppFont(Scaled(13), 50));

	// The name stands in from the menu's edge as the entries do.
	_name = new Graphics::LabelAction(
		QString(),
		this,
		st::homePage.menuTitle);
	addAction(_name);
	setUserName();
	addSeparator();
	const auto switchAction = addAction(Text(lng_homepae_login_switch));
	const auto exitAction = addAction(Text(lng_homepae_login_quit));
	QObject::connect(switchAction, &QAction::triggered, this, [=, this] {
		close();
		// Disabled while the log-in call runs, so that the entry cannot start a second one before
		// the first has returned.
		switchAction->setEnabled(false);
		ShowLogin();
		switchAction->setEnabled(true);
	});
	QObject::connect(exitAction, &QAction::triggered, this, [=] {
		if (const auto &show = CurrentHomeServices().showAccount) {
			// Mode 1 asks for the log-out confirmation; the menu itself does not log anyone out.
			show(1);
		} else {
			LogMissingHomeService("account dialog");
		}
	});
}

void TopView::LoginedOpt::setUserName() {
	_title = DisplayName(Data::Login::instance()->userInfo());
	_name->setTitle(_title);
}

QString TopView::LoginedOpt::userName() const {
	return _title;
}

using Navigation = RightView::NavigationRightView;

Navigation::NavigationRightView(QWidget *parent)
: QWidget(parent) {
	Ui::SetStyleSheet(this, "QWidget{background: #FFFFFF; border: none; "
		"border-radius: 4px;}");
	// A starting value: fitHeight replaces it with what the flow layout needs as soon as the
	// widget is resized.
	setFixedHeight(Scaled(143));
	if (parent) {
		setFixedWidth(parent->width());
	}
	_layout = new FlowLayout(this, 0, Scaled(25), Scaled(25));
	_layout->setContentsMargins(0, 0, Scaled(25), Scaled(25));
	_layout->setAlignment(Qt::AlignLeft);
	for (const auto type : { 1, 2 }) {
		const auto card = new ItemView(type, this);
		_cards.push_back(card);
		_layout->addWidget(card);
	}
	equalizeCards();
}

void Navigation::equalizeCards() {
	// Both cards as high as the one whose texts need the most.
	auto height = 0;
	for (const auto card : _cards) {
		height = std::max(height, card->neededHeight());
	}
	for (const auto card : _cards) {
		card->setCardHeight(height);
	}
}

void Navigation::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	fitHeight();
}

// The cards wrap in a narrow window, and the height follows the rows. setFixedHeight leads to
// another resizeEvent, which comes back here; the comparison with the present height ends that
// round.
void Navigation::fitHeight() {
	const auto h = _layout->heightForWidth(width());
	if (h > 0 && h != height()) {
		setFixedHeight(h);
	}
}

auto Navigation::card(int index) const -> ItemView* {
	return (index >= 0 && index < int(_cards.size())) ? _cards[index] : nullptr;
}

// Type 1 opens the label picker, through the installed service or else the main widget. Type 2
// opens the cable editor at once when the settings skip its dialog, and the dialog otherwise, in
// place of a layer already shown. Another type does nothing.
void Navigation::itemPressed(int type) {
	if (type == 1) {
		if (const auto &show = CurrentHomeServices().showLabelPicker) {
			show();
		} else if (const auto main = HomePage::Main()) {
			main->showLabelPicker();
		} else {
			LogMissingHomeService("label picker");
		}
	} else if (type == 2) {
		if (Dialog::CurrentSettings().skipCableLabelDialog()) {
			if (const auto main = HomePage::Main()) {
				main->openCableEditor();
			}
		} else {
			Dialog::show(
				object_ptr<Dialog::Content>(
					new Dialog::CreateCable(Window::DialogWindow())),
				Dialog::LayerOption::ReplaceShown);
		}
	}
}

// The pictures are loaded before the size is set, because the text width depends on where the
// illustration's drawing starts. The same holds for the fonts and the word wrap of the labels: the
// neededHeight call at the end measures with them.
Navigation::ItemView::ItemView(int type, NavigationRightView *parent)
: QWidget(parent)
, _type(type)
, _navigation(parent) {
	const auto background = (type == 1)
		? QString(":/Homepage/new_editor_bg")
		: QString(":/Homepage/new_cable_bg");
	_illustration = DesignPicture(
		(type == 1)
			? ":/Homepage/new_editor_ico1"
			: ":/Homepage/new_cable_ico1",
		kCardPicture);
	_icon = DesignPicture(
		(type == 1)
			? ":/Homepage/new_editor_ico2"
			: ":/Homepage/new_cable_ico2",
		kCardIcon);
	setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(this, QString("QWidget{border-image: url(%1) 0 0 0 0 "
		"stretch stretch; border: none; border-radius: 8px;}").arg(
			PictureFile(background)));
	_title = new Ui::PlainLabel(
		Text(type == 1 ? lng_msg_1_9_0_1 : lng_new_cable_label),
		this);
	_subtitle = new Ui::PlainLabel(
		Text(type == 1 ? lng_msg_1_9_0_2 : lng_msg_1_9_0_4),
		this);
	_title->setFont(AppFont(Scaled(16), 57));
	_subtitle->setFont(AppFont(Scaled(12), 50));
	// The card's background picture is its own, not its labels'.
	Ui::SetStyleSheet(_title, "QLabel{background: transparent; "
		"border: 0px; border-image: none; color: #1F2124;}");
	Ui::SetStyleSheet(_subtitle, "QLabel{background: transparent; "
		"border: 0px; border-image: none; color: #53565A;}");
	for (const auto label : { _title, _subtitle }) {
		label->setWordWrap(true);
		label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	}
	setFixedSize(Scaled(kCardSize.width()), neededHeight());
}

// Flush with the top right corner. The height is that of the design, not of the card, so a card
// made higher for its texts does not stretch the picture.
QRect Navigation::ItemView::pictureRect() const {
	return QRect(
		width() - Scaled(kCardPicture.width()),
		0,
		Scaled(kCardPicture.width()),
		Scaled(kCardPicture.height()));
}

// At 100 % the picture begins at 306 - 160 = 146. If its drawing starts 30 further in, the texts
// may reach 146 + 30 - 8 = 168, and from their left edge at 20 that leaves 148. The result is at
// least 40, scaled, however far left the drawing reaches.
int Navigation::ItemView::textWidth() const {
	// The texts end a gap before the picture's drawing starts.
	const auto right = Scaled(kCardSize.width())
		- Scaled(kCardPicture.width())
		+ InkLeft(_illustration)
		- Scaled(8);
	return std::max(right - Scaled(20), Scaled(40));
}

// At 100 % with a title line of 21 the gap is 85 - 60 - 21 = 4, which puts the subtitle at 85. A
// title of two lines, 42 high, with a subtitle of 16 ends at 60 + 42 + 4 + 16 = 122, so the card
// needs 138. Shorter texts get the design height of 118. One line is the least height counted for
// either label.
int Navigation::ItemView::neededHeight() const {
	const auto room = textWidth();
	const auto line = QFontMetrics(_title->font()).height();
	const auto title = std::max(_title->heightForWidth(room), line);
	const auto subtitle = std::max(
		_subtitle->heightForWidth(room),
		QFontMetrics(_subtitle->font()).height());
	// The subtitle keeps its place below a title of one line.
	const auto gap = std::max(Scaled(85) - Scaled(60) - line, 0);
	const auto bottom = Scaled(60) + title + gap + subtitle;
	return std::max(Scaled(kCardSize.height()), bottom + Scaled(16));
}

// The height asked for comes from equalizeCards; a value too low for this card's own texts is
// raised.
void Navigation::ItemView::setCardHeight(int height) {
	setFixedSize(Scaled(kCardSize.width()), std::max(height, neededHeight()));
}

// Places the labels with the same sums as neededHeight. The two must change together, or the texts
// would run past the card's lower edge or leave the place measured for them.
void Navigation::ItemView::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	const auto room = textWidth();
	const auto line = QFontMetrics(_title->font()).height();
	const auto title = std::max(_title->heightForWidth(room), line);
	_title->setGeometry(Scaled(20), Scaled(60), room, title);
	const auto gap = std::max(Scaled(85) - Scaled(60) - line, 0);
	_subtitle->setGeometry(
		Scaled(20),
		Scaled(60) + title + gap,
		room,
		std::max(
			_subtitle->heightForWidth(room),
			QFontMetrics(_subtitle->font()).height()));
}

void Navigation::ItemView::mousePressEvent(QMouseEvent *e) {
	if (e->button() == Qt::LeftButton) {
		_navigation->itemPressed(_type);
	}
}

void Navigation::ItemView::enterEvent(QEvent *e) {
	Q_UNUSED(e);
	const auto shadow = new QGraphicsDropShadowEffect(this);
	shadow->setBlurRadius(8);
	shadow->setOffset(4, 4);
	shadow->setColor(QColor(0xEB, 0xEB, 0xEB));
	// The widget takes ownership of the effect and deletes the one set before. Setting null in
	// leaveEvent therefore frees this shadow, and a new one is made at each entry.
	setGraphicsEffect(shadow);
	setCursor(Qt::PointingHandCursor);
}

void Navigation::ItemView::leaveEvent(QEvent *e) {
	Q_UNUSED(e);
	setGraphicsEffect(nullptr);
	unsetCursor();
}

void Navigation::ItemView::paintEvent(QPaintEvent *e) {
	QWidget::paintEvent(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	// Both pictures at their design size at the interface scale: the
	// icon at the top left, the top-left part of the picture at the right.
	const auto draw = [&](const QImage &image, QRect target) {
		const auto ratio = image.devicePixelRatio();
		// The source rectangle is in the image's own pixels, hence the factor: a target 160 wide
		// with a ratio of 2 reads 320 pixels. An image larger than that is cut at the right and
		// bottom, not shrunk.
		p.drawImage(
			QRectF(target),
			image,
			QRectF(0, 0, target.width() * ratio, target.height() * ratio));
	};
	if (!_icon.isNull()) {
		draw(_icon, QRect(
			Scaled(20),
			Scaled(16),
			Scaled(kCardIcon.width()),
			Scaled(kCardIcon.height())));
	}
	if (!_illustration.isNull()) {
		draw(_illustration, pictureRect());
	}
}

// The left column.

class HomePage::LeftView::AppView final : public QWidget {
public:
	explicit AppView(QWidget *parent) : QWidget(parent) {
		setAttribute(Qt::WA_StyledBackground);
		setFixedSize(Scaled(210), Scaled(67));
		const auto layout = new QHBoxLayout(this);
		layout->setContentsMargins(Scaled(15), Scaled(11), Scaled(11), Scaled(11));
		layout->setSpacing(Scaled(6));
		const auto texts = new QVBoxLayout();
		texts->setSpacing(Scaled(4));
		const auto titleRow = new QHBoxLayout();
		titleRow->setSpacing(Scaled(4));
		const auto title = new Ui::PlainLabel(this);
		// The title takes what the logo and the arrow leave; a longer
		// one is set smaller rather than cut.
		const auto room = width() - Scaled(15) - Scaled(11) - Scaled(45)
			- Scaled(6) - Scaled(16) - Scaled(4);
		auto titleFont = AppFont(Scaled(14), 57);
		// Tries 14, 13, 12 and 11 pixels at 100 % and stops at the first size whose title fits
		// into 210 - 15 - 11 - 45 - 6 - 16 - 4 = 113. If none fits, 11 stays: the loop ends before
		// 10.
		for (auto pixels = Scaled(14); pixels > Scaled(10); --pixels) {
			titleFont.setPixelSize(pixels);
			if (QFontMetrics(titleFont).horizontalAdvance(
					Text(lng_tabbar_down_app)) <= room) {
				break;
			}
		}
		title->setFont(titleFont);
		title->setText(Text(lng_tabbar_down_app));
		Ui::SetStyleSheet(title,
			"QLabel{background: transparent; border: 0px; color: #1F2124;}");
		_arrow = new Ui::PlainLabel(this);
		_arrow->setFixedSize(Scaled(16), Scaled(16));
		Ui::SetStyleSheet(_arrow, "QLabel{background: transparent; border: 0px;}");
		setArrow(false);
		titleRow->addWidget(title);
		titleRow->addWidget(_arrow);
		titleRow->addStretch();
		const auto subtitle = new Ui::PlainLabel(Text(lng_tabbar_down_app_info), this);
		subtitle->setFont(AppFont(Scaled(10), 50));
		Ui::SetStyleSheet(subtitle,
			"QLabel{background: transparent; border: 0px; color: #999999;}");
		texts->addLayout(titleRow);
		texts->addWidget(subtitle);
		const auto logo = new Ui::PlainLabel(this);
		logo->setFixedSize(Scaled(45), Scaled(45));
		logo->setPixmap(QPixmap(":/Homepage/id.png").scaled(
			logo->size(),
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation));
		Ui::SetStyleSheet(logo, "QLabel{background: transparent; border: 0px;}");
		layout->addLayout(texts);
		layout->addStretch();
		layout->addWidget(logo, 0, Qt::AlignVCenter);
		Ui::SetStyleSheet(this, _normal);
	}

	// Sends 1 when the pointer enters the card and 0 when it leaves. The left column shows and
	// hides the code bubble by it, as the bubble is the card's sibling and not its child.
	[[nodiscard]] rpl::producer<int> hovers() const {
		return _hovers.events();
	}

protected:
	void enterEvent(QEvent *e) override {
		Q_UNUSED(e);
		setArrow(true);
		setCursor(Qt::PointingHandCursor);
		Ui::SetStyleSheet(this, _hover);
		_hovers.fire(1);
	}
	void leaveEvent(QEvent *e) override {
		Q_UNUSED(e);
		setArrow(false);
		unsetCursor();
		Ui::SetStyleSheet(this, _normal);
		_hovers.fire(0);
	}

private:
	void setArrow(bool down) {
		_arrow->setPixmap(QPixmap(down
			? ":/Homepage/app_icon_down.png"
			: ":/Homepage/app_icon_up.png").scaled(
				_arrow->size(),
				Qt::KeepAspectRatio,
				Qt::SmoothTransformation));
	}

	const QString _normal = "QWidget{background: #FFFFFF; "
		"border: 1px solid #25B8B1; border-radius: 4px;}";
	const QString _hover = "QWidget{background: #f3faf8; "
		"border: 1px solid #25B8B1; border-radius: 4px;}";
	Ui::PlainLabel *_arrow = nullptr;
	rpl::event_stream<int> _hovers;

};

// The bubble with the code of the companion app, over the app card.
class HomePage::LeftView::CodeView final : public QWidget {
public:
	explicit CodeView(QWidget *parent) : QWidget(parent) {
		setFixedWidth(206);
		Ui::SetStyleSheet(this, "QWidget{background: transparent; border: 0px;}");
		const auto code = new Ui::PlainLabel(this);
		code->setFixedSize(150, 150);
		code->setPixmap(QPixmap(":/Homepage/qrcode.png").scaled(
			code->size(),
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation));
		const auto caption = new Ui::PlainLabel(Text(lng_tabbar_scan_qrcode), this);
		caption->setWordWrap(true);
		caption->setFixedWidth(180);
		caption->setMaximumWidth(190);
		caption->setAlignment(Qt::AlignCenter);
		caption->setFont(AppFont(13, 50));
		Ui::SetStyleSheet(caption, "QLabel{color: #1F2124;}");
		const auto layout = new QVBoxLayout(this);
		layout->setContentsMargins(0, 15, 0, 0);
		layout->setSpacing(6);
		layout->addWidget(code, 0, Qt::AlignHCenter);
		layout->addWidget(caption, 0, Qt::AlignHCenter);
		layout->addStretch();
		// The 204 hold the top margin of 15, the code's 150 and the spacing of 6, and leave 33
		// below the caption for the lower part of the bubble. The caption's own height is added,
		// so a translation that wraps makes the bubble higher.
		setFixedHeight(caption->heightForWidth(180) + 204);
		_top = QImage(":/Homepage/top.png");
		_middle = QImage(":/Homepage/middle.png");
		_bottom = QImage(":/Homepage/bottom.png");
		hide();
	}

protected:
	void paintEvent(QPaintEvent *e) override {
		auto p = QPainter(this);
		p.setRenderHint(QPainter::SmoothPixmapTransform);
		const auto top = _top.height();
		const auto bottom = _bottom.height();
		p.drawImage(QRect(0, 0, width(), top), _top);
		// The top and bottom pictures keep their heights and the middle one is stretched between
		// them, so the bubble can have any height. The limit at 0 avoids a negative height when
		// the two ends need more than there is.
		p.drawImage(
			QRect(0, top, width(), std::max(height() - top - bottom, 0)),
			_middle);
		p.drawImage(QRect(0, height() - bottom, width(), bottom), _bottom);
		QWidget::paintEvent(e);
	}

private:
	QImage _top;
	QImage _middle;
	QImage _bottom;

};

class HomePage::LeftView::ResearchView final : public QWidget {
public:
	// The card inviting to the survey. It starts hidden, and the column's researchView decides
	// whether it is shown. Its labels and buttons are placed by hand in resizeEvent, since it has
	// no layout.
	explicit ResearchView(QWidget *parent) : QWidget(parent) {
		const auto &st = st::researchView;
		setFixedSize(st.width, st.height);
		Ui::SetStyleSheet(this, QString("QWidget{border: 0px; border-radius: %1px;}")
			.arg(Scaled(8)));
		_background = st::homePage.researchBackground.ensureImage();
		_title = new Ui::PlainLabel(Text(lng_msg_1_8_0_8), this);
		_title->setAlignment(Qt::AlignCenter);
		_title->setFont(AppFont(Scaled(12), 63));
		Ui::SetStyleSheet(_title,
			"QLabel{background: transparent; color: #1F2124;}");
		_text = object_ptr<Ui::Label>(new Ui::Label(
			this,
			Text(lng_msg_1_8_0_9),
			st::homePage.researchText));
		_text->setTextWrapMode(Qt::TextWordWrap);
		_close = object_ptr<Ui::IconButton>(
			new Ui::IconButton(this, st.closeButton));
		_join = object_ptr<Ui::PushButton>(new Ui::PushButton(
			Text(lng_msg_1_8_0_10),
			this,
			st.joinButton));
		auto font = _join->font();
		font.setWeight(50);
		font.setPixelSize(9);
		_join->setFont(font);
		_join->setCursor(Qt::PointingHandCursor);
		_close->clicks() | rpl::start_with_next([=, this](Qt::MouseButton) {
			close();
		}, _lifetime);
		_join->clicks() | rpl::start_with_next([=, this](Qt::MouseButton) {
			join();
		}, _lifetime);
		_timer.setSingleShot(true);
		QObject::connect(&_timer, &QTimer::timeout, this, [=, this] {
			open();
		});
		hide();
	}

	// Closing is remembered: the flag is written to the settings at once, and SurveyWanted is
	// false from then on.
	void close() {
		hide();
		Dialog::CurrentSettings().setSurveyEntryClosed(true);
		Core::WriteSettings();
		AddHomeUsageEvent("user_survey_confirm", QString::fromUtf8("关闭"));
	}
	// Opens the page half a second later through the single-shot timer. Starting a running timer
	// restarts it, so several quick clicks open the page once. Without a stored address the click
	// does nothing.
	void join() {
		if (!Dialog::CurrentSettings().surveyUrl().isEmpty()) {
			_timer.start(500);
		}
	}

protected:
	void paintEvent(QPaintEvent *e) override {
		Q_UNUSED(e);
		auto p = QPainter(this);
		p.setRenderHints(QPainter::Antialiasing
			| QPainter::SmoothPixmapTransform);
		// Without the background image a rounded rectangle in the style's colour is drawn in its
		// place.
		if (_background.isNull()) {
			p.setPen(Qt::NoPen);
			p.setBrush(st::researchView.bg->c);
			p.drawRoundedRect(rect(), Scaled(8), Scaled(8));
		} else {
			p.drawImage(rect(), _background);
		}
	}
	void resizeEvent(QResizeEvent *e) override {
		QWidget::resizeEvent(e);
		_title->adjustSize();
		_title->move(12, 12);
		_text->move(12, 33);
		_close->move(width() - _close->width() - 12, 12);
		// A text higher than 14 moves the button down from 61 to 66, so that it keeps clear of the
		// further lines.
		_join->move(12, (_text->height() > 14) ? 66 : 61);
	}

private:
	// Runs when the timer ends and reads the settings afresh. A link refused by SurveyLink is
	// logged, and neither opened nor counted as a visit.
	void open() {
		const auto link = LeftView::SurveyLink(
			Dialog::CurrentSettings().surveyUrl());
		if (link.isEmpty()) {
			LOG(("Home page: the survey link is not an https address."));
			return;
		}
		// Within this statement open names the installed service and not the method around it, so
		// the call below does not recurse.
		if (const auto &open = Main::InstalledServices().openUrl) {
			open(link);
		} else {
			LogMissingHomeService("web link opener");
		}
		AddHomeUsageEvent("user_survey_confirm", QString::fromUtf8("进入调研"));
	}

	QImage _background;
	Ui::PlainLabel *_title = nullptr;
	object_ptr<Ui::Label> _text;
	object_ptr<Ui::IconButton> _close;
	object_ptr<Ui::PushButton> _join;
	QTimer _timer;
	rpl::lifetime _lifetime;

};

// All four conditions must hold: a survey is offered, its card was not closed before, there is an
// address, and more than two prints have been made. The card can thus appear from the third print
// on.
bool HomePage::LeftView::SurveyWanted() {
	const auto &settings = Dialog::CurrentSettings();
	return settings.surveyAvailable()
		&& !settings.surveyEntryClosed()
		&& !settings.surveyUrl().isEmpty()
		&& settings.printCount() > 2;
}

// Cuts a trailing ?version= part with everything after it, then accepts an address only if it
// parses strictly, has a host and uses https, in upper or lower case. Anything else, an empty text
// included, gives an empty string, which callers take as no link.
QString HomePage::LeftView::SurveyLink(const QString &stored) {
	auto result = stored.trimmed();
	const auto cut = result.lastIndexOf("?version=");
	if (cut > 0) {
		result = result.left(cut);
	}
	const auto url = QUrl(result, QUrl::StrictMode);
	if (!url.isValid()
		|| url.host().isEmpty()
		|| url.scheme().compare("https", Qt::CaseInsensitive) != 0) {
		return QString();
	}
	return result;
}

QWidget *HomePage::LeftView::surveyEntry() const {
	return _surveyEntry;
}

QWidget *HomePage::LeftView::codeView() const {
	return _codeView;
}

QWidget *HomePage::LeftView::appView() const {
	return _appView;
}

HomePage::LeftView::LeftView(QWidget *parent)
: QWidget(parent) {
	setFixedWidth(st::homePage.leftWidth);
	const auto &st = st::homePage;
	const auto styles = std::array<const style::IconButton*, 6>{
		&st.homeButton,
		&st.myTemplatesButton,
		&st.industryTemplatesButton,
		&st.printHistoryButton,
		&st.feedbackButton,
		&st.feedbackButton,
	};
	const auto texts = std::array<QString, 6>{
		Text(lng_tabbar_homepage),
		Text(lng_tabbar_my_template),
		Text(lng_msg_1_8_0_1),
		Text(lng_tabbar_print_record),
		Text(lng_tabbar_Feedback),
		QString::fromUtf8("模板配制"),
	};
	_scroll = new QScrollArea(this);
	// Made without a parent. The scroll area becomes its owner in setWidget further down, which
	// has to come after the content's layout has been set.
	_scrollContent = new QWidget();
	Ui::SetStyleSheet(_scrollContent,
		"QWidget{background: transparent; border: 0px;}");
	// The index ties four tables together: the styles, the texts, _buttons and the rows in
	// clickButton. A new or moved entry has to be changed in all of them, and in the layout below,
	// which picks the buttons by number.
	for (auto i = 0; i != 6; ++i) {
		const auto button = new Ui::IconButton(
			_scrollContent,
			*styles[i],
			texts[i],
			Qt::AlignRight);
		button->setFixedSize(styles[i]->width, styles[i]->height);
		PlaceIconAtLeft(button, *styles[i]);
		button->clicks() | rpl::start_with_next([=, this](Qt::MouseButton) {
			clickButton(i);
		}, _lifetime);
		_buttons.push_back(button);
	}
	// The sixth button stays out of sight until setManageBtnView shows it.
	_buttons[5]->hide();
	_videoButton = new Ui::IconButton(
		_scrollContent,
		st.videoTutorialsButton,
		Text(lng_msg_1_8_0_3),
		Qt::AlignRight);
	_videoButton->setFixedSize(
		st.videoTutorialsButton.width,
		st.videoTutorialsButton.height);
	PlaceIconAtLeft(_videoButton, st.videoTutorialsButton);
	_videoButton->clicks() | rpl::start_with_next([=, this](Qt::MouseButton) {
		openVideoTutorials();
	}, _lifetime);

	_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	_scroll->setWidgetResizable(true);
	_scroll->setFixedWidth(width());
	_scrollContent->setFixedWidth(width() - 1);
	Ui::SetStyleSheet(_scroll,
		"QScrollArea{background: transparent; border: 0px;}"
		"QScrollBar:vertical{width: 6px; background: #ffffff;}"
		"QScrollBar::handle:vertical{background: #e5e5e5; "
		"border-radius: 3px;}"
		"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
		"{height: 0px;}");

	_logo = new Ui::PlainLabel(this);
	_logo->setFixedSize(st.logoSize);
	_logo->setPixmap(QPixmap(":/Homepage/logo.png").scaled(
		st.logoSize,
		Qt::KeepAspectRatio,
		Qt::SmoothTransformation));
	_logo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	Ui::SetStyleSheet(_logo, "QLabel{background: transparent;}");

	_deviceState = new ToolBar::LeftBarDeviceState(this);

	const auto content = new QVBoxLayout(_scrollContent);
	content->setContentsMargins(0, 0, 0, 0);
	const auto indented = [&](QWidget *widget) {
		const auto row = new QHBoxLayout();
		row->setContentsMargins(Scaled(15), 0, 0, 0);
		row->addWidget(widget);
		row->addStretch();
		content->addLayout(row);
	};
	content->addSpacing(Scaled(20));
	indented(_buttons[0]);
	content->addSpacing(Scaled(15));
	indented(_buttons[1]);
	content->addSpacing(Scaled(15));
	indented(_buttons[2]);
	content->addSpacing(Scaled(15));
	indented(_buttons[3]);
	content->addSpacing(Scaled(20));
	const auto line = new QWidget(_scrollContent);
	line->setFixedHeight(1);
	Ui::SetStyleSheet(line, "background-color: #EEEEEE; border: none;");
	content->addWidget(line);
	content->addSpacing(Scaled(20));
	indented(_buttons[4]);
	content->addSpacing(Scaled(15));
	indented(_videoButton);
	content->addSpacing(Scaled(15));
	indented(_buttons[5]);
	content->addStretch();
	content->addSpacing(Scaled(15));
	_surveyEntry = new ResearchView(_scrollContent);
	indented(_surveyEntry);
	_scroll->setWidget(_scrollContent);

	_appView = new AppView(this);
	_codeView = new CodeView(this);
	// The bubble is a child of the column, so it can lie over its other widgets; it is raised at
	// each showing. Its place comes from resizeEvent.
	_appView->hovers() | rpl::start_with_next([=, this](int over) {
		_codeView->setVisible(over != 0);
		if (over) {
			_codeView->raise();
		}
	}, _lifetime);

	_layout = new QVBoxLayout(this);
	_layout->setContentsMargins(st.leftMargins);
	_layout->setSpacing(0);
	const auto row = [&](QWidget *widget) {
		const auto line = new QHBoxLayout();
		line->setContentsMargins(Scaled(15), 0, 0, 0);
		line->addWidget(widget);
		line->addStretch();
		_layout->addLayout(line);
	};
	row(_logo);
	_layout->addSpacing(Scaled(35));
	row(_deviceState);
	_layout->addSpacing(Scaled(20));
	_layout->addWidget(_scroll, 0, Qt::AlignHCenter);
	_layout->addStretch();
	_layout->addSpacing(Scaled(15));
	row(_appView);

	// Only marks the button. clickButton could not switch the right view here, because setHomePage
	// has not been called yet.
	_buttons[0]->setChecked(true);
}

HomePage::LeftView::~LeftView() = default;

void HomePage::LeftView::setHomePage(HomePage *page) {
	_homePage = page;
}

Ui::IconButton *HomePage::LeftView::button(int index) const {
	return (index >= 0 && index < int(_buttons.size()))
		? _buttons[index]
		: nullptr;
}

ToolBar::LeftBarDeviceState *HomePage::LeftView::deviceState() const {
	return _deviceState;
}

void HomePage::LeftView::clickButton(int index) {
	// Section, left index, navigation cards, search cleared.
	struct Row {
		int section = 0;
		int leftIndex = 0;
		bool cards = false;
		bool clear = false;
	};
	// The left index is not always the button's: button 2 opens section 7 with left index 3, and
	// button 3 opens section 3 with left index 2. The last two rows show no cards and keep the
	// search text.
	constexpr auto rows = std::array<Row, 6>{ {
		{ 0, 0, true, true },
		{ 1, 1, true, true },
		{ 7, 3, false, true },
		{ 3, 2, false, true },
		{ 4, 4, false, false },
		{ 6, 6, false, false },
	} };
	if (index < 0 || index >= int(rows.size())) {
		return;
	}
	// The buttons do not exclude one another by themselves, so the marks of all are set here. This
	// happens before the right view is looked up, and so also when there is none.
	for (auto i = 0; i != int(_buttons.size()); ++i) {
		_buttons[i]->setChecked(i == index);
	}
	const auto right = _homePage ? _homePage->rightView() : nullptr;
	if (!right) {
		return;
	}
	const auto &row = rows[index];
	right->setViewType(row.section, true);
	right->bottomView()->hide();
	if (row.clear) {
		right->topView()->clearSearchStr();
	}
	right->setLeftIndex(row.leftIndex);
	right->setNaviViewVisable(row.cards);
}

Ui::IconButton *HomePage::LeftView::videoTutorialsButton() const {
	return _videoButton;
}

void HomePage::LeftView::openVideoTutorials() {
	// A second click meanwhile would open the page twice.
	_videoButton->setEnabled(false);
	const auto button = QPointer<Ui::IconButton>(_videoButton);
	// The button is the timer's context object, so the call is dropped if the button is destroyed
	// during the pause.
	QTimer::singleShot(kVideoButtonPause, _videoButton, [=] {
		if (button) {
			button->setEnabled(true);
		}
	});
	if (const auto main = HomePage::Main()) {
		main->videoTutorial();
	} else {
		LogMissingHomeService("video tutorials");
	}
}

void HomePage::LeftView::setManageBtnView(bool visible) {
	_buttons[5]->setVisible(visible);
	setScrollAreaHeight();
}

// Nothing here watches the settings: the survey card follows a new print count or address when
// this is called. The heights are worked out again because the card takes room in the scrolled
// content.
void HomePage::LeftView::researchView() {
	_surveyEntry->setVisible(SurveyWanted());
	setScrollAreaHeight();
}

// Divides the column between the scrolled navigation and the app card. At 100 %, with a height of
// 700, the printer's lower edge at 150 and the card 67 high, 171 lie above and 97 below, which
// leaves 432. Content 380 high fits; content of 500 scrolls. It has to run after a change that
// shows or hides an entry of the navigation, and after each resize.
void HomePage::LeftView::setScrollAreaHeight() {
	const auto layout = _scrollContent->layout();
	// Makes the layout take in widgets just shown or hidden; otherwise the sizes read next could
	// still be the old ones.
	layout->activate();
	const auto m = std::max(
		layout->minimumSize().height(),
		layout->sizeHint().height());
	// Above the scroll area: the logo, the printer and the line under it;
	// below it: the app entry with its spacing and the column's margin.
	const auto above = _deviceState->geometry().bottom() + Scaled(21);
	const auto below = _appView->height() + Scaled(30);
	const auto withApp = height() - above - below;
	// In a column too low for the navigation the app entry gives way to
	// it: the navigation then scrolls in the room the entry leaves.
	const auto app = (withApp >= std::min(m, Scaled(kNavigationLeast)));
	// Hidden equal to wanted means that the card's state is wrong, so its visibility is touched
	// only on a real change.
	if (_appView->isHidden() == app) {
		_appView->setVisible(app);
		// The bubble stands on the card, so it goes when the card goes.
		if (!app) {
			_codeView->hide();
		}
	}
	const auto a = std::max(
		app ? withApp : (withApp + _appView->height()),
		0);
	_scroll->setFixedHeight(a);
	// Content lower than the area is stretched to one pixel less than it, and the stretch in its
	// layout then pushes the survey card to the bottom without a scroll bar. Higher content keeps
	// its own height and scrolls.
	_scrollContent->setFixedHeight((m < a) ? std::max(a - 1, 0) : m);
}

void HomePage::LeftView::paintEvent(QPaintEvent *e) {
	QWidget::paintEvent(e);
	auto p = QPainter(this);
	p.setPen(QColor(0xEE, 0xEE, 0xEE));
	// The line lies 20 below the printer state, one less than the 21 that setScrollAreaHeight
	// counts, so the scroll area begins right under it. A change to one needs the same change to
	// the other.
	const auto y = _deviceState->geometry().bottom() + Scaled(20);
	p.drawLine(0, y, width(), y);
}

void HomePage::LeftView::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// The bubble's lower edge meets the upper edge of the app card, and its left edge is level
	// with the card's. With a column 700 high, a bottom margin of 20, a card of 67 and a bubble of
	// 250 its top is at 363.
	_codeView->move(
		st::homePage.leftMargins.left() + Scaled(15),
		height()
			- st::homePage.leftMargins.bottom()
			- _appView->height()
			- _codeView->height());
	setScrollAreaHeight();
}

} // namespace Graphics
