/*
 * Shows and edits the properties of one bound image element: aspect ratio, filter and contrast for
 * a local picture, fill and line width for an SVG sticker. bind picks the element to show and
 * subscribes to it; refresh then copies its values into the controls, chooses the visible rows by
 * data type and lays them out. Edits go the other way, as old and new values handed to the
 * property change converter. A slider drag is the exception: it writes to the element live and
 * reports a single change on release. The shown element and the drag target are held separately,
 * so a drag stays with the element it began on.
 */
#include "panels/image_page.h"

#include "Data/DataImage/data_image.h"
#include "Graphics/Item/item_image.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/panel_services.h"
#include "panels/property_change.h"
#include "styles/style_Dialog.h"
#include "styles/style_RightBar.h"
#include "ui/image/image_prepare.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/switch_button.h"
#include "ui/style/style_core_font.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

namespace RightBar {
namespace {

using Element = Graphics::Item::Image;

// Tells the converter which property a change concerns. The values start at 1 because
// finishSliderEdit reads a drag kind of 0 as "no drag running".
enum Kind : int {
	AspectRatio = 1,
	Fill = 2,
	Filter = 3,
	Contrast = 4,
	Thickness = 5,
};

constexpr auto kHandle = 14;

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

// Every kind other than Contrast reads the thickness, so pass only the two slider kinds here, not
// AspectRatio, Fill or Filter.
[[nodiscard]] int ElementValue(const Element *element, int kind) {
	return (kind == Contrast) ? element->contrast() : element->thickness();
}

} // namespace

// The value bubble shown above a slider during a drag. The label takes y 3 to 20, inside the 22
// pixel body that paintEvent draws; the last 6 of the 28 pixels are left for the pointer.
SliderWidget::SliderWidget(QWidget *parent)
: QWidget(parent)
, _label(new Ui::PlainLabel(this)) {
	setFixedSize(34, 28);
	setAttribute(Qt::WA_TranslucentBackground);
	setAttribute(Qt::WA_NoSystemBackground);
	Ui::SetStyleSheet(this, "QWidget{background: transparent; border: none;}");
	_label->setGeometry(0, 3, 34, 17);
	_label->setAlignment(Qt::AlignCenter);
	Ui::SetStyleSheet(_label,
		"QLabel{background: transparent; border: 0px; color: #FFFFFF;}");
}

void SliderWidget::setValue(int value) {
	_label->setText(QString::number(value));
}

QString SliderWidget::text() const {
	return _label->text();
}

void SliderWidget::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	p.setBrush(QColor(0x9A, 0x9A, 0x9A));
	const auto w = width();
	const auto h = height();
	auto path = QPainterPath();
	// The body ends at h - 6 and the pointer starts at h - 7. That one pixel of overlap lets
	// united() merge them into a single outline without a seam.
	path.addRoundedRect(QRectF(0, 0, w, h - 6), 4, 4);
	auto pointer = QPainterPath();
	pointer.moveTo(w / 2 - 5, h - 7);
	pointer.lineTo(w / 2 + 5, h - 7);
	pointer.lineTo(w / 2, h);
	pointer.closeSubpath();
	p.drawPath(path.united(pointer));
}

// The handle's centre travels only sliderWidth - kHandle, starting half a handle in from the left
// edge; the bubble is centred on that point. With sliderX 16, width 208, bubble 34 and value 100
// in 0..255: 194 * 0.392 gives 76, so x = 16 + 7 + 76 - 17 = 82.
int SliderBubbleX(
		int sliderX,
		int sliderWidth,
		int bubbleWidth,
		int value,
		int minimum,
		int maximum) {
	const auto span = maximum - minimum;
	// An empty range would divide by zero, so the bubble then stays at the left end.
	const auto ratio = (span < 1) ? 0. : (double(value - minimum) / span);
	return sliderX
		+ kHandle / 2
		+ int(std::trunc((sliderWidth - kHandle) * ratio))
		- bubbleWidth / 2;
}

QImage GreyThumbnail(const QPixmap &preview) {
	if (preview.isNull()) {
		return QImage();
	}
	// Grayscale8 has no alpha channel, so the preview is first laid over white and its transparent
	// parts come out white. The pixel ratio must be set before painting, or a high density pixmap
	// would cover only part of the image.
	auto result = QImage(preview.size(), QImage::Format_ARGB32);
	result.setDevicePixelRatio(preview.devicePixelRatio());
	result.fill(Qt::white);
	{
		// The inner scope ends the painter before the image is read for conversion.
		auto p = QPainter(&result);
		p.setCompositionMode(QPainter::CompositionMode_SourceOver);
		p.drawPixmap(0, 0, preview);
	}
	return result.convertToFormat(QImage::Format_Grayscale8)
		.convertToFormat(QImage::Format_ARGB32);
}

QImage MonoThumbnail(const QPixmap &preview) {
	if (preview.isNull()) {
		return QImage();
	}
	// Goes through grey first, then down to one bit per pixel, where Qt's default conversion flags
	// dither the intermediate tones.
	return Images::ConvertToGrayscale(preview.toImage()).convertToFormat(
		QImage::Format_Mono);
}

// The captions beside the switches use _switchCaption, the page's own copy of the caption style,
// so updateControlLayout can narrow it without changing the shared style. Child widgets are
// parented to the page, except the picture, which sits in the frame and moves with it.
Image::Image(QWidget *parent)
: Page(parent)
, _switchCaption(st::rightPage.captionLabel)
, _title(new Ui::Label(
	this,
	Lang::details::Current(lng_image_in_use),
	st::rightPage.titleLabel))
, _frame(new Ui::PlainLabel(this))
, _replace(new Ui::IconButton(this, st::stickerStyle.inUseButton))
, _picture(new Ui::PlainLabel(_frame.data()))
, _aspectTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_msg_1_9_0_31),
	_switchCaption))
, _filterTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_msg_1_9_0_27),
	st::rightPage.captionLabel))
, _contrastTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_msg_1_9_0_28),
	st::rightPage.captionLabel))
, _fillTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_msg_1_9_0_29),
	_switchCaption))
, _lineWidthTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_linewidthstyle_text),
	st::rightPage.captionLabel))
, _grey(new Ui::IconButton(this, st::stickerStyle.toolButton))
, _mono(new Ui::IconButton(this, st::stickerStyle.toolButton))
, _contrastValue(new Ui::PlainLabel(this))
, _lineWidthValue(new Ui::PlainLabel(this))
, _contrast(new Ui::Slider(this))
, _lineWidth(new Ui::Slider(this))
, _aspect(new Ui::SwitchButton(this, st::deviceDetail.switchButton))
, _fill(new Ui::SwitchButton(this, st::deviceDetail.switchButton))
, _contrastBubble(new SliderWidget(this))
, _lineWidthBubble(new SliderWidget(this)) {
	for (const auto caption : { _aspectTitle.data(), _fillTitle.data() }) {
		caption->setTextWrapMode(Qt::TextWordWrap);
	}
	_frame->setFixedSize(st::stickerStyle.size);
	Ui::SetStyleSheet(_frame,
		"background: #F7F7F7;border: 1px solid #EAEBEF;border-radius: 4px;");
	_picture->setAlignment(Qt::AlignCenter);
	_picture->setFixedSize(st::stickerStyle.imageSize);
	Ui::SetStyleSheet(_picture, "background: transparent; border: none;");

	// The element is looked up at click time, so the button follows later binds and does nothing
	// while no element is bound.
	_replace->assignClickCallback([=, this] {
		if (const auto first = _elements.first()) {
			Services().showStickerList(1, first);
		}
	});
	Services().checkStickerUpdates();
	_replace->RpWidget::setToolTip(Lang::details::Current(lng_sticker_replace));

	// Runs before the signals are connected, so the starting values cause no edits.
	const auto setupSlider = [&](Ui::Slider *slider, int min, int max, int v) {
		slider->setOrientation(Qt::Horizontal);
		slider->setFixedSize(Scaled(208), Scaled(14));
		slider->setCircleHandleStyle(
			Scaled(kHandle),
			Scaled(4),
			QColor(0xEE, 0xEE, 0xEE),
			QColor(0x1F, 0xAB, 0xA5),
			QColor(0xFF, 0xFF, 0xFF),
			QColor(0x1F, 0xAB, 0xA5),
			2);
		slider->setCursor(Qt::PointingHandCursor);
		// The range has to come before the value: QSlider starts with a maximum of 99 and would
		// clamp the contrast's 100.
		slider->setRange(min, max);
		slider->setSingleStep(1);
		slider->setValue(v);
	};
	setupSlider(_contrast.data(), 0, 255, 100);
	setupSlider(_lineWidth.data(), 1, 10, 1);
	_lineWidthBubble->setValue(1);
	_contrastBubble->setValue(0);

	for (const auto value : { _contrastValue.data(), _lineWidthValue.data() }) {
		value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
		// The default size of the text, at the interface scale.
		value->setFont(style::AtInterfaceScale(value->font()));
	}
	_contrastValue->setFixedSize(Scaled(48), _contrastTitle->height());
	_lineWidthValue->setFixedSize(Scaled(48), _lineWidthTitle->height());

	// The start value is recorded before the drag moves anything. QSlider is already marked as
	// down when it emits sliderPressed, so updateSliderViewPosition keeps the bubble visible.
	QObject::connect(_contrast.data(), &QSlider::sliderPressed, this, [=, this] {
		beginSliderEdit(Contrast);
		_contrastBubble->show();
		updateSliderViewPosition();
	});
	QObject::connect(_lineWidth.data(), &QSlider::sliderPressed, this, [=, this] {
		beginSliderEdit(Thickness);
		_lineWidthBubble->show();
		updateSliderViewPosition();
	});
	// finishSliderEdit compares the element with the value stored on press and reports the whole
	// drag as one change.
	QObject::connect(_contrast.data(), &QSlider::sliderReleased, this, [=, this] {
		_contrastBubble->hide();
		finishSliderEdit();
	});
	QObject::connect(_lineWidth.data(), &QSlider::sliderReleased, this, [=, this] {
		_lineWidthBubble->hide();
		finishSliderEdit();
	});
	// Fires for drags as well as for keyboard and other steps; sliderChanged tells them apart by
	// isSliderDown.
	QObject::connect(_contrast.data(), &QSlider::valueChanged, this, [=, this](int v) {
		sliderChanged(Contrast, v);
	});
	QObject::connect(_lineWidth.data(), &QSlider::valueChanged, this, [=, this](int v) {
		sliderChanged(Thickness, v);
	});
	// The arguments are filter types: 0 is grey, 1 is mono.
	_grey->assignClickCallback([=, this] { filterClicked(0); });
	_mono->assignClickCallback([=, this] { filterClicked(1); });

	_warning = createWarningWidget(this);

	// Rows that depend on the kind of image start hidden until updatePreviewImage knows which ones
	// apply. The aspect ratio row is not in the list because it applies to both kinds.
	for (const auto widget : std::initializer_list<QWidget*>{
			_filterTitle.data(),
			_fill.data(),
			_contrastTitle.data(),
			_contrastValue.data(),
			_fillTitle.data(),
			_lineWidthTitle.data(),
			_lineWidth.data(),
			_lineWidthBubble.data(),
			_warning,
			_grey.data(),
			_mono.data(),
			_contrast.data(),
			_contrastBubble.data(),
			_lineWidthValue.data() }) {
		widget->hide();
	}

	// This subscription handles only the look: line width matters for an SVG that is not filled,
	// so its row gives way to the warning when fill goes on. The change itself is pushed by a
	// separate subscription below.
	_fill->statusChanged(
	) | rpl::start_with_next([=, this](bool on) {
		_warning->setVisible(on);
		const auto line = !on && _pictureIsSvg;
		_lineWidthTitle->setVisible(line);
		_lineWidth->setVisible(line);
		_lineWidthValue->setVisible(line);
		_lineWidthBubble->hide();
		updateControlLayout();
		updateSliderViewPosition();
	}, lifetime());
	_warning->setVisible(_fill->checked());
	// A switch has two states, so the old value is the opposite of the new one: turning it on
	// pushes 1 with old value 0.
	_aspect->statusChanged(
	) | rpl::start_with_next([=, this](bool on) {
		if (_shown) {
			push(AspectRatio, on ? 1 : 0, on ? 0 : 1);
		}
	}, lifetime());
	_fill->statusChanged(
	) | rpl::start_with_next([=, this](bool on) {
		if (_shown) {
			push(Fill, on ? 1 : 0, on ? 0 : 1);
		}
	}, lifetime());
}

Image::~Image() = default;

int Image::type() const {
	return ImagePage;
}

void Image::onSelectChanged(bool selected) {
	Q_UNUSED(selected);
}

// Null until a bind has found an image. A later bind without images leaves the previous element
// here.
Element *Image::shownElement() const {
	return _shown.data();
}

Ui::Slider *Image::contrastSlider() const {
	return _contrast.data();
}

Ui::Slider *Image::lineWidthSlider() const {
	return _lineWidth.data();
}

Ui::SwitchButton *Image::aspectSwitch() const {
	return _aspect.data();
}

Ui::SwitchButton *Image::fillSwitch() const {
	return _fill.data();
}

Ui::IconButton *Image::greyButton() const {
	return _grey.data();
}

Ui::IconButton *Image::monoButton() const {
	return _mono.data();
}

Ui::IconButton *Image::replaceButton() const {
	return _replace.data();
}

QWidget *Image::warningBox() const {
	return _warning;
}

SliderWidget *Image::contrastBubble() const {
	return _contrastBubble.data();
}

Ui::PlainLabel *Image::picture() const {
	return _picture.data();
}

QString Image::contrastText() const {
	return _contrastValue->text();
}

// Reports a change for the shown element only and doesn't set the value on it here. Without a
// converter or a shown element the change is dropped.
void Image::push(int kind, int newValue, int oldValue) {
	const auto converter = propertyChange();
	const auto shown = _shown.data();
	if (!converter || !shown) {
		return;
	}
	converter->onImageStatusChanged({ shown }, kind, newValue, oldValue);
}

// Replaces the bound set and shows one element of it. Without images it returns early, leaving the
// controls and the current subscriptions as they were.
void Image::bind(QList<QGraphicsItem*> items) {
	const auto images = ElementsOf<Element>(items);
	_elements = BoundItems<Element>(images);
	if (images.isEmpty()) {
		return;
	}
	// Without mirror copies the last element; with an element and its
	// mirror copy the original.
	auto shown = images.back();
	// For images a, b with no mirror copy, b is shown. If b is the mirror copy, the first image
	// that isn't one is taken, here a. Should all be mirror copies, the last stays.
	const auto mirror = std::any_of(images.begin(), images.end(), [](
			Element *image) {
		return image->getIsMirrorSelected();
	});
	if (mirror) {
		for (const auto image : images) {
			if (!image->getIsMirrorSelected()) {
				shown = image;
				break;
			}
		}
	}
	// Ends the subscriptions to the previous element; otherwise its changes would keep refreshing
	// the page with its values.
	_bindLifetime.destroy();
	setEnabled(!shown->isLocked());
	shown->lockedChanges(
	) | rpl::start_with_next([=, this](bool locked) {
		setEnabled(!locked);
	}, _bindLifetime);
	shown->changes(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		refresh(shown, true);
	}, _bindLifetime);
	refresh(shown, false);
}

// The order matters: updatePreviewImage reads both _shown and the fill switch, so the element and
// its values must be in place before it runs.
void Image::refresh(Element *element, bool fromChange) {
	_shown = element;
	setCurrentValue(element);
	const auto pixmap = QPixmap::fromImage(
		rescaleImage(element->blackgoundImage()));
	const auto data = element->imageData();
	const auto source = element->srcImageData();
	const auto isSvg = data && data->isSvg();
	const auto path = data ? data->localPath() : QString();
	// A bind takes the type from the source data, a later change from the current data. Missing
	// data gives 0.
	const auto kind = fromChange
		? (data ? data->type() : 0)
		: (source ? source->type() : 0);
	updatePreviewImage(kind, path, isSvg, pixmap);
}

// Copies the element's values into the controls. The blockers last to the end of the function, so
// the sliders' valueChanged doesn't reach sliderChanged and come back as an edit. For the same
// reason the value texts and bubbles are set by hand here.
void Image::setCurrentValue(Element *element) {
	const auto blockers = std::array{
		QSignalBlocker(_grey.data()),
		QSignalBlocker(_mono.data()),
		QSignalBlocker(_fill.data()),
		QSignalBlocker(_contrast.data()),
		QSignalBlocker(_lineWidth.data()),
		QSignalBlocker(_aspect.data()),
	};
	// Any filter type other than 0 checks the mono button.
	_grey->setChecked(element->filterType() == 0);
	_mono->setChecked(element->filterType() != 0);
	_fill->setChecked(element->isFillSvg());
	_lineWidth->setValue(element->thickness());
	_lineWidthBubble->setValue(element->thickness());
	_lineWidthValue->setText(QString::number(element->thickness()));
	_lineWidthValue->adjustSize();
	_contrast->setValue(element->contrast());
	_contrastBubble->setValue(element->contrast());
	_contrastValue->setText(QString::number(element->contrast()));
	_aspect->setChecked(element->isAspectRatio());
}

// Scales to device pixels, then sets the ratio so that the logical size still fits imageSize. At
// ratio 2, a 100 by 50 area gets up to 200 by 100 pixels and is still drawn as 100 by 50.
QImage Image::rescaleImage(const QImage &image) const {
	if (image.isNull()) {
		return image;
	}
	const auto ratio = style::DevicePixelRatio();
	auto result = image.scaled(
		st::stickerStyle.imageSize * ratio,
		Qt::KeepAspectRatio,
		Qt::SmoothTransformation);
	result.setDevicePixelRatio(ratio);
	return result;
}

// Switches between two exclusive sets of rows: filter and contrast for a local image, fill and
// line width for an SVG sticker. A sticker that isn't SVG gets neither. Any other kind stores the
// path and the SVG flag, then leaves rows, layout and pictures untouched.
void Image::updatePreviewImage(
		int kind,
		const QString &path,
		bool isSvg,
		const QPixmap &preview) {
	_picturePath = path;
	_pictureIsSvg = isSvg;
	const auto shown = _shown.data();
	if (kind == Data::Image::kLocalType) {
		for (const auto widget : std::initializer_list<QWidget*>{
				_filterTitle.data(),
				_contrastTitle.data(),
				_contrastValue.data(),
				_grey.data(),
				_mono.data(),
				_contrast.data() }) {
			widget->show();
		}
		_contrastBubble->hide();
		_contrastBubble->setValue(_contrast->value());
		for (const auto widget : std::initializer_list<QWidget*>{
				_fillTitle.data(),
				_fill.data(),
				_lineWidthTitle.data(),
				_lineWidth.data(),
				_lineWidthValue.data(),
				_lineWidthBubble.data(),
				_warning }) {
			widget->hide();
		}
		if (shown) {
			_grey->setChecked(shown->filterType() == 0);
			_mono->setChecked(shown->filterType() != 0);
			_contrastValue->setText(QString::number(shown->contrast()));
			_contrastBubble->setValue(shown->contrast());
		}
		updateSliderViewPosition();
	} else if (kind == Data::Image::kStickerType) {
		_fillTitle->setVisible(isSvg);
		_fill->setVisible(isSvg);
		// The same rule as in the fill switch's handler in the constructor; keep the two in step.
		const auto line = isSvg && !_fill->checked();
		_lineWidthTitle->setVisible(line);
		_lineWidth->setVisible(line);
		_lineWidthValue->setVisible(line);
		_lineWidthBubble->hide();
		for (const auto widget : std::initializer_list<QWidget*>{
				_filterTitle.data(),
				_contrastTitle.data(),
				_contrastValue.data(),
				_grey.data(),
				_mono.data(),
				_contrast.data(),
				_contrastBubble.data() }) {
			widget->hide();
		}
		_warning->setVisible(isSvg && _fill->checked());
	} else {
		return;
	}
	// Must follow the visibility changes, since the layout gives hidden rows no space.
	updateControlLayout();
	_picture->setPixmap(preview);
	// Each filter button shows the current picture as that filter would render it. A null preview
	// yields null thumbnails.
	const auto grey = GreyThumbnail(preview);
	const auto mono = MonoThumbnail(preview);
	_grey->setButtonImage(QPixmap::fromImage(grey));
	_mono->setButtonImage(QPixmap::fromImage(mono));
}

// Places the rows from top to bottom, with y as the top of the next one. Rows are tested with
// isHidden rather than isVisible, because isVisible is also false while the page itself isn't on
// screen.
void Image::updateControlLayout() {
	const auto W = width();
	const auto m = st::rightPage.paddingLeft;
	const auto s = st::rightPage.groupSkip;
	// Captions keep the page's padding on both sides.
	const auto captionWidth = std::max(W - 2 * m, 0);
	_title->setGeometryToLeft(m, 0, captionWidth, _title->height(), W);
	auto y = _title->height() + st::rightPage.captionSkip;
	SetGeometryToLeft(
		_frame.data(),
		QRect(m, y, std::min(W - 2 * m, _frame->width()), _frame->height()),
		W);
	_replace->moveToRight(m + 5, y + 5, W);
	// The picture is a child of the frame, so this position is relative to the frame, not the
	// page.
	_picture->move((_frame->width() - _picture->width()) / 2, 17);
	y = _frame->y() + _frame->height() + s;

	// A caption ends a gap before its switch; a longer one takes a
	// second line.
	const auto switchLeft = W - _aspect->width() - 16;
	// With W 240, a 36 pixel switch, padding 16 and scale 100%, switchLeft is 188 and the caption
	// gets 188 - 8 - 16 = 164. The floor of 1 keeps the width positive on a very narrow page.
	const auto switchCaption = std::max(switchLeft - Scaled(8) - m, 1);
	// The captions are measured again only when the available width has changed, not on each
	// layout pass.
	if (_switchCaption.maxWidth != switchCaption) {
		const auto &base = st::rightPage.captionLabel;
		_switchCaption.maxWidth = switchCaption;
		// Capped so that the minimum can't exceed the new maximum.
		_switchCaption.minWidth = std::min(base.minWidth, switchCaption);
		_switchCaption.maxHeight = 2 * std::max(
			_aspectTitle->lineHeight(),
			base.minHeight);
		_switchCaption.elide = Qt::ElideNone;
		for (const auto caption : { _aspectTitle.data(), _fillTitle.data() }) {
			// Sized anew from the text within the new bounds.
			caption->setMinimumSize(1, base.minHeight);
			caption->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
			caption->resizeWidget();
		}
	}
	_aspectTitle->moveToLeft(m, y, W);
	_aspect->moveToLeft(switchLeft, y, W);
	y += _aspectTitle->height() + s;

	_fillTitle->moveToLeft(m, y, W);
	_fill->moveToLeft(W - _fill->width() - 16, y, W);
	// Uses y before it advances, which puts the warning just below the fill switch, where the line
	// width row would otherwise be.
	MoveToLeft(_warning, m, y + s + _fill->height(), W);
	// For a local image both captions are hidden, so the filter row moves up into this space.
	if (!_fillTitle->isHidden() || !_lineWidthTitle->isHidden()) {
		y += _fillTitle->height() + s;
	}

	_lineWidthTitle->setGeometryToLeft(m, y, captionWidth, _lineWidthTitle->height(), W);
	MoveToLeft(_lineWidthValue.data(), W - _lineWidthValue->width() - 16, y, W);
	_lineWidth->moveToLeft(m, y + _lineWidthTitle->height() + 10, W);
	// Only a provisional place; updateSliderViewPosition at the end puts the bubble of the active
	// slider above its handle.
	_lineWidthBubble->move(_lineWidth->pos());
	if (!_lineWidthTitle->isHidden()) {
		y += _lineWidthTitle->height() + 10 + _lineWidth->height() + s;
	}

	const auto buttonHeight = _grey->height();
	_filterTitle->moveToLeft(
		m,
		y + (buttonHeight - _filterTitle->height()) / 2,
		W);
	// Mono sits left of grey: it ends at W - width - 26 and grey starts at W - width - 16, a gap
	// of 10.
	_mono->moveToLeft(W - 2 * _grey->width() - 26, y, W);
	_grey->moveToLeft(W - _grey->width() - 16, y, W);
	y += buttonHeight + s;

	_contrastTitle->moveToLeft(m, y, W);
	MoveToLeft(_contrastValue.data(), W - _contrastValue->width() - 16, y, W);
	_contrast->moveToLeft(m, y + _contrastTitle->height() + 10, W);
	updateSliderViewPosition();
}

// Syncs both bubbles with their sliders, shows one only while its slider is held, and moves the
// one in use. One position is enough because updatePreviewImage never shows the contrast and line
// width sliders together.
void Image::updateSliderViewPosition() {
	_contrastBubble->setValue(_contrast->value());
	_lineWidthBubble->setValue(_lineWidth->value());
	_contrastBubble->setVisible(
		!_contrast->isHidden() && _contrast->isSliderDown());
	_lineWidthBubble->setVisible(
		!_lineWidth->isHidden() && _lineWidth->isSliderDown());
	const auto lineActive = !_lineWidth->isHidden();
	const auto slider = lineActive ? _lineWidth.data() : _contrast.data();
	const auto bubble = lineActive
		? _lineWidthBubble.data()
		: _contrastBubble.data();
	bubble->move(
		SliderBubbleX(
			slider->x(),
			slider->width(),
			bubble->width(),
			slider->value(),
			slider->minimum(),
			slider->maximum()),
		slider->y() - bubble->height() - 2);
	// Keeps the bubble above the sibling widgets it overlaps.
	bubble->raise();
}

// Remembers the element along with its value, so binding another one during the drag doesn't
// redirect the edit.
void Image::beginSliderEdit(int kind) {
	_dragTarget = _shown;
	_dragKind = kind;
	if (const auto target = _dragTarget.data()) {
		_dragStart = ElementValue(target, kind);
	}
}

void Image::finishSliderEdit() {
	// The drag state is cleared before any early return or report, so no stale target remains for
	// the next drag.
	const auto target = std::exchange(_dragTarget, nullptr);
	const auto kind = std::exchange(_dragKind, 0);
	const auto start = _dragStart;
	const auto converter = propertyChange();
	if (!kind || !target || !converter) {
		return;
	}
	const auto current = ElementValue(target, kind);
	// Dragging contrast from 100 to 140 reports one change with new value 140 and old value 100.
	// Dragging back to 100 reports nothing.
	if (current != start) {
		converter->onImageStatusChanged({ target.data() }, kind, current, start);
	}
}

// Updates the value display, then takes one of two routes: while the slider is held the value goes
// straight to the drag target, otherwise it is pushed as a complete change.
void Image::sliderChanged(int kind, int value) {
	const auto shown = _shown.data();
	const auto slider = (kind == Contrast) ? _contrast.data() : _lineWidth.data();
	if (!shown || value < slider->minimum() || value > slider->maximum()) {
		return;
	}
	if (kind == Contrast) {
		_contrastValue->setText(QString::number(value));
		updateSliderViewPosition();
	} else {
		_lineWidthBubble->setValue(value);
		_lineWidthValue->setText(QString::number(value));
		_lineWidthValue->adjustSize();
		updateControlLayout();
		updateSliderViewPosition();
	}
	if (slider->isSliderDown()) {
		const auto target = _dragTarget.data();
		// A drag whose target is gone, or which belongs to the other slider, changes no element.
		if (target && _dragKind == kind) {
			if (kind == Contrast) {
				target->setContrast(value, false);
			} else {
				target->setThickness(value);
			}
		}
	} else if (value != ElementValue(shown, kind)) {
		// Reached by steps without a drag, such as arrow keys. The comparison above keeps a value
		// the element already has from being reported.
		push(kind, value, ElementValue(shown, kind));
	}
}

// Makes the two buttons act as one choice, so clicking the checked one keeps it checked. Only a
// filter that differs from the element's is pushed.
void Image::filterClicked(int filter) {
	_grey->setChecked(filter == 0);
	_mono->setChecked(filter == 1);
	const auto shown = _shown.data();
	if (shown && shown->filterType() != filter) {
		push(Filter, filter, shown->filterType());
	}
}

// Builds the box as a child of the given parent, which owns it; icon and text belong to the box.
QWidget *Image::createWarningWidget(QWidget *parent) {
	const auto result = new QWidget(parent);
	result->setObjectName("WarningContainer");
	result->setFixedWidth(Scaled(208));
	const auto layout = new QHBoxLayout(result);
	layout->setContentsMargins(6, 6, 6, 6);
	layout->setSpacing(4);
	layout->setAlignment(Qt::AlignVCenter);
	const auto icon = new Ui::PlainLabel(result);
	icon->setFixedSize(12, 12);
	icon->setPixmap(QPixmap::fromImage(
		st::labelInfoStyle.warningIcon.ensureImage()));
	icon->setScaledContents(true);
	icon->setContentsMargins(0, 0, 0, 0);
	const auto text = new Ui::PlainLabel(result);
	text->setContentsMargins(0, 0, 0, 0);
	text->setFixedWidth(180);
	text->setText(Lang::details::Current(lng_msg_1_9_0_30));
	text->setWordWrap(true);
	layout->addWidget(icon, 0, Qt::AlignTop);
	layout->addWidget(text, 0, Qt::AlignTop);
	// The selectors carry the object name, which limits the colours to this box and the labels
	// inside it.
	Ui::SetStyleSheet(result, QString(
		"QWidget#WarningContainer { background-color: #FFF5F5; "
		"border: none solid #FAD4D4; border-radius: 6px; }"
		"QWidget#WarningContainer QLabel { color: #C73A3A; "
		"font-size: %1px; font-family: \"Microsoft YaHei\", "
		"\"PingFang SC\", sans-serif; background: transparent; }")
		.arg(Scaled(11)));
	text->adjustSize();
	// Measured after the style sheet is applied, because its font size decides how the text wraps
	// at 180 pixels. The extra 12 is the layout's top and bottom margin of 6 each.
	result->setFixedHeight(text->heightForWidth(180) + 12);
	return result;
}

void Image::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.fillRect(rect(), Qt::white);
}

// Positions and the switch captions' wrapping depend on the page width, so each resize lays
// everything out again.
void Image::resizeEvent(QResizeEvent *e) {
	Page::resizeEvent(e);
	updateControlLayout();
}

} // namespace RightBar
