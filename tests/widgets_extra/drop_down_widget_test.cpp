#include "widgets_extra/date_picker.h"
#include "widgets_extra/drop_down_widget.h"
#include "widgets_extra/time_picker.h"
#include "widgets_extra/time_widget.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QHoverEvent>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace {

TEST(DropDownWidgetTest, Defaults) {
	auto widget = Ui::DropDownWidget();
	EXPECT_EQ(widget.showWidth(), 0);
	EXPECT_EQ(widget.showHeight(), 0);
	EXPECT_EQ(widget.currentShowText("Arial"), "Arial");
	EXPECT_EQ(widget.currentOriginalText("Arial Bold"), "Arial Bold");
	const auto position = widget.relativePosition();
	EXPECT_EQ(position.alignment, 0);
	EXPECT_EQ(position.container, nullptr);
	EXPECT_EQ(position.left, 0);
	EXPECT_EQ(position.top, 0);
	EXPECT_EQ(position.right, 0);
	EXPECT_EQ(position.bottom, 0);
}

TEST(DropDownWidgetTest, PickersTakeTheirSizeFromTheStyle) {
	auto date = style::DatePicker();
	date.width = 321;
	date.height = 123;
	const auto datePicker = Ui::DatePicker(nullptr, date);
	const Ui::DropDownWidget &asBase = datePicker;
	EXPECT_EQ(asBase.showWidth(), 321);
	EXPECT_EQ(asBase.showHeight(), 123);

	const auto timePicker = Ui::TimePicker(nullptr, st::timePicker);
	EXPECT_EQ(timePicker.showWidth(), st::timePicker.width);
	EXPECT_EQ(timePicker.showHeight(), st::timePicker.height);
	EXPECT_GT(st::timePicker.width, 0);
	EXPECT_GT(st::datePicker.height, 0);
}

void SendHover(QWidget *widget, QEvent::Type type) {
	auto e = QHoverEvent(type, QPointF(5, 5), QPointF(-1, -1));
	QCoreApplication::sendEvent(widget, &e);
}

TEST(TimeWidgetTest, WheelsShowTheirBarOnlyWhileHovered) {
	auto time = Ui::TimeWidget();
	auto wheel = QListView(&time);
	auto other = QWidget(&time);
	wheel.installEventFilter(&time);
	other.installEventFilter(&time);
	const auto bar = wheel.verticalScrollBar();
	bar->hide();

	SendHover(&wheel, QEvent::HoverEnter);
	EXPECT_FALSE(bar->isHidden());
	SendHover(&wheel, QEvent::HoverMove);
	EXPECT_FALSE(bar->isHidden());
	SendHover(&wheel, QEvent::HoverLeave);
	EXPECT_TRUE(bar->isHidden());

	// Not a list: nothing happens, the event still arrives.
	SendHover(&other, QEvent::HoverEnter);
	EXPECT_TRUE(bar->isHidden());
}

} // namespace
