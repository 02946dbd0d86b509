#pragma once

#include "Graphics/Item/Command/command_base.h"

#include <QtCore/QRectF>

namespace Graphics::Item::Command {

// The text of elements with their rectangles before and after; only its
// kinds are pushed.
class Content : public Base {
public:
	struct ContentState {
		QList<QGraphicsItem*> items;
		QList<QString> oldTexts;
		// One per element, or shorter: a missing flag is whether the old
		// text is not empty.
		QList<bool> oldEdited;
		QString newText;
		bool newEdited = false;
		QList<QRectF> oldRects;
		QList<QRectF> newRects;
	};

	Content(
		const ContentState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void updateMirrorItem(const MirrorMap &map) override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

protected:
	QList<ElementPtr> _items;
	ContentState _state;

};

// An in-place edit of text elements (id 49); the push changes nothing.
class TextContent final : public Content {
public:
	TextContent(
		const ContentState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

private:
	bool _firstRedo = false;

};

} // namespace Graphics::Item::Command
