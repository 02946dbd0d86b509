#pragma once

#include "rpl/lifetime.h"
#include "ui/override_cursor.h"
#include "ui/rp_widget.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QHBoxLayout;
class QLabel;

namespace ToolBar {

class DeviceView;

// The tool-bar printer indicator: an icon above "Connected" or
// "Disconnected"; a press opens the printer list popup.
class DeviceState final : public Ui::RpWidget {
public:
	explicit DeviceState(QWidget *parent);
	~DeviceState();

	void syncPrinterState();
	void setConnect(const QString &displayName);
	void setDisConnect();
	DeviceView *viewDevices(bool homeFlag);

	[[nodiscard]] QLabel *iconLabel() const;
	[[nodiscard]] QLabel *textLabel() const;
	[[nodiscard]] bool hovered() const;
	[[nodiscard]] bool pressed() const;

protected:
	bool eventFilter(QObject *watched, QEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void updateWidth(int extra);

	rpl::lifetime _lifetime;
	bool _hovered = false;
	bool _pressed = false;
	QWidget *_parent = nullptr;
	QFont _font;
	QLabel *_icon = nullptr;
	QLabel *_text = nullptr;
	QImage _connectedImage;
	QImage _disconnectedImage;
	Ui::OverrideCursor _cursor;

};

// The home-page printer indicator: a card with the printer's name (or
// "Connect Printer"), an arrow and a "Connected" line; a press opens the
// printer list popup beside it.
class LeftBarDeviceState final : public QWidget {
public:
	explicit LeftBarDeviceState(QWidget *parent);
	~LeftBarDeviceState();

	void syncPrinterState();
	void setConnect(const QString &displayName);
	void setDisConnect();
	DeviceView *viewDevices();

	[[nodiscard]] QLabel *iconLabel() const;
	[[nodiscard]] QLabel *nameLabel() const;
	[[nodiscard]] QLabel *statusLabel() const;
	[[nodiscard]] bool connected() const;

protected:
	bool eventFilter(QObject *watched, QEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	rpl::lifetime _lifetime;
	bool _hovered = false;
	bool _pressed = false;
	QWidget *_parent = nullptr;
	QFont _font;
	QLabel *_icon = nullptr;
	QLabel *_arrow = nullptr;
	QLabel *_status = nullptr;
	QLabel *_name = nullptr;
	QImage _openImage;
	QImage _closeImage;
	QHBoxLayout *_row = nullptr;
	QString _labelSheet;
	QString _connectedSheet;
	QString _disconnectedSheet;
	bool _connected = false;
	Ui::OverrideCursor _cursor;

};

} // namespace ToolBar
