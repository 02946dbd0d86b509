/*
 * Shows the single popup that lists printers and turns presses in it into connects, closes and
 * searches. Open() creates the window, and refresh() rebuilds the list from the manager's current
 * printers, deleting the old entries while the two headers and the error line are kept and put
 * back. An entry sends its request to option(), which hands the work to the manager or, for a
 * switch, to a worker thread. Results and printer events can arrive on other threads, so they are
 * posted to the GUI thread, where a refresh is dropped once the popup is gone or _closed. The
 * popup's height is summed by hand in refresh(), and the error line adds its own on top.
 */
#include "editor_bars/device_view.h"

#include "base/logs.h"
#include "crl/crl_main_queue.h"
#include "editor_bars/chrome_services.h"
#include "editor_bars/cursor_source.h"
#include "editor_bars/printer_access.h"
#include "lang/lang_instance.h"
#include "printing/usb_printer.h"
#include "ui/quitting_check.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/toast.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsDropShadowEffect>

namespace ToolBar {
namespace {

using Ui::Platform::PrinterBaseInfo;

int S(int value) {
	return style::ConvertScale(value);
}

} // namespace

bool DeviceView::_isOpen = false;

DeviceView::DeviceView(bool homeFlag, QWidget *parent)
: QDialog(parent)
, _homeFlag(homeFlag) {
	// Stays set until the destructor runs. A closed popup is deleted later, from the event loop,
	// so Open() still returns null for that short time.
	_isOpen = true;
	Chrome::Current().setDeviceSearchShown(true);

	setAttribute(Qt::WA_TranslucentBackground);
	setFixedWidth(S(405));
	setObjectName("DeviceViewClassDialog");

	_myDevice = new state_view(true, false);
	_myDevice->QWidget::setParent(this);
	_otherDevices = new state_view(false, false);
	_otherDevices->QWidget::setParent(this);
	_errorLine = new waringInfoView(this);
	// clear() uses these names to tell the widgets it keeps from the entries it deletes; renaming
	// one here alone would leave a dangling pointer after the next refresh.
	_myDevice->setObjectName("state_view");
	_otherDevices->setObjectName("state_view");
	_errorLine->setObjectName("waring_view");
	_myDevice->hide();
	_otherDevices->hide();

	_otherDevices->opEvent(
	) | rpl::start_with_next([=, this](const std::tuple<int, QString> &request) {
		if (std::get<0>(request) != 2) {
			return;
		}
		// Preparing the adapter may wait for BlueZ in a nested event loop,
		// in which the popup may close.
		const auto weak = QPointer<DeviceView>(this);
		StartPrinterSearch(0, false);
		if (!weak) {
			return;
		}
		refresh(1);
		if (_placeholder) {
			_placeholder->viewGif(3);
		} else {
			_otherDevices->startMovie();
		}
	}, _lifetime);

	_layout = new QVBoxLayout(this);
	_layout->setContentsMargins(0, 0, 0, 0);
	_layout->setSpacing(0);

	subscribeToPrinters();

	hide();
	const auto shadow = new QGraphicsDropShadowEffect(this);
	shadow->setBlurRadius(10);
	shadow->setOffset(0, 0);
	shadow->setColor(QColor(0, 0, 0, 40));
	setGraphicsEffect(shadow);
}

DeviceView::~DeviceView() {
	_isOpen = false;
	if (!Ui::IsQuitting()) {
		Chrome::Current().setDeviceSearchShown(false);
	}
	// A popup destroyed along with its parent gets no close event, so the filter is taken off here
	// as well; after a normal close this does nothing.
	removeFilter();
	_lifetime.destroy();
}

bool DeviceView::IsOpen() {
	return _isOpen;
}

DeviceView *DeviceView::Open(
		QWidget *opener,
		bool homeFlag,
		const Placement *placement) {
	if (_isOpen) {
		return nullptr;
	}
	const auto window = Chrome::Current().mainWindow();
	if (!window) {
		return nullptr;
	}
	const auto result = new DeviceView(homeFlag, window);
	result->setAttribute(Qt::WA_DeleteOnClose);
	// Set before showing, since changing the flags of a visible widget hides it. Without an opener
	// the flags are those of Qt::Widget, which embeds the dialog in the main window instead of
	// making it a window of its own.
	result->setWindowFlags(
		(opener ? opener->windowFlags() : Qt::WindowFlags(Qt::Widget))
		| Qt::FramelessWindowHint);
	result->setModal(false);
	if (placement) {
		// This also replaces _homeFlag, which addEntry() copies into each entry, so it has to come
		// before the first refresh.
		result->setSrcPoint(
			placement->source,
			placement->offset,
			placement->homePage);
	}
	result->refresh(0);
	result->setVisible(true);
	result->show();
	return result;
}

void DeviceView::subscribeToPrinters() {
	const auto manager = PrinterManager();
	// Made here, on the GUI thread; the handlers run on the threads that
	// fire and only copy it.
	const auto weak = QPointer<DeviceView>(this);
	const auto refreshLater = [weak](int) {
		crl::on_main([weak] {
			if (weak && !weak->_closed) {
				weak->refresh(0);
			}
		});
	};
	manager->usbChangedEvent(
	) | rpl::start_with_next(refreshLater, _lifetime);
	manager->connection().connectStateEvent.events(
	) | rpl::start_with_next(refreshLater, _lifetime);
	manager->connection().printerErrorEvent.events(
	) | rpl::start_with_next([weak](int code) {
		crl::on_main([weak, code] {
			if (weak && !weak->_closed) {
				weak->_errorLine->setInfoText(code, Ui::Platform::PrinterNone);
			}
		});
	}, _lifetime);
	manager->bluetoothScaningEvent(
	) | rpl::start_with_next([weak](const std::tuple<int, QString, int> &event) {
		const auto kind = std::get<0>(event);
		const auto value = std::get<2>(event);
		crl::on_main([weak, kind, value] {
			if (!weak || weak->_closed) {
				return;
			}
			const auto popup = weak.data();
			if (kind == 2) {
				// With the popup as context object the timer is cancelled when the popup is
				// destroyed, so the plain pointer is valid inside; _closed covers the time between
				// closing and deletion. Reason 1 keeps a new placeholder from going back to the
				// search animation.
				QTimer::singleShot(100, popup, [popup] {
					if (!popup->_closed) {
						popup->refresh(1);
					}
				});
			} else if (kind == 3 && value == 3) {
				QTimer::singleShot(100, popup, [popup] {
					Ui::Toast::showToast(
						popup,
						Lang::details::Current(lng_homepae_login_fail),
						Ui::Toast::Fail,
						3000);
				});
			}
		});
	}, _lifetime);
}

void DeviceView::setSrcPoint(QPoint source, QPoint offset, bool homeFlag) {
	_source = source;
	_offset = offset;
	_homeFlag = homeFlag;
	move(DeviceViewPosition(source, offset, homeFlag));
}

// Deletes every entry, so it must not run from inside an entry's own click handler; use
// PostRefresh() there. Example of the height where S(n) is n, with one connected printer and no
// others: 48 + 60 + 18 + 1 + 48 + 36 + 152 = 363.
void DeviceView::refresh(int reason) {
	clear(_layout);
	_layout->setContentsMargins(0, 0, 0, 0);
	_connected.clear();
	_available.clear();
	_entries.clear();
	_placeholder = nullptr;
	_separator = nullptr;
	// Done before the height is set below: hiding the line takes its height off the popup and
	// resets its state, so a later error adds it exactly once.
	_errorLine->setInfoText(0, Ui::Platform::PrinterNone);

	const auto manager = PrinterManager();
	manager->getOnlinePrinters(_connected, _available);

	auto height = 0;
	if (!_connected.empty()) {
		_layout->addWidget(_myDevice, 0, Qt::AlignHCenter);
		_myDevice->show();
		height += _myDevice->height();
		for (const auto &info : _connected) {
			// The printer being switched is connected again, so the available entries built below
			// no longer show it as busy.
			if (!_pendingName.isEmpty() && FieldText(info.deviceName) == _pendingName) {
				_pendingName = QString();
			}
			height += addEntry(true, info)->height();
		}
		// Still hidden and not counted in height; setInfoText() grows the popup when there is an
		// error.
		_layout->addWidget(_errorLine);
		_separator = new QFrame(this);
		_separator->setFrameShape(QFrame::HLine);
		_separator->setFrameShadow(QFrame::Plain);
		auto palette = _separator->palette();
		palette.setColor(QPalette::WindowText, QColor(0xEB, 0xEB, 0xEB));
		_separator->setPalette(palette);
		_separator->setFixedSize(S(373), 1);
		_layout->addWidget(_separator, 0, Qt::AlignHCenter);
		height += S(18) + _separator->height();
		manager->connection().getUpdateInfo();
	}

	_layout->addWidget(_otherDevices);
	_otherDevices->show();
	height += _otherDevices->height();

	if (!_available.empty()) {
		for (const auto &info : _available) {
			height += addEntry(false, info)->height();
		}
	} else {
		const auto other = !_connected.empty();
		_placeholder = new device_item(false, PrinterBaseInfo(), other, QString());
		_placeholder->setParent(this);
		height += S(36) + _placeholder->height();
		_layout->addWidget(_placeholder, 0, Qt::AlignHCenter);
		if (other) {
			_placeholder->viewGif(2);
		} else if (reason == 0 && PrinterSearchRunning()) {
			_placeholder->viewGif(3);
		}
	}

	_otherDevices->searchButton()->setVisible(
		!_connected.empty() || !_available.empty());
	setFixedHeight(height);
	_layout->addStretch();
	_connected.clear();
	_available.clear();

	auto &session = manager->connection();
	if (session.isConnected()) {
		// Only the low six bits make the error code: 0x45 gives 5, and 0x40 gives 0, which shows
		// no error. This has to follow setFixedHeight() above, which would undo the growth for the
		// error line.
		const auto code = session.deviceInfo().bytes[0] & 0x3F;
		if (code) {
			_errorLine->setInfoText(
				code,
				Ui::Platform::KorvidPrinter(session.connectedPrinter().type));
		}
	}
}

DeviceView::device_item *DeviceView::addEntry(
		bool connected,
		const PrinterBaseInfo &info) {
	// The printer a connect or close works on shows itself busy.
	const auto busy = PrinterManager()->linkRequest();
	// A connected entry is marked busy only for the request now running; an available one also
	// while it waits as _pendingName for a switch.
	const auto entry = new device_item(
		connected,
		info,
		false,
		(!busy.isEmpty() && FieldText(info.deviceName) == busy)
			? busy
			: connected
			? QString()
			: _pendingName);
	entry->setPopupFlag(_homeFlag);
	entry->setParent(this);
	entry->opEvent(
	) | rpl::start_with_next([=, this](const Request &request) {
		option(request);
	}, entry->lifetime());
	_layout->addWidget(entry);
	_entries.push_back(entry);
	return entry;
}

void DeviceView::option(Request request) {
	const auto code = std::get<0>(request);
	auto info = std::get<1>(request);
	const auto manager = PrinterManager();
	switch (code) {
	case kDisconnect:
		asked(manager->requestClose(info, false, this, [=, this](int) {
			if (!_closed) {
				refresh(1);
			}
		}));
		break;
	case kConnect:
		// Off the GUI thread, USB and Bluetooth alike: a connect first
		// closes the printer connected now. A Bluetooth outcome arrives
		// on the manager's streams.
		asked(manager->requestConnect(info, this, [=, this](int) {
			if (!_closed && info.presentOnUsb) {
				refresh(1);
			}
		}));
		break;
	case kShowSearching:
		if (_placeholder) {
			_placeholder->viewGif(3);
		}
		break;
	case kSwitch:
		switchConnection(info);
		break;
	}
}

void DeviceView::asked(bool accepted) {
	// Refused while another connect or close runs: the entry that shows
	// itself busy goes back to what it was.
	if (!accepted) {
		// Posted rather than called: the request came from a click handler of the entry, which a
		// direct refresh would delete while it is still running.
		PostRefresh(this);
	}
}

void DeviceView::PostRefresh(QPointer<DeviceView> popup) {
	crl::on_main([popup] {
		if (popup && !popup->_closed) {
			popup->refresh(1);
		}
	});
}

// Closes the printer and connects it again: over Bluetooth from the GUI thread if it was on USB,
// otherwise through connect() on the worker. The name is remembered so that refreshes meanwhile
// show the entry as connecting until it turns up among the connected ones.
void DeviceView::switchConnection(PrinterBaseInfo info) {
	_pendingName = FieldText(info.deviceName);
	const auto manager = PrinterManager();
	const auto weak = QPointer<DeviceView>(this);
	auto &worker = Chrome::Current().printerWorker();
	worker.post([=, &worker]() mutable {
		manager->close(&info, false);
		if (!worker.pause(PrinterWorker::kSwitchPauseMs)) {
			return;
		}
		PostRefresh(weak);
		if (info.connectedOverUsb) {
			// Bluetooth connections start on the GUI thread; the switch goes
			// on when the popup that asked has been closed meanwhile.
			crl::on_main([=]() mutable {
				if (Ui::IsQuitting()) {
					return;
				}
				const auto result = manager->connectBluetooth(&info);
				LOG(("connectBluetooth result: %1 device: %2"
					).arg(result
					).arg(FieldText(info.deviceName)));
				if (weak && !weak->_closed) {
					weak->refresh(1);
				}
			});
		} else {
			manager->connect(&info, 0);
			PostRefresh(weak);
		}
	});
}

void DeviceView::quitView() {
	close();
}

void DeviceView::clear(QLayout *layout) {
	if (!layout) {
		return;
	}
	while (const auto item = layout->takeAt(0)) {
		if (const auto widget = item->widget()) {
			layout->removeWidget(widget);
			const auto name = widget->objectName();
			if (name == "state_view" || name == "waring_view") {
				widget->hide();
			} else {
				delete widget;
			}
		} else if (const auto inner = item->layout()) {
			clear(inner);
		}
		// takeAt() hands over the item; deleting it does not delete a widget it held, which is why
		// that is done above.
		delete item;
	}
}

DeviceView::state_view *DeviceView::myDeviceHeader() const {
	return _myDevice;
}

DeviceView::state_view *DeviceView::otherDevicesHeader() const {
	return _otherDevices;
}

DeviceView::waringInfoView *DeviceView::errorLine() const {
	return _errorLine;
}

DeviceView::device_item *DeviceView::placeholder() const {
	return _placeholder;
}

const std::vector<QPointer<DeviceView::device_item>> &DeviceView::entries() const {
	return _entries;
}

QString DeviceView::pendingName() const {
	return _pendingName;
}

bool DeviceView::homeFlag() const {
	return _homeFlag;
}

void DeviceView::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	auto pen = QPen(QColor(0xF8, 0xF8, 0xF8), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
	p.setPen(pen);
	p.setBrush(Qt::white);
	p.drawRoundedRect(rect(), S(8), S(8));
}

void DeviceView::showEvent(QShowEvent *e) {
	if (!_filterInstalled) {
		qApp->installEventFilter(this);
		_filterInstalled = true;
	}
	QDialog::showEvent(e);
}

void DeviceView::closeEvent(QCloseEvent *e) {
	// Set first, because deletion comes later and callbacks already posted to the GUI thread test
	// it.
	_closed = true;
	removeFilter();
	e->accept();
}

void DeviceView::removeFilter() {
	if (_filterInstalled) {
		qApp->removeEventFilter(this);
		_filterInstalled = false;
	}
}

bool DeviceView::eventFilter(QObject *watched, QEvent *e) {
	// The filter sees the whole application's events, so the type is tested first. Closing does
	// not consume the press, which still reaches what was pressed. Presses on unnamed objects, or
	// while the details are shown, leave the popup open.
	if (e->type() == QEvent::MouseButtonPress
		&& !rect().contains(mapFromGlobal(CursorPosition()))
		&& watched
		&& !watched->objectName().isEmpty()
		&& !Chrome::Current().deviceDetailsShown()) {
		quitView();
	}
	return QDialog::eventFilter(watched, e);
}

void DeviceView::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
}

void DeviceView::moveEvent(QMoveEvent *e) {
	Q_UNUSED(e);
}

} // namespace ToolBar
