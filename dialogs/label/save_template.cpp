/*
 * Collects a template name and a local or cloud target, and hands them to the saver through one
 * callback. The constructor creates the widgets, prepare() lays them out and subscribes to the
 * cards, the login results and the cloud list notices. Those events change the panel below the
 * cards, the mode of OK and the dialog height, and nameCheck() then decides whether OK is usable.
 * confirm() and cancel() both go through answer(), and the destructor sends a cancel if no answer
 * stands. The saver may destroy the dialog inside that call, so a QPointer is tested before
 * members are touched again.
 */
#include "dialogs/label/save_template.h"

#include "Data/data_login_state.h"
#include "Graphics/graphics_template.h"
#include "crl/crl_main_queue.h"
#include "dialogs/label/custom_line_edit.h"
#include "dialogs/label/label_services.h"
#include "lang/lang_instance.h"
#include "rpl/producer.h"
#include "styles/style_Dialog.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace Dialog {
namespace {

// The number of cloud templates at which OK is refused: 49 still passes, 50 does not.
constexpr auto kCloudLimit = 50;
// Extra dialog height while the cloud card is open, added to the base height.
constexpr auto kCloudGrowth = 25;

[[nodiscard]] QFont Font(QFont font, int pixels, int weight) {
	font.setPixelSize(style::ConvertScale(pixels));
	font.setWeight(weight);
	return font;
}

[[nodiscard]] Ui::PlainLabel *Text(
		QWidget *parent,
		const QString &text,
		const QFont &font,
		const QString &color) {
	const auto result = new Ui::PlainLabel(text, parent);
	result->setFont(font);
	Ui::SetStyleSheet(result, QStringLiteral(
		"QLabel { color: %1; background: transparent; border: none; }"
	).arg(color));
	return result;
}

} // namespace

// Kind 1 gets the local icon and texts; other values get the cloud ones.
SaveTemplate::TemplateView::TemplateView(int kind, QFont font, QWidget *parent)
: QWidget(parent)
, _kind(kind)
, _radio(new QRadioButton(this)) {
	// A plain QWidget subclass needs this attribute for its style sheet background and border to
	// be painted.
	setAttribute(Qt::WA_StyledBackground);
	setFixedSize(style::ConvertScale(456), style::ConvertScale(72));
	const auto icon = new Ui::PlainLabel(this);
	icon->setFixedSize(style::ConvertScale(18), style::ConvertScale(18));
	icon->setScaledContents(true);
	icon->setPixmap(QPixmap(Ui::imageName((kind == 1)
		? QStringLiteral(":/Homepage/local")
		: QStringLiteral(":/Homepage/upload"))));
	Ui::SetStyleSheet(icon, QStringLiteral("border: none;"));
	const auto title = Text(
		this,
		Lang::details::Current((kind == 1)
			? lng_savetemplate_login_local_templage
			: lng_savetemplate_login_cloud_template),
		Font(font, 14, QFont::Normal),
		QStringLiteral("#1F2124"));
	title->setFixedSize(style::ConvertScale(320), style::ConvertScale(20));
	const auto description = Text(
		this,
		Lang::details::Current((kind == 1)
			? lng_savetemplate_login_message3
			: lng_savetemplate_login_message4),
		Font(font, 12, QFont::Normal),
		QStringLiteral("#999999"));
	description->setWordWrap(true);
	description->setFixedSize(style::ConvertScale(420), style::ConvertScale(18));

	const auto size = style::ConvertScale(16);
	_radio->setAutoExclusive(true);
	_radio->setChecked(false);
	_radio->setFixedSize(size, size);
	// Each arg() call replaces all occurrences of the lowest marker left, so the size fills every
	// %1 first, then the two image names go to %2 and %3.
	Ui::SetStyleSheet(_radio, QString::fromLatin1(
		"QRadioButton {   border: none;  color: #999999; width: %1px; "
		"height: %1px;}QRadioButton:checked {    color: #1F2124;}"
		"QRadioButton::indicator {    width: %1px;    width: %1px;    "
		"image: url(%2);}QRadioButton::indicator:checked {    width: %1px;"
		"    width: %1px;    image: url(%3);}"
	).arg(size)
		.arg(Ui::imageName(QStringLiteral(":/Print/radio_normal")))
		.arg(Ui::imageName(QStringLiteral(":/Print/radio_checked"))));
	// Auto-exclusive radios live in different cards: each card is its own
	// group, the dialog keeps at most one chosen.
	connect(_radio, &QRadioButton::clicked, this, [=, this](bool checked) {
		// clicked comes from user clicks and not from QRadioButton::setChecked(), so changes made
		// by the dialog do not come back through this stream.
		_choices.fire_copy(checked);
	});

	const auto column = new QVBoxLayout(this);
	column->setContentsMargins(
		style::ConvertScale(15),
		style::ConvertScale(15),
		style::ConvertScale(15),
		style::ConvertScale(10));
	column->setSpacing(style::ConvertScale(4));
	const auto row = new QHBoxLayout();
	row->setSpacing(style::ConvertScale(6));
	row->addWidget(icon);
	row->addWidget(title);
	row->addStretch();
	row->addWidget(_radio);
	column->addLayout(row);
	column->addWidget(description);
	applyStyle(false);
}

rpl::producer<bool> SaveTemplate::TemplateView::selectCheck() const {
	return _choices.events();
}

bool SaveTemplate::TemplateView::isChecked() const {
	return _radio->isChecked();
}

// Sets the radio and the border together. The dialog calls this on both cards to keep one choice,
// so firing from here would send it back into its own handlers.
void SaveTemplate::TemplateView::setChecked(bool checked) {
	// An auto-exclusive radio cannot be unchecked by itself.
	_radio->setAutoExclusive(false);
	_radio->setChecked(checked);
	_radio->setAutoExclusive(true);
	applyStyle(checked);
}

void SaveTemplate::TemplateView::applyStyle(bool chosen) {
	Ui::SetStyleSheet(this, chosen
		? QStringLiteral(
			"QWidget{background: #FFFFFF; border: 1px solid %1; "
			"border-radius: 4px;}").arg(st::themeColor->c.name())
		: QStringLiteral(
			"QWidget{background: #FFFFFF; border: 1px solid #EAEBEF; "
			"border-radius: 4px;}"));
}

void SaveTemplate::TemplateView::mousePressEvent(QMouseEvent *e) {
	if (isChecked()) {
		setChecked(false);
	} else {
		// The card does not check itself here: the dialog's handler does that and unchecks the
		// other card in the same step.
		_choices.fire(true);
	}
	QWidget::mousePressEvent(e);
}

// Hovering borrows the border of a chosen card without touching the radio; leaveEvent() puts back
// the one that matches the real state.
void SaveTemplate::TemplateView::enterEvent(QEvent *e) {
	applyStyle(true);
	setCursor(Qt::PointingHandCursor);
	QWidget::enterEvent(e);
}

void SaveTemplate::TemplateView::leaveEvent(QEvent *e) {
	applyStyle(isChecked());
	unsetCursor();
	QWidget::leaveEvent(e);
}

void SaveTemplate::TemplateView::paintEvent(QPaintEvent *e) {
	QWidget::paintEvent(e);
}

SaveTemplate::CloudUsageView::CloudUsageView(
	QFont font,
	int count,
	QWidget *parent)
: QWidget(parent)
, _count(new Ui::PlainLabel(this))
, _bar(new Ui::ProgressBar(this))
, _manage(new Ui::PushButton(
	Lang::details::Current(lng_savetemplate_login_manage),
	this,
	st::saveTemplate.usageButton))
, _font(font)
, _kept(count) {
	setAttribute(Qt::WA_StyledBackground);
	setFixedSize(style::ConvertScale(458), style::ConvertScale(72));
	Ui::SetStyleSheet(this, QStringLiteral(
		"QWidget{background: #F7F7F7; border: none; border-radius: 4px;}"));
	_count->setTextFormat(Qt::RichText);
	_count->setFont(Font(font, 12, QFont::Normal));
	_bar->setFixedSize(style::ConvertScale(426), style::ConvertScale(6));
	_bar->setRange(0, 100);
	_bar->setTextVisible(false);
	// setOverrideFont() receives an address, so the font is static to outlive this constructor.
	// The one object is shared by all usage views and is assigned again for each new view.
	static auto manageFont = QFont();
	manageFont = Font(font, 10, QFont::Normal);
	_manage->setOverrideFont(&manageFont);
	const auto textWidth = QFontMetrics(manageFont).horizontalAdvance(
		_manage->text());
	// Leaves the text at least four pixels of spare width: with a text of 60, a button of 63
	// becomes 64, and one of 64 is left alone.
	if (_manage->width() <= textWidth + 3) {
		_manage->setFixedWidth(textWidth + 4);
	}
	_manage->assignClickCallback([=, this] { _open.fire({}); });

	const auto column = new QVBoxLayout(this);
	column->setContentsMargins(
		style::ConvertScale(15),
		style::ConvertScale(11),
		style::ConvertScale(15),
		style::ConvertScale(11));
	column->setSpacing(style::ConvertScale(6));
	const auto row = new QHBoxLayout();
	row->addWidget(_count);
	row->addStretch();
	row->addWidget(_manage);
	column->addLayout(row);
	column->addWidget(_bar);

	setUsedValue(count);
	_manage->setVisible(count >= 45);
}

void SaveTemplate::CloudUsageView::setUsedValue(int count) {
	// From 46 up the bar is red, from 36 to 45 orange, and below that it has the theme colour.
	_barColor = (count >= 46)
		? QStringLiteral("#D43030")
		: (count >= 36)
		? QStringLiteral("#F59A00")
		: st::themeColor->c.name();
	// The limit is 50, so one template is two percent: 30 gives 60, and 50 or more gives 100. Zero
	// is drawn as 2, so that a sliver of the bar stays visible.
	_bar->setValue(count ? std::min(count * 2, 100) : 2);
	Ui::SetStyleSheet(_bar, QStringLiteral(
		"QProgressBar { border-radius: 3px; background-color: #ebebeb; "
		"height: 6px; }                     QProgressBar::chunk { "
		"background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0,stop:0 %1, "
		"stop:1 %1); border-radius: 3px; }").arg(_barColor));
	_count->setText(Lang::details::Current(lng_savetemplate_login_message6)
		.arg(count)
		.arg(kCloudLimit));
	// Depends on the kept count and not on the argument, so a caller with a fresh count has to
	// call setKeptCount() before this method.
	_manage->setVisible(_kept > 45);
}

int SaveTemplate::CloudUsageView::barValue() const {
	return _bar->value();
}

QString SaveTemplate::CloudUsageView::countText() const {
	return _count->text();
}

rpl::producer<> SaveTemplate::CloudUsageView::openDialogEvent() const {
	return _open.events();
}

SaveTemplate::SaveTemplate(
	QFont font,
	std::shared_ptr<Graphics::Template> header,
	bool managerFlag,
	QWidget *parent,
	Main::SaveChooser choose)
: Content(parent)
, _font(font)
, _header(std::move(header))
, _managerFlag(managerFlag)
, _choose(std::move(choose)) {
	Ui::SetStyleSheet(this, QStringLiteral(
		"QWidget{ background: #FFFFFF; border: none; border-radius: 8px; }"));
	_title = Text(
		this,
		Lang::details::Current(lng_savetemplate_title),
		Font(font, 16, 57),
		QStringLiteral("#1F2124"));
	_title->setFixedHeight(style::ConvertScale(22));
	_nameCaption = Text(
		this,
		Lang::details::Current(lng_savetemplate_login_template_name),
		Font(font, 14, QFont::Normal),
		QStringLiteral("#1F2124"));
	_nameCaption->setTextFormat(Qt::RichText);
	_nameCaption->setFixedHeight(style::ConvertScale(20));
	_optionsCaption = Text(
		this,
		Lang::details::Current(lng_savetemplate_login_save_template),
		Font(font, 14, QFont::Normal),
		QStringLiteral("#1F2124"));
	_optionsCaption->setTextFormat(Qt::RichText);
	_optionsCaption->setFixedHeight(style::ConvertScale(20));

	_strip = new QWidget(this);
	_strip->setAttribute(Qt::WA_StyledBackground);
	_strip->setFixedSize(style::ConvertScale(458), style::ConvertScale(32));
	Ui::SetStyleSheet(_strip, QStringLiteral(
		"QWidget{ background: #fdf3f3; color: #D43030; border: none; "
		"border-radius: 4px; }"));
	const auto stripIcon = new Ui::PlainLabel(_strip);
	stripIcon->setFixedSize(style::ConvertScale(12), style::ConvertScale(12));
	stripIcon->setScaledContents(true);
	stripIcon->setPixmap(
		QPixmap(Ui::imageName(QStringLiteral(":/Homepage/waring"))));
	const auto stripText = Text(
		_strip,
		Lang::details::Current(lng_savetemplate_login_message5),
		Font(font, 11, QFont::Normal),
		QStringLiteral("#D43030"));
	stripText->setFixedSize(style::ConvertScale(380), style::ConvertScale(18));
	const auto stripRow = new QHBoxLayout(_strip);
	stripRow->setContentsMargins(
		style::ConvertScale(15),
		0,
		style::ConvertScale(15),
		0);
	stripRow->setSpacing(style::ConvertScale(4));
	stripRow->addWidget(stripIcon);
	stripRow->addWidget(stripText);
	stripRow->addStretch();

	_name = new Ui::CustomLineEdit(st::saveTemplate.nameEdit, this);
	_name->setPlaceholderText(
		Lang::details::Current(lng_savetemplate_template_name_placeholder));
	// The header may be null; the name then starts empty and OK stays disabled until one is typed.
	_name->setText(_header ? _header->templateName() : QString());
	_local = new TemplateView(1, font, this);
	_cloud = new TemplateView(2, font, this);
	_usage = new CloudUsageView(font, CloudTemplateCount(), this);
	_ok = new Ui::PushButton(
		Lang::details::Current(lng_ok),
		this,
		st::saveTemplate.saveButton,
		true);
	_ok->setEnabled(false);
	_cancel = new Ui::PushButton(
		Lang::details::Current(lng_cancel),
		this,
		st::loginDialog.noticeCancelButton);
}

// Covers closing by ways other than confirm() and cancel(). The saver is told std::nullopt here
// unless an earlier answer still stands.
SaveTemplate::~SaveTemplate() {
	qDebug() << "SaveTemplate::~SaveTemplate .....";
	stopListening();
	// Closed without an answer that went ahead: the saver ends the save.
	if (!_answered && _choose) {
		const auto choose = std::move(_choose);
		choose(std::nullopt);
	}
}

// Returns true without a call when an answer already stands or no chooser was given; otherwise
// returns what the chooser reports.
bool SaveTemplate::answer(std::optional<Main::SaveChoice> choice) {
	if (_answered || !_choose) {
		return true;
	}
	const auto cancelled = !choice.has_value();
	// A local copy, so the callable survives if the call destroys this dialog and its members.
	const auto choose = _choose;
	// The waiting layer of a cloud save may replace this dialog at once.
	_answered = true;
	const auto went = choose(std::move(choice));
	// A refused save may be answered again, or be cancelled by the destructor. A cancel stays
	// final even when the chooser returns false, so it is not sent twice.
	if (!went && !cancelled) {
		_answered = false;
	}
	return went;
}

void SaveTemplate::prepare() {
	_baseSize = QSize(
		st::saveTemplate.size.width(),
		st::saveTemplate.size.height());

	_column = new QVBoxLayout(this);
	_column->setContentsMargins(st::saveTemplate.padding);
	_column->setSpacing(0);
	_column->addWidget(_title);
	_column->addSpacing(style::ConvertScale(30));
	_column->addWidget(_nameCaption);
	_column->addSpacing(style::ConvertScale(10));
	_column->addWidget(_name);
	_column->addSpacing(style::ConvertScale(20));
	_column->addWidget(_optionsCaption);
	_column->addSpacing(style::ConvertScale(10));
	_column->addWidget(_local);
	_column->addSpacing(style::ConvertScale(10));
	_column->addWidget(_cloud);
	// Negative spacing pulls the strip or the usage panel up towards the cloud card it belongs to.
	_column->addSpacing(-style::ConvertScale(4));
	_column->addWidget(_strip);
	_column->addWidget(_usage);
	_column->addStretch();
	const auto buttons = new QHBoxLayout();
	buttons->addStretch();
	buttons->addWidget(_cancel);
	buttons->addSpacing(style::ConvertScale(12));
	buttons->addWidget(_ok);
	_column->addLayout(buttons);

	// Everything shown with one card open below it must fit.
	_strip->hide();
	_usage->hide();
	// Hidden widgets take no room in a layout, so the hint leaves out the usage panel and its
	// height is added by hand. With a hint of 440 and a panel of 72, at a scale of 1, 522 is
	// needed: a styled height of 500 grows to 522, and 540 stays.
	const auto needed = _column->sizeHint().height()
		+ _usage->height()
		+ style::ConvertScale(10);
	_baseSize.setHeight(std::max(_baseSize.height(), needed));
	applySize(_baseSize);

	_cancel->assignClickCallback([=, this] { cancel(); });
	_ok->assignClickCallback([=, this] { confirm(); });
	_local->selectCheck() | rpl::start_with_next([=, this](bool value) {
		localChoice(value);
	}, lifetime());
	_cloud->selectCheck() | rpl::start_with_next([=, this](bool value) {
		cloudChoice(value);
	}, lifetime());
	_usage->openDialogEvent() | rpl::start_with_next([=, this](
			rpl::empty_value) {
		openManager();
	}, lifetime());
	connect(_name, &QLineEdit::textChanged, this, [=, this] { nameCheck(); });
	// This subscription and the notices below live in _listening and not in lifetime(), so that
	// stopListening() can end them while the dialog still exists.
	Data::CurrentLogin().loginResEvent(
	) | rpl::start_with_next([=, this](int code) {
		loginResult(code);
	}, _listening);
	const auto &services = LabelServices();
	if (services.catalogueNotices) {
		// The handler captures this pointer instead of the dialog, because a queued reply can
		// outlive it.
		const auto weak = QPointer<SaveTemplate>(this);
		services.catalogueNotices(
		) | rpl::start_with_next([=](int notice) {
			// The cloud list's reply; it may come from the worker's thread.
			if (notice == 1 || notice == 11) {
				// Moves the work to the main thread, where widgets may be touched. The test sits
				// inside the queued call because the dialog can close between the notice and its
				// turn.
				crl::on_main([=] {
					if (weak && !weak->_closing) {
						weak->usageReloaded();
					}
				});
			}
		}, _listening);
	}
	if (services.setCatalogueNotice) {
		// Paired with the false sent by stopListening().
		services.setCatalogueNotice(true);
	}

	// Restores the earlier target of the document. A cloud template wins over the id test; a
	// header with another kind and no positive id leaves both cards open. setChecked() fires
	// nothing, so the panel is shown by hand.
	if (_header && _header->templateKind == 2) {
		_cloud->setChecked(true);
		_usage->show();
	} else if (_header && _header->templateId > 0) {
		_local->setChecked(true);
	}
	_usage->lower();
	nameCheck();
	// The body is shown before it is built, and a hidden window shows it
	// later: the usage is refreshed on both.
	refreshUsage();
}

void SaveTemplate::showEvent(QShowEvent *e) {
	Content::showEvent(e);
	// _column is null until prepare() has run, so an earlier show event skips the refresh.
	if (_column) {
		refreshUsage();
	}
}

// Redraws the bar from the current count but leaves the kept count as it was; usageReloaded()
// updates both.
void SaveTemplate::refreshUsage() {
	const auto count = CloudTemplateCount();
	_usage->setUsedValue(count);
	const auto token = HasLoginToken();
	if (token && count > 0 && _cloud->isChecked()) {
		_usage->show();
		_strip->hide();
		_ok->setEnabled(count < kCloudLimit);
	} else if (!token && _cloud->isChecked()) {
		_ok->setEnabled(false);
	}
}

void SaveTemplate::applySize(QSize size) {
	_size = size;
	setSize(size);
}

// The mode sets the text of OK and also what confirm() does: 0 saves, 1 opens the login.
void SaveTemplate::setOk(int mode) {
	_okMode = mode;
	_ok->setText(Lang::details::Current(
		mode ? lng_savetemplate_login_now : lng_ok));
}

// Choosing local closes whatever the cloud card had opened and returns to the base height.
void SaveTemplate::localChoice(bool value) {
	if (value) {
		const auto blockCloud = QSignalBlocker(_cloud);
		const auto blockLocal = QSignalBlocker(_local);
		_cloud->setChecked(false);
		_local->setChecked(true);
		_ok->setEnabled(true);
	} else {
		_ok->setEnabled(_cloud->isChecked());
	}
	_strip->hide();
	_usage->hide();
	setOk(0);
	applySize(_baseSize);
	// Has the last word on OK: the setEnabled() calls above look at the cards alone, and an empty
	// name turns the button off again here.
	nameCheck();
}

// With a login token the usage panel opens and OK needs room in the cloud. Without one the login
// strip opens and OK turns into the login button, for which the count does not matter.
void SaveTemplate::cloudChoice(bool value) {
	if (!value) {
		_strip->hide();
		_usage->hide();
		setOk(0);
		applySize(_baseSize);
		_ok->setEnabled(_local->isChecked());
		nameCheck();
		return;
	}
	{
		const auto blockCloud = QSignalBlocker(_cloud);
		const auto blockLocal = QSignalBlocker(_local);
		_cloud->setChecked(true);
		_local->setChecked(false);
	}
	if (HasLoginToken()) {
		_strip->hide();
		_usage->show();
		_ok->setEnabled(_usage->keptCount() < kCloudLimit);
		setOk(0);
	} else {
		_strip->show();
		setOk(1);
		_ok->setEnabled(true);
	}
	// Computed from the base and not from the current height, so choosing the card repeatedly does
	// not add up: 522 gives 547 each time.
	applySize(QSize(_baseSize.width(), _baseSize.height() + kCloudGrowth));
	nameCheck();
}

void SaveTemplate::nameCheck() {
	// A name alone is not enough: OK also waits for a card, and for room
	// in the cloud when the cloud is chosen while logged in.
	const auto chosen = _local->isChecked()
		|| (_cloud->isChecked()
			&& (_okMode == 1 || _usage->keptCount() < kCloudLimit));
	// With 50 templates kept, a typed name and the cloud card chosen, OK is off in mode 0 but on
	// in mode 1, where it leads to the login. An empty name turns it off in both.
	const auto disabled = _name->text().isEmpty() || !chosen;
	if (_ok->isDisabled() != disabled) {
		_ok->setDisabled(disabled);
	}
}

// Codes other than 101 and 102 are ignored. Without a token both lead to login mode; with one, 101
// reloads the usage and 102 changes nothing.
void SaveTemplate::loginResult(int code) {
	if (code != 101 && code != 102) {
		return;
	}
	if (!HasLoginToken()) {
		_strip->show();
		setOk(1);
		_ok->setEnabled(true);
		nameCheck();
		return;
	}
	if (code == 101) {
		usageReloaded();
	}
}

void SaveTemplate::usageReloaded() {
	const auto count = ReloadCloudTemplateCount();
	// The kept count goes first: setUsedValue() reads it for the manage button, and nameCheck()
	// below compares it with the limit.
	_usage->setKeptCount(count);
	_usage->setUsedValue(count);
	_strip->hide();
	_usage->show();
	_ok->setEnabled(count < kCloudLimit);
	setOk(0);
	nameCheck();
}

void SaveTemplate::openManager() {
	if (const auto &show = LabelServices().showCloudManager) {
		show(_header, _managerFlag);
	}
}

// May run more than once: the closing paths call it, and the destructor calls it again.
void SaveTemplate::stopListening() {
	_listening.destroy();
	if (const auto &notice = LabelServices().setCatalogueNotice) {
		notice(false);
	}
}

void SaveTemplate::confirm() {
	// _closing stays true while a save is being handed over or is under way, so a second click
	// cannot start another one.
	if (_closing || !_ok->isEnabled() || _ok->isDisabled()) {
		return;
	}
	// Login leaves _closing unset: the dialog stays open behind it, and loginResult() switches OK
	// back to saving.
	if (_okMode == 1) {
		ShowLoginDialog();
		return;
	}
	const auto local = _local->isChecked();
	if (!local && !_cloud->isChecked()) {
		// Nothing chosen: nothing happens.
		return;
	}
	const auto name = _name->text();
	if (name.isEmpty()) {
		return;
	}
	_closing = true;
	AddLabelUsageEvent(
		QStringLiteral("template_save"),
		QString::fromUtf8("保存方式：%1").arg(local
			? QString::fromUtf8("本地模板")
			: QString::fromUtf8("云模板")));
	// The chooser may delete this dialog before answer() returns.
	const auto weak = QPointer<SaveTemplate>(this);
	auto settled = std::function<void(bool)>();
	if (!local) {
		// The save can settle long after this call, so the callback holds the weak pointer and
		// does nothing once the dialog is gone.
		settled = [=](bool went) {
			if (weak) {
				weak->cloudSettled(went);
			}
		};
		// Set before answer(), because the saver may call settled from inside it; cloudSettled()
		// ignores a report when the flag is not up.
		_cloudWaiting = true;
	}
	const auto went = answer(Main::SaveChoice{
		.name = name,
		.cloud = !local,
		.replacing = local ? nullptr : this,
		.settled = std::move(settled),
	});
	if (!weak) {
		return;
	} else if (local) {
		// A local save closes the dialog whatever was returned. If it was refused, answer() has
		// cleared _answered, and the destructor then sends the cancel.
		stopListening();
		closeDialog();
		return;
	} else if (!went) {
		_cloudWaiting = false;
		// The cloud save stopped at once (its message is on this dialog):
		// the dialog stays and OK waits no more.
		_closing = false;
		_ok->stopLoading();
		return;
	} else if (_cloudWaiting) {
		// Its transfers run on: OK rests with its loading mark until the
		// save settles.
		_ok->restLoading([this] { return _cloudWaiting; });
	}
}

void SaveTemplate::cloudSettled(bool went) {
	// Takes the flag down as it reads it, so the first report counts and a repeated one, or one
	// after a refused start, is dropped.
	if (!std::exchange(_cloudWaiting, false)) {
		return;
	} else if (went) {
		stopListening();
		closeDialog();
		return;
	}
	// Stopped before its request (its message is shown): the dialog stays
	// and may answer again.
	_answered = false;
	_closing = false;
	_ok->setDisabled(false);
	_ok->stopLoading();
}

void SaveTemplate::cancel() {
	// Also true while a cloud save is under way, so Cancel does nothing until that save settles.
	if (_closing) {
		return;
	}
	_closing = true;
	// Comes before the answer, so that no login result or list notice reaches a dialog on its way
	// out.
	stopListening();
	const auto weak = QPointer<SaveTemplate>(this);
	// Marks the dialog as answered, which keeps the destructor from sending a second cancel.
	answer(std::nullopt);
	if (weak) {
		closeDialog();
	}
}

} // namespace Dialog
