#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtWidgets/private/qwidgettextcontrol_p.h>

namespace Graphics::Item {

class Text;

// The in-place editor of a text element over Qt's text control: the
// edit phases, the placeholder, plain-text pastes and the press rules.
class TextControl final : public QWidgetTextControl {
public:
	explicit TextControl(Text *text);
	~TextControl();

	// Nothing when the text equals the last recorded one; otherwise records
	// it and, with `apply`, replaces the document's text.
	void setPlainText(const QString &text, bool apply);
	[[nodiscard]] const QString &lastText() const;

	[[nodiscard]] bool isEditing() const;
	void setEditing(bool editing);
	[[nodiscard]] bool isEdited() const;
	void setEdited(bool edited);
	[[nodiscard]] bool isFixedWidth() const;
	void setFixedWidth(bool fixed);

	// Opens an edit phase, in place or from the property panel.
	void startEdit(bool inPlace);
	// Closes the edit phase, if one is open.
	void finishEdit();
	[[nodiscard]] rpl::producer<bool> editStatusChanged() const;

	// Spreads the document's default font over the whole document and over
	// the format typed text takes.
	void syncDocumentCharFormatToDocumentFont();
	void syncCurrentCharFormatToDocumentFont();

	using QWidgetTextControl::processEvent;
	void processEvent(
		QEvent *e,
		const QTransform &transform,
		QWidget *contextWidget = nullptr) override;

protected:
	void insertFromMimeData(const QMimeData *source) override;

private:
	[[nodiscard]] QTextCharFormat documentFontFormat() const;
	void openPhase();

	bool _editing = false;
	bool _edited = false;
	bool _fixedWidth = false;
	Text *_text = nullptr;
	QString _lastText;
	// The document was given the last text; else it holds none of it.
	bool _documentHoldsText = true;
	bool _editOpen = false;
	rpl::event_stream<bool> _editStatus;

};

} // namespace Graphics::Item
