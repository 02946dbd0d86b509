#pragma once

#include "styles/style_widgets.h"
#include "ui/object_ptr.h"

#include <QtWidgets/QWidget>

namespace Ui {

class IconButton;

// A small integer field: minus at the left, plus at the right, the value
// between them, stepping by one inside its bounds.
class NumberPicker : public QWidget {
	Q_OBJECT

public:
	NumberPicker(QWidget *parent, const style::NumberPicker &st);
	~NumberPicker();

	[[nodiscard]] int value() const;
	// Moves a bound that the value crosses.
	void setValue(int value, bool isUserClicked);
	void setMinValue(int value);
	void setMaxValue(int value);
	[[nodiscard]] int minValue() const {
		return _min;
	}
	[[nodiscard]] int maxValue() const {
		return _max;
	}

	[[nodiscard]] IconButton *minusButton() const;
	[[nodiscard]] IconButton *plusButton() const;

Q_SIGNALS:
	void onValueChanged(int oldValue, int newValue, bool isUserClicked);

protected:
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void changeEvent(QEvent *e) override;

private:
	void initWidgetStyle();

	const style::NumberPicker &_st;
	object_ptr<IconButton> _minus;
	object_ptr<IconButton> _plus;
	bool _hovered = false;
	const style::internal::Color *_textFg = nullptr;
	const style::internal::Color *_bg = nullptr;
	const style::internal::Color *_borderFg = nullptr;
	QString _value = "1";
	int _max = 10;
	int _min = 1;

};

} // namespace Ui
