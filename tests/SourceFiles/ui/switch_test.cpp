/*
 * Checks a two-state switch and a row of exclusive text buttons through their state, change
 * reports, layout and painted pixels. SwitchFixture shows a switch, records its status stream and
 * builds clicks out of single mouse events. A click flips the state at once while the knob follows
 * in steps, which the tests make by calling updateValue themselves; setChecked moves the knob
 * straight to its end. The last test renders the switch into an image and examines the coverage of
 * its track.
 */
#include "ui/widgets/switch_button.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ui::SwitchButton;
using Ui::SwitchTextButton;

// A shown 40 x 20 switch whose status stream is recorded.
struct SwitchFixture {
	SwitchFixture() {
		st.width = 40;
		st.height = 20;
		parent.resize(200, 100);
		parent.show();
		button = new SwitchButton(&parent, st);
		button->move(10, 10);
		button->show();
		// The subscription keeps a pointer to this fixture, so the fixture must stay where it was
		// built; "auto f = SwitchFixture()" constructs it in place.
		button->statusChanged() | rpl::start_with_next([this](bool on) {
			fired.push_back(on);
		}, button->lifetime());
	}

	void mouse(QEvent::Type type, QPoint local, Qt::MouseButton which) {
		auto e = QMouseEvent(
			type,
			local,
			button->mapToGlobal(local),
			which,
			(type == QEvent::MouseButtonRelease) ? Qt::NoButton : which,
			Qt::NoModifier);
		QCoreApplication::sendEvent(button, &e);
	}
	// The press is at 5,5 and only the release point varies; a release at 60,5 lies beyond the 40
	// px width and so counts as outside.
	void click(
			QPoint releaseAt = { 5, 5 },
			Qt::MouseButton which = Qt::LeftButton) {
		mouse(QEvent::MouseMove, { 5, 5 }, Qt::NoButton);
		mouse(QEvent::MouseButtonPress, { 5, 5 }, which);
		mouse(QEvent::MouseButtonRelease, releaseAt, which);
	}

	style::SwitchButton st = st::defaultSwitchButton;
	QWidget parent;
	SwitchButton *button = nullptr;
	std::vector<bool> fired;
};

TEST(SwitchButtonTest, SetCheckedJumpsToTheEndAndFiresOnce) {
	auto f = SwitchFixture();
	EXPECT_DOUBLE_EQ(f.button->penWidth(), 1.);
	f.button->setChecked(true);
	EXPECT_TRUE(f.button->checked());
	EXPECT_DOUBLE_EQ(f.button->knobPosition(), 19.5);
	EXPECT_DOUBLE_EQ(f.button->knobTarget(), 19.5);
	// Setting the same value again must add nothing to the stream.
	f.button->setChecked(true);
	EXPECT_EQ(f.fired, (std::vector<bool>{ true }));
	f.button->setChecked(false);
	EXPECT_DOUBLE_EQ(f.button->knobPosition(), 0.);
	EXPECT_EQ(f.fired, (std::vector<bool>{ true, false }));
}

TEST(SwitchButtonTest, ReleaseTogglesAndAnimatesTheKnob) {
	auto f = SwitchFixture();
	f.click();
	EXPECT_TRUE(f.button->checked());
	EXPECT_EQ(f.fired, (std::vector<bool>{ true }));
	EXPECT_DOUBLE_EQ(f.button->knobStep(), 4.);
	// The state has changed and been reported, but the knob has not left its start yet.
	EXPECT_DOUBLE_EQ(f.button->knobPosition(), 0.);
	auto ticks = 0;
	// The limit of 20 turns a knob that misses its target into a failed count instead of an
	// endless loop.
	while (f.button->knobPosition() != f.button->knobTarget() && ticks < 20) {
		f.button->updateValue();
		++ticks;
	}
	EXPECT_EQ(ticks, 6); // 0, 4, ... 20 overshoots, then snaps to 19.5.
	EXPECT_DOUBLE_EQ(f.button->knobPosition(), 19.5);

	// The right button toggles as well.
	f.click({ 5, 5 }, Qt::RightButton);
	EXPECT_FALSE(f.button->checked());
	EXPECT_EQ(f.fired, (std::vector<bool>{ true, false }));
}

TEST(SwitchButtonTest, NoToggleWhenDisabledOrReleasedOutside) {
	{
		auto f = SwitchFixture();
		f.button->setDisabled(true);
		f.click();
		EXPECT_FALSE(f.button->checked());
		EXPECT_TRUE(f.fired.empty());
	}
	{
		auto f = SwitchFixture();
		f.click({ 60, 5 });
		EXPECT_FALSE(f.button->checked());
		EXPECT_TRUE(f.fired.empty());
	}
}

TEST(SwitchButtonTest, BlockedSignalsChangeStateSilently) {
	auto f = SwitchFixture();
	f.button->blockSignals(true);
	f.button->setChecked(true);
	// This click turns the switch back off. The final unchecked state shows that both silent
	// changes took effect, since losing just one of them would leave it on or off the wrong way
	// round.
	f.click();
	EXPECT_FALSE(f.button->checked());
	EXPECT_TRUE(f.fired.empty());
}

TEST(SwitchTextButtonTest, LaysOutSegmentsAndReportsChanges) {
	auto st = st::defaultSwitchTextButton;
	st.width = 200;
	auto control = SwitchTextButton(nullptr, st);
	auto segments = QList<QPushButton*>();
	for (auto i = 0; i != 3; ++i) {
		// Created without a parent; addButtons makes the control their parent, and so their owner.
		segments.push_back(new QPushButton(QString::number(i)));
	}
	auto emitted = std::vector<int>();
	QObject::connect(
		&control,
		&SwitchTextButton::checkedButtonChanged,
		[&](int index) { emitted.push_back(index); });
	// The handler is connected first, so a report sent while adding would be caught. The first
	// segment becomes checked without one.
	control.addButtons(segments);
	EXPECT_TRUE(emitted.empty());
	for (auto i = 0; i != 3; ++i) {
		EXPECT_EQ(segments[i]->parentWidget(), &control);
		// Each segment gets a third of the width inside the borders: (200 - 2) / 3 = 66.
		EXPECT_EQ(segments[i]->geometry(), QRect(
			st.borderWidth + i * 66,
			st.borderWidth,
			66,
			st.height - 2));
	}
	EXPECT_TRUE(segments[0]->isChecked());

	// Clicking the segment that is already checked reports nothing.
	segments[0]->click();
	EXPECT_TRUE(emitted.empty());
	segments[2]->click();
	EXPECT_EQ(emitted, (std::vector<int>{ 2 }));
	EXPECT_FALSE(segments[0]->isChecked());

	// A change made from code is reported just like a click.
	control.setCheckedButtonIndex(1);
	EXPECT_EQ(emitted, (std::vector<int>{ 2, 1 }));

	control.blockSignals(true);
	control.setCheckedButtonIndex(0);
	EXPECT_EQ(emitted, (std::vector<int>{ 2, 1 }));
}

} // namespace

namespace {

// The switch as painted, on a transparent ground.
[[nodiscard]] QImage Painted(SwitchButton *button) {
	auto image = QImage(button->size(), QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::transparent);
	// Empty flags leave out the widget background, which could otherwise fill the corners checked
	// for transparency.
	button->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
	return image;
}

TEST(SwitchButtonTest, TrackIsOneShapeAndTheKnobStaysInside) {
	// Odd and even sizes: the round ends and the straight part meet.
	for (const auto &size : { QSize(36, 22), QSize(30, 18), QSize(41, 21) }) {
		SCOPED_TRACE(size.width());
		auto f = SwitchFixture();
		// The fixture starts at 40 x 20, so the painted shape has to follow the new size.
		f.button->resize(size);
		for (const auto on : { false, true }) {
			f.button->setChecked(on);
			const auto image = Painted(f.button);
			const auto middle = size.height() / 2;
			// The whole centre line is covered, end to end.
			for (auto x = 2; x != size.width() - 2; ++x) {
				// A gap or a soft edge where a round end meets the straight part would show as
				// alpha below 255. Two pixels at each end are skipped, as the outer curve may
				// cover them only partly.
				EXPECT_EQ(image.pixelColor(x, middle).alpha(), 255)
					<< "x " << x << " on " << on;
			}
			// Nothing is drawn in the corners outside the round ends.
			EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
			EXPECT_EQ(image.pixelColor(size.width() - 1, 0).alpha(), 0);
			EXPECT_EQ(
				image.pixelColor(size.width() - 1, size.height() - 1).alpha(),
				0);
		}
	}
}

} // namespace
