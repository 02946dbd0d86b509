#pragma once

#include "graphics_fixture.h"

#include "Graphics/Item/Command/command_base.h"

#include <QtCore/QPointer>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

class QUndoStack;

namespace test::graphics {

using Calls = std::vector<std::tuple<int, Graphics::Item::Command::Action>>;

// One line per element: alive, in the scene, position, rectangle, lock,
// rotation, fixed width, mirror pairing (the copy by where it stands, not
// by its identity) and, for bindable elements, the label alignment.
[[nodiscard]] std::string Describe(const Graphics::Item::Base *element);

// A canvas with three plain elements and a bindable one, a recorder of the
// command callbacks and room for elements a test makes.
struct Desk {
	Desk();
	~Desk();

	[[nodiscard]] Graphics::Item::Command::Callback recorder();
	[[nodiscard]] QUndoStack *stack() const;
	[[nodiscard]] Graphics::Scene *scene() const;
	void push(QUndoCommand *command);

	// An element placed on the canvas, deselected; kept in made.
	PlainElement *make(const QRectF &content);

	// The lines of a, b, c, d and every made element, then the number of
	// elements in the scene.
	[[nodiscard]] std::vector<std::string> state() const;
	// The selected elements of the scene and those of the command's
	// getItems() that are in it, each in scene order.
	[[nodiscard]] QList<QGraphicsItem*> selected() const;
	[[nodiscard]] QList<QGraphicsItem*> expectedSelection(
		const QUndoCommand *command) const;

	Canvas canvas;
	PlainElement *a = nullptr;
	PlainElement *b = nullptr;
	PlainElement *c = nullptr;
	BoundElement *d = nullptr;
	QList<QPointer<Graphics::Item::Base>> made;
	Calls calls;

};

// What a property read from the elements gives before a push and after
// each step of push, undo, redo, undo; the callbacks heard; and whether
// every step left exactly the command's elements selected.
struct Walk {
	std::vector<std::string> states;
	Calls calls;
	bool selectionFollowed = true;
};
[[nodiscard]] Walk WalkCommand(
	Desk &desk,
	QUndoCommand *command,
	const std::function<std::string()> &read);

} // namespace test::graphics
