/*
 * Pins how push buttons choose their size, show their loading frame and paint their background.
 * The push button tests start from a copy of the default style with its sizes zeroed, so a test
 * sets just the dimensions it is about. Clicks are driven through the hover and down states
 * instead of mouse events. Loading is read from inside the click handler and again afterwards,
 * because the frame belongs to the time the click is being handled. The last test covers the
 * checkable button and its signal.
 */
#include "ui/widgets/push_button.h"

#include "base/event_filter.h"
#include "styles/style_widgets.h"
#include "ui/style/style_palette.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Ui::AbstractButton;
using Ui::PushButton;

// A text-sized copy of the default style.
style::PushButton TextSized() {
	auto result = st::defaultPushButton;
	result.width = 0;
	result.height = 0;
	result.minWidth = 0;
	result.minHeight = 0;
	// The sides add 7 + 9 = 16 to the text width. They differ so that counting one side twice (14
	// or 18) fails the size checks.
	result.padding = QMargins(7, 3, 9, 4);
	return result;
}

// The family comes from the button and the rest from the given style font, so the text is measured
// with the family in use. A fraction of a pixel counts as a whole one: 30.2 gives 31.
int TextWidth(const PushButton &button, const QFont &font) {
	auto withFamily = font;
	withFamily.setFamily(button.font().family());
	return int(std::ceil(QFontMetricsF(withFamily).horizontalAdvance(
		button.text())));
}

// Goes through hover, press and release in the order of a real click and leaves the button
// hovered. The release is the last use of the pointer, since a click callback may delete the
// button.
void Click(AbstractButton *button, Qt::MouseButton which = Qt::LeftButton) {
	button->setOver(true, AbstractButton::StateChangeSource::ByHover);
	button->setDown(true, AbstractButton::StateChangeSource::ByPress, {}, which);
	button->setDown(false, AbstractButton::StateChangeSource::ByPress, {}, which);
}

TEST(PushButtonTest, SizeFromStyleOrText) {
	auto st = TextSized();
	st.width = 120;
	st.height = 32;
	auto fixed = PushButton("A rather long caption here", nullptr, st);
	EXPECT_EQ(fixed.size(), QSize(120, 32));

	st = TextSized();
	st.height = 32;
	auto byText = PushButton("Print", nullptr, st);
	// A text 30 pixels wide would give 30 + 7 + 9 = 46.
	const auto width = TextWidth(byText, st.font) + 7 + 9;
	EXPECT_EQ(byText.size(), QSize(width, 32));

	// Lies 50 above the natural width, so the minimum decides the result and not the text.
	st.minWidth = width + 50;
	auto atLeast = PushButton("Print", nullptr, st);
	EXPECT_EQ(atLeast.size(), QSize(width + 50, 32));

	// Loading keeps room for the frame on both sides.
	st.minWidth = 0;
	// The last argument turns loading on. The extra width is there before loading starts, so the
	// button does not change size when clicked.
	auto loading = PushButton("Print", nullptr, st, true);
	EXPECT_EQ(
		loading.width(),
		width + st.loadingSkip + 2 * st.loadingWidth);
}

TEST(PushButtonTest, CheckedFontResizesAtOnce) {
	auto st = TextSized();
	// Twice the pixel size makes both the width and the height grow visibly.
	st.fontChecked = style::internal::Font(
		st.font->font.pixelSize() * 2,
		0,
		0);
	auto button = PushButton("Label", nullptr, st);
	const auto normal = button.size();
	button.setChecked(true);
	EXPECT_TRUE(button.isChecked());
	EXPECT_GT(button.width(), normal.width());
	EXPECT_GT(button.height(), normal.height());
	EXPECT_EQ(button.width(), TextWidth(button, st.fontChecked) + 16);
}

TEST(PushButtonTest, LoadingShowsOnlyDuringTheLeftClick) {
	const auto st = TextSized();
	auto button = PushButton("Save", nullptr, st, true);
	// Lets the right button click too; the second entry in the list depends on it.
	button.setAcceptBoth(true);
	auto showing = std::vector<bool>();
	button.clicks() | rpl::start_with_next([&](auto&&) {
		showing.push_back(button.isShowingLoading());
	}, button.lifetime());

	Click(&button);
	Click(&button, Qt::RightButton);
	EXPECT_EQ(showing, (std::vector<bool>{ true, false }));
	EXPECT_FALSE(button.isShowingLoading());
}

TEST(PushButtonTest, DestroyingOneButtonKeepsTheOthersStopping) {
	const auto st = TextSized();
	auto first = new PushButton("One", nullptr, st, true);
	auto second = PushButton("Two", nullptr, st, true);
	// Both buttons exist at this point, so the first one goes while the second still needs its
	// loading to be stopped.
	delete first;

	auto during = false;
	second.clicks() | rpl::start_with_next([&](auto&&) {
		during = second.isShowingLoading();
	}, second.lifetime());
	Click(&second);
	EXPECT_TRUE(during);
	EXPECT_FALSE(second.isShowingLoading());
}

// A click whose work ends without closing anything: the button is painted
// again without the frame, not left showing the last one.
TEST(PushButtonTest, StoppedLoadingIsPaintedAway) {
	const auto st = TextSized();
	auto button = PushButton("OK", nullptr, st, true);
	auto paintedLoading = std::vector<bool>();
	// Notes the loading state at each paint and lets the event go on to the button.
	base::install_event_filter(&button, [&](gsl::not_null<QEvent*> e) {
		if (e->type() == QEvent::Paint) {
			paintedLoading.push_back(button.isShowingLoading());
		}
		return base::EventFilterResult::Continue;
	});
	button.show();
	// Handles the first paint before the click, so that it is not mistaken for the one that
	// follows the click.
	QCoreApplication::processEvents();
	button.assignClickCallback([&] {
		// The work of the click lets the window paint.
		button.repaint();
	});
	Click(&button);
	// Delivers the update still queued after the click; its paint has to be the last entry, as in
	// false, true, false.
	QCoreApplication::processEvents();
	ASSERT_FALSE(paintedLoading.empty());
	EXPECT_NE(std::find(paintedLoading.begin(), paintedLoading.end(), true),
		paintedLoading.end());
	EXPECT_FALSE(paintedLoading.back());
}

TEST(PushButtonTest, ClickCallbackDeletingTheLoadingButton) {
	const auto st = TextSized();
	auto other = PushButton("Other", nullptr, st, true);
	const auto button = new PushButton("Gone", nullptr, st, true);
	// The pointer is captured by value, and the button is destroyed in the middle of its own
	// release handling.
	button->assignClickCallback([=] { delete button; });
	Click(button);

	// The delegate still serves the remaining button.
	other.startLoading();
	ASSERT_TRUE(other.isShowingLoading());
	// No click is running here to end the loading, so the stop signal is emitted by hand.
	Q_EMIT Ui::PushButtonDelegate::instance()->stopLoadingEvent(&other);
	EXPECT_FALSE(other.isShowingLoading());
}

TEST(PushButtonTest, PaintsTheBackgroundOfItsState) {
	auto st = TextSized();
	// The probe at (40, 15) is the centre of 80 x 30. With no text and no border, only the
	// background can colour it.
	st.width = 80;
	st.height = 30;
	st.radius = 0;
	st.borderWidth = 0;
	st.bg = st::white;
	st.bgHover = st::black;
	st.bgDisabled = st::themeColor;
	auto button = PushButton("", nullptr, st);
	const auto centre = [&] {
		return button.grab().toImage().pixelColor(40, 15);
	};
	EXPECT_EQ(centre(), st::white->c);
	button.setOver(true, AbstractButton::StateChangeSource::ByHover);
	EXPECT_EQ(centre(), st::black->c);
	// The button is still hovered, so the disabled colour has to win over the hover colour.
	button.setDisabled(true);
	EXPECT_EQ(centre(), st::themeColor->c);
}

TEST(CheckableButtonTest, ReportsEveryToggleOnce) {
	auto button = Ui::CheckableButton("Bold", nullptr, st::defaultPushButton);
	EXPECT_EQ(button.size(), QSize(
		st::defaultPushButton.width,
		st::defaultPushButton.height));
	auto reported = std::vector<bool>();
	QObject::connect(&button, &Ui::CheckableButton::onClicked, [&](bool on) {
		reported.push_back(on);
	});
	button.setChecked(true);
	// Repeats the current state and must add nothing: true, true, false is reported as true,
	// false.
	button.setChecked(true);
	button.setChecked(false);
	EXPECT_EQ(reported, (std::vector<bool>{ true, false }));
}

} // namespace
