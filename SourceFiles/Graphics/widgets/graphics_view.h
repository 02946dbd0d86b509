#pragma once

#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "rpl/producer.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsView>

#include <memory>

class QUndoCommand;
class QUndoStack;

namespace Graphics {

class Scene;
class Template;

namespace Item {
class Base;
class Mirror;
} // namespace Item

// A zoomable view of one label document, owning its scene and undo stack.
class View : public QGraphicsView {
	Q_OBJECT

public:
	enum class EditorKind {
		General = 1,
		Cable = 2,
	};

	static constexpr auto kUndoLimit = 50;

	View(
		QWidget *parent,
		std::shared_ptr<Graphics::Template> header,
		EditorKind kind = EditorKind::General);
	~View();

	[[nodiscard]] Scene *scene() const;
	[[nodiscard]] std::shared_ptr<Graphics::Template> header() const;
	[[nodiscard]] EditorKind editorKind() const;

	// Zoom, in percent.
	[[nodiscard]] int zoomValue() const;
	// The zoom widget's value.
	[[nodiscard]] int getZoomValue() const;
	void setZoomValue(int percent);

	// The document's undo stack; a pushed command runs its redo.
	void push(QUndoCommand *command);
	[[nodiscard]] QUndoStack *undoStack() const;

	// Saved state.
	void setSaved(bool saved);
	[[nodiscard]] bool isSaved() const;

	// Whether any selected element is locked.
	[[nodiscard]] bool allSelectedContainLocked() const;
	// An element's drag touched a selection with a locked element; the view
	// answers with the "Elements locked" toast, once per press.
	void notifyLockedDrag();
	[[nodiscard]] rpl::producer<> lockedDragEvents() const;
	// The selected elements (mirror copies included), one event-loop turn
	// after each selection change of the scene.
	[[nodiscard]] rpl::producer<QList<QGraphicsItem*>> selectionChanges() const;
	[[nodiscard]] Item::Mirror *mirror() const;

	// The room the rulers take around the viewport, in view pixels.
	[[nodiscard]] int getVerRulerBarRight() const;
	[[nodiscard]] int getHorRulerBarBottom() const;

protected:
	void mousePressEvent(QMouseEvent *e) override;

private:
	void scheduleSelectionFollowUp();
	void followSelection();

	std::shared_ptr<Graphics::Template> _header;
	EditorKind _kind = EditorKind::General;
	std::unique_ptr<Scene> _scene;
	std::unique_ptr<QUndoStack> _undoStack;
	std::unique_ptr<Item::Mirror> _mirror;
	int _zoom = 100;
	bool _saved = true;

	bool _selectionFollowUpPending = false;
	QList<QPointer<Item::Base>> _lastSelection;
	rpl::event_stream<QList<QGraphicsItem*>> _selectionChanges;
	rpl::event_stream<> _lockedDrags;
	bool _lockedToastShown = false;
	rpl::lifetime _lifetime;

};

} // namespace Graphics
