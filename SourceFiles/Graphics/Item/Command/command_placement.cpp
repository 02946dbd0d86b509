/*
 * Changes where elements stand: locking, moving, dragging, rotating and even spacing. Move shifts
 * by offsets and can then align an element's content to a place kept earlier or to the label;
 * DragMove builds on it and writes back the alignments found at the press. Rotate records exact
 * placements around the turn, while Equidistant only adds or subtracts displacements. Lists run
 * parallel to elements(), so null or unsuitable items still take up an entry. LockState skips its
 * first redo, and DragMove skips one while its flag is set, so in those cases the elements must
 * already be in the new state.
 */
#include "Graphics/Item/Command/command_placement.h"

#include "Graphics/Item/item_excel.h"
#include "Graphics/widgets/graphics_scene.h"

#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsScene>

#include <utility>

namespace Graphics::Item::Command {
namespace {

// The label alignment an alignment field leaves on an element.
[[nodiscard]] int AlignmentAfter(int field, int current) {
	// Tested first, so current matters only for kNoAlign. Otherwise 1 to 3 pass through and other
	// values become 0.
	if (field == kNoAlign) {
		return current;
	}
	return (field >= 1 && field <= 3) ? field : 0;
}

// True for just the values on which the switches in align() move an element.
[[nodiscard]] bool Aligns(int field) {
	return (field >= 1 && field <= 3);
}

} // namespace

LockState::LockState(
	const QList<QGraphicsItem*> &items,
	const QString &text,
	Graphics::Scene *scene,
	Callback callback,
	Base *parent,
	bool lock)
: ListCommand(items, text, scene, std::move(callback), parent)
, _lock(lock) {
}

void LockState::apply(bool locked) {
	for (const auto &item : elements()) {
		if (item) {
			item->setLocked(locked);
		}
	}
}

void LockState::setLockedBefore(QList<bool> locked) {
	_lockedBefore = std::move(locked);
}

void LockState::undo() {
	// Without a record all elements get the opposite of _lock. With one, locking an unlocked and a
	// locked element and undoing it leaves the second locked; an index without an entry falls back
	// to !_lock.
	if (_lockedBefore.isEmpty()) {
		apply(!_lock);
	} else {
		forEach<Graphics::Item::Base>([&](Graphics::Item::Base *element, int i) {
			element->setLocked(ValueAt(_lockedBefore, i, !_lock));
		});
	}
	Base::undo();
}

void LockState::redo() {
	// Qt's undo stack calls redo() when a command is pushed. That first call changes nothing and
	// skips Base::redo(), so the code that pushes the command has to set the locks itself.
	if (!_firstRedo) {
		_firstRedo = true;
		return;
	}
	apply(_lock);
	Base::redo();
}

LockItem::LockItem(
	const QList<QGraphicsItem*> &items,
	const QString &text,
	Graphics::Scene *scene,
	Callback callback,
	Base *parent)
: LockState(items, text, scene, std::move(callback), parent, true) {
}

LockItem::LockItem(
	const QList<QGraphicsItem*> &items,
	Graphics::Scene *scene,
	Callback callback,
	Base *parent)
: LockItem(items, Text(Id::LockItem), scene, std::move(callback), parent) {
}

int LockItem::id() const {
	return Id::LockItem;
}

UnlockItem::UnlockItem(
	const QList<QGraphicsItem*> &items,
	const QString &text,
	Graphics::Scene *scene,
	Callback callback,
	Base *parent)
: LockState(items, text, scene, std::move(callback), parent, false) {
}

UnlockItem::UnlockItem(
	const QList<QGraphicsItem*> &items,
	Graphics::Scene *scene,
	Callback callback,
	Base *parent)
: UnlockItem(items, Text(Id::UnlockItem), scene, std::move(callback), parent) {
}

int UnlockItem::id() const {
	return Id::UnlockItem;
}

Move::Move(
	const MoveState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ListCommand(state.items, text, scene, std::move(callback), parent)
, _offsets(state.offsets)
, _undoHorizontalAlign(state.undoHorizontalAlign)
, _undoVerticalAlign(state.undoVerticalAlign)
, _redoHorizontalAlign(state.redoHorizontalAlign)
, _redoVerticalAlign(state.redoVerticalAlign)
, _undoContentLeft(state.undoContentLeft)
, _skipFirstAlign(state.skipFirstAlign)
, _alignmentsBefore(state.alignmentsBefore)
, _alignmentsAfter(state.alignmentsAfter)
, _label(scene->sceneRect()) {
	// The frames describe the elements as they are at construction; settledShift() later compares
	// against them. A null item gets an empty frame to keep the indexes in step.
	for (const auto &item : elements()) {
		_frames.push_back(item
			? Frame{
				item->pos(),
				item->transformOriginPoint(),
				item->rotation(),
				item->boundingRect(),
				item->paintRect(),
			}
			: Frame());
	}
}

Move::Move(
	const MoveState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: Move(state, Text(Id::Move), scene, std::move(callback), parent) {
}

// Has to run while the elements still stand where they did before the edit, because align() adds
// the offset itself for the place after it. If no field aligns, the places are not needed and are
// not measured.
void Move::keepPlaces() {
	if (!Aligns(_undoHorizontalAlign)
		&& !Aligns(_undoVerticalAlign)
		&& !Aligns(_redoHorizontalAlign)
		&& !Aligns(_redoVerticalAlign)) {
		return;
	}
	_contentBefore.clear();
	for (const auto &item : elements()) {
		const auto element = dynamic_cast<Graphics::Item::Excel*>(item.data());
		_contentBefore.push_back(element ? element->sceneContentRect() : QRectF());
	}
}

// Tells how far the top-left corner of a turned element's painted area shifted because its size
// changed since construction. At 90 degrees, a paint rectangle grown from 100 x 40 to 100 x 60 at
// the same corner gives (-20, 0). The result is zero for an unturned element, unchanged bounds or
// an unknown index.
QPointF Move::settledShift(
		const Graphics::Item::Excel *element,
		int index) const {
	if (index < 0 || index >= _frames.size()) {
		return QPointF();
	}
	const auto &frame = _frames[index];
	if (frame.rotation == 0. || element->boundingRect() == frame.bounds) {
		return QPointF();
	}
	// Both rectangles go through the same transform, so position and origin cancel out in the
	// subtraction and a later move of the element does not disturb the result.
	auto turn = QTransform();
	turn.translate(
		frame.position.x() + frame.origin.x(),
		frame.position.y() + frame.origin.y());
	turn.rotate(frame.rotation);
	turn.translate(-frame.origin.x(), -frame.origin.y());
	return turn.mapRect(element->paintRect()).topLeft()
		- turn.mapRect(frame.paint).topLeft();
}

void Move::align(
		Graphics::Item::Excel *element,
		int horizontal,
		int vertical,
		bool after) {
	if (!element || !element->scene()) {
		return;
	}
	// The element's place before or after the edit, else the label.
	auto place = _label;
	for (auto i = 0; i != elements().size() && i != _contentBefore.size(); ++i) {
		// An empty kept rectangle, as for an item that is not an Excel element, leaves the label
		// as the place.
		if (elements()[i].data() == element && !_contentBefore[i].isNull()) {
			place = _contentBefore[i].translated(settledShift(element, i));
			if (after && i < _offsets.size()) {
				place.translate(_offsets[i].toPointF());
			}
			break;
		}
	}
	auto content = element->sceneContentRect();
	switch (horizontal) {
	// With a place from 10 to 50 and content from 20 to 40, case 1 moves by -10, case 2 by 0 and
	// case 3 by +10.
	case 1: element->moveBy(place.left() - content.left(), 0.); break;
	case 2: element->moveBy(place.center().x() - content.center().x(), 0.); break;
	case 3: element->moveBy(place.right() - content.right(), 0.); break;
	default: break;
	}
	content = element->sceneContentRect();
	switch (vertical) {
	case 1: element->moveBy(0., place.top() - content.top()); break;
	case 2: element->moveBy(0., place.center().y() - content.center().y()); break;
	case 3: element->moveBy(0., place.bottom() - content.bottom()); break;
	default: break;
	}
	// Set even when nothing moved: a field that is neither kNoAlign nor 1 to 3 clears the
	// alignment to 0.
	element->horizontalAlign = AlignmentAfter(horizontal, element->horizontalAlign);
	element->verticalAlign = AlignmentAfter(vertical, element->verticalAlign);
}

void Move::undoItemAlign(Graphics::Item::Excel *element) {
	align(element, _undoHorizontalAlign, _undoVerticalAlign, false);
}

void Move::redoItemAlign(Graphics::Item::Excel *element) {
	align(element, _redoHorizontalAlign, _redoVerticalAlign, true);
}

void Move::undo() {
	// Kept in a named variable so that it lives until the method returns and spans Base::undo()
	// too.
	const auto batch = Graphics::Scene::SelectionBatch(scene());
	for (auto i = 0; i != elements().size(); ++i) {
		const auto &item = elements()[i];
		if (!item) {
			continue;
		}
		if (i < _offsets.size()) {
			item->moveBy(-_offsets[i].x(), -_offsets[i].y());
		}
		const auto bindable = dynamic_cast<Graphics::Item::Excel*>(item.data());
		if (!bindable) {
			continue;
		}
		undoItemAlign(bindable);
		// Runs after the alignment and so decides the final horizontal place. With a recorded left
		// of 30, a settled shift of -20 and content now at 25, the element moves by -15, to 10.
		if (_undoContentLeft != kNoContentLeft) {
			bindable->moveBy(
				_undoContentLeft
					+ settledShift(bindable, i).x()
					- bindable->sceneContentRect().left(),
				0.);
		}
		// Must come last, as undoItemAlign() has just written both alignment fields.
		if (i < _alignmentsBefore.size()) {
			bindable->horizontalAlign = _alignmentsBefore[i].first;
			bindable->verticalAlign = _alignmentsBefore[i].second;
		}
	}
	Base::undo();
}

void Move::redo() {
	const auto batch = Graphics::Scene::SelectionBatch(scene());
	for (auto i = 0; i != elements().size(); ++i) {
		const auto &item = elements()[i];
		if (!item) {
			continue;
		}
		if (i < _offsets.size()) {
			item->moveBy(_offsets[i].x(), _offsets[i].y());
		}
		const auto bindable = dynamic_cast<Graphics::Item::Excel*>(item.data());
		// bindable may be null here; align() returns at once for it. The flag is cleared only
		// after the loop, so the first redo skips aligning for all elements and later ones do it.
		if (!_skipFirstAlign) {
			redoItemAlign(bindable);
		}
		if (bindable && i < _alignmentsAfter.size()) {
			bindable->horizontalAlign = _alignmentsAfter[i].first;
			bindable->verticalAlign = _alignmentsAfter[i].second;
		}
	}
	_skipFirstAlign = false;
	Base::redo();
}

int Move::id() const {
	return Id::Move;
}

bool Move::mergeWith(const QUndoCommand *other) {
	const auto move = dynamic_cast<const Move*>(other);
	// A DragMove passes the cast as well, so the id comparison is what keeps it out.
	if (!move || other->id() != id()) {
		return false;
	}
	if (move->elements().size() != elements().size()
		|| move->_offsets.size() != _offsets.size()) {
		return false;
	}
	for (auto i = 0; i != elements().size(); ++i) {
		if (move->elements()[i].data() != elements()[i].data()) {
			return false;
		}
	}
	// Qt passes the later command as the argument, so offsets add up: (5, 0) and then (3, 2)
	// become (8, 2), undone in one step. The kept places stay those of this earlier command, which
	// the summed offset starts from.
	for (auto i = 0; i != _offsets.size(); ++i) {
		_offsets[i] += move->_offsets[i];
	}
	if (!move->_alignmentsAfter.isEmpty()) {
		// A move that left the alignments as they were gives back the
		// ones the merged move found.
		if (_alignmentsBefore.isEmpty()) {
			_alignmentsBefore = move->_alignmentsBefore;
		}
		_alignmentsAfter = move->_alignmentsAfter;
	}
	return true;
}

const QList<QVector2D> &Move::offsets() const {
	return _offsets;
}

DragMove::DragMove(
	const MoveState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: Move(state, scene, std::move(callback), parent) {
	// The current alignments are stored as the "after" values, so the command must be built once
	// the drag has changed them. An entry is added for other elements too, to keep the indexes in
	// step.
	for (const auto &element : elements()) {
		auto entry = Alignments();
		if (const auto bindable = dynamic_cast<Graphics::Item::Excel*>(element.data())) {
			// Only a pressed element had its alignments cleared.
			const auto atPress = bindable->takeAlignAtPress();
			entry.bindable = atPress.has_value();
			entry.horizontalAfter = bindable->horizontalAlign;
			entry.verticalAfter = bindable->verticalAlign;
			entry.horizontalBefore = atPress ? atPress->horizontal : entry.horizontalAfter;
			entry.verticalBefore = atPress ? atPress->vertical : entry.verticalAfter;
			// A dragged copy moved its source and cleared both.
			const auto copy = Graphics::Item::MirrorPartner(bindable);
			const auto copyAtPress = copy
				? copy->takeAlignAtPress()
				: std::nullopt;
			if (copyAtPress) {
				entry.copy = true;
				entry.copyHorizontalAfter = copy->horizontalAlign;
				entry.copyVerticalAfter = copy->verticalAlign;
				entry.copyHorizontalBefore = copyAtPress->horizontal;
				entry.copyVerticalBefore = copyAtPress->vertical;
			}
		}
		_alignments.push_back(entry);
	}
}

void DragMove::applyAlignments(bool after) const {
	for (auto i = 0; i != elements().size() && i != _alignments.size(); ++i) {
		const auto &entry = _alignments[i];
		const auto bindable = dynamic_cast<Graphics::Item::Excel*>(elements()[i].data());
		if (!bindable) {
			continue;
		}
		if (entry.bindable) {
			bindable->horizontalAlign = after ? entry.horizontalAfter : entry.horizontalBefore;
			bindable->verticalAlign = after ? entry.verticalAfter : entry.verticalBefore;
		}
		// The partner is looked up on each call rather than stored, so an entry whose partner no
		// longer exists is skipped.
		const auto copy = Graphics::Item::MirrorPartner(bindable);
		if (entry.copy && copy) {
			copy->horizontalAlign = after ? entry.copyHorizontalAfter : entry.copyHorizontalBefore;
			copy->verticalAlign = after ? entry.copyVerticalAfter : entry.copyVerticalBefore;
		}
	}
}

void DragMove::undo() {
	Move::undo();
	// Follows Move::undo(), which may write the alignment fields itself; the values from the press
	// have to win.
	applyAlignments(false);
}

void DragMove::redo() {
	// The flag is used up by one call, which applies no offsets and does not reach Base::redo().
	if (_skipNextRedo) {
		_skipNextRedo = false;
		return;
	}
	Move::redo();
	applyAlignments(true);
}

int DragMove::id() const {
	return Id::DragMove;
}

bool DragMove::mergeWith(const QUndoCommand *other) {
	(void)other;
	// Refusing to merge keeps successive drags as separate undo steps.
	return false;
}

Rotate::Rotate(
	const RotateState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ListCommand(state.items, text, scene, std::move(callback), parent)
, _clockwise(state.clockwise)
, _before(placements()) {
}

Rotate::Rotate(
	const RotateState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: Rotate(state, Text(Id::Rotate), scene, std::move(callback), parent) {
}

void Rotate::turn(bool clockwise) {
	for (const auto &item : elements()) {
		if (item) {
			item->rotate(clockwise);
		}
	}
}

// Null items get a default entry, so place() can match the list to the elements by index.
QList<Rotate::Placement> Rotate::placements() const {
	auto result = QList<Placement>();
	for (const auto &item : elements()) {
		result.push_back(item
			? Placement{ item->pos(), item->transformOriginPoint(), item->rotation() }
			: Placement());
	}
	return result;
}

void Rotate::place(const QList<Placement> &list) {
	const auto &all = elements();
	for (auto i = 0; i != all.size() && i != list.size(); ++i) {
		const auto item = all[i].data();
		if (!item) {
			continue;
		}
		const auto &placement = list[i];
		// A locked element refuses to move.
		const auto locked = item->isLocked();
		item->setLocked(false);
		item->setTransformOriginPoint(placement.origin);
		item->setRotation(placement.rotation);
		item->setPos(placement.position);
		item->setLocked(locked);
	}
}

void Rotate::undo() {
	// The opposite turn goes through the element's own rotate(); place() then overwrites origin,
	// angle and position with the recorded numbers, so repeated undo and redo cannot make them
	// drift.
	turn(!_clockwise);
	place(_before);
	Base::undo();
}

void Rotate::redo() {
	turn(_clockwise);
	// An empty list marks the first redo, whose outcome is recorded; later redos return to exactly
	// that.
	if (_after.isEmpty()) {
		_after = placements();
	} else {
		place(_after);
	}
	Base::redo();
}

int Rotate::id() const {
	return Id::Rotate;
}

Equidistant::Equidistant(
	const QList<QPair<QGraphicsItem*, QPointF>> &pairs,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback)
: Base(text, scene, std::move(callback)) {
	_pairs.reserve(pairs.size());
	for (const auto &pair : pairs) {
		_pairs.push_back({ Guard(pair.first), pair.second });
	}
}

// A displacement of (4, -2) moves the element by just that on redo and by (-4, 2) on undo. Null
// items and zero displacements are passed over.
void Equidistant::shift(double sign) {
	for (const auto &[item, displacement] : _pairs) {
		if (item && !displacement.isNull()) {
			item->moveBy(sign * displacement.x(), sign * displacement.y());
		}
	}
}

void Equidistant::undo() {
	shift(-1.);
	Base::undo();
}

void Equidistant::redo() {
	shift(1.);
	Base::redo();
}

int Equidistant::id() const {
	return Id::Equidistant;
}

void Equidistant::updateMirrorItem(const MirrorMap &map) {
	// Taken by reference so that Remap() works on the stored pair and not on a copy; the
	// displacement stays with the pair.
	for (auto &pair : _pairs) {
		Remap(pair.first, map);
	}
}

QList<QGraphicsItem*> Equidistant::getItems() const {
	auto result = QList<QGraphicsItem*>();
	result.reserve(_pairs.size());
	for (const auto &pair : _pairs) {
		// Can add a null pointer, as the result keeps one entry per pair, so callers must check
		// the items.
		result.push_back(pair.first.data());
	}
	return result;
}

} // namespace Graphics::Item::Command
