#pragma once

#include <QtWidgets/QPushButton>

namespace ToolBar {

// A tab button of the tool bar: a pointing hand while the pointer is
// over it.
class CustomPushButton : public QPushButton {
	Q_OBJECT

public:
	explicit CustomPushButton(QWidget *parent = nullptr);
	// A tab of a popup's tab row: position 1 rounds its top-left corner,
	// any other its top-right one. The current tab is the disabled one.
	CustomPushButton(int position, QWidget *parent);

protected:
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;

};

} // namespace ToolBar
