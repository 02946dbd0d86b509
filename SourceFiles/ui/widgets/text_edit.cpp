/*
 * Edits plain text while filtering what is typed, pasted or composed and keeping it within a
 * maximum length. Each input handler first takes a snapshot, then filters the new text, notes how
 * many characters go in and hands the rest to QTextEdit. The resulting textChanged signal leads to
 * handleTextChanged(), which trims the excess, places the cursor from the snapshot and the count,
 * and only then informs listeners. Input that is refused whole never changes the text, so that
 * path restores the cursor and reports by itself.
 */
#include "ui/widgets/text_edit.h"

#include "ui/quitting_check.h"
#include "ui/style/style_basic.h"

#include <QtCore/QMimeData>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QTextCursor>

#include <algorithm>

namespace Ui {
namespace {

[[nodiscard]] bool IsHexDigit(QChar ch) {
	const auto c = ch.unicode();
	return (c >= '0' && c <= '9')
		|| (c >= 'A' && c <= 'F')
		|| (c >= 'a' && c <= 'f');
}

[[nodiscard]] bool IsPrintableAscii(QChar ch) {
	return ch.unicode() >= 0x20 && ch.unicode() <= 0x7E;
}

[[nodiscard]] bool IsLineKey(int key) {
	return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
}

// Keys that edit or move rather than type a character, and all plain Ctrl combinations, skip the
// character filter. A paste is still filtered, since QTextEdit brings it to insertFromMimeData().
[[nodiscard]] bool IsPassThrough(QKeyEvent *e) {
	switch (e->key()) {
	case Qt::Key_Tab:
	case Qt::Key_Backspace:
	case Qt::Key_Return:
	case Qt::Key_Enter:
	case Qt::Key_Delete:
	case Qt::Key_Home:
	case Qt::Key_End:
	case Qt::Key_Left:
	case Qt::Key_Right:
		return true;
	}
	return e->matches(QKeySequence::Cut)
		|| e->matches(QKeySequence::Copy)
		|| e->matches(QKeySequence::Paste)
		|| (e->modifiers() == Qt::ControlModifier);
}

} // namespace

TextEdit::TextEdit(QWidget *parent)
: RpWidgetBase(parent) {
	setAcceptRichText(false);
	setFont(st::normalFont->font);
	connect(this, &QTextEdit::textChanged, [this] { handleTextChanged(); });
}

// A negative value means no limit. Text already present is not cut here, only at the next change.
void TextEdit::setMaxLength(int maxLength) {
	_maxLength = maxLength;
}

void TextEdit::notifyInvalidInputIfNeeded() {
	if (_refused) {
		// Cleared before firing, so a listener that gets back here does not cause a second report.
		_refused = false;
		invalidInput.fire({});
	}
}

QString TextEdit::filter(const QString &text) {
	if (!filtered()) {
		return text;
	}
	auto result = QString();
	result.reserve(text.size());
	for (const auto ch : text) {
		// hexOnly takes precedence when both filters are on. In hex mode "1g2a" becomes "12A" and
		// the dropped "g" sets _refused.
		if (hexOnly ? IsHexDigit(ch) : IsPrintableAscii(ch)) {
			result.append(hexOnly ? ch.toUpper() : ch);
		} else {
			_refused = true;
		}
	}
	return result;
}

// Must run before the edit reaches QTextEdit: afterwards the old cursor, selection and length are
// gone. It also resets the count, so a key that inserts nothing leaves it at 0.
void TextEdit::takeSnapshot() {
	const auto cursor = textCursor();
	_insertedCount = 0;
	_snapshot.position = cursor.position();
	_snapshot.text = toPlainText();
	_snapshot.hasSelection = cursor.hasSelection();
	_snapshot.selectionStart = _snapshot.hasSelection
		? cursor.selectionStart()
		: -1;
	_snapshot.selectionEnd = _snapshot.hasSelection
		? cursor.selectionEnd()
		: -1;
}

void TextEdit::placeCursor(int position) {
	auto cursor = textCursor();
	// Clamped because the wanted position may come from a snapshot or a count that no longer fits
	// the text. Setting it also drops a selection.
	cursor.setPosition(std::clamp(position, 0, int(toPlainText().size())));
	setTextCursor(cursor);
}

void TextEdit::goBack() {
	if (_snapshot.position >= 0) {
		placeCursor(_snapshot.position);
	}
}

// Ends an input of which nothing is left. The cursor is restored before the listeners are told.
void TextEdit::refuse() {
	_insertedCount = 0;
	goBack();
	notifyInvalidInputIfNeeded();
}

void TextEdit::keyPressEvent(QKeyEvent *e) {
	takeSnapshot();
	if (IsPassThrough(e)) {
		if (IsLineKey(e->key())) {
			if (filtered()) {
				// Line breaks and tabs lie outside both filters. The event is accepted, so that a
				// parent does not act on the refused Enter or Tab.
				_refused = true;
				refuse();
				e->accept();
				return;
			}
			// Enter and Tab add one character even if the event carries no text.
			_insertedCount = std::max(int(e->text().size()), 1);
		}
		QTextEdit::keyPressEvent(e);
		return;
	} else if (e->text().isEmpty()) {
		QTextEdit::keyPressEvent(e);
		return;
	}
	const auto text = filter(e->text());
	if (text.isEmpty()) {
		// Nothing passed the filter. Unlike a refused Enter, the event is ignored and may go on to
		// the parent.
		refuse();
		e->ignore();
		return;
	}
	_insertedCount = text.size();
	if (text == e->text()) {
		QTextEdit::keyPressEvent(e);
		return;
	}
	// QTextEdit inserts the text of the event, so a changed character, such as "a" turned into
	// "A", needs an event of its own. Its accepted flag is copied back, because Qt looks at the
	// original.
	auto replaced = QKeyEvent(
		e->type(),
		e->key(),
		e->modifiers(),
		text,
		false,
		1);
	QTextEdit::keyPressEvent(&replaced);
	e->setAccepted(replaced.isAccepted());
}

bool TextEdit::canInsertFromMimeData(const QMimeData *source) const {
	return source && source->hasText();
}

void TextEdit::insertFromMimeData(const QMimeData *source) {
	if (!canInsertFromMimeData(source)) {
		return;
	}
	takeSnapshot();
	const auto text = filter(source->text());
	if (text.isEmpty()) {
		// Without a filter an empty paste simply does nothing.
		if (filtered()) {
			refuse();
		}
		return;
	}
	_insertedCount = text.size();
	// textChanged fires inside this call, so _insertedCount has to be set before it.
	textCursor().insertText(text);
}

void TextEdit::inputMethodEvent(QInputMethodEvent *e) {
	takeSnapshot();
	const auto commit = e->commitString();
	if (commit.isEmpty()) {
		// QTextEdit removes the selected text as soon as a composition starts, before it is known
		// whether the result passes the filter. This first event is swallowed instead; goBack()
		// drops the selection, so the next one takes the normal way.
		if (filtered()
			&& _snapshot.hasSelection
			&& !e->preeditString().isEmpty()) {
			goBack();
			e->accept();
			updateMicroFocus();
			return;
		}
		QTextEdit::inputMethodEvent(e);
		return;
	}
	const auto text = filter(commit);
	if (!text.isEmpty()) {
		_insertedCount = text.size();
		auto replaced = QInputMethodEvent();
		replaced.setCommitString(text);
		QTextEdit::inputMethodEvent(&replaced);
	} else {
		// An empty event ends the composition and clears its preview without committing anything.
		auto empty = QInputMethodEvent();
		QTextEdit::inputMethodEvent(&empty);
		refuse();
		e->accept();
	}
	if (filtered()) {
		// Lets the input method read the cursor place again, since the text that went in may
		// differ from what it committed.
		updateMicroFocus();
	}
}

void TextEdit::focusInEvent(QFocusEvent *e) {
	QTextEdit::focusInEvent(e);
	focusedIn.fire({});
}

void TextEdit::focusOutEvent(QFocusEvent *e) {
	QTextEdit::focusOutEvent(e);
	if (!IsQuitting()) {
		focusedOut.fire({});
	}
}

void TextEdit::handleTextChanged() {
	// setPlainText() below emits textChanged again; the guard keeps that from starting a second
	// round.
	if (_handlingChange) {
		return;
	}
	_handlingChange = true;
	auto text = toPlainText();
	const auto length = int(text.size());
	const auto oldLength = int(_snapshot.text.size());
	const auto inserted = std::max(_insertedCount, 0);
	auto position = textCursor().position();
	if (_maxLength >= 0 && length > _maxLength) {
		// Cut the excess that ends at the cursor; from the start a cut
		// would begin before the text, so the tail goes instead.
		auto start = position - (length - _maxLength);
		if (start < 0) {
			start = std::max(start + length, 0);
		}
		auto end = std::min(start + (length - _maxLength), length);
		// Never leave half of a surrogate pair on either side.
		const auto splits = [&](int at) {
			return at > 0
				&& at < length
				&& text.at(at).isLowSurrogate()
				&& text.at(at - 1).isHighSurrogate();
		};
		// Widening by one on either side takes the whole pair, so the result can end up shorter
		// than the limit.
		if (splits(start)) {
			--start;
		}
		if (splits(end)) {
			++end;
		}
		const auto removed = end - start;
		text.remove(start, removed);
		// Resets the cursor and the undo history, which is why the position was read earlier and
		// is set again below.
		setPlainText(text);
		if (position - removed >= 0) {
			position -= removed;
		}
		text = toPlainText();
	} else if (_snapshot.hasSelection
		&& _snapshot.selectionStart >= 0
		&& _snapshot.selectionEnd >= 0) {
		// The new text replaced the selection: with 2..5 selected and "XY" pasted the cursor goes
		// to 4, and after a plain deletion to 2.
		position = _snapshot.selectionStart + inserted;
	} else if (length > oldLength) {
		position = _snapshot.position + inserted;
	}
	placeCursor(position);
	// Released before the streams fire, so a change made by a listener is handled in full.
	// Refusals are reported before the new text.
	_handlingChange = false;
	notifyInvalidInputIfNeeded();
	textChanges.fire_copy(text);
}

} // namespace Ui
