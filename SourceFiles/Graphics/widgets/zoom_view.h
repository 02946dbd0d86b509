#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

class QComboBox;

namespace Ui {
class IconButton;
} // namespace Ui

namespace Graphics {

// The zoom control of a canvas view: zoom out, a list of percentages,
// zoom in and actual size on a white plate.
class ZoomView : public Ui::RpWidget {
public:
	static constexpr auto kMinimum = 10;
	static constexpr auto kMaximum = 500;
	static constexpr auto kStep = 10;

	explicit ZoomView(QWidget *parent);
	~ZoomView();

	// Stores the value and shows its entry when the list has one; a change
	// of the shown entry fires the value stream, as does fire.
	void setValue(bool fire, int value);
	// One step from the entry shown.
	void zoom(bool out, int step);
	[[nodiscard]] int getValue() const;
	// The entry the list shows, "%1%".
	[[nodiscard]] QString shownText() const;

	[[nodiscard]] rpl::producer<int> valueChanges() const;

	[[nodiscard]] Ui::IconButton *zoomOutButton() const;
	[[nodiscard]] Ui::IconButton *zoomInButton() const;
	[[nodiscard]] Ui::IconButton *resetButton() const;
	[[nodiscard]] QComboBox *list() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::IconButton> _zoomOut;
	object_ptr<QComboBox> _list;
	object_ptr<Ui::IconButton> _zoomIn;
	object_ptr<Ui::IconButton> _reset;
	rpl::event_stream<int> _values;
	int _value = 100;

};

} // namespace Graphics
