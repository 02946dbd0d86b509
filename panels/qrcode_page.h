/*
 * Declares the panel for two-dimensional codes in three layers: QrCodeTextPage holds the controls
 * and reports input through event streams, QrCode::Inner connects these to the bound elements, and
 * QrCode is the page that the rest of the panel talks to. The setters with a silent flag serve the
 * way from element to control, the streams the way back. Code inside RightBar has to write the
 * element type with its namespace, since the page class has the same name.
 */
#pragma once

#include "panels/code_content_edit.h"
#include "panels/scrolled_page.h"
#include "util/code_types.h"

#include <QtWidgets/QTabBar>

class QStackedWidget;

namespace Graphics::Item {
class QrCode;
} // namespace Graphics::Item

namespace Ui {
class ComboBox;
class Label;
class TextEdit;
} // namespace Ui

namespace RightBar {

class QrCode;

// Shared by the edit box's maximum length, the counter and the content check, so the three cannot
// drift apart. It counts UTF-16 units.
inline constexpr auto kQrContentLimit = 500;

// The message of the content check of a two-dimensional code; empty for
// a valid text.
[[nodiscard]] QString CheckQrContent(
	const QString &text,
	Graphics::Item::QrcodeFormat format);
// Printable ASCII letters, digits, punctuation, symbols and spaces only.
[[nodiscard]] bool IsDataMatrixText(const QString &text);

// A tab bar whose tabs share its width equally.
class EqualWidthTabBar : public QTabBar {
public:
	using QTabBar::QTabBar;

	// Depends on the current width of the bar and on the number of tabs.
	[[nodiscard]] QSize tabSizeHint(int index) const override;

protected:
	void paintEvent(QPaintEvent *e) override;

};

// The controls of the two-dimensional code page.
class QrCodeTextPage : public Ui::RpWidget {
public:
	QrCodeTextPage(QWidget *parent, QrCode *page);
	~QrCodeTextPage();

	[[nodiscard]] QString text() const;
	void setText(const QString &text, bool silent);
	void setFormat(int index, bool silent);
	void setErrLevel(int index, bool silent);
	void setIsMatchExcel(bool bound);
	// Returns true for a rejected text. The parameter is taken by value because an empty one may
	// be replaced by the text of the box.
	bool checkContent(QString text);

	// The index of the list entry, which equals the integer value of QrcodeFormat; it can be -1
	// when nothing is selected.
	[[nodiscard]] int format() const {
		return _format;
	}
	[[nodiscard]] int errLevel() const {
		return _errLevel;
	}
	[[nodiscard]] Ui::TextEdit *contentBox() const;
	[[nodiscard]] Ui::Label *counter() const;
	[[nodiscard]] Ui::Label *errorLabel() const;
	[[nodiscard]] Ui::ComboBox *formatList() const;
	[[nodiscard]] EqualWidthTabBar *levelBar() const;

	// The page fires these with true; listeners ignore the value and read the new state from the
	// getters.
	rpl::event_stream<bool> contentChanges;
	rpl::event_stream<bool> formatChanges;
	rpl::event_stream<bool> errLevelChanges;
	rpl::event_stream<> editStarted;
	rpl::event_stream<> editFinished;

protected:
	int resizeGetHeight(int newWidth) override;

private:
	void syncErrorSheet();

	object_ptr<Ui::Label> _contentTitle;
	object_ptr<Ui::TextEdit> _content;
	object_ptr<Ui::Label> _counter;
	object_ptr<Ui::Label> _error;
	object_ptr<Ui::Label> _formatTitle;
	object_ptr<Ui::ComboBox> _formatList;
	object_ptr<Ui::Label> _levelTitle;
	object_ptr<EqualWidthTabBar> _levelBar;
	int _format = 0;
	int _errLevel = 0;
	QrCode *_page = nullptr;
	QString _normalSheet;
	QString _errorSheet;
	// Which of the two sheets is applied at present. It changes together with the sheet in
	// syncErrorSheet.
	bool _errorShown = false;
	// True while the text comes from a spreadsheet and the content controls are hidden.
	bool _bound = false;

};

// The page of two-dimensional codes: kind, error level and content.
class QrCode : public EmbeddablePage {
public:
	explicit QrCode(QWidget *parent);
	~QrCode();

	[[nodiscard]] int type() const override;
	void checkEditText(const QString &text) override;

	void setCodeFormat(Graphics::Item::QrcodeFormat format);
	void updateContentLimit(const QString &text);

	class Inner;
	[[nodiscard]] Inner *inner() const;

};

// Links the controls to the selected elements and turns finished edits into change records.
class QrCode::Inner : public ElementPageInner<Graphics::Item::QrCode> {
public:
	explicit Inner(QWidget *parent);
	~Inner();

	void bind(QList<Graphics::Item::QrCode*> items) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;
	void setCodeFormat(Graphics::Item::QrcodeFormat format);
	void setIsMatchExcel(bool bound) override;
	[[nodiscard]] bool isMultiple() const;
	// The check of a text handed over by the spreadsheet page.
	void report(const QString &text);
	// Keeps the spreadsheet text for a later check after a format change; it does not touch the
	// edit box.
	void setEditText(const QString &text) {
		_editText = text;
	}

	[[nodiscard]] QrCodeTextPage *textPage() const;

protected:
	int resizeGetHeight(int newWidth) override;

private:
	[[nodiscard]] PropertyChange *change() const;
	void contentChanged();
	void snapshot();
	void commit();
	void formatChosen();
	void levelChosen();

	BoundItems<Graphics::Item::QrCode> _items;
	CodeContentEdit<Graphics::Item::QrCode> _edit;
	// The container and the page pointer have to stay declared before _textPage, since members are
	// initialised in this order and its constructor receives both.
	object_ptr<QStackedWidget> _container;
	QrCode *_page = nullptr;
	object_ptr<QrCodeTextPage> _textPage;
	QString _editText;
	// Holds the subscriptions of the current binding and is emptied at the next bind.
	rpl::lifetime _bindLifetime;

};

} // namespace RightBar
