#pragma once

#include "Graphics/graphics_template.h"
#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

namespace Ui {
class IconButton;
} // namespace Ui

namespace Graphics {

// The page-direction selector: two buttons of which the one of the current
// direction shows; a click switches to the other direction.
class DirectView : public Ui::RpWidget {
public:
	explicit DirectView(QWidget *parent);
	~DirectView();

	// Nothing when unchanged; fires only with notify.
	void setValue(Direction direction, bool notify);
	[[nodiscard]] Direction getValue() const;
	[[nodiscard]] rpl::producer<Direction> directChanged() const;

	[[nodiscard]] Ui::IconButton *normalButton() const;
	[[nodiscard]] Ui::IconButton *rotatedButton() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::IconButton> _normal;
	object_ptr<Ui::IconButton> _rotated;
	rpl::event_stream<Direction> _changes;
	Direction _value = DirectionNormal;

};

} // namespace Graphics
