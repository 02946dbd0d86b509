#pragma once

#include "ui/widgets/plain_label.h"

#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

class QIntValidator;
class QLineEdit;
class QToolButton;

namespace Dialog {

// A compact spinner for one signed offset in whole millimetres.
class OffsetSpinWidget final : public QWidget {
	Q_OBJECT

public:
	OffsetSpinWidget(
		QString decreaseIcon,
		QString decreaseHoverIcon,
		QString increaseIcon,
		QString increaseHoverIcon,
		QWidget *parent = nullptr);

	[[nodiscard]] int value() const {
		return _value;
	}
	void setValue(int value);
	void setRange(int a, int b);
	void stepBy(int step);

	[[nodiscard]] int minimum() const {
		return _minimum;
	}
	[[nodiscard]] int maximum() const {
		return _maximum;
	}
	[[nodiscard]] QToolButton *decreaseButton() const {
		return _decrease;
	}
	[[nodiscard]] QToolButton *increaseButton() const {
		return _increase;
	}
	[[nodiscard]] QLineEdit *textField() const {
		return _edit;
	}

Q_SIGNALS:
	void valueChanged(int value);

protected:
	void changeEvent(QEvent *e) override;

private:
	void commitEdit();
	void updateButtonState();
	[[nodiscard]] int clampValue(int value) const;
	void setupUi();
	void applyStyles();

	QToolButton *_decrease = nullptr;
	QToolButton *_increase = nullptr;
	QLineEdit *_edit = nullptr;
	QIntValidator *_validator = nullptr;
	QString _decreaseIcon;
	QString _decreaseHoverIcon;
	QString _increaseIcon;
	QString _increaseHoverIcon;
	int _minimum = -20;
	int _maximum = 20;
	int _value = 0;

};

// The horizontal and the vertical offset with their captions; starts
// hidden, both values at 0.
class OffsetSpinView final : public QWidget {
	Q_OBJECT

public:
	explicit OffsetSpinView(QWidget *parent = nullptr);

	// Millimetres; positive shifts the page right.
	[[nodiscard]] int getHorValue() const;
	// Millimetres; positive shifts the page down.
	[[nodiscard]] int getVerValue() const;

	[[nodiscard]] OffsetSpinWidget *horizontal() const {
		return _horizontal;
	}
	[[nodiscard]] OffsetSpinWidget *vertical() const {
		return _vertical;
	}
	[[nodiscard]] const Ui::PlainLabel &horizontalCaption() const {
		return _horizontalCaption;
	}
	[[nodiscard]] const Ui::PlainLabel &verticalCaption() const {
		return _verticalCaption;
	}

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	Ui::PlainLabel _horizontalCaption;
	Ui::PlainLabel _verticalCaption;
	OffsetSpinWidget *_horizontal = nullptr;
	OffsetSpinWidget *_vertical = nullptr;

};

// An offset in millimetres as printer dots at that resolution, truncated
// toward zero.
[[nodiscard]] int OffsetToDots(int millimetres, int dotsPerInch);

// The page shifted by (dx, dy) dots on a white page of the same size and
// format: what passes an edge is cut off, the uncovered strip stays
// white. With no shift the page itself.
[[nodiscard]] QImage ShiftPageImage(const QImage &page, int dx, int dy);

} // namespace Dialog
