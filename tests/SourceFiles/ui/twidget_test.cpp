/*
 * Pins down what a TWidget adds to a plain Qt widget: enter and leave notices to the parent,
 * sizing by width with margins around the content, placement from either edge with mirroring, and
 * a one-time change of the default surface format. Small subclasses record which hooks ran, and
 * enter and leave events are sent straight to a widget, so no real pointer is needed. Mirroring
 * and the surface format are process-wide, so the tests that change them put them back.
 */
#include "ui/twidget.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QSurfaceFormat>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Records the hooks and the child notifications it receives.
template <typename Base>
class Recorder : public Base {
public:
	Recorder(QWidget *parent, Log *log, std::string name)
	: Base(parent), _log(log), _name(std::move(name)) {
	}

protected:
	void enterEventHook(QEnterEvent *e) override {
		// Logged before the base hook runs, so the log keeps the order in which the calls came in.
		_log->push_back(_name + ":enter");
		Base::enterEventHook(e);
	}
	void leaveEventHook(QEvent *e) override {
		_log->push_back(_name + ":leave");
		Base::leaveEventHook(e);
	}
	void leaveToChildEvent(QEvent *, QWidget *child) override {
		_log->push_back(_name + ":toChild:" + child->objectName().toStdString());
	}
	void enterFromChildEvent(QEvent *, QWidget *child) override {
		_log->push_back(_name + ":fromChild:" + child->objectName().toStdString());
	}

private:
	Log *_log = nullptr;
	std::string _name;

};

void SendEnterLeave(QWidget *widget) {
	auto enter = QEnterEvent(QPointF(), QPointF(), QPointF());
	QCoreApplication::sendEvent(widget, &enter);
	auto leave = QEvent(QEvent::Leave);
	QCoreApplication::sendEvent(widget, &leave);
}

TEST(TWidgetTest, ChildNotifiesTWidgetParentFirst) {
	auto log = Log();
	auto parent = Recorder<TWidget>(nullptr, &log, "parent");
	const auto child = new Recorder<TWidget>(&parent, &log, "child");
	// The notifications read the name at the time of the event, so it has to be set before the
	// first one.
	child->setObjectName("kid");
	SendEnterLeave(child);
	EXPECT_EQ(log, (Log{
		"parent:toChild:kid",
		"child:enter",
		"parent:fromChild:kid",
		"child:leave",
	}));
}

TEST(TWidgetTest, OnlyTWidgetParentsAreNotified) {
	auto log = Log();

	// No parent, a plain QWidget parent and a helper over another class.
	auto orphan = Recorder<TWidget>(nullptr, &log, "orphan");
	SendEnterLeave(&orphan);

	auto plain = QWidget();
	SendEnterLeave(new Recorder<TWidget>(&plain, &log, "underPlain"));

	// It has the same hooks but isn't a TWidget, so as a parent it gets no notice; one would show
	// up as "area:toChild:".
	auto area = Recorder<TWidgetHelper<QScrollArea>>(nullptr, &log, "area");
	SendEnterLeave(new Recorder<TWidget>(&area, &log, "underArea"));

	EXPECT_EQ(log, (Log{
		"orphan:enter", "orphan:leave",
		"underPlain:enter", "underPlain:leave",
		"underArea:enter", "underArea:leave",
	}));
}

class FixedHeight final : public TWidget {
public:
	int calls = 0;
	int paints = 0;
	int contentHeight = 40;
	QMargins margins;

	QMargins getMargins() const override {
		return margins;
	}

protected:
	int resizeGetHeight(int) override {
		++calls;
		return contentHeight;
	}
	void paintEvent(QPaintEvent *) override {
		++paints;
	}

};

TEST(TWidgetTest, ResizeToWidthAddsMarginsAndSkipsSameSize) {
	auto widget = FixedHeight();
	widget.margins = QMargins(1, 2, 3, 4);
	widget.resizeToWidth(100);
	// The width is 100 + 1 + 3 and the height 40 + 2 + 4; the content ends at 46 - 4 = 42 below
	// the widget's top.
	EXPECT_EQ(widget.size(), QSize(104, 46));
	EXPECT_EQ(widget.rectNoMargins(), QRect(1, 2, 100, 40));
	EXPECT_EQ(widget.heightNoMargins(), 40);
	EXPECT_EQ(widget.bottomNoMargins(), widget.y() + 42);

	widget.show();
	QCoreApplication::processEvents();
	const auto paints = widget.paints;
	widget.resizeToWidth(100);
	QCoreApplication::processEvents();
	// The height is asked for again even at an unchanged width, since the content may have
	// changed; an equal result then causes no repaint.
	EXPECT_EQ(widget.calls, 2);
	EXPECT_EQ(widget.paints, paints);

	widget.contentHeight = 50;
	widget.resizeToWidth(100);
	QCoreApplication::processEvents();
	EXPECT_EQ(widget.size(), QSize(104, 56));
	EXPECT_GT(widget.paints, paints);
}

TEST(TWidgetTest, DefaultsKeepHeightAndHaveNoNaturalWidth) {
	auto widget = TWidget();
	widget.resize(10, 33);
	widget.resizeToWidth(70);
	EXPECT_EQ(widget.size(), QSize(70, 33));
	EXPECT_EQ(widget.naturalWidth(), -1);
}

TEST(TWidgetTest, PositioningFromEitherEdge) {
	auto parent = QWidget();
	parent.resize(200, 100);
	const auto child = new TWidget(&parent);
	child->resize(30, 10);

	// Outer width 0 stands for the parent's width, which matters only when mirrored: 200 - 10 - 30
	// = 160.
	child->moveToLeft(10, 5, 0);
	EXPECT_EQ(child->pos(), QPoint(10, 5));
	child->moveToRight(10, 5, 200);
	EXPECT_EQ(child->pos(), QPoint(160, 5));
	child->setGeometryToLeft(QRect(7, 8, 20, 30));
	EXPECT_EQ(child->geometry(), QRect(7, 8, 20, 30));

	style::SetRightToLeft(true);
	child->resize(30, 10);
	child->moveToLeft(10, 5, 0);
	const auto mirroredLeft = child->pos();
	child->moveToRight(10, 5, 200);
	const auto mirroredRight = child->pos();
	// An explicit outer width replaces the parent's: 100 - 10 - 30 = 60.
	child->setGeometryToLeft(10, 5, 30, 10, 100);
	const auto mirroredGeometry = child->geometry();
	// The flag goes back before the results are compared, so nothing after this line runs
	// mirrored.
	style::SetRightToLeft(false);

	EXPECT_EQ(mirroredLeft, QPoint(160, 5));
	EXPECT_EQ(mirroredRight, QPoint(10, 5));
	EXPECT_EQ(mirroredGeometry, QRect(60, 5, 30, 10));
}

TEST(TWidgetTest, MapsRectangleCornerToGlobal) {
	auto window = TWidget();
	window.move(50, 60);
	window.resize(100, 100);
	window.show();
	const auto mapped = window.mapToGlobal(QRect(3, 4, 5, 6));
	EXPECT_EQ(mapped, QRect(window.mapToGlobal(QPoint(3, 4)), QSize(5, 6)));
}

TEST(TWidgetTest, SurfaceFormatSetOnce) {
	{
		// Makes sure that a TWidget has been built in this process, even when this test runs
		// alone.
		auto first = TWidget();
	}
	auto format = QSurfaceFormat::defaultFormat();
	EXPECT_EQ(format.swapInterval(), 0);
	format.setSwapInterval(1);
	QSurfaceFormat::setDefaultFormat(format);
	auto second = TWidget();
	// A second write of the format by the new widget would have brought 0 back.
	EXPECT_EQ(QSurfaceFormat::defaultFormat().swapInterval(), 1);
	format.setSwapInterval(0);
	QSurfaceFormat::setDefaultFormat(format);
}

} // namespace
