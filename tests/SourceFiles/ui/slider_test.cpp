/*
 * Drives a horizontal slider with synthetic wheel and mouse events and checks its value and the
 * geometry of its handle and groove. Fixture sizes the slider so that positions and values match
 * one to one, and its Panel parent counts the wheel events that the slider lets through. Events go
 * through sendEvent, so their effects can be checked as soon as the call returns.
 */
#include "ui/widgets/slider.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <gtest/gtest.h>

namespace {

using Ui::Slider;

constexpr auto kDiameter = 10;

// Counts the wheel events that reach it.
class Panel final : public QWidget {
public:
	int wheels = 0;

protected:
	void wheelEvent(QWheelEvent *e) override {
		++wheels;
		e->accept();
	}

};

// A horizontal circle-handle slider whose mapping span equals its range,
// so that a position maps to the same value.
struct Fixture {
	explicit Fixture(int maximum, int step = 1) {
		panel.resize(400, 100);
		slider->setOrientation(Qt::Horizontal);
		slider->setRange(0, maximum);
		slider->setSingleStep(step);
		slider->setCircleHandleStyle(
			kDiameter,
			4,
			Qt::gray,
			Qt::green,
			Qt::white,
			Qt::black,
			1);
		// The handle takes up its diameter, so this width leaves exactly maximum pixels of travel:
		// for 200 the slider is 210 wide and x = 105 maps to 100.
		slider->setGeometry(0, 0, maximum + kDiameter, 20);
		panel.show();
	}

	void wheel(QPoint angle) {
		auto e = QWheelEvent(
			QPointF(5, 5),
			QPointF(slider->mapToGlobal(QPoint(5, 5))),
			QPoint(),
			angle,
			Qt::NoButton,
			Qt::NoModifier,
			Qt::NoScrollPhase,
			false);
		QCoreApplication::sendEvent(slider, &e);
	}
	void mouse(QEvent::Type type, int x) {
		auto e = QMouseEvent(
			type,
			QPointF(x, 10),
			QPointF(slider->mapToGlobal(QPoint(x, 10))),
			Qt::LeftButton,
			(type == QEvent::MouseButtonRelease) ? Qt::NoButton : Qt::LeftButton,
			Qt::NoModifier);
		QCoreApplication::sendEvent(slider, &e);
	}

	Panel panel;
	// Owned by the panel as its Qt child, so the panel has to be declared first.
	Slider *slider = new Slider(&panel);
};

TEST(SliderTest, WheelMovesOneStepAndStopsThere) {
	auto f = Fixture(100, 5);
	struct Case {
		int start;
		QPoint angle;
		int result;
	};
	// Only the sign of the vertical angle counts: -360, three usual notches, still moves one step
	// from 50 to 45. A horizontal angle changes nothing.
	for (const auto &[start, angle, result] : {
			Case{ 50, { 0, 120 }, 55 },
			Case{ 50, { 0, -360 }, 45 },
			Case{ 50, { 120, 0 }, 50 },
			Case{ 100, { 0, 120 }, 100 },
			Case{ 0, { 0, -120 }, 0 } }) {
		f.slider->setValue(start);
		f.wheel(angle);
		EXPECT_EQ(f.slider->value(), result);
	}
	// Qt passes an ignored wheel event on to the parent, so zero means the slider accepted them
	// all, even at the ends of the range.
	EXPECT_EQ(f.panel.wheels, 0);
}

TEST(SliderTest, MappedValuesRoundUpToTheStep) {
	struct Case {
		int maximum;
		int step;
		int position;
		int mapped;
		int applied;
	};
	// Rounding up may pass the maximum: 95 with step 30 maps to 120, and it is setValue that
	// brings it down to 100.
	for (const auto &[maximum, step, position, mapped, applied] : {
			Case{ 255, 5, 7, 10, 10 },
			Case{ 255, 5, 254, 255, 255 },
			Case{ 100, 30, 95, 120, 100 } }) {
		auto f = Fixture(maximum, step);
		EXPECT_EQ(f.slider->pixelPosToRangeValue(position), mapped);
		f.slider->setValue(mapped);
		EXPECT_EQ(f.slider->value(), applied);
	}
}

TEST(SliderTest, PressOnTheGrooveJumpsDragKeepsTheGrab) {
	auto f = Fixture(200);
	f.slider->setValue(0);
	auto pressed = 0;
	auto released = 0;
	QObject::connect(f.slider, &QSlider::sliderPressed, [&] { ++pressed; });
	QObject::connect(f.slider, &QSlider::sliderReleased, [&] { ++released; });

	f.mouse(QEvent::MouseButtonPress, 100 + kDiameter / 2);
	EXPECT_EQ(f.slider->value(), 100);
	const auto handle = f.slider->handleRect();
	// QRect::right() is left + width - 1, hence the + 1: (100 + 109 + 1) / 2 = 105, the pressed
	// point.
	EXPECT_EQ((handle.left() + handle.right() + 1) / 2, 100 + kDiameter / 2);
	f.mouse(QEvent::MouseButtonRelease, 100 + kDiameter / 2);

	// Grabbed 2 px right of the handle's left edge, moved by 30.
	f.mouse(QEvent::MouseButtonPress, handle.left() + 2);
	// A press on the handle keeps the value; treated as a groove press, x = 102 would have given
	// 97.
	EXPECT_EQ(f.slider->value(), 100);
	f.mouse(QEvent::MouseMove, handle.left() + 32);
	EXPECT_EQ(f.slider->value(), 130);
	f.mouse(QEvent::MouseButtonRelease, handle.left() + 32);
	EXPECT_EQ(pressed, 2);
	EXPECT_EQ(released, 2);
}

TEST(SliderTest, DegenerateSizesAndRange) {
	auto f = Fixture(10);
	// An empty range has no span to divide by; the handle must rest at the groove's start.
	f.slider->setRange(5, 5);
	EXPECT_EQ(f.slider->handleRect().left(), f.slider->grooveRect().left() - kDiameter / 2);

	// The slider is 6 wide, less than the handle's 10, so the groove width stops at 0 instead of
	// -4.
	f.slider->resize(kDiameter - 4, 20);
	EXPECT_EQ(f.slider->grooveRect().width(), 0);

	// Zero and negative sizes are raised to 1.
	f.slider->setCircleHandleStyle(0, -3, Qt::gray, Qt::green, Qt::white, Qt::black, 0);
	EXPECT_EQ(f.slider->grooveRect().height(), 1);
	EXPECT_EQ(f.slider->handleRect().size(), QSize(1, 1));
}

} // namespace
