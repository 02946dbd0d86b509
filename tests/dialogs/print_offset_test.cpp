/*
 * Checks the print offset controls and the arithmetic behind them: a spinner for whole numbers
 * from -20 to 20, a panel with one spinner for each direction, and the functions that turn
 * millimetres into printer dots and shift a page image. The spinner tests act through typed text,
 * clicks or setters, then compare value, text, button states and the number of change signals. The
 * image tests compare single pixels.
 */
#include "dialog_fixture.h"
#include "dialogs/print_offset.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

namespace test::dialogs {
namespace {

using Dialog::OffsetSpinView;
using Dialog::OffsetSpinWidget;

class Offsets : public DialogsTest {
};

// setText() skips the validator, so any string gets into the field. Return then finishes the edit
// only if the validator accepts the text, which is why "25" stays in the field while the value is
// still 3.
void Commit(OffsetSpinWidget &spinner, const QString &text) {
	spinner.textField()->setText(text);
	Key(spinner.textField(), Qt::Key_Return);
}

TEST_F(Offsets, TypedTextAndButtons) {
	struct Case {
		const char *what;
		int start;
		std::function<void(OffsetSpinWidget&)> act;
		int value;
		const char *text;
		bool decrease;
		bool increase;
		int changes;
	};
	const auto commit = [](const char *text) {
		return [=](OffsetSpinWidget &spinner) { Commit(spinner, text); };
	};
	const auto click = [](bool increase) {
		return [=](OffsetSpinWidget &spinner) {
			(increase ? spinner.increaseButton() : spinner.decreaseButton())->click();
		};
	};
	// At a limit the button towards it is disabled, and click() on a disabled button does nothing:
	// 19 up gives 20 and one signal, 20 up gives none. setRange(10, -5) sorts its ends, so 15 is
	// cut to 10.
	const Case cases[] = {
		// The validator does not let these finish editing.
		{ "25", 3, commit("25"), 3, "25", true, true, 0 },
		{ "lone minus", 3, commit("-"), 3, "-", true, true, 0 },
		{ "empty", 3, commit(""), 3, "", true, true, 0 },
		{ "-20", 0, commit("-20"), -20, "-20", false, true, 1 },
		{ "canonical", 0, commit("+7"), 7, "7", true, true, 1 },
		{ "19 up", 19, click(true), 20, "20", true, false, 1 },
		{ "20 up", 20, click(true), 20, "20", true, false, 0 },
		{ "-19 down", -19, click(false), -20, "-20", false, true, 1 },
		{ "same value", 4, [](OffsetSpinWidget &s) { s.setValue(4); }, 4, "4", true, true, 0 },
		{ "set beyond", 0, [](OffsetSpinWidget &s) { s.setValue(99); }, 20, "20", true, false, 1 },
		{ "range swapped", 15, [](OffsetSpinWidget &s) { s.setRange(10, -5); }, 10, "10", true, false, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		auto spinner = OffsetSpinWidget("l", "lh", "r", "rh");
		spinner.show();
		spinner.setValue(c.start);
		auto changes = 0;
		// Connected after the start value is set, so that only the signals of the case's own
		// action count.
		QObject::connect(&spinner, &OffsetSpinWidget::valueChanged, [&] { ++changes; });
		c.act(spinner);
		EXPECT_EQ(spinner.value(), c.value);
		EXPECT_EQ(spinner.textField()->text(), QString(c.text));
		EXPECT_EQ(spinner.decreaseButton()->isEnabled(), c.decrease);
		EXPECT_EQ(spinner.increaseButton()->isEnabled(), c.increase);
		EXPECT_EQ(changes, c.changes);
	}
}

TEST_F(Offsets, DisablingDisablesEverything) {
	auto spinner = OffsetSpinWidget("l", "lh", "r", "rh");
	spinner.setValue(-20);
	spinner.setEnabled(false);
	EXPECT_FALSE(spinner.decreaseButton()->isEnabled());
	EXPECT_FALSE(spinner.increaseButton()->isEnabled());
	EXPECT_FALSE(spinner.textField()->isEnabled());
	// Enabling works the button states out again from the value: at -20 the decrease button stays
	// off.
	spinner.setEnabled(true);
	EXPECT_TRUE(spinner.textField()->isEnabled());
	EXPECT_FALSE(spinner.decreaseButton()->isEnabled());
	EXPECT_TRUE(spinner.increaseButton()->isEnabled());
}

TEST_F(Offsets, PanelStartsHiddenAtZero) {
	auto view = OffsetSpinView(window.get());
	EXPECT_TRUE(view.isHidden());
	EXPECT_EQ(view.size(), QSize(230, 64));
	EXPECT_EQ(view.horizontalCaption().text(), "Horizontal Offset");
	EXPECT_EQ(view.verticalCaption().text(), "Vertical Offset");
	EXPECT_EQ(view.getHorValue(), 0);
	EXPECT_EQ(view.getVerValue(), 0);
	view.show();
	EXPECT_EQ(view.vertical()->pos(), QPoint(120, 24));
	// The vertical spinner's up arrow lowers the value: the page goes up.
	view.vertical()->decreaseButton()->click();
	view.horizontal()->increaseButton()->click();
	EXPECT_EQ(view.getVerValue(), -1);
	EXPECT_EQ(view.getHorValue(), 1);
	EXPECT_TRUE(view.vertical()->styleSheet().contains(":/Print/up_arrow"));
}

// The result is mm * dpi / 25.4 cut towards zero: 203 / 25.4 is 7.99 and gives 7, and -1 mm gives
// -7, not -8. At 254 dpi a millimetre is exactly 10 dots, which a rounding error must not turn
// into 9.
TEST(OffsetDots, MillimetresToDots) {
	struct Case {
		int mm;
		int dpi;
		int dots;
	};
	const Case cases[] = {
		{ 1, 203, 7 },
		{ -1, 203, -7 },
		{ 0, 203, 0 },
		{ 20, 203, 159 },
		{ 1, 300, 11 },
		{ -3, 300, -35 },
		{ 20, 600, 472 },
		// Exact multiples stay exact.
		{ 2, 254, 20 },
		{ -5, 254, -50 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Dialog::OffsetToDots(c.mm, c.dpi), c.dots) << c.mm << " mm at " << c.dpi;
	}
}

TEST(OffsetDots, ShiftedPage) {
	auto page = QImage(10, 6, QImage::Format_ARGB32);
	page.fill(Qt::black);
	// No shift: the page itself.
	EXPECT_EQ(Dialog::ShiftPageImage(page, 0, 0).cacheKey(), page.cacheKey());

	struct Case {
		int dx;
		int dy;
		QPoint black;
		QPoint white;
	};
	// With (3, 2) the corner (0, 0) lands on (3, 2), and columns 0 to 2 and rows 0 and 1 turn
	// white. With dx -4 the last column, 9, moves to 5 and columns 6 to 9 turn white.
	const Case cases[] = {
		{ 3, 2, { 3, 2 }, { 2, 5 } },
		{ -4, 0, { 5, 5 }, { 6, 0 } },
		{ 0, -1, { 9, 4 }, { 0, 5 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
		const auto shifted = Dialog::ShiftPageImage(page, c.dx, c.dy);
		EXPECT_EQ(shifted.size(), page.size());
		EXPECT_EQ(shifted.format(), page.format());
		EXPECT_EQ(shifted.pixel(c.black), qRgb(0, 0, 0));
		EXPECT_EQ(shifted.pixel(c.white), qRgb(255, 255, 255));
	}
	// Shifted past the edge: all white.
	const auto gone = Dialog::ShiftPageImage(page, 10, 0);
	for (auto x = 0; x != 10; ++x) {
		EXPECT_EQ(gone.pixel(x, 3), qRgb(255, 255, 255));
	}
	// One bit per dot stays one bit per dot.
	const auto mono = page.convertToFormat(QImage::Format_Mono);
	// pixel() looks the colour up in the image's colour table, so these checks hold whichever bit
	// value stands for black.
	const auto shiftedMono = Dialog::ShiftPageImage(mono, 2, 0);
	EXPECT_EQ(shiftedMono.format(), QImage::Format_Mono);
	EXPECT_EQ(shiftedMono.pixel(1, 0), qRgb(255, 255, 255));
	EXPECT_EQ(shiftedMono.pixel(2, 0), qRgb(0, 0, 0));
}

} // namespace
} // namespace test::dialogs
