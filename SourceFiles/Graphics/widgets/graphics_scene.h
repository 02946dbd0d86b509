#pragma once

#include "core/label.h"

#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QGraphicsScene>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace Graphics {

class Template;
class View;

namespace Item {
class Base;
class MultiSelectBorder;
} // namespace Item

namespace Item::Command {
enum class Action : int;
} // namespace Item::Command

// The elements of one label document on the canvas.
class Scene : public QGraphicsScene {
	Q_OBJECT

public:
	// What the scene's pointer and keyboard handling keeps for the
	// elements' selection rules.
	struct PointerState {
		// The elements selected when Ctrl went down, kept until it goes up.
		QList<QPointer<Item::Base>> ctrlSelected;
		// The elements the scene drags, from the press that starts the
		// drag to its release.
		QList<QPointer<Item::Base>> dragging;
		// The rubber band (scene coordinates) while a rubber-band selection
		// runs.
		std::optional<QRectF> rubberBand;
		// The element the current press went down on.
		QPointer<Item::Base> pressed;
		// Ctrl is held: the scene saw it go down and not up yet, or the
		// current mouse press, move or release carries it.
		bool ctrlHeld = false;
		Qt::KeyboardModifiers mouseModifiers;
	};

	// A scene of the editor (both flags off), of a preview or of a print.
	Scene(
		std::shared_ptr<Graphics::Template> header,
		QObject *parent = nullptr,
		bool renderOnly = false,
		bool printRendering = false);
	~Scene();

	// The document.
	[[nodiscard]] std::shared_ptr<Graphics::Template> Template() const;
	[[nodiscard]] Core::Label currentLabel() const;
	// Binds the record (template name cut to 30 characters) to the header.
	void setCurrentLabel(Core::Label label);
	// The label rectangle in scene units.
	[[nodiscard]] QRectF sceneBackgroundRect() const;
	// Whether the length of a continuous label follows its content.
	[[nodiscard]] bool isNeededAdaptiveContinousLabel() const;
	void setNeededAdaptiveContinousLabel(bool adaptive);
	[[nodiscard]] bool isRenderOnly() const;
	// The print mark: the scene renders the label for printing.
	[[nodiscard]] bool isPrintRendering() const;
	// The view showing the scene; null without one.
	[[nodiscard]] View *view() const;

	// Elements.
	// Topmost first; true leaves out mirror copies.
	[[nodiscard]] QList<QGraphicsItem*> itemList(bool withoutMirrors) const;
	[[nodiscard]] QList<QGraphicsItem*> selectedItemList(bool withoutMirrors) const;
	[[nodiscard]] static bool containsRfid(const QList<QGraphicsItem*> &items);
	// Raises an element above the others.
	void bringForward(QGraphicsItem *item);
	// Builds, pairs, places and selects the mirror copy of an element.
	Item::Base *addMirrorItem(Item::Base *item);

	// Undo commands built by the scene report through this callback; it
	// refreshes the selection frame, marks the document unsaved and fires
	// undoCommandChanged.
	void onUndoCommandCallback(int id, Item::Command::Action action);
	[[nodiscard]] std::function<void(int, Item::Command::Action)> undoCallback();
	[[nodiscard]] auto undoCommandChanged() const
	-> rpl::producer<std::tuple<int, Item::Command::Action>>;

	// The frame around a multiple selection.
	void updateSelectionBound();
	void hideSelectionBound();
	Item::MultiSelectBorder *ensureSelectionBound();
	void setElementSelectColor(const QColor &color);
	[[nodiscard]] QColor elementSelectColor() const;

	// Pointer and keyboard state.
	[[nodiscard]] PointerState &pointerState();
	[[nodiscard]] const PointerState &pointerState() const;
	[[nodiscard]] bool isCtrlKeyPressed() const;
	[[nodiscard]] QList<QGraphicsItem*> ctrlSelectedItemList() const;
	// The elements whose content meets the rubber band.
	[[nodiscard]] QList<QGraphicsItem*> getDragAreaItems() const;

protected:
	void keyPressEvent(QKeyEvent *e) override;
	void keyReleaseEvent(QKeyEvent *e) override;
	void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;

private:
	std::shared_ptr<Graphics::Template> _header;
	Core::Label _label;
	bool _renderOnly = false;
	bool _printRendering = false;
	bool _adaptiveLength = false;
	QColor _selectColor;
	Item::MultiSelectBorder *_selectionBound = nullptr;
	PointerState _pointer;
	rpl::event_stream<std::tuple<int, Item::Command::Action>> _undoCommandChanged;

};

} // namespace Graphics
