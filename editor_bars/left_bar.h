#pragma once

#include "core/graphics_type.h"
#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <array>
#include <vector>


namespace Ui {
class ScrollArea;
} // namespace Ui

namespace LeftBar {

class Button;

// The horizontal spacing of the palette's columns and its width, for the
// design width w0, the skip s0, the columns' content width and the
// smallest spacing (8 px scaled).
struct PaletteMetrics {
	int spacing = 0;
	int width = 0;
};
[[nodiscard]] PaletteMetrics ComputePaletteMetrics(
	int w0,
	int s0,
	int contentWidth,
	int minSpacing);

// Where the spreadsheet import list of size `list` opens, in main-window
// coordinates: below the button's top-right corner `a` when it fits in
// `bounds`, else ending at its bottom-right corner `z`, else on the side
// with more room; clamped into the bounds.
[[nodiscard]] QPoint ImportListPosition(
	QPoint a,
	QPoint z,
	QRect bounds,
	QSize list);

// The palette's body: two groups of element buttons.
class Inner : public Ui::RpWidget {
public:
	explicit Inner(QWidget *parent);
	~Inner();

	[[nodiscard]] int getButtonsContentWidth() const;
	[[nodiscard]] int columnWidth(int column) const;
	void setSpacing(int spacing);
	[[nodiscard]] int contentHeight() const;
	// The bottom of the lower group, as last placed.
	[[nodiscard]] int groupsBottom() const;

	[[nodiscard]] rpl::producer<Button*> graphicsApplies() const {
		return _applies.events();
	}
	[[nodiscard]] rpl::producer<Core::GraphicsType> graphicsChoose() const {
		return _chosen.events();
	}

	[[nodiscard]] QWidget *commonLayer() const;
	[[nodiscard]] QWidget *batchLayer() const;
	[[nodiscard]] Button *button(Core::GraphicsType type) const;
	[[nodiscard]] const std::vector<Button*> &buttons() const {
		return _buttons;
	}
	[[nodiscard]] QWidget *importList() const;

	// Places the two groups and sizes them to their children.
	void placeGroups();

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void layoutButtons();
	void pressed(Button *button);
	void excelClicked();
	void identifyClicked();
	[[nodiscard]] QPoint importListPosition() const;

	object_ptr<Ui::RpWidget> _common;
	object_ptr<Ui::RpWidget> _batch;
	QPointer<Ui::PlainLabel> _commonTitle;
	QPointer<Ui::PlainLabel> _batchTitle;
	std::vector<Button*> _buttons;
	std::array<int, 3> _columns = { { 0, 0, 0 } };
	int _contentWidth = 0;
	int _spacing = 0;
	rpl::event_stream<Button*> _applies;
	rpl::event_stream<Core::GraphicsType> _chosen;
	QPointer<QWidget> _importList;

};

// The general editor's element palette: a scrollable body of twelve
// element buttons.
class LeftBar : public Ui::RpWidget {
public:
	explicit LeftBar(QWidget *parent);
	~LeftBar();

	// Clicked element buttons (the spreadsheet and identify ones aside).
	[[nodiscard]] rpl::producer<Button*> graphicsApplies() const;
	// 9999 (no element type) when the spreadsheet button is clicked.
	[[nodiscard]] rpl::producer<Core::GraphicsType> graphicsChoose() const;

	void enable(bool enabled);
	[[nodiscard]] QWidget *getCommonLayer() const;
	[[nodiscard]] Inner *inner() const;
	[[nodiscard]] int spacing() const {
		return _spacing;
	}

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::ScrollArea> _scroll;
	QPointer<Inner> _inner;
	int _spacing = 0;

};

} // namespace LeftBar
