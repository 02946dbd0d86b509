#pragma once

#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "rpl/producer.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtWidgets/QWidget>

#include <tuple>
#include <vector>


namespace ToolBar {

class CustomPushButton;

// The alignment commands of the popup: 11 left, 12 horizontal centres,
// 13 right, 14 top, 15 vertical centres, 16 bottom, 17 distribute
// horizontally, 18 distribute vertically.
inline constexpr int kAlignFirstIndex = 11;

// Groups: alignment relative to the label or to the selected elements.
inline constexpr int kAlignLabelGroup = 1;
inline constexpr int kAlignObjectGroup = 2;

// The popup's design size for a count of selected elements and its shown
// group; it grows wider where a row text needs it.
[[nodiscard]] QSize AlignViewSize(int count, int group);

// One row of the align popup: an icon and a text.
class AlignItem final : public QWidget {
public:
	AlignItem(QWidget *parent, int group, int index, QString text, QString iconName);

	// (group, command index) at every press.
	[[nodiscard]] rpl::producer<std::tuple<int, int>> clickEvent() const;

	[[nodiscard]] int group() const;
	[[nodiscard]] int index() const;
	[[nodiscard]] Ui::PlainLabel *textLabel() const;

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	int _group = 0;
	int _index = 0;
	Ui::PlainLabel *_icon = nullptr;
	Ui::PlainLabel *_text = nullptr;
	rpl::event_stream<std::tuple<int, int>, rpl::no_error> _clicks;

};

// The align and distribute popup under the tool bar's Align button: the
// label alignments for one selected element; with more, the tabs "Label"
// and "Object" (the object group adds the two distribute commands from
// three elements on). It stays open after a choice and goes when the
// pointer leaves it, on Escape, or at a press on its own surface or
// outside it; a press outside only closes it.
class AlignView final : public QWidget {
public:
	// The delay of the check after the pointer left another widget.
	static constexpr auto kLeaveCheckMs = 200;

	AlignView(int count, QWidget *parent);
	~AlignView();

	// (command index, group) per row press; ends with the popup.
	[[nodiscard]] rpl::producer<std::tuple<int, int>> clicked() const;

	void intitWidget();
	void intitChlidWidget();

	[[nodiscard]] int group() const;
	[[nodiscard]] int count() const;
	// The width beyond the design sizes that the longest row text needs.
	[[nodiscard]] int extraWidth() const;
	[[nodiscard]] CustomPushButton *labelTab() const;
	[[nodiscard]] CustomPushButton *objectTab() const;
	[[nodiscard]] QWidget *labelContainer() const;
	[[nodiscard]] QWidget *objectContainer() const;
	[[nodiscard]] const std::vector<AlignItem*> &labelRows() const;
	[[nodiscard]] const std::vector<AlignItem*> &objectRows() const;

	// The widget the popup opened from: a press there keeps it open and
	// goes no further.
	void setAnchor(QWidget *anchor);

	// A popup for no selection is closed and never shows.
	void setVisible(bool visible) override;

protected:
	bool eventFilter(QObject *watched, QEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void showGroup(int group);
	void subscribe(AlignItem *row);

	int _group = 0;
	int _count = 0;
	CustomPushButton *_labelTab = nullptr;
	CustomPushButton *_objectTab = nullptr;
	QWidget *_labelContainer = nullptr;
	QWidget *_objectContainer = nullptr;
	std::vector<AlignItem*> _labelRows;
	std::vector<AlignItem*> _objectRows;
	rpl::lifetime _lifetime;
	rpl::event_stream<std::tuple<int, int>, rpl::no_error> _clicks;
	bool _filterInstalled = false;
	bool _pressedOutside = false;
	bool _pressedOnAnchor = false;
	QPointer<QWidget> _anchor;
	int _extraWidth = 0;

};

} // namespace ToolBar
