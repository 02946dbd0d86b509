#pragma once

#include "Graphics/Item/Command/command_records.h"

#include <QtCore/QPair>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QVector2D>

namespace Graphics::Item {
class Excel;
} // namespace Graphics::Item

namespace Graphics::Item::Command {

// The lock state of elements; the push changes nothing (the scene has
// locked or unlocked them already).
class LockState : public ListCommand {
public:
	void undo() override;
	void redo() override;

	// The lock each element had before the edit, by index; undo gives
	// each its own back. Without them undo sets the opposite lock.
	void setLockedBefore(QList<bool> locked);

protected:
	LockState(
		const QList<QGraphicsItem*> &items,
		const QString &text,
		Graphics::Scene *scene,
		Callback callback,
		Base *parent,
		bool lock);

private:
	void apply(bool locked);

	QList<bool> _lockedBefore;
	bool _lock = true;
	bool _firstRedo = false;

};

// Elements the scene has just locked (id 4).
class LockItem final : public LockState {
public:
	LockItem(
		const QList<QGraphicsItem*> &items,
		const QString &text,
		Graphics::Scene *scene,
		Callback callback,
		Base *parent = nullptr);
	LockItem(
		const QList<QGraphicsItem*> &items,
		Graphics::Scene *scene,
		Callback callback,
		Base *parent = nullptr);

	[[nodiscard]] int id() const override;

};

// Elements the scene has just unlocked (id 5).
class UnlockItem final : public LockState {
public:
	UnlockItem(
		const QList<QGraphicsItem*> &items,
		const QString &text,
		Graphics::Scene *scene,
		Callback callback,
		Base *parent = nullptr);
	UnlockItem(
		const QList<QGraphicsItem*> &items,
		Graphics::Scene *scene,
		Callback callback,
		Base *parent = nullptr);

	[[nodiscard]] int id() const override;

};

// The alignment fields say nothing with this value.
inline constexpr auto kNoAlign = -1;
// undoContentLeft says nothing with this value.
inline constexpr auto kNoContentLeft = -9999.;

// A move of elements, each by its own offset (scene units), with the label
// alignment of bindable elements for undo and redo (1 left or top,
// 2 centre, 3 right or bottom, kNoAlign leaves it, any other value none)
// and the content left edge an undo gives them back.
struct MoveState {
	QList<QGraphicsItem*> items;
	QList<QVector2D> offsets;
	int undoHorizontalAlign = kNoAlign;
	int undoVerticalAlign = kNoAlign;
	int redoHorizontalAlign = kNoAlign;
	int redoVerticalAlign = kNoAlign;
	double undoContentLeft = kNoContentLeft;
	// The next redo moves without the alignment step.
	bool skipFirstAlign = true;
	// Each element's label alignments (horizontal, vertical) before and
	// after a step that sets them one by one, as a group alignment clears
	// those of its bound elements; empty: only the fields above.
	QList<QPair<int, int>> alignmentsBefore;
	QList<QPair<int, int>> alignmentsAfter;
};

// A move from the position bar (id 6); the only commands that merge: a
// move of the same elements with as many offsets adds its offsets.
class Move : public ListCommand {
public:
	Move(
		const MoveState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	Move(
		const MoveState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	bool mergeWith(const QUndoCommand *other) override;

	[[nodiscard]] const QList<QVector2D> &offsets() const;

	void undoItemAlign(Graphics::Item::Excel *element);
	void redoItemAlign(Graphics::Item::Excel *element);

protected:
	// Keeps where each bindable element's content stands now, before the
	// edit moves it: undo and redo then align an element to its place
	// before and after the edit instead of to the label.
	void keepPlaces();

private:
	void align(
		Graphics::Item::Excel *element,
		int horizontal,
		int vertical,
		bool after);

	// Where each element's frame stood when the edit was built. A turned
	// element that settled to another size since (a code at another
	// printer) grows about its turning point, which moves its content:
	// the content places kept move with it by this much.
	struct Frame {
		QPointF position;
		QPointF origin;
		double rotation = 0.;
		QRectF bounds;
		QRectF paint;
	};
	[[nodiscard]] QPointF settledShift(
		const Graphics::Item::Excel *element,
		int index) const;

	QList<QVector2D> _offsets;
	QList<Frame> _frames;
	int _undoHorizontalAlign = kNoAlign;
	int _undoVerticalAlign = kNoAlign;
	int _redoHorizontalAlign = kNoAlign;
	int _redoVerticalAlign = kNoAlign;
	double _undoContentLeft = kNoContentLeft;
	bool _skipFirstAlign = true;
	QList<QPair<int, int>> _alignmentsBefore;
	QList<QPair<int, int>> _alignmentsAfter;
	// Where each bindable element's content stood before an alignment
	// (keepPlaces()). A label size leaves a bound element where it was with
	// its alignment, so that place need not be at the label's edge, and a
	// later label size leaves undo and redo where the edit left it.
	QList<QRectF> _contentBefore;
	// The label the edit aligned to, for an element with no place kept:
	// a later label size leaves undo and redo aligned to it.
	QRectF _label;

};

// A drag of elements (id 7): the push changes nothing, and it never
// merges.
class DragMove final : public Move {
public:
	DragMove(
		const MoveState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	bool mergeWith(const QUndoCommand *other) override;

private:
	// The label alignments of a bindable element before and after the
	// drag, which clears them.
	struct Alignments {
		bool bindable = false;
		int horizontalBefore = 0;
		int verticalBefore = 0;
		int horizontalAfter = 0;
		int verticalAfter = 0;
		// The same for its mirror copy, found afresh at each step (a
		// new label size makes the copies again).
		bool copy = false;
		int copyHorizontalBefore = 0;
		int copyVerticalBefore = 0;
		int copyHorizontalAfter = 0;
		int copyVerticalAfter = 0;
	};
	void applyAlignments(bool after) const;

	QList<Alignments> _alignments;
	bool _skipNextRedo = true;

};

// The twelve alignments of the tool bar, each a Move of its own id, built
// before the elements move.
template <int kId>
class Align final : public Move {
public:
	Align(
		const MoveState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr)
	: Move(state, Text(kId), scene, std::move(callback), parent) {
		keepPlaces();
	}

	[[nodiscard]] int id() const override {
		return kId;
	}

};

using LeftAlignItem = Align<Id::LeftAlignItem>;
using TopAlignItem = Align<Id::TopAlignItem>;
using RightAlignItem = Align<Id::RightAlignItem>;
using BottomAlignItem = Align<Id::BottomAlignItem>;
using HCenterAlignItem = Align<Id::HCenterAlignItem>;
using VCenterAlignItem = Align<Id::VCenterAlignItem>;
using LeftAlignLabel = Align<Id::LeftAlignLabel>;
using TopAlignLabel = Align<Id::TopAlignLabel>;
using RightAlignLabel = Align<Id::RightAlignLabel>;
using BottomAlignLabel = Align<Id::BottomAlignLabel>;
using HCenterAlignLabel = Align<Id::HCenterAlignLabel>;
using VCenterAlignLabel = Align<Id::VCenterAlignLabel>;

// A quarter turn of elements (id 8); the push turns them.
class Rotate final : public ListCommand {
public:
	struct RotateState {
		QList<QGraphicsItem*> items;
		bool clockwise = true;
	};

	Rotate(
		const RotateState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	Rotate(
		const RotateState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

private:
	// Where an element stands and how it is turned.
	struct Placement {
		QPointF position;
		QPointF origin;
		double rotation = 0.;
	};

	void turn(bool clockwise);
	[[nodiscard]] QList<Placement> placements() const;
	void place(const QList<Placement> &list);

	bool _clockwise = true;
	// Given back exactly: a code whose size follows the printer turns
	// about another centre once the printer changed.
	QList<Placement> _before;
	QList<Placement> _after;

};

// Equal spacing (id 77): each element with the displacement redo gives it;
// the push moves them. The caller chooses the text.
class Equidistant final : public Base {
public:
	Equidistant(
		const QList<QPair<QGraphicsItem*, QPointF>> &pairs,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	void updateMirrorItem(const MirrorMap &map) override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

private:
	void shift(double sign);

	QList<QPair<ElementPtr, QPointF>> _pairs;

};

} // namespace Graphics::Item::Command
