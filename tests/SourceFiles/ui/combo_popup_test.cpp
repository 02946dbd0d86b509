/*
 * Checks where the combo's popup opens, what closes it and how a row is chosen. PlaceComboPopup is
 * tested as plain arithmetic on rectangles first. The other popup tests drive a real
 * CustomComboBox through Fixture, which shows a window at the screen's origin, fills the combo and
 * sends it made-up events. Those events are delivered at once, so most checks follow directly, and
 * the event loop is run only where work may still be pending. The last test calls the item
 * delegate's layout without any combo.
 */
#include "ui/widgets/combo_popup.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QFocusEvent>
#include <QtGui/QHoverEvent>
#include <QtGui/QPainter>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ui::ComboPopupPlacement;
using Ui::ComboPopupPlacementArgs;
using Ui::CustomComboBox;
using Ui::PlaceComboPopup;

constexpr auto kRow = 34;
constexpr auto kMargins = 18; // 2 x (border 1 + padding 4) + arrow 8.
constexpr auto kArrow = 8;
// The screen starts at the origin, so the expected rectangles can be read as plain window
// positions.
const auto kScreen = QRect(0, 0, 800, 600);

// The full popup height for a number of rows, with the frame and arrow included: Rows(3) is 34 * 3
// + 18 = 120.
[[nodiscard]] int Rows(int count) {
	return kRow * count + kMargins;
}

TEST(ComboPopupTest, Placement) {
	struct Case {
		const char *name;
		QRect combo;
		QRect bounds;
		int rows;
		ComboPopupPlacement expected;
	};
	// A popup below starts half an arrow under the combo: 10 + 40 + 4 = 54. Its rows are capped at
	// ten and then at the whole rows that fit the chosen side. Room below is counted from
	// QRect::bottom(), which is one less than top plus height. That is why "cramped below" expects
	// 149 - 90 - 4 = 55, while "cramped above" gets the full 60 - 4 = 56.
	const auto cases = std::vector<Case>{
		{ "ten of fifteen", { 10, 10, 208, 40 }, kScreen, 15,
			{ { 10, 54, 208, Rows(10) }, true } },
		{ "two", { 10, 10, 208, 40 }, kScreen, 2,
			{ { 10, 54, 208, Rows(2) }, true } },
		{ "one for none", { 10, 10, 208, 40 }, kScreen, 0,
			{ { 10, 54, 208, Rows(1) }, true } },
		// 200 pixels below: five whole rows of ten.
		{ "five below", { 10, 355, 208, 40 }, kScreen, 10,
			{ { 10, 399, 208, Rows(5) }, true } },
		// Two rows below, all ten above; the bottom edge half an arrow
		// above the combo.
		{ "ten above", { 10, 465, 208, 40 }, kScreen, 10,
			{ { 10, 465 - 4 - Rows(10), 208, Rows(10) }, false } },
		// Window from 300 down: five rows above, two below.
		{ "five above", { 10, 500, 208, 40 }, { 0, 300, 800, 300 }, 10,
			{ { 10, 500 - 4 - Rows(5), 208, Rows(5) }, false } },
		// Three rows fit nowhere: all the room of the roomier side.
		{ "cramped below", { 10, 50, 208, 40 }, { 0, 0, 800, 150 }, 10,
			{ { 10, 94, 208, 149 - 90 - 4 }, true } },
		{ "cramped above", { 10, 60, 208, 40 }, { 0, 0, 800, 150 }, 10,
			{ { 10, 60 - 4 - 56, 208, 56 }, false } },
		// Shifted back onto the screen.
		{ "right edge", { 700, 10, 208, 40 }, kScreen, 3,
			{ { 592, 54, 208, Rows(3) }, true } },
		{ "left edge", { -50, 10, 208, 40 }, kScreen, 3,
			{ { 0, 54, 208, Rows(3) }, true } },
		// Taller than its window: no room, not a negative size.
		{ "no room", { 10, 90, 208, 80 }, { 0, 100, 800, 50 }, 3,
			{ { 10, 86, 208, 0 }, false } },
	};
	for (const auto &c : cases) {
		const auto result = PlaceComboPopup({
			.combo = c.combo,
			.bounds = c.bounds,
			.screen = kScreen,
			.rowHeight = kRow,
			.rows = c.rows,
			.margins = kMargins,
			.arrowHeight = kArrow,
		});
		// The case name is printed on a failure, since all cases share these two lines.
		EXPECT_EQ(result.rect, c.expected.rect) << c.name;
		EXPECT_EQ(result.below, c.expected.below) << c.name;
	}
	// A maximum height of 50 has room for less than one row, as (50 - 18) / 34 is 0, yet the
	// result is held at three rows, 120 pixels.
	EXPECT_EQ(Ui::ComboPopupHeightByMaxHeight(kRow, kMargins, 50), Rows(3));
	// With no row height there is nothing to divide by, so the maximum comes back as it is.
	EXPECT_EQ(Ui::ComboPopupHeightByMaxHeight(0, kMargins, 50), 50);
}

// A combo in a window that covers the 800x600 offscreen screen.
struct Fixture {
	explicit Fixture(int items = 15) {
		window.setGeometry(0, 0, 800, 600);
		window.show();
		combo->setGeometry(10, 10, 208, 40);
		combo->show();
		for (auto i = 0; i != items; ++i) {
			combo->addItem(QString("Item %1").arg(i));
		}
		QCoreApplication::processEvents();
	}
	// The check is static and outlives the combo. A test may install a lambda that refers to its
	// own fixture, so it is dropped here before the window goes.
	~Fixture() {
		CustomComboBox::SetMainWindowCheck(nullptr);
	}

	[[nodiscard]] int row() const {
		return combo->view()->sizeHintForRow(0);
	}
	// The same sum as kMargins, but taken from the style in use, so the expected heights follow
	// the interface scale.
	[[nodiscard]] int margins() const {
		const auto &st = st::defaultComboBox;
		return 2 * (st.popupBorderWidth + st.popupPadding)
			+ st.popupArrowHeight;
	}
	[[nodiscard]] QWidget *popup() const {
		return combo->popupWidget();
	}
	// The event carries the global position as well as the local one, so code that compares the
	// press with another widget's screen area sees a consistent point. sendEvent doesn't take
	// ownership, which lets the event live on the stack.
	void press(QWidget *target, QPoint local, Qt::MouseButton button) {
		auto e = QMouseEvent(
			QEvent::MouseButtonPress,
			local,
			target->mapToGlobal(local),
			button,
			button,
			Qt::NoModifier);
		QCoreApplication::sendEvent(target, &e);
	}
	void hover(QWidget *target, QEvent::Type type, QPoint local) {
		auto e = QHoverEvent(type, local, local);
		QCoreApplication::sendEvent(target, &e);
	}

	// Declared before the combo, whose initializer takes its address. As the parent it also
	// deletes the combo, so the raw pointer below needs no cleanup.
	QWidget window;
	CustomComboBox *combo = new CustomComboBox(&window, st::defaultComboBox);
};

TEST(ComboPopupTest, OpensOnTheScreenBelowOrAbove) {
	auto f = Fixture();
	ASSERT_GT(f.row(), 0);
	const auto half = st::defaultComboBox.popupArrowHeight / 2;

	f.combo->showPopup();
	ASSERT_TRUE(f.combo->isPopupShown());
	const auto popup = f.combo->popupWidget();
	EXPECT_EQ(popup->openBelow(), 1);
	const auto global = f.combo->mapToGlobal(QPoint());
	// Fifteen items are present but the height is that of ten rows, the cap seen in the placement
	// cases.
	EXPECT_EQ(
		popup->geometry(),
		QRect(
			global.x(),
			global.y() + 40 + half,
			208,
			f.row() * 10 + f.margins()));
	// The triangle is drawn inside the popup's own rectangle, so the layout keeps the list clear
	// of it with a larger margin on the side that faces the combo.
	EXPECT_EQ(
		popup->layout()->contentsMargins().top(),
		popup->layout()->contentsMargins().bottom()
			+ st::defaultComboBox.popupArrowHeight);
	f.combo->hidePopup();
	EXPECT_FALSE(popup->isVisible());

	// Two rows below: all ten go above.
	f.combo->move(10, 600 - 40 - f.row() * 2);
	const auto top = f.combo->mapToGlobal(QPoint()).y();
	f.combo->showPopup();
	EXPECT_EQ(popup->openBelow(), 0);
	const auto above = popup->geometry();
	EXPECT_EQ(above.height(), f.row() * 10 + f.margins());
	// The popup's lower edge, not its top, is tied to the combo when it opens above.
	EXPECT_EQ(above.y() + above.height(), top - half);
	EXPECT_EQ(
		popup->layout()->contentsMargins().bottom(),
		popup->layout()->contentsMargins().top()
			+ st::defaultComboBox.popupArrowHeight);

	// The triangle is on the bottom edge, next to the combo.
	const auto path = popup->framePath();
	const auto aw = st::defaultComboBox.popupArrowWidth;
	const auto h = above.height();
	// One and a half pixels from the bottom lies within the triangle's strip. The same height near
	// the right end is outside the frame, because the box itself ends one arrow height earlier;
	// two pixels from the top is already box.
	EXPECT_TRUE(path.contains(QPointF(aw + aw / 2, h - 1.5)));
	EXPECT_FALSE(path.contains(QPointF(above.width() - 30, h - 1.5)));
	EXPECT_TRUE(path.contains(QPointF(above.width() - 30, 2)));
}

TEST(ComboPopupTest, RefusesEmptyOrDisabled) {
	{
		auto f = Fixture(0);
		f.combo->showPopup();
		EXPECT_FALSE(f.combo->isPopupShown());
	}
	{
		auto f = Fixture(3);
		f.combo->setEnabled(false);
		f.combo->showPopup();
		// The press is tried too, so that neither the direct call nor the mouse can open a
		// disabled combo.
		f.press(f.combo, { 20, 20 }, Qt::LeftButton);
		EXPECT_FALSE(f.combo->isPopupShown());
	}
}

TEST(ComboPopupTest, OutsideClicksAndWindowMovesClose) {
	auto f = Fixture(3);
	f.combo->showPopup();
	ASSERT_TRUE(f.combo->isPopupShown());

	// A press inside the combo is the combo's own; a right press does
	// nothing there.
	f.press(f.combo, { 20, 20 }, Qt::RightButton);
	EXPECT_TRUE(f.combo->isPopupShown());
	f.press(f.popup(), { 20, 30 }, Qt::LeftButton);
	EXPECT_TRUE(f.combo->isPopupShown());

	// Three rows end far above this point, so it is outside both the combo and the popup. Here the
	// right button closes as well.
	f.press(&f.window, { 500, 500 }, Qt::RightButton);
	EXPECT_FALSE(f.combo->isPopupShown());

	// The left press on the combo toggles.
	f.press(f.combo, { 20, 20 }, Qt::LeftButton);
	EXPECT_TRUE(f.combo->isPopupShown());
	f.press(f.combo, { 20, 20 }, Qt::LeftButton);
	EXPECT_FALSE(f.combo->isPopupShown());

	// Only the main window's move closes it.
	f.combo->showPopup();
	// The event only reports a move; the window stays where it is. One event object serves all the
	// sends below.
	auto move = QMoveEvent(QPoint(5, 5), QPoint());
	QCoreApplication::sendEvent(&f.window, &move);
	EXPECT_TRUE(f.combo->isPopupShown());
	// Until this check is installed no window counts as the main one, which is why the same event
	// left the popup open just above.
	CustomComboBox::SetMainWindowCheck([&](QObject *object) {
		return object == &f.window;
	});
	QCoreApplication::sendEvent(f.combo, &move);
	EXPECT_TRUE(f.combo->isPopupShown());
	QCoreApplication::sendEvent(&f.window, &move);
	EXPECT_FALSE(f.combo->isPopupShown());

	// Closed, it no longer watches the application.
	f.press(f.combo, { 20, 20 }, Qt::LeftButton);
	f.combo->hidePopup();
	EXPECT_FALSE(f.combo->isPopupShown());
	QCoreApplication::sendEvent(&f.window, &move);
	EXPECT_FALSE(f.combo->isPopupShown());
}

TEST(ComboPopupTest, FocusLeavingClosesUnlessOverThePopup) {
	auto f = Fixture(3);
	const auto other = new QLineEdit(&f.window);
	other->move(400, 400);
	other->show();
	f.combo->showPopup();
	auto out = QFocusEvent(QEvent::FocusOut, Qt::OtherFocusReason);
	// The cursor position decides the outcome: the two focus events below are the same object,
	// sent first with the cursor over the popup and then far from it.
	QCursor::setPos(f.popup()->mapToGlobal(QPoint(20, 20)));
	other->setFocus(Qt::OtherFocusReason);
	// Sent by hand, so the test doesn't depend on the platform making the window active and
	// producing the event itself.
	QCoreApplication::sendEvent(f.combo, &out);
	EXPECT_TRUE(f.combo->isPopupShown());
	QCursor::setPos(790, 590);
	QCoreApplication::sendEvent(f.combo, &out);
	EXPECT_FALSE(f.combo->isPopupShown());
}

TEST(ComboPopupTest, PaintsARoundedBoxWithRows) {
	auto f = Fixture(0);
	auto pixmap = QPixmap(16, 16);
	pixmap.fill(Qt::red);
	for (const auto position : {
			Ui::IconLeft,
			Ui::IconRight,
			Ui::IconAfterText,
			Ui::IconBeforeText }) {
		f.combo->addItem(QIcon(pixmap), "With icon");
		f.combo->setShowIconPostion(position);
	}
	f.combo->addItem("Plain");
	f.combo->setCurrentIndex(1);
	f.combo->showPopup();
	const auto popup = f.combo->popupWidget();
	// An alpha channel and a transparent fill keep unpainted pixels apart from painted ones:
	// whatever the popup leaves alone still has alpha 0.
	auto image = QImage(popup->size(), QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::transparent);
	popup->render(&image);
	// Outside the rounded corner nothing, inside the popup colour.
	EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0);
	const auto &st = st::defaultComboBox;
	// One pixel further in than the border. With a border of 1 the sample is the third pixel row
	// from the bottom, in the padding under the list, so no item's own background can be picked
	// up.
	const auto inner = st.popupBorderWidth + 1;
	EXPECT_EQ(
		QColor(image.pixel(image.width() / 2, image.height() - inner - 1)),
		st.popupBg->c);
	EXPECT_FALSE(f.combo->grab().isNull());
}

TEST(ComboPopupTest, HiddenWithItsWindowCountsAsClosed) {
	auto f = Fixture(3);
	f.combo->showPopup();
	ASSERT_TRUE(f.combo->isPopupShown());
	// Hidden directly, without hidePopup(), so the combo has to answer from the popup's real state
	// and not from a flag of its own.
	f.popup()->hide();
	EXPECT_FALSE(f.combo->isPopupShown());
	f.combo->showPopup();
	f.window.hide();
	// Whether hiding the window hides the popup too is left open; the two answers just have to
	// agree.
	EXPECT_EQ(f.combo->isPopupShown(), f.popup()->isVisible());
}

TEST(ComboPopupTest, ScrollBarOnlyWhileHovered) {
	// Fifteen items are more than the ten visible rows, so there is something to scroll and the
	// bar's absence is due to the missing hover.
	auto f = Fixture(15);
	f.combo->showPopup();
	const auto list = f.combo->view();
	const auto bar = list->verticalScrollBar();
	QCoreApplication::processEvents();
	EXPECT_FALSE(bar->isVisible());
	f.hover(list, QEvent::HoverEnter, { 10, 10 });
	EXPECT_TRUE(bar->isVisible());
	f.hover(list, QEvent::HoverLeave, { -1, -1 });
	EXPECT_FALSE(bar->isVisible());
}

TEST(ComboPopupTest, HoverHighlightsAndReturnChooses) {
	auto f = Fixture(5);
	f.combo->setCurrentIndex(0);
	f.combo->showPopup();
	const auto list = f.combo->view();
	auto log = std::vector<std::string>();
	QObject::connect(f.combo, &CustomComboBox::highlighted, [&](int row) {
		log.push_back("highlighted:" + std::to_string(row));
	});
	QObject::connect(f.combo, &CustomComboBox::activated, [&](int row) {
		log.push_back("activated:" + std::to_string(row));
	});
	// visualRect() is in viewport coordinates while the hover events go to the list itself, so the
	// centre is mapped from one to the other.
	const auto at = [&](int row) {
		const auto rect = list->visualRect(list->model()->index(row, 0));
		return list->viewport()->mapTo(list, rect.center());
	};
	f.hover(list, QEvent::HoverMove, at(2));
	// A second move within row 2 must not be reported again, and the move below the list hits no
	// row, so four moves give two entries.
	f.hover(list, QEvent::HoverMove, at(2) + QPoint(1, 1));
	f.hover(list, QEvent::HoverMove, at(3));
	f.hover(list, QEvent::HoverMove, QPoint(5, list->height() + 50));
	EXPECT_EQ(log, (std::vector<std::string>{
		"highlighted:2",
		"highlighted:3",
	}));
	// Highlighting alone doesn't change the combo's value; that waits for the choice.
	EXPECT_EQ(f.combo->currentIndex(), 0);

	auto enter = QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
	// The pointer last left the list below its end, yet Return still chooses row 3: the highlight
	// stays on the last row hovered.
	QCoreApplication::sendEvent(list, &enter);
	// Just the last entry is compared, so other signals sent while choosing don't matter.
	EXPECT_EQ(log.back(), "activated:3");
	EXPECT_EQ(f.combo->currentIndex(), 3);
	EXPECT_FALSE(f.combo->isPopupShown());

	// Reopened at the current row, already reported.
	log.clear();
	f.combo->showPopup();
	EXPECT_EQ(f.combo->view()->currentIndex().row(), 3);
	EXPECT_TRUE(log.empty());
	auto escape = QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
	QCoreApplication::sendEvent(list, &escape);
	EXPECT_FALSE(f.combo->isPopupShown());
}

// A press and a release on a row of the list.
void ClickRow(QListView *list, int row) {
	// Item views get their mouse events through the viewport, and visualRect() already uses its
	// coordinates, so no mapping to the list is needed here.
	const auto viewport = list->viewport();
	const auto position = list->visualRect(
		list->model()->index(row, 0)).center();
	// Both halves are sent because Qt's item views report a click on the release, and only if it
	// lands on the row that was pressed.
	for (const auto type : {
			QEvent::MouseButtonPress,
			QEvent::MouseButtonRelease }) {
		// The buttons argument is the state after the event: on the release the left button is the
		// cause but is no longer held.
		auto e = QMouseEvent(
			type,
			position,
			viewport->mapToGlobal(position),
			Qt::LeftButton,
			(type == QEvent::MouseButtonPress
				? Qt::LeftButton
				: Qt::NoButton),
			Qt::NoModifier);
		QCoreApplication::sendEvent(viewport, &e);
	}
}

TEST(ComboPopupTest, ClickOnAnItemChoosesIt) {
	auto f = Fixture(5);
	f.combo->showPopup();
	const auto list = f.combo->view();
	auto activated = std::vector<int>();
	QObject::connect(f.combo, &CustomComboBox::activated, [&](int row) {
		activated.push_back(row);
	});
	ClickRow(list, 4);
	// Runs whatever the click has posted, so a choice made from the event loop is counted as well.
	// The exact vector then also catches a second activation.
	QCoreApplication::processEvents();
	EXPECT_EQ(activated, std::vector<int>{ 4 });
	EXPECT_EQ(f.combo->currentText(), "Item 4");
	EXPECT_FALSE(f.combo->isPopupShown());
}

TEST(ComboPopupTest, ChoosingByClickMayDestroyTheCombo) {
	auto f = Fixture(3);
	f.combo->showPopup();
	// The handler deletes the signal's sender while the signal is still being sent, so the combo
	// may not touch its members afterwards. The guarded pointer turns null on deletion, while
	// f.combo is left dangling and must not be used after the click. The window doesn't delete the
	// combo twice, since a destroyed child leaves its parent.
	const auto combo = QPointer<CustomComboBox>(f.combo);
	QObject::connect(f.combo, &CustomComboBox::activated, [=] {
		delete combo.data();
	});
	ClickRow(f.combo->view(), 1);
	QCoreApplication::processEvents();
	EXPECT_TRUE(combo.isNull());
}

TEST(ComboPopupTest, IconAfterTextIsOneCentredGroup) {
	auto delegate = CustomComboBox::ItemViewDelegate(nullptr);
	delegate.setShowIconPosition(Ui::IconAfterText);
	auto option = QStyleOptionViewItem();
	option.rect = QRect(0, 0, 300, 34);
	option.displayAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
	option.direction = Qt::LeftToRight;
	// The icon's side, the gap between icon and text, and the left inset, all scaled the way the
	// delegate's sizes are.
	const auto s16 = style::ConvertScale(16);
	const auto s4 = style::ConvertScale(4);
	const auto s2 = style::ConvertScale(2);

	const auto wide = delegate.layout(option, "Text");
	EXPECT_EQ(wide.shownText, "Text");
	const auto groupLeft = wide.text.left();
	const auto groupRight = wide.icon.left() + s16;
	// QRect::right() is the last pixel inside, so 1 is added to reach the edge before the gap.
	EXPECT_EQ(wide.icon.left(), wide.text.right() + 1 + s4);
	// The group is centred between the inset and the right edge, not in the whole row: at 100%
	// scale (2 + 300) / 2 = 151. One pixel of tolerance covers integer rounding.
	const auto centre = (s2 + 300) / 2.;
	EXPECT_NEAR((groupLeft + groupRight) / 2., centre, 1.);
	// The text rectangle is already in its centred place; centring the text inside it again could
	// open a gap before the icon.
	EXPECT_EQ(wide.textFlags, Qt::AlignLeft | Qt::AlignVCenter);

	option.rect = QRect(0, 0, 60, 34);
	const auto narrow = delegate.layout(
		option,
		"A much longer text than fits");
	// 0x2026 is the ellipsis character. At 100% scale the text has at most 60 - 2 - 16 - 4 = 38
	// pixels, so it has to be cut.
	EXPECT_TRUE(narrow.shownText.endsWith(QChar(0x2026)));
	EXPECT_LE(narrow.text.width(), 60 - s2 - s16 - s4);

	delegate.setShowIconPosition(Ui::IconBeforeText);
	option.rect = QRect(0, 0, 300, 34);
	const auto before = delegate.layout(option, "Text");
	EXPECT_EQ(before.text.left(), before.icon.left() + s16 + s4);

	delegate.setShowIconPosition(Ui::IconRight);
	const auto right = delegate.layout(option, "Text");
	// One pixel stays free at the right end: at 100% scale the icon covers 283 to 298 of a row
	// whose last pixel is 299.
	EXPECT_EQ(right.icon.left(), 299 - s16);
	EXPECT_EQ(right.icon.right(), 298);
}

} // namespace
