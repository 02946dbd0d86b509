#pragma once

#include "Graphics/widgets/graphics_scene.h"
#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

#include <map>
#include <tuple>
#include <vector>

class QGraphicsItem;
class QScrollArea;

namespace style {
struct ToolBarButton;
} // namespace style

namespace Ui {
class IconButton;
} // namespace Ui

namespace Graphics::Item {
class Base;
} // namespace Graphics::Item

namespace ToolBar {

class Button;
class DeviceState;

// Which of the tool bar's optional buttons an editor shows.
struct Config {
	bool save = true;
	bool align = true;
	bool rotate = true;
	bool mirror = true;
	bool lock = true;
};

// A tool bar button before it exists.
struct ButtonInfo {
	QString text;
	const style::ToolBarButton *st = nullptr;
};

// New, Open and Save.
class LeftBar : public Ui::RpWidget {
public:
	explicit LeftBar(QWidget *parent);

	[[nodiscard]] rpl::producer<Index> clicks() const {
		return _clicks.events();
	}

	void relayoutButtons();
	void resetPos();
	void setShowSave(bool shown);
	void enableSave(bool enabled);
	// Where the tool bar lacks room: the gap around the buttons and
	// narrower buttons. A negative margin is the style's.
	void setSqueeze(int margin, bool compact);
	// The width the bar takes with that gap and those buttons.
	[[nodiscard]] int widthFor(int margin, bool compact) const;

	[[nodiscard]] Button *button(Index index) const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	rpl::event_stream<Index> _clicks;
	std::vector<object_ptr<Button>> _buttons;
	int _margin = -1;

};

// The container of the middle buttons' scroll area.
class MiddleBar : public Ui::RpWidget {
public:
	using RpWidget::RpWidget;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

};

// Undo, Redo, Align, Rotate, Mirror and Lock or Unlock, in step with the
// selection the owner reports.
class MiddleBarItems : public Ui::RpWidget {
public:
	explicit MiddleBarItems(QWidget *parent);

	[[nodiscard]] rpl::producer<Index> clicks() const {
		return _clicks.events();
	}

	void setDisabled(const Index &index, bool disabled);
	// Shown only where the configuration allows it; lays the items out.
	void setVisibled(const Index &index, bool shown);
	void applyConfig(const Config &config);
	void initStatus(int unused);
	void updateStatus(QList<QGraphicsItem*> items);
	void updateLockStatus();
	[[nodiscard]] bool containsLock() const;
	[[nodiscard]] bool allIsLocked() const;
	void relayoutVisibleButtons();
	// Where the tool bar lacks room: the gap after each button and
	// narrower buttons. A negative padding is the style's.
	void setSqueeze(int padding, bool compact);
	// The width the items take with that gap and those buttons, the
	// wider of Lock and Unlock counted, so that a switch between them
	// never needs more room.
	[[nodiscard]] int widthFor(int padding, bool compact) const;
	// The button's position in the items; mode 1 maps it to the main
	// window. (0, 0) without such a button.
	[[nodiscard]] QPoint getPoint(int mode, Index index) const;

	[[nodiscard]] Button *button(Index index) const;
	[[nodiscard]] int count() const {
		return _count;
	}

protected:
	void paintEvent(QPaintEvent *e) override;
	void mouseMoveEvent(QMouseEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	QList<QGraphicsItem*> _items;
	// The stored elements under guards, for the lock checks: an element
	// deleted since the report no longer counts.
	std::vector<QPointer<Graphics::Item::Base>> _elements;
	int _count = 0;
	std::map<Index, ButtonInfo> _infos;
	rpl::event_stream<Index> _clicks;
	std::map<Index, object_ptr<Button>> _buttons;
	Config _config;
	int _padding = -1;

};

// The connection indicator and the Print button.
class RightBar : public Ui::RpWidget {
public:
	explicit RightBar(QWidget *parent);
	~RightBar();

	[[nodiscard]] Ui::IconButton *printButton() const;
	[[nodiscard]] DeviceState *deviceState() const;
	void showDeviceView();

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<DeviceState> _state;
	object_ptr<Ui::IconButton> _print;

};

// The strip across the top of an editor: file commands, edit commands,
// printer indicator and Print. Turns presses into commands; never changes
// a document itself.
class ToolBar : public Ui::RpWidget {
public:
	explicit ToolBar(QWidget *parent);
	~ToolBar();

	// New, Open, Save, Undo, Redo, Rotate, Mirror, Lock and Unlock.
	[[nodiscard]] rpl::producer<Index, rpl::no_error> clicked() const;
	// The choices of alignment popups opened here: (command, group).
	[[nodiscard]] auto alignClicks() const
	-> rpl::producer<std::tuple<Index, int>, rpl::no_error>;

	void applyConfig(const Config &config);
	[[nodiscard]] const Config &config() const {
		return _config;
	}
	void enableSave(bool enabled);
	// Bit 0 enables Undo, bit 1 Redo.
	void updateUndoOrRedo(int flags);
	void setDisabled(const Index &index, bool disabled);
	void setMirrorBtnVisable(bool visible);
	void onSelectedItemsChanged(QList<QGraphicsItem*> items, bool containsRfid);
	// Opens the alignment popup, or the locked-elements toast.
	void alignView();

	[[nodiscard]] QWidget *middleBar() const;
	[[nodiscard]] RightBar *rightBar() const;
	[[nodiscard]] LeftBar *leftBar() const;
	[[nodiscard]] MiddleBarItems *middleItems() const;
	[[nodiscard]] QScrollArea *scrollArea() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void layoutBars();
	// Narrows the gaps, then the buttons, when the bar is too narrow for
	// the left and middle buttons at their usual sizes.
	void squeezeBars();
	void middleCommand(Index index);

	rpl::event_stream<Index, rpl::no_error> _clicked;
	rpl::event_stream<std::tuple<Index, int>, rpl::no_error> _alignClicks;
	object_ptr<LeftBar> _leftBar;
	object_ptr<MiddleBar> _middleBar;
	object_ptr<RightBar> _rightBar;
	object_ptr<QScrollArea> _scroll;
	object_ptr<MiddleBarItems> _items;
	Config _config;

};

} // namespace ToolBar
