/*
 * Pins the event and lifetime behaviour of the reactive widget base class. A probe widget records
 * what reaches its own handler, while subscribers to the widget's streams record what they
 * receive, and the tests compare the two for order, repeats and missing entries. Value streams
 * give their current value on subscription, so expected lists begin with it or the record is
 * cleared first. Events are mostly sent synchronously, without running an event loop. Several
 * tests delete a widget in the middle of a notification to check that nothing touches it
 * afterwards.
 */
#include "ui/rp_widget.h"

#include "ui/widgets/tooltip_widget.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QResizeEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Records what its own handlers receive.
class Probe : public Ui::RpWidget {
public:
	// The geometry is read straight after the base constructor, before anything else can move or
	// resize the widget.
	explicit Probe(QWidget *parent = nullptr, Log *log = nullptr)
	: RpWidget(parent)
	, constructedGeometry(geometry())
	, _log(log) {
	}

	QRect constructedGeometry;
	std::vector<QEvent::Type> handled;

protected:
	// Logs before passing the event to the base, so the entry marks the moment the widget's own
	// handling begins.
	bool eventHook(QEvent *e) override {
		handled.push_back(e->type());
		if (_log && e->type() == QEvent::Resize) {
			_log->push_back("own:resize");
		}
		return RpWidget::eventHook(e);
	}

private:
	Log *_log = nullptr;

};

// Takes a temporary, so an event can be built in the call. The delivery is synchronous, so the
// event outlives its handling.
void Send(QWidget *widget, QEvent &&event) {
	QCoreApplication::sendEvent(widget, &event);
}

TEST(RpWidgetTest, StartsEmptyAtOrigin) {
	auto widget = Probe();
	EXPECT_EQ(widget.constructedGeometry, QRect(0, 0, 0, 0));
	EXPECT_EQ(widget.geometry(), QRect(0, 0, 0, 0));
}

// Hidden widgets get their move and resize events only when shown.
struct Shown {
	Shown() {
		parent.resize(200, 200);
		parent.show();
		widget->show();
	}
	QWidget parent;
	// Declared after the parent because it is constructed with its address; the parent deletes it.
	Probe *widget = new Probe(&parent);
};

TEST(RpWidgetTest, GeometryStreamsDropRepeatsButGeometryDoesNot) {
	auto shown = Shown();
	auto &widget = *shown.widget;
	auto lifetime = rpl::lifetime();
	auto geometries = std::vector<QRect>();
	auto sizes = std::vector<QSize>();
	auto widths = std::vector<int>();
	auto positions = std::vector<QPoint>();
	widget.geometryValue() | rpl::start_with_next([&](QRect value) {
		geometries.push_back(value);
	}, lifetime);
	widget.sizeValue() | rpl::start_with_next([&](QSize value) {
		sizes.push_back(value);
	}, lifetime);
	widget.widthValue() | rpl::start_with_next([&](int value) {
		widths.push_back(value);
	}, lifetime);
	widget.positionValue() | rpl::start_with_next([&](QPoint value) {
		positions.push_back(value);
	}, lifetime);

	widget.resize(40, 20);
	// Reports a resize to the size the widget already has. The geometry stream passes it on, while
	// the size and width streams drop it.
	Send(&widget, QResizeEvent(QSize(40, 20), QSize(40, 20)));
	widget.move(5, 6);

	// In order: the value on subscription, the resize, the repeated resize and the move.
	EXPECT_EQ(geometries, (std::vector<QRect>{
		QRect(0, 0, 0, 0),
		QRect(0, 0, 40, 20),
		QRect(0, 0, 40, 20),
		QRect(5, 6, 40, 20),
	}));
	EXPECT_EQ(sizes, (std::vector<QSize>{ QSize(0, 0), QSize(40, 20) }));
	EXPECT_EQ(widths, (std::vector<int>{ 0, 40 }));
	EXPECT_EQ(positions, (std::vector<QPoint>{ QPoint(0, 0), QPoint(5, 6) }));
}

TEST(RpWidgetTest, StreamsSeeEventsBeforeOwnHandlers) {
	auto log = Log();
	auto parent = QWidget();
	parent.show();
	auto &widget = *new Probe(&parent, &log);
	widget.show();
	widget.events() | rpl::start_with_next([&](gsl::not_null<QEvent*> e) {
		if (e->type() == QEvent::Resize) {
			log.push_back("events:resize");
		}
	}, widget.lifetime());
	widget.geometryValue() | rpl::start_with_next([&](auto&&) {
		log.push_back("geometry");
	}, widget.lifetime());
	// Subscribing to the geometry has already logged its current value; only what the resize
	// causes should remain.
	log.clear();
	auto paints = std::vector<QRect>();
	widget.paintRequest() | rpl::start_with_next([&](QRect r) {
		paints.push_back(r);
	}, widget.lifetime());

	widget.resize(10, 10);
	// Sent by hand so that the rectangle reaching the stream is exactly known.
	Send(&widget, QPaintEvent(QRect(1, 2, 3, 4)));
	EXPECT_EQ(log, (Log{ "events:resize", "geometry", "own:resize" }));
	EXPECT_EQ(paints, (std::vector<QRect>{ QRect(1, 2, 3, 4) }));
}

TEST(RpWidgetTest, ConsumerDeletingWidgetStopsTheEvent) {
	auto widget = new Probe();
	auto paints = 0;
	auto geometries = 0;
	widget->paintRequest() | rpl::start_with_next([&](auto&&) {
		++paints;
	}, widget->lifetime());
	widget->geometryValue() | rpl::start_with_next([&](auto&&) {
		++geometries;
	}, widget->lifetime());
	// Forgets the value delivered on subscription.
	geometries = 0;
	widget->events() | rpl::start_with_next([&](gsl::not_null<QEvent*> e) {
		if (e->type() == QEvent::Paint) {
			// Destroys the widget, and with it the lifetime holding this very subscription, while
			// the event is still being delivered.
			delete widget;
		}
	}, widget->lifetime());

	auto paint = QPaintEvent(QRect(0, 0, 1, 1));
	// The event has to count as handled, since there is no widget left to give it to.
	EXPECT_TRUE(QCoreApplication::sendEvent(widget, &paint));
	// Events are announced before the paint stream, so the deletion comes first and no paint is
	// reported.
	EXPECT_EQ(paints, 0);
	EXPECT_EQ(geometries, 0);
}

TEST(RpWidgetTest, ShownFollowsOwnHiddenFlag) {
	auto parent = Probe();
	const auto child = new Probe(&parent);
	auto shown = std::vector<bool>();
	// Starts with true although the parent is not on screen: the stream follows the child's own
	// flag and not its actual visibility.
	child->shownValue() | rpl::start_with_next([&](bool value) {
		shown.push_back(value);
	}, child->lifetime());

	child->setVisible(true);
	child->setVisible(true);
	// Hiding and showing the parent leaves the child's own flag alone, so neither call adds an
	// entry.
	parent.hide();
	parent.show();
	child->hide();
	child->show();
	EXPECT_EQ(shown, (std::vector<bool>{ true, false, true }));

	// Through the wrap alone, as code holding only the mix-in does.
	shown.clear();
	auto wrap = static_cast<Ui::RpWidgetWrap*>(child);
	child->hide();
	child->setHidden(false);
	// Leads from the mix-in back to the same widget, so the change shows up in the same stream.
	wrap->rpWidget()->setVisible(false);
	EXPECT_EQ(shown, (std::vector<bool>{ false, true, false }));
}

TEST(RpWidgetTest, DestroyEndsLifetimeThenStreams) {
	auto log = Log();
	auto widget = new Probe();
	widget->lifetime().add([&] { log.push_back("lifetime:first"); });
	widget->lifetime().add([&] { log.push_back("lifetime:second"); });
	const auto done = [&](const char *name) {
		// The name is copied because the returned callback runs long after this call; the log is
		// kept by reference.
		return [&log, name] { log.push_back(name); };
	};
	// Held outside, so that only the widget's end finishes them.
	auto outside = rpl::lifetime();
	widget->events() | rpl::start_with_next_done([](auto&&) {
	}, done("events"), outside);
	widget->geometryValue() | rpl::start_with_next_done([](auto&&) {
	}, done("geometry"), outside);
	widget->paintRequest() | rpl::start_with_next_done([](auto&&) {
	}, done("paint"), outside);
	widget->shownValue() | rpl::start_with_next_done([](auto&&) {
	}, done("shown"), outside);
	widget->alive() | rpl::start_with_next_done([](auto&&) {
	}, done("alive"), outside);

	delete widget;
	// Lifetime callbacks run last added first, and all of them before any stream finishes. The
	// streams then end in the reverse of the order in which they were subscribed above.
	EXPECT_EQ(log, (Log{
		"lifetime:second",
		"lifetime:first",
		"alive",
		"shown",
		"paint",
		"geometry",
		"events",
	}));
}

class Flexible final : public Ui::RpWidget {
public:
	using RpWidget::RpWidget;

protected:
	// Ties the height to the width in whole numbers: 300 gives 600 / 5 = 120 and 100 gives 40.
	int resizeGetHeight(int newWidth) override {
		return newWidth * 2 / 5;
	}

};

TEST(RpWidgetTest, ResizeFitChildFollowsBothWays) {
	auto parent = Ui::RpWidget();
	parent.resize(300, 10);
	parent.show();
	const auto child = new Flexible(&parent);
	child->show();
	// Fits at once: the child takes the parent's width of 300, and the parent takes the child's
	// height of 120 in place of its own 10.
	Ui::ResizeFitChild(&parent, child);
	EXPECT_EQ(child->size(), QSize(300, 120));
	EXPECT_EQ(parent.size(), QSize(300, 120));

	// The width goes down to the child and the height comes back up, so the old height passed here
	// does not last.
	parent.resize(100, parent.height());
	EXPECT_EQ(child->size(), QSize(100, 40));
	EXPECT_EQ(parent.size(), QSize(100, 40));

	delete child;
	// With the child gone the height of 7 stays; a link still in force would have made it 200 * 2
	// / 5 = 80.
	parent.resize(200, 7);
	EXPECT_EQ(parent.size(), QSize(200, 7));
}

TEST(RpWidgetTest, ToggleChildrenSkipsDestroyedOnes) {
	auto parent = QWidget();
	const auto first = new Probe(&parent);
	const auto second = new Probe(&parent);
	const auto third = new Probe(&parent);
	// The filter skips the true delivered on subscription, so the second widget is deleted only
	// once the first is hidden.
	first->shownValue() | rpl::filter([](bool shown) {
		return !shown;
	}) | rpl::start_with_next([=](auto&&) {
		delete second;
	}, first->lifetime());
	// Hiding the first child deletes the second during the walk, which must pass over it and still
	// reach the third.
	Ui::ToggleChildrenVisibility(&parent, false);
	EXPECT_EQ(parent.findChildren<Probe*>().size(), 2);
	EXPECT_TRUE(first->isHidden());
	EXPECT_TRUE(third->isHidden());
}

TEST(RpWidgetTest, ToolTipConsumesToolTipEventOnly) {
	auto widget = Probe();
	widget.resize(40, 20);
	auto seen = std::vector<QEvent::Type>();
	widget.events() | rpl::start_with_next([&](gsl::not_null<QEvent*> e) {
		switch (e->type()) {
		case QEvent::Enter:
		case QEvent::Leave:
		case QEvent::ToolTip:
			seen.push_back(e->type());
			break;
		default:
			break;
		}
	}, widget.lifetime());
	widget.setToolTip(QString("Hint"));
	const auto bubble = widget.findChild<Ui::ToolTipWidget*>();
	ASSERT_NE(bubble, nullptr);
	EXPECT_EQ(bubble->objectWidget(), &widget);

	// Shows the bubble and is used up on the way: the list checked below has no entry for it.
	Send(&widget, QHelpEvent(QEvent::ToolTip, QPoint(), QPoint()));
	EXPECT_TRUE(bubble->isVisible());
	Send(&widget, QEvent(QEvent::Leave));
	EXPECT_FALSE(bubble->isVisible());
	// Entering again brings the bubble back without another tooltip event.
	Send(&widget, QEnterEvent(QPointF(), QPointF(), QPointF()));
	EXPECT_TRUE(bubble->isVisible());
	EXPECT_EQ(seen, (std::vector<QEvent::Type>{ QEvent::Leave, QEvent::Enter }));

	// A second text reuses the bubble; an empty one drops it later.
	widget.setToolTip(QString("Other"));
	EXPECT_EQ(widget.findChildren<Ui::ToolTipWidget*>().size(), 1);
	// Becomes null when the bubble is destroyed, which tells the detaching apart from the later
	// deletion.
	const auto guard = QPointer<Ui::ToolTipWidget>(bubble);
	// The bubble lets go of the widget at once but stays alive until its deferred deletion is
	// delivered.
	widget.setToolTip(QString());
	EXPECT_EQ(bubble->objectWidget(), nullptr);
	ASSERT_TRUE(guard);
	seen.clear();
	// With no tooltip set, the same event is no longer consumed and reaches the stream.
	Send(&widget, QHelpEvent(QEvent::ToolTip, QPoint(), QPoint()));
	EXPECT_EQ(seen, (std::vector<QEvent::Type>{ QEvent::ToolTip }));
	// No event loop is running here, so the deferred deletion has to be delivered explicitly.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_FALSE(guard);
}

TEST(RpWidgetTest, EmptyToolTipWithoutBubbleDoesNothing) {
	auto widget = Probe();
	widget.setToolTip(QString());
	// The cast selects the overload that takes a widget; neither empty form may create a bubble.
	widget.setToolTip(static_cast<QWidget*>(nullptr));
	EXPECT_EQ(widget.findChild<Ui::ToolTipWidget*>(), nullptr);
}

} // namespace
