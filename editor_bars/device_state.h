#pragma once

#include "rpl/lifetime.h"
#include "ui/override_cursor.h"
#include "ui/rp_widget.h"
#include "ui/widgets/plain_label.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QHBoxLayout;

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

	[[nodiscard]] Ui::PlainLabel *iconLabel() const;
	[[nodiscard]] Ui::PlainLabel *textLabel() const;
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
	Ui::PlainLabel *_icon = nullptr;
	Ui::PlainLabel *_text = nullptr;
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

	[[nodiscard]] Ui::PlainLabel *iconLabel() const;
	[[nodiscard]] Ui::PlainLabel *nameLabel() const;
	[[nodiscard]] Ui::PlainLabel *statusLabel() const;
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
	Ui::PlainLabel *_icon = nullptr;
	Ui::PlainLabel *_arrow = nullptr;
	Ui::PlainLabel *_status = nullptr;
	Ui::PlainLabel *_name = nullptr;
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
