#include "panels/font_property.h"

namespace RightBar {

FontProperty::FontProperty(Ui::DropDownController *field)
: DropDownWidget(field)
, _st(st::fontPageStyle) {
}

int FontProperty::showWidth() const {
	return _st.size.width();
}

int FontProperty::showHeight() const {
	return _st.size.height();
}

} // namespace RightBar
