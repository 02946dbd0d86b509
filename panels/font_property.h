#pragma once

#include "styles/style_RightBar.h"
#include "widgets_extra/drop_down_widget.h"

namespace RightBar {

// The font chooser's drop-down; sized by the font page style.
class FontProperty : public Ui::DropDownWidget {
	Q_OBJECT

public:
	explicit FontProperty(Ui::DropDownController *field);

	[[nodiscard]] int showWidth() const override;
	[[nodiscard]] int showHeight() const override;

private:
	const style::FontPageStyle &_st;

};

} // namespace RightBar
