#pragma once

#include "ui/override_cursor.h"

#include <QtCore/QMetaType>
#include <QtWidgets/QDoubleSpinBox>

// A spin box that reports gaining focus and shows the forbidden cursor
// while the pointer is over it disabled.
class CustomSpinBox : public QDoubleSpinBox {
	Q_OBJECT

public:
	explicit CustomSpinBox(QWidget *parent = nullptr);

Q_SIGNALS:
	void focused(CustomSpinBox *box);

protected:
	void focusInEvent(QFocusEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void changeEvent(QEvent *e) override;

private:
	// Set while the pointer is over the disabled box.
	Ui::OverrideCursor _forbidden;

};

Q_DECLARE_METATYPE(CustomSpinBox*)
