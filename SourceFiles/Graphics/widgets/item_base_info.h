#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <array>
#include <tuple>

class QGraphicsItem;
class QHBoxLayout;

namespace Graphics {

class InfoCustomSpinBox;

namespace Item {
class Base;
} // namespace Item

// (field 1 x, 2 y, 3 width, 4 height; old; new) in scene units.
using BaseInfoChange = std::tuple<int, double, double>;

// The strip a canvas view may carry across its top.
class ViewTopBar : public Ui::RpWidget {
public:
	using RpWidget::RpWidget;

	virtual void onSelectedItemsChanged(const QList<QGraphicsItem*> &items);
	[[nodiscard]] virtual rpl::producer<BaseInfoChange> baseInfoChangedNotice();
	virtual bool applyDeltaMM(int axis, double delta);
	// Takes the width of the view; a bar whose height follows its width
	// has the new height when this returns, shown or not.
	virtual void fitToWidth(int width);

};

// The position and size bar: X, Y, width and height of the selection in
// the unit of length; edits are reported as change triples.
class ItemBaseInfo : public ViewTopBar {
public:
	enum Field {
		X = 0,
		Y = 1,
		Width = 2,
		Height = 3,
	};

	explicit ItemBaseInfo(QWidget *parent);
	~ItemBaseInfo();

	void onSelectedItemsChanged(const QList<QGraphicsItem*> &items) override;
	void sceneSelectedItems(QList<QGraphicsItem*> items);
	[[nodiscard]] rpl::producer<BaseInfoChange> baseInfoChangedNotice() override;
	bool applyDeltaMM(int axis, double delta) override;
	void fitToWidth(int width) override;

	void setXPosMM(double value);
	void setYPosMM(double value);
	void setValues(double x, double y, double width, double height);
	void setEnable(bool x, bool y, bool width, bool height);

	[[nodiscard]] double mmToPixels(double value) const;
	[[nodiscard]] double pixelsToMM(double dots) const;
	[[nodiscard]] static double MmToPixels(double value, bool millimetres);
	[[nodiscard]] static double PixelsToMM(double dots, bool millimetres);

	void setCustomStyle();

	[[nodiscard]] InfoCustomSpinBox *field(Field which) const;
	[[nodiscard]] double lastValue() const;
	[[nodiscard]] bool unitsAreMM() const;
	// The fields in two rows (X and Y above width and height) in a view
	// too narrow for one.
	[[nodiscard]] bool twoRows() const {
		return _twoRows;
	}

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void keyPressEvent(QKeyEvent *e) override;
	void keyReleaseEvent(QKeyEvent *e) override;

private:
	// One row in the style's strip; in a narrower bar one row as wide as
	// the bar, or two rows when one does not fit.
	void fitContent();
	void placeTwoRows();
	void report(int field, double old, double now);
	void positionChanged(Field which, double value, bool finished);
	void sizeChanged(Field which, double value);
	// The size fields' tip for a code at its smallest size or one that
	// outgrew its frame; none for anything else.
	void showCodeTips(Item::Base *element);

	double _lastValue = 0.;
	object_ptr<QWidget> _content;
	object_ptr<QHBoxLayout> _outerLayout;
	std::array<object_ptr<Ui::PlainLabel>, 4> _names;
	std::array<object_ptr<Ui::PlainLabel>, 4> _units;
	std::array<object_ptr<InfoCustomSpinBox>, 4> _fields;
	object_ptr<QHBoxLayout> _rowLayout;
	QString _normalStyle;
	QString _focusStyle;
	bool _unitsAreMM = true;
	bool _twoRows = false;
	int _fitWidth = -1;
	rpl::event_stream<BaseInfoChange> _changes;
	QPointer<Item::Base> _referenceItem;

};

} // namespace Graphics
