/*
 * Drives four input widgets, a number picker, a spin box, a search field and an eliding text
 * editor, with synthetic mouse and key events and checks what they report. Two of the fixtures
 * record signals or streams in a list, so that a test can compare whole sequences, including their
 * order. Some effects are posted rather than immediate: Spin() and SearchFixture::enter() deliver
 * these, and a check made before that would still see the old state.
 */
#include "widgets_extra/custom_double_spin_box.h"
#include "widgets_extra/number_picker.h"
#include "widgets_extra/search_line_edit.h"

#include "ui/widgets/icon_button.h"
#include "support/pump_events.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

// A move has no causing button in Qt, so the button is passed as none and only the held ones tell
// a drag from a hover. The default says the left button is held; a release has to pass
// Qt::NoButton.
void SendMouse(
		QWidget *widget,
		QEvent::Type type,
		QPoint local,
		Qt::MouseButtons buttons = Qt::LeftButton) {
	auto e = QMouseEvent(
		type,
		local,
		widget->mapToGlobal(local),
		(type == QEvent::MouseMove) ? Qt::NoButton : Qt::LeftButton,
		buttons,
		Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &e);
}

void Click(QWidget *widget, QPoint local) {
	SendMouse(widget, QEvent::MouseMove, local, Qt::NoButton);
	SendMouse(widget, QEvent::MouseButtonPress, local);
	SendMouse(widget, QEvent::MouseButtonRelease, local, Qt::NoButton);
}

// Delivers what the widgets posted for their next turn.
void Spin() {
	test::FlushEvents();
}

using Change = std::tuple<int, int, bool>;

// The handler captures this, so the fixture must not change its address. A statement such as auto
// f = PickerFixture() keeps to that, since C++17 builds the object in place.
struct PickerFixture {
	PickerFixture() {
		picker.show();
		QObject::connect(&picker, &Ui::NumberPicker::onValueChanged, [this](
				int old,
				int now,
				bool user) {
			changes.emplace_back(old, now, user);
		});
	}
	Ui::NumberPicker picker = Ui::NumberPicker(nullptr, st::defaultNumberPicker);
	std::vector<Change> changes;
};

TEST(NumberPickerTest, BoundsFollowValuesAndButtonsFollowBounds) {
	auto f = PickerFixture();
	auto &picker = f.picker;
	EXPECT_EQ(picker.value(), 1);
	EXPECT_TRUE(picker.minusButton()->isDisabled());
	EXPECT_FALSE(picker.plusButton()->isDisabled());

	picker.setValue(1, true);
	EXPECT_TRUE(f.changes.empty());
	// A value outside the bounds moves the bound instead of being cut: 0 lowers the minimum, 12
	// raises the maximum.
	picker.setValue(0, false);
	EXPECT_EQ(picker.minValue(), 0);
	picker.setValue(12, true);
	EXPECT_EQ(picker.maxValue(), 12);
	EXPECT_TRUE(picker.plusButton()->isDisabled());
	EXPECT_EQ(f.changes, (std::vector<Change>{ { 1, 0, false }, { 0, 12, true } }));

	// A lower bound above the upper one meets it and lifts the value.
	picker.setValue(5, false);
	f.changes.clear();
	// The bounds are 0 and 12 here, so 20 is cut to 12 and the value 5 has to follow, reported as
	// not made by the user.
	picker.setMinValue(20);
	EXPECT_EQ(picker.minValue(), 12);
	EXPECT_EQ(picker.value(), 12);
	EXPECT_EQ(f.changes, (std::vector<Change>{ { 5, 12, false } }));
	picker.setMaxValue(3);
	EXPECT_EQ(picker.maxValue(), 12);

	// Clicks step by one inside the bounds.
	picker.setMinValue(10);
	f.changes.clear();
	const auto minus = picker.minusButton();
	// Three clicks give two changes: 12 to 11 to 10. At 10 the button is disabled, and the third
	// click does nothing.
	Click(minus, QPoint(minus->width() / 2, minus->height() / 2));
	Click(minus, QPoint(minus->width() / 2, minus->height() / 2));
	Click(minus, QPoint(minus->width() / 2, minus->height() / 2));
	EXPECT_EQ(f.changes, (std::vector<Change>{
		{ 12, 11, true }, { 11, 10, true } }));
	EXPECT_TRUE(minus->isDisabled());

	{
		const auto blocker = QSignalBlocker(&picker);
		picker.setValue(11, false);
	}
	EXPECT_EQ(picker.value(), 11);
	EXPECT_EQ(f.changes.size(), 2u);

	picker.setEnabled(false);
	EXPECT_TRUE(picker.minusButton()->isDisabled());
	EXPECT_TRUE(picker.plusButton()->isDisabled());
	EXPECT_EQ(
		picker.grab().toImage().pixelColor(picker.width() / 2, 0),
		st::defaultNumberPicker.borderFgDisabled->c);
}

struct SpinFixture {
	SpinFixture() {
		spin.resize(160, 40);
		spin.setRange(0, 100);
		spin.setDecimals(2);
		spin.setSingleStep(1);
		spin.setPrefix("W: ");
		spin.setSuffix(" mm");
		spin.setValue(12.5);
		spin.show();
		// Setting the value posts a caret move for the next turn. Without this flush it could
		// arrive in the middle of a test and undo the caret set there.
		Spin();
	}
	QString text() const {
		return spin.edit()->text();
	}
	Ui::CustomDoubleSpinBox spin;
};

TEST(CustomDoubleSpinBoxTest, ArrowsStepAtOnceThenAfter500ThenEvery150) {
	auto f = SpinFixture();
	auto &spin = f.spin;
	const auto up = spin.upButtonRect();
	ASSERT_TRUE(up.isValid());
	EXPECT_EQ(up.right(), spin.width() - 1 - st::defaultSpinBoxStyle.buttonMargin);
	EXPECT_EQ(spin.repeatTimer(), nullptr);

	SendMouse(&spin, QEvent::MouseButtonPress, up.center());
	EXPECT_DOUBLE_EQ(spin.value(), 13.5);
	const auto timer = spin.repeatTimer();
	ASSERT_NE(timer, nullptr);
	EXPECT_TRUE(timer->isActive());
	EXPECT_EQ(timer->interval(), 500);
	// The timer's timeouts, driven by hand.
	for (auto i = 0; i != 3; ++i) {
		// Emits the signal without waiting. The press already made 12.5 into 13.5, and three
		// timeouts bring 16.5; the first of them shortens the interval from 500 to 150.
		QMetaObject::invokeMethod(timer, "timeout");
		EXPECT_EQ(timer->interval(), 150);
	}
	EXPECT_DOUBLE_EQ(spin.value(), 16.5);
	SendMouse(&spin, QEvent::MouseButtonRelease, up.center(), Qt::NoButton);
	EXPECT_FALSE(timer->isActive());

	SendMouse(&spin, QEvent::MouseButtonPress, spin.downButtonRect().center());
	SendMouse(&spin, QEvent::MouseButtonRelease, spin.downButtonRect().center(), Qt::NoButton);
	EXPECT_DOUBLE_EQ(spin.value(), 15.5);

	spin.setEnabled(false);
	SendMouse(&spin, QEvent::MouseButtonPress, up.center());
	SendMouse(&spin, QEvent::MouseButtonRelease, up.center(), Qt::NoButton);
	EXPECT_DOUBLE_EQ(spin.value(), 15.5);
}

TEST(CustomDoubleSpinBoxTest, CaretAndSelectionStayOutOfPrefixAndSuffix) {
	auto f = SpinFixture();
	auto &spin = f.spin;
	const auto edit = spin.edit();
	EXPECT_EQ(f.text(), "W: 12.50 mm");
	// The prefix takes positions 0 to 2 and the five characters of 12.50 take 3 to 7, so the caret
	// may stand from 3 to 8, with 8 just before the suffix.
	EXPECT_EQ(spin.editableStart(), 3);
	EXPECT_EQ(spin.editableEnd(), 8);
	EXPECT_EQ(spin.clampEditableCursorPos(0), 3);
	EXPECT_EQ(spin.clampEditableCursorPos(11), 8);

	// A press on the frame, outside arrows and text: the caret at the end
	// of the number.
	edit->setCursorPosition(0);
	SendMouse(&spin, QEvent::MouseButtonPress, QPoint(0, spin.height() / 2));
	EXPECT_EQ(edit->cursorPosition(), 8);

	// A click in the prefix puts the caret at its end.
	Click(edit, QPoint(2, edit->height() / 2));
	EXPECT_EQ(edit->cursorPosition(), 3);
	EXPECT_FALSE(edit->hasSelectedText());

	// A drag over the whole text selects the number only.
	SendMouse(edit, QEvent::MouseButtonPress, QPoint(2, edit->height() / 2));
	SendMouse(edit, QEvent::MouseMove, QPoint(edit->width() - 2, edit->height() / 2));
	SendMouse(edit, QEvent::MouseButtonRelease, QPoint(edit->width() - 2, edit->height() / 2), Qt::NoButton);
	EXPECT_EQ(edit->selectedText(), "12.50");

	// A value change puts the caret before the suffix on the next turn.
	edit->setCursorPosition(4);
	// 20.00 is as long as 12.50, so the end is 8 again. Position 4 was allowed, so only the value
	// change can have moved the caret.
	spin.setValue(20);
	Spin();
	EXPECT_EQ(edit->cursorPosition(), 8);
}

TEST(CustomDoubleSpinBoxTest, IntegerModeShowsNoFraction) {
	auto spin = Ui::CustomDoubleSpinBox();
	spin.setDecimals(0);
	spin.setRange(0, 100);
	spin.setValue(7);
	spin.show();
	// QLineEdit::setText() skips validation, so the fraction does get in and the spin box itself
	// has to remove it.
	spin.edit()->setText("7.6");
	Spin();
	EXPECT_FALSE(spin.edit()->text().contains('.'));
}

struct SearchFixture {
	explicit SearchFixture(int maxLength = 0, bool withButton = false)
	: field(nullptr, st::defaultSearchEdit, maxLength, withButton) {
		field.show();
		field.searchEvent() | rpl::start_with_next([this](QString text) {
			log.push_back("search:" + text);
		}, lifetime);
		field.txtChangedEvent() | rpl::start_with_next([this](QString text) {
			log.push_back("text:" + text);
		}, lifetime);
	}
	// Queued calls reach an object as MetaCall events. Delivering the field's own ones here puts
	// the search into the log before enter() returns.
	void enter() {
		auto press = QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
		QCoreApplication::sendEvent(&field, &press);
		// The search runs after the key press.
		QCoreApplication::sendPostedEvents(&field, QEvent::MetaCall);
	}
	QStringList take() {
		return std::exchange(log, {});
	}

	Ui::SearchLineEdit field;
	QStringList log;
	// Declared last and so destroyed first: the subscriptions, which write to log through this,
	// end before log and field go.
	rpl::lifetime lifetime;
};

TEST(SearchLineEditTest, EnterReportsEachNewSearchOnce) {
	auto f = SearchFixture();
	f.field.setText("abc");
	f.enter();
	f.enter();
	EXPECT_EQ(f.take(), (QStringList{ "text:abc", "search:abc" }));
	// The trailing space changes the text but not the search, so Enter stays silent.
	f.field.setText("abc ");
	f.enter();
	EXPECT_EQ(f.take(), (QStringList{ "text:abc " }));

	// An emptied field searches at once, without Enter. It also replaces the remembered search, so
	// abc counts as new again.
	f.field.setText(QString());
	EXPECT_EQ(f.take(), (QStringList{ "text:", "search:" }));
	f.field.setText("abc");
	f.enter();
	EXPECT_EQ(f.take(), (QStringList{ "text:abc", "search:abc" }));

	// The find icon reports even an unchanged search.
	const auto find = f.field.findButton();
	Click(find, QPoint(find->width() / 2, find->height() / 2));
	EXPECT_EQ(f.take(), (QStringList{ "search:abc" }));
}

TEST(SearchLineEditTest, ClearReportsOnceAndHidesTheButtons) {
	auto f = SearchFixture(0, true);
	const auto clear = f.field.clearButton();
	EXPECT_TRUE(clear->isHidden());
	f.field.setText("label");
	EXPECT_FALSE(clear->isHidden());
	EXPECT_FALSE(f.field.searchButton()->isHidden());
	f.take();
	Click(clear, QPoint(clear->width() / 2, clear->height() / 2));
	// Here the search comes before the text, the other way round from setText() with an empty
	// string.
	EXPECT_EQ(f.take(), (QStringList{ "search:", "text:" }));
	EXPECT_TRUE(f.field.text().isEmpty());
	EXPECT_TRUE(clear->isHidden());
	EXPECT_TRUE(f.field.searchButton()->isHidden());
}

TEST(SearchLineEditTest, MaximumLengthCutsWholeCharacters) {
	auto f = SearchFixture(30);
	const auto forty = QString(40, QChar('x'));
	// The field cuts after the change, so listeners first get the 40 characters and then the 30.
	f.field.setText(forty);
	EXPECT_EQ(f.field.text(), QString(30, QChar('x')));
	EXPECT_EQ(f.take(), (QStringList{
		"text:" + forty,
		"text:" + QString(30, QChar('x')) }));

	// An emoji across the limit is left out whole.
	const auto emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
	const auto text = QString(29, QChar('y')) + emoji + "zz";
	// The emoji is two UTF-16 units, at 29 and 30. A limit of 30 would split the pair, so the cut
	// falls back to 29; 31 holds both, and 0 means no limit.
	EXPECT_EQ(Ui::SearchLineEdit::CutToLength(text, 30), QString(29, QChar('y')));
	EXPECT_EQ(Ui::SearchLineEdit::CutToLength(text, 31), QString(29, QChar('y')) + emoji);
	EXPECT_EQ(Ui::SearchLineEdit::CutToLength(text, 0), text);
}

// A search may wait in a nested event loop, in which the box that holds
// the field closes: Enter's search runs after the key press, so that the
// field goes with no key handling of it left to run.
TEST(SearchLineEditTest, FieldGoneDuringItsSearch) {
	auto window = std::make_unique<QWidget>();
	const auto field = QPointer<Ui::SearchLineEdit>(new Ui::SearchLineEdit(
		window.get(),
		st::defaultSearchEdit,
		0,
		false));
	window->show();
	auto searches = QStringList();
	auto lifetime = rpl::lifetime();
	field->searchEvent() | rpl::start_with_next([&](QString text) {
		searches.push_back(text);
		// Deletes the field from inside its own search report, as a closing box would.
		window = nullptr;
	}, lifetime);
	field->setText("abc");
	auto press = QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
	QCoreApplication::sendEvent(field, &press);
	EXPECT_TRUE(searches.isEmpty());
	// Needed before the next call: a null receiver would make sendPostedEvents() deliver the
	// events of all objects.
	ASSERT_TRUE(field);
	QCoreApplication::sendPostedEvents(field, QEvent::MetaCall);
	EXPECT_EQ(searches, QStringList{ "abc" });
	EXPECT_TRUE(field.isNull());
}

TEST(SearchLineEditTest, HiddenFindIconGivesBackItsMargin) {
	auto f = SearchFixture();
	const auto &st = st::defaultSearchEdit;
	EXPECT_EQ(
		f.field.textMargins().left(),
		st.textMargins.left() + st.findButton.width + st.iconMargins.left());
	f.field.setFindIcoVisable(false);
	EXPECT_EQ(f.field.textMargins().left(), st.textMargins.left());
}

TEST(TextSwitchEditorTest, ElidesToItsWidthAndReportsSwitches) {
	auto editor = Ui::TextSwitchEditor(nullptr);
	editor.resize(120, 36);
	editor.show();
	const auto full = QString("Spreadsheet of addresses for the spring mailing.xlsx");
	editor.setText(full);
	const auto narrow = editor.shownText();
	EXPECT_TRUE(narrow.endsWith(QChar(0x2026)));
	editor.resize(260, 36);
	EXPECT_GT(editor.shownText().size(), narrow.size());
	EXPECT_EQ(editor.text(), full);

	auto switches = 0;
	editor.modelSwitchClicked() | rpl::start_with_next([&](auto&&) {
		++switches;
	}, editor.switchButton()->lifetime());
	const auto button = editor.switchButton();
	EXPECT_EQ(button->x(), 260 - st::textSwitchEditor.buttonSkipY - button->width());
	Click(button, QPoint(button->width() / 2, button->height() / 2));
	EXPECT_EQ(switches, 1);
}

} // namespace
