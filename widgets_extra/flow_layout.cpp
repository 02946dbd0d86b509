/*
 * Arranges items in wrapping rows, using a single pass both to measure and to place them.
 * heightForWidth() runs doLayout() as a dry run and setGeometry() runs it for real, so the
 * reported height and the actual rows follow the same rules. Spacing comes from the stored values,
 * the parent or the style, in that order.
 */
#include "widgets_extra/flow_layout.h"

#include <QtWidgets/QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
: QLayout(parent)
, _hSpace(hSpacing)
, _vSpace(vSpacing) {
	setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing)
: _hSpace(hSpacing)
, _vSpace(vSpacing) {
	setContentsMargins(margin, margin, margin, margin);
}

// The layout owns its items, and takeAt() gives up ownership, so each one is deleted here. The
// loop ends when takeAt(0) returns null on the empty list.
FlowLayout::~FlowLayout() {
	while (const auto item = takeAt(0)) {
		delete item;
	}
}

void FlowLayout::addItem(QLayoutItem *item) {
	_items.append(item);
}

int FlowLayout::horizontalSpacing() const {
	return (_hSpace >= 0)
		? _hSpace
		: smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const {
	return (_vSpace >= 0)
		? _vSpace
		: smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::count() const {
	return int(_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const {
	return (index >= 0 && index < _items.size()) ? _items[index] : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index) {
	return (index >= 0 && index < _items.size())
		? _items.takeAt(index)
		: nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
	return {};
}

bool FlowLayout::hasHeightForWidth() const {
	return true;
}

int FlowLayout::heightForWidth(int width) const {
	// The height passed is irrelevant, as wrapping depends on the width alone.
	return doLayout(QRect(0, 0, width, 0), true);
}

void FlowLayout::setGeometry(const QRect &rect) {
	QLayout::setGeometry(rect);
	doLayout(rect, false);
}

QSize FlowLayout::sizeHint() const {
	return minimumSize();
}

// The largest single item decides, not a whole row, because items can wrap onto rows of their own.
QSize FlowLayout::minimumSize() const {
	auto result = QSize(-1, -1);
	for (const auto item : _items) {
		result = result.expandedTo(item->minimumSize());
	}
	const auto margins = resolvedMargins();
	return result + QSize(
		margins.left() + margins.right(),
		margins.top() + margins.bottom());
}

// Three items of 40 by 20 with spacing 5 in a width of 100 without margins: two fit at x 0 and 45,
// the third would end at 130 and wraps to y 25, so the result is 45.
int FlowLayout::doLayout(const QRect &rect, bool testOnly) const {
	const auto margins = resolvedMargins();
	const auto effective = rect.adjusted(
		margins.left(),
		margins.top(),
		-margins.right(),
		-margins.bottom());
	auto x = effective.x();
	auto y = effective.y();
	auto lineHeight = 0;

	for (const auto item : _items) {
		const auto widget = item->widget();
		const auto spacing = [&](int stored, Qt::Orientation orientation) {
			// A spacing of -1 means that neither the layout nor its parent gave one; the style is
			// then asked for the distance between two push buttons.
			if (stored != -1 || !widget) {
				// An item without a widget takes no style spacing.
				return std::max(stored, 0);
			}
			return widget->style()->layoutSpacing(
				QSizePolicy::PushButton,
				QSizePolicy::PushButton,
				orientation);
		};
		const auto spaceX = spacing(horizontalSpacing(), Qt::Horizontal);
		const auto spaceY = spacing(verticalSpacing(), Qt::Vertical);
		const auto hint = item->sizeHint();
		auto nextX = x + hint.width() + spaceX;
		// The spacing after the item doesn't count against the edge. The lineHeight check keeps an
		// item wider than the row from wrapping off a still empty row and leaving a gap.
		if (nextX - spaceX > effective.right() && lineHeight > 0) {
			x = effective.x();
			y = y + lineHeight + spaceY;
			nextX = x + hint.width() + spaceX;
			lineHeight = 0;
		}
		if (!testOnly) {
			item->setGeometry(QRect(QPoint(x, y), hint));
		}
		x = nextX;
		lineHeight = std::max(lineHeight, hint.height());
	}
	// y already contains the top margin, so just the bottom one is added.
	return y + lineHeight - rect.y() + margins.bottom();
}

QMargins FlowLayout::resolvedMargins() const {
	// Negative margins stand for the style's layout margins.
	auto left = 0, top = 0, right = 0, bottom = 0;
	getContentsMargins(&left, &top, &right, &bottom);
	return QMargins(left, top, right, bottom);
}

// A layout's parent is either a widget or another layout, which makes the final cast valid. A
// nested layout takes over the outer one's spacing.
int FlowLayout::smartSpacing(QStyle::PixelMetric metric) const {
	const auto parent = this->parent();
	if (!parent) {
		return -1;
	} else if (parent->isWidgetType()) {
		const auto widget = static_cast<QWidget*>(parent);
		return widget->style()->pixelMetric(metric, nullptr, widget);
	}
	return static_cast<QLayout*>(parent)->spacing();
}
