#pragma once

#include "core/graphics_type.h"
#include "core/label.h"

#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "rpl/producer.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsScene>

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gsl/gsl"

class QAction;
class QMenu;
class QPixmap;

namespace Data {
class DataExcelDocument;
class DataExcelSelected;
class Image;
struct ExcelFileParams;
} // namespace Data

namespace Database::Dao {
struct ExcelRecord;
} // namespace Database::Dao

namespace ToolBar {
// The editor command ids of the tool bar, the title menu and the element
// handles (0 new and 1 open are the main widget's own).
enum class Index : int {
	New = 0,
	Open = 1,
	Save = 2,
	Undo = 3,
	Redo = 4,
	Align = 5,
	Clockwise = 6,
	Mirror = 7,
	Lock = 8,
	Unlock = 9,
	SelectAll = 10,
	AlignLeft = 11,
	AlignHorCenter = 12,
	AlignRight = 13,
	AlignTop = 14,
	AlignVerCenter = 15,
	AlignBottom = 16,
	HorizontalEquidistant = 17,
	VerticalEquidistant = 18,
	ViewData = 19,
	Anticlockwise = 20,
	BringToFront = 21,
	SendBackward = 22,
	BringForward = 23,
	SendToBack = 24,
	Delete = 25,
	Copy = 26,
	Cut = 27,
	Paste = 28,
};
} // namespace ToolBar

namespace Graphics {

class Template;
class View;

namespace Item {
class Base;
class Excel;
class MultiSelectBorder;
enum class ItemError : int;
} // namespace Item

namespace Item::Command {
enum class Action : int;
} // namespace Item::Command

// Kinds whose content is a code: two-dimensional code, bar code, RFID.
[[nodiscard]] bool isCodeLikeGraphicsType(Core::GraphicsType type);

// The text of (column, kind) in the selected row at rowIndex (clamped to
// the selected rows); nothing when the document, sheet, row or cell is
// missing. The one cell lookup of every path that shows a cell.
[[nodiscard]] std::optional<QString> safeExcelDisplayText(
	const std::shared_ptr<Data::DataExcelDocument> &document,
	const std::shared_ptr<Data::DataExcelSelected> &selection,
	int rowIndex,
	int column,
	Core::GraphicsType type);

// A text element that is not of fixed width takes the size of its text.
void syncTextWidthAfterExcelConversion(Item::Excel *element);

// The elements of one label document on the canvas: the editor scene of a
// document tab or a render scene of one previewed or printed page.
//
// The members are implemented per area:
//   graphics_scene.cpp         the scene object, element factory, selection
//   graphics_scene_load.cpp    loading a document, label stock, background
//   graphics_scene_render.cpp  painting and images
//   graphics_scene_input.cpp   pointer, keys, context menu
//   graphics_scene_place.cpp   placing new elements and drops
//   graphics_scene_edit.cpp    tool-bar commands, clipboard, guides,
//                              alignment, position edits, mirror copies
//                              (snapping and the guide state in
//                              scene_snapping.*)
//   graphics_scene_excel.cpp   the spreadsheet binding
class Scene : public QGraphicsScene {
	Q_OBJECT

public:
	struct Impl;

	// The context-menu actions, in menu order.
	enum class ActionType : int {
		Delete = 0,
		Cut = 1,
		Copy = 2,
		Paste = 3,
	};

	// A label alignment of a bindable element: 0 none, 1 left or top,
	// 2 centre, 3 right or bottom.
	enum class AlignDirection : int {
		None = 0,
		LeftOrTop = 1,
		Center = 2,
		RightOrBottom = 3,
	};

	// What the pointer and keyboard handling keeps for the elements'
	// selection rules.
	struct PointerState {
		// The elements selected when Ctrl went down, kept until it goes up
		// or another key is pressed.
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

	// One (column, kind) entry of a binding with its text for the shown row.
	struct ExcelTextLoadItem {
		int column = -1;
		Core::GraphicsType type = Core::GraphicsType::Text;
		int codeFormat = 0;
		QString text;
		// For a two-dimensional code: the column's contents over the
		// selected rows that may need the largest symbol.
		QStringList widest;
	};

	// The entries of a binding computed off the GUI thread.
	struct ExcelTextApplyPlan {
		std::vector<ExcelTextLoadItem> items;
		// The file, sheet and row could be read.
		bool ready = false;
	};

	struct ExcelTextApplyOptions {
		int applyKind = 0;
		// The application is one undo step (never in a preview scene).
		bool recordUndo = true;
		// Another file than the bound one: its elements leave first.
		bool clearOnFileChange = false;
	};

	// 0 the editor's label; 1 and 2 the selection dialog's live preview.
	enum class ExcelTextAsyncLayoutMode : int {
		Editor = 0,
		PreviewRelayout = 1,
		PreviewKeep = 2,
	};

	// A bound element's position handed from a preview to the label.
	struct ExcelItemLayoutSnapshot {
		int column = -1;
		Core::GraphicsType type = Core::GraphicsType::Text;
		QPointF pos;
	};

	// The code settings that applying a binding changed on existing
	// elements; the main widget turns it into a code-property command.
	struct CodePropertyUndoRequest {
		Core::GraphicsType type = Core::GraphicsType::BarCode;
		QList<QGraphicsItem*> items;
		QList<int> oldValues;
		int newValue = 0;
		std::shared_ptr<Data::DataExcelSelected> oldSelected;
		std::shared_ptr<Data::DataExcelSelected> newSelected;
		int oldStorageArea = 0;
		int newStorageArea = 0;
		QString oldText;
		QString newText;
	};

	using UndoCallback = std::function<void(int, Item::Command::Action)>;
	// Why the box that offers to bind another book is shown: the stored
	// book is missing, or there and refused; with the name the user gave
	// it.
	struct ExcelBindReason {
		enum class Kind {
			Missing,
			TooLarge,
			NotABook,
			Unreadable,
		};
		Kind kind = Kind::Missing;
		QString name;
	};
	using ExcelBindDone = std::function<void(
		std::shared_ptr<Data::DataExcelDocument>,
		std::shared_ptr<Data::DataExcelSelected>,
		bool)>;

	static constexpr auto kEditorDpi = 203;
	static constexpr auto kNoChosenType = 9999;

	// The editor scene (all flags off; empty until init), or a scene that
	// only renders: a preview or a print.
	Scene(
		std::shared_ptr<Graphics::Template> header,
		QObject *parent = nullptr,
		bool previewMode = false,
		bool printMode = false);
	// A render scene of one page (1-based) at ratio = target dpi / 203,
	// loaded at once. `codeDotsPerUnit`: a preview of a print whose codes
	// settle at the printer's dots a unit, as the print settles them; 0:
	// at the editor's.
	Scene(
		std::shared_ptr<Graphics::Template> header,
		const nlohmann::json &json,
		float ratio,
		int page,
		std::shared_ptr<QPixmap> background,
		bool previewMode,
		bool printMode,
		QObject *parent = nullptr,
		bool lineFlag = false,
		bool keepUneditedTexts = false,
		double codeDotsPerUnit = 0.);
	~Scene();

	// The scene object and its bindings.

	// The view showing the scene; null without one (render scenes).
	void setView(gsl::not_null<View*> view);
	[[nodiscard]] View *view() const;
	[[nodiscard]] std::shared_ptr<Graphics::Template> Template() const;
	[[nodiscard]] Core::Label currentLabel() const;
	[[nodiscard]] bool isRenderOnly() const;
	[[nodiscard]] bool isPreviewScene() const;
	void setPreviewScene(bool preview);
	// The print mark: the scene renders the label for printing.
	[[nodiscard]] bool isPrintRendering() const;
	[[nodiscard]] bool isPrintScene() const;
	void setPrintScene(bool print);
	// The scene is being painted into an image (no editing chrome).
	[[nodiscard]] bool isRenderingImage() const;
	[[nodiscard]] bool keepPlaceholderTexts() const;
	// A preview paints the label area only with this flag.
	[[nodiscard]] bool previewBackground() const;
	void setPreviewBackground(bool paint);
	[[nodiscard]] bool lineRenderFlag() const;
	// Target dpi / 203; 1 in the editor.
	[[nodiscard]] float ratio() const;
	// The printer's dots a unit a preview's codes settle at; 0 where they
	// follow the editor (or a print scene's own dots).
	[[nodiscard]] double codeDotsPerUnit() const;

	// Tool-bar 2, 3 and 4, and the save entry points.
	void save();
	void revocation();
	void restore();
	void saveAsCloud();
	void saveAsLocal();
	// The document JSON of the view's writer; empty without a view.
	[[nodiscard]] nlohmann::json contentsJson(int row, bool cloud);

	// Undo commands built by the scene report through this callback; it
	// refreshes the view chrome and the selection frame, marks the document
	// unsaved and fires undoCommandChanged.
	void onUndoCommandCallback(int id, Item::Command::Action action);
	[[nodiscard]] UndoCallback undoCallback();

	// Streams.
	[[nodiscard]] auto undoCommandChanged() const
	-> rpl::producer<std::tuple<int, Item::Command::Action>>;
	// The header's size, fired once a document is loaded.
	[[nodiscard]] rpl::producer<QSizeF> labelSizeChanges() const;
	[[nodiscard]] rpl::producer<int> selectExcelRowCountChanged() const;
	[[nodiscard]] rpl::producer<int> selectExcelColumnCountChanged() const;
	[[nodiscard]] rpl::producer<bool> importExcelNotify() const;
	// The placement cursor of the kind chosen in the element palette.
	[[nodiscard]] rpl::producer<QCursor> chooseChanged() const;
	// Pan offsets of a middle-button drag, in screen pixels.
	[[nodiscard]] rpl::producer<QPoint> pressedMouseMoved() const;
	[[nodiscard]] rpl::producer<QString> excelPreviewContentChanged() const;
	[[nodiscard]] auto excelCodeTypeChanged() const
	-> rpl::producer<std::tuple<Core::GraphicsType, int>>;
	[[nodiscard]] auto codePropertyUndoRequested() const
	-> rpl::producer<CodePropertyUndoRequest>;
	[[nodiscard]] rpl::producer<ActionType> actionTriggered() const;
	// The spreadsheet row shown, after an undone delete restored a binding
	// and (0) after the binding was removed.
	[[nodiscard]] rpl::producer<int> rowIndexEvents() const;
	// The selected elements, during every move or resize step and when a
	// table's rectangle changes.
	[[nodiscard]] auto itemsGeometryChanging() const
	-> rpl::producer<QList<QGraphicsItem*>>;
	// After each move or resize step (after the snapping).
	[[nodiscard]] rpl::producer<> itemsMoving() const;
	// A left release that ended a move or a resize.
	[[nodiscard]] rpl::producer<> itemsMoveFinished() const;
	// Every mouse release.
	[[nodiscard]] rpl::producer<> mouseReleased() const;

	// Context menu.
	[[nodiscard]] QMenu *contextMenu() const;
	void setActionEnable(const ActionType &action, bool enabled);
	void setActionVisible(const ActionType &action, bool visible);

	void itemErrorHandle(Item::ItemError error);
	[[nodiscard]] bool isCtrlKeyPressed() const;

	// The whole label around the scene rectangle at the scene's ratio.
	[[nodiscard]] QRectF sceneBackgroundRect() const;
	// The whole label at ratio 1 without page direction.
	[[nodiscard]] QRectF getLabelRect() const;
	[[nodiscard]] bool isContinueLabel() const;
	// Whether the length of a continuous label follows its content.
	[[nodiscard]] bool isNeededAdaptiveContinousLabel() const;
	void setNeededAdaptiveContinousLabel(bool adaptive);
	// A text element is being edited in place.
	[[nodiscard]] bool isTextEditing() const;
	void setTextEditing(bool editing);
	// replaceAllItems is rebuilding the scene.
	[[nodiscard]] bool isReplacingItems() const;

	[[nodiscard]] bool containsTable(const QList<QGraphicsItem*> &items) const;
	[[nodiscard]] static bool containsRfid(const QList<QGraphicsItem*> &items);
	[[nodiscard]] Item::Base *getRfidItem() const;
	void refreshRfidItemSize(const QRectF &rect);

	void setElementSelectColor(const QColor &color);
	[[nodiscard]] QColor elementSelectColor() const;

	// Two stacking levels of the private part.
	[[nodiscard]] double maxLevel() const;
	[[nodiscard]] double minLevel() const;

	// Element factory and placement.

	// A new element, not in a scene, or null: render flags A (preview) and
	// B (print); the text placeholder rule drops unedited texts in prints.
	[[nodiscard]] Item::Base *newItem(
		const nlohmann::json &object,
		float ratio,
		int row,
		bool previewMode,
		bool printMode,
		bool mirrorCopy);
	[[nodiscard]] Item::Base *newItem(const std::string &json);
	[[nodiscard]] Item::Base *newItem(const QString &json);
	[[nodiscard]] Item::Base *newItem(const QByteArray &json);
	[[nodiscard]] Item::Base *newExcelItemByJson(
		const nlohmann::json &object,
		float ratio,
		int row,
		bool mirrorCopy,
		bool previewMode,
		bool printMode);
	// The z value of a new element of the kind, inside the kind's band.
	[[nodiscard]] double generateNextZValue(Core::GraphicsType kind);
	// Edit requests of a bound element open the selection dialog.
	void connectEditRequests(Item::Excel *element);
	// Element wiring: lock changes and element changes.
	void itemZValueChanged(Item::Base *element);
	void clearSaved(Item::Base *element);
	void initItemPos(QGraphicsItem *item);
	void initPositionByDirection(QGraphicsItem *item);
	void initRotateByDirection(QGraphicsItem *item);
	void applyInitialItemSizeLimit(Item::Base *element);
	[[nodiscard]] double initialItemHeightLimit();
	[[nodiscard]] int initialTextPixelSize(const QString &text, bool useCache);
	[[nodiscard]] int initialTextPixelSize();
	[[nodiscard]] double getAdaptiveLabelWidth(float ratio, bool inSceneUnits);
	[[nodiscard]] double getAdaptiveLabelHeight(float ratio, bool inSceneUnits);
	// Runs the action over the editable selection, marking the view unsaved
	// after each element, then the final action.
	void apply(
		std::function<void(Item::Base*)> action,
		bool skipMirrorCopies,
		std::function<void()> done);

	// Selection, hit testing and stacking.

	// Elements topmost first; true leaves out mirror copies.
	[[nodiscard]] QList<QGraphicsItem*> itemList(bool withoutMirrors) const;
	// Items (elements or not) at a point (second exactly (0, 0)) or in the
	// normalised rectangle.
	[[nodiscard]] QList<QGraphicsItem*> itemList(
		const QPointF &first,
		const QPointF &second,
		Qt::SortOrder order) const;
	[[nodiscard]] QList<QGraphicsItem*> selectedItemList(bool withoutMirrors) const;
	// The selection without mirror copies, as a new selection is checked
	// against it: its topmost element and whether it is empty, all locked
	// or holds an RFID element.
	struct SelectionSummary {
		QGraphicsItem *front = nullptr;
		int count = 0;
		bool allLocked = true;
		bool rfid = false;
	};
	[[nodiscard]] SelectionSummary selectionSummary() const;
	// While one lives, the frame of a multiple selection is updated once,
	// when the last one ends, and selecting answers from a summary kept as
	// the selection changes: selecting or moving many elements costs one
	// pass over them.
	class SelectionBatch final {
	public:
		explicit SelectionBatch(Scene *scene);
		~SelectionBatch();

		SelectionBatch(const SelectionBatch &) = delete;
		SelectionBatch &operator=(const SelectionBatch &) = delete;

	private:
		QPointer<Scene> _scene;

	};
	// What the elements tell the scene of their selection and stacking.
	void elementSelectionChanged(Item::Base *element, bool selected);
	void elementStackingChanged(Item::Base *element);
	void elementLockChanged(Item::Base *element);
	// The selected elements that a press at the point grabs.
	[[nodiscard]] QList<QGraphicsItem*> selectedItemList(const QPointF &point) const;
	[[nodiscard]] bool hitItemSelectedTest(const QPointF &point);
	[[nodiscard]] bool hitItemNodeTest(const QPointF &point);
	[[nodiscard]] bool hitItemContentTest(const QPointF &point);
	[[nodiscard]] QRectF selectedItemsBoundRect(bool sourceOfPair) const;
	// The frame around a multiple selection.
	Item::MultiSelectBorder *ensureSelectionBound();
	void updateSelectionBound();
	void showSelectionBound(const QRectF &rect);
	void hideSelectionBound();
	// The elements whose paint rectangle meets the rubber band.
	[[nodiscard]] QList<QGraphicsItem*> getDragAreaItems() const;
	void updateCtrlPressedAndSelectedItems(QList<QGraphicsItem*> items);
	[[nodiscard]] QList<QGraphicsItem*> orderItemsWithTransparentArea(
		QList<QGraphicsItem*> items,
		const QPointF &point);
	// Raises an element within its stacking group (with its mirror copy).
	void bringForward(QGraphicsItem *item);
	void selectAll();
	void clearSelection(QGraphicsItem *except);
	using QGraphicsScene::clearSelection;
	// Some non-null element of the list is locked.
	[[nodiscard]] static bool containsLocked(const QList<QGraphicsItem*> &items);
	// Some element of the list is unlocked and no RFID element.
	[[nodiscard]] static bool containsUnlockedNonRfid(
		const QList<QGraphicsItem*> &items);
	void showRfidSelectedWarning();

	// Pointer and keyboard state.
	[[nodiscard]] PointerState &pointerState();
	[[nodiscard]] const PointerState &pointerState() const;
	[[nodiscard]] QList<QGraphicsItem*> ctrlSelectedItemList() const;
	// The resize handle of the last node hit test.
	[[nodiscard]] int pressedHandle() const;
	// The press that started the drag landed on a mirror copy.
	[[nodiscard]] bool isMirrorPressed() const;
	// The placement cursor of the chosen kind; the arrow without one.
	[[nodiscard]] QCursor makeCursor() const;

	// Loading a document, the label stock and the background.

	// Loads a document into a constructed scene: page 0 for the editor.
	void init(const nlohmann::json &json, float ratio, int page);
	void parseLayers(
		const nlohmann::json &json,
		float ratio,
		int page,
		bool previewMode,
		bool printMode);
	void parseExcel(const nlohmann::json &json);
	// Makes sure the bound spreadsheet exists locally: true with the local
	// path and its display name. A file it opens or deletes lies in the
	// spreadsheet folder; a cloud file is fetched in the background (the
	// scene rebinds when it arrives) and gives false meanwhile.
	bool checkExcel(QString &path, QString &name);
	// Replaces the label stock (name cut to 30 characters).
	void setCurrentLabel(Core::Label label);
	void updateBackground();
	[[nodiscard]] std::shared_ptr<QPixmap> background() const;
	// Replaces every element by those of another label document, without
	// undo history.
	void replaceAllItems(QString json);

	// Painting.

	// The label as an image: the whole label (scale x label size), or the
	// printable area into the given or a new image of size. A given image
	// said to be all white gets no white background painted again.
	[[nodiscard]] QImage toImage(
		double scale,
		bool wholeLabel,
		QImage image,
		QSize size,
		bool imageWhite = false);
	// The printable area in image pixels for the page direction.
	[[nodiscard]] QRect printableImageRect() const;

	// Placing new elements and drops.

	template <typename T, typename ...Args>
	T *add(Args &&...args);
	Item::Base *addRfid();
	Item::Base *addImage(const QPointF &pos);
	Item::Base *addSticker(const QPointF &pos, std::shared_ptr<Data::Image> image);
	Item::Base *addStickerInCenter(std::shared_ptr<Data::Image> image);
	void addLocalImage();
	void onGraphicsChoose(const Core::GraphicsType &kind);
	[[nodiscard]] int chosenType() const;
	Item::Base *addAddress(const QPointF &pos);
	Item::Base *addText(const QString &text, const QPointF &pos);
	Item::Base *addSerialNo(const QPointF &pos);
	Item::Base *addTime(const QPointF &pos);
	Item::Base *addQrCode(const QPointF &pos);
	Item::Base *addTable(const QPointF &pos);
	Item::Base *addShape(const QPointF &pos);
	Item::Base *addLine(const QPointF &pos);
	Item::Base *addBarCode(const QPointF &pos);
	// A palette click: by kind at the initial position, with the limits.
	void onGraphicsApplies(
		const Core::GraphicsType &kind,
		const QString &text,
		bool edited);
	// A placement at a point, without the limits.
	void addByType(const Core::GraphicsType &kind, const QPointF &pos);
	// Wires an element that entered the scene: ruler, lock icon, errors;
	// text and table notifications; edit commits.
	void connectElement(Item::Base *element);
	// Pushes the Add command of freshly placed elements.
	void pushAddCommand(const QList<Item::Base*> &elements);

	// Tool-bar dispatch.
	void onToolBarClicked(const ToolBar::Index &index);
	void onToolBarAlignClicked(std::tuple<ToolBar::Index, int> choice);
	void bindMethods();
	void align();
	void viewData();

	// Clipboard, cut, paste and removal.
	[[nodiscard]] bool hasGraphicsMimeData() const;
	[[nodiscard]] static const char *graphicsDragPropertyName();
	void copySelectedItem();
	void cutSelectedItem();
	void paste();
	void remove();
	void removeElem(bool skipElementInTextEdit);
	// Takes the unlocked items out of the scene without an undo step; bound
	// ones leave the binding, and a column no bound element shows any more
	// leaves the selection's columns.
	void removeElem(const QList<QGraphicsItem*> &items);
	// A braced list of elements is a list, never the bool above.
	void removeElem(std::initializer_list<QGraphicsItem*> items);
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
	// Selects only the RFID element and deletes it as one undo step.
	void removeRfidItemByUndo();
	void removeRfidItem();
	[[nodiscard]] int pasteCounter() const;

	// Guides while moving.
	void showEditAreaBound();
	void hideEditAreaBound();
	void delayHideEditAreaBound();
	void showLabelHorCenterLine();
	void showLabelVerCenterLine();
	void hideLabelHorCenterLine();
	void hideLabelVerCenterLine();
	void delayHideLabelCenterLine();
	void movingItemAuxiliaryLine();
	void clearMovingItemAuxiliaryLine();
	void delayClearMovingItemAuxiliaryLine();
	void moveItemsBeyondEdgeAuxiliaryLine();
	void clearItemsBeyondEdgeAuxiliaryLine();
	void delayClearItemsBeyondEdgeAuxiliaryLine();
	[[nodiscard]] bool isEditAreaBoundShown() const;
	[[nodiscard]] bool isLabelHorCenterLineShown() const;
	[[nodiscard]] bool isLabelVerCenterLineShown() const;
	[[nodiscard]] const QList<QLineF> &movingItemGuideLines() const;
	[[nodiscard]] const QList<QLineF> &beyondEdgeGuideLines() const;

	// Alignment, rotation, lock and equidistant arrangement.
	void moveLeft();
	void moveHorCenter();
	void moveRight();
	void moveTop();
	void moveVerCenter();
	void moveBottom();
	void horizontalEquidistant();
	void verticalEquidistant();
	void arrangeEquidistant(bool horizontal);
	void clockwise();
	void anticlockwise();
	void lock();
	void unlock();
	[[nodiscard]] Item::Base *findLeftUnLockItem() const;
	[[nodiscard]] Item::Base *findRightUnLockItem() const;
	[[nodiscard]] Item::Base *findTopUnLockItem() const;
	[[nodiscard]] Item::Base *findBottomUnLockItem() const;
	[[nodiscard]] Item::Base *findMatchUnLockItem(
		std::function<bool(const Item::Base*, const Item::Base*)> better) const;
	[[nodiscard]] QRectF selectionUnLockArea() const;
	// Whether several elements align to the selection (true) or to the
	// label; one switch for the whole program.
	[[nodiscard]] static bool alignToSelection();
	static void setAlignToSelection(bool value);

	// Position and size edits of the position bar: (field 1 x, 2 y,
	// 3 width, 4 height; old; new) in scene units.
	void baseInfoChanged(std::tuple<int, double, double> edit);

	// Mirror copies.
	void mirror();
	// Builds, pairs, places and selects the mirror copy of an element.
	Item::Base *addMirrorItem(Item::Base *item);
	void reCreateAllMirrorItem();
	void removeAllMirrorItem();
	[[nodiscard]] bool isExistMirrorItem() const;

	// Spreadsheet import.
	void importExcel(
		QString name,
		QString path,
		std::shared_ptr<Data::DataExcelSelected> selection,
		std::function<void()> cancel,
		ExcelBindDone done);
	void removeExcel();
	[[nodiscard]] bool checkExcelFileMimeType(const QString &path);
	[[nodiscard]] bool isCurrentExcelFile(const QString &path) const;
	[[nodiscard]] bool isFirstImportFile() const;
	void addExcelTextItem(Item::Excel *element);
	void removeExcelTextItem(Item::Excel *element);
	[[nodiscard]] bool isContainsExcelTextItem(Item::Excel *element) const;
	[[nodiscard]] int excelTextItemsCount() const;
	// The bound elements in binding order.
	[[nodiscard]] QList<Item::Excel*> excelTextItems() const;
	[[nodiscard]] QList<Item::Excel*> findExcelItemByColumn(int column) const;
	void addExcelItemColSelTypes(Item::Excel *element);
	void removeExcelItemColSelTypes(int column);
	[[nodiscard]] bool isContainsRfidColType(
		QList<QMap<Core::GraphicsType, int>> &kinds);
	[[nodiscard]] QList<QMap<Core::GraphicsType, int>> noMatchExcelItemColSelTypes(
		QList<QMap<Core::GraphicsType, int>> &kinds,
		QList<Item::Excel*> &items);
	[[nodiscard]] QList<Item::Excel*> removeNoMatchColSelTypeExcelItems(
		QList<QMap<Core::GraphicsType, int>> &kinds,
		QList<Item::Excel*> &items);
	void changeItemsCodeFormat(int column, Core::GraphicsType type, int code);
	void updateExcelItemCodeTypeToDataSelected(
		QGraphicsItem *item,
		int value,
		std::shared_ptr<Data::DataExcelSelected> &selection);
	// The bound document and selection (the scene's own objects, null when
	// none), and the row shown (a position within the selected rows).
	[[nodiscard]] std::shared_ptr<Data::DataExcelDocument> excelDoc() const;
	void setExcelDoc(std::shared_ptr<Data::DataExcelDocument> document);
	[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> excelSelected() const;
	void setExcelSelected(std::shared_ptr<Data::DataExcelSelected> selection);
	[[nodiscard]] int selectExcelRowIndex() const;
	void setSelectExcelRowIndex(int row);
	[[nodiscard]] int selectExcelRowCount() const;
	[[nodiscard]] int lastExcelRowIndex() const;
	void setLastExcelRowIndex(int row);
	// The row (0-based) the row pager shows while it is visible, else -1.
	[[nodiscard]] int getExcelCurrentInt() const;
	void setExcelCurrentInt(int row);
	void setSelectExcelRowCount(int count);
	[[nodiscard]] bool isExcelRebindPending() const;
	// Why the label's book was refused on opening, though it is at its
	// stored path; empty otherwise.
	[[nodiscard]] QString excelRefusal() const;

	// Layout of spreadsheet-bound texts.
	void initExcelTextLayout(
		QList<Item::Excel*> items,
		bool relayoutAll,
		bool ordered);
	void initExcelTextHorizontalLayout(QList<Item::Excel*> items);
	void initExcelTextVerticalLayout(QList<Item::Excel*> items);
	void excelTextHorizonLayout(QList<Item::Excel*> items);
	void excelTextHorizonLayoutWithVer(QList<Item::Excel*> items);
	void excelTextVerticalLayout(QList<Item::Excel*> items);
	void excelTextVerticalLayoutWithVer(QList<Item::Excel*> items);
	[[nodiscard]] double excelImportVerticalStep(const Item::Excel *element) const;
	[[nodiscard]] double excelImportHorizontalStep(const Item::Excel *element) const;
	[[nodiscard]] Item::Excel *displayedExcelImportAnchor(
		const QList<Item::Excel*> &items) const;
	[[nodiscard]] QList<Item::Excel*> buildOrderedExcelLayoutItems() const;
	[[nodiscard]] std::vector<ExcelItemLayoutSnapshot>
	captureExcelItemLayoutSnapshot() const;
	void setPendingExcelPreviewLayout(std::vector<ExcelItemLayoutSnapshot> snapshots);
	bool applyPendingExcelPreviewLayout();
	void excelItemAlign(AlignDirection direction, int vertical);

	// Spreadsheet text on bound elements.
	Item::Excel *addExcel(
		const QString &text,
		const QPointF &pos,
		Core::GraphicsType type,
		bool mirror,
		bool serial);
	void initExcelText(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection);
	void initExcelTextAsync(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		std::function<void()> done,
		int rowIndex,
		ExcelTextAsyncLayoutMode mode);
	void bindExcelText(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection);
	void applyExcelText(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		const ExcelTextApplyOptions &options,
		const ExcelTextApplyPlan *plan);
	void processExcelTextItemLoad(int generation);
	[[nodiscard]] bool canLoadExcelTextAsync(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection) const;
	void startExcelTextItemLoad(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		ExcelTextApplyOptions options,
		bool incremental,
		ExcelTextAsyncLayoutMode mode,
		std::function<void()> done);
	[[nodiscard]] static ExcelTextApplyPlan buildExcelTextApplyPlan(
		const QString &path,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		bool continuous);
	void reconcileExcelTextLoadItems();
	void finishExcelTextItemLoad(int generation);
	void cancelExcelTextItemLoad();
	void waitForExcelTextItemLoads();
	// The completion handlers of the selection and bind-list dialogs.
	[[nodiscard]] ExcelBindDone excelImportHandler();
	// The completion of the bind list offered when the label's spreadsheet
	// could not be opened: selects the first rows (at most 1000) of a
	// binding without rows, then binds.
	[[nodiscard]] ExcelBindDone excelRebindHandler();
	// The text of a bound record's column in the 1-based row, and the
	// record with its "data" replaced by it.
	[[nodiscard]] QString loadExcelText(const nlohmann::json &object, int row);
	[[nodiscard]] nlohmann::json reloadText(const nlohmann::json &object, int row);

	// Row preview and bound text layout.
	void previewExcelText(int row);
	// Lets the bound elements get ready for the texts of that row (codes
	// are encoded ahead); the scene shows what it showed.
	void prepareExcelText(int row);
	// Only the bound codes (and their mirror copies) take the texts of
	// that row: what a check of their sizes needs. Their texts are the
	// row's until the next previewExcelText.
	void previewExcelCodes(int row);
	// The bound codes that take a text of that row, with their texts, in
	// the order previewExcelCodes gives them; and those texts shown (each
	// mirror copy takes its source's).
	[[nodiscard]] std::vector<std::pair<Item::Excel*, QString>> excelCodeTexts(
		int row);
	void showExcelCodeTexts(
		const std::vector<std::pair<Item::Excel*, QString>> &texts);
	// The label is another: the texts are laid out again for it (a free
	// text wraps at its width, a copy where its source does) and the
	// bound elements kept at an edge or the centre of it take their places
	// there.
	void fitToLabel();
	void setExcelPreviewSourceData(
		std::shared_ptr<Data::DataExcelDocument> document,
		std::shared_ptr<Data::DataExcelSelected> selection,
		bool keep,
		bool keepOrigins);
	void hideExcelPreviewItems();
	void clearExcelPreviewItems();
	void removeHiddenExcelPreviewItems(bool restoreKept);
	void applyBoundTextLayout(int layout);
	void relayoutBoundTexts();

	// In-place edit commits: the text before editing, and a command when
	// the edit ends with a change.
	void connectTextEditCommit(Item::Base *text);
	void connectTableEditCommit(Item::Base *table);
	// Ends every in-place edit of a text or a table cell, each recorded
	// as its own step when it changed something.
	void finishInPlaceEdits();

	// Changing the kind of bound elements.
	Item::Base *editExcel(QGraphicsItem *item, Core::GraphicsType type);
	Item::Base *editSerialNumber(QGraphicsItem *item, Core::GraphicsType type);
	void changeItemsType(Core::GraphicsType kind);
	void changeSerialNumberItemsType(Core::GraphicsType kind);

	[[nodiscard]] Impl &impl() const;
	[[nodiscard]] rpl::lifetime &lifetime();

protected:
	void contextMenuEvent(QGraphicsSceneContextMenuEvent *e) override;
	void dragEnterEvent(QGraphicsSceneDragDropEvent *e) override;
	void dragMoveEvent(QGraphicsSceneDragDropEvent *e) override;
	void dropEvent(QGraphicsSceneDragDropEvent *e) override;
	void focusOutEvent(QFocusEvent *e) override;
	void keyPressEvent(QKeyEvent *e) override;
	void keyReleaseEvent(QKeyEvent *e) override;
	void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) override;
	void drawBackground(QPainter *painter, const QRectF &rect) override;
	void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
	void construct();
	// Whether the background fill would leave the image being rendered as
	// it is: white on an image still all white.
	[[nodiscard]] bool paintsOnlyWhiteOnWhite(QPainter *painter) const;
	void wireAdded(Item::Base *element);
	// The element given resizes itself, else the first selected one.
	void startResize(Item::Base *resized = nullptr);
	void startGroupMove(QGraphicsSceneMouseEvent *e);
	[[nodiscard]] bool isCableEditor() const;
	[[nodiscard]] bool isFocusTextEditing() const;
	[[nodiscard]] bool isTableRangeSelected() const;
	void leftPress(QGraphicsSceneMouseEvent *e);
	void rightPress(QGraphicsSceneMouseEvent *e);
	void leftRelease(QGraphicsSceneMouseEvent *e);
	void recomputeSceneRect(float ratio);
	void takeOut(const QList<QGraphicsItem*> &items, bool evenLocked);
	bool bindExcelFile(
		const QString &path,
		const QString &name,
		std::shared_ptr<Data::DataExcelSelected> selection);
	void offerExcelRebind(std::shared_ptr<Data::DataExcelSelected> selection);
	[[nodiscard]] std::optional<Database::Dao::ExcelRecord> findExcelRecord(
		const QString &path) const;
	[[nodiscard]] static QString NewExcelCopyPath(const QString &suffix);
	void requestCloudExcel(const QString &url, const QString &name);
	void fetchExcel(Data::ExcelFileParams params, bool addToHistory);
	void excelFetched(const QString &path, const QString &name);
	void excelFetchFailed();
	// Shows the refusal toast of a kind the label takes no more of.
	[[nodiscard]] bool refusePlacement(Core::GraphicsType kind);
	void setImageData(Item::Base *image, std::shared_ptr<Data::Image> data);
	void dropSpreadsheet(const QString &path, const QString &suffix);
	void renumberZBand(int band);
	[[nodiscard]] double adaptiveLength(float ratio, bool inSceneUnits, bool width);

	const std::unique_ptr<Impl> _impl;

};

} // namespace Graphics
