/*
 * Builds the banner that offers a firmware update, with its texts on the left and a button on the
 * right. The constructor styles and sizes the children, and resizeEvent places them from those
 * sizes, so a child resized later needs a new layout pass. A click leaves through the _requests
 * stream; the banner itself starts no update.
 */
#include "dialogs/device_details.h"

#include "core/core_settings.h"
#include "dialogs/device_pictures.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/plain_label.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QPushButton>

namespace Dialog {
namespace {

int Scaled(int value) {
	return style::ConvertScale(value);
}

} // namespace

DeviceDetails::updateFirewareWidget::updateFirewareWidget(
	const QString &newestVersion,
	QWidget *parent)
: QWidget(parent)
, _icon(this)
, _title(this)
, _version(this)
, _update(new QPushButton(this)) {
	using Lang::details::Current;

	setFixedSize(Scaled(353), Scaled(57));
	Ui::SetStyleSheet(this,
		"QWidget {background: #F4FBFA; border: none; border-radius: 4px;}");
	for (const auto label : { &_icon, &_title, &_version }) {
		Ui::SetStyleSheet(label, "QLabel{background: transparent; border: none;}");
	}

	auto font = CurrentSettings().defaultFont();
	font.setPixelSize(Scaled(12));
	// The weight goes on a copy, so the shared font stays unchanged for the next label and the
	// button. QColor ignores the alpha byte of a QRgb, so 0x1FABA5 comes out opaque.
	const auto style = [&](Ui::PlainLabel &label, int weight, QRgb colour) {
		auto labelFont = font;
		labelFont.setWeight(weight);
		label.setFont(labelFont);
		auto palette = label.palette();
		palette.setColor(QPalette::WindowText, QColor(colour));
		label.setPalette(palette);
		label.setFixedHeight(Scaled(17));
	};
	style(_title, QFont::Medium, 0x1FABA5);
	style(_version, QFont::Normal, 0x7BB7B5);
	_title.setText(Current(lng_fireware_update_msg6));
	_version.setText(newestVersion);
	_title.adjustSize();
	_version.adjustSize();

	_icon.setFixedSize(Scaled(16), Scaled(16));
	SetPreparedPicture(_icon, ":/ToolBar/verInfo");

	font.setWeight(QFont::Normal);
	_update->setContentsMargins(Scaled(8), Scaled(4), Scaled(8), Scaled(4));
	_update->setText(Current(lng_fireware_update_msg7));
	_update->setFont(font);
	_update->setFixedHeight(Scaled(24));
	_update->setFixedWidth(
		QFontMetrics(font).horizontalAdvance(_update->text()) + Scaled(12));
	Ui::SetStyleSheet(_update,
		"QPushButton {background: #1FABA5; border: none; color: #FFFFFF}"
		"                                         "
		"QPushButton:Hover {background: #21B6AF; border: none; color: #FFFFFF}"
		"                                         "
		"QPushButton:Press {background: #1CA6A0; border: none; color: #FFFFFF}");
	_update->setCursor(Qt::PointingHandCursor);
	connect(_update, &QPushButton::clicked, this, [=, this] {
		// The flag is not reset after a click, so a double click still asks for one update.
		if (!_requested) {
			_requested = true;
			_requests.fire(1);
		}
	});

	_icon.show();
	_title.show();
	_version.show();
	_update->show();
}

DeviceDetails::updateFirewareWidget::~updateFirewareWidget() = default;

// QWidget's own handler ignores a press, which would pass it on to the parent. Doing nothing
// leaves the event accepted, so it stops at the banner.
void DeviceDetails::updateFirewareWidget::mousePressEvent(QMouseEvent *e) {
	Q_UNUSED(e);
}

void DeviceDetails::updateFirewareWidget::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);

	_icon.move(Scaled(12), Scaled(11));
	// Before scaling, the icon ends at 12 + 16 = 28 and the title starts at 18 + 16 = 34, a gap of
	// 6.
	_title.move(Scaled(18) + _icon.width(), Scaled(11));
	_version.move(Scaled(12), Scaled(30));
	_update->move(
		width() - _update->width() - Scaled(12),
		(height() - _update->height()) / 2);
}

} // namespace Dialog
