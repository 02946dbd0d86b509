/*
 * Builds three parts of the home page's right column: the header with its tabs, the placeholder of
 * an empty or failed list, and the bar for deleting several entries at once. The header turns a
 * tab into a section number for the right view, and keeps the size filter and the notices that can
 * be closed. The placeholder picks its texts and buttons by a kind number and fits its picture to
 * the room they leave. The bar changes no list itself: it sends select-all and delete events, and
 * whoever subscribes acts on them.
 */
#include "home_page/home_page.h"

#include "core/core_settings.h"
#include "core/global.h"
#include "dialogs/dialog_hooks.h"
#include "home_page/home_delete_box.h"
#include "home_page/home_services.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "styles/style_Dialog.h"
#include "styles/style_Graphics.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace Graphics {
namespace {

// The least side of the empty list's picture worth showing.
constexpr auto kLeastPicture = 48;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

// The weight is on QFont's scale of 0 to 99, where 50 is normal and 57 medium. The family comes
// from the settings, so a label keeps the font it was built with until a new one is set.
[[nodiscard]] QFont AppFont(int pixelSize, int weight) {
	auto result = Dialog::CurrentSettings().defaultFont();
	result.setPixelSize(pixelSize);
	result.setWeight(weight);
	return result;
}

[[nodiscard]] bool HasToken() {
	return !Data::CurrentLogin().token().isEmpty();
}

void WriteSettingsNow() {
	Core::WriteSettings();
}

} // namespace

using RightView = HomePage::RightView;
using Header = RightView::middleRightView;

// The order of the steps matters: the tabs must exist before btnClick(0) styles them, and the
// notices are made hidden before the log-in check at the end shows the one that belongs to this
// base type. Base type 1 has the cloud limit notice, 3 the print record notice and an info button,
// 5 the size button.
Header::middleRightView(
	QList<QString> titles,
	int baseType,
	RightView *view,
	QWidget *parent)
: QWidget(parent)
, _titles(titles)
, _baseType(baseType)
, _rightView(view) {
	const auto font = AppFont(Scaled(14), 57);
	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(5, 0, 0, 0);
	layout->setSpacing(0);
	for (auto i = 0; i != int(titles.size()); ++i) {
		const auto tab = new QPushButton(titles[i], this);
		tab->setFont(font);
		tab->setContentsMargins(3, Scaled(6), 0, 0);
		tab->setFixedHeight(Scaled(28));
		tab->setCursor(Qt::PointingHandCursor);
		tab->setFlat(true);
		if (i > 0) {
			layout->addSpacing(Scaled(30));
		}
		layout->addWidget(tab, 0, Qt::AlignTop);
		// The index is captured by value, so each tab keeps reporting its own place after the loop
		// has moved on.
		QObject::connect(tab, &QPushButton::clicked, this, [=, this] {
			tabPressed(i);
		});
		_tabs.push_back(tab);
	}
	// Called directly and not through tabPressed, which may return early for the current tab and
	// otherwise reaches for the bottom bar as well.
	btnClick(0);
	if (baseType == 3) {
		_info = new Ui::IconButton(this, st::homePage.noticeButton);
		_info->setFixedSize(Scaled(16), Scaled(28));
		_info->setToolTip(Text(lng_homepae_login_message31));
		layout->addSpacing(Scaled(4));
		layout->addWidget(_info, 0, Qt::AlignTop);
	}
	layout->addSpacing(Scaled(15));
	_cloudNotice = makeNotice(1);
	_printNotice = makeNotice(2);
	layout->addWidget(_cloudNotice, 0, Qt::AlignTop);
	layout->addWidget(_printNotice, 0, Qt::AlignTop);
	if (baseType == 5) {
		layout->addSpacing(Scaled(20));
		_sizeButton = new QPushButton(Text(lng_msg_1_8_0_2), this);
		_sizeButton->setCheckable(true);
		_sizeButton->setCursor(Qt::PointingHandCursor);
		_sizeButton->setFixedSize(Scaled(140), Scaled(30));
		_sizeButton->setFont(AppFont(Scaled(14), 50));
		Ui::SetStyleSheet(_sizeButton, style::ScaleSheetPixels(
			"QPushButton{background: #FFFFFF; "
			"border: 1px solid #E6EBE9; border-radius: 4px; color: #1F2124; "
			"padding: 0px 8px 0px 16px; text-align: left;}"
			"QPushButton:hover, QPushButton:checked"
			"{border: 1px solid #1FABA5;}",
			style::Scale()));
		QObject::connect(_sizeButton, &QPushButton::clicked, this, [=, this] {
			toggleSizePopup();
		});
		layout->addWidget(_sizeButton, 0, Qt::AlignTop);
		Global::generalNotificationEvents(
		) | rpl::start_with_next([=, this](
				std::tuple<int, int, int, QString> v) {
			// The stream carries notifications of several kinds. Only a tuple starting with 5 and
			// -1 resets the size filter and the grid's pressed button; the others pass by here.
			if (std::get<0>(v) == 5 && std::get<1>(v) == -1) {
				setDefaultSize();
				if (_rightView) {
					_rightView->gridView()->btnPressed(-1, false);
				}
			}
		}, _lifetime);
	}
	layout->addStretch();
	setFixedHeight(Scaled(42));
	Ui::SetStyleSheet(this, "QWidget{background: #FFFFFF; border: 0px;}");

	auto &settings = Dialog::CurrentSettings();
	if (baseType == 1) {
		Data::Login::instance()->cloudTemplateNumsEvent(
		) | rpl::start_with_next([=, this](int count) {
			setCloudTemplateNum(count);
		}, _lifetime);
		if (HasToken()) {
			_cloudNotice->setVisible(settings.cloudLimitNoticeVisible() == 1);
			// Zero gives the bare title; the subscription above puts the number in once a count
			// arrives.
			setCloudTemplateNum(0);
		}
	} else if (baseType == 3) {
		if (HasToken()) {
			_printNotice->setVisible(
				settings.printRecordNoticeVisible() == 1);
		}
	}
}

// Makes a hidden notice of one of two types, 1 for the cloud limit and 2 for the print records.
// Closing it stores 0 in the matching setting and writes the settings at once. The constructor and
// setNoticeViewState show a notice only while its setting is 1, so a closed one stays away in
// later runs too.
QWidget *Header::makeNotice(int type) {
	const auto notice = new QWidget(this);
	notice->setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(notice, "QWidget{background: #FDF3F3; border: none; "
		"border-radius: 4px;}");
	const auto layout = new QHBoxLayout(notice);
	layout->setContentsMargins(8, 5, 6, 5);
	layout->setSpacing(15);
	const auto label = new Ui::PlainLabel(
		Text(type == 1
			? lng_homepae_login_message30
			: lng_homepae_login_message31),
		notice);
	auto font = AppFont(11, 50);
	label->setFont(font);
	label->setFixedHeight(17);
	Ui::SetStyleSheet(label, "QLabel{color: #D43030; background: transparent;}");
	const auto close = new Ui::IconButton(
		notice,
		st::homePage.noticeCloseButton);
	close->clicks() | rpl::start_with_next([=](Qt::MouseButton) {
		notice->hide();
		auto &settings = Dialog::CurrentSettings();
		if (type == 1) {
			settings.setCloudLimitNoticeVisible(0);
		} else {
			settings.setPrintRecordNoticeVisible(0);
		}
		WriteSettingsNow();
	}, _lifetime);
	layout->addWidget(label, 0, Qt::AlignVCenter);
	layout->addWidget(close, 0, Qt::AlignVCenter);
	notice->setFixedHeight(26);
	notice->hide();
	return notice;
}

// The entry for a user's press. The current tab is ignored, so pressing it again does not switch
// the section anew, and a real change hides the bar for several entries, whose selection belonged
// to the tab just left.
void Header::tabPressed(int tab) {
	if (tab == _currentTab || tab < 0 || tab >= int(_tabs.size())) {
		return;
	}
	_currentTab = tab;
	btnClick(tab);
	if (_rightView) {
		_rightView->bottomView()->hide();
	}
}

// Styles the tabs, then asks for section base type plus tab index: base type 1 with tab 1 gives
// section 2. It does not change _currentTab, which tabPressed sets beforehand; paintEvent reads
// that field for the underline after the update below.
void Header::btnClick(int tab) {
	const auto active = QString("QPushButton{color: #1F2124; "
		"background: transparent; border: 0px; text-align: left;}");
	const auto inactive = QString("QPushButton{color: #53565A; "
		"background: transparent; border: 0px; text-align: left;}");
	for (auto i = 0; i != int(_tabs.size()); ++i) {
		Ui::SetStyleSheet(_tabs[i], i == tab ? active : inactive);
	}
	// While either of these two headers is still null, a header under construction styles its tabs
	// and leaves the section alone.
	if (_rightView && _rightView->header(0)
		&& _rightView->header(4)) {
		_rightView->setViewType(_baseType + tab, true);
	}
	update();
}

void Header::toggleSizePopup() {
	const auto &show = CurrentHomeServices().showSizePopup;
	if (!show) {
		LogMissingHomeService("industry size popup");
		// The button is checkable and the click has already checked it, so without a popup it has
		// to be released here by hand.
		_sizeButton->setChecked(false);
		return;
	}
	// The popup answers at a time of its own, possibly after this header has been destroyed; the
	// guarded pointer turns such an answer into nothing.
	const auto weak = QPointer<middleRightView>(this);
	show(_sizeButton, [=, this](QString width, QString height, QString text) {
		if (!weak) {
			return;
		}
		sizeChosen(width, height, text);
	});
}

// Takes the popup's choice. Width and height are stored before the search starts, so that a search
// asking getSceneTemplateParm finds the new size and not the one before it. The search text is
// emptied first: choosing a size begins a search by size alone.
void Header::sizeChosen(QString width, QString height, QString text) {
	_sizeButton->setText(text);
	_sizeButton->setChecked(false);
	_width = width;
	_height = height;
	if (_rightView) {
		_rightView->topView()->clearSearchStr();
		_rightView->searchTemplate(QString());
	}
	AddHomeUsageEvent("industry_template_size", text);
}

QPushButton *Header::sizeButton() const {
	return _sizeButton;
}

// Back to no size: empty width and height stand for an unset filter. It starts no search, which is
// left to the caller. The button is null for base types other than 5.
void Header::setDefaultSize() {
	if (_sizeButton) {
		_sizeButton->setText(Text(lng_msg_1_8_0_2));
	}
	_width = QString();
	_height = QString();
}

// The count goes on the second tab: a title T with count 7 becomes T(7/50), and zero or less
// leaves T. It always starts from the stored title, so numbers do not pile up on the tab, and a
// header with fewer than two tabs is left alone.
void Header::setCloudTemplateNum(int count) {
	if (_tabs.size() < 2) {
		return;
	}
	_tabs[1]->setText((count > 0)
		? QString("%1(%2/50)").arg(_titles[1]).arg(count)
		: QString("%1").arg(_titles[1]));
	_tabs[1]->adjustSize();
}

// Shows or hides the notice of this base type without touching the settings. With no token nothing
// changes, and a notice whose setting is no longer 1 is not brought back by passing true.
void Header::setNoticeViewState(bool visible) {
	if (!HasToken()) {
		return;
	}
	const auto &settings = Dialog::CurrentSettings();
	if (_baseType == 3 && settings.printRecordNoticeVisible() == 1) {
		_printNotice->setVisible(visible);
	}
	if (_baseType == 1 && settings.cloudLimitNoticeVisible() == 1) {
		_cloudNotice->setVisible(visible);
	}
}

// The size comes from this header and the category from the grid. Without a right view or a grid
// the category is -1 with an empty name.
Data::Login::SceneFilter Header::getSceneTemplateParm() const {
	const auto grid = _rightView ? _rightView->gridView() : nullptr;
	return {
		grid ? grid->categoryId() : -1,
		_width,
		_height,
		grid ? grid->categoryName() : QString(),
	};
}

int Header::baseType() const {
	return _baseType;
}

int Header::currentTab() const {
	return _currentTab;
}

QPushButton *Header::tab(int index) const {
	return (index >= 0 && index < int(_tabs.size())) ? _tabs[index] : nullptr;
}

QWidget *Header::cloudNotice() const {
	return _cloudNotice;
}

QWidget *Header::printNotice() const {
	return _printNotice;
}

QWidget *Header::infoButton() const {
	return _info;
}

// Draws a grey line along the lower edge and the theme-coloured bar under the current tab. In a
// header 42 high the line is row 41 and the bar rows 36 to 38; a tab at x 40 and 60 wide gets a
// bar from 35, 70 wide.
void Header::paintEvent(QPaintEvent *e) {
	QWidget::paintEvent(e);
	auto p = QPainter(this);
	p.fillRect(0, height() - 1, width(), 1, QColor(0xF7, 0xF7, 0xF7));
	if (_currentTab >= 0 && _currentTab < int(_tabs.size())) {
		const auto tab = _tabs[_currentTab]->geometry();
		p.fillRect(
			tab.x() - 5,
			height() - 3 - 3,
			tab.width() + 10,
			3,
			st::themeColor->c);
	}
}

// The placeholder.

using NoData = RightView::NoDataView;

// The widgets for every kind are made once, and setLabelTxt later shows those it needs. The
// closing fitPicture needs the finished layout, because it reads the layout's spacing.
NoData::NoDataView(QWidget *parent, bool loginLayer)
: QWidget(parent)
, _loginLayer(loginLayer) {
	Ui::SetStyleSheet(this, "QWidget{background: #FFFFFF; border: 0px;}");
	_picture = new Ui::PlainLabel(this);
	setIcoLabelHeight(180);
	_text = new Ui::PlainLabel(this);
	_text->setFont(AppFont(Scaled(16), 50));
	_text->setFixedHeight(Scaled(22));
	_text->setAlignment(Qt::AlignCenter);
	_hint = new Ui::PlainLabel(Text(lng_msg_1_8_0_6), this);
	_hint->setFont(AppFont(Scaled(12), 50));
	Ui::SetStyleSheet(_hint, "QLabel{color: #999999;}");
	_hint->setFixedHeight(Scaled(20));
	_hint->setAlignment(Qt::AlignCenter);
	_hint->hide();
	_login = new Ui::PushButton(
		Text(lng_tabbar_login_info),
		this,
		st::homePage.loginButton);
	_login->setFixedSize(Scaled(210), Scaled(40));
	_login->hide();
	_login->clicks() | rpl::start_with_next([=](Qt::MouseButton) {
		ShowHomeLogin();
	}, _login->lifetime());
	_feedback = new Ui::PushButton(
		Text(lng_msg_1_8_0_7),
		this,
		st::homePage.emptyFeedbackButton);
	_feedback->setFixedSize(Scaled(210), Scaled(40));
	_feedback->hide();
	_feedback->clicks() | rpl::start_with_next([=, this](Qt::MouseButton) {
		sendFeedback();
	}, _feedback->lifetime());

	_retry = new Ui::PushButton(
		Text(lng_fireware_update_msg12),
		this,
		st::homePage.emptyFeedbackButton);
	_retry->setFixedSize(Scaled(210), Scaled(40));
	_retry->hide();
	_retry->clicks() | rpl::start_with_next([=, this](Qt::MouseButton) {
		// The callback is copied before it runs, so it may call setRetry and replace the stored
		// one without destroying the function being executed. An empty callback makes the button
		// do nothing.
		if (const auto retry = _retryCallback) {
			retry();
		}
	}, _retry->lifetime());

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(6);
	layout->addStretch();
	layout->addWidget(_picture, 0, Qt::AlignHCenter);
	layout->addWidget(_text, 0, Qt::AlignHCenter);
	layout->addWidget(_hint, 0, Qt::AlignHCenter);
	layout->addSpacing(Scaled(22));
	layout->addWidget(_login, 0, Qt::AlignHCenter);
	layout->addWidget(_feedback, 0, Qt::AlignHCenter);
	layout->addWidget(_retry, 0, Qt::AlignHCenter);
	layout->addStretch();
	fitPicture();
}

// Takes the size before scaling. It also brings back the empty-list picture, which feedbackSent
// may have replaced, and clears the remembered side so that the next fit loads the pixmap anew.
void NoData::setIcoLabelHeight(int size) {
	_pictureSize = size;
	_picturePath = QStringLiteral(":/Homepage/noData.png");
	_pictureSide = 0;
	fitPicture();
}

void NoData::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	fitPicture();
}

// Gives the picture what the shown widgets leave, up to its full size. At 100 % with spacing 6, a
// text 22 high and a button 40 high take 22 + 28 + 46 = 96. A height of 300 then leaves 204, cut
// to the full 180; 200 leaves 104; 140 leaves 44, under the least side of 48, and the picture is
// hidden.
void NoData::fitPicture() {
	// The constructor sets the picture size before the text label is made; that first call ends
	// here, and the constructor fits again at its end.
	if (!_text) {
		return;
	}
	// The layout puts its spacing between the shown widgets only.
	const auto spacing = layout() ? layout()->spacing() : 0;
	auto below = Scaled(22);
	for (const auto widget : std::initializer_list<QWidget*>{
			_text, _hint, _login, _feedback, _retry }) {
		// Asks isHidden and not isVisible: the latter is false for every child while the
		// placeholder itself is not on screen, and the sum would come out too small.
		if (!widget->isHidden()) {
			below += spacing + widget->height();
		}
	}
	const auto full = Scaled(_pictureSize);
	const auto side = std::clamp(height() - below, 0, full);
	// A small remainder of the picture says nothing: the text stands alone.
	const auto shown = (side >= std::min(full, Scaled(kLeastPicture)));
	_picture->setVisible(shown);
	// Loading and smooth scaling are skipped while the side stays the same. Code that changes the
	// picture must therefore set _pictureSide to 0 first, as setIcoLabelHeight and feedbackSent
	// do.
	if (!shown || side == _pictureSide) {
		return;
	}
	_pictureSide = side;
	_picture->setFixedSize(side, side);
	// Scaled from the resource each time and not from the pixmap on show, so that repeated
	// resizing does not blur it further.
	_picture->setPixmap(QPixmap(_picturePath).scaled(
		side,
		side,
		Qt::KeepAspectRatio,
		Qt::SmoothTransformation));
}

// Switches the placeholder to a kind. All optional widgets are hidden and the hint gets its usual
// text first, so nothing of the kind before remains. Kinds 3 and 4 then get their text and log-in
// button from setLoginState, 8 offers feedback and 9 a retry. The fit comes last, since it counts
// the widgets shown by then.
void NoData::setLabelTxt(int kind) {
	_kind = kind;
	_login->hide();
	_feedback->hide();
	_retry->hide();
	_hint->hide();
	_hint->setText(Text(lng_msg_1_8_0_6));
	setIcoLabelHeight(_pictureSize);
	switch (kind) {
	case 1: _text->setText(Text(lng_homepae_login_message17)); break;
	case 2: _text->setText(Text(lng_homepae_login_message15)); break;
	case 3: _text->setText(Text(lng_homepae_login_message16)); break;
	case 4: _text->setText(Text(lng_homepae_login_message18)); break;
	case 8:
		_text->setText(Text(lng_msg_1_8_0_5));
		_feedback->setText(Text(lng_msg_1_8_0_7));
		// feedbackSent leaves the button disabled after a success; a new empty result may be
		// reported again.
		_feedback->setDisabled(false);
		_feedback->show();
		_hint->show();
		break;
	case 9:
		// A list that could not be loaded is no empty result.
		_text->setText(Text(lng_industry_templates_load_failed));
		_hint->setText(Text(lng_industry_templates_load_hint));
		_hint->adjustSize();
		_hint->show();
		_retry->setDisabled(false);
		_retry->show();
		break;
	default: _text->setText(Text(lng_homepae_login_message19)); break;
	}
	_text->adjustSize();
	if (kind == 3 || kind == 4) {
		setLoginState(HasToken());
	}
	fitPicture();
}

// Kinds 3 and 4 have one text for a logged-in user and one that goes with the log-in button. For
// the other kinds the call changes nothing, so it may be made whatever is on show.
void NoData::setLoginState(bool loggedIn) {
	if (_kind == 3) {
		_text->setText(Text(loggedIn
			? lng_homepae_login_message16
			: lng_homepae_login_message28));
	} else if (_kind == 4) {
		_text->setText(Text(loggedIn
			? lng_homepae_login_message18
			: lng_homepae_login_message29));
	} else {
		return;
	}
	_text->adjustSize();
	_login->setVisible(!loggedIn);
	fitPicture();
}

void NoData::setFeedbackText(const QString &text) {
	_feedbackText = text;
}

void NoData::sendFeedback() {
	// Sent once: the button rests while the request runs.
	_feedback->setDisabled(true);
	// The answer may come after the placeholder is gone, so the callback holds a guarded pointer
	// and not this.
	const auto weak = QPointer<NoDataView>(this);
	Data::Login::instance()->feedback_v2(_feedbackText, [=](int code) {
		if (weak) {
			weak->feedbackSent(code);
		}
	});
}

// Only code 200 counts as sent. Another code enables the button again and reports the failure in a
// toast over the main widget, or over this window when there is none. After a success the button
// stays disabled with its new text until setLabelTxt chooses a kind again.
void NoData::feedbackSent(int code) {
	if (code != 200) {
		_feedback->setDisabled(false);
		const auto main = HomePage::Main();
		Ui::Toast::showToast(
			main ? static_cast<QWidget*>(main) : window(),
			Text(lng_homepae_login_fail),
			Ui::Toast::Fail,
			3000);
		return;
	}
	_picturePath = QStringLiteral(":/Homepage/feedbackNotice.png");
	_pictureSide = 0;
	fitPicture();
	_text->setText(Text(lng_msg_1_8_0_20));
	_feedback->setText(Text(lng_msg_1_8_0_21));
	_feedback->setDisabled(true);
}

void NoData::setRetry(std::function<void()> retry) {
	_retryCallback = std::move(retry);
}

QWidget *NoData::retryButton() const {
	return _retry;
}

QWidget *NoData::picture() const {
	return _picture;
}

QWidget *NoData::textLabel() const {
	return _text;
}

int NoData::kind() const {
	return _kind;
}

QString NoData::text() const {
	return _text->text();
}

QString NoData::feedbackText() const {
	return _feedbackText;
}

QWidget *NoData::loginButton() const {
	return _login;
}

QWidget *NoData::feedbackButton() const {
	return _feedback;
}

QWidget *NoData::hint() const {
	return _hint;
}

// The multi-select bar.

using Bottom = RightView::BottomView;

Bottom::BottomView(RightView *view, QWidget *parent)
: QWidget(parent)
, _rightView(view) {
	setFixedHeight(Scaled(70));
	setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(this, "QWidget{background: #FFFFFF; border: 0px;}");
	const auto shadow = new QGraphicsDropShadowEffect(this);
	shadow->setBlurRadius(6);
	shadow->setOffset(0, -2);
	shadow->setColor(QColor(0xEE, 0xEE, 0xEE));
	setGraphicsEffect(shadow);

	_count = new Ui::PlainLabel(this);
	_count->setFont(AppFont(Scaled(14), 50));
	_count->setFixedHeight(20);
	_selectAll = new Ui::CheckBox(
		QString(),
		this,
		st::homePage.templateCheckBox);
	_selectAll->setFixedSize(16, 16);
	_cancel = new Ui::PushButton(
		Text(lng_cancel),
		this,
		st::homePage.bottomCancelButton);
	_delete = new Ui::PushButton(
		Text(lng_toolbar_delete),
		this,
		st::homePage.bottomDeleteButton);

	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(15, 15, 15, 15);
	layout->setSpacing(12);
	layout->addWidget(_selectAll, 0, Qt::AlignLeft | Qt::AlignVCenter);
	layout->addWidget(_count);
	layout->addStretch();
	layout->addWidget(_cancel);
	layout->addWidget(_delete);

	// The bar does not know which entries are listed: the click is passed on as an event with the
	// box's new state.
	_selectAll->clickedEvent() | rpl::start_with_next([=, this](bool checked) {
		_selectAllEvents.fire_copy(checked);
	}, _lifetime);
	_cancel->clicks() | rpl::start_with_next([=, this](Qt::MouseButton) {
		cancel();
	}, _lifetime);
	_delete->clicks() | rpl::start_with_next([=, this](Qt::MouseButton) {
		askDelete();
	}, _lifetime);
	// With a total of -1 the zero selected entries do not equal it, so the box starts unticked.
	setNumber(0, -1);
}

// Shows the number and lets the box follow it: 3 of 3 ticks it, 2 of 3 unticks it. The box's Qt
// signals are held back meanwhile, and the earlier blocking state is restored, not simply switched
// off, in case a caller had blocked them already.
void Bottom::setNumber(int selected, int total) {
	_count->setText(Text(lng_homepae_info1).arg(selected));
	_count->adjustSize();
	const auto blocked = _selectAll->blockSignals(true);
	if (selected == total) {
		_selectAll->setChecked(true);
	} else if (_selectAll->isChecked()) {
		_selectAll->setChecked(false);
	}
	_selectAll->blockSignals(blocked);
}

void Bottom::setSectionType(int type) {
	_sectionType = type;
}

// Leaves the selection mode: sending false tells the subscribers to drop their selection before
// the bar disappears.
void Bottom::cancel() {
	_selectAll->setChecked(false);
	_selectAllEvents.fire(false);
	hide();
	if (_rightView) {
		_rightView->setGridViewHeight();
	}
}

// Asks first, and deletes nothing itself. The guarded pointer covers the time the question is
// open, in which the bar may be destroyed.
void Bottom::askDelete() {
	const auto weak = QPointer<BottomView>(this);
	const auto closed = [=] {
		if (!weak) {
			return;
		}
		weak->_selectAll->setChecked(false);
		weak->_selectAllEvents.fire(false);
		weak->hide();
		if (weak->_rightView) {
			weak->_rightView->setGridViewHeight();
		}
	};
	AskHomeDeletion(_sectionType, true, [=](bool checked) {
		if (weak) {
			// The delete event goes out before the closing steps. These send select-all false,
			// after which a subscriber could have no selection left to delete. The closing steps
			// check the pointer again, because a subscriber may have destroyed the bar in between.
			weak->_deleteEvents.fire_copy(checked);
		}
		closed();
	}, closed);
}

QString Bottom::countText() const {
	return _count->text();
}

Ui::CheckBox *Bottom::selectAllBox() const {
	return _selectAll;
}

rpl::producer<bool> Bottom::selectAllEvents() const {
	return _selectAllEvents.events();
}

rpl::producer<bool> Bottom::deleteEvents() const {
	return _deleteEvents.events();
}

void Bottom::paintEvent(QPaintEvent *e) {
	QWidget::paintEvent(e);
	auto p = QPainter(this);
	p.fillRect(0, 0, width(), 1, QColor(0xEE, 0xEE, 0xEE));
}

} // namespace Graphics
