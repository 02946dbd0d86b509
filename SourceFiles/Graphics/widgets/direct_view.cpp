/*
 * Shows one of two icon buttons for the page direction and publishes the changes. A click goes
 * through setValue, which stores the direction, swaps the visible button and, when told to notify,
 * fires the stream behind directChanged. Code that sets the direction with notify off changes the
 * look silently.
 */
#include "Graphics/widgets/direct_view.h"

#include "styles/style_Graphics.h"
#include "ui/widgets/icon_button.h"

#include <QtGui/QPainter>

namespace Graphics {

DirectView::DirectView(QWidget *parent)
: RpWidget(parent)
, _normal(new Ui::IconButton(this, st::directView.normalButton))
, _rotated(new Ui::IconButton(this, st::directView.rotatedButton)) {
	setAttribute(Qt::WA_TranslucentBackground);
	setContentsMargins(0, 0, 0, 0);
	setFixedSize(st::directView.width, st::directView.height);
	_normal->setChecked(true);
	_rotated->setChecked(false);
	_rotated->hide();
	// The visible button stands for the current direction, so its click asks for the other one.
	_normal->assignClickCallback([=, this] { setValue(DirectionTurned, true); });
	_rotated->assignClickCallback([=, this] { setValue(DirectionNormal, true); });
}

DirectView::~DirectView() {
	_changes.fire_done();
}

void DirectView::setValue(Direction direction, bool notify) {
	if (direction == _value) {
		return;
	}
	// Stored before the stream fires, so a subscriber that calls getValue reads the new direction.
	_value = direction;
	const auto rotated = (direction != 0);
	_rotated->setChecked(rotated);
	_rotated->setVisible(rotated);
	_normal->setChecked(!rotated);
	_normal->setVisible(!rotated);
	if (notify) {
		_changes.fire_copy(direction);
	}
}

Direction DirectView::getValue() const {
	return _value;
}

rpl::producer<Direction> DirectView::directChanged() const {
	return _changes.events();
}

Ui::IconButton *DirectView::normalButton() const {
	return _normal.data();
}

Ui::IconButton *DirectView::rotatedButton() const {
	return _rotated.data();
}

void DirectView::paintEvent(QPaintEvent*) {
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	p.setBrush(st::directView.bg->b);
	p.drawRoundedRect(rect(), st::directView.radius, st::directView.radius);
}

void DirectView::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	// The hidden button is centred too, so swapping the two needs no new layout.
	for (const auto button : { _normal.data(), _rotated.data() }) {
		button->move(
			(width() - button->width()) / 2,
			(height() - button->height()) / 2);
	}
}

} // namespace Graphics
