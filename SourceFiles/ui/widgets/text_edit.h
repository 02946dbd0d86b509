/*
 * Declares the filtered text editor and the state that links an input event to the text change it
 * causes. Handlers fill the snapshot and the inserted count, and the change handler reads them to
 * place the cursor. The filter flags and the streams are public, so owners set and subscribe to
 * them directly. Turning a filter on affects later input only and does not touch the present text.
 */
#pragma once

#include "ui/rp_widget.h"

#include <QtWidgets/QTextEdit>

#include <functional>

namespace Ui {

// A plain-text editor with a maximum length, optional printable-ASCII or
// hexadecimal filters and streams for focus, changes and refused input.
class TextEdit : public RpWidgetBase<QTextEdit, RpWidgetDefaultTraits> {
public:
	explicit TextEdit(QWidget *parent);

	[[nodiscard]] int maxLength() const {
		return _maxLength;
	}
	void setMaxLength(int maxLength);

	void notifyInvalidInputIfNeeded();

	rpl::event_stream<> focusedIn;
	rpl::event_stream<> focusedOut;
	// Carries the text after trimming, with the cursor already placed.
	rpl::event_stream<QString> textChanges;
	rpl::event_stream<> invalidInput;
	bool hexOnly = false;
	bool asciiOnly = false;

protected:
	void keyPressEvent(QKeyEvent *e) override;
	bool canInsertFromMimeData(const QMimeData *source) const override;
	void insertFromMimeData(const QMimeData *source) override;
	void inputMethodEvent(QInputMethodEvent *e) override;
	void focusInEvent(QFocusEvent *e) override;
	void focusOutEvent(QFocusEvent *e) override;

private:
	// State just before an input event. The position is -1 until the first one, and goBack() then
	// does nothing.
	struct Snapshot {
		int position = -1;
		QString text;
		int selectionStart = -1;
		int selectionEnd = -1;
		bool hasSelection = false;
	};

	[[nodiscard]] bool filtered() const {
		return hexOnly || asciiOnly;
	}
	[[nodiscard]] QString filter(const QString &text);
	void takeSnapshot();
	void goBack();
	void refuse();
	void placeCursor(int position);
	void handleTextChanged();

	int _maxLength = -1;
	Snapshot _snapshot;
	bool _handlingChange = false;
	int _insertedCount = 0;
	// Set when characters are dropped, and cleared when invalidInput reports them, once for the
	// whole input.
	bool _refused = false;

};

} // namespace Ui
