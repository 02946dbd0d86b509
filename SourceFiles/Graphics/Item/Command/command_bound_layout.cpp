/*
 * Puts recorded text, rotation, style, editability and selection back on bound text elements when
 * the command is undone or redone. The constructor stores both states behind guarded pointers
 * through Hold; undo and redo turn one of them back into plain snapshots through Release, apply it
 * and then report the action through the callback. No redo is skipped, so the after state must be
 * complete when the command is built.
 */
#include "Graphics/Item/Command/command_bound_layout.h"

namespace Graphics::Item::Command {

BoundTextLayout::BoundTextLayout(
	const State &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: Base(text, scene, std::move(callback), parent)
, _before(Hold(state.before))
, _after(Hold(state.after)) {
}

BoundTextLayout::BoundTextLayout(
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: BoundTextLayout(
	state,
	Text(Id::BoundTextLayout),
	scene,
	std::move(callback),
	parent) {
}

auto BoundTextLayout::Hold(const QList<Snapshot> &snapshots) -> QList<Held> {
	auto result = QList<Held>();
	for (const auto &snapshot : snapshots) {
		result.push_back({ Guard(snapshot.item), snapshot });
	}
	return result;
}

auto BoundTextLayout::Release(const QList<Held> &held) -> QList<Snapshot> {
	auto result = QList<Snapshot>();
	for (const auto &[item, snapshot] : held) {
		// The item pointer inside the stored snapshot is not touched by updateMirrorItem, which
		// remaps the guard alone; the copy therefore takes its item from the guard.
		auto copy = snapshot;
		copy.item = ItemOf(item);
		result.push_back(copy);
	}
	return result;
}

void BoundTextLayout::undo() {
	applySnapshots(Release(_before));
	fireAction(Action::Undo);
}

void BoundTextLayout::redo() {
	applySnapshots(Release(_after));
	fireAction(Action::Redo);
}

int BoundTextLayout::id() const {
	return Id::BoundTextLayout;
}

void BoundTextLayout::updateMirrorItem(const MirrorMap &map) {
	for (auto &held : _before) {
		Remap(held.item, map);
	}
	for (auto &held : _after) {
		Remap(held.item, map);
	}
}

QList<QGraphicsItem*> BoundTextLayout::getItems() const {
	return {};
}

void BoundTextLayout::applySnapshots(const QList<Snapshot> &snapshots) const {
	const auto text = [](const Snapshot &snapshot) {
		// A null item, or one that is not a text, casts to null and is skipped by the passes
		// below.
		return dynamic_cast<Graphics::Item::Text*>(snapshot.item);
	};
	// A pass ends for the whole list before the next starts: with two texts, both have begun
	// before either gets its content.
	for (const auto &snapshot : snapshots) {
		if (const auto element = text(snapshot)) {
			element->beginBoundSnapshotApply();
		}
	}
	for (const auto &snapshot : snapshots) {
		if (const auto element = text(snapshot)) {
			element->applyBoundSnapshotContent(
				snapshot.text,
				snapshot.edited,
				snapshot.rotation,
				snapshot.style);
		}
	}
	for (const auto &snapshot : snapshots) {
		if (const auto element = text(snapshot)) {
			element->endBoundSnapshotApply(snapshot.editable);
		}
	}
	for (const auto &snapshot : snapshots) {
		if (const auto element = text(snapshot)) {
			// The flags are read after the end pass. A text that is not selectable then is wanted
			// unselected, even if its snapshot says selected.
			const auto wanted = (element->flags() & QGraphicsItem::ItemIsSelectable)
				&& snapshot.selected;
			if (element->isSelected() != wanted) {
				element->setSelected(wanted);
			}
		}
	}
}

void BoundTextLayout::fireAction(Action action) {
	callBack(action);
}

} // namespace Graphics::Item::Command
