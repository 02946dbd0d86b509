#include "widgets_extra/date_picker.h"

namespace Ui {

DatePicker::DatePicker(QWidget *parent, const style::DatePicker &st)
: DropDownWidget(parent)
, _st(st) {
}

int DatePicker::showWidth() const {
	return _st.width;
}

int DatePicker::showHeight() const {
	return _st.height;
}

} // namespace Ui
