#pragma once

#include "dialogs/dialog_content.h"
#include "ui/widgets/plain_label.h"

#include <QtGui/QFont>
#include <QtWidgets/QLabel>

class QCheckBox;

namespace Ui {
class IconButtonOld;
class PushButton;
} // namespace Ui

namespace Dialog {

// The introduction shown before the cable-label editor opens: a picture,
// a title, an explanation, a check box to skip it in future and a button
// that starts editing.
class CreateCable final : public Content {
public:
	explicit CreateCable(QWidget *parent = nullptr);

	[[nodiscard]] Ui::PlainLabel *picture() {
		return &_picture;
	}
	[[nodiscard]] Ui::PlainLabel *titleLabel() {
		return &_title;
	}
	[[nodiscard]] Ui::PlainLabel *descriptionLabel() {
		return &_description;
	}
	[[nodiscard]] QCheckBox *checkBox() const {
		return _checkBox;
	}
	[[nodiscard]] Ui::IconButtonOld *closeButton() const {
		return _close;
	}
	[[nodiscard]] Ui::PushButton *startButton() const {
		return _start;
	}
	// The size of the image the picture is drawn from.
	[[nodiscard]] QSize pictureImageSize() const {
		return _pictureImageSize;
	}

protected:
	void prepare() override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void preparePicture();
	void start();

	Ui::PlainLabel _picture;
	Ui::PlainLabel _title;
	Ui::PlainLabel _description;
	Ui::IconButtonOld *_close = nullptr;
	Ui::PushButton *_start = nullptr;
	QCheckBox *_checkBox = nullptr;
	QFont _startFont;
	QSize _pictureImageSize;

};

} // namespace Dialog
