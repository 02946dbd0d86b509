/*
 * Drives the small widgets around the label canvas, and the view's saved flag, through clicks,
 * typed text and direct calls, and checks what they show and what they report. The widgets are
 * built without a parent. Where a test checks reported values, a recorder subscribes to the
 * widget's stream first, so the recorded list holds each value in order and also proves when
 * nothing was sent. The last two tests need a whole canvas, because there the saved flag of its
 * view is what a name dialog or a date element may change.
 */
#include "graphics_fixture.h"

#include "Graphics/Item/item_time.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/direct_view.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/excel_preview.h"
#include "Graphics/widgets/label_adjust.h"
#include "Graphics/widgets/label_name.h"
#include "Graphics/widgets/research_view.h"
#include "Graphics/widgets/zoom_view.h"
#include "styles/style_Graphics.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"

#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The click goes straight to the given widget with no modifiers, aimed at its centre so that it
// lands inside whatever size the widget has.
void Click(QWidget *widget) {
	QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Collects what a producer sends. The subscription captures this, so a recorder must stay where it
// is once it listens. It lives as long as the lifetime member, which is declared after the values
// and so is destroyed before them.
template <typename Value>
struct Recorder {
	std::vector<Value> values;
	rpl::lifetime lifetime;

	void listen(rpl::producer<Value> producer) {
		std::move(producer) | rpl::start_with_next([this](Value value) {
			values.push_back(value);
		}, lifetime);
	}
};

// The flag of zoom() gives the direction: false steps up and true steps down. A step at either
// limit, 500 or 10, changes nothing and sends nothing.
TEST(ZoomViewTest, StepsStopAtTheLimitsAndFireOnEntryChanges) {
	auto zoom = Graphics::ZoomView(nullptr);
	auto fired = Recorder<int>();
	fired.listen(zoom.valueChanges());
	EXPECT_EQ(zoom.shownText(), "100%");

	zoom.setValue(false, 500);
	// Braces make this a list with the one element 500; parentheses would make 500 zeros.
	EXPECT_EQ(fired.values, std::vector<int>{ 500 });
	zoom.zoom(false, 10);
	EXPECT_EQ(zoom.getValue(), 500);
	EXPECT_EQ(fired.values, std::vector<int>{ 500 });

	zoom.setValue(false, 10);
	zoom.zoom(true, 10);
	EXPECT_EQ(zoom.getValue(), 10);
	// The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
	EXPECT_EQ(fired.values, (std::vector<int>{ 500, 10 }));

	// A value without an entry is kept, the list keeps its entry; the next
	// step starts from the entry.
	fired.values.clear();
	zoom.setValue(true, 73);
	EXPECT_EQ(zoom.getValue(), 73);
	EXPECT_EQ(zoom.shownText(), "10%");
	EXPECT_EQ(fired.values, std::vector<int>{ 73 });
	// The list still stands at 10%, so one step up gives 20, not a value counted on from 73.
	zoom.zoom(false, 10);
	EXPECT_EQ(zoom.getValue(), 20);

	// Choosing 250 fires once; actual size fires 100 even when shown.
	fired.values.clear();
	zoom.list()->setCurrentIndex(zoom.list()->findText("250%"));
	EXPECT_EQ(fired.values, std::vector<int>{ 250 });
	zoom.setValue(false, 100);
	fired.values.clear();
	Click(zoom.resetButton());
	EXPECT_EQ(fired.values, std::vector<int>{ 100 });
}

// The index counts from zero and the text from one, so index 1 of 3 reads "2/3". Setting the
// position sends nothing; paging sends the new index, and only if it moved: three calls of next()
// from 0 of 3 send 1 and 2.
TEST(ExcelPreviewTest, PagesWithinTheRows) {
	auto pager = Graphics::ExcelPreview(nullptr, st::excelPreview);
	auto fired = Recorder<int>();
	fired.listen(pager.indexChanges());
	EXPECT_EQ(pager.text(), "1/1");

	pager.initExcelPreview(0, 5);
	EXPECT_EQ(pager.text(), "1/5");
	EXPECT_TRUE(fired.values.empty());

	pager.initExcelPreview(0, 3);
	pager.previous();
	EXPECT_TRUE(fired.values.empty());
	pager.next();
	EXPECT_EQ(pager.text(), "2/3");
	pager.next();
	pager.next();
	EXPECT_EQ(pager.text(), "3/3");
	EXPECT_EQ(fired.values, (std::vector<int>{ 1, 2 }));
}

// An arrow that leads nowhere (before the first row, past the last) rests
// and looks so: it is drawn otherwise than when it leads somewhere.
TEST(ExcelPreviewTest, ArrowsAtTheEndsRestAndLookSo) {
	auto pager = Graphics::ExcelPreview(nullptr, st::excelPreview);
	pager.show();
	const auto look = [](QWidget *button) {
		return button->grab().toImage();
	};
	// The middle row of three has a neighbour on both sides, so both arrows lead somewhere here
	// and their pictures serve as the reference for the cases below.
	pager.initExcelPreview(1, 3);
	ASSERT_TRUE(pager.previousButton()->isEnabled());
	ASSERT_TRUE(pager.nextButton()->isEnabled());
	const auto previousOn = look(pager.previousButton());
	const auto nextOn = look(pager.nextButton());
	struct Case {
		int index = 0;
		int count = 0;
		bool previous = false;
		bool next = false;
	};
	for (const auto &c : {
			Case{ 0, 3, false, true },
			Case{ 2, 3, true, false },
			Case{ 0, 1, false, false },
			Case{ 1, 3, true, true } }) {
		SCOPED_TRACE(testing::Message() << c.index << "/" << c.count);
		pager.initExcelPreview(c.index, c.count);
		EXPECT_EQ(pager.previousButton()->isEnabled(), c.previous);
		EXPECT_EQ(pager.nextButton()->isEnabled(), c.next);
		EXPECT_EQ(look(pager.previousButton()) == previousOn, c.previous);
		EXPECT_EQ(look(pager.nextButton()) == nextOn, c.next);
	}
	// Paging to an end follows too.
	pager.initExcelPreview(1, 3);
	pager.next();
	EXPECT_FALSE(pager.nextButton()->isEnabled());
	EXPECT_TRUE(pager.previousButton()->isEnabled());

	// Seen on the pager: an arrow at rest is far lighter than one that
	// leads somewhere, which stands out from the pager as its count does.
	const auto darkest = [&](QWidget *button) {
		const auto image = pager.grab().toImage();
		const auto ratio = image.devicePixelRatio();
		const auto area = QRectF(button->geometry()).adjusted(1, 1, -1, -1);
		auto result = 255;
		for (auto y = int(area.top() * ratio); y < int(area.bottom() * ratio); ++y) {
			for (auto x = int(area.left() * ratio); x < int(area.right() * ratio); ++x) {
				result = std::min(result, qGray(image.pixel(x, y)));
			}
		}
		return result;
	};
	pager.initExcelPreview(2, 3);
	const auto background = qGray(st::excelPreview.bg->c.rgb());
	const auto leading = darkest(pager.previousButton());
	const auto resting = darkest(pager.nextButton());
	// Grey runs from 0 for black to 255 for white. With a background of 250 and a leading arrow at
	// 100, the resting one must lie between 190 and 230: clearly paler than the leading one, yet
	// still visible.
	EXPECT_GE(background - leading, 120) << leading;
	EXPECT_GE(resting - leading, 90) << resting << " against " << leading;
	EXPECT_GE(background - resting, 20) << resting;
}

// The button on show stands for the current direction, and clicking it switches to the other one:
// the turned button sends 0, the normal one 1. Setting the value from code sends nothing here,
// whichever flag is passed.
TEST(DirectViewTest, OneButtonShowsAndClicksToggle) {
	auto selector = Graphics::DirectView(nullptr);
	selector.show();
	auto fired = Recorder<int>();
	// Mapped to int so that the common recorder and plain number lists can be used for the
	// comparison.
	fired.listen(selector.directChanged() | rpl::map([](Graphics::Direction d) {
		return int(d);
	}));

	selector.setValue(Graphics::DirectionTurned, false);
	EXPECT_TRUE(fired.values.empty());
	EXPECT_TRUE(selector.rotatedButton()->isVisible());
	EXPECT_FALSE(selector.normalButton()->isVisible());
	selector.setValue(Graphics::DirectionTurned, true);
	EXPECT_TRUE(fired.values.empty());

	Click(selector.rotatedButton());
	EXPECT_EQ(fired.values, std::vector<int>{ 0 });
	Click(selector.normalButton());
	Click(selector.rotatedButton());
	EXPECT_EQ(fired.values, (std::vector<int>{ 0, 1, 0 }));
	EXPECT_TRUE(selector.normalButton()->isVisible());
	EXPECT_FALSE(selector.rotatedButton()->isVisible());
}

// The link is cut at the last "?version=", so an earlier one stays, as does any other query. What
// is left must begin with https, or the result is empty; a stored text that is nothing but the
// version part also ends up empty.
TEST(ResearchViewTest, SurveyLinkIsCutAndHttpsOnly) {
	struct Case {
		const char *stored;
		const char *opened;
	};
	const auto cases = std::vector<Case>{
		{ "https://survey.example/form?version=1.9.0", "https://survey.example/form" },
		{ "https://survey.example/form?x=1", "https://survey.example/form?x=1" },
		{ "https://a.example/?version=1?version=2", "https://a.example/?version=1" },
		{ "?version=1.9", "" },
		{ "http://survey.example/form", "" },
		{ "file:///etc/passwd", "" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Graphics::ResearchView::SurveyLink(c.stored), c.opened)
			<< c.stored;
	}
	auto banner = Graphics::ResearchView(nullptr);
	EXPECT_FALSE(banner.isVisible());
	const auto width = banner.width();
	EXPECT_GT(width, banner.joinButton()->width());
}

// Typing and the buttons share the limits 10 and 1000. One click from 998 stops at 1000 and one
// from 12 at 10, and the button that could go no further is then disabled.
TEST(LabelAdjustTest, WidthStaysWithinLimitsAndModesSwitchTheButtons) {
	auto panel = Graphics::LabelAdjust(nullptr);
	auto widths = Recorder<int>();
	widths.listen(panel.labelWidthChanged());
	const auto edit = panel.edit();

	// Typed values are clamped when the entry loses the focus.
	struct Case {
		const char *typed;
		int value;
	};
	for (const auto &c : { Case{ "5", 10 }, Case{ "1500", 1000 }, Case{ "", 10 } }) {
		// Starting each case from 500 keeps the result of the case before from passing for this
		// one.
		panel.setLabelWidth(500, false);
		edit->setText(c.typed);
		// The panel is never shown and so has no real focus to lose; the event is sent by hand.
		auto out = QFocusEvent(QEvent::FocusOut);
		QApplication::sendEvent(edit, &out);
		EXPECT_EQ(edit->value(), c.value) << c.typed;
		EXPECT_EQ(edit->text(), QString("%1mm").arg(c.value));
	}

	panel.setLabelWidthAdaptive(false);
	panel.setLabelWidth(998, false);
	Click(panel.plusButton());
	EXPECT_EQ(edit->value(), 1000);
	EXPECT_TRUE(panel.plusButton()->isDisabled());
	panel.setLabelWidth(12, false);
	Click(panel.minusButton());
	EXPECT_EQ(edit->value(), 10);
	EXPECT_TRUE(panel.minusButton()->isDisabled());
	EXPECT_FALSE(panel.plusButton()->isDisabled());

	widths.values.clear();
	panel.setLabelWidth(200, false);
	panel.setLabelWidth(200, false);
	panel.setLabelWidth(200, true);
	// Three calls give two values: the first changes 10 to 200, the repeat with false is dropped,
	// and the one with true reports the same width again.
	EXPECT_EQ(widths.values, (std::vector<int>{ 200, 200 }));

	panel.setLabelWidthAdaptive(true);
	EXPECT_TRUE(panel.minusButton()->isDisabled());
	EXPECT_TRUE(panel.plusButton()->isDisabled());
	EXPECT_FALSE(edit->isEnabled());
	panel.setLabelWidthAdaptive(false);
	EXPECT_FALSE(panel.minusButton()->isDisabled());
	EXPECT_TRUE(edit->isEnabled());
}

// Typing goes through key events, one character at a time, and the nine characters dropped here
// leave ten letters of nineteen. A name of spaces alone disables the OK button, and confirming
// hands over the name without its outer spaces.
TEST(LabelNameTest, ValidatesAndTrims) {
	auto dialog = Graphics::LabelName(QString(), nullptr);
	const auto edit = dialog.edit();
	EXPECT_FALSE(dialog.okButton()->isDisabled());

	edit->setText(QString());
	QTest::keyClicks(edit, "   ");
	EXPECT_TRUE(dialog.okButton()->isDisabled());

	edit->setText(QString());
	QTest::keyClicks(edit, "a.b<c>d:e/f\\g|h?i*j");
	EXPECT_EQ(edit->text(), "abcdefghij");
	EXPECT_EQ(edit->counterText(), "10/30");

	edit->setText(QString());
	QTest::keyClicks(edit, QString(31, 'x'));
	EXPECT_EQ(edit->text().size(), 30);

	auto saved = QString();
	auto cancelled = 0;
	dialog.show([&](const QString &name) { saved = name; }, [&] { ++cancelled; });
	edit->setText("  Shelf label ");
	dialog.confirm();
	EXPECT_EQ(saved, "Shelf label");
	EXPECT_EQ(cancelled, 0);
	EXPECT_FALSE(dialog.isVisible());
}

// The name dialog of a first save: the document saved under the confirmed
// name stays saved; a name given without a save marks it changed.
TEST(LabelNameTest, ConfirmedNameThatSavesLeavesTheDocumentSaved) {
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();
	// The dialog is given neither scene nor view, so the canvas has to be the current scene for
	// the confirmed name to affect its saved flag.
	ASSERT_EQ(Graphics::CurrentScene(), canvas.scene());
	for (const auto saves : { true, false }) {
		view->setSaved(true);
		auto dialog = Graphics::LabelName(QString(), nullptr);
		dialog.show([&](const QString &) {
			if (saves) {
				// Stands for a save made inside the callback. If the dialog marked the document
				// changed after calling back, that would undo this and the first case would fail.
				view->setSaved(true);
			}
		}, nullptr);
		dialog.edit()->setText("Shelf");
		dialog.confirm();
		EXPECT_EQ(view->isSaved(), saves);
	}
}

// A saved document whose date element shows the running time stays saved
// while the element repaints each second; a change of the element does
// not.
TEST(SavedStateTest, RealTimeRepaintsLeaveASavedDocumentSaved) {
	auto now = QDateTime(QDate(2026, 12, 27), QTime(23, 57, 56)).toMSecsSinceEpoch();
	// The clock reads the local variable by reference, so raising it moves the element's time. The
	// guard below removes the clock before that variable goes out of scope, even if the test
	// returns early.
	Graphics::Item::Time::SetClock([&] { return now; });
	const auto restore = gsl::finally([] {
		Graphics::Item::Time::SetClock(nullptr);
	});
	auto canvas = test::graphics::Canvas();
	const auto time = canvas.add(
		std::make_unique<Graphics::Item::Time>(QPointF()),
		QRectF(10., 10., 200., 30.));
	canvas.scene()->connectElement(time);
	time->setIsRealTime(true);
	// Set after the element is added and switched to running time, so that this setup cannot count
	// as a change.
	canvas.view()->setSaved(true);
	const auto shown = time->text();
	// The element's timer shows the clock's later time.
	while (time->text() == shown) {
		now += 1000;
		// Waiting runs the event loop, without which the element's timer could not fire. Each pass
		// moves the clock by a second; should the text show minutes only, four passes take
		// 23:57:56 to 23:58:00 and change it.
		QTest::qWait(250);
	}
	EXPECT_TRUE(canvas.view()->isSaved());

	time->setIsRealTime(false);
	// A timestamp in milliseconds, one day before the clock's time, so the element's date really
	// differs.
	time->setTimestamp(now - 86400000, false);
	EXPECT_FALSE(canvas.view()->isSaved());
}

} // namespace
