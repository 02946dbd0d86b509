#pragma once

#include "ui/override_cursor.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtWidgets/QDoubleSpinBox>

namespace Graphics {

// A number field of the position and size bar: its step buttons show only
// while the pointer is over it, and it reports gaining and losing focus.
class InfoCustomSpinBox : public QDoubleSpinBox {
	Q_OBJECT

public:
	explicit InfoCustomSpinBox(QWidget *parent = nullptr);

	// Keeps both sheets and applies the normal one at once.
	void setCustomStyle(QString focusStyle, QString normalStyle);

	// setValue(), except that a value already shown as it is is left
	// alone: the box is not painted again for it.
	void showValue(double value);
	// Shows the value even over what the user typed: the value an edit
	// settled on.
	void showSettled(double value);

Q_SIGNALS:
	void focused(Graphics::InfoCustomSpinBox *box);
	void editingFinished(double value);

protected:
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void changeEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void focusInEvent(QFocusEvent *e) override;
	void focusOutEvent(QFocusEvent *e) override;
	void keyPressEvent(QKeyEvent *e) override;
	void keyReleaseEvent(QKeyEvent *e) override;

private:
	void applyStyleSheet(const QString &sheet);

	bool _hovered = false;
	QString _normalStyle;
	QString _focusStyle;

	// Set while the pointer is over the disabled box.
	Ui::OverrideCursor _forbidden;

};

} // namespace Graphics

Q_DECLARE_METATYPE(Graphics::InfoCustomSpinBox*)
