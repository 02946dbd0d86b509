#pragma once

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_text.h"

namespace Graphics::Item::Command {

// The layout of the two bound texts of a cable label (id 75); the push
// applies the after state.
class BoundTextLayout final : public Base {
public:
	// The saved state of one bound text.
	struct Snapshot {
		QGraphicsItem *item = nullptr;
		double rotation = 0.;
		bool editable = true;
		QString text;
		bool edited = false;
		bool selected = false;
		Graphics::Item::Text::BoundStyle style;
	};
	struct State {
		QList<Snapshot> before;
		QList<Snapshot> after;
	};

	BoundTextLayout(
		const State &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	BoundTextLayout(
		const State &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	void updateMirrorItem(const MirrorMap &map) override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

	// The four passes over the snapshots: begin, content, end, selection.
	void applySnapshots(const QList<Snapshot> &snapshots) const;
	void fireAction(Action action);

private:
	struct Held {
		ElementPtr item;
		Snapshot snapshot;
	};
	[[nodiscard]] static QList<Held> Hold(const QList<Snapshot> &snapshots);
	[[nodiscard]] static QList<Snapshot> Release(const QList<Held> &held);

	QList<Held> _before;
	QList<Held> _after;

};

} // namespace Graphics::Item::Command
