/*
 * Sets up the shared canvas for the command tests and turns its elements into lines of text, so
 * that scene states can be compared as strings. Describe writes one element and Desk::state
 * gathers such lines, with an element count at the end. Desk keeps the callbacks heard by its
 * recorder in calls, and WalkCommand uses them to tell whether a push applied its change.
 * WalkCommand then drives a command through push, undo, redo and undo, comparing the scene's
 * selection with the items the command names.
 */
#include "command_fixture.h"

#include <QtWidgets/QUndoStack>

namespace test::graphics {
namespace {

using namespace Graphics::Item;

// Three fixed decimals absorb rounding left by moving an element there and back: 20.00001 and 20
// both give "20.000".
QString Number(double value) {
	return QString::number(value, 'f', 3);
}

QString Point(QPointF point) {
	return Number(point.x()) + ',' + Number(point.y());
}

QString Rect(const QRectF &rect) {
	return Point(rect.topLeft()) + ' ' + Number(rect.width()) + 'x' + Number(rect.height());
}

} // namespace

// Null gives "gone", which is how an element from made reads once it has been destroyed.
std::string Describe(const Base *element) {
	if (!element) {
		return "gone";
	}
	// The first piece is wrapped in QString because two plain character pointers cannot be joined
	// with +.
	auto line = QString(element->scene() ? "in " : "out ")
		+ Point(element->pos()) + ' '
		+ Rect(element->rect())
		+ (element->isLocked() ? " locked" : "")
		+ " turn " + Number(element->rotation())
		+ " about " + Point(element->transformOriginPoint())
		+ (element->isFixedWidth() ? " fixed" : "");
	// The pairing id and the copy are reported separately, so an element that has an id but no
	// copy reads differently from a complete pair.
	const auto copy = element->mirrorItem();
	line += element->mirrorId().isEmpty() ? " unpaired" : " paired";
	if (copy) {
		line += " copy " + QString(copy->scene() ? "in " : "out ")
			+ Point(copy->pos()) + " turn " + Number(copy->rotation())
			+ (copy->isLocked() ? " locked" : "");
	}
	if (const auto bindable = dynamic_cast<const Excel*>(element)) {
		line += QString(" align %1,%2 text \"%3\" serial %4+%5 %6/%7/%8")
			.arg(bindable->horizontalAlign)
			.arg(bindable->verticalAlign)
			.arg(bindable->text())
			.arg(bindable->serialNoStart)
			.arg(bindable->serialNoIncrement)
			.arg(bindable->serialNoPrefix)
			.arg(bindable->serialNoLength)
			.arg(bindable->serialNoSuffix);
	}
	return line.toStdString();
}

Desk::Desk()
: canvas(QSizeF(400., 240.)) {
	RegisterTestKind();
	a = canvas.add(std::make_unique<PlainElement>(), QRectF(20., 20., 60., 40.));
	b = canvas.add(std::make_unique<PlainElement>(), QRectF(120., 20., 60., 40.));
	c = canvas.add(std::make_unique<PlainElement>(), QRectF(220., 20., 60., 40.));
	d = canvas.add(std::make_unique<BoundElement>(ElementOptions(), true), QRectF(20., 120., 80., 40.));
}

Desk::~Desk() = default;

// The callback holds this, so the desk has to stay at its address for as long as a command may
// call it.
Graphics::Item::Command::Callback Desk::recorder() {
	return [this](int id, Command::Action action) {
		calls.emplace_back(id, action);
	};
}

QUndoStack *Desk::stack() const {
	return canvas.view()->undoStack();
}

Graphics::Scene *Desk::scene() const {
	return canvas.scene();
}

void Desk::push(QUndoCommand *command) {
	canvas.view()->push(command);
}

// Kept as a QPointer, which turns null when the element is destroyed, so a test can ask later
// whether a command has freed it.
PlainElement *Desk::make(const QRectF &content) {
	const auto result = canvas.add(std::make_unique<PlainElement>(), content);
	made.push_back(result);
	return result;
}

std::vector<std::string> Desk::state() const {
	auto result = std::vector<std::string>();
	// The casts give the list one element type, since the last pointer is of another class.
	for (const auto element : { (const Base*)a, (const Base*)b, (const Base*)c, (const Base*)d }) {
		result.push_back(Describe(element));
	}
	for (const auto &element : made) {
		result.push_back(Describe(element.data()));
	}
	result.push_back("elements " + std::to_string(scene()->itemList(false).size()));
	return result;
}

QList<QGraphicsItem*> Desk::selected() const {
	return scene()->selectedItemList(false);
}

// Walks the scene's list and not the command's, so the result has the same order as selected() and
// the two can be compared directly. Items outside the scene drop out, and a command that is no
// Command::Base gives an empty list.
QList<QGraphicsItem*> Desk::expectedSelection(const QUndoCommand *command) const {
	const auto base = dynamic_cast<const Command::Base*>(command);
	const auto mine = base ? base->getItems() : QList<QGraphicsItem*>();
	auto result = QList<QGraphicsItem*>();
	for (const auto item : scene()->itemList(false)) {
		if (mine.contains(item)) {
			result.push_back(item);
		}
	}
	return result;
}

// The stack takes ownership of the command with the push. On return it is still on the stack but
// undone, so the caller's elements are back in their old state.
Walk WalkCommand(
		Desk &desk,
		QUndoCommand *command,
		const std::function<std::string()> &read) {
	auto result = Walk();
	desk.calls.clear();
	result.states.push_back(read());
	const auto step = [&](const std::function<void()> &action, bool selects) {
		action();
		result.states.push_back(read());
		if (selects && desk.selected() != desk.expectedSelection(command)) {
			result.selectionFollowed = false;
		}
	};
	const auto stack = desk.stack();
	const auto before = desk.calls.size();
	// The selection is not checked inside this step, because a command that skips its first redo
	// leaves the selection as it was. The callback count tells the two kinds apart, so the check
	// after a push needs a command with a recorder.
	step([&] { desk.push(command); }, false);
	// A push that ran the command's change ends with its selection.
	if (desk.calls.size() != before && desk.selected() != desk.expectedSelection(command)) {
		result.selectionFollowed = false;
	}
	step([&] { stack->undo(); }, true);
	step([&] { stack->redo(); }, true);
	step([&] { stack->undo(); }, true);
	result.calls = desk.calls;
	return result;
}

} // namespace test::graphics
