#pragma once

#include "ui/rp_widget.h"

namespace Dialog {

// The base of every dialog body.
class Content : public Ui::RpWidget {
public:
	explicit Content(QWidget *parent = nullptr);

	// Called when the layer that shows the body changes its size.
	virtual void parentResized();

};

} // namespace Dialog
