#pragma once

#include "core/label.h"
#include "dialogs/dialog_content.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QString>
#include <QtCore/QPointer>

class QLineEdit;
class QPushButton;
class RotatedLabel;

namespace Ui {
class ComboBox;
class CustomDoubleSpinBox;
} // namespace Ui

namespace Dialog {

// The dialog in which the user makes a label stock of his own size: a
// name, width and height in the unit of the settings, the text direction
// and a preview of the proportions. OK stores the label and opens a new
// document on it.
class CreateLabel final : public Content {
public:
	CreateLabel(const Core::Label &label, QWidget *parent, bool closeOnCancel);
	~CreateLabel();

	// The drawn size of a label w x h (whole millimetres) in a box.
	[[nodiscard]] static QSize Scaled(int width, int height, QSize box);
	// "%g" with six significant digits.
	[[nodiscard]] static QString SizeNumber(double value);

	void set_spinbox(int which);
	void set_spinbox(int which, double value);
	void getScaled(int width, int height);
	[[nodiscard]] double convertLenToIn(double value) const;
	[[nodiscard]] double convertLenToMm(double value) const;
	void confirm();

	[[nodiscard]] const Core::Label &label() const {
		return _label;
	}
	[[nodiscard]] QSize drawnSize() const {
		return { _drawnWidth, _drawnHeight };
	}
	[[nodiscard]] double minLength() const {
		return _minLength;
	}
	[[nodiscard]] double maxLength() const {
		return _maxLength;
	}
	[[nodiscard]] QLineEdit *nameField() const {
		return _name;
	}
	[[nodiscard]] Ui::CustomDoubleSpinBox *widthBox() const {
		return _width;
	}
	[[nodiscard]] Ui::CustomDoubleSpinBox *heightBox() const {
		return _height;
	}
	[[nodiscard]] Ui::ComboBox *directionList() const {
		return _direction;
	}
	[[nodiscard]] QPushButton *okButton() const {
		return _ok;
	}
	[[nodiscard]] QPushButton *cancelButton() const {
		return _cancel;
	}
	[[nodiscard]] QString widthText() const;
	[[nodiscard]] QString heightText() const;

protected:
	void prepare() override;
	void paintEvent(QPaintEvent *e) override;

private:
	void init();
	void place();
	void setViewLabBg();
	void cancel();
	void updateLengthText(int which, double shown);

	Core::Label _label;
	bool _closeOnCancel = false;
	QString _unitText;
	double _minLength = 10.;
	double _maxLength = 1000.;
	bool _mm = true;
	int _drawnWidth = 0;
	int _drawnHeight = 0;

	QWidget *_left = nullptr;
	QWidget *_right = nullptr;
	Ui::PlainLabel *_title = nullptr;
	QLineEdit *_name = nullptr;
	Ui::CustomDoubleSpinBox *_width = nullptr;
	Ui::CustomDoubleSpinBox *_height = nullptr;
	Ui::ComboBox *_direction = nullptr;
	QPushButton *_ok = nullptr;
	QPushButton *_cancel = nullptr;
	QPushButton *_close = nullptr;
	Ui::PlainLabel *_preview = nullptr;
	RotatedLabel *_heightText = nullptr;
	Ui::PlainLabel *_widthText = nullptr;
	Ui::PlainLabel *_marks[6] = { nullptr };

};

} // namespace Dialog
