/*
 * Exercises a progress display and a button with an attached arrow and bubble through live Qt
 * widgets, judging them by label texts, focus, animation state, geometry and painted pixels. The
 * progress tests call initProgress before startProgress, and setProgress, where used, after both.
 * The button tests collect the emitted action numbers in a vector. Widgets made with new belong to
 * a parent on the stack, which deletes those still alive when the test ends.
 */
#include "widgets_extra/combination_button.h"
#include "widgets_extra/progress_widget.h"

#include "support/mouse_clicks.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/labels_simple.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QMovie>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ui::ProgressStyle;
using Ui::ProgressWidget;

void Click(QWidget *widget) {
	test::ClickMiddle(widget);
}

TEST(ProgressWidgetTest, CountAndPercentageTexts) {
	// Spans are in sixteenths of a degree, as QPainter takes them, and negative means clockwise: 1
	// of 3 is 120 degrees, so -120 x 16 = -1920. Percentages round to the nearest whole: 2 of 3 is
	// 66.67 and gives 67.
	struct Case {
		int current;
		int total;
		int percentage;
		int span;
	};
	for (const auto &[current, total, percentage, span] : {
			Case{ 1, 3, 33, -1920 },
			Case{ 2, 3, 67, -3840 },
			Case{ 3, 3, 100, -5760 },
			Case{ 250'000, 1'000'000, 25, -1440 },
			// Byte totals beyond what current x 100 holds in an int.
			Case{ 1'500'000'000, 2'000'000'000, 75, -4320 },
		}) {
		SCOPED_TRACE(current);
		EXPECT_EQ(ProgressWidget::Percentage(current, total), percentage);
		EXPECT_EQ(ProgressWidget::ArcSpan(current, total), span);
	}

	auto parent = QWidget();
	parent.resize(300, 200);
	parent.show();
	const auto progress = new ProgressWidget(&parent, st::defaultProgressBar);
	progress->initProgress(3);
	progress->startProgress();
	progress->setProgress(1);
	EXPECT_EQ(progress->countLabel()->text(), "1/3");
	EXPECT_EQ(progress->percentageLabel()->text(), "33%");
	progress->setProgress(2);
	EXPECT_EQ(progress->countLabel()->text(), "2/3");
	EXPECT_EQ(progress->percentageLabel()->text(), "67%");
	EXPECT_FALSE(progress->countLabel()->isHidden());
	EXPECT_TRUE(progress->waitingLabel()->isHidden());
	EXPECT_EQ(progress->size(), parent.size());

	// Initialising the same widget again must replace the earlier choice of labels: the count,
	// visible above, is now hidden while the caption shows.
	progress->initProgress(3, ProgressStyle::Ring, true, false, false, true);
	EXPECT_TRUE(progress->percentageLabel()->isHidden());
	EXPECT_TRUE(progress->countLabel()->isHidden());
	EXPECT_FALSE(progress->captionLabel()->isHidden());
}

TEST(ProgressWidgetTest, RingFillsClockwiseFromTwelve) {
	auto parent = QWidget();
	parent.resize(200, 200);
	const auto progress = new ProgressWidget(&parent, st::defaultProgressBar);
	progress->initProgress(1'000'000, ProgressStyle::Ring, false, false, false, false);
	progress->startProgress();
	// A quarter of the total puts the arc's ends at 12 and 3 o'clock, leaving 6 and 9 o'clock on
	// the bare track.
	progress->setProgress(250'000);
	parent.show();

	const auto &st = st::defaultProgressBar;
	ASSERT_EQ(progress->size(), QSize(st.width, st.height));
	const auto image = progress->grab().toImage();
	// Radius of the middle of the stroke, which keeps the samples away from the ring's blended
	// edges: a side of 100 and a line of 4 give 48.
	const auto inner = (std::min(st.width, st.height) - st.lineWidth) / 2;
	const auto cx = st.width / 2;
	const auto cy = st.height / 2;
	const auto at = [&](int x, int y) {
		return image.pixelColor(x, y).rgb();
	};
	const auto arc = st.arcFg->c.rgb();
	const auto track = st.trackFg->c.rgb();
	EXPECT_EQ(at(cx, cy - inner), arc); // 12 o'clock
	EXPECT_EQ(at(cx + inner, cy), arc); // 3 o'clock
	EXPECT_EQ(at(cx, cy + inner), track); // 6 o'clock
	EXPECT_EQ(at(cx - inner, cy), track); // 9 o'clock
}

TEST(ProgressWidgetTest, WaitingAnimationRunsOnlyWhileShown) {
	auto parent = QWidget();
	parent.resize(300, 200);
	parent.show();
	const auto progress = new ProgressWidget(&parent, st::defaultProgressBar);
	ASSERT_TRUE(progress->movie()->isValid());
	// A total of zero means the amount of work is unknown: the test expects the waiting animation
	// in place of the count.
	progress->initProgress(0);
	progress->startProgress();
	EXPECT_TRUE(progress->indeterminate());
	EXPECT_TRUE(progress->waitingLabel()->isVisible());
	EXPECT_TRUE(progress->countLabel()->isHidden());
	EXPECT_EQ(progress->movie()->state(), QMovie::Running);
	// Centred, and the mask covers the parent.
	EXPECT_EQ(progress->waitingLabel()->geometry().center(), progress->rect().center());
	auto image = QImage(progress->size(), QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::transparent);
	// DrawChildren without DrawWindowBackground leaves the transparent fill in place, so the pixel
	// near the corner shows just what was painted over it, half-opaque black.
	progress->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
	EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 0, 128));
	progress->stopProgress();
	EXPECT_EQ(progress->movie()->state(), QMovie::NotRunning);

	// A mask corner radius turns the mask on at the style's size.
	const auto small = new ProgressWidget(&parent, st::defaultProgressBar);
	// These four flags leave the widget at the style's size in the ring test, so the parent's size
	// expected below must come from setMaskLayer.
	small->initProgress(0, ProgressStyle::Ring, false, false, false, false);
	small->setMaskLayer(6);
	small->startProgress();
	EXPECT_EQ(small->size(), parent.size());
}

// Records the mouse presses and keys that reach it.
class Covered final : public QWidget {
public:
	int presses = 0;
	int keys = 0;

protected:
	void mousePressEvent(QMouseEvent *e) override {
		++presses;
		// Qt offers a mouse press or key that a widget ignores to its parent; accepting it ends
		// that journey here.
		e->accept();
	}
	void keyPressEvent(QKeyEvent *e) override {
		++keys;
		e->accept();
	}
};

TEST(ProgressWidgetTest, InputBlockingSwallowsInputAndTakesFocus) {
	auto parent = Covered();
	parent.resize(300, 200);
	parent.show();
	const auto progress = new ProgressWidget(&parent, st::defaultProgressBar);
	progress->initProgress(0);
	progress->startProgress();
	// Delivers straight to the progress widget, so neither hit testing nor keyboard focus decides
	// who gets the events first.
	const auto send = [&] {
		auto press = QMouseEvent(
			QEvent::MouseButtonPress,
			QPointF(10, 10),
			progress->mapToGlobal(QPoint(10, 10)),
			Qt::LeftButton,
			Qt::LeftButton,
			Qt::NoModifier);
		auto key = QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
		QCoreApplication::sendEvent(progress, &press);
		QCoreApplication::sendEvent(progress, &key);
	};
	EXPECT_EQ(progress->focusPolicy(), Qt::NoFocus);
	send();
	EXPECT_EQ(parent.presses, 1);
	EXPECT_EQ(parent.keys, 1);

	progress->setInputBlocking(true);
	EXPECT_EQ(progress->focusPolicy(), Qt::StrongFocus);
	send();
	EXPECT_EQ(parent.presses, 1);
	EXPECT_EQ(parent.keys, 1);
}

TEST(ProgressWidgetTest, LongCaptionIsElidedWhenShown) {
	auto parent = QWidget();
	parent.resize(120, 200);
	const auto progress = new ProgressWidget(&parent, st::defaultProgressBar);
	// Eighty wide letters can't fit in a parent 120 pixels across, so the label's text has to end
	// in an ellipsis (U+2026) once shown.
	progress->setCaption(QString(80, QChar('w')));
	progress->initProgress(5);
	progress->startProgress();
	parent.show();
	EXPECT_TRUE(progress->captionLabel()->text().endsWith(QChar(0x2026)));
}

TEST(CombinationButtonTest, EachActionFiresOnceAndDisablesBoth) {
	auto window = QWidget();
	window.resize(400, 300);
	const auto row = new QWidget(&window);
	row->resize(300, 40);
	const auto button = new Ui::CombinationButton("Switch to USB connection", row);
	auto fired = std::vector<int>();
	// Tied to the main button's lifetime, the subscription ends with the button. Action 1 is the
	// main button, 2 the button inside the bubble.
	button->clickedEvent.events() | rpl::start_with_next([&](int action) {
		fired.push_back(action);
	}, button->mainButton()->lifetime());
	window.show();
	EXPECT_EQ(
		button->width(),
		button->mainButton()->width() + button->arrowButton()->width() + 3);
	EXPECT_EQ(button->popup()->parentWidget(), &window);

	const auto popup = button->popup();
	Click(button->arrowButton());
	EXPECT_TRUE(popup->isVisible());
	EXPECT_TRUE(button->arrowButton()->isChecked());
	Click(button->arrowButton());
	EXPECT_FALSE(popup->isVisible());
	EXPECT_FALSE(button->arrowButton()->isChecked());

	button->setPopupviewParent(row);
	EXPECT_EQ(popup->parentWidget(), row);
	EXPECT_EQ(popup->pos(), QPoint(
		row->width() - style::ConvertScale(6) - popup->width(),
		style::ConvertScale(96)));
	EXPECT_TRUE(popup->isHidden());

	Click(button->arrowButton());
	Click(popup->button());
	EXPECT_EQ(fired, std::vector<int>{ 2 });
	EXPECT_FALSE(popup->isVisible());
	// Choosing the action closes the bubble but leaves the arrow checked, unlike closing it with
	// the arrow itself.
	EXPECT_TRUE(button->arrowButton()->isChecked());
	EXPECT_TRUE(button->mainButton()->isDisabled());
	EXPECT_TRUE(button->arrowButton()->isDisabled());
	Click(button->mainButton());
	EXPECT_EQ(fired, std::vector<int>{ 2 });

	// The bubble goes with the button.
	const auto watched = QPointer<QWidget>(popup);
	// The bubble is now a child of the row, which outlives the button here, so Qt's parent
	// ownership alone would not delete it; the button has to.
	delete button;
	EXPECT_FALSE(watched);
}

TEST(CombinationButtonTest, MainActionClosesTheOpenBubble) {
	auto window = QWidget();
	window.resize(400, 300);
	const auto button = new Ui::CombinationButton("Switch", &window);
	auto fired = std::vector<int>();
	button->clickedEvent.events() | rpl::start_with_next([&](int action) {
		fired.push_back(action);
	}, button->mainButton()->lifetime());
	window.show();
	Click(button->arrowButton());
	Click(button->mainButton());
	// A second click must add nothing to the list: one action uses up the button.
	Click(button->mainButton());
	EXPECT_EQ(fired, std::vector<int>{ 1 });
	EXPECT_FALSE(button->popup()->isVisible());
}

} // namespace
