#pragma once

#include "panels/page.h"
#include "panels/page_items.h"
#include "styles/style_widgets.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPixmap>


namespace Graphics::Item {
class Image;
} // namespace Graphics::Item

namespace Ui {
class IconButton;
class Label;
class Slider;
class SwitchButton;
} // namespace Ui

namespace RightBar {

// The value bubble over a held slider's handle.
class SliderWidget : public QWidget {
public:
	explicit SliderWidget(QWidget *parent);

	void setValue(int value);
	[[nodiscard]] QString text() const;

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	object_ptr<Ui::PlainLabel> _label;

};

// The bubble's left edge over a slider: centred on the handle of the
// value.
[[nodiscard]] int SliderBubbleX(
	int sliderX,
	int sliderWidth,
	int bubbleWidth,
	int value,
	int minimum,
	int maximum);

// The two filter thumbnails of a preview: grey scale, and black and white.
[[nodiscard]] QImage GreyThumbnail(const QPixmap &preview);
[[nodiscard]] QImage MonoThumbnail(const QPixmap &preview);

// The page of pictures and stickers: the preview with its replace
// button, the filter and contrast of local pictures, the fill and line
// width of SVG stickers, proportional scaling. A held slider previews on
// the element and pushes one command when released.
class Image : public Page {
public:
	explicit Image(QWidget *parent);
	~Image();

	void bind(QList<QGraphicsItem*> items) override;
	[[nodiscard]] int type() const override;
	void onSelectChanged(bool selected) override;

	[[nodiscard]] Graphics::Item::Image *shownElement() const;
	[[nodiscard]] Ui::Slider *contrastSlider() const;
	[[nodiscard]] Ui::Slider *lineWidthSlider() const;
	[[nodiscard]] Ui::SwitchButton *aspectSwitch() const;
	[[nodiscard]] Ui::SwitchButton *fillSwitch() const;
	[[nodiscard]] Ui::IconButton *greyButton() const;
	[[nodiscard]] Ui::IconButton *monoButton() const;
	[[nodiscard]] Ui::IconButton *replaceButton() const;
	[[nodiscard]] QWidget *warningBox() const;
	[[nodiscard]] SliderWidget *contrastBubble() const;
	[[nodiscard]] Ui::PlainLabel *picture() const;
	[[nodiscard]] QString contrastText() const;

	void updateControlLayout();
	void updateSliderViewPosition();

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void setCurrentValue(Graphics::Item::Image *element);
	void refresh(Graphics::Item::Image *element, bool fromChange);
	void beginSliderEdit(int kind);
	void finishSliderEdit();
	void updatePreviewImage(
		int kind,
		const QString &path,
		bool isSvg,
		const QPixmap &preview);
	[[nodiscard]] QWidget *createWarningWidget(QWidget *parent);
	[[nodiscard]] QImage rescaleImage(const QImage &image) const;
	void sliderChanged(int kind, int value);
	void filterClicked(int filter);
	void push(int kind, int newValue, int oldValue);

	// The captions beside a switch: as wide as the switch leaves them,
	// broken onto a second line where the text needs it.
	style::Label _switchCaption;
	object_ptr<Ui::Label> _title;
	object_ptr<Ui::PlainLabel> _frame;
	object_ptr<Ui::IconButton> _replace;
	object_ptr<Ui::PlainLabel> _picture;
	object_ptr<Ui::Label> _aspectTitle;
	object_ptr<Ui::Label> _filterTitle;
	object_ptr<Ui::Label> _contrastTitle;
	object_ptr<Ui::Label> _fillTitle;
	object_ptr<Ui::Label> _lineWidthTitle;
	object_ptr<Ui::IconButton> _grey;
	object_ptr<Ui::IconButton> _mono;
	object_ptr<Ui::PlainLabel> _contrastValue;
	object_ptr<Ui::PlainLabel> _lineWidthValue;
	QWidget *_warning = nullptr;
	object_ptr<Ui::Slider> _contrast;
	object_ptr<Ui::Slider> _lineWidth;
	object_ptr<Ui::SwitchButton> _aspect;
	object_ptr<Ui::SwitchButton> _fill;
	object_ptr<SliderWidget> _contrastBubble;
	object_ptr<SliderWidget> _lineWidthBubble;
	// The element the controls show; cleared when it goes.
	QPointer<Graphics::Item::Image> _shown;
	QPointer<Graphics::Item::Image> _dragTarget;
	int _dragKind = 0;
	int _dragStart = 0;
	BoundItems<Graphics::Item::Image> _elements;
	QString _picturePath;
	bool _pictureIsSvg = false;
	rpl::lifetime _bindLifetime;

};

} // namespace RightBar
