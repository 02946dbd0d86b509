/*
 * Pulls a dragged or resized selection onto nearby lines of other elements or of the label, and
 * builds guide lines for such matches. The Snap functions are plain geometry on rectangles and
 * touch no scene. The SceneSnapping methods gather rectangles from the scene, take a reach from
 * the zoom, call those functions and then move or resize the elements. Element snapping yields a
 * new coordinate while label snapping yields an offset to add, so the two results are not
 * interchangeable. Mirror copies are kept out of the candidates, and selected ones get their own
 * handling.
 */
#include "Graphics/widgets/scene_snapping.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "ui/style/style_core_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Graphics {
namespace Snap {
namespace {

using Part = Item::DirectPart;

// A corner belongs to two of these masks, so a corner handle drives both axes while Left alone
// drives x.
constexpr auto kLeftSide = Part::TopLeft | Part::Left | Part::BottomLeft;
constexpr auto kRightSide = Part::TopRight | Part::Right | Part::BottomRight;
constexpr auto kTopSide = Part::TopLeft | Part::Top | Part::TopRight;
constexpr auto kBottomSide = Part::BottomLeft | Part::Bottom | Part::BottomRight;

// Strict: a distance equal to the tolerance is not near, unlike in EdgeOffset and EdgeGuides.
[[nodiscard]] bool Near(double value, double reference, double tolerance) {
	return std::abs(value - reference) < tolerance;
}

// The allowed difference is relative: near 1000 it is about 1e-9. Against 0 only an exact 0
// matches, since the smaller magnitude is then 0.
[[nodiscard]] bool Same(double p, double q) {
	return std::abs(p - q) * 1e12 <= std::min(std::abs(p), std::abs(q));
}

} // namespace

// The factor grows as the view shrinks, so the reach stays the same on screen: zoom 50 gives 2.
// The lower bound of 1 also keeps a zoom of 0 out of the division.
double ZoomFactor(std::optional<int> zoom) {
	return (zoom && *zoom >= 1 && *zoom <= 99) ? (100. / *zoom) : 1.;
}

double ElementThreshold(std::optional<int> zoom) {
	return 5. * ZoomFactor(zoom);
}

// The base of 5 goes through the interface scale before the zoom factor applies, so at zoom 25 the
// reach is four times the scaled base.
double LabelThreshold(std::optional<int> zoom, int interfaceScale) {
	return ZoomFactor(zoom) * style::ConvertScale(5., interfaceScale);
}

// Both tests are strict, so a line exactly at the threshold is no match, and the order of calls
// decides ties. The value is passed apart from a and b because the matched line is often not the
// coordinate to set.
bool Adjust(double a, double b, double threshold, Axis &axis, double value) {
	const auto distance = std::abs(a - b);
	if (distance < threshold && distance < axis.best) {
		axis.best = distance;
		axis.value = value;
		return true;
	}
	return false;
}

// The two axes are independent, so x and y may be won by different candidates.
Result MovingSnap(
		const QRectF &selection,
		const std::vector<QRectF> &candidates,
		double threshold) {
	auto result = Result();
	const auto x = selection.x();
	const auto y = selection.y();
	const auto w = selection.width();
	const auto h = selection.height();
	const auto left = x;
	const auto right = x + w;
	const auto cx = x + w / 2.;
	const auto top = y;
	const auto bottom = y + h;
	const auto cy = y + h / 2.;
	for (const auto &o : candidates) {
		const auto oLeft = o.x();
		const auto oRight = o.x() + o.width();
		const auto oCx = o.x() + o.width() / 2.;
		const auto oTop = o.y();
		const auto oBottom = o.y() + o.height();
		const auto oCy = o.y() + o.height() / 2.;
		auto &X = result.x;
		Adjust(left, oLeft, threshold, X, oLeft);
		Adjust(left, oCx, threshold, X, oCx);
		Adjust(left, oRight, threshold, X, oRight);
		// A match of the right edge is turned into the left it implies. With x 10 and w 20, a line
		// at 33 is 3 away from the right edge at 30, so the new left is 33 - 20 = 13.
		Adjust(right, oLeft, threshold, X, oLeft - w);
		Adjust(right, oCx, threshold, X, oCx - w);
		Adjust(right, oRight, threshold, X, oRight - w);
		// A centre match shifts x by the centre's distance: x 10, centre 20 and a line at 22 give
		// 12.
		Adjust(cx, oLeft, threshold, X, x + (oLeft - cx));
		Adjust(cx, oCx, threshold, X, x + (oCx - cx));
		Adjust(cx, oRight, threshold, X, x + (oRight - cx));
		auto &Y = result.y;
		Adjust(top, oTop, threshold, Y, oTop);
		Adjust(top, oCy, threshold, Y, oCy);
		Adjust(top, oBottom, threshold, Y, oBottom);
		Adjust(bottom, oTop, threshold, Y, oTop - h);
		Adjust(bottom, oBottom, threshold, Y, oBottom - h);
		Adjust(bottom, oCy, threshold, Y, oCy - h);
		Adjust(cy, oTop, threshold, Y, y + (oTop - cy));
		Adjust(cy, oCy, threshold, Y, y + (oCy - cy));
		Adjust(cy, oBottom, threshold, Y, y + (oBottom - cy));
	}
	return result;
}

// The sign is chosen so that the offset can be added to the selection: a label line at 100 and a
// selection line at 97 give 3.
double EdgeOffset(double label, double line, double threshold) {
	return (std::abs(label - line) <= threshold) ? (label - line) : kNoHit;
}

// An exact 0 is skipped, so a line already met does not hide another one within reach: 0, 3 and -2
// give -2. At equal magnitudes the earlier argument stays.
double PickNonZero(double a, double b, double c) {
	auto result = (std::abs(a) > 0. && std::abs(a) < kNoHit) ? a : kNoHit;
	for (const auto value : { b, c }) {
		if (std::abs(value) > 0. && std::abs(value) < std::abs(result)) {
			result = value;
		}
	}
	return result;
}

double LineOf(const QRectF &rect, Line line) {
	switch (line) {
	case Line::Left: return rect.x();
	case Line::HorCenter: return rect.x() + rect.width() / 2.;
	case Line::Right: return rect.x() + rect.width();
	case Line::Top: return rect.y();
	case Line::VerCenter: return rect.y() + rect.height() / 2.;
	case Line::Bottom: return rect.y() + rect.height();
	}
	return 0.;
}

LabelAxis LabelSnap(
		const QRectF &label,
		const QRectF &selection,
		bool horizontal,
		double threshold) {
	const auto lines = horizontal
		? std::array{ Line::Left, Line::HorCenter, Line::Right }
		: std::array{ Line::Top, Line::VerCenter, Line::Bottom };
	// One label line is held against all three selection lines, so the label's left can also catch
	// the selection's centre or right.
	const auto pick = [&](Line labelLine) {
		const auto value = LineOf(label, labelLine);
		return PickNonZero(
			EdgeOffset(value, LineOf(selection, lines[0]), threshold),
			EdgeOffset(value, LineOf(selection, lines[1]), threshold),
			EdgeOffset(value, LineOf(selection, lines[2]), threshold));
	};
	auto result = LabelAxis();
	result.start = pick(lines[0]);
	result.centre = pick(lines[1]);
	result.end = pick(lines[2]);
	// This equals one of the three picks, or kNoHit when all of them are;
	// calculateMovingBeyondEdge compares for equality to find the label line behind it.
	result.pick = PickNonZero(result.start, result.centre, result.end);
	return result;
}

// Finds the element farthest out on the line, then asks whether a mirror copy lies on the same
// coordinate. The pair flag is overwritten on each call; an empty selection gives true and no
// pair.
bool ExtremeIsMirror(
		const std::vector<Selected> &selection,
		Line line,
		bool &pair) {
	pair = false;
	if (selection.empty()) {
		return true;
	}
	pair = (selection.size() == 2)
		&& (selection[0].mirror || selection[1].mirror);
	// Left and Top look for the smallest coordinate, the other lines, centres included, for the
	// largest. Lefts of 10, 4 and 7 give 4.
	const auto smallest = (line == Line::Left) || (line == Line::Top);
	auto extreme = &selection.front();
	for (const auto &element : selection) {
		const auto value = LineOf(element.rect, line);
		const auto best = LineOf(extreme->rect, line);
		if (smallest ? (value < best) : (value > best)) {
			extreme = &element;
		}
	}
	// In a pair the pressed element replaces the extreme one, so the element being dragged decides
	// which of the two is moved.
	if (pair) {
		const auto pressed = std::find_if(
			selection.begin(),
			selection.end(),
			[](const Selected &element) { return element.pressed; });
		if (pressed != selection.end()) {
			extreme = &*pressed;
		}
	}
	const auto value = LineOf(extreme->rect, line);
	// A copy that shares the extreme coordinate with a plain element still counts.
	return std::any_of(
		selection.begin(),
		selection.end(),
		[&](const Selected &element) {
			return element.mirror && Same(LineOf(element.rect, line), value);
		});
}

// The results are coordinates of the dragged edges, before the half-handle shift that ScaledBounds
// adds.
Result ScalingSnap(
		int logicPart,
		const QRectF &content,
		const std::vector<QRectF> &candidates,
		double threshold) {
	auto result = Result();
	const auto left = content.x();
	const auto right = content.x() + content.width();
	const auto cx = content.x() + content.width() / 2.;
	const auto top = content.y();
	const auto bottom = content.y() + content.height();
	const auto cy = content.y() + content.height() / 2.;
	for (const auto &o : candidates) {
		const auto xs = std::array{
			o.x(),
			o.x() + o.width() / 2.,
			o.x() + o.width(),
		};
		const auto ys = std::array{
			o.y(),
			o.y() + o.height() / 2.,
			o.y() + o.height(),
		};
		const auto side = [&](
				Axis &axis,
				const std::array<double, 3> &lines,
				double edge,
				double centre,
				double opposite) {
			// Edges are tried before the centre, so within one candidate an edge match wins a tie.
			for (const auto line : lines) {
				Adjust(edge, line, threshold, axis, line);
			}
			// The opposite edge stays put, so bringing the centre onto a line moves the dragged
			// edge twice as far. With left 0 and right 100, a line at 52 puts the right edge at 2
			// * 52 - 0 = 104.
			for (const auto line : lines) {
				Adjust(centre, line, threshold, axis, 2. * line - opposite);
			}
		};
		if (logicPart & kLeftSide) {
			side(result.x, xs, left, cx, right);
		}
		if (logicPart & kRightSide) {
			side(result.x, xs, right, cx, left);
		}
		if (logicPart & kTopSide) {
			side(result.y, ys, top, cy, bottom);
		}
		if (logicPart & kBottomSide) {
			side(result.y, ys, bottom, cy, top);
		}
	}
	return result;
}

// The snap was measured on the content rectangle while bounds is the bounding one; half a handle
// leads from one to the other. An axis without a value keeps its bounds.
QRectF ScaledBounds(
		const QRectF &bounds,
		int logicPart,
		const Result &snap,
		QSizeF handle) {
	auto result = bounds;
	if (const auto x = snap.x.value) {
		const auto shift = (logicPart & kLeftSide)
			? -handle.width() / 2.
			: (logicPart & kRightSide)
			? handle.width() / 2.
			: 0.;
		const auto X = *x + shift;
		if (logicPart & kRightSide) {
			result.setWidth(X - bounds.left());
		} else if (logicPart & kLeftSide) {
			// The right edge must stay where it is: left 10, width 100, a snap at 17 and a handle
			// 8 wide give left 13 and width 97, so the right is still 110.
			result.setLeft(X);
			result.setWidth(bounds.width() - (X - bounds.left()));
		}
	}
	if (const auto y = snap.y.value) {
		const auto shift = (logicPart & kTopSide)
			? -handle.height() / 2.
			: (logicPart & kBottomSide)
			? handle.height() / 2.
			: 0.;
		const auto Y = *y + shift;
		if (logicPart & kTopSide) {
			result.setTop(Y);
			result.setHeight(bounds.height() - (Y - bounds.top()));
		} else if (logicPart & kBottomSide) {
			result.setHeight(Y - bounds.top());
		}
	}
	return result;
}

// A guide is drawn at the element's coordinate, not the selection's, and is long enough to span
// both rectangles.
QList<QLineF> ElementGuides(
		const QRectF &selection,
		const QRectF &rect,
		double tolerance) {
	auto result = QList<QLineF>();
	const auto vertical = std::array{
		LineOf(selection, Line::Left),
		LineOf(selection, Line::HorCenter),
		LineOf(selection, Line::Right),
	};
	const auto horizontal = std::array{
		LineOf(selection, Line::Top),
		LineOf(selection, Line::VerCenter),
		LineOf(selection, Line::Bottom),
	};
	const auto nearAny = [&](double value, const std::array<double, 3> &lines) {
		return std::any_of(lines.begin(), lines.end(), [&](double line) {
			return Near(value, line, tolerance);
		});
	};
	// Both ends of each rectangle are compared, so the span also holds for a negative height,
	// where top lies below bottom.
	const auto top = std::min({
		selection.top(),
		selection.bottom(),
		rect.top(),
		rect.bottom() });
	const auto bottom = std::max({
		selection.top(),
		selection.bottom(),
		rect.top(),
		rect.bottom() });
	const auto left = std::min({
		selection.left(),
		selection.right(),
		rect.left(),
		rect.right() });
	const auto right = std::max({
		selection.left(),
		selection.right(),
		rect.left(),
		rect.right() });
	for (const auto line : { Line::Left, Line::Right, Line::HorCenter }) {
		const auto x = LineOf(rect, line);
		if (nearAny(x, vertical)) {
			result.push_back(QLineF(x, top, x, bottom));
		}
	}
	for (const auto line : { Line::Top, Line::Bottom, Line::VerCenter }) {
		const auto y = LineOf(rect, line);
		if (nearAny(y, horizontal)) {
			result.push_back(QLineF(left, y, right, y));
		}
	}
	return result;
}

// Each label line is added once even when several selection lines meet it, so at most six guides
// come back.
QList<QLineF> EdgeGuides(
		const QRectF &label,
		const QRectF &selection,
		double tolerance,
		const QMarginsF &extension) {
	auto result = QList<QLineF>();
	const auto meets = [&](double value, std::array<Line, 3> lines) {
		return std::any_of(lines.begin(), lines.end(), [&](Line line) {
			const auto offset = value - LineOf(selection, line);
			return std::abs(offset) <= tolerance;
		});
	};
	const auto top = label.top() - extension.top();
	const auto bottom = label.bottom() + extension.bottom();
	for (const auto line : { Line::Left, Line::HorCenter, Line::Right }) {
		const auto x = LineOf(label, line);
		if (meets(x, { Line::Left, Line::HorCenter, Line::Right })) {
			result.push_back(QLineF(x, top, x, bottom));
		}
	}
	const auto left = label.left() - extension.left();
	const auto right = label.right() + extension.right();
	for (const auto line : { Line::Top, Line::VerCenter, Line::Bottom }) {
		const auto y = LineOf(label, line);
		if (meets(y, { Line::Top, Line::VerCenter, Line::Bottom })) {
			result.push_back(QLineF(left, y, right, y));
		}
	}
	return result;
}

} // namespace Snap

SceneSnapping::SceneSnapping(Scene *scene)
: _scene(scene) {
}

std::optional<int> SceneSnapping::zoom() const {
	const auto view = _scene->view();
	return view ? std::make_optional(view->zoomValue()) : std::nullopt;
}

// The shift applied to the elements is also added to current, which keeps the caller's position in
// step with them.
void SceneSnapping::calculateMovingSnapPosition(QPointF &current) {
	const auto selected = _scene->selectedItemList(false);
	const auto hasMirror = std::any_of(
		selected.begin(),
		selected.end(),
		[](QGraphicsItem *item) {
			return Item::CovertBaseItem(item)->getIsMirrorSelected();
		});
	// With a mirror copy selected, snapping goes on for at most two elements.
	if ((hasMirror && selected.size() > 2) || _scene->isMirrorPressed()) {
		return;
	}
	const auto selection = _scene->selectedItemsBoundRect(true);
	auto candidates = std::vector<QRectF>();
	for (const auto item : _scene->itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		// A selected element would match its own lines at distance 0 and beat the others, so it
		// must not become a candidate.
		if (!selected.contains(item) && !element->getIsMirrorSelected()) {
			candidates.push_back(element->sceneContentRect());
		}
	}
	const auto snap = Snap::MovingSnap(
		selection,
		candidates,
		Snap::ElementThreshold(zoom()));
	if (!snap.x.value && !snap.y.value) {
		return;
	}
	// MovingSnap gives a coordinate but moveBy needs a distance: target 13 from x 10 is a move of
	// 3.
	const auto dx = snap.x.value ? (*snap.x.value - selection.x()) : 0.;
	const auto dy = snap.y.value ? (*snap.y.value - selection.y()) : 0.;
	for (const auto item : selected) {
		item->moveBy(dx, dy);
	}
	current += QPointF(dx, dy);
}

// Measures both axes with LabelSnap, finds out for each whether the extreme line belongs to a
// mirror copy, and then moves the elements.
void SceneSnapping::calculateMovingBeyondEdge(QPointF &current) {
	using Snap::Line;
	const auto label = _scene->sceneRect();
	const auto selection = _scene->selectedItemsBoundRect(false);
	const auto selected = _scene->selectedItemList(false);
	const auto threshold = Snap::LabelThreshold(zoom(), style::Scale());
	const auto pressed = _scene->pointerState().pressed.data();
	auto lines = std::vector<Snap::Selected>();
	for (const auto item : selected) {
		const auto element = Item::CovertBaseItem(item);
		lines.push_back({
			element->sceneContentRect(),
			element->getIsMirrorSelected(),
			(element == pressed),
		});
	}
	const auto apply = [&](double dx, double dy, bool mirror, bool pair) {
		// Outside a pair the copies are skipped below and the other elements move, by the opposite
		// offset when the matched line is a copy's: 3 becomes -3, and current gets -3 too.
		if (!pair && mirror) {
			dx = -dx;
			dy = -dy;
		}
		for (const auto item : selected) {
			const auto element = Item::CovertBaseItem(item);
			const auto copy = element->getIsMirrorSelected();
			// In a pair the copy moves when mirror is true, otherwise the element that is not a
			// copy.
			if (pair ? (copy != mirror) : copy) {
				continue;
			}
			item->moveBy(dx, dy);
			// A moved copy takes its source along only while it is
			// pressed: the other of the pair is placed on it again.
			if (pair) {
				if (const auto partner = element->mirrorItem()) {
					partner->moveMirrorItem();
				}
			}
		}
		current += QPointF(dx, dy);
	};
	struct Correction {
		double offset = 0.;
		bool mirror = false;
		bool pair = false;
	};
	const auto axis = [&](bool horizontal) {
		const auto snap = Snap::LabelSnap(label, selection, horizontal, threshold);
		const auto order = horizontal
			? std::array{ Line::Left, Line::HorCenter, Line::Right }
			: std::array{ Line::Top, Line::VerCenter, Line::Bottom };
		const auto picks = std::array{ snap.start, snap.centre, snap.end };
		auto pair = false;
		auto mirror = false;
		// Several label lines can share the picked offset, and one backed by a copy is enough.
		// With no hit all picks equal kNoHit, so ExtremeIsMirror still runs and sets pair although
		// the offset becomes 0.
		for (auto i = 0; i != 3; ++i) {
			if (picks[i] == snap.pick
				&& Snap::ExtremeIsMirror(lines, order[i], pair)) {
				mirror = true;
				break;
			}
		}
		// kNoHit is a huge number and must not reach moveBy as a distance.
		const auto offset = (snap.pick == Snap::kNoHit) ? 0. : snap.pick;
		return Correction{ offset, mirror, pair };
	};
	// Both axes are measured on the selection as it stands.
	const auto x = axis(true);
	const auto y = axis(false);
	const auto paired = std::any_of(
		selected.begin(),
		selected.end(),
		[](QGraphicsItem *item) {
			const auto element = Item::CovertBaseItem(item);
			return element->getIsMirrorSelected() || element->mirrorItem();
		});
	if (x.pair || paired) {
		// A mirror copy is placed again on its partner after each move.
		apply(x.offset, 0., x.mirror, x.pair);
		apply(0., y.offset, y.mirror, y.pair);
		return;
	}
	// Without mirror copies both axes move the same elements: one move
	// each, to the place the two would give.
	const auto dx = x.mirror ? -x.offset : x.offset;
	const auto dy = y.mirror ? -y.offset : y.offset;
	if (dx != 0. || dy != 0.) {
		for (const auto item : selected) {
			item->moveBy(dx, dy);
		}
	}
	current += QPointF(dx, 0.);
	current += QPointF(0., dy);
}

void SceneSnapping::calculateScalingSnapPosition() {
	scale(true);
}

// The label is the one candidate here, with its centre lines as well as its edges, and the reach
// is ElementThreshold, not LabelThreshold.
void SceneSnapping::calculateScalingBeyondEdge() {
	scale(false);
}

// Needs a pressed handle and exactly one selected element; otherwise nothing changes.
void SceneSnapping::scale(bool toElements) {
	using Type = Core::GraphicsType;
	const auto handle = _scene->pressedHandle();
	const auto selected = _scene->selectedItemList(true);
	if (!handle || selected.size() != 1) {
		return;
	}
	const auto element = Item::CovertBaseItem(selected.front());
	if (element->ID() == int(Type::Line)
		|| element->ID() == int(Type::Table)
		|| element->getIsMirrorSelected()) {
		return;
	}
	// A QR Code or Data Matrix takes the size of its symbol, in whole
	// modules: an edge moved onto a line would only give it one module
	// less.
	if (const auto code = dynamic_cast<Item::QrCode*>(element);
		code && code->codeFormat() != int(Item::QrcodeFormat::PDF417)) {
		return;
	}
	// The two parts have different uses: part tells which side moves in the scene and steers the
	// snapping, while handle picks the setter in the element's own coordinates.
	const auto part = element->toLogicDirectPart(handle);
	auto candidates = std::vector<QRectF>();
	if (toElements) {
		for (const auto item : _scene->itemList(false)) {
			const auto other = Item::CovertBaseItem(item);
			if (other != element && !other->getIsMirrorSelected()) {
				candidates.push_back(other->sceneContentRect());
			}
		}
	} else {
		candidates.push_back(_scene->sceneRect());
	}
	const auto snap = Snap::ScalingSnap(
		part,
		element->sceneContentRect(),
		candidates,
		Snap::ElementThreshold(zoom()));
	if (!snap.x.value && !snap.y.value) {
		return;
	}
	const auto bounds = Snap::ScaledBounds(
		element->sceneBoundingRect(),
		part,
		snap,
		Item::Base::stretchSize());
	// The setters below take the element's own coordinates, so the scene rectangle is mapped back
	// first.
	const auto m = element->mapRectFromScene(bounds);
	using Part = Item::DirectPart;
	switch (handle) {
	case Part::Right: element->setRight(m.right()); break;
	case Part::TopRight: element->setTopRight(m.topRight()); break;
	case Part::TopLeft: element->setTopLeft(m.topLeft()); break;
	case Part::Top: element->setTop(m.top()); break;
	case Part::Left: element->setLeft(m.left()); break;
	case Part::BottomRight: element->setBottomRight(m.bottomRight()); break;
	case Part::BottomLeft: element->setBottomLeft(m.bottomLeft()); break;
	case Part::Bottom: element->setBottom(m.bottom()); break;
	// An unlisted handle leaves the element as it was and also skips the fixed-width flag below.
	default: return;
	}
	// Dragging Top or Bottom sets no new width, so the flag is left alone for them.
	if (handle != Part::Top && handle != Part::Bottom) {
		element->setIsFixedWidth(true);
	}
}

} // namespace Graphics
