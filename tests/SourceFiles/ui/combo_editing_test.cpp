/*
 * Covers keyboard and text input of CustomComboBox: stepping with the popup closed or open, typing
 * into an editable combo, committing the text and type-ahead search. Input arrives either as sent
 * events, which pass through the usual dispatch, or by a direct call of the combo's event filter,
 * whose result tells whether the key was swallowed. Typing changes only the edit text; Return or a
 * focus loss commits it, and the validator, the insert policy and the existing items then decide
 * the row. Signals land in a log that is emptied each time it is taken.
 */
#include "ui/widgets/combo_box.h"

#include "support/fake_clock.h"
#include "ui/quitting_check.h"
#include "ui/widgets/combo_popup.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ui::CustomComboBox;
using Log = std::vector<std::string>;

// Makes eventFilter public, so that a test can ask it about a single key without the line edit
// acting on that key.
struct Probe : CustomComboBox {
	using CustomComboBox::CustomComboBox;
	using CustomComboBox::eventFilter;
};

struct Fixture {
	explicit Fixture(
			QStringList items = { "A", "B", "C", "D", "E" },
			bool editable = false,
			int current = 0) {
		window.setGeometry(0, 0, 800, 600);
		combo->setGeometry(10, 10, 208, 40);
		// Items, edit mode and current row are set before the signals are connected, so none of
		// this reaches the log.
		combo->addItems(items);
		combo->setEditable(editable);
		combo->setCurrentIndex(current);
		const auto add = [this](std::string line) {
			log.push_back(std::move(line));
		};
		const auto text = [](const QString &value) {
			return value.toStdString();
		};
		const auto on = [&](auto signal, auto handler) {
			QObject::connect(combo, signal, &context, handler);
		};
		on(&CustomComboBox::currentIndexChanged, [=](int i) {
			add("index:" + std::to_string(i));
		});
		on(&CustomComboBox::currentTextChanged, [=](const QString &t) {
			add("text:" + text(t));
		});
		on(&CustomComboBox::editTextChanged, [=](const QString &t) {
			add("edit:" + text(t));
		});
		on(&CustomComboBox::activated, [=](int i) {
			add("activated:" + std::to_string(i));
		});
		on(&CustomComboBox::highlighted, [=](int i) {
			add("highlighted:" + std::to_string(i));
		});
	}

	bool key(
			QObject *target,
			int key,
			Qt::KeyboardModifiers modifiers = Qt::NoModifier,
			const QString &text = QString()) {
		auto e = QKeyEvent(QEvent::KeyPress, key, modifiers, text);
		return QCoreApplication::sendEvent(target, &e);
	}
	// Calls the filter alone. True means the key stops there, false means the line edit would get
	// it.
	bool filtered(
			int key,
			Qt::KeyboardModifiers modifiers = Qt::NoModifier,
			const QString &text = QString()) {
		auto e = QKeyEvent(QEvent::KeyPress, key, modifiers, text);
		return combo->eventFilter(combo->lineEdit(), &e);
	}
	// QLineEdit::setText emits textChanged but not textEdited, so the combo's reports here can't
	// depend on the latter.
	void type(const QString &text) {
		combo->lineEdit()->setText(text);
	}
	void commit() {
		key(combo->lineEdit(), Qt::Key_Return);
	}
	[[nodiscard]] QStringList items() const {
		auto result = QStringList();
		for (auto i = 0; i != combo->count(); ++i) {
			result.push_back(combo->itemText(i));
		}
		return result;
	}
	Log take() {
		return std::exchange(log, {});
	}

	QWidget window;
	Probe *combo = new Probe(&window, st::defaultComboBox);
	QObject context;
	Log log;
};

TEST(ComboEditingTest, KeysOfTheClosedCombo) {
	struct Case {
		const char *name;
		int key;
		Qt::KeyboardModifiers modifiers;
		QString text;
		int start;
		int row;
		bool open;
	};
	const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
	// Down from no current item lands on row 1, not 0, as if row 0 were the starting point. At
	// either end a step changes nothing. F4 opens the popup only without modifiers, and Alt opens
	// it with Down but not with Up.
	const auto cases = std::vector<Case>{
		{ "down from none", Qt::Key_Down, none, {}, -1, 1, false },
		{ "down at the end", Qt::Key_Down, none, {}, 4, 4, false },
		{ "up", Qt::Key_Up, none, {}, 2, 1, false },
		{ "up at the top", Qt::Key_Up, none, {}, 0, 0, false },
		{ "home", Qt::Key_Home, none, {}, 3, 0, false },
		{ "end", Qt::Key_End, none, {}, 1, 4, false },
		{ "escape", Qt::Key_Escape, none, {}, 2, 2, false },
		{ "f4", Qt::Key_F4, none, {}, 2, 2, true },
		{ "shift f4", Qt::Key_F4, Qt::ShiftModifier, {}, 2, 2, false },
		{ "alt down", Qt::Key_Down, Qt::AltModifier, {}, 2, 2, true },
		{ "alt up", Qt::Key_Up, Qt::AltModifier, {}, 2, 2, false },
		{ "letter", Qt::Key_D, none, "d", 0, 3, false },
		{ "unprintable", Qt::Key_Delete, none, "\x7f", 0, 0, false },
	};
	for (const auto &c : cases) {
		auto f = Fixture({ "A", "B", "C", "D", "E" }, false, c.start);
		f.window.show();
		f.take();
		// True is expected for every key in the table, also for those that do nothing, such as
		// Escape with the popup closed.
		EXPECT_TRUE(f.key(f.combo, c.key, c.modifiers, c.text)) << c.name;
		EXPECT_EQ(f.combo->currentIndex(), c.row) << c.name;
		EXPECT_EQ(f.combo->isPopupShown(), c.open) << c.name;
		// A step by key emits the highlight first and the activation last. The row chosen by a
		// letter is left out of this log check.
		if (c.row != c.start && c.key != Qt::Key_D) {
			const auto row = std::to_string(c.row);
			EXPECT_EQ(f.take(), (Log{
				"highlighted:" + row,
				"index:" + row,
				"text:" + f.combo->currentText().toStdString(),
				"activated:" + row,
			})) << c.name;
		}
	}
}

TEST(ComboEditingTest, ReturnAndPageKeysOfTheClosedCombo) {
	auto f = Fixture();
	f.take();
	// Nothing changes, but the current item is activated again.
	f.key(f.combo, Qt::Key_Return);
	EXPECT_EQ(f.take(), (Log{ "activated:0" }));

	// A page is the number of whole rows that fit into the list, and at least one. Five items cap
	// the step: a page of ten rows would still stop at row 4.
	const auto page = std::max(
		f.combo->view()->viewport()->height() / st::defaultComboBox.itemHeight,
		1);
	f.key(f.combo, Qt::Key_PageDown);
	EXPECT_EQ(f.combo->currentIndex(), std::min(page, 4));
	f.key(f.combo, Qt::Key_PageUp);
	EXPECT_EQ(f.combo->currentIndex(), 0);
}

TEST(ComboEditingTest, KeysOfTheOpenCombo) {
	auto f = Fixture();
	f.window.show();
	f.combo->showPopup();
	ASSERT_TRUE(f.combo->isPopupShown());
	f.take();
	// With the popup open these keys move only the highlight, here 1, 2, 4, 3, while the current
	// row stays 0.
	f.key(f.combo, Qt::Key_Down);
	f.key(f.combo, Qt::Key_Down);
	f.key(f.combo, Qt::Key_End);
	f.key(f.combo, Qt::Key_Up);
	EXPECT_EQ(f.take(), (Log{
		"highlighted:1",
		"highlighted:2",
		"highlighted:4",
		"highlighted:3",
	}));
	EXPECT_EQ(f.combo->currentIndex(), 0);
	// Return makes the highlighted row current. It was highlighted already, so no further
	// highlight is logged.
	f.key(f.combo, Qt::Key_Return);
	EXPECT_EQ(f.take(), (Log{ "index:3", "text:D", "activated:3" }));
	EXPECT_FALSE(f.combo->isPopupShown());

	f.key(f.combo, Qt::Key_F4);
	EXPECT_TRUE(f.combo->isPopupShown());
	f.key(f.combo, Qt::Key_F4);
	EXPECT_FALSE(f.combo->isPopupShown());
	f.key(f.combo, Qt::Key_Down, Qt::AltModifier);
	f.key(f.combo, Qt::Key_Escape);
	EXPECT_FALSE(f.combo->isPopupShown());
}

TEST(ComboEditingTest, TabStillMovesTheFocus) {
	auto f = Fixture();
	auto other = new QLineEdit(&f.window);
	other->move(10, 100);
	f.window.show();
	QApplication::setActiveWindow(&f.window);
	f.combo->setFocus(Qt::OtherFocusReason);
	if (!f.combo->hasFocus()) {
		GTEST_SKIP() << "no keyboard focus on this platform";
	}
	// Tab must get through the combo's key handling, unlike Escape or Delete, which count as
	// handled even when they do nothing.
	f.key(f.combo, Qt::Key_Tab);
	EXPECT_FALSE(f.combo->hasFocus());
	EXPECT_NE(QApplication::focusWidget(), nullptr);
}

TEST(ComboEditingTest, LineEditKeys) {
	auto f = Fixture({ "A", "B", "C" }, true);
	f.window.show();
	f.take();
	EXPECT_TRUE(f.filtered(Qt::Key_Escape));
	EXPECT_TRUE(f.filtered(Qt::Key_Down));
	EXPECT_EQ(f.combo->currentIndex(), 1);
	// Home and letters belong to the text being edited, so the filter lets them pass; Down above
	// still steps through the items.
	EXPECT_FALSE(f.filtered(Qt::Key_Home));
	EXPECT_FALSE(f.filtered(Qt::Key_X, Qt::NoModifier, "x"));
	EXPECT_TRUE(f.filtered(Qt::Key_F4));
	EXPECT_TRUE(f.combo->isPopupShown());
	EXPECT_TRUE(f.filtered(Qt::Key_Escape));
	EXPECT_FALSE(f.combo->isPopupShown());
	EXPECT_TRUE(f.filtered(Qt::Key_Down, Qt::AltModifier));
	EXPECT_TRUE(f.combo->isPopupShown());
	f.combo->hidePopup();
	f.take();

	// Unchanged text: activated again.
	f.commit();
	EXPECT_EQ(f.take(), (Log{ "activated:1" }));

	// Open and untouched: the highlighted row.
	f.combo->showPopup();
	f.filtered(Qt::Key_Down);
	f.take();
	f.commit();
	EXPECT_EQ(f.take(), (Log{ "index:2", "text:C", "activated:2" }));
	EXPECT_FALSE(f.combo->isPopupShown());

	// Open and typed: the typed text.
	f.combo->showPopup();
	// Highlights row 1, which the typed "A" then has to override.
	f.filtered(Qt::Key_Up);
	f.take();
	f.type("A");
	EXPECT_EQ(f.take(), (Log{ "edit:A", "text:A" }));
	f.commit();
	// No text line here: the text was already reported while it was typed.
	EXPECT_EQ(f.take(), (Log{ "highlighted:0", "index:0", "activated:0" }));
	EXPECT_FALSE(f.combo->isPopupShown());

	// Keys sent to the combo itself go on to the line edit, once: the
	// ones it ignores come back to the combo.
	f.combo->setFocus(Qt::OtherFocusReason);
	f.key(f.combo, Qt::Key_Z, Qt::NoModifier, "z");
	EXPECT_EQ(f.combo->currentText(), "Az");
	EXPECT_TRUE(f.key(f.combo, Qt::Key_F5));
	// The line edit ignores F6, so it goes up to its parent, the combo. Handing it down again from
	// there would recurse without end.
	f.key(f.combo->lineEdit(), Qt::Key_F6);
	EXPECT_EQ(f.combo->currentText(), "Az");
}

TEST(ComboEditingTest, TypingReportsTheEditText) {
	auto f = Fixture({ "A" }, true);
	f.take();
	f.type("Ab");
	EXPECT_EQ(f.take(), (Log{ "edit:Ab", "text:Ab" }));
	auto validator = QIntValidator(0, 100);
	f.combo->setValidator(&validator);
	f.type("12");
	// A validator holds back the text signal while typing, even for an acceptable value such as
	// 12.
	EXPECT_EQ(f.take(), (Log{ "edit:12" }));
	f.combo->setCurrentIndex(0);
	EXPECT_TRUE(f.take().empty());
	// The validator is declared after f and destroyed before it, so the combo has to let go of it
	// here.
	f.combo->setValidator(nullptr);
}

TEST(ComboEditingTest, InsertPolicies) {
	using Policy = CustomComboBox::InsertPolicy;
	struct Case {
		Policy policy;
		int current;
		QStringList items;
		int row;
	};
	// InsertAtCurrent replaces the current item: with row 1 current, "Gamma" becomes "beta".
	// Without a current item the new one goes to the top, except for InsertAfterCurrent, which
	// appends. In alphabetical order "beta" comes before "Gamma", although a small b has a higher
	// code than a capital G. An unknown policy value inserts nothing.
	const auto cases = std::vector<Case>{
		{ CustomComboBox::NoInsert, 1, { "Alpha", "Gamma" }, -1 },
		{ CustomComboBox::InsertAtTop, 1, { "beta", "Alpha", "Gamma" }, 0 },
		{ CustomComboBox::InsertAtCurrent, 1, { "Alpha", "beta" }, 1 },
		{ CustomComboBox::InsertAtCurrent, -1, { "beta", "Alpha", "Gamma" }, 0 },
		{ CustomComboBox::InsertAtBottom, 0, { "Alpha", "Gamma", "beta" }, 2 },
		{ CustomComboBox::InsertAfterCurrent, 0, { "Alpha", "beta", "Gamma" }, 1 },
		{ CustomComboBox::InsertAfterCurrent, -1, { "Alpha", "Gamma", "beta" }, 2 },
		{ CustomComboBox::InsertBeforeCurrent, 1, { "Alpha", "beta", "Gamma" }, 1 },
		{ CustomComboBox::InsertBeforeCurrent, -1, { "beta", "Alpha", "Gamma" }, 0 },
		{ CustomComboBox::InsertAlphabetically, 0, { "Alpha", "beta", "Gamma" }, 1 },
		{ Policy(7), 0, { "Alpha", "Gamma" }, -1 },
	};
	for (const auto &c : cases) {
		auto f = Fixture({ "Alpha", "Gamma" }, true, c.current);
		f.combo->setInsertPolicy(c.policy);
		f.type("beta");
		f.commit();
		EXPECT_EQ(f.items(), c.items) << int(c.policy);
		EXPECT_EQ(f.combo->currentIndex(), c.row) << int(c.policy);
		EXPECT_EQ(f.combo->currentText(), "beta") << int(c.policy);
	}
}

TEST(ComboEditingTest, CommitSignals) {
	{
		auto f = Fixture({ "Alpha", "Gamma" }, true, 1);
		f.combo->setInsertPolicy(CustomComboBox::NoInsert);
		f.type("beta");
		f.take();
		f.commit();
		// Nothing was inserted, so there is no item to activate; the second commit finds the row
		// at -1 already and stays silent.
		EXPECT_EQ(f.take(), (Log{ "index:-1" }));
		f.commit();
		EXPECT_TRUE(f.take().empty());
	}
	{
		// The new item at the current row is a new current item.
		auto f = Fixture({ "Alpha", "Gamma" }, true, 0);
		f.combo->setInsertPolicy(CustomComboBox::InsertAtTop);
		f.type("beta");
		f.take();
		f.commit();
		// Inserting at the top pushes "Alpha" to row 1, but that shift must not show up as
		// "index:1".
		EXPECT_EQ(f.take(), (Log{ "index:0", "activated:0" }));
		EXPECT_EQ(f.combo->itemText(1), "Alpha");
	}
	{
		// A typed text equal to an item selects it.
		auto f = Fixture({ "Alpha", "Gamma" }, true, 0);
		f.type("Gamma");
		EXPECT_EQ(f.take(), (Log{ "edit:Gamma", "text:Gamma" }));
		f.commit();
		EXPECT_EQ(f.take(), (Log{ "highlighted:1", "index:1", "activated:1" }));
		EXPECT_EQ(f.combo->count(), 2);
	}
}

TEST(ComboEditingTest, ValidatorFallsBackToTheLastText) {
	auto validator = QIntValidator(0, 100);
	const auto run = [&](const QString &typed) {
		auto f = Fixture({ "10", "20" }, true, 0);
		f.combo->setValidator(&validator);
		f.type(typed);
		// Drops what typing emitted, so the result holds the signals of the commit alone.
		f.take();
		f.commit();
		return std::make_pair(f.take(), f.items());
	};
	// 150 is above the validator's limit of 100, so the edit goes back to "10" and that item is
	// activated again.
	EXPECT_EQ(run("150").first, (Log{ "edit:10", "activated:0" }));
	EXPECT_EQ(run("  ").first, (Log{ "edit:10", "activated:0" }));
	const auto [log, items] = run("50");
	// 50 passes and is appended as row 2. Its text is reported only now, because the validator
	// held it back while typing.
	EXPECT_EQ(log, (Log{ "highlighted:2", "index:2", "text:50", "activated:2" }));
	EXPECT_EQ(items, (QStringList{ "10", "20", "50" }));
}

TEST(ComboEditingTest, FocusLeavingCommits) {
	auto f = Fixture({ "A" }, true, 0);
	f.window.show();
	// The cursor position decides whether a focus loss commits, so it is set explicitly, away from
	// the arrow button.
	QCursor::setPos(790, 590);
	f.type("typed");
	f.take();
	auto out = QFocusEvent(QEvent::FocusOut, Qt::OtherFocusReason);
	QCoreApplication::sendEvent(f.combo->lineEdit(), &out);
	EXPECT_EQ(f.items(), (QStringList{ "A", "typed" }));
	EXPECT_EQ(f.take(), (Log{ "highlighted:1", "index:1", "activated:1" }));

	// Over the arrow button the text waits.
	f.type("later");
	QCursor::setPos(f.combo->arrowButton()->mapToGlobal(QPoint(2, 2)));
	QCoreApplication::sendEvent(f.combo->lineEdit(), &out);
	EXPECT_EQ(f.combo->count(), 2);
	// The cursor is shared by the whole process, so it is moved off the button again.
	QCursor::setPos(790, 590);
}

TEST(ComboEditingTest, SelectAllOnFocus) {
	auto f = Fixture({ "Alpha" }, true, 0);
	f.combo->setComboBoxSelectAllOnFocus(true);
	auto in = QFocusEvent(QEvent::FocusIn, Qt::OtherFocusReason);
	QCoreApplication::sendEvent(f.combo->lineEdit(), &in);
	// The selection is made later, from the event loop, and shows only after the events are
	// processed.
	EXPECT_TRUE(f.combo->lineEdit()->selectedText().isEmpty());
	QCoreApplication::processEvents();
	EXPECT_EQ(f.combo->lineEdit()->selectedText(), "Alpha");

	f.combo->lineEdit()->deselect();
	// Focus that comes back from a popup leaves the selection alone.
	auto popup = QFocusEvent(QEvent::FocusIn, Qt::PopupFocusReason);
	QCoreApplication::sendEvent(f.combo->lineEdit(), &popup);
	QCoreApplication::processEvents();
	EXPECT_TRUE(f.combo->lineEdit()->selectedText().isEmpty());
}

TEST(ComboEditingTest, NothingWhileQuitting) {
	auto f = Fixture({ "A" }, true, 0);
	f.type("typed");
	auto quitting = true;
	// The check refers to a local variable and stays installed until replaced, so it has to be
	// reset before this function returns.
	Ui::SetQuittingCheck([&] { return quitting; });
	// Escape is normally swallowed by the filter; while quitting it passes even that key on.
	EXPECT_FALSE(f.filtered(Qt::Key_Escape));
	f.commit();
	EXPECT_EQ(f.combo->count(), 1);
	quitting = false;
	f.commit();
	Ui::SetQuittingCheck(nullptr);
	EXPECT_EQ(f.combo->count(), 2);
}

TEST(ComboEditingTest, TypeAheadWithTheClock) {
	// Time moves only through advance(), which makes the limit between two keys exact to the
	// millisecond.
	auto clock = test::FakeClock();
	auto f = Fixture({ "apple", "Banana", "bread", "cherry", "blue" });
	const auto type = [&](const char *text) {
		const auto value = QString::fromLatin1(text);
		// The key code is the same each time; only the event's text differs, and the search goes
		// by that.
		f.key(f.combo, Qt::Key_A, Qt::NoModifier, value);
		return f.combo->currentText().toStdString();
	};
	clock.advance(5000);
	EXPECT_EQ(type("b"), "Banana");
	clock.advance(500);
	// 500 ms later the letter joins the previous one, so the search is for "br".
	EXPECT_EQ(type("r"), "bread");
	clock.advance(1001);
	// After 1001 ms a new search starts behind the current row: from "bread" in row 2 it passes
	// "cherry" and finds "blue" in row 4.
	EXPECT_EQ(type("b"), "blue");
	clock.advance(1001);
	// The search wraps round from the last row and ignores case.
	EXPECT_EQ(type("B"), "Banana");
	clock.advance(1000); // Exactly the timeout: "bl" still.
	EXPECT_EQ(type("l"), "blue");
	clock.advance(1001);
	// No item matches, so the current one stays.
	EXPECT_EQ(type("x"), "blue");
	clock.advance(1001);
	EXPECT_EQ(type("a"), "apple");

	// Without a current item the search starts at the second row.
	f.combo->setCurrentIndex(-1);
	clock.advance(1001);
	EXPECT_EQ(type("b"), "Banana");
	f.combo->setCurrentIndex(-1);
	clock.advance(1001);
	// Row 0 is still found, but only after wrapping round past the last row.
	EXPECT_EQ(type("a"), "apple");

	// An editable combo types instead.
	f.combo->setEditable(true);
	f.combo->setCurrentIndex(0);
	clock.advance(1001);
	// Type-ahead would have moved to "cherry" here.
	type("c");
	EXPECT_EQ(f.combo->currentIndex(), 0);
}

} // namespace
