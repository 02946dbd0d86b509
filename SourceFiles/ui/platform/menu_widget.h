#pragma once

#include <QtWidgets/QMenu>

namespace Ui {

// A pop-up menu at least as wide as its longest entry text plus its
// longest shortcut text, and never narrower than its design minimum.
class MenuWidget : public QMenu {
	Q_OBJECT

public:
	explicit MenuWidget(QWidget *parent = nullptr);

	void adjustLayout();

protected:
	void actionEvent(QActionEvent *e) override;

};

} // namespace Ui
