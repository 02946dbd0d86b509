#pragma once

#include "ui/object_ptr.h"
#include "ui/rp_widget.h"
#include "ui/widgets/combo_box.h"

#include <QtCore/QMetaType>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtWidgets/QStyledItemDelegate>

namespace Ui {
class Label;
} // namespace Ui

// The two pictures of one row of the line-style box.
struct ImageComboBoxItemData {
	QIcon icon;
	QIcon disabledIcon;
};
Q_DECLARE_METATYPE(ImageComboBoxItemData)

namespace RightBar {

// Registers ImageComboBoxItemData with the meta-type system; once is
// enough, more calls change nothing.
void RegisterImageComboBoxItemData();

// A combo box whose face shows the picture of its current row.
class ImageComboBox : public Ui::ComboBox {
public:
	using Ui::ComboBox::ComboBox;
	~ImageComboBox();

protected:
	void paintEvent(QPaintEvent *e) override;

};

// Paints the rows of the line-style box as their pictures.
class ImageDelegate : public QStyledItemDelegate {
public:
	using QStyledItemDelegate::QStyledItemDelegate;
	~ImageDelegate();

	void paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;
	[[nodiscard]] QSize sizeHint(
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;

};

// The outline block of the line and shape pages: five dash patterns (the
// row is the pattern) and the widths 1 to 10.
class LineProperty : public Ui::RpWidget {
public:
	LineProperty(
		QWidget *parent,
		const QString &styleCaption,
		const QString &widthCaption);
	~LineProperty();

	[[nodiscard]] ImageComboBox *typeBox() const;
	[[nodiscard]] Ui::ComboBox *widthBox() const;

protected:
	int resizeGetHeight(int newWidth) override;

private:
	object_ptr<Ui::Label> _styleCaption;
	object_ptr<ImageComboBox> _typeBox;
	object_ptr<Ui::Label> _widthCaption;
	object_ptr<Ui::ComboBox> _widthBox;
	QFont _captionFont;

};

} // namespace RightBar
