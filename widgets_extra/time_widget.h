#pragma once

#include <QtWidgets/QWidget>

namespace Ui {

// Three wheels (hours, minutes, seconds) choosing a time; it watches the
// wheels while it is shown.
class TimeWidget : public QWidget {
	Q_OBJECT

public:
	explicit TimeWidget(QWidget *parent = nullptr);

protected:
	// A watched list shows its vertical bar only while hovered.
	bool eventFilter(QObject *watched, QEvent *event) override;

};

} // namespace Ui
