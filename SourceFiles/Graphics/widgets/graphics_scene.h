#pragma once

#include "core/graphics_type.h"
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

namespace Data {
class DataExcelDocument;
class DataExcelSelected;
} // namespace Data

namespace Graphics {

class Template;
class View;

namespace Item {
class Base;
class Excel;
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

	// Spreadsheet binding: the bound document and selection (the scene's
	// own objects, null when none), the row shown (a position within the
	// selected rows), the row shown before it, and the bound elements in the
	// order they were bound (never a mirror copy).
	[[nodiscard]] std::shared_ptr<Data::DataExcelDocument> excelDoc() const;
	void setExcelDoc(std::shared_ptr<Data::DataExcelDocument> document);
	[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> excelSelected() const;
	void setExcelSelected(std::shared_ptr<Data::DataExcelSelected> selection);
	[[nodiscard]] int selectExcelRowIndex() const;
	void setSelectExcelRowIndex(int row);
	[[nodiscard]] int lastExcelRowIndex() const;
	void setLastExcelRowIndex(int row);
	void addExcelTextItem(Item::Excel *item);
	void removeExcelTextItem(Item::Excel *item);
	[[nodiscard]] bool isContainsExcelTextItem(Item::Excel *item) const;
	[[nodiscard]] int excelTextItemsCount() const;
	[[nodiscard]] QList<Item::Excel*> findExcelItemByColumn(int column) const;

	// Taking elements out and putting them back, for the undo commands.
	// Takes the unlocked items out of the scene without an undo step; bound
	// ones leave the binding, and a column no bound element shows any more
	// leaves the selection's columns.
	void removeElem(const QList<QGraphicsItem*> &items);
	// Undo of an add, redo of a delete: takes the items out whatever their
	// lock.
	void doDeleteNewItem(const QList<QGraphicsItem*> &items);
	// Undo of a delete, redo of an add: with restoreBinding, first makes the
	// path, a copy of the selection and the row the scene's binding; then
	// puts the items back, bound ones showing the current row's text.
	void doAddOldItem(
		QList<QGraphicsItem*> items,
		const QString &excelPath,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		bool restoreBinding);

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

	void takeOut(const QList<QGraphicsItem*> &items, bool evenLocked);

	std::shared_ptr<Data::DataExcelDocument> _excelDocument;
	std::shared_ptr<Data::DataExcelSelected> _excelSelected;
	int _excelRowIndex = 0;
	int _lastExcelRowIndex = -1;
	QList<QPointer<Item::Excel>> _excelTextItems;

};

// Whether elements of the kind show a code (two-dimensional code, bar
// code, RFID) rather than a text.
[[nodiscard]] bool isCodeLikeGraphicsType(Core::GraphicsType type);

// The text a bound element of the type shows for a column at a position
// within the selected rows (clamped to them); nothing when the document,
// the selection, the sheet, the row or the column is missing. A text kind
// shows "header:cell" while the first row is the header.
[[nodiscard]] std::optional<QString> safeExcelDisplayText(
	const std::shared_ptr<Data::DataExcelDocument> &document,
	const std::shared_ptr<Data::DataExcelSelected> &selection,
	int position,
	int column,
	Core::GraphicsType type);

} // namespace Graphics
