#include "widgets_extra/time_picker.h"

namespace Ui {

TimePicker::TimePicker(QWidget *parent, const style::TimePicker &st)
: DropDownWidget(parent)
, _st(st) {
}

int TimePicker::showWidth() const {
	return _st.width;
}

int TimePicker::showHeight() const {
	return _st.height;
}

} // namespace Ui
