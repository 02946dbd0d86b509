#pragma once

#include "styles/style_widgets.h"
#include "ui/object_ptr.h"

#include <rpl/event_stream.h>
#include <rpl/producer.h>

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

class QHBoxLayout;
class QSpacerItem;

namespace Ui {

class IconButton;
class PushButton;

// The search field: a find icon at the left, a clear button and an
// optional "Search" button at the right, a placeholder painted only while
// the field has no focus, an optional maximum length, and the streams of
// search requests and text changes.
class SearchLineEdit : public QLineEdit {
public:
	// A maximum length of 0 or less means no limit.
	SearchLineEdit(
		QWidget *parent,
		style::SearchEdit st,
		int maxLength = 0,
		bool withSearchButton = false);
	~SearchLineEdit();

	void setPlaceholderText(const QString &text);
	void setFindIcoVisable(bool visible);

	[[nodiscard]] rpl::producer<QString> searchEvent() const {
		return _searches.events();
	}
	[[nodiscard]] rpl::producer<QString> txtChangedEvent() const {
		return _texts.events();
	}

	[[nodiscard]] IconButton *findButton() const;
	[[nodiscard]] IconButton *clearButton() const;
	[[nodiscard]] PushButton *searchButton() const;

	// The text cut to at most maxLength UTF-16 units, never inside a
	// surrogate pair.
	[[nodiscard]] static QString CutToLength(const QString &text, int maxLength);

protected:
	void focusInEvent(QFocusEvent *e) override;
	void focusOutEvent(QFocusEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	void prepare();
	void updateActionArea();
	void updateTextMargins();
	void search();
	void textChangedHandler(const QString &text);
	void clear();

	QString _styleSheet;
	QString _placeholder;
	QString _lastSearch;
	const style::SearchEdit _st;
	QFont _buttonFont;
	QPointer<QHBoxLayout> _layout;
	object_ptr<IconButton> _find;
	object_ptr<IconButton> _clear;
	object_ptr<QWidget> _separator;
	QPointer<PushButton> _searchButton;
	QSpacerItem *_spacerLeft = nullptr;
	QSpacerItem *_spacerRight = nullptr;
	rpl::event_stream<QString> _searches;
	rpl::event_stream<QString> _texts;
	int _maxLength = 0;
	bool _withSearchButton = false;
	bool _placeholderShown = true;

};

// A read-only text, elided to its width inside a rounded outline, with a
// mode-switch button at its right end.
class TextSwitchEditor : public QWidget {
public:
	explicit TextSwitchEditor(QWidget *parent);
	~TextSwitchEditor();

	void setText(const QString &text);
	void setFont(const QFont &font);
	[[nodiscard]] QString text() const {
		return _text;
	}
	[[nodiscard]] QString shownText() const;

	[[nodiscard]] rpl::producer<> modelSwitchClicked() const {
		return _switches.events();
	}
	[[nodiscard]] IconButton *switchButton() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void showElided();

	object_ptr<QLineEdit> _edit;
	object_ptr<IconButton> _switch;
	QString _text;
	rpl::event_stream<> _switches;

};

} // namespace Ui
