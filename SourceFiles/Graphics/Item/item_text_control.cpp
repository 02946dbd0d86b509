/*
 * Keeps the text, the edit state and the character formats of a text element while Qt's control
 * does the editing. Two flags describe an edit: one says that the user types in place, the other
 * that a phase was announced on the status stream, which also happens for edits from the property
 * panel. A double click or startEdit opens a phase, and finishEdit or the loss of focus closes it.
 * The last text is recorded apart from the document, so it is known even when the document was
 * never given it.
 */
#include "Graphics/Item/item_text_control.h"

#include "Graphics/Item/item_text.h"

#include <QtCore/QMimeData>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <algorithm>

namespace Graphics::Item {

TextControl::TextControl(Text *text)
: QWidgetTextControl(text)
, _text(text) {
	connect(this, &QWidgetTextControl::textChanged, this, [=, this] {
		// A document that was not given the text (a printed one) changes
		// with its formats only: the text stays.
		if (_documentHoldsText) {
			_lastText = document()->toPlainText();
		}
	});
}

TextControl::~TextControl() = default;

// Both members are set before the document changes, because the replacement emits textChanged and
// its handler reads them.
void TextControl::setPlainText(const QString &text, bool apply) {
	if (text == _lastText) {
		return;
	}
	_lastText = text;
	_documentHoldsText = apply;
	if (apply) {
		QWidgetTextControl::setPlainText(text);
	}
}

const QString &TextControl::lastText() const {
	return _lastText;
}

bool TextControl::isEditing() const {
	return _editing;
}

void TextControl::setEditing(bool editing) {
	_editing = editing;
}

bool TextControl::isEdited() const {
	return _edited;
}

void TextControl::setEdited(bool edited) {
	_edited = edited;
}

bool TextControl::isFixedWidth() const {
	return _fixedWidth;
}

void TextControl::setFixedWidth(bool fixed) {
	_fixedWidth = fixed;
	auto option = document()->defaultTextOption();
	const auto mode = fixed ? QTextOption::WrapAnywhere : QTextOption::NoWrap;
	// Compared first, since setting the option lays the whole document out again.
	if (option.wrapMode() != mode) {
		option.setWrapMode(mode);
		document()->setDefaultTextOption(option);
	}
}

void TextControl::openPhase() {
	_editOpen = true;
	_editStatus.fire(true);
}

// From the property panel the phase opens with in-place editing off, so processEvent keeps mouse
// presses away from the document.
void TextControl::startEdit(bool inPlace) {
	_editing = inPlace;
	openPhase();
}

// May be called repeatedly, for example by a loss of focus and then by setEditFinish: the end is
// announced only if something was open. The flags are cleared first, so listeners already see the
// edit as over.
void TextControl::finishEdit() {
	if (_editing || _editOpen) {
		_editing = false;
		_editOpen = false;
		_editStatus.fire(false);
	}
}

rpl::producer<bool> TextControl::editStatusChanged() const {
	return _editStatus.events();
}

QTextCharFormat TextControl::documentFontFormat() const {
	auto result = QTextCharFormat();
	applyFontToCharFormat(result, document()->defaultFont(), QString());
	return result;
}

// A separate cursor formats the document, so the user's selection can be put back. Its ends are
// clamped to the last valid position: five characters count as six with the closing separator,
// which makes it 5.
void TextControl::syncDocumentCharFormatToDocumentFont() {
	const auto format = documentFontFormat();
	auto cursor = textCursor();
	const auto last = std::max(document()->characterCount() - 1, 0);
	const auto anchor = std::clamp(cursor.anchor(), 0, last);
	const auto position = std::clamp(cursor.position(), 0, last);
	auto whole = QTextCursor(document());
	whole.beginEditBlock();
	whole.select(QTextCursor::Document);
	whole.setCharFormat(format);
	whole.endEditBlock();
	cursor.setPosition(anchor);
	cursor.setPosition(position, QTextCursor::KeepAnchor);
	setTextCursor(cursor);
	syncCurrentCharFormatToDocumentFont();
}

void TextControl::syncCurrentCharFormatToDocumentFont() {
	const auto format = documentFontFormat();
	const auto cursor = textCursor();
	if (!cursor.hasSelection()) {
		mergeCurrentCharFormat(format);
		return;
	}
	// Merging with a selection would reformat the selected text instead of the format for typing,
	// so the selection is dropped for the merge and then restored.
	auto collapsed = cursor;
	collapsed.clearSelection();
	setTextCursor(collapsed);
	mergeCurrentCharFormat(format);
	setTextCursor(cursor);
}

// Only plain text is taken; formatting is lost and content without text is ignored.
void TextControl::insertFromMimeData(const QMimeData *source) {
	if (source && source->hasText()) {
		insertPlainText(source->text());
	}
}

void TextControl::processEvent(
		QEvent *e,
		const QTransform &transform,
		QWidget *contextWidget) {
	switch (e->type()) {
	case QEvent::GraphicsSceneMousePress: {
		const auto mouse = static_cast<QGraphicsSceneMouseEvent*>(e);
		// Outside an in-place edit, with another button or on a part of the frame, a press must
		// not move the caret.
		if (mouse->button() != Qt::LeftButton
			|| !_editing
			|| _text->hitNodeTest(mouse->pos()) != 0) {
			return;
		}
	} break;
	case QEvent::GraphicsSceneMouseDoubleClick: {
		const auto mouse = static_cast<QGraphicsSceneMouseEvent*>(e);
		auto cursor = textCursor();
		// The first double click starts the edit and places the caret, a further one selects the
		// whole text.
		if (_editing) {
			cursor.select(QTextCursor::Document);
		} else {
			// A phase opened from the property panel was already announced, so it only turns into
			// an in-place edit.
			if (!_editOpen) {
				_editing = true;
				openPhase();
			} else {
				_editing = true;
			}
			// An unedited text is the placeholder and goes away as typing begins. The cursor is
			// fetched again because the document was replaced.
			if (!_edited) {
				setPlainText(QString(), true);
				cursor = textCursor();
			}
			const auto hit = hitTest(transform.map(mouse->pos()), Qt::FuzzyHit);
			if (hit >= 0) {
				cursor.setPosition(hit);
			} else {
				cursor.movePosition(QTextCursor::End);
			}
		}
		setTextCursor(cursor);
		syncCurrentCharFormatToDocumentFont();
		// The event ends here, since Qt's control would select the word under the mouse.
		e->accept();
	} return;
	case QEvent::FocusOut:
		finishEdit();
		break;
	default:
		break;
	}
	QWidgetTextControl::processEvent(e, transform, contextWidget);
}

} // namespace Graphics::Item
