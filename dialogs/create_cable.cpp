#include "dialogs/create_cable.h"

#include "Graphics/graphics_refresh.h"
#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/dialog_tables.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/painter.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>

#include <algorithm>
#include <cmath>

namespace Dialog {
namespace {

[[nodiscard]] int PictureFactor(const QWidget *widget) {
	const auto ratio = widget->devicePixelRatioF();
	return (ratio > 2.5) ? 3 : (ratio > 1.5) ? 2 : 1;
}

// The narrowest width that breaks the text by words into no more lines
// than the full width does: the lines come out even and none ends on a
// lone word.
[[nodiscard]] int BalancedWidth(
		const QString &text,
		const QFontMetrics &metrics,
		int width) {
	const auto height = [&](int w) {
		return metrics.boundingRect(
			QRect(0, 0, w, 100000),
			Qt::TextWordWrap,
			text).height();
	};
	const auto full = height(width);
	auto low = width / 2;
	auto high = width;
	while (low < high) {
		const auto middle = (low + high) / 2;
		if (height(middle) <= full) {
			high = middle;
		} else {
			low = middle + 1;
		}
	}
	return high;
}

} // namespace

CreateCable::CreateCable(QWidget *parent)
: Content(parent)
, _picture(this)
, _title(this)
, _description(this)
, _close(new Ui::IconButtonOld(this, st::defaultAboutApp.closeButton))
, _start(new Ui::PushButton(
	Lang::details::Current(lng_msg_1_9_0_7),
	this,
	st::createCableDialog.createButton))
, _checkBox(new QCheckBox(this)) {
	const auto family = CurrentSettings().defaultFont().family();

	_title.setFixedSize(style::ConvertScale(350), style::ConvertScale(22));
	Ui::SetStyleSheet(&_title,
		FillCableTitleSheet(style::ConvertScale(20), family));
	_title.setText(Lang::details::Current(lng_new_cable_label));

	_description.setFixedWidth(style::ConvertScale(350));
	Ui::SetStyleSheet(&_description,
		FillCableDescriptionSheet(style::ConvertScale(14), family));
	// The second sentence wraps; the height follows the lines it takes.
	_description.setWordWrap(true);
	_description.setAlignment(Qt::AlignLeft | Qt::AlignTop);
	_description.setText(Lang::details::Current(lng_msg_1_9_0_5));

	_checkBox->setText(Lang::details::Current(lng_msg_1_9_0_6));
	Ui::SetStyleSheet(_checkBox, FillCableCheckSheet(
		style::ConvertScale(13),
		family));
	_checkBox->setObjectName(QStringLiteral("CheckBox"));
	_checkBox->setTristate(false);
	_checkBox->setCursor(Qt::PointingHandCursor);
	_checkBox->raise();

	_startFont = CurrentSettings().defaultFont();
	_startFont.setPixelSize(style::ConvertScale(16));
	_startFont.setWeight(QFont::Normal);
	_start->setOverrideFont(&_startFont);

	preparePicture();
}

void CreateCable::preparePicture() {
	const auto width = style::ConvertScale(370);
	const auto height = style::ConvertScale(330);
	_picture.setFixedSize(width, height);
	const auto factor = PictureFactor(this);
	auto image = QImage(Ui::imageName(QStringLiteral(":/Dialog/cable_new")));
	if (image.isNull()) {
		return;
	}
	image = image.scaled(
		int(std::round(width * factor)),
		int(std::round(height * factor)),
		Qt::KeepAspectRatio,
		Qt::SmoothTransformation);
	_pictureImageSize = image.size();
	image.setDevicePixelRatio(style::DevicePixelRatio());
	_picture.setPixmap(QPixmap::fromImage(std::move(image)));
	_picture.setScaledContents(true);
}

void CreateCable::prepare() {
	setFixedSize(style::ConvertScale(810), style::ConvertScale(370));
	_close->show();
	_start->show();
	const auto &close = st::defaultAboutApp.closeButton;
	_close->setFixedSize(close.width, close.height);
	_close->assignClickCallback([=, this] { closeDialog(); });
	_start->assignClickCallback([=, this] { start(); });
}

void CreateCable::start() {
	if (_checkBox->isChecked()) {
		CurrentSettings().setSkipCableLabelDialog(true);
		Core::WriteSettings();
	}
	OpenCableEditor();
	Graphics::setRefreshDataEvent();
	closeDialog();
}

void CreateCable::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	auto hq = PainterHighQualityEnabler(p);
	p.setPen(Qt::NoPen);
	p.setBrush(Qt::white);
	// The radius stays the same at every scale.
	p.drawRoundedRect(QRect(1, 1, width() - 2, height() - 2), 14, 14);
}

void CreateCable::resizeEvent(QResizeEvent *e) {
	setSize(size());
	const auto skip = style::ConvertScale(20);
	const auto left = style::ConvertScale(415);
	_close->move(width() - skip - _close->width(), skip);
	_picture.move(skip, skip);
	// The title and the explanation take the lines their fonts need, the
	// explanation at most the room above the check box.
	_title.ensurePolished();
	_title.setFixedHeight(std::max(
		style::ConvertScale(22),
		_title.fontMetrics().height()));
	_title.move(left, style::ConvertScale(35));
	const auto top = std::max(
		style::ConvertScale(70),
		_title.y() + _title.height() + style::ConvertScale(8));
	_description.ensurePolished();
	_description.setFixedWidth(BalancedWidth(
		_description.text(),
		_description.fontMetrics(),
		style::ConvertScale(350)));
	const auto room = style::ConvertScale(268 - 10) - top;
	_description.setFixedHeight(std::min(
		room,
		std::max(
			style::ConvertScale(42),
			_description.heightForWidth(_description.width()))));
	_description.move(left, top);
	// A pixel more than the hint: its text never loses its last column.
	_checkBox->resize(
		_checkBox->sizeHint().width() + style::ConvertScale(2),
		_checkBox->sizeHint().height());
	_checkBox->move(left, style::ConvertScale(268));
	_start->move(left, style::ConvertScale(302));
	Content::resizeEvent(e);
}

} // namespace Dialog
