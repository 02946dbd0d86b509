/*
 * Shows a label as a card with a preview, a name and a size text. The index given at construction
 * decides the geometry and look. initLabel() works out the preview box, then the texts, then calls
 * loadBg(), which looks for the picture and ends in showBg(), either at once or later from the
 * decoder's callback. showBg() puts up the picture or a white blank and marks the load as
 * finished. A press sends a copy of the label to the subscribers of itemPressEvent().
 */
#include "dialogs/label/label_list_item.h"

#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/label/label_services.h"
#include "lang/lang_instance.h"
#include "styles/style_widgets.h"
#include "ui/image/image_decoder.h"
#include "ui/painter.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/toast.h"
#include "util/image_util.h"

#include <QtCore/QDebug>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtWidgets/QGraphicsDropShadowEffect>

#include <cmath>

namespace Dialog {
namespace {

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QFont Font(int pixels) {
	auto result = CurrentSettings().defaultFont();
	result.setPixelSize(S(pixels));
	// 57 is QFont::Medium on the 0 to 99 weight scale.
	result.setWeight(57);
	return result;
}

// The size text in the unit of the settings.
[[nodiscard]] QString ShownSize(const QString &size) {
	return Core::labelSizeToInch(size, CurrentSettings().isUnitsOfLengthMM());
}

// The preview decoded at the card's box (by readers that can, while they
// decode), within the decoder's file size and pixel limits.
[[nodiscard]] Images::DecodeArgs PreviewArgs(const QString &path, QSize size) {
	return { .path = path, .limits = false, .readSize = size };
}

} // namespace

LabelListItem::LabelListItem(int index, QWidget *parent)
: QWidget(parent)
, _index(index) {
	_name.setFont(Font(14));
	Ui::SetStyleSheet(&_name, QStringLiteral(
		"QLabel{background: transparent; border: none; color: #1F2124; }"));
	_size.setFont(Font(12));
	Ui::SetStyleSheet(&_size, QStringLiteral(
		"QLabel{background: transparent; border: none; color: #999999; }"));
	Ui::SetStyleSheet(&_image, QStringLiteral(
		"QLabel{background: transparent; border: none}"));
	if (index == -1) {
		// A QWidget subclass needs this attribute to get its style sheet background and border
		// drawn; paintEvent() adds nothing for the placeholder.
		setAttribute(Qt::WA_StyledBackground);
		Ui::SetStyleSheet(this, QStringLiteral(
			"QWidget{background: transparent; image: url(%1); "
			"border:1px solid #E6EBE9; border-radius:8px;}").arg(
				Ui::imageName(QStringLiteral(":/Homepage/identifyTagType"))));
		setFixedSize(S(320), S(200));
		// Leaves before the three labels get a parent, so they never appear on the placeholder.
		return;
	}
	// The labels are members and children at once. Members are destroyed before the QWidget base,
	// which takes them off the child list, so Qt does not delete them again.
	_name.setParent(this);
	_size.setParent(this);
	_image.setParent(this);
	if (index < 0) {
		setFixedSize(S(320), S(280));
		_imageRect = QRect(0, 0, S(320), S(223));
		_textRect = QRect(0, S(224), S(320), S(56));
		_highlighted = true;
	} else {
		setFixedSize(S(184), S(168));
		_imageRect = QRect(0, 0, S(182), S(119));
		_textRect = QRect(0, S(120), S(182), S(48));
		// initLabel() elides the name to this width and may run before the first resize event,
		// which Qt holds back while the widget is hidden.
		_name.setFixedWidth(width() - 20);
		_size.setFixedWidth(width() - 20);
	}
}

// Fits the proportions into the preview box, rounding down. On a small card with unscaled metrics
// the box is 144 by 76: for 50 by 30 the full width would need a height of 86, so the height
// becomes 76 and the width 126. Equal sides give a square of the box's height, and a zero side
// gives an empty size.
QSize LabelListItem::getScaled(int width, int height) const {
	const auto maxW = S((_index < 0) ? 240 : 144);
	const auto maxH = S((_index < 0) ? 152 : 76);
	if (width == 0 || height == 0) {
		return QSize(0, 0);
	} else if (width == height) {
		return QSize(maxH, maxH);
	} else if (width > height) {
		const auto h = int(std::trunc(maxW * (double(height) / width)));
		if (h <= maxH) {
			return QSize(maxW, h);
		}
		const auto w = int(std::trunc(maxH * (double(width) / height)));
		return (w <= maxW) ? QSize(w, maxH) : QSize(maxW, h);
	}
	const auto w = int(std::trunc(maxH * (double(width) / height)));
	if (w <= maxW) {
		return QSize(w, maxH);
	}
	return QSize(maxW, int(std::trunc(maxW * (double(height) / width))));
}

// A null record keeps the label already stored and just refreshes the card from it.
void LabelListItem::initLabel(Core::Label *record) {
	if (record) {
		label = *record;
	}
	initLabel();
}

void LabelListItem::initLabel() {
	// Must come before loadBg(), which decodes to this size. The casts drop fractions, so a side
	// below 1 becomes 0 and the preview size is empty.
	_previewSize = getScaled(int(label.width), int(label.height));
	const auto name = (label.isCustom && _index < 0)
		? Lang::details::Current(lng_new_label_custom)
		: label.labelName;
	// Names come from the catalogue: shown as plain text.
	_name.setText(_name.fontMetrics().elidedText(
		name,
		Qt::ElideRight,
		std::max(_name.width(), 1)));
	// Without a stored size text one is built from the sides: 50 and 30 give "50*30mm".
	const auto size = label.labelSize.isEmpty()
		? QStringLiteral("%1*%2mm").arg(
			QString::number(label.width, 'g', 6),
			QString::number(label.height, 'g', 6))
		: label.labelSize;
	_size.setText(ShownSize(size));
	_image.setFixedSize(_previewSize);
	loadBg(true);
}

// Starts a load and drops the one in progress. An address of 10 characters or fewer counts as no
// picture: the blank is shown and no download is queued.
void LabelListItem::loadBg(bool queueDownload) {
	_loaded = false;
	_decoder.cancel();
	if (label.previewUrl.size() <= 10) {
		showBg(QImage(), false);
		return;
	}
	const auto found = Global::resolveLabelPreviewPath(label);
	const auto size = _previewSize;
	if (found.isEmpty()) {
		// No resolved file: the canonical path is tried right here, and a null result lets
		// showBg() queue the download.
		showBg(
			Images::Decode(PreviewArgs(
				Global::labelPreviewCanonicalPath(label.previewUrl),
				size)).image,
			queueDownload);
		return;
	}
	// Decoding a full-size preview takes longer than the grid's step:
	// it runs off the GUI thread, the card shows the picture once it is
	// there. A newer load or the card's end drop the result.
	_image.setPixmap(QPixmap());
	_decoder.decode(PreviewArgs(found, size), [this, queueDownload](
			Images::Decoded decoded) {
		showBg(std::move(decoded.image), queueDownload);
	});
}

void LabelListItem::showBg(QImage image, bool queueDownload) {
	// Also reached when a file was found but did not decode. Passing false for queueDownload ends
	// such a load with the blank and no new request.
	if (image.isNull() && queueDownload && label.previewUrl.size() > 10) {
		if (const auto &queue = LabelServices().queueDownload) {
			// The large card's picture is reported like the others.
			queue(0, std::max(_index, 0), label.previewUrl);
		}
	}
	if (!image.isNull()) {
		_image.setPixmap(QPixmap::fromImage(std::move(image)));
	} else {
		// A pixmap with a zero side is null and cannot be filled, hence the single pixel.
		auto blank = QPixmap(_previewSize.isEmpty()
			? QSize(1, 1)
			: _previewSize);
		blank.fill(Qt::white);
		_image.setPixmap(blank);
		auto size = _size.text();
		// Without a picture, labels of other types than 1 get their size text worked out anew from
		// the label's size and the preview box.
		if (label.labelType != 1) {
			size = Util::ImageUtil::getLabelSizeFromImage(
				label.labelSize.isEmpty()
					? QStringLiteral("%1*%2mm").arg(
						QString::number(label.width, 'g', 6),
						QString::number(label.height, 'g', 6))
					: label.labelSize,
				QString(),
				_previewSize.width(),
				_previewSize.height());
		}
		_size.setText(ShownSize(size));
	}
	// Means that the load has ended, also when it ended with the blank.
	_loaded = true;
	// Centres the preview; the picture area starts at the card's corner, so no offset is added. A
	// 126 wide preview in a 182 wide area lands at x 28.
	_image.move(
		(_imageRect.width() - _previewSize.width()) / 2,
		(_imageRect.height() - _previewSize.height()) / 2);
}

rpl::producer<Core::Label> LabelListItem::itemPressEvent() const {
	return _pressed.events();
}

void LabelListItem::mousePressEvent(QMouseEvent *e) {
	QWidget::mousePressEvent(e);
	// Comes last, so nothing here touches the card after the listeners have run. Any mouse button
	// counts.
	_pressed.fire_copy(label);
}

void LabelListItem::enterEvent(QEvent *e) {
	if (hoverEnabled) {
		_highlighted = true;
	}
	if (_index != -1) {
		setCursor(Qt::PointingHandCursor);
	}
	if (_index == -2) {
		auto path = QPainterPath();
		path.addRoundedRect(rect(), 8, 8);
		setMask(QRegion(path.toFillPolygon().toPolygon()));
		const auto shadow = new QGraphicsDropShadowEffect(this);
		shadow->setBlurRadius(32);
		shadow->setOffset(0, 8);
		shadow->setColor(QColor(31, 171, 165, 38));
		// The widget takes ownership of the effect and deletes the one set before.
		setGraphicsEffect(shadow);
	}
	update();
	QWidget::enterEvent(e);
}

void LabelListItem::leaveEvent(QEvent *e) {
	// The large card loses its shadow, which deletes the effect, but keeps the highlight it got in
	// the constructor.
	if (_index == -2) {
		setGraphicsEffect(nullptr);
	} else {
		_highlighted = false;
	}
	unsetCursor();
	update();
	QWidget::leaveEvent(e);
}

void LabelListItem::paintEvent(QPaintEvent *e) {
	if (_index == -1) {
		QWidget::paintEvent(e);
		return;
	}
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	p.setPen(Qt::NoPen);
	p.setBrush(Qt::white);
	p.drawRoundedRect(rect(), 8, 8);
	p.setBrush(st::grayBg->c);
	p.drawRoundedRect(_imageRect, 8, 8);
	p.fillRect(_textRect, Qt::white);
	auto pen = QPen(_highlighted
		? st::themeColor->c
		: st::comboBoxListViewBorderColor->c);
	pen.setCosmetic(true);
	pen.setWidth(1);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	p.setBrush(Qt::NoBrush);
	// Drawn after the fills so they do not cover it, and inset by a pixel so the smoothed line is
	// not cut at the widget's edge.
	p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 8, 8);
}

void LabelListItem::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	if (_index == -1) {
		return;
	}
	const auto large = (_index < 0);
	_name.move(S(12), S(large ? 233 : 127));
	_size.move(S(12), S(large ? 255 : 147));
	_name.setFixedWidth(width() - 20);
	_size.setFixedWidth(width() - 20);
}

} // namespace Dialog
