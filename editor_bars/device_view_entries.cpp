/*
 * Builds the widgets that fill the popup: section headers, printer entries, the placeholder, the
 * "new" badge and the error line. An entry creates its shared children first, then either the
 * printer row or the placeholder row, and finish() settles visibility and subscriptions; a rebuild
 * of the popup replaces entries rather than updating them. Clicks leave an entry as requests on
 * its event stream, with its own copy of the printer's description, and the popup carries them
 * out. Printer events may come from other threads, so they go through PostTo() to the GUI thread.
 * One movie and one timer per entry serve the search animation, and the same movie also animates a
 * busy Connect button.
 */
#include "editor_bars/device_view.h"

#include "crl/crl_main_queue.h"
#include "editor_bars/chrome_services.h"
#include "editor_bars/create_image.h"
#include "editor_bars/printer_access.h"
#include "lang/lang_instance.h"
#include "printing/usb_printer.h"
#include "ui/image/image_prepare.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/style/style_palette.h"
#include "ui/widgets/plain_label.h"
#include "widgets_extra/combination_button.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QMovie>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QSpacerItem>
#include <QtCore/QTimer>

#include <algorithm>

namespace ToolBar {
namespace {

using Ui::Platform::PrinterBaseInfo;

constexpr auto kWaitingMovie = ":/Create/waiting.gif";

int S(int value) {
	return style::ConvertScale(value);
}

QString Text(ushort key) {
	return Lang::details::Current(key);
}

// The status message's width: the design width, wider where one of its
// texts needs it and the entry has the room.
[[nodiscard]] int MessageWidth(const QFont &font, const QStringList &texts) {
	const auto metrics = QFontMetrics(font);
	auto result = S(200);
	for (const auto &text : texts) {
		// The 4 extra units are spare room. Where S(n) is n, a text 230 wide gives 234, and one
		// 400 wide is held at 380 by the limit below.
		result = std::max(result, metrics.horizontalAdvance(text) + S(4));
	}
	return std::min(result, S(380));
}

// The hint's width: each of its lines whole where the entry has the room,
// else the narrowest width that breaks it into no more lines, so that no
// line ends up with a lone word.
[[nodiscard]] int HintWidth(const Ui::PlainLabel *hint) {
	// Reads the label's font and text, so both have to be set before the call.
	const auto metrics = QFontMetrics(hint->font());
	const auto text = hint->text();
	const auto lines = [&](int width) {
		const auto flags = int(Qt::TextWordWrap) | int(Qt::AlignCenter);
		const auto rect = metrics.boundingRect(
			QRect(0, 0, width, 100000),
			flags,
			text);
		// Turns the height into a line count. The counts are only compared with each other; the
		// lower bound of 1 prevents a division by zero.
		return rect.height() / std::max(metrics.lineSpacing(), 1);
	};
	auto widest = 0;
	for (const auto &line : text.split('\n')) {
		widest = std::max(widest, metrics.horizontalAdvance(line) + 1);
	}
	const auto room = S(380);
	auto high = std::max(std::min(widest, room), S(240));
	auto low = S(120);
	const auto count = lines(high);
	while (low < high) {
		const auto middle = (low + high) / 2;
		if (lines(middle) <= count) {
			high = middle;
		} else {
			low = middle + 1;
		}
	}
	// Widths under the minimum are raised again, which cannot add lines. Where S(n) is n, a hint
	// only 200 wide ends at 240.
	return std::max(high, S(240));
}

// The weights are on Qt's 0 to 99 scale, where 50 is Normal and 57 is Medium.
QFont PixelFont(QFont font, int pixelSize, int weight) {
	font.setPixelSize(S(pixelSize));
	font.setWeight(weight);
	return font;
}

// Gives the colour as #rrggbb for a style sheet; any alpha is lost.
QString ThemeName(const style::internal::Color &color) {
	return color->c.name();
}

// Runs on the GUI thread for a widget that still exists; the handlers of
// the printer manager's streams may fire on other threads.
template <typename Widget, typename Callback>
void PostTo(const QPointer<Widget> &widget, Callback callback) {
	crl::on_main([widget, callback = std::move(callback)] {
		// Tested inside the posted call, on the thread that deletes widgets, so the widget cannot
		// vanish between the test and the callback.
		if (widget) {
			callback(widget.data());
		}
	});
}

} // namespace

// Section header.

void DeviceView::state_view::CustomQPushButton::enterEvent(QEvent *e) {
	Q_UNUSED(e);
	setIcon(createIcon(":/ToolBar/refresh_hover"));
}

void DeviceView::state_view::CustomQPushButton::leaveEvent(QEvent *e) {
	Q_UNUSED(e);
	setIcon(createIcon(":/ToolBar/refresh"));
}

DeviceView::state_view::state_view(bool myDevices, bool other)
: QWidget(nullptr)
, _myDevices(myDevices) {
	_title = new Ui::PlainLabel(this);
	_title->setFont(PixelFont(_title->font(), 14, 57));
	_title->setFixedHeight(S(20));
	// The popup makes its headers with (true, false) and (false, false), which gives the first and
	// the last of these three titles.
	_title->setText(Text(myDevices
		? lng_fireware_update_msg1
		: other
		? lng_device_title_other
		: lng_fireware_update_msg2));
	Ui::SetStyleSheet(_title, "QLabel{background: transparent; color: #1F2124; border:0px;}");

	_search = new CustomQPushButton(this);
	const auto font = PixelFont(_search->font(), 12, 50);
	const auto text = Text(lng_bottom_device_search);
	_search->setFont(font);
	_search->setText(text);
	Ui::SetStyleSheet(_search,
		"QPushButton{background: transparent; color: #7BB7B5; border:0px; }"
		"QPushButton:hover{background: transparent; color: #1FABA5; border:0px; }");
	_search->setIcon(createIcon(":/ToolBar/refresh"));
	// The extra 28 leaves room beside the text for the icon; a caption 70 wide gives a button 98
	// wide where S(n) is n.
	_search->setFixedSize(
		QFontMetrics(font).horizontalAdvance(text) + S(28),
		S(18));
	_search->setCursor(Qt::PointingHandCursor);
	QObject::connect(_search, &QPushButton::clicked, this, [=, this] {
		// Printers found by Bluetooth are found anew.
		PrinterManager()->clearPrinter(QString(), 2);
		_opEvent.fire({ 2, QString() });
	});

	_movie = new QMovie(kWaitingMovie, QByteArray(), this);
	_restoreTimer = new QTimer(this);
	_restoreTimer->setSingleShot(true);
	QObject::connect(_movie, &QMovie::frameChanged, this, [=, this] {
		_search->setIcon(QIcon(_movie->currentPixmap()));
	});

	_layout = new QHBoxLayout(this);
	_layout->setContentsMargins(S(16), 0, S(16), 0);
	_layout->setSpacing(S(14));
	_layout->addWidget(_title);
	_layout->addStretch();
	_layout->addWidget(_search, 0, Qt::AlignHCenter);
	_search->setVisible(!myDevices);

	// The popup adds up the height() of its parts before they are laid out, so the size is fixed
	// here.
	setFixedSize(S(385), S(48));
	hide();

	const auto weak = QPointer<state_view>(this);
	PrinterManager()->bluetoothScaningEvent(
	) | rpl::start_with_next([weak](const std::tuple<int, QString, int> &event) {
		if (std::get<0>(event) != 2) {
			return;
		}
		PostTo(weak, [](state_view *header) {
			// Two delays of 100 ms follow each other, so the button recovers about 200 ms after
			// the event, later than the popup's own rebuild at 100 ms. If no animation was ever
			// started, the timer has no handler and nothing happens.
			QTimer::singleShot(100, header, [header] {
				header->_restoreTimer->start(100);
			});
		});
	}, _lifetime);
}

DeviceView::state_view::~state_view() {
	_lifetime.destroy();
}

rpl::producer<std::tuple<int, QString>> DeviceView::state_view::opEvent() const {
	return _opEvent.events();
}

void DeviceView::state_view::startMovie() {
	_search->setEnabled(false);
	_movie->start();
	QObject::connect(_restoreTimer, &QTimer::timeout, this, [=, this] {
		restore();
	});
}

void DeviceView::state_view::restore() {
	// Stopped first; a later frame would put the movie's picture back over the icon.
	_movie->stop();
	_search->setEnabled(true);
	_search->setIcon(createIcon(":/ToolBar/refresh"));
}

Ui::PlainLabel *DeviceView::state_view::titleLabel() const {
	return _title;
}

QPushButton *DeviceView::state_view::searchButton() const {
	return _search;
}

bool DeviceView::state_view::movieRunning() const {
	return _movie->state() == QMovie::Running;
}

void DeviceView::state_view::mousePressEvent(QMouseEvent *e) {
	// The press stays here and does not reach the popup.
	e->accept();
}

// List entry.

DeviceView::device_item::device_item(
	bool connected,
	PrinterBaseInfo info,
	bool otherPlaceholder,
	QString connectingName)
: QWidget(nullptr)
, _connected(connected)
, _otherPlaceholder(otherPlaceholder)
, _info(info) {
	// The order matters: the name is an input of the classification, and the classification
	// decides the sheet below and which row is built.
	_displayName = EntryDisplayName(_info, Text(lng_msg_1_9_0_41));
	_kind = ClassifyEntry(_info, _displayName);
	// Before the children: a sheet set on a parent restyles every child.
	Ui::SetStyleSheet(this, (_otherPlaceholder || _kind == DeviceEntryKind::Placeholder)
		? "QWidget{background-color: #ffffff;}"
		: "QWidget{background-color: #ffffff;} QWidget:Hover {background-color: #f7f7f7;}");
	setAttribute(Qt::WA_StyledBackground);
	if (EntryOffersSwitch(_connected, _info)) {
		_switch = new Ui::CombinationButton(
			Text(_info.connectedOverUsb ? lng_msg_1_9_0_43 : lng_msg_1_9_0_44),
			this);
	}

	_nameColumn = new QWidget(this);
	Ui::SetStyleSheet(_nameColumn, "QWidget{background: transparent; border: none;}");
	_nameColumn->setFixedHeight(S(40));
	// Names may come from any Bluetooth peer: plain text, and pictures only
	// from the manager's picture folder.
	_pictureFile = PrinterManager()->getPrinterImage(
		EntryPictureKey(_info, _displayName));
	const auto column = new QVBoxLayout(_nameColumn);
	column->setContentsMargins(0, 0, 0, 0);
	column->setSpacing(S(4));

	_badge = new CustomQLabel(this);
	_badge->hide();

	_placeholderPicture = new Ui::PlainLabel(this);
	Ui::SetStyleSheet(_placeholderPicture,
		"QLabel{background: transparent; color: #181c33; border:0px;}");
	_placeholderPicture->setFixedSize(S(44), S(44));
	const auto noDevice = createImage(":/ToolBar/sPrinter");
	// Scales to the label's size at the time of the call, so it has to run again after the label
	// is resized.
	const auto setNoDevicePicture = [=, this] {
		if (!noDevice.isNull()) {
			_placeholderPicture->setPixmap(QPixmap::fromImage(noDevice.scaled(
				_placeholderPicture->size(),
				Qt::KeepAspectRatio,
				Qt::SmoothTransformation)));
		}
	};
	setNoDevicePicture();
	_placeholderPicture->setAlignment(Qt::AlignCenter);
	_placeholderPicture->hide();

	_message = new Ui::PlainLabel(this);
	Ui::SetStyleSheet(_message, QString(
		"QLabel{background: transparent; font-size: %1px; color: #53565A; border:0px;}"
	).arg(S(14)));
	// The same size as in the sheet above, because the label's width is measured below with this
	// font.
	_message->setFont(PixelFont(_message->font(), 14, 50));
	auto palette = _message->palette();
	palette.setColor(QPalette::WindowText, QColor(0x53, 0x56, 0x5A));
	_message->setPalette(palette);
	_message->setText(Text(lng_device_msgLab));
	_message->setFixedSize(
		MessageWidth(_message->font(), {
			Text(lng_device_msgLab),
			Text(lng_device_orther_msgLab),
			Text(lng_device_searching),
		}),
		std::max(S(16), QFontMetrics(_message->font()).height()));
	_message->setAlignment(Qt::AlignCenter);
	_message->hide();

	_hint = new Ui::PlainLabel(this);
	Ui::SetStyleSheet(_hint, QString(
		"QLabel{background: transparent; font-size: %1px; color: %2; border:0px;}"
	).arg(S(12)).arg(ThemeName(st::themeColorDisabled)));
	_hint->setFont(PixelFont(_hint->font(), 12, 50));
	palette = _hint->palette();
	palette.setColor(QPalette::WindowText, st::themeColorDisabled->c);
	_hint->setPalette(palette);
	_hint->setText(Text(lng_device_infoLab));
	_hint->setFixedSize(HintWidth(_hint), S(60));
	_hint->setAlignment(Qt::AlignCenter);
	_hint->setWordWrap(true);
	_hint->hide();

	_movie = new QMovie(kWaitingMovie, QByteArray(), this);
	_animation = new Ui::PlainLabel(this);
	_animation->setFixedSize(S(56), S(56));
	_movie->setScaledSize(_animation->size());
	_animation->setMovie(_movie);
	_animation->hide();
	// Has no handler until viewGif() connects one, so in a printer row its timeout does nothing.
	_searchTimer = new QTimer(this);
	_searchTimer->setSingleShot(true);

	const auto searchStyle = QString(
		"QPushButton{background: %1; color: #FFFFFF; border:0px; border-radius: 4px;}"
	).arg(ThemeName(st::themeColor));
	const auto makeWideButton = [&](ushort key) {
		const auto button = new QPushButton(this);
		button->setFont(PixelFont(button->font(), 12, 50));
		button->setText(Text(key));
		Ui::SetStyleSheet(button, searchStyle);
		button->setFixedSize(S(168), S(36));
		button->setCursor(Qt::PointingHandCursor);
		button->hide();
		return button;
	};
	_searchAgain = makeWideButton(lng_bottom_device_search);
	QObject::connect(_searchAgain, &QPushButton::clicked, this, [=, this] {
		searchAgainClicked();
	});
	// Nothing asks for printing through the system driver: the button is
	// built like "Search Again" and stays hidden, without an action.
	_driver = makeWideButton(lng_msg_1_9_0_26);

	// Only a printer row has _connect. There the movie runs while a connect or close is under way,
	// and its frames become the button's icon.
	QObject::connect(_movie, &QMovie::frameChanged, this, [=, this] {
		if (_connect) {
			_connect->setIcon(QIcon(_movie->currentPixmap()));
		}
	});

	setFixedWidth(S(405));
	_name = new Ui::PlainLabel(_nameColumn);
	Ui::SetStyleSheet(_name, "QLabel{background: transparent; color: #1F2124; border:0px;}");

	// Members made by only one of the two builders stay null in the other kind of entry: a
	// placeholder has no _connect, _settings, _state or _picture, so shared code has to test them.
	if (_kind == DeviceEntryKind::Placeholder) {
		buildPlaceholderRow();
		if (_otherPlaceholder) {
			_placeholderPicture->setFixedSize(S(40), S(40));
			setNoDevicePicture();
		}
	} else {
		buildPrinterRow();
	}
	finish();
	// Comes last, because startConnecting() needs the finished Connect button. This is how an
	// entry rebuilt during a connect goes on showing it.
	if (EntryIsConnecting(_info, _displayName, connectingName)
		&& _kind != DeviceEntryKind::Placeholder) {
		startConnecting();
	}
}

void DeviceView::device_item::buildPrinterRow() {
	_rowLayout = new QHBoxLayout(this);
	_rowLayout->setContentsMargins(S(16), S(10), S(16), S(10));

	_connect = new QPushButton(this);
	_settings = new QPushButton(this);
	for (const auto button : { _connect, _settings }) {
		button->setFont(PixelFont(button->font(), 12, 50));
		button->setFixedHeight(S(24));
	}
	_settings->setText(Text(lng_fireware_update_msg3));
	Ui::SetStyleSheet(_settings,
		"QPushButton{background: transparent; color: #53565A; border: 1px solid #CCCCCC; border-radius: 4px;}"
		"QPushButton:Hover{background: #1FABA5; color: white; border: none; border-radius: 4px;}");

	_connectionKind = new Ui::PlainLabel(this);
	Ui::SetStyleSheet(_connectionKind, "QLabel{background: transparent; border: 0px;}");
	_connectionKind->setFixedSize(S(16), S(16));
	_state = new Ui::PlainLabel(this);

	if (_connected) {
		Ui::SetStyleSheet(_connect,
			"QPushButton{background: transparent; color: #D43030; border: 1px solid #D43030; border-radius: 4px;}"
			"QPushButton:Hover{background: #D43030; color: white; border: none; border-radius: 4px;}");
		_connect->setText(Text(lng_bottom_device_disconnect));
		_state->setText(Text(lng_device_statu_conneted));
		Ui::SetStyleSheet(_state, QString(
			"QLabel{background: transparent; font-size: %1px; color: #1FABA5; border:0px;}"
		).arg(S(12)));
		_rowLayout->setSpacing(S(8));
		// The badge was created before Settings and would be drawn beneath it, though it sits on
		// its corner.
		_badge->raise();
		const auto kind = createImage(_info.connectedOverUsb
			? ":/Dialog/usb"
			: ":/Dialog/ble");
		_connectionKind->setPixmap(FitPicture(
			kind,
			QSize(S(16), S(16)),
			devicePixelRatioF()));
		_connectionKind->setAlignment(Qt::AlignCenter);
		_connectionKind->setScaledContents(false);
	} else {
		_connectionKind->hide();
		Ui::SetStyleSheet(_connect, QString(
			"QPushButton{background: transparent; color: #999999; border: 1px solid #CCCCCC; border-radius: 4px;}"
			"QPushButton:Hover{background: %1; color: white; border: none; border-radius: 4px;}"
		).arg(ThemeName(st::themeColor)));
		_connect->setText(Text(lng_bottom_device_connnect));
		_state->setText(Text(lng_device_statu_dis_conneted));
		Ui::SetStyleSheet(_state, QString(
			"QLabel{background: transparent; font-size: %1px; color: #CCCCCC; border:0px;}"
		).arg(S(12)));
		_rowLayout->setSpacing(S(8));
	}
	_settings->setVisible(EntrySettingsShown(_connected, _info, _displayName));
	_state->setMaximumWidth(S(100));
	_state->setFont(PixelFont(_state->font(), 12, 50));

	for (const auto button : { _connect, _settings }) {
		button->setContentsMargins(S(4), S(4), S(4), S(4));
		// Measured after font and caption are set. The width is then fixed, so the button keeps
		// its size when startConnecting() empties the caption.
		const auto advance = QFontMetrics(button->font()).horizontalAdvance(button->text());
		button->setFixedWidth(EntryButtonWidth(advance));
		// A caption that nearly fills the button gives up the inner margins: where S(n) is n, an
		// advance of 42 makes 50 and drops them, while 30 makes 38 and keeps them.
		if (advance + S(8) >= S(48)) {
			button->setContentsMargins(0, 0, 0, 0);
		}
		button->setCursor(Qt::PointingHandCursor);
	}
	QObject::connect(_connect, &QPushButton::clicked, this, [=, this] {
		connectClicked();
	});
	QObject::connect(_settings, &QPushButton::clicked, this, [=, this] {
		settingsClicked();
	});

	_picture = new Ui::PlainLabel(this);
	Ui::SetStyleSheet(_picture, "QLabel{background: transparent; border: none;}");
	_picture->setFixedSize(S(44), S(44));
	// A model picture downloaded from the server, read through the gate.
	const auto image = Images::Read({ .path = _pictureFile }).image;
	if (!image.isNull()) {
		const auto target = EntryPictureTarget(
			_picture->size(),
			image.size(),
			devicePixelRatioF());
		auto pixmap = QPixmap::fromImage(image.scaled(
			target,
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation));
		pixmap.setDevicePixelRatio(style::DevicePixelRatio());
		_picture->setPixmap(pixmap);
	}
	_picture->setAlignment(Qt::AlignCenter);
	_picture->setScaledContents(false);

	_name->setFont(PixelFont(_name->font(), 14, 57));
	_name->setText(_displayName);
	// Gives the label its real width now, before any layout runs; the column's width is computed
	// from it below.
	_name->adjustSize();
	const auto stateLine = new QHBoxLayout();
	stateLine->setContentsMargins(0, 0, 0, 0);
	stateLine->setSpacing(S(4));
	stateLine->addWidget(_connectionKind, 0, Qt::AlignLeft);
	stateLine->addWidget(_state);
	stateLine->addStretch();

	setFixedHeight(S(60));
	// Wide enough for the state line too, so that a short name does not
	// cut "Connected".
	_nameColumn->setFixedWidth(
		std::max(_name->width(), stateLine->sizeHint().width()) + S(4));
	// The constructor gave the column a QVBoxLayout; the cast is not checked, so the two have to
	// agree.
	const auto column = static_cast<QVBoxLayout*>(_nameColumn->layout());
	column->addWidget(_name, 0, Qt::AlignLeft);
	column->addLayout(stateLine);

	_rowLayout->addWidget(_picture);
	_rowLayout->addWidget(_nameColumn);
	_rowLayout->addStretch();
	_rowLayout->addWidget(_settings);
	// The switch button offers both closing and switching, so it takes the place of Connect.
	// _connect still exists, only hidden, and code that sets its text or icon keeps working.
	if (_switch) {
		_connect->hide();
		_rowLayout->addWidget(_switch);
	} else {
		_rowLayout->addWidget(_connect, 0, Qt::AlignRight);
	}
	_rowLayout->addItem(new QSpacerItem(
		S(4),
		1,
		QSizePolicy::Minimum,
		QSizePolicy::Minimum));
	_nameColumn->show();
}

// Both forms have a fixed height that the popup counts: S(152) for the small one under a connected
// printer, S(256) for the full one with its search button.
void DeviceView::device_item::buildPlaceholderRow() {
	_placeholderLayout = new QVBoxLayout(this);
	_placeholderLayout->setContentsMargins(0, S(16), 0, S(30));
	_placeholderLayout->setSpacing(S(15));
	_name->hide();
	_nameColumn->hide();
	_placeholderPicture->show();
	_message->show();
	_hint->show();
	if (_otherPlaceholder) {
		// The movie's scaled size has to follow the label's; otherwise the frames would keep the
		// larger size and be cut.
		_animation->setFixedSize(S(40), S(40));
		_movie->setScaledSize(_animation->size());
		setFixedHeight(S(152));
		_searchAgain->hide();
		_message->setText(Text(lng_device_orther_msgLab));
	} else {
		setFixedHeight(S(256));
		_searchAgain->show();
		_message->setText(Text(lng_device_msgLab));
	}
	_placeholderLayout->addWidget(_placeholderPicture, 0, Qt::AlignHCenter);
	_placeholderLayout->addWidget(_animation, 0, Qt::AlignHCenter);
	_placeholderLayout->addWidget(_message, 0, Qt::AlignHCenter);
	_placeholderLayout->addWidget(_hint, 0, Qt::AlignHCenter);
	if (!_otherPlaceholder) {
		_placeholderLayout->addItem(new QSpacerItem(
			S(30),
			S(30),
			QSizePolicy::Minimum,
			QSizePolicy::Minimum));
		_placeholderLayout->addWidget(_searchAgain, 0, Qt::AlignHCenter);
		_placeholderLayout->addWidget(_driver, 0, Qt::AlignHCenter);
	}
}

void DeviceView::device_item::finish() {
	_badge->setVisible(EntryBadgeShown(_info));
	if (_settings && !EntrySettingsEnabled(_info)) {
		_settings->setEnabled(false);
		_settings->hide();
	}
	// Such an entry has been through buildPrinterRow(), so the members used here exist. The row
	// turns into a plain message: no Connect button, and a text that wraps at S(240) instead of
	// the S(100) a state is limited to.
	if (_info.type == kNothingConnectedType && _kind == DeviceEntryKind::NoPrinter) {
		_connect->hide();
		_connectionKind->hide();
		_state->setText(Text(lng_msg_1_9_0_42));
		Ui::SetStyleSheet(_state,
			"QLabel{background: transparent; font-size: 12px; color: #CCCCCC; border:0px;}");
		_state->setWordWrap(true);
		_state->setMaximumWidth(QWIDGETSIZE_MAX);
		_state->setFixedWidth(S(240));
		_state->adjustSize();
		_nameColumn->setFixedWidth(S(260));
	}
	subscribeToPrinters();
	// Has the last word over what buildPlaceholderRow() set.
	_searchAgain->setVisible(
		EntrySearchAgainShown(_connected, _otherPlaceholder, _displayName));
	if (_switch) {
		_switch->clickedEvent.events(
		) | rpl::start_with_next([=, this](int pressed) {
			// 1 asks to close the connection, 2 to move it to the other kind.
			if (pressed == 1) {
				_opEvent.fire({ kDisconnect, _info });
			} else if (pressed == 2) {
				_opEvent.fire({ kSwitch, _info });
			}
		}, _lifetime);
	}
}

void DeviceView::device_item::subscribeToPrinters() {
	const auto manager = PrinterManager();
	const auto weak = QPointer<device_item>(this);
	if (_connected) {
		manager->noticeFirmwareUpdateEvent(
		) | rpl::start_with_next([weak](const FirmwareNoticeValue &notice) {
			PostTo(weak, [notice](device_item *entry) {
				if (ApplyFirmwareNotice(entry->_info, notice)) {
					entry->_badge->show();
					entry->placeBadge();
				}
			});
		}, _lifetime);
	}
	manager->bluetoothScaningEvent(
	) | rpl::start_with_next([weak](const std::tuple<int, QString, int> &event) {
		const auto kind = std::get<0>(event);
		const auto value = std::get<2>(event);
		if (kind != 2 && !(kind == 3 && value == 3)) {
			return;
		}
		PostTo(weak, [kind](device_item *entry) {
			if (kind == 2) {
				// 10 ms is shorter than the 100 ms after which the popup rebuilds its list, so the
				// animation normally ends before this entry is deleted.
				entry->_searchTimer->start(10);
			} else {
				if (entry->_connect) {
					entry->_connect->setText(Text(lng_bottom_device_connnect));
					entry->_connect->setIcon(QIcon());
				}
				entry->_movie->stop();
			}
		});
	}, _lifetime);
}

DeviceView::device_item::~device_item() {
	// Movie and timer are children, deleted only later by the base class; stopped here, they
	// cannot call back into a half-destroyed entry.
	_movie->stop();
	_searchTimer->stop();
	_lifetime.destroy();
}

rpl::producer<DeviceView::Request> DeviceView::device_item::opEvent() const {
	return _opEvent.events();
}

// Hides QWidget::setParent(), which is not virtual. A call through a QWidget pointer would skip
// _popup and the switch button, and settingsClicked() needs _popup.
void DeviceView::device_item::setParent(DeviceView *popup) {
	_popup = popup;
	QWidget::setParent(popup);
	if (_switch) {
		_switch->setPopupviewParent(popup);
	}
}

void DeviceView::device_item::setPopupFlag(bool flag) {
	_popupFlag = flag;
}

void DeviceView::device_item::viewGif(int kind) {
	_searchAgain->hide();
	_driver->hide();
	_placeholderPicture->hide();
	if (kind == 1) {
		_hint->hide();
	}
	// Drops the handler of an earlier call, so a timeout ends the search once, with the latest
	// kind.
	QObject::disconnect(_searchTimer, &QTimer::timeout, nullptr, nullptr);
	QObject::connect(_searchTimer, &QTimer::timeout, this, [=, this] {
		searchEnded(kind);
	});
	_animation->show();
	_message->setText(Text(lng_device_searching));
	_message->setAlignment(Qt::AlignCenter);
	if (kind == 3) {
		_movie->start();
	} else if (kind == 2) {
		_searchAgain->setIcon(QIcon());
		_searchAgain->setEnabled(true);
		_placeholderPicture->show();
		_animation->hide();
		_message->setText(Text(_otherPlaceholder
			? lng_device_orther_msgLab
			: lng_device_msgLab));
	}
}

void DeviceView::device_item::searchEnded(int kind) {
	_movie->stop();
	_searchAgain->setIcon(QIcon());
	_searchAgain->setEnabled(true);
	// The popup answers within this call with viewGif(3) on its placeholder, so the final picture
	// and text have to be set after it.
	_opEvent.fire({ kShowSearching, _info });
	_placeholderPicture->show();
	if (kind == 1) {
		_hint->show();
	}
	_animation->hide();
	_message->setText(Text(_otherPlaceholder
		? lng_device_orther_msgLab
		: lng_device_msgLab));
}

void DeviceView::device_item::searchAgainClicked() {
	// Preparing the adapter may wait for BlueZ in a nested event loop, in
	// which the popup may close or rebuild its entries.
	const auto weak = QPointer<device_item>(this);
	StartPrinterSearch(0, false);
	if (weak) {
		viewGif(3);
	}
}

void DeviceView::device_item::startConnecting() {
	if (!_connect) {
		return;
	}
	// Disabled so that the same request cannot be sent twice.
	_connect->setEnabled(false);
	_connect->setText(QString());
	_connect->setIconSize(QSize(S(16), S(16)));
	_connect->setIcon(QIcon(_movie->currentPixmap()));
	_movie->start();
}

void DeviceView::device_item::connectClicked() {
	// Busy first, then the request. If the manager refuses, the popup posts a rebuild that
	// replaces this entry with one in its normal state.
	startConnecting();
	_opEvent.fire({ _connected ? kDisconnect : kConnect, _info });
}

void DeviceView::device_item::settingsClicked() {
	if (_readingParameters) {
		// The details asked for before are still being read.
		return;
	}
	const auto show = [=, this] {
		Chrome::Current().showDeviceDetails(_popupFlag, _popup);
		// Hidden, not closed: IsOpen() stays true and no second popup can be opened over the
		// details.
		if (_popup) {
			_popup->hide();
		}
	};
	const auto manager = PrinterManager();
	if (!manager->connection().isConnected()) {
		show();
		return;
	}
	// The printer is asked off the GUI thread. A search or a close
	// meanwhile deletes this entry; the details were asked for by an
	// entry that is gone then.
	_readingParameters = true;
	manager->exchange([raw = manager.get()] {
		return raw->connection().getSpecialParms(nullptr);
	}, this, [=, this](bool) {
		// The result is ignored: the details open whether or not the parameters could be read.
		_readingParameters = false;
		show();
	});
}

void DeviceView::device_item::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// The badge is in no layout and has to follow Settings by hand.
	placeBadge();
}

void DeviceView::device_item::placeBadge() {
	if (!_settings) {
		return;
	}
	// Centres the badge on the top right corner of Settings. With Settings at (300, 18) and 56
	// wide the corner is (356, 18), and a 20 by 9 badge goes to (346, 14).
	const auto corner = QPoint(_settings->x() + _settings->width(), _settings->y());
	_badge->move(corner - QPoint(_badge->width() / 2, _badge->height() / 2));
}

DeviceEntryKind DeviceView::device_item::kind() const {
	return _kind;
}

bool DeviceView::device_item::connected() const {
	return _connected;
}

const PrinterBaseInfo &DeviceView::device_item::description() const {
	return _info;
}

QString DeviceView::device_item::displayName() const {
	return _displayName;
}

QString DeviceView::device_item::pictureFile() const {
	return _pictureFile;
}

Ui::PlainLabel *DeviceView::device_item::nameLabel() const {
	return _name;
}

Ui::PlainLabel *DeviceView::device_item::stateLabel() const {
	return _state;
}

Ui::PlainLabel *DeviceView::device_item::kindLabel() const {
	return _connectionKind;
}

Ui::PlainLabel *DeviceView::device_item::pictureLabel() const {
	return _picture;
}

Ui::PlainLabel *DeviceView::device_item::messageLabel() const {
	return _message;
}

Ui::PlainLabel *DeviceView::device_item::hintLabel() const {
	return _hint;
}

Ui::PlainLabel *DeviceView::device_item::animationLabel() const {
	return _animation;
}

Ui::PlainLabel *DeviceView::device_item::placeholderPicture() const {
	return _placeholderPicture;
}

Ui::PlainLabel *DeviceView::device_item::badge() const {
	return _badge;
}

QPushButton *DeviceView::device_item::connectButton() const {
	return _connect;
}

QPushButton *DeviceView::device_item::settingsButton() const {
	return _settings;
}

QPushButton *DeviceView::device_item::searchAgainButton() const {
	return _searchAgain;
}

QPushButton *DeviceView::device_item::driverButton() const {
	return _driver;
}

Ui::CombinationButton *DeviceView::device_item::switchButton() const {
	return _switch;
}

bool DeviceView::device_item::movieRunning() const {
	return _movie->state() == QMovie::Running;
}

// The "new" badge.

DeviceView::device_item::CustomQLabel::CustomQLabel(QWidget *parent)
: Ui::PlainLabel(parent) {
	setFixedSize(S(20), S(9));
}

// Finds the first size at which the word reaches the badge's width or height less one pixel, then
// goes back two. Stopping at 9 gives 7; if 5 is already too large, the result is 3.
int DeviceView::device_item::CustomQLabel::textPixelSize() const {
	auto font = this->font();
	auto size = 5;
	for (; size < 200; ++size) {
		font.setPixelSize(size);
		const auto bounds = QFontMetrics(font).tightBoundingRect("new");
		if (bounds.width() >= width() - 1 || bounds.height() >= height() - 1) {
			break;
		}
	}
	return std::max(size - 2, 1);
}

void DeviceView::device_item::CustomQLabel::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	p.setBrush(QColor(0xD4, 0x30, 0x30));
	p.drawRoundedRect(rect(), S(2), S(2));
	auto font = this->font();
	font.setPixelSize(textPixelSize());
	p.setFont(font);
	p.setPen(Qt::white);
	const auto bounds = QFontMetrics(font).tightBoundingRect("new");
	// drawText() takes the start of the baseline, so the offsets of the ink's box are subtracted.
	// In a 20 by 9 badge, a box with left 0, top -5 and size 12 by 5 is drawn from (4, 7) and
	// covers rows 2 to 6.
	p.drawText(
		(width() - bounds.width()) / 2 - bounds.left(),
		(height() - bounds.height()) / 2 - bounds.top(),
		"new");
}

// The error line.

DeviceView::waringInfoView::waringInfoView(QWidget *popup)
: QWidget(popup)
, _popup(popup) {
	// The height is fixed because setInfoText() adds and removes exactly height() on the popup.
	// The popup's own width has to be set before this line is created.
	setFixedSize(popup ? popup->width() : S(405), S(64));
	Ui::SetStyleSheet(this, "QWidget{background: transparent; border: none;}");
	_panel = new QWidget(this);
	Ui::SetStyleSheet(_panel,
		"QWidget{background: #fdf4f4; border: none; border-radius: 4px;}");
	_panel->setFixedSize(S(373), S(52));
	_font = QApplication::font();
	_icon = new Ui::PlainLabel(_panel);
	_title = new Ui::PlainLabel(_panel);
	_text = new Ui::PlainLabel(_panel);
	_title->setFont(PixelFont(_font, 12, 57));
	_text->setFont(PixelFont(_font, 12, 50));
	for (const auto label : { _icon, _title, _text }) {
		Ui::SetStyleSheet(label, "QLabel{background: transparent; color: #D43030; border: none;}");
	}
	_icon->setFixedSize(S(14), S(14));
	_title->setFixedWidth(S(310));
	_text->setFixedWidth(S(340));
	_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	const auto icon = createImage(":/Homepage/waring");
	if (!icon.isNull()) {
		_icon->setPixmap(QPixmap::fromImage(Images::Prepare(
			icon,
			_icon->size(),
			{ .options = Images::Option::KeepAspectRatio })));
	}
	hide();
}

DeviceView::waringInfoView::~waringInfoView() = default;

void DeviceView::waringInfoView::setInfoText(
		int code,
		Ui::Platform::KorvidPrinter type) {
	if (!code) {
		hide();
		// _shown records whether the popup's height includes this line; isVisible() would not do,
		// being false while the popup itself is hidden. Clearing twice therefore shrinks the popup
		// once.
		if (_shown) {
			_shown = false;
			if (_popup) {
				_popup->setFixedHeight(_popup->height() - height());
			}
		}
		_title->clear();
		_text->clear();
		return;
	}
	if (!_shown) {
		_shown = true;
		if (_popup) {
			_popup->setFixedHeight(_popup->height() + height());
		}
	}
	// A type of zero looks the code up without a printer model.
	const auto error = type
		? _errors.getErrorInfoByKey(code, type)
		: _errors.getErrorInfoByKey(code);
	_title->setText(error.errorSubtitle);
	// Both values are filled in by one arg() call, so a percent sequence inside the first is not
	// replaced by the second.
	_text->setText(QString("%1: %2").arg(Text(lng_device_details_msg1), error.solution));
	show();
}

bool DeviceView::waringInfoView::shown() const {
	return _shown;
}

Ui::PlainLabel *DeviceView::waringInfoView::titleLabel() const {
	return _title;
}

Ui::PlainLabel *DeviceView::waringInfoView::textLabel() const {
	return _text;
}

void DeviceView::waringInfoView::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// There is no layout here; these offsets place the panel in the line and the labels inside the
	// panel.
	_panel->move(S(18), 0);
	_icon->move(S(10), S(10));
	_title->move(S(28), S(8));
	_text->move(S(10), S(27));
}

} // namespace ToolBar
