#pragma once

// The private part of the scene, shared by the scene's source files.

#include "Graphics/graphics_picture_refusal.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_scene_excel.h"
#include "Graphics/widgets/scene_snapping.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QLineF>
#include <QtGui/QPixmap>
#include <QtGui/QPolygonF>
#include <QtWidgets/QMenu>

#include <array>
#include <limits>
#include <optional>
#include <map>

namespace Graphics {

struct Scene::Impl {
	explicit Impl(Scene *scene);

	// The z value a raised element gets: the top of its stacking group,
	// renumbering the group from its floor when that would leave the band.
	[[nodiscard]] double calculateBringForwardZValue(QGraphicsItem *item);
	[[nodiscard]] static bool containsMirrorItem(const QList<QGraphicsItem*> &items);

	Scene *const scene = nullptr;
	double maxLevel = -std::numeric_limits<double>::infinity();
	double minLevel = 0.;

	std::shared_ptr<Graphics::Template> header;
	Core::Label label;
	float ratio = 1.f;
	bool previewMode = false;
	// What the document's pictures hold together: those it opened with
	// and those dropped or pasted on it.
	std::shared_ptr<PictureBudget> pictureBudget
		= std::make_shared<PictureBudget>();
	bool printMode = false;
	double codeDotsPerUnit = 0.;
	bool keepPlaceholderTexts = false;
	bool previewBackground = false;
	bool lineFlag = false;
	bool adaptiveLength = false;
	bool textEditing = false;
	// A row of the bound book shown: a view, no edit.
	bool showingRow = false;
	bool replacing = false;
	bool errorToastShown = false;
	bool initialised = false;
	// toImage is painting: no editing chrome.
	bool renderingImage = false;
	// The image being rendered is all white so far.
	bool renderingOnWhite = false;

	QPointer<View> view;
	std::shared_ptr<QPixmap> background;
	Item::MultiSelectBorder *selectionBound = nullptr;
	// Selection batches: how many live, whether the frame waits for an
	// update, and what they keep of the selection and of the stacking.
	int selectionBatches = 0;
	bool selectionBoundPending = false;
	mutable std::optional<SelectionSummary> selectionSummary;
	std::optional<std::array<double, 4>> bandTops;
	QColor selectColor;
	UndoCallback undoCallback;

	std::unique_ptr<QMenu> contextMenu;
	QList<QAction*> actions;

	int chosenType = kNoChosenType;
	int cachedTextPixelSize = 0;
	double cachedHeightLimit = 0.;
	// The label's centre the mirror copies were last placed about.
	QPointF mirrorCentre;

	// Pointer and keyboard handling.
	PointerState pointer;
	bool panning = false;
	QPoint lastScreenPos;
	// The screen position of the last pan report.
	QPoint panAnchor;
	// A group move set the application's override cursor.
	bool groupCursorSet = false;
	QElapsedTimer panTimer;
	qint64 lastPanTime = 0;
	int pressedHandle = 0;
	bool moving = false;
	bool scaling = false;
	bool mirrorPressed = false;
	bool noDrag = false;
	bool lockedDrag = false;
	bool areaDragStarted = false;
	bool pressedRfidSelectable = false;
	QPointer<Item::Base> pressedRfid;
	QPointF pressPos;
	QPointF currentPos;
	// The element a handle drag resizes, and its box at the press.
	QPointer<Item::Base> resized;
	QRectF startRect;
	QSizeF startSize;
	// Where the element stood and the point it turned about.
	QPointF startPos;
	QPointF startOrigin;
	QPointF startCorner;
	bool startFixedWidth = false;
	double startTextWidth = 0.;
	QPolygonF startOutline;
	QLineF startLine;
	double startRotation = 0.;
	// A table at the press of a handle drag.
	QRectF startTableRect;
	std::map<qint64, bool> startTableCells;
	QList<int> startTableColumns;
	QList<int> startTableRows;
	std::map<qint64, bool> startCellSelection;
	QList<QGraphicsItem*> movingItems;
	QMap<QGraphicsItem*, QPointF> startPositions;
	// Where every element stood at the left press: a drag records the
	// distance each element really moved.
	QHash<QGraphicsItem*, QPointF> pressPositions;
	QPointer<Item::Base> pressedTable;
	bool pressedTableOverlay = false;

	SceneEditState edit;
	SceneSnapping snapping;
	SceneExcelState excel;

	rpl::event_stream<QSizeF> labelSizeChanges;
	rpl::event_stream<std::tuple<Core::GraphicsType, int>> excelCodeTypeChanged;
	rpl::event_stream<QString> excelPreviewContentChanged;
	rpl::event_stream<CodePropertyUndoRequest> codePropertyUndoRequested;
	rpl::event_stream<std::tuple<int, Item::Command::Action>> undoCommandChanged;
	rpl::event_stream<ActionType> actionTriggered;
	rpl::event_stream<int> selectExcelRowCountChanged;
	rpl::event_stream<int> selectExcelColumnCountChanged;
	rpl::event_stream<bool> importExcelNotify;
	rpl::event_stream<int> rowIndexEvents;
	rpl::event_stream<> mouseReleased;
	rpl::event_stream<QCursor> chooseChanged;
	rpl::event_stream<QPoint> pressedMouseMoved;
	rpl::event_stream<QList<QGraphicsItem*>> itemsGeometryChanging;
	rpl::event_stream<> itemsMoving;
	rpl::event_stream<> itemsMoveFinished;

	// Last: the subscriptions end before the state they use.
	rpl::lifetime lifetime;
};

// What the scene asks of a table element and of a text element.
[[nodiscard]] bool TableHasSelectedRange(const Item::Base *table);
[[nodiscard]] bool TableIsEditing(const Item::Base *table);
void CloseTableEditing(Item::Base *table);
[[nodiscard]] double TextWidthOf(const Item::Excel *text);
// A plain text element (also its address, time and serial kinds).
[[nodiscard]] bool IsTextKind(const Item::Base *element);
void SetTextEdited(Item::Base *text, bool edited);
void SetTextEditable(Item::Base *text, bool editable);

// The stacking band of a z value: 0 RFID, 1 shapes and tables, 2 images
// and stickers, 3 every other kind.
[[nodiscard]] int ZBandOf(double z);
// The band a kind's new elements go to.
[[nodiscard]] int ZBandOfKind(int kind);

} // namespace Graphics
