#pragma once

#include "editor_bars/device_entry_rules.h"
#include "printing/printer_base_info.h"
#include "printing/printer_error_handler.h"
#include "printing/printer_models.h"

#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "rpl/producer.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <functional>
#include <list>
#include <tuple>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLayout;
class QMovie;
class QTimer;
class QVBoxLayout;

namespace Ui {
class CombinationButton;
} // namespace Ui

namespace ToolBar {

// The printer list popup: the connected printer under "My Device" with its
// error line, the printers that can be connected under "Other Devices",
// or a placeholder when there are none. A frameless, non-modal child of
// the main window that closes on a press outside it. It asks the printer
// manager to act and rebuilds itself from the manager's lists.
class DeviceView final : public QDialog {
public:
	class state_view;
	class device_item;
	class waringInfoView;

	using Request = std::tuple<int, Ui::Platform::PrinterBaseInfo>;

	// Operations of the entries' requests.
	enum Operation {
		kDisconnect = 0,
		kConnect = 1,
		kShowSearching = 2,
		kSwitch = 4,
	};

	DeviceView(bool homeFlag, QWidget *parent);
	~DeviceView();

	// True from the construction of a popup until its destruction.
	[[nodiscard]] static bool IsOpen();

	// The opening sequence of every opener: a popup over the main window
	// with the opener's window flags and no frame, placed for the opener
	// when placement is given, filled and shown. Null while a popup is open
	// or without a main window.
	struct Placement {
		QPoint source;
		QPoint offset;
		bool homePage = false;
	};
	static DeviceView *Open(
		QWidget *opener,
		bool homeFlag,
		const Placement *placement);

	// 0: first fill and changes of the printer set or the connection;
	// 1: after an operation, a finished search and "Search Again".
	void refresh(int reason);
	void option(Request request);
	void setSrcPoint(QPoint source, QPoint offset, bool homeFlag);
	void quitView();
	void clear(QLayout *layout);

	[[nodiscard]] state_view *myDeviceHeader() const;
	[[nodiscard]] state_view *otherDevicesHeader() const;
	[[nodiscard]] waringInfoView *errorLine() const;
	[[nodiscard]] device_item *placeholder() const;
	[[nodiscard]] const std::vector<QPointer<device_item>> &entries() const;
	[[nodiscard]] QString pendingName() const;
	[[nodiscard]] bool homeFlag() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void closeEvent(QCloseEvent *e) override;
	bool eventFilter(QObject *watched, QEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void moveEvent(QMoveEvent *e) override;

private:
	void subscribeToPrinters();
	device_item *addEntry(
		bool connected,
		const Ui::Platform::PrinterBaseInfo &info);
	void removeFilter();
	// After asking the manager to connect or close.
	void asked(bool accepted);
	void switchConnection(Ui::Platform::PrinterBaseInfo info);
	// From any thread: refresh(1) of the popup, unless it was closed.
	static void PostRefresh(QPointer<DeviceView> popup);

	bool _homeFlag = false;
	state_view *_myDevice = nullptr;
	state_view *_otherDevices = nullptr;
	waringInfoView *_errorLine = nullptr;
	QPoint _source;
	QPoint _offset;
	QFrame *_separator = nullptr;
	QVBoxLayout *_layout = nullptr;
	QPointer<device_item> _placeholder;
	rpl::lifetime _lifetime;
	std::list<Ui::Platform::PrinterBaseInfo> _connected;
	std::list<Ui::Platform::PrinterBaseInfo> _available;
	QString _pendingName;
	std::vector<QPointer<device_item>> _entries;
	bool _filterInstalled = false;
	bool _closed = false;

	static bool _isOpen;

};

// A section header; the "Other Devices" one carries "Search Again", which
// doubles as the Bluetooth search indicator.
class DeviceView::state_view final : public QWidget {
public:
	class CustomQPushButton;

	state_view(bool myDevices, bool other);
	~state_view();

	// (2, "") when "Search Again" is pressed.
	[[nodiscard]] rpl::producer<std::tuple<int, QString>> opEvent() const;
	// The search button disabled and animated until shortly after the
	// manager reports the end of the discovery.
	void startMovie();

	[[nodiscard]] Ui::PlainLabel *titleLabel() const;
	[[nodiscard]] QPushButton *searchButton() const;
	[[nodiscard]] bool movieRunning() const;

protected:
	void mousePressEvent(QMouseEvent *e) override;

private:
	void restore();

	bool _myDevices = false;
	Ui::PlainLabel *_title = nullptr;
	CustomQPushButton *_search = nullptr;
	QHBoxLayout *_layout = nullptr;
	QMovie *_movie = nullptr;
	QTimer *_restoreTimer = nullptr;
	rpl::event_stream<std::tuple<int, QString>> _opEvent;
	rpl::lifetime _lifetime;

};

class DeviceView::state_view::CustomQPushButton final : public QPushButton {
public:
	using QPushButton::QPushButton;

protected:
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;

};

// One entry: a printer row (picture, name, state, kind, Settings, Connect
// or Disconnect, the switch button, the "new" badge), the no-printer row,
// or the placeholder that says nothing was found or shows a search.
class DeviceView::device_item final : public QWidget {
public:
	class CustomQLabel;

	device_item(
		bool connected,
		Ui::Platform::PrinterBaseInfo info,
		bool otherPlaceholder,
		QString connectingName);
	~device_item();

	[[nodiscard]] rpl::producer<Request> opEvent() const;
	void setParent(DeviceView *popup);
	// 3 searching, 2 nothing found.
	void viewGif(int kind);
	void setPopupFlag(bool flag);

	[[nodiscard]] DeviceEntryKind kind() const;
	[[nodiscard]] bool connected() const;
	[[nodiscard]] const Ui::Platform::PrinterBaseInfo &description() const;
	[[nodiscard]] QString displayName() const;
	[[nodiscard]] QString pictureFile() const;
	[[nodiscard]] Ui::PlainLabel *nameLabel() const;
	[[nodiscard]] Ui::PlainLabel *stateLabel() const;
	[[nodiscard]] Ui::PlainLabel *kindLabel() const;
	[[nodiscard]] Ui::PlainLabel *pictureLabel() const;
	[[nodiscard]] Ui::PlainLabel *messageLabel() const;
	[[nodiscard]] Ui::PlainLabel *hintLabel() const;
	[[nodiscard]] Ui::PlainLabel *animationLabel() const;
	[[nodiscard]] Ui::PlainLabel *placeholderPicture() const;
	[[nodiscard]] Ui::PlainLabel *badge() const;
	[[nodiscard]] QPushButton *connectButton() const;
	[[nodiscard]] QPushButton *settingsButton() const;
	[[nodiscard]] QPushButton *searchAgainButton() const;
	[[nodiscard]] QPushButton *driverButton() const;
	[[nodiscard]] Ui::CombinationButton *switchButton() const;
	[[nodiscard]] bool movieRunning() const;
	[[nodiscard]] rpl::lifetime &lifetime() {
		return _lifetime;
	}

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	void buildPrinterRow();
	void buildPlaceholderRow();
	void finish();
	void subscribeToPrinters();
	void startConnecting();
	void connectClicked();
	void settingsClicked();
	void searchAgainClicked();
	void searchEnded(int kind);
	void placeBadge();

	bool _connected = false;
	bool _otherPlaceholder = false;
	Ui::PlainLabel *_picture = nullptr;
	Ui::PlainLabel *_name = nullptr;
	Ui::PlainLabel *_state = nullptr;
	Ui::PlainLabel *_connectionKind = nullptr;
	CustomQLabel *_badge = nullptr;
	QString _displayName;
	QString _pictureFile;
	QPushButton *_connect = nullptr;
	QPushButton *_settings = nullptr;
	Ui::CombinationButton *_switch = nullptr;
	QHBoxLayout *_rowLayout = nullptr;
	QVBoxLayout *_placeholderLayout = nullptr;
	Ui::Platform::PrinterBaseInfo _info;
	rpl::event_stream<Request> _opEvent;
	Ui::PlainLabel *_placeholderPicture = nullptr;
	Ui::PlainLabel *_message = nullptr;
	Ui::PlainLabel *_hint = nullptr;
	Ui::PlainLabel *_animation = nullptr;
	QPushButton *_searchAgain = nullptr;
	QPushButton *_driver = nullptr;
	QMovie *_movie = nullptr;
	QTimer *_searchTimer = nullptr;
	QWidget *_nameColumn = nullptr;
	QPointer<DeviceView> _popup;
	bool _popupFlag = false;
	bool _readingParameters = false;
	DeviceEntryKind _kind = DeviceEntryKind::Placeholder;
	rpl::lifetime _lifetime;

};

// The "new" badge on the Settings button of a printer with newer firmware.
class DeviceView::device_item::CustomQLabel final : public Ui::PlainLabel {
public:
	explicit CustomQLabel(QWidget *parent);

	// The pixel size the word is drawn at.
	[[nodiscard]] int textPixelSize() const;

protected:
	void paintEvent(QPaintEvent *e) override;

};

// The red line under the connected printer with its error and solution;
// it grows the popup by its height while shown.
class DeviceView::waringInfoView final : public QWidget {
public:
	explicit waringInfoView(QWidget *popup);
	~waringInfoView();

	// 0 hides the line.
	void setInfoText(int code, Ui::Platform::KorvidPrinter type);

	[[nodiscard]] bool shown() const;
	[[nodiscard]] Ui::PlainLabel *titleLabel() const;
	[[nodiscard]] Ui::PlainLabel *textLabel() const;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	QFont _font;
	Ui::PlainLabel *_icon = nullptr;
	Ui::PlainLabel *_title = nullptr;
	Ui::PlainLabel *_text = nullptr;
	QWidget *_popup = nullptr;
	QWidget *_panel = nullptr;
	bool _shown = false;
	PrinterErrorHandler _errors;

};

} // namespace ToolBar
