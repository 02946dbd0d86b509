/*
 * Feeds a text editor by paste, key presses, input method commits and setPlainText, then checks
 * the text, the cursor and what was reported. Fixture writes changes and refusals into one log, so
 * the tests verify their order too: a partly refused input gives "invalid" first and the new text
 * after it. The tests cover the length limit, the hex and ASCII filters, the accepted clipboard
 * formats and the focus events.
 */
#include "ui/widgets/text_edit.h"
#include "ui/quitting_check.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Makes the clipboard handlers, protected in QTextEdit, callable from the tests.
struct Probe : Ui::TextEdit {
	using TextEdit::TextEdit;
	using TextEdit::insertFromMimeData;
	using TextEdit::canInsertFromMimeData;
};

// An editor with every change and refusal recorded in one log.
struct Fixture {
	Fixture() {
		edit.textChanges.events() | rpl::start_with_next([this](QString t) {
			log.push_back("text:" + t.toStdString());
		}, edit.lifetime());
		edit.invalidInput.events() | rpl::start_with_next([this](auto&&) {
			log.push_back("invalid");
		}, edit.lifetime());
	}

	void set(const QString &text, int cursor) {
		edit.setPlainText(text);
		auto c = edit.textCursor();
		c.setPosition(cursor);
		edit.setTextCursor(c);
		// Cleared last, because setting the text is itself a change that gets logged.
		log.clear();
	}
	void paste(const QString &text) {
		auto data = QMimeData();
		data.setText(text);
		edit.insertFromMimeData(&data);
	}
	bool key(int key, const QString &text, Qt::KeyboardModifiers mods = {}) {
		auto e = QKeyEvent(QEvent::KeyPress, key, mods, text);
		QCoreApplication::sendEvent(&edit, &e);
		// Key events start out accepted, so false means that the editor ignored the key.
		return e.isAccepted();
	}
	void commit(const QString &text) {
		// Committed text arrives without a key press, so it checks the filters on a separate path.
		auto e = QInputMethodEvent();
		e.setCommitString(text);
		QCoreApplication::sendEvent(&edit, &e);
	}
	[[nodiscard]] QString text() const {
		return edit.toPlainText();
	}
	[[nodiscard]] int cursor() const {
		return edit.textCursor().position();
	}

	Probe edit = Probe(nullptr);
	std::vector<std::string> log;
};

TEST(TextEditTest, MaxLengthCutsAtTheCursor) {
	struct Case {
		QString start;
		int cursor;
		QString pasted;
		QString result;
		int resultCursor;
	};
	// The excess is removed just before the cursor, after the insertion. "abcde" with "XY" at 2
	// becomes "abXYcde" with the cursor at 4; two over the limit, so "XY" goes and the cursor is
	// back at 2. "XYZabc" is one over and loses the "Z".
	for (const auto &c : {
			Case{ "abc", 3, "defgh", "abcde", 5 },
			Case{ "abcde", 2, "XY", "abcde", 2 },
			Case{ "abc", 0, "XYZ", "XYabc", 2 } }) {
		auto f = Fixture();
		f.edit.setMaxLength(5);
		f.set(c.start, c.cursor);
		f.paste(c.pasted);
		EXPECT_EQ(f.text(), c.result) << c.pasted.toStdString();
		EXPECT_EQ(f.cursor(), c.resultCursor) << c.pasted.toStdString();
		// One entry only: the text that was too long for a moment is not reported.
		EXPECT_EQ(f.log, (std::vector<std::string>{
			"text:" + c.result.toStdString() }));
	}
}

TEST(TextEditTest, LimitAppliesFromTheNextChangeAndNeverSplitsPairs) {
	auto f = Fixture();
	f.set("abcdef", 6);
	// A lower limit leaves the present text alone. The paste then makes "abcdefg", and the four
	// units over the limit go from before the cursor, leaving "abc".
	f.edit.setMaxLength(3);
	EXPECT_EQ(f.text(), "abcdef");
	f.paste("g");
	EXPECT_EQ(f.text(), "abc");

	auto g = Fixture();
	const auto pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // Two units.
	g.edit.setMaxLength(2);
	g.set("a", 1);
	// "a" and the pair make three units, one too many; removing one would leave half a pair, so
	// both units go.
	g.paste(pair);
	EXPECT_EQ(g.text(), "a");

	// An owner's text is cut after the limit when the cursor is at 0.
	g.edit.setMaxLength(3);
	// setPlainText leaves the cursor at 0 with nothing before it to remove, so the end is cut.
	// Three units would keep half of the pair, hence "ab".
	g.edit.setPlainText("ab" + pair);
	EXPECT_EQ(g.text(), "ab");
	g.edit.setPlainText("abcdef");
	EXPECT_EQ(g.text(), "abc");
	EXPECT_EQ(g.cursor(), 0);

	auto unlimited = Fixture();
	unlimited.paste(QString(100, 'x'));
	EXPECT_EQ(unlimited.text().size(), 100);
}

TEST(TextEditTest, HexOnlyFiltersPerCharacter) {
	auto f = Fixture();
	f.edit.hexOnly = true;
	// Accepted letters are stored in upper case.
	f.key(Qt::Key_A, "a");
	EXPECT_EQ(f.text(), "A");
	f.log.clear();
	EXPECT_FALSE(f.key(Qt::Key_G, "g"));
	EXPECT_EQ(f.text(), "A");
	EXPECT_EQ(f.cursor(), 1);
	EXPECT_EQ(f.log, (std::vector<std::string>{ "invalid" }));

	f.log.clear();
	// Only the "x" is dropped and the rest goes in, with one refusal logged before the change.
	f.paste("0x1F");
	EXPECT_EQ(f.text(), "A01F");
	EXPECT_EQ(f.log, (std::vector<std::string>{ "invalid", "text:A01F" }));

	f.log.clear();
	f.key(Qt::Key_unknown, "bzc");
	EXPECT_EQ(f.text(), "A01FBC");
	EXPECT_EQ(f.log, (std::vector<std::string>{ "invalid", "text:A01FBC" }));

	f.log.clear();
	f.commit("e!");
	EXPECT_EQ(f.text(), "A01FBCE");
	EXPECT_EQ(f.log, (std::vector<std::string>{ "invalid", "text:A01FBCE" }));
}

TEST(TextEditTest, AsciiOnlyFiltersPerCharacter) {
	auto f = Fixture();
	f.edit.asciiOnly = true;
	// The literal is split because a hex escape takes in every hex digit that follows, and "c" is
	// one.
	f.paste(QString::fromUtf8("ab\xE4\xB8\xAD" "c"));
	EXPECT_EQ(f.text(), "abc");
	f.key(Qt::Key_unknown, QString::fromUtf8("\xE4\xB8\xAD" "d"));
	EXPECT_EQ(f.text(), "abcd");

	f.log.clear();
	f.paste(QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"));
	f.commit(QString::fromUtf8("\xE4\xB8\xAD"));
	EXPECT_EQ(f.text(), "abcd");
	// Two refusals, one for each input: the paste held two characters but counts once.
	EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "invalid"), 2);
}

TEST(TextEditTest, NoCompositionOverASelectionInFilterModes) {
	auto f = Fixture();
	f.edit.hexOnly = true;
	f.set("ABC", 0);
	auto c = f.edit.textCursor();
	c.setPosition(3, QTextCursor::KeepAnchor);
	f.edit.setTextCursor(c);
	// "d" is a valid hex digit, so it is the selection that gets this composition refused.
	// Starting it would have replaced "ABC" before anything was committed.
	auto preedit = QInputMethodEvent("d", {});
	QCoreApplication::sendEvent(&f.edit, &preedit);
	EXPECT_EQ(f.text(), "ABC");
	EXPECT_TRUE(f.log.empty());
	EXPECT_FALSE(f.edit.textCursor().hasSelection());

	// The refused composition dropped the selection, so a commit appends.
	f.commit("d");
	EXPECT_EQ(f.text(), "ABCD");
	EXPECT_EQ(f.cursor(), 4);
}

TEST(TextEditTest, LineKeysRefusedOnlyInFilterModes) {
	for (const auto key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab }) {
		auto f = Fixture();
		f.edit.asciiOnly = true;
		f.set("ab", 1);
		// Accepted although refused, unlike the "g" in the hex test, which is ignored.
		EXPECT_TRUE(f.key(key, key == Qt::Key_Tab ? "\t" : "\r"));
		EXPECT_EQ(f.text(), "ab");
		EXPECT_EQ(f.log, (std::vector<std::string>{ "invalid" }));

		// The same key now inserts one character at the cursor, so the size is 3 and the cursor 2.
		f.edit.asciiOnly = false;
		f.key(key, key == Qt::Key_Tab ? "\t" : "\r");
		EXPECT_EQ(f.text().size(), 3);
		EXPECT_EQ(f.cursor(), 2);
	}
	auto f = Fixture();
	f.edit.hexOnly = true;
	f.set("ABC", 3);
	// Editing keys pass the filter: Backspace leaves "AB", Home moves without a log entry and
	// Delete leaves "B".
	f.key(Qt::Key_Backspace, QString());
	f.key(Qt::Key_Home, QString());
	f.key(Qt::Key_Delete, QString());
	EXPECT_EQ(f.text(), "B");
	EXPECT_EQ(f.log, (std::vector<std::string>{ "text:AB", "text:B" }));
}

TEST(TextEditTest, OnlyPlainTextIsInserted) {
	auto f = Fixture();
	auto html = QMimeData();
	html.setHtml("<b>bold</b>");
	EXPECT_FALSE(f.edit.canInsertFromMimeData(&html));
	auto image = QMimeData();
	image.setImageData(QImage(2, 2, QImage::Format_ARGB32));
	EXPECT_FALSE(f.edit.canInsertFromMimeData(&image));
	// Inserted directly, past the check above; it must add nothing, or the final text would not be
	// exactly "plain".
	f.edit.insertFromMimeData(&image);
	auto rich = QMimeData();
	rich.setHtml("<b>rich</b>");
	rich.setText("plain");
	f.edit.insertFromMimeData(&rich);
	EXPECT_EQ(f.text(), "plain");
}

TEST(TextEditTest, FocusOutIsSilentWhileQuitting) {
	auto f = Fixture();
	auto events = std::vector<std::string>();
	f.edit.focusedIn.events() | rpl::start_with_next([&](auto&&) {
		events.push_back("in");
	}, f.edit.lifetime());
	f.edit.focusedOut.events() | rpl::start_with_next([&](auto&&) {
		events.push_back("out");
	}, f.edit.lifetime());
	auto in = QFocusEvent(QEvent::FocusIn);
	auto out = QFocusEvent(QEvent::FocusOut);
	QCoreApplication::sendEvent(&f.edit, &in);
	QCoreApplication::sendEvent(&f.edit, &out);
	auto quitting = true;
	// The check refers to a local variable, so it is removed again before the test returns.
	Ui::SetQuittingCheck([&] { return quitting; });
	// Same event as before, but now it must not be reported: the list keeps a single "out".
	QCoreApplication::sendEvent(&f.edit, &out);
	Ui::SetQuittingCheck(nullptr);
	EXPECT_EQ(events, (std::vector<std::string>{ "in", "out" }));
}

} // namespace
