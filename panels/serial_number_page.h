#pragma once

#include "Graphics/Item/Command/command_data.h"
#include "core/graphics_type.h"
#include "panels/page.h"
#include "panels/page_items.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <array>

class QStackedWidget;
class QIntValidator;
class QRegularExpressionValidator;

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Graphics::Item {
class Excel;
} // namespace Graphics::Item

namespace Ui {
class IconButton;
class LineEdit;
class NumberPicker;
class ScrollArea;
} // namespace Ui

namespace RightBar {

class RightBar;

// The element page a serial-number element kind is shown with: bar code
// 7, two-dimensional code 8, RFID 12, every other kind the text page 2.
[[nodiscard]] PageType SerialNumberPageOfKind(Core::GraphicsType kind);
// The kind a format button turns the elements into: 7 bar code, 8
// two-dimensional code, 12 RFID, anything else text.
[[nodiscard]] Core::GraphicsType SerialNumberKindOfPage(PageType type);

// The four format buttons of the serial-number page: text, bar code,
// two-dimensional code and RFID; exactly the button of the current type is
// checked.
class SearialNumberFormatView : public QWidget {
	Q_OBJECT

public:
	SearialNumberFormatView(PageType type, QWidget *parent);
	~SearialNumberFormatView();

	// Checks the button of the type (none for another type), silently.
	void setType(PageType type);
	[[nodiscard]] PageType type() const {
		return _type;
	}
	void setRfidVisible(bool visible);
	void setButtonsDisabled(bool disabled);
	// In the order text, bar code, two-dimensional code, RFID.
	[[nodiscard]] Ui::IconButton *button(int index) const;

Q_SIGNALS:
	void onValueChanged(::RightBar::PageType type);

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void chosen(PageType type);

	PageType _type = TextPage;
	std::array<object_ptr<Ui::IconButton>, 4> _buttons;

};

// The page of serial-number elements and of elements bound to a serial
// number (page type 9): start, increment, prefix, suffix and digit count,
// the format buttons, and the element's own page embedded below. Typing
// applies at once; leaving a field records one command.
class SerialNumber : public Page {
public:
	explicit SerialNumber(QWidget *parent);
	~SerialNumber();

	void bind(QList<QGraphicsItem*> items) override;
	[[nodiscard]] int type() const override;
	void onSelectChanged(bool selected) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;

	void setCurrentPage(Page *page);
	[[nodiscard]] Page *currentPage() const;

	class Inner;
	[[nodiscard]] Inner *inner() const;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::ScrollArea> _scroll;
	QPointer<Inner> _inner;
	QPointer<Page> _page;

};

class SerialNumber::Inner : public Ui::RpWidget {
public:
	Inner(QWidget *parent, SerialNumber *page, RightBar *bar);
	~Inner();

	void bind(QList<Graphics::Item::Excel*> elements);
	// Fills the controls without any of them reporting.
	void setValues(
		int start,
		int increment,
		const QString &prefix,
		const QString &suffix,
		int numberLength);
	void setCurrentPage(Page *page);
	void switchGraphicsType(Core::GraphicsType kind);
	[[nodiscard]] QList<QGraphicsItem*> graphicsItems() const;
	void onUndoCommand(int id, Graphics::Item::Command::Action action);
	void onSelectChanged(bool selected);

	[[nodiscard]] Ui::LineEdit *startField() const;
	[[nodiscard]] Ui::LineEdit *incrementField() const;
	[[nodiscard]] Ui::LineEdit *prefixField() const;
	[[nodiscard]] Ui::LineEdit *suffixField() const;
	[[nodiscard]] Ui::NumberPicker *picker() const;
	[[nodiscard]] SearialNumberFormatView *formatView() const;
	[[nodiscard]] QStackedWidget *pageStack() const;
	[[nodiscard]] Page *elementPage() const;
	[[nodiscard]] Core::GraphicsType kind() const {
		return _kind;
	}

protected:
	int resizeGetHeight(int newWidth) override;

private:
	[[nodiscard]] QList<Graphics::Item::Excel*> editable() const;
	void applyPrefixStyle();
	void applySuffixStyle();
	void startChanged(const QString &text);
	void incrementChanged(const QString &text);
	void prefixChanged(const QString &text);
	void suffixChanged(const QString &text);
	void numberLengthChanged(int previous, int value, bool byUser);
	void startCommit();
	void incrementCommit();
	void prefixCommit();
	void suffixCommit();
	void numberLengthCommit(int previous, int value);
	void formatChanged(PageType type);
	void push(const QList<Graphics::Item::Command::SerialNumber::ItemParm> &list);
	void fitElementPage();

	BoundItems<Graphics::Item::Excel> _elements;
	SerialNumber *_page = nullptr;
	QFont _labelFont;
	object_ptr<Ui::PlainLabel> _formatTitle;
	object_ptr<Ui::PlainLabel> _contentTitle;
	object_ptr<Ui::PlainLabel> _startTitle;
	object_ptr<Ui::PlainLabel> _incrementTitle;
	object_ptr<Ui::PlainLabel> _prefixTitle;
	object_ptr<Ui::PlainLabel> _suffixTitle;
	object_ptr<Ui::PlainLabel> _lengthTitle;
	object_ptr<Ui::LineEdit> _start;
	object_ptr<Ui::LineEdit> _increment;
	object_ptr<Ui::LineEdit> _prefix;
	object_ptr<Ui::LineEdit> _suffix;
	object_ptr<Ui::NumberPicker> _picker;
	object_ptr<SearialNumberFormatView> _format;
	object_ptr<QIntValidator> _startValidator;
	object_ptr<QIntValidator> _incrementValidator;
	object_ptr<QRegularExpressionValidator> _affixValidator;
	int _rememberedStart = 1;
	int _rememberedIncrement = 1;
	QString _rememberedPrefix;
	QString _rememberedSuffix;
	int _rememberedLength = 1;
	RightBar *_bar = nullptr;
	QPointer<Graphics::Scene> _scene;
	QPointer<Page> _elementPage;
	object_ptr<QStackedWidget> _stack;
	Core::GraphicsType _kind = Core::GraphicsType::Text;
	int _stackTop = 0;
	rpl::lifetime _bindLifetime;

};

} // namespace RightBar
