/*
 * Keeps the state that label elements of a graphics scene have in common: a rectangle, a lock,
 * selection rules and a mirror partner. The geometry setters change the rectangle and fire its
 * stream, whose subscriber in the constructor refreshes the paint area, reports a general change
 * and syncs the partner. Qt's moves and selection requests arrive in itemChange(), which may
 * refuse or replace them and tells the scene about the outcome. Locks and partner links spread
 * across a pair and stop once the other side already agrees. The free functions at the end convert
 * item lists and judge mixed selections.
 */
#include "Graphics/Item/item_base.h"

#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "base/assertion.h"
#include "styles/style_Graphics.h"

#include <QtWidgets/QGraphicsScene>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace Graphics::Item {
namespace {

constexpr auto kTableType = 15;
constexpr auto kTextType = 4;

// Incrementing before returning makes the first number 1, so 0 is not handed out. The atomic
// counter keeps numbers unique even if two threads construct at once.
[[nodiscard]] quint64 NextElementId() {
	static auto last = std::atomic<quint64>(0);
	return ++last;
}

// qFuzzyCompare() is relative, so it fails for 0 against 1e-13; the second test accepts two values
// that are both practically zero.
[[nodiscard]] bool Same(double a, double b) {
	return qFuzzyCompare(a, b) || (qFuzzyIsNull(a) && qFuzzyIsNull(b));
}

[[nodiscard]] bool SameRect(const QRectF &a, const QRectF &b) {
	return Same(a.x(), b.x())
		&& Same(a.y(), b.y())
		&& Same(a.width(), b.width())
		&& Same(a.height(), b.height());
}

// The view's chrome that shows the selection's geometry (the position bar,
// the rulers' marks) follows a selected element's rectangle, whether or
// not the element announces it.
void TellViewOfRect(Base *element) {
	if (!element->isSelected()) {
		return;
	} else if (const auto view = element->graphicsView()) {
		view->updateViewItemBaseInfo();
		view->updateRulerProjection();
	}
}

} // namespace

namespace LinePattern {

// Qt counts from NoPen = 0 and SolidLine = 1, hence the shift by one: Dashes (1) becomes DashLine
// (2). Numbers outside the range, such as 7, draw solid.
Qt::PenStyle toPenStyle(int pattern) {
	return (pattern >= Dashes && pattern <= DashDotDot)
		? Qt::PenStyle(pattern + 1)
		: Qt::SolidLine;
}

// The inverse shift: DashDotDotLine (5) gives DashDotDot (4). NoPen and CustomDashLine have no
// pattern here and come back as Solid.
int fromLinePenStyle(Qt::PenStyle style) {
	return (style >= Qt::DashLine && style <= Qt::DashDotDotLine)
		? (int(style) - 1)
		: Solid;
}

} // namespace LinePattern

Base::Base(QGraphicsItem *parent, bool isMirrorSelected)
: QGraphicsObject(parent)
, _elementId(NextElementId())
, _isMirrorSelected(isMirrorSelected) {
	// The flags precede setSelected(), because Qt refuses to select an item that is not
	// selectable. ItemSendsGeometryChanges is what makes Qt report position changes to
	// itemChange().
	setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
	setAcceptHoverEvents(true);
	setSelected(true);

	_lockedChanges.events(
	) | rpl::start_with_next([this](bool locked) {
		if (const auto scene = this->scene()) {
			// The selection itself has not changed; the signal is repeated so that its listeners
			// read the new lock state.
			Q_EMIT scene->selectionChanged();
		}
		// A mirror copy keeps its movable flag as it is, whatever its lock does.
		if (!getIsMirrorSelected()) {
			setFlag(ItemIsMovable, !locked);
		}
		onLockChanged(locked);
		update();
	}, _lifetime);

	// Runs for each fired rectangle. A setRect() with notify off bypasses it, so neither changes()
	// nor the partner hears of that rectangle.
	_rectChanges.events(
	) | rpl::start_with_next([this](const QRectF &) {
		updatePaintRect();
		if (_changes) {
			_changes->fire({});
		}
		syncToMirrorObj();
	}, _lifetime);
}

// Partners hold plain pointers to each other without ownership. The back link is cleared here, or
// the survivor would keep a dangling pointer; the check spares a partner that has since been tied
// to another element.
Base::~Base() {
	if (_mirrorItem && _mirrorItem->_mirrorItem == this) {
		_mirrorItem->_mirrorItem = nullptr;
	}
}

int Base::type() const {
	return ID();
}

QString Base::text() const {
	return QString();
}

// By default handles sit on the four sides and not on the corners: 2 + 8 + 16 + 64 = 90.
int Base::part() const {
	return DirectPart::Top
		| DirectPart::Left
		| DirectPart::Right
		| DirectPart::Bottom;
}

// Zero still rules out negative sizes: moveEdge() refuses to pull an edge past the opposite one,
// and cornerSize() clamps to 0.
QSizeF Base::minimumSize() const {
	return QSizeF(0., 0.);
}

QSizeF Base::maximumSize() const {
	const auto largest = std::numeric_limits<double>::max();
	return QSizeF(largest, largest);
}

// Since this is the stored rectangle itself, any code that writes _rect has to call
// prepareGeometryChange() first, or the scene keeps working with the old bounds.
QRectF Base::boundingRect() const {
	return _rect;
}

void Base::onLockChanged(bool locked) {
	(void)locked;
	lockIconHovered = false;
}

nlohmann::json Base::serialization() const {
	return nlohmann::json::object();
}

bool Base::isInFocus() const {
	return false;
}

void Base::rotate(bool clockwise) {
	// One correction is enough while the angle starts within 0 to 360: 270 + 90 = 360 wraps to 0,
	// and 0 - 90 wraps to 270.
	auto angle = rotation() + (clockwise ? 90. : -90.);
	if (angle >= 360.) {
		angle -= 360.;
	} else if (angle < 0.) {
		angle += 360.;
	}
	const auto centre = boundingRect().center();
	// Moving the transform origin of an already rotated item shifts it on the scene. The centre is
	// therefore measured before and after, and the difference is added to the position so that the
	// element turns in place.
	const auto before = mapToScene(centre);
	setTransformOriginPoint(centre);
	setRotation(angle);
	const auto after = mapToScene(centre);
	setPos(pos() + before - after);
	if (!getIsMirrorSelected()
		&& !_mirrorId.isEmpty()
		&& _mirrorItem
		&& !_mirrorItem->scene()) {
		// A partner that is in no scene is kept half a turn away: 90 gives 270, and 270 gives 450,
		// which fmod() brings back to 90.
		_mirrorItem->setRotation(std::fmod(rotation() + 180., 360.));
	}
	update();
}

bool Base::isCopyable() const {
	return true;
}

bool Base::isCuttable() const {
	return true;
}

bool Base::isMatchExcel() const {
	return false;
}

void Base::setMatchExcel(bool match) {
	(void)match;
}

bool Base::isMatchSerialNumber() const {
	return false;
}

void Base::setMatchSerialNumber(bool match) {
	(void)match;
}

bool Base::isRfidItem() const {
	return false;
}

void Base::setRfidItem(bool rfid) {
	(void)rfid;
}

QRectF Base::paintRect() const {
	return contentRect();
}

// A hook for elements that cache their paint area; it runs after the rectangle has changed.
void Base::updatePaintRect() {
}

bool Base::allowsSceneDragMove() const {
	return true;
}

// Each side that carries a handle, a corner one included, gives up half a handle, so handles
// centred on the content's edge stay inside the bounds. With a control size of 8 and the default
// handles, 100 x 50 leaves 92 x 42.
QRectF Base::contentRect() const {
	const auto offset = stretchSize().width() / 2.;
	const auto parts = part();
	const auto any = [&](int a, int b, int c) {
		return (parts & (a | b | c)) ? offset : 0.;
	};
	using P = DirectPart;
	return boundingRect().adjusted(
		any(P::TopLeft, P::Left, P::BottomLeft),
		any(P::TopLeft, P::Top, P::TopRight),
		-any(P::TopRight, P::Right, P::BottomRight),
		-any(P::BottomLeft, P::Bottom, P::BottomRight));
}

// The total taken from both sides together, 8 x 8 in a case where each side gives up 4.
QSizeF Base::paintRectOffsetSize() const {
	const auto bounds = boundingRect();
	const auto content = contentRect();
	return QSizeF(
		bounds.width() - content.width(),
		bounds.height() - content.height());
}

bool Base::isFixedWidth() const {
	return _fixedWidth;
}

void Base::setIsFixedWidth(bool fixed) {
	_fixedWidth = fixed;
	// The flag travels from the main element to its mirror and not back, which keeps the two from
	// calling each other endlessly.
	if (!_mirrorId.isEmpty() && !getIsMirrorSelected() && _mirrorItem) {
		_mirrorItem->setIsFixedWidth(fixed);
	}
}

namespace {

// Only the GUI thread edits elements.
int KeepFixedWidthDepth = 0;

} // namespace

// A count instead of a flag lets guards nest: with two alive the depth is 2, and the end of the
// inner one leaves 1, so the width is still kept.
Base::KeepFixedWidth::KeepFixedWidth() {
	++KeepFixedWidthDepth;
}

Base::KeepFixedWidth::~KeepFixedWidth() {
	--KeepFixedWidthDepth;
}

// setIsFixedWidth() does not look at this itself; a caller that reacts to a new rectangle has to
// ask first.
bool Base::FixedWidthKept() {
	return KeepFixedWidthDepth > 0;
}

bool Base::isTouchedOnTransparentArea(QPointF point) const {
	(void)point;
	return false;
}

void Base::setMultiSelection(bool multiSelection) {
	if (_multiSelection != multiSelection) {
		_multiSelection = multiSelection;
		_multiSelectionChanges.fire_copy(multiSelection);
	}
}

// For the "Change" notices Qt stores the returned value in place of the requested one, so
// returning another value refuses the request. For the "HasChanged" notices the result is ignored.
QVariant Base::itemChange(GraphicsItemChange change, const QVariant &value) {
	switch (change) {
	case ItemPositionChange:
		// Outside a scene nothing is refused, so a locked element can still be positioned before
		// it is added.
		if (scene()) {
			if (_locked || (type() == kTextType && isInFocus())) {
				// Answering with the current position cancels the move, for a locked element and
				// for a text being edited.
				return pos();
			}
			// Listeners get the rectangle in item coordinates while pos() still holds the old
			// position.
			_positionChanging.fire_copy(_rect);
		}
		break;
	case ItemPositionHasChanged:
		if (scene() && !_locked) {
			notifyChanged();
			if (_multiSelection) {
				if (const auto scene = graphicsScene()) {
					// The frame around a multiple selection depends on its members' positions, so
					// it is recomputed after each one moves.
					scene->updateSelectionBound();
				}
			}
			followByMirror();
		}
		break;
	case ItemSelectedHasChanged: {
		const auto selected = value.toBool();
		_selectedChanges.fire_copy(selected);
		if (selected) {
			if (const auto scene = graphicsScene()) {
				scene->bringForward(this);
			}
		}
	} break;
	case ItemSelectedChange:
		if (const auto scene = graphicsScene()) {
			const auto answer = selectionAnswer(value.toBool(), scene);
			if (answer != isSelected()) {
				// The scene is told before Qt stores the answer: during this call isSelected()
				// still returns the old state, and the new one is the argument.
				scene->elementSelectionChanged(this, answer);
			}
			return QVariant(answer);
		}
		break;
	case ItemZValueHasChanged:
		if (const auto scene = graphicsScene()) {
			scene->elementStackingChanged(this);
		}
		break;
	case ItemSceneHasChanged:
		// Put back out of the selection (an undo, a rebinding's undo),
		// the element is in no multiple one, whatever it left.
		if (scene() && !isSelected()) {
			setMultiSelection(false);
		}
		break;
	default:
		break;
	}
	return QGraphicsObject::itemChange(change, value);
}

// Returns the state to store, which may differ from the one asked for. The tests run from the
// strictest down: mixed locks, then Ctrl, rubber band, dragging and the plain click. It may also
// deselect another element, which sends that element through itemChange() within this call.
bool Base::selectionAnswer(bool value, Graphics::Scene *scene) {
	const auto selection = scene->selectionSummary();
	// Replaces instead of adding: the first selected element goes and this one is accepted.
	// Together with the refusals below, it keeps an RFID element from sharing a selection.
	const auto dropFirst = [&] {
		const auto list = scene->selectedItemList(true);
		if (!list.isEmpty()) {
			list.front()->setSelected(false);
		}
		return true;
	};
	if (value && selection.count) {
		// Locked and unlocked elements do not mix. An unlocked element joining an all-locked
		// selection compares false with true and is turned down, unless the selection has an RFID
		// element to swap out.
		if (isLocked() != selection.allLocked) {
			return selection.rfid ? dropFirst() : false;
		}
	}
	const auto &state = scene->pointerState();
	if (scene->isCtrlKeyPressed()) {
		const auto ctrlSet = scene->ctrlSelectedItemList();
		if (!ctrlSet.isEmpty()) {
			// Members of the Ctrl set stay selected even when Qt asks to clear them.
			if (ctrlSet.contains(this)) {
				return true;
			} else if (Graphics::Scene::containsRfid(ctrlSet)
				|| isRfidItem()) {
				return false;
			}
			return value;
		} else if (!value) {
			return value;
		} else if (isRfidItem() && selection.count) {
			return false;
		} else if (selection.rfid) {
			return dropFirst();
		}
		return value;
	}
	if (state.rubberBand) {
		const auto area = scene->getDragAreaItems();
		// Elements the band does not cover are refused, even if Qt's own hit test would take them.
		if (value && !area.contains(this)) {
			return false;
		} else if (!value) {
			if (!_mirrorItem) {
				return value;
			} else if (area.contains(this) || area.contains(_mirrorItem)) {
				// A pair stays selected as long as the band covers either half.
				return true;
			}
		}
	}
	// Qt may ask to deselect during a drag; the dragged elements refuse, so the group stays
	// together. A QPointer to a deleted element is null and cannot match.
	if (!state.dragging.isEmpty() && !value) {
		return std::any_of(
			state.dragging.begin(),
			state.dragging.end(),
			[&](const QPointer<Base> &item) { return item == this; });
	} else if (value) {
		if (isRfidItem() && selection.count) {
			return false;
		} else if (selection.rfid) {
			return dropFirst();
		}
		return value;
	}
	// The pressed element keeps its selection when asked to drop it.
	if (state.pressed == this && isSelected()) {
		return true;
	}
	return value;
}

QRectF Base::rect() const {
	return _rect;
}

void Base::setRect(const QRectF &rect, bool notify) {
	// Rectangles equal within rounding are dropped, so setting the same one again causes no
	// repaint and no events.
	if (SameRect(rect, _rect)) {
		return;
	}
	prepareGeometryChange();
	_rect = rect;
	// Called directly because the stream's subscriber does not run when notify is off.
	updatePaintRect();
	update();
	if (notify) {
		_rectChanges.fire_copy(_rect);
	}
	TellViewOfRect(this);
}

void Base::setRect(double x, double y, double width, double height) {
	setRect(QRectF(x, y, width, height), true);
}

void Base::setRect(double x, double y, QSize size) {
	setRect(QRectF(QPointF(x, y), QSizeF(size)), true);
}

void Base::setLeft(double x) {
	moveEdge(Qt::LeftEdge, x);
}

void Base::setRight(double x) {
	moveEdge(Qt::RightEdge, x);
}

void Base::setTop(double y) {
	moveEdge(Qt::TopEdge, y);
}

void Base::setBottom(double y) {
	moveEdge(Qt::BottomEdge, y);
}

// The opposite edge stays put, and a size out of limits rejects the whole move instead of clamping
// it. With a minimum width of 20 and a right edge at 100, setLeft(90) would leave 10 and changes
// nothing.
void Base::moveEdge(Qt::Edge edge, double value) {
	const auto horizontal = (edge == Qt::LeftEdge || edge == Qt::RightEdge);
	const auto size = (edge == Qt::LeftEdge)
		? (_rect.right() - value)
		: (edge == Qt::RightEdge)
		? (value - _rect.left())
		: (edge == Qt::TopEdge)
		? (_rect.bottom() - value)
		: (value - _rect.top());
	const auto outside = horizontal
		? (size < minimumSize().width() || size > maximumSize().width())
		: (size < minimumSize().height() || size > maximumSize().height());
	if (outside) {
		return;
	}
	prepareGeometryChange();
	switch (edge) {
	case Qt::LeftEdge: _rect.setLeft(value); break;
	case Qt::RightEdge: _rect.setRight(value); break;
	case Qt::TopEdge: _rect.setTop(value); break;
	case Qt::BottomEdge: _rect.setBottom(value); break;
	}
	// A kept aspect ratio changes the other side about its centre.
	if (const auto ratio = widthDivHeight(); ratio != 0.) {
		// With ratio 2 and a 100 x 50 rectangle at 0, 0, setRight(120) gives height 60, so the top
		// goes to -5 and the bottom to 55. The new height is computed before setTop(), which
		// alters the height as well.
		if (horizontal) {
			const auto height = _rect.width() / ratio;
			_rect.setTop(_rect.top() - (height - _rect.height()) / 2.);
			_rect.setHeight(height);
		} else {
			const auto width = _rect.height() * ratio;
			_rect.setLeft(_rect.left() - (width - _rect.width()) / 2.);
			_rect.setWidth(width);
		}
	}
	// Comes after the ratio, so an imposed width overrides the one derived from it; the left edge
	// stays.
	if (!horizontal) {
		if (const auto width = autoWidth(); width != 0.) {
			_rect.setWidth(width);
		}
	}
	update();
	_rectChanges.fire_copy(_rect);
	TellViewOfRect(this);
}

// Turns the size asked for by a dragged corner into the one applied. A ratio below 1 derives the
// width from the height, above 1 the height from the width: 100 x 80 becomes 40 x 80 for 0.5 and
// 100 x 50 for 2. A ratio of 1 takes the smaller side.
Base::Corner Base::cornerSize(double width, double height) const {
	auto result = Corner{ width, height };
	if (const auto ratio = widthDivHeight(); ratio != 0.) {
		if (ratio < 1.) {
			result.width = height * ratio;
		} else if (ratio > 1.) {
			result.height = width / ratio;
		} else {
			result.width = result.height = std::min(width, height);
		}
	}
	const auto minimum = minimumSize();
	const auto maximum = maximumSize();
	// The limits come last and take precedence over the ratio; if minimum and maximum contradict
	// each other, the maximum wins.
	result.width = std::max(result.width, minimum.width());
	result.height = std::max(result.height, minimum.height());
	result.width = std::min(result.width, maximum.width());
	result.height = std::min(result.height, maximum.height());
	return result;
}

// The common end of the corner setters. Unlike setRect() it does not compare first, so listeners
// are told even of an unchanged rectangle, and the paint area is refreshed through the stream's
// subscriber.
void Base::applyEdges(QRectF rect) {
	prepareGeometryChange();
	_rect = rect;
	update();
	_rectChanges.fire_copy(_rect);
	TellViewOfRect(this);
}

// The bottom-right corner is the anchor, and the edges are rebuilt from the allowed size, so the
// corner may miss the point. For 100 x 50 at 0, 0 with ratio 2, the point (20, 0) asks for 80 x
// 50, gets 80 x 40, and the top lands at 10.
void Base::setTopLeft(QPointF point) {
	const auto size = cornerSize(
		_rect.right() - point.x(),
		_rect.bottom() - point.y());
	auto rect = _rect;
	rect.setLeft(rect.right() - size.width);
	rect.setTop(rect.bottom() - size.height);
	applyEdges(rect);
}

void Base::setTopRight(QPointF point) {
	const auto size = cornerSize(
		point.x() - _rect.left(),
		_rect.bottom() - point.y());
	auto rect = _rect;
	rect.setRight(rect.left() + size.width);
	rect.setTop(rect.bottom() - size.height);
	applyEdges(rect);
}

void Base::setBottomLeft(QPointF point) {
	const auto size = cornerSize(
		_rect.right() - point.x(),
		point.y() - _rect.top());
	auto rect = _rect;
	rect.setLeft(rect.right() - size.width);
	rect.setBottom(rect.top() + size.height);
	applyEdges(rect);
}

void Base::setBottomRight(QPointF point) {
	const auto size = cornerSize(
		point.x() - _rect.left(),
		point.y() - _rect.top());
	auto rect = _rect;
	rect.setRight(rect.left() + size.width);
	rect.setBottom(rect.top() + size.height);
	applyEdges(rect);
}

// The result is upright even for a rotated element: a 100 x 50 area turned by 90 degrees covers 50
// x 100 on the scene. The align methods measure with this.
QRectF Base::sceneContentRect() const {
	return mapRectToScene(paintRect());
}

QPointF Base::getTopLeft() const {
	const auto bounds = boundingRect();
	const auto corner = mapToScene(bounds.topLeft());
	const auto centre = mapToScene(bounds.center());
	auto turn = QTransform();
	// QTransform applies the last call first: the centre moves to the origin, the rotation is
	// undone there, and the centre moves back.
	turn.translate(centre.x(), centre.y());
	turn.rotate(-rotation());
	turn.translate(-centre.x(), -centre.y());
	return turn.map(corner);
}

QSizeF Base::stretchSize() {
	const auto size = double(st::itemBorder.controlSize);
	return QSizeF(size, size);
}

int Base::getInitHeight() {
	const auto scene = CurrentScene();
	Expects(scene != nullptr);
	const auto area = scene->Template()->rect(203);
	// The fraction is cut, not rounded: 49.8 gives 49.
	return int(std::min(area.width(), area.height()));
}

// Like the other align methods, it lines up the content and not the bounds with their handle
// margin. The move passes through itemChange(), so a locked element stays where it is.
void Base::alignLeft() {
	if (const auto scene = this->scene()) {
		moveBy(scene->sceneRect().left() - sceneContentRect().left(), 0.);
	}
}

void Base::alignHorCenter() {
	if (const auto scene = this->scene()) {
		moveBy(
			scene->sceneRect().center().x() - sceneContentRect().center().x(),
			0.);
	}
}

void Base::alignRight() {
	if (const auto scene = this->scene()) {
		moveBy(scene->sceneRect().right() - sceneContentRect().right(), 0.);
	}
}

void Base::alignTop() {
	if (const auto scene = this->scene()) {
		moveBy(0., scene->sceneRect().top() - sceneContentRect().top());
	}
}

void Base::alignVerCenter() {
	if (const auto scene = this->scene()) {
		moveBy(
			0.,
			scene->sceneRect().center().y() - sceneContentRect().center().y());
	}
}

void Base::alignBottom() {
	if (const auto scene = this->scene()) {
		moveBy(0., scene->sceneRect().bottom() - sceneContentRect().bottom());
	}
}

bool Base::isLocked() const {
	return _locked;
}

void Base::setLocked(bool locked) {
	if (_locked == locked) {
		return;
	}
	// Stored before the partner is called: the partner calls back with the same value, and the
	// comparison above ends the exchange. The scene and the partner are updated before listeners
	// hear of the lock.
	_locked = locked;
	if (const auto scene = graphicsScene()) {
		scene->elementLockChanged(this);
	}
	if (_mirrorItem) {
		_mirrorItem->setLocked(locked);
	}
	_lockedChanges.fire_copy(locked);
}

bool Base::isMultiSelection() const {
	return _multiSelection;
}

bool Base::isMovedByMouse() const {
	return movedByMouse;
}

void Base::setHighLight(bool highLight) {
	if (_highLight != highLight) {
		_highLight = highLight;
		_highLightChanges.fire_copy(highLight);
		update();
	}
}

bool Base::isHighLight() const {
	return _highLight;
}

rpl::producer<bool> Base::lockedChanges() const {
	return _lockedChanges.events();
}

rpl::producer<bool> Base::selectedChanges() const {
	return _selectedChanges.events();
}

rpl::producer<QRectF> Base::rectChanges() const {
	return _rectChanges.events();
}

rpl::producer<QRectF> Base::positionChanging() const {
	return _positionChanging.events();
}

rpl::producer<QRectF> Base::positionChanged() const {
	return _positionChanged.events();
}

rpl::producer<bool> Base::multiSelectionChanges() const {
	return _multiSelectionChanges.events();
}

rpl::producer<> Base::changes() const {
	// The stream is created on first request, here in a const method and hence mutable. Until then
	// notifyChanged() has nobody to tell and does nothing.
	if (!_changes) {
		_changes = std::make_unique<rpl::event_stream<>>();
	}
	return _changes->events();
}

rpl::producer<ItemError> Base::errorNotify() const {
	if (!_errors) {
		_errors = std::make_unique<rpl::event_stream<ItemError>>();
	}
	return _errors->events();
}

void Base::notifyError(ItemError error) {
	// Errors raised before anyone has called errorNotify() are dropped, not queued.
	if (_errors) {
		_errors->fire_copy(error);
	}
}

void Base::notifyLockIconClicked() {
	_lockIconClicks.fire({});
}

rpl::producer<> Base::lockIconClicked() const {
	return _lockIconClicks.events();
}

rpl::producer<bool> Base::highLightChanges() const {
	return _highLightChanges.events();
}

void Base::notifyChanged() {
	if (_changes) {
		_changes->fire({});
	}
}

rpl::lifetime &Base::lifetime() {
	return _lifetime;
}

std::string Base::toStdString() const {
	return Json::Dump(serialization());
}

QString Base::toQString() const {
	return QString::fromStdString(toStdString());
}

QByteArray Base::toQByteArray() const {
	return QByteArray::fromStdString(toStdString());
}

bool Base::getIsMirrorSelected() const {
	return _isMirrorSelected;
}

void Base::setIsMirrorSelected(bool mirror) {
	_isMirrorSelected = mirror;
}

double Base::widthDivHeight() const {
	return 0.;
}

double Base::autoWidth() const {
	return 0.;
}

QString Base::mirrorId() const {
	return _mirrorId;
}

void Base::setMirrorId(const QString &id) {
	_mirrorId = id;
}

Base *Base::mirrorItem() const {
	return _mirrorItem;
}

// Tying a to b first releases a's old partner, then b does the same and calls back to a, where the
// first comparison ends the recursion. The mirror id is separate and stays as it was.
void Base::setMirrorItem(Base *partner) {
	if (_mirrorItem == partner) {
		return;
	} else if (_mirrorItem && _mirrorItem->_mirrorItem == this) {
		_mirrorItem->_mirrorItem = nullptr;
	}
	_mirrorItem = partner;
	if (partner) {
		partner->setMirrorItem(this);
	}
}

quint64 Base::elementId() const {
	return _elementId;
}

Graphics::Scene *Base::graphicsScene() const {
	// Null both for an element in no scene and for one in a plain QGraphicsScene.
	return qobject_cast<Graphics::Scene*>(scene());
}

Graphics::View *Base::graphicsView() const {
	const auto scene = graphicsScene();
	return scene ? scene->view() : nullptr;
}

QColor Base::selectColor() const {
	const auto scene = graphicsScene();
	return scene ? scene->elementSelectColor() : st::itemBorder.color->c;
}

Base *CovertBaseItem(QGraphicsItem *item) {
	return dynamic_cast<Base*>(item);
}

// Null entries and items that are not elements are skipped, so the result keeps the order but may
// be shorter; do not match the two lists by index.
QList<Base*> CovertBaseItems(const QList<QGraphicsItem*> &items) {
	auto result = QList<Base*>();
	result.reserve(items.size());
	for (const auto item : items) {
		if (const auto element = CovertBaseItem(item)) {
			result.push_back(element);
		}
	}
	return result;
}

QGraphicsItem *CovertBaseTQGraphicsItem(Base *item) {
	return item;
}

QList<QGraphicsItem*> CovertBaseTQGraphicsItems(const QList<Base*> &items) {
	auto result = QList<QGraphicsItem*>();
	result.reserve(items.size());
	for (const auto item : items) {
		if (item) {
			result.push_back(item);
		}
	}
	return result;
}

bool conflict(const QList<QGraphicsItem*> &items) {
	// An empty selection counts as a conflict since it has no page to show, while a single item
	// has nothing to disagree with, whatever its type.
	if (items.isEmpty()) {
		return true;
	} else if (items.size() == 1) {
		return false;
	}
	const auto first = items.front();
	// Two or more items led by a table conflict even if all of them are tables.
	if (!first || first->type() == kTableType) {
		return true;
	}
	const auto kind = first->type();
	const auto bindable = (kind == 4 || kind == 5 || kind == 9);
	const auto bound = [](QGraphicsItem *item) {
		const auto element = CovertBaseItem(item);
		return element && element->isMatchExcel();
	};
	for (const auto item : items) {
		if (!item || item->type() != kind) {
			// For the bindable types equal kinds are not enough: an element bound to Excel data
			// and an unbound one still conflict.
			return true;
		} else if (bindable && bound(item) != bound(first)) {
			return true;
		}
	}
	// Items of these two types conflict even among themselves. The exception is exactly two items
	// of which at least one is a mirror; three of them conflict in any case.
	if (kind == 0 || kind == 2) {
		const auto mirror = [](QGraphicsItem *item) {
			const auto element = CovertBaseItem(item);
			return element && element->getIsMirrorSelected();
		};
		return !(items.size() == 2
			&& (mirror(items[0]) || mirror(items[1])));
	}
	return false;
}

} // namespace Graphics::Item
