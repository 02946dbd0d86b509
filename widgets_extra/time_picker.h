#pragma once

#include "styles/style_widgets.h"
#include "widgets_extra/drop_down_widget.h"

namespace Ui {

// The time popup of a drop-down field; sized by its style.
class TimePicker : public DropDownWidget {
	Q_OBJECT

public:
	TimePicker(QWidget *parent, const style::TimePicker &st);

	[[nodiscard]] int showWidth() const override;
	[[nodiscard]] int showHeight() const override;

private:
	const style::TimePicker &_st;

};

} // namespace Ui
