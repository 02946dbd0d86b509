/*
 * Builds the widget tree that a picker popup shows and returns plain pointers to the parts the
 * popup works with later. The row list goes at the left, then a divider, then a two-page stack
 * above the link and OK button. The popup owns the widgets through Qt parenting, so the returned
 * struct frees nothing and is of use only while the popup lives. UpdatePickerFrame relies on the
 * order in which BuildPickerFrame adds the pages.
 */
#include "widgets_extra/picker_frame.h"

#include "ui/plain_text.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/drop_down_widget.h"
#include "widgets_extra/extra_texts.h"

#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>

namespace Ui {

void DatePickerListWidgetItemDelegate::paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	auto prepared = option;
	initStyleOption(&prepared, index);
	// The base paint fills in its own copy of the option again, so a row with a font of its own
	// that sets a weight would override this one.
	prepared.font.setWeight((prepared.state & QStyle::State_Selected)
		? 57
		: QFont::Normal);
	QStyledItemDelegate::paint(painter, prepared, index);
}

namespace details {

PickerFrame BuildPickerFrame(
		DropDownWidget *popup,
		const PickerLook &look,
		const PickerFrameArgs &args) {
	const auto &texts = ExtraTexts();
	// pages stays null here and is set below, once the widget that holds the stack exists.
	auto result = PickerFrame{
		.list = new QListWidget(popup),
		.format = new Label(popup, texts.text(ExtraText::Format), *look.format),
		.realTimeTitle = new Label(
			popup,
			texts.text(ExtraText::RealTimeTitle),
			*look.realTimeTitle),
		.realTimeHint = new Label(
			popup,
			texts.text(ExtraText::RealTimeHint),
			*look.realTimeHint),
		.link = new QPushButton(args.linkText, popup),
		.ok = new PushButton(texts.text(ExtraText::Ok), popup, *look.ok, false),
	};
	const auto family = QApplication::font().family();

	const auto main = new QHBoxLayout(popup);
	main->setSpacing(0);
	main->setContentsMargins(look.margins);

	const auto left = new QVBoxLayout();
	left->setSpacing(style::ConvertScale(6));
	left->setContentsMargins(look.margins);
	// A title cut short by the column can still be read in full on hover.
	result.format->setToolTip(result.format->text());
	left->addWidget(result.format);
	const auto list = result.list;
	list->setFixedSize(look.listSize);
	list->addItems(args.rows);
	// The list has not been returned yet, so no handler of the popup hears of this first
	// selection.
	list->setCurrentRow(0);
	list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	list->setItemDelegate(new DatePickerListWidgetItemDelegate(list));
	// The chained arg calls fill %1 to %7 in number order, not in order of appearance, and each
	// call replaces every occurrence of its number. The 0 is %3, the three paddings. A new
	// placeholder needs its arg at the matching place in the chain.
	Ui::SetStyleSheet(list, QString(
		"QListWidget{background:transparent; font-size:%1px; "
		"font-family: '%7'; color:%2; padding-left:%3px; "
		"padding-right:%3px; padding-bottom:%3px;}"
		"QListWidget::item{height:40px; padding-left:12px; "
		"padding-right:12px; color:%2; border:none; border-radius:4px;}"
		"QListWidget::item:hover{background:%4; color:%2; font-size:%6px;}"
		"QListWidget::item:selected{background:%4; color:%5; font-size:%6px;}"
	).arg(look.listFontSize)
		.arg(look.listFg.name())
		.arg(0)
		.arg(look.highlightBg.name())
		.arg(look.selectedFg.name())
		.arg(look.highlightFontSize)
		.arg(family));
	Ui::SetStyleSheet(list->verticalScrollBar(), QString(
		"QScrollBar{background:transparent;width:%1px;height:auto;}"
		"QScrollBar::handle:vertical{background:#EBEBEB;}"
		"QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical"
		"{background:none}"
		"QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical"
		"{height:0px;}"
	).arg(style::ConvertScale(4)));
	left->addWidget(list);
	main->addLayout(left);

	const auto divider = new Ui::PlainLabel(popup);
	divider->setFixedSize(look.dividerSize);
	Ui::SetStyleSheet(divider,
		QString("background-color: %1;").arg(look.dividerFg.name()));
	main->addWidget(divider);

	const auto right = new QVBoxLayout();
	right->setSpacing(0);
	right->setContentsMargins(args.rightColumnLeft, 0, 0, 0);
	const auto area = new QWidget(popup);
	// A fixed size keeps the popup from changing its layout when the page switches.
	area->setFixedSize(args.pickerSize);
	result.pages = new QStackedLayout(area);
	result.pages->setContentsMargins(0, 0, 0, 0);
	// The picker passes to area, and so to the popup, which deletes it; args.picker must not be
	// null. Added first, it is page 0 and the one shown at the start.
	args.picker->setParent(area);
	result.pages->addWidget(args.picker);
	const auto explanation = new QWidget(area);
	const auto column = new QVBoxLayout(explanation);
	column->setContentsMargins(0, 0, 0, 0);
	column->setSpacing(style::ConvertScale(4));
	column->addStretch();
	// The layout moves both labels from the popup to the explanation widget, so they show and hide
	// with that page. The stretches above and below keep them centered vertically.
	column->addWidget(result.realTimeTitle, 0, Qt::AlignHCenter);
	column->addWidget(result.realTimeHint, 0, Qt::AlignHCenter);
	column->addStretch();
	// This becomes page 1, the index UpdatePickerFrame uses for real time.
	result.pages->addWidget(explanation);
	right->addWidget(area);

	const auto bottom = new QHBoxLayout();
	bottom->setContentsMargins(args.bottomLeft, 0, args.bottomRight, 0);
	const auto link = result.link;
	link->setFlat(true);
	link->setCursor(Qt::PointingHandCursor);
	// With several strings in one arg call the placeholders are filled in a single pass, so a
	// percent sign in the font family is not taken for one.
	Ui::SetStyleSheet(link, QString(
		"QPushButton{border:none; background:transparent; color:%1; "
		"text-decoration:underline; font-family:'%2';}"
		"QPushButton:hover{color:%3;}"
	).arg(look.linkFg.name(), family, look.linkFgHover.name()));
	bottom->addWidget(link);
	bottom->addStretch();
	bottom->addWidget(result.ok);
	right->addLayout(bottom);
	main->addLayout(right);
	return result;
}

void UpdatePickerFrame(const PickerFrame &frame, bool realTime) {
	frame.pages->setCurrentIndex(realTime ? 1 : 0);
	// The stretch between link and OK keeps the button at the right when the link is hidden.
	frame.link->setVisible(!realTime);
}

} // namespace details
} // namespace Ui
