/*
 * Tries the widget helpers on real widgets: delivery of pending resizes, made-up presses, wheel
 * direction, grabbing and coordinate mapping, and then the escaping of tool tip text. A recording
 * widget counts its resizes and presses, lays out one child and paints its left half red, so the
 * effect of a helper can be read from fields or pixels.
 */
#include "ui/ui_utility.h"
#include "ui/plain_tool_tip.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtGui/QWheelEvent>

#include <gtest/gtest.h>

namespace {

class Recorder final : public QWidget {
public:
	using QWidget::QWidget;

	int resizes = 0;
	QSize oldSize;
	// Optional; it follows the left half of the widget on each resize, which shows that layout
	// ran. The test creates it with the widget as parent, which then owns it.
	QWidget *child = nullptr;
	int presses = 0;
	Qt::MouseButtons pressedButtons;

protected:
	void resizeEvent(QResizeEvent *e) override {
		++resizes;
		oldSize = e->oldSize();
		if (child) {
			child->setGeometry(0, 0, width() / 2, height());
		}
	}
	void mousePressEvent(QMouseEvent *e) override {
		++presses;
		pressedButtons = e->buttons();
	}
	void paintEvent(QPaintEvent *) override {
		QPainter(this).fillRect(0, 0, width() / 2, height(), Qt::red);
	}

};

TEST(UiUtility, PendingEventsOfHiddenWidgets) {
	auto widget = Recorder();
	widget.child = new QWidget(&widget);
	widget.resize(200, 100);
	// Qt holds back the resize event of a widget that was not shown yet, so nothing is counted
	// before the helper runs.
	EXPECT_EQ(widget.resizes, 0);

	Ui::SendPendingMoveResizeEvents(&widget);
	EXPECT_EQ(widget.resizes, 1);
	// The invalid old size marks a first resize, with no earlier one delivered.
	EXPECT_EQ(widget.oldSize, QSize(-1, -1));
	EXPECT_EQ(widget.child->geometry(), QRect(0, 0, 100, 100));
	EXPECT_FALSE(widget.testAttribute(Qt::WA_WState_Visible));
	EXPECT_FALSE(widget.child->testAttribute(Qt::WA_WState_Visible));

	// Nothing is pending any more, so a repeated call must not deliver the resize twice.
	Ui::SendPendingMoveResizeEvents(&widget);
	EXPECT_EQ(widget.resizes, 1);
}

TEST(UiUtility, HiddenChildOfAVisibleWidget) {
	auto parent = QWidget();
	parent.resize(100, 100);
	parent.show();
	auto child = new Recorder(&parent);
	child->hide();
	child->resize(30, 20);
	Ui::SendPendingMoveResizeEvents(child);
	EXPECT_EQ(child->resizes, 1);
	EXPECT_FALSE(child->testAttribute(Qt::WA_WState_Visible));
}

TEST(UiUtility, SyntheticPress) {
	auto widget = Recorder();
	widget.resize(50, 50);
	widget.show();
	// The helper takes a screen position, so the point inside the widget is mapped first.
	const auto global = widget.mapToGlobal(QPoint(10, 10));
	Ui::SendSynteticMouseEvent(&widget, QEvent::MouseButtonPress, Qt::LeftButton, global);
	EXPECT_EQ(widget.presses, 1);
	EXPECT_TRUE(widget.pressedButtons & Qt::LeftButton);
	// A null receiver must be accepted; getting past this call is the whole check.
	Ui::SendSynteticMouseEvent(nullptr, QEvent::MouseButtonPress, Qt::LeftButton, global);
}

TEST(UiUtility, WheelDirection) {
	const auto direction = [](int delta) {
		auto e = QWheelEvent(
			QPointF(),
			QPointF(),
			QPoint(),
			QPoint(0, delta),
			Qt::NoButton,
			Qt::NoModifier,
			Qt::NoScrollPhase,
			false);
		return Ui::WheelDirection(&e);
	};
	EXPECT_EQ(direction(120), 1);
	EXPECT_EQ(direction(-120), -1);
	// One wheel step is 120. A double step and a half step both give 0, so the sign of the delta
	// alone does not decide.
	EXPECT_EQ(direction(240), 0);
	EXPECT_EQ(direction(60), 0);
}

TEST(UiUtility, GrabShowsBackground) {
	auto widget = Recorder();
	widget.resize(20, 10);
	// The null rectangle stands for the whole widget, as the size check shows. Columns 0 to 9 are
	// painted red, so column 17 shows the background passed in.
	const auto image = Ui::GrabWidgetToImage(&widget, QRect(), Qt::blue);
	ASSERT_EQ(image.size(), QSize(20, 10));
	EXPECT_EQ(image.pixel(2, 5), 0xFFFF0000u);
	EXPECT_EQ(image.pixel(17, 5), 0xFF0000FFu);
	EXPECT_EQ(Ui::GrabWidget(&widget).size(), QSize(20, 10));
}

TEST(UiUtility, MapFrom) {
	auto window = QWidget();
	auto a = new QWidget(&window);
	auto b = new QWidget(&window);
	a->move(10, 20);
	b->move(30, 5);
	// The target comes first and the source second: (1, 1) in a is (11, 21) in the window, and
	// taking off the (30, 5) of b leaves (-19, 16).
	EXPECT_EQ(Ui::MapFrom(b, a, QPoint(1, 1)), QPoint(-19, 16));
	EXPECT_EQ(Ui::MapFrom(b, a, QRect(1, 1, 5, 6)), QRect(-19, 16, 5, 6));
}

} // namespace

// Outside text in a tool tip reads as written: markup is escaped, so no
// picture or file it names is read; plain text is left as it is.
TEST(PlainToolTip, OutsideTextIsShownAsWritten) {
	for (const auto &text : {
			QString("<b>Shelf</b><img src='/nonexistent/8000x8000.png'>"),
			QString("<table><tr><td>a</td></tr></table>"),
			QString("a < b & c > d"),
			QString("Shelf price 40*30mm"),
	}) {
		SCOPED_TRACE(text.toStdString());
		const auto tip = Ui::PlainToolTip(text);
		// Text that Qt would show as plain must come back unchanged, as escaped characters would
		// be visible in it as entities.
		if (!Qt::mightBeRichText(text)) {
			EXPECT_EQ(tip, text);
			continue;
		}
		// Reading the tip back through a document shows what a user would see: equal text means
		// the tags survived as characters and were not taken as markup.
		auto document = QTextDocument();
		document.setHtml(tip);
		EXPECT_EQ(document.toPlainText(), text);
		EXPECT_FALSE(tip.contains("<img"));
	}
}
