#pragma once

#include "styles/style_widgets.h"
#include "widgets_extra/drop_down_widget.h"

namespace Ui {

// The date popup of a drop-down field; sized by its style.
class DatePicker : public DropDownWidget {
	Q_OBJECT

public:
	DatePicker(QWidget *parent, const style::DatePicker &st);

	[[nodiscard]] int showWidth() const override;
	[[nodiscard]] int showHeight() const override;

private:
	const style::DatePicker &_st;

};

} // namespace Ui
