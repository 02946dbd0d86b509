#pragma once

#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QWidget>

#include <functional>
#include <tuple>
#include <vector>

class QListView;
class QScrollArea;
class QVBoxLayout;

// The drop-down list of common industry template sizes: an all-sizes row
// and the sizes of the catalogue; it marks the chosen row and announces
// each new choice. Its owner places it under an anchor button; a press
// outside both closes it and unchecks the anchor through `uncheck`.
class CustomIndustryTemplateSize final : public QWidget {
public:
	// Width text, height text and the shown text.
	using Entry = std::tuple<QString, QString, QString>;

	class ItemWidget final : public QWidget {
	public:
		ItemWidget(Entry entry, QWidget *parent);

		void setSelected(bool selected);
		[[nodiscard]] bool selected() const {
			return _selected;
		}
		[[nodiscard]] const Entry &entry() const {
			return _entry;
		}
		[[nodiscard]] rpl::producer<Entry> pressEvent() const;

	protected:
		void mousePressEvent(QMouseEvent *e) override;
		void enterEvent(QEvent *e) override;
		void leaveEvent(QEvent *e) override;

	private:
		void applyBackground(bool highlighted);

		Entry _entry;
		bool _selected = false;
		Ui::PlainLabel *_text = nullptr;
		Ui::PlainLabel *_mark = nullptr;
		rpl::event_stream<Entry> _presses;

	};

	CustomIndustryTemplateSize(
		QWidget *parent,
		QWidget *anchor,
		std::function<void()> uncheck = nullptr);
	~CustomIndustryTemplateSize();

	void initData();
	void itemPressed(Entry entry, bool fire);
	[[nodiscard]] rpl::producer<Entry> selectChanged() const;
	void customMove(QPoint position);

	[[nodiscard]] const std::vector<Entry> &entries() const {
		return _entries;
	}
	[[nodiscard]] const Entry &current() const {
		return _current;
	}
	[[nodiscard]] std::vector<ItemWidget*> rows() const;
	[[nodiscard]] QWidget *content() const {
		return _content;
	}
	[[nodiscard]] QScrollArea *scroll() const {
		return _scroll;
	}
	[[nodiscard]] QString headerText() const;
	[[nodiscard]] QWidget *anchor() const {
		return _anchor.data();
	}
	// The owner's subscriptions: those of the current showing, and those
	// ended with the popup.
	[[nodiscard]] rpl::lifetime &ownerLifetime() {
		return _ownerLifetime;
	}
	[[nodiscard]] rpl::lifetime &lifetime() {
		return _lifetime;
	}

protected:
	bool eventFilter(QObject *watched, QEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;

private:
	Ui::PlainLabel *_header = nullptr;
	QScrollArea *_scroll = nullptr;
	QWidget *_content = nullptr;
	QVBoxLayout *_rows = nullptr;
	std::vector<Entry> _entries;
	Entry _current;
	rpl::event_stream<Entry> _selections;
	QPointer<QWidget> _anchor;
	std::function<void()> _uncheck;
	rpl::lifetime _rowsLifetime;
	rpl::lifetime _ownerLifetime;
	rpl::lifetime _lifetime;
	bool _filtering = false;

};

// The size popup of a checkable anchor button (the home page's size
// filter): hidden and the button unchecked when it is shown, else placed
// 4 below the button's bottom-left corner, shown and the button checked.
// One popup per anchor, in the anchor's window; it keeps its choice and
// reloads the sizes when the catalogue has new ones. A new choice hides
// it, unchecks the button and goes to `chosen` (width, height, text).
void ToggleIndustrySizePopup(
	QWidget *anchor,
	std::function<void(QString, QString, QString)> chosen);

// The drop-down of the label library's filters: a flat combo whose border
// follows the mouse, asking its owner for a clear button (1) and to take
// it away (0) while the mouse is over a choice other than the first; the
// wheel never changes the choice.
class CustomComboBoxWithClear final : public QComboBox {
public:
	explicit CustomComboBoxWithClear(QWidget *parent);
	~CustomComboBoxWithClear();

	void applyComboBoxStyle(const QString &borderColor, bool showArrow);
	void setVisableArrow(bool visible);
	[[nodiscard]] bool visableArrow() const {
		return _visableArrow;
	}
	[[nodiscard]] rpl::producer<int> getMouseEvent() const;

protected:
	void wheelEvent(QWheelEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;

private:
	bool _visableArrow = true;
	bool _hovered = false;
	rpl::event_stream<int> _mouse;
	QListView *_view = nullptr;

};
