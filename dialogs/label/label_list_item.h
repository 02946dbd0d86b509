#pragma once

#include "core/label.h"
#include "rpl/event_stream.h"
#include "ui/image/image_decoder.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace Dialog {

// The card of one label stock: a preview in the label's proportions, its
// name and size. -1 is the picture-only placeholder, -2 the large card of
// the picker, 0 and above a small card at that grid position. A press
// reports the label.
class LabelListItem final : public QWidget {
public:
	LabelListItem(int index, QWidget *parent);

	void initLabel(Core::Label *record);
	void initLabel();
	void loadBg(bool queueDownload);
	[[nodiscard]] QSize getScaled(int width, int height) const;
	[[nodiscard]] rpl::producer<Core::Label> itemPressEvent() const;

	[[nodiscard]] int index() const {
		return _index;
	}
	[[nodiscard]] bool loaded() const {
		return _loaded;
	}
	[[nodiscard]] bool highlighted() const {
		return _highlighted;
	}
	[[nodiscard]] QSize previewSize() const {
		return _previewSize;
	}
	// The picture in the preview box.
	[[nodiscard]] QImage shownPicture() const {
		return _image.pixmap(Qt::ReturnByValue).toImage();
	}
	[[nodiscard]] QString nameText() const {
		return _name.text();
	}
	[[nodiscard]] QString sizeText() const {
		return _size.text();
	}

	Core::Label label;
	bool hoverEnabled = true;

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void showBg(QImage image, bool queueDownload);

	bool _highlighted = false;
	bool _loaded = false;
	int _index = 0;
	// Only the newest load shows its picture.
	Images::Decoder _decoder;
	Ui::PlainLabel _name;
	Ui::PlainLabel _size;
	Ui::PlainLabel _image;
	QSize _previewSize;
	QRect _imageRect;
	QRect _textRect;
	rpl::event_stream<Core::Label> _pressed;

};

} // namespace Dialog
