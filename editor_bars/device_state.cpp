/*
 * Implements the two printer indicators, one for the tool bar and one for the home page. Both
 * subscribe to connection and printer set changes, and each change queues a syncPrinterState call
 * on the GUI thread, which reads the session afresh and picks the connected or disconnected look.
 * Each widget filters its own events to track hover and press, and a left press opens the printer
 * list popup unless one is open. The hover and press flags choose the tool bar indicator's
 * background, while the home page card is painted by its connection state.
 */
#include "editor_bars/device_state.h"

#include "crl/crl_main_queue.h"
#include "editor_bars/chrome_services.h"
#include "editor_bars/create_image.h"
#include "editor_bars/cursor_source.h"
#include "editor_bars/device_entry_rules.h"
#include "editor_bars/device_view.h"
#include "editor_bars/printer_access.h"
#include "lang/lang_instance.h"
#include "printing/usb_printer.h"
#include "styles/style_ToolBar.h"
#include "ui/image/image_prepare.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/style/style_palette.h"
#include "ui/plain_tool_tip.h"
#include "ui/widgets/plain_label.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace ToolBar {
namespace {

constexpr auto kNamePixels = 16;
constexpr auto kNameMinPixels = 12;

// Shows the text whole in the largest size from kNamePixels down that fits
// the label's width, on one line or, where the label may take two, broken
// at words onto two; a text that fits at none is elided with a tool tip.
void FitName(
		Ui::PlainLabel *label,
		const QString &text,
		int room,
		int lineHeight,
		int lines) {
	auto font = label->font();
	// Captures the font by reference, so it applies whichever size the loop tried last.
	const auto show = [&](int height, bool wrap, const QString &shown) {
		label->setFont(font);
		label->setWordWrap(wrap);
		label->setFixedHeight(height);
		label->setText(shown);
		// An empty tool tip clears the one left by an earlier, elided text.
		label->setToolTip((shown == text) ? QString() : Ui::PlainToolTip(text));
	};
	for (auto pixels = style::ConvertScale(kNamePixels);
			pixels >= style::ConvertScale(kNameMinPixels);
			--pixels) {
		font.setPixelSize(pixels);
		const auto metrics = QFontMetrics(font);
		if (metrics.horizontalAdvance(text) <= room) {
			show(lineHeight, false, text);
			return;
		} else if (lines < 2) {
			continue;
		}
		// Broken at spaces only, every word whole, in two lines at most.
		auto count = 0;
		// Fills lines greedily. With a room of 100, a space of 5 and words of 60, 50 and 30, the
		// second word would make 115 and starts a new line, where the third fits at 85.
		auto line = QString();
		auto whole = true;
		for (const auto &word : text.split(' ', Qt::SkipEmptyParts)) {
			// A word wider than the room rules out this size, since breaking at spaces cannot make
			// it fit.
			whole = whole && (metrics.horizontalAdvance(word) <= room);
			const auto longer = line.isEmpty() ? word : (line + ' ' + word);
			if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
				++count;
				line = word;
			} else {
				line = longer;
			}
		}
		// The count holds finished lines; the one still being filled adds one more.
		if (whole && count + 1 <= 2) {
			show(2 * metrics.lineSpacing(), true, text);
			return;
		}
	}
	// Here the font has the smallest size of the loop, so the elided text keeps as many characters
	// as it can.
	show(
		lineHeight,
		false,
		QFontMetrics(font).elidedText(text, Qt::ElideRight, room));
}

int S(int value) {
	return style::ConvertScale(value);
}

QString Text(ushort key) {
	return Lang::details::Current(key);
}

// The connected printer's name as the session reports it; empty while
// nothing is connected.
QString SessionPrinterName() {
	// A connected printer with neither a display name nor a device name also gives an empty
	// string, so callers cannot take empty as proof of no connection.
	auto &session = PrinterManager()->connection();
	return session.isConnected()
		? PrinterDisplayName(session.connectedPrinter())
		: QString();
}

bool SessionConnected() {
	return PrinterManager()->connection().isConnected();
}

QPoint MapToWindow(QWidget *widget, QWidget *window, QPoint point) {
	// mapTo() requires the target to be an ancestor of the widget; a widget in another window has
	// to go through global coordinates.
	return window->isAncestorOf(widget)
		? widget->mapTo(window, point)
		: window->mapFromGlobal(widget->mapToGlobal(point));
}

QPixmap Prepared(const QImage &image, QSize size) {
	// A null image gives a null pixmap, which leaves the label blank instead of handing the null
	// image to Images::Prepare.
	return image.isNull()
		? QPixmap()
		: QPixmap::fromImage(Images::Prepare(
			image,
			size,
			{ .options = Images::Option::KeepAspectRatio }));
}

void SetTextColor(Ui::PlainLabel *label, QColor color) {
	auto palette = label->palette();
	palette.setColor(QPalette::WindowText, color);
	label->setPalette(palette);
}

// Every change of the connection or of the printer set: one
// resynchronisation, later on the GUI thread, for a live indicator.
template <typename Indicator>
void SubscribeToPrinters(Indicator *indicator, rpl::lifetime &lifetime) {
	const auto manager = PrinterManager();
	// Destroying the lifetime ends the subscription but does not recall a call already queued on
	// the main queue. The weak pointer lets such a call find the indicator gone and do nothing.
	const auto weak = QPointer<Indicator>(indicator);
	// The event's value is ignored: the state is read when the queued call runs, so several quick
	// changes all end in the latest state.
	const auto sync = [weak](int) {
		crl::on_main([weak] {
			if (weak) {
				weak->syncPrinterState();
			}
		});
	};
	manager->connection().connectStateEvent.events(
	) | rpl::start_with_next(sync, lifetime);
	manager->usbChangedEvent() | rpl::start_with_next(sync, lifetime);
}

} // namespace

DeviceState::DeviceState(QWidget *parent)
: RpWidget(parent)
, _parent(parent) {
	setFixedSize(S(80), S(72));
	_icon = new Ui::PlainLabel(this);
	_icon->setFixedSize(S(32), S(32));
	_icon->setAlignment(Qt::AlignCenter);

	// Scales each picture once for the label and the screen's pixel ratio at construction; later
	// state changes reuse these copies. The icon label must have its size by now. A null image is
	// returned as it is.
	const auto load = [&](const char *name) {
		const auto image = createImage(name);
		if (image.isNull()) {
			return image;
		}
		auto result = image.scaled(
			_icon->size() * PictureFactor(devicePixelRatioF()),
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation);
		result.setDevicePixelRatio(style::DevicePixelRatio());
		return result;
	};
	_connectedImage = load(":/ToolBar/device_connected");
	_disconnectedImage = load(":/ToolBar/device_disconnected");

	_text = new Ui::PlainLabel(this);
	_text->setMargin(0);
	_font = st::toolCreateButton.font->font;
	_font.setPixelSize(S(14));
	_font.setWeight(50);
	_text->setFont(_font);
	SetTextColor(_text, QColor(0x1F, 0x21, 0x24));
	_text->setAlignment(Qt::AlignLeft);
	_text->setFixedHeight(S(20));

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, S(8), 0, S(8));
	layout->setSpacing(0);
	layout->addWidget(_icon, 0, Qt::AlignHCenter);
	layout->addSpacing(S(4));
	layout->addWidget(_text, 0, Qt::AlignHCenter);

	// The widget filters its own events, so hover and press are recorded here before its ordinary
	// handlers run.
	installEventFilter(this);
	SubscribeToPrinters(this, _lifetime);
	// The subscriptions only queue later calls, so the first look is set directly.
	syncPrinterState();
}

// Ends the subscriptions while the widget's members still exist.
DeviceState::~DeviceState() {
	removeEventFilter(this);
	_lifetime.destroy();
}

void DeviceState::syncPrinterState() {
	const auto name = SessionPrinterName();
	if (!name.isEmpty()) {
		setConnect(name);
	} else {
		setDisConnect();
	}
}

void DeviceState::setConnect(const QString &displayName) {
	// The name is not shown here; it only told syncPrinterState that a printer is connected.
	Q_UNUSED(displayName);
	_icon->setPixmap(Prepared(_connectedImage, _icon->size()));
	_text->setText(Text(lng_device_statu_conneted));
	_text->setAlignment(Qt::AlignLeft);
	SetTextColor(_text, QColor(0x1F, 0x21, 0x24));
	updateWidth(2);
}

void DeviceState::setDisConnect() {
	// Reached with a live connection when the printer reports no name; the indicator then keeps
	// its present look instead of claiming to be disconnected.
	if (SessionConnected()) {
		return;
	}
	_icon->setPixmap(Prepared(_disconnectedImage, _icon->size()));
	_text->setText(Text(lng_device_statu_dis_conneted));
	_text->setAlignment(Qt::AlignLeft);
	SetTextColor(_text, QColor(0x94, 0x95, 0x96));
	updateWidth(0);
}

// Call it after the text is set, since it measures that text. The label is sized first because the
// indicator's width is derived from the label's new width.
void DeviceState::updateWidth(int extra) {
	_text->setFixedWidth(
		QFontMetrics(_text->font()).horizontalAdvance(_text->text()) + extra);
	setFixedWidth(IndicatorWidth(_text->width(), width()));
}

// Returns null, and opens nothing, without a main window or while a printer list is already open.
DeviceView *DeviceState::viewDevices(bool homeFlag) {
	const auto window = Chrome::Current().mainWindow();
	if (!window || DeviceView::IsOpen()) {
		return nullptr;
	}
	const auto placement = DeviceView::Placement{
		.source = MapToWindow(this, window, pos()),
		.offset = pos(),
		.homePage = false,
	};
	return DeviceView::Open(this, homeFlag, &placement);
}

Ui::PlainLabel *DeviceState::iconLabel() const {
	return _icon;
}

Ui::PlainLabel *DeviceState::textLabel() const {
	return _text;
}

bool DeviceState::hovered() const {
	return _hovered;
}

bool DeviceState::pressed() const {
	return _pressed;
}

bool DeviceState::eventFilter(QObject *watched, QEvent *e) {
	switch (e->type()) {
	case QEvent::Enter:
		// The override set on entry is taken back on leaving, so the two cases have to stay
		// paired.
		_cursor.set(Qt::PointingHandCursor);
		_hovered = true;
		// A press does not survive leaving and coming back: the button may have been released
		// elsewhere, where this widget gets no word of it.
		_pressed = false;
		update();
		break;
	case QEvent::Leave:
		_cursor.restore();
		_hovered = false;
		_pressed = false;
		update();
		break;
	case QEvent::MouseButtonPress: {
		const auto mouse = static_cast<QMouseEvent*>(e);
		const auto indicator = qobject_cast<QWidget*>(watched);
		// The position is read through CursorPosition and not from the event, so an installed
		// cursor source decides whether the press counts as inside.
		if (mouse->button() == Qt::LeftButton
			&& dynamic_cast<DeviceState*>(indicator)
			&& indicator->rect().contains(
				indicator->mapFromGlobal(CursorPosition()))) {
			// Set before the popup opens, so that the pressed look is already requested by then.
			_pressed = true;
			update();
			viewDevices(false);
		}
	} break;
	case QEvent::MouseButtonRelease:
		if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && _pressed) {
			_pressed = false;
			update();
		}
		break;
	default:
		break;
	}
	// The base filter returns false, so the event still goes on to the widget's own handlers,
	// among them mousePressEvent, which accepts the press.
	return QObject::eventFilter(watched, e);
}

void DeviceState::mousePressEvent(QMouseEvent *e) {
	// The press that opened the popup goes no further: a named widget above
	// would close the popup at once.
	e->accept();
}

void DeviceState::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	// Pressed matters only while hovered; without the pointer over it, the indicator is white.
	const auto color = !_hovered
		? QColor(0xFF, 0xFF, 0xFF)
		: _pressed
		? QColor(0xEB, 0xEB, 0xEB)
		: QColor(0xF7, 0xF7, 0xF7);
	p.setPen(Qt::NoPen);
	p.setBrush(color);
	p.drawRoundedRect(rect(), 8, 8);
}

void DeviceState::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
}

LeftBarDeviceState::LeftBarDeviceState(QWidget *parent)
: QWidget(parent)
, _parent(parent)
, _labelSheet("QLabel{background: transparent; border: 0px;}")
, _connectedSheet("QWidget {background: #E9F1F1; border-radius: 8px;}")
, _disconnectedSheet("QWidget {background: #F5EBED; border-radius: 8px;}") {
	// The card keeps this fixed size in both states; only the texts, the icon and the colours
	// change.
	setFixedSize(S(210), S(70));
	_openImage = createImage(":/Homepage/printer_open");
	_closeImage = createImage(":/Homepage/printer_close");
	_arrow = new Ui::PlainLabel(this);
	_arrow->setPixmap(Prepared(
		createImage(":/Homepage/r_arrow"),
		QSize(S(16), S(16))));

	_icon = new Ui::PlainLabel(this);
	_icon->setFixedSize(S(22), S(22));
	_icon->setAlignment(Qt::AlignCenter);
	_arrow->setFixedSize(S(22), S(22));
	_arrow->setAlignment(Qt::AlignCenter);

	_font = font();
	_name = new Ui::PlainLabel(this);
	_name->setMargin(0);
	auto nameFont = _font;
	nameFont.setPixelSize(S(16));
	nameFont.setWeight(50);
	_name->setFont(nameFont);
	SetTextColor(_name, QColor(0x1F, 0x21, 0x24));
	_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_name->setFixedHeight(S(22));
	// What the row leaves between the printer icon and the arrow.
	_name->setFixedWidth(S(210) - 2 * S(12) - 2 * S(22) - 2 * S(4));
	// Without a printer the status line is hidden: its room lets the
	// request take a second line.
	FitName(_name, Text(lng_device_connected_req), _name->width(), S(22), 2);

	_status = new Ui::PlainLabel(this);
	_status->setMargin(0);
	auto statusFont = _font;
	statusFont.setPixelSize(S(12));
	statusFont.setWeight(50);
	_status->setFont(statusFont);
	SetTextColor(_status, QColor(0x53, 0x56, 0x5A));
	_status->setAlignment(Qt::AlignLeft);
	_status->setFixedHeight(S(17));
	_status->setText(Text(lng_device_connected));

	// The card's own sheet selects QWidget and so reaches its child labels too; a sheet on each
	// label keeps them transparent and without a border over the card's colour.
	for (const auto label : { _icon, _arrow, _name, _status }) {
		Ui::SetStyleSheet(label, _labelSheet);
	}

	_row = new QHBoxLayout();
	_row->setContentsMargins(0, 0, 0, 0);
	_row->setSpacing(S(4));
	_row->addWidget(_icon);
	_row->addWidget(_name, 1);
	_row->addWidget(_arrow, 0, Qt::AlignRight);
	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(S(12), S(12), S(12), S(12));
	layout->setSpacing(S(4));
	layout->addLayout(_row);
	layout->addWidget(_status, 0, Qt::AlignLeft);

	installEventFilter(this);
	// Subscribed once all labels exist, because syncPrinterState writes to them.
	SubscribeToPrinters(this, _lifetime);
	syncPrinterState();
}

LeftBarDeviceState::~LeftBarDeviceState() {
	removeEventFilter(this);
	_lifetime.destroy();
}

void LeftBarDeviceState::syncPrinterState() {
	const auto name = SessionPrinterName();
	if (!name.isEmpty()) {
		setConnect(name);
	} else {
		setDisConnect();
	}
}

// The name gets one line here, as the status line below it takes the room a second would need. A
// name that is too long shrinks first and is then elided.
void LeftBarDeviceState::setConnect(const QString &displayName) {
	_icon->setScaledContents(true);
	_icon->setPixmap(QPixmap::fromImage(_openImage));
	FitName(_name, displayName, _name->width(), S(22), 1);
	_status->show();
	Ui::SetStyleSheet(this, _connectedSheet);
	// paintEvent takes the fill and the border colour from this flag, so it is set before the
	// repaint is requested.
	_connected = true;
	update();
}

// Unlike the tool-bar indicator, this does not ask the session again: a connected printer without
// a name is shown as disconnected.
void LeftBarDeviceState::setDisConnect() {
	_icon->setScaledContents(true);
	_icon->setPixmap(QPixmap::fromImage(_closeImage));
	FitName(_name, Text(lng_device_connected_req), _name->width(), S(22), 2);
	_status->hide();
	Ui::SetStyleSheet(this, _disconnectedSheet);
	_connected = false;
	update();
}

DeviceView *LeftBarDeviceState::viewDevices() {
	const auto window = Chrome::Current().mainWindow();
	if (!window || DeviceView::IsOpen()) {
		return nullptr;
	}
	const auto placement = DeviceView::Placement{
		.source = MapToWindow(this, window, rect().topRight()),
		.offset = pos(),
		.homePage = true,
	};
	return DeviceView::Open(this, true, &placement);
}

Ui::PlainLabel *LeftBarDeviceState::iconLabel() const {
	return _icon;
}

Ui::PlainLabel *LeftBarDeviceState::nameLabel() const {
	return _name;
}

Ui::PlainLabel *LeftBarDeviceState::statusLabel() const {
	return _status;
}

bool LeftBarDeviceState::connected() const {
	return _connected;
}

bool LeftBarDeviceState::eventFilter(QObject *watched, QEvent *e) {
	switch (e->type()) {
	case QEvent::Enter:
		// The same pairing as in the tool-bar indicator: entry sets the cursor override and
		// leaving restores it, and both drop a pending press.
		_cursor.set(Qt::PointingHandCursor);
		_hovered = true;
		_pressed = false;
		update();
		break;
	case QEvent::Leave:
		_cursor.restore();
		_hovered = false;
		_pressed = false;
		update();
		break;
	case QEvent::MouseButtonPress: {
		const auto mouse = static_cast<QMouseEvent*>(e);
		const auto indicator = qobject_cast<QWidget*>(watched);
		// The rectangle test uses the current pointer position, so a press delivered while the
		// pointer is already outside opens nothing.
		if (mouse->button() == Qt::LeftButton
			&& dynamic_cast<LeftBarDeviceState*>(indicator)
			&& indicator->rect().contains(
				indicator->mapFromGlobal(CursorPosition()))) {
			_pressed = true;
			update();
			viewDevices();
		}
	} break;
	case QEvent::MouseButtonRelease:
		if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && _pressed) {
			_pressed = false;
			update();
		}
		break;
	default:
		break;
	}
	return QObject::eventFilter(watched, e);
}

void LeftBarDeviceState::mousePressEvent(QMouseEvent *e) {
	// Accepted so that the press which opened the popup does not travel on to the parent widgets.
	e->accept();
}

void LeftBarDeviceState::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	auto path = QPainterPath();
	// Inset by one pixel so that the antialiased border, centred on the path, is not cut off at
	// the widget's edge.
	path.addRoundedRect(QRectF(rect().adjusted(1, 1, -1, -1)), 8, 8);
	p.fillPath(path, _connected ? QColor(0xE9, 0xF1, 0xF1) : QColor(0xF5, 0xEB, 0xED));
	auto pen = QPen(_connected ? st::themeColor->c : QColor(0xD4, 0x30, 0x30));
	pen.setWidth(1);
	// Dash lengths count in pen widths: with a width of 1 these are 5 on and 5 off, and the round
	// caps lengthen each dash by half a width at both ends.
	pen.setDashPattern({ 5., 5. });
	pen.setDashOffset(0);
	pen.setCapStyle(Qt::RoundCap);
	pen.setJoinStyle(Qt::RoundJoin);
	p.setPen(pen);
	// The path is already filled; without a brush this second pass draws only the border.
	p.setBrush(Qt::NoBrush);
	p.drawPath(path);
}

void LeftBarDeviceState::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
}

} // namespace ToolBar
