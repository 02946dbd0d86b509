#pragma once

#include <QtWidgets/QPushButton>

namespace ToolBar {

// A tab button of the tool bar: a pointing hand while the pointer is
// over it.
class CustomPushButton : public QPushButton {
	Q_OBJECT

public:
	explicit CustomPushButton(QWidget *parent = nullptr);

protected:
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;

};

} // namespace ToolBar
