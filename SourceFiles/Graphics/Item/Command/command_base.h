#pragma once

#include "gsl/gsl"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPolygonF>
#include <QtWidgets/QUndoCommand>

#include <functional>

class QGraphicsItem;
class QGraphicsScene;
class QUndoStack;

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Graphics::Item {
class Base;
} // namespace Graphics::Item

namespace Graphics::Item::Command {

// The direction a command was run in, as its callback reports it.
enum class Action : int {
	Undo = 0,
	Redo = 1,
};

// Receives the command id and the direction after every undo and redo
// that reaches the closing steps.
using Callback = std::function<void(int, Action)>;

// The ids that id() reports; subclasses in one row share theirs.
namespace Id {

inline constexpr auto None = -1;
inline constexpr auto Add = 0;
inline constexpr auto Cut = 1;
inline constexpr auto Paste = 2;
inline constexpr auto Delete = 3;
inline constexpr auto LockItem = 4;
inline constexpr auto UnlockItem = 5;
inline constexpr auto Move = 6;
inline constexpr auto DragMove = 7;
inline constexpr auto Rotate = 8;
inline constexpr auto LeftAlignItem = 9;
inline constexpr auto TopAlignItem = 10;
inline constexpr auto RightAlignItem = 11;
inline constexpr auto BottomAlignItem = 12;
inline constexpr auto HCenterAlignItem = 13;
inline constexpr auto VCenterAlignItem = 14;
inline constexpr auto LeftAlignLabel = 15;
inline constexpr auto TopAlignLabel = 16;
inline constexpr auto RightAlignLabel = 17;
inline constexpr auto BottomAlignLabel = 18;
inline constexpr auto HCenterAlignLabel = 19;
inline constexpr auto VCenterAlignLabel = 20;
// The stacking commands: no edit builds them.
inline constexpr auto BringForward = 21;
inline constexpr auto SendBackward = 22;
inline constexpr auto BringToFront = 23;
inline constexpr auto SendToBack = 24;
inline constexpr auto ChangeSize = 25; // ChangeSize, ChangeTableSize
inline constexpr auto DragScale = 26; // DragScale, DragTableScale, DragLineScale
inline constexpr auto ChangeType = 27;
inline constexpr auto FontFamily = 28;
inline constexpr auto FontSize = 29;
inline constexpr auto FontItalic = 30;
inline constexpr auto FontBold = 31;
inline constexpr auto FontUnderline = 32;
inline constexpr auto FontAlign = 33;
inline constexpr auto FontTextDirection = 34;
inline constexpr auto LetterSpacing = 35;
inline constexpr auto RowSpacing = 36;
inline constexpr auto BarCodeType = 37;
inline constexpr auto BarCodeTextPos = 38;
inline constexpr auto QrCodeFormat = 39;
inline constexpr auto QrCodeErrLevel = 40;
inline constexpr auto Image = 41;
inline constexpr auto ImageParm = 42;
inline constexpr auto Shape = 43;
inline constexpr auto LineStyle = 44;
inline constexpr auto LineWidth = 45;
inline constexpr auto DateFormat = 46;
inline constexpr auto TimeFormat = 47;
inline constexpr auto DateTime = 48;
inline constexpr auto TextContent = 49;
inline constexpr auto BarCodeContent = 50;
inline constexpr auto QrCodeContent = 51;
inline constexpr auto Mirror = 52;
inline constexpr auto SerialNumber = 53;
// 54 belongs to no command.
inline constexpr auto ImportExcel = 55;
inline constexpr auto TableContent = 56;
inline constexpr auto TableFontFamily = 57;
inline constexpr auto TableFontSize = 58;
inline constexpr auto TableFontItalic = 59;
inline constexpr auto TableFontBold = 60;
inline constexpr auto TableFontUnderline = 61;
inline constexpr auto TableFontAlign = 62;
inline constexpr auto TableLetterSpacing = 63;
inline constexpr auto TableRowSpacing = 64;
inline constexpr auto TableInsertRow = 65;
inline constexpr auto TableInsertColumn = 66;
inline constexpr auto TableDeleteRow = 67;
inline constexpr auto TableDeleteColumn = 68;
inline constexpr auto TableMergeCell = 69;
inline constexpr auto TableSplitCell = 70;
inline constexpr auto TableSetRowHeight = 71;
inline constexpr auto TableSetColumnWidth = 72;
inline constexpr auto TextHighlight = 73;
inline constexpr auto RfidProperty = 74;
inline constexpr auto BoundTextLayout = 75;
inline constexpr auto AutoPixelSize = 76;
inline constexpr auto Equidistant = 77;

} // namespace Id

// The fixed text of the commands of an id (never shown). Id 26 gives the
// text of DragScale and DragTableScale; DragLineScale has its own. Ids
// without a class, and Equidistant (its caller chooses), give "".
[[nodiscard]] QString Text(int id);
inline constexpr auto kDragLineScaleText = "Drag Line Scale";
inline constexpr auto kHorizontalEquidistantText = "Horizontal equidistant";
inline constexpr auto kVerticalEquidistantText = "Vertical equidistant";

// The key under which a command finds an element again after its mirror
// copy was rebuilt: the element's id (Item::Base::elementId), 0 for an
// item that is no element.
using ItemKey = quint64;
[[nodiscard]] ItemKey KeyOf(const QGraphicsItem *item);
// From the key of each replaced element to its replacement.
using MirrorMap = QMap<ItemKey, QGraphicsItem*>;

// Puts the replacement in place of a reference whose key is in the map;
// null references and references not in the map stay.
void Remap(QGraphicsItem *&item, const MirrorMap &map);
void Remap(Item::Base *&item, const MirrorMap &map);

// How commands hold elements: a destroyed element reads as null and is
// skipped like a null entry.
using ElementPtr = QPointer<Item::Base>;
// The element behind an item; null for null and for items that are no
// element.
[[nodiscard]] ElementPtr Guard(QGraphicsItem *item);
[[nodiscard]] QList<ElementPtr> Guard(const QList<QGraphicsItem*> &items);
// The elements as items, a null entry for each destroyed one.
[[nodiscard]] QList<QGraphicsItem*> ItemsOf(const QList<ElementPtr> &elements);
[[nodiscard]] QGraphicsItem *ItemOf(const ElementPtr &element);
void Remap(ElementPtr &element, const MirrorMap &map);
void Remap(QList<ElementPtr> &elements, const MirrorMap &map);
// Whether any of the elements is a bound element (an Item::Excel bound to a
// spreadsheet column): the restore-binding flag of the commands that hand
// elements back to the scene.
[[nodiscard]] bool ContainsBound(const QList<QGraphicsItem*> &items);
// Frees an element that is in no scene and that no command holds;
// nothing for one in a scene.
void FreeOutOfScene(const ElementPtr &element);

// Ownership of elements out of the scene follows the element, not the
// command: every command that may bring an element back into the scene
// holds it, and a command going away releases its hold. The last hold
// released frees an element that is then in no scene; an element that
// another command still holds, or that is in the scene, stays.
void Hold(const ElementPtr &element);
void Release(const ElementPtr &element);
// Moves a hold from one element to another without freeing the first
// (a rebuilt mirror copy takes the place of the old one).
void MoveHold(const ElementPtr &from, const ElementPtr &to);
// Remap for a reference the command holds: the hold follows it.
void RemapHeld(ElementPtr &element, const MirrorMap &map);
void RemapHeld(QList<ElementPtr> &elements, const MirrorMap &map);
// How many commands hold the element.
[[nodiscard]] int Holds(const QObject *element);

// The base of every undo command: the scene and the callback, and the
// closing steps of each undo and redo (select exactly the command's
// elements, then report the id and the direction).
class Base : public QUndoCommand {
public:
	Base(
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	// The closing steps; a command's own undo and redo do their work
	// first and then call these.
	void undo() override;
	void redo() override;
	// -1: a command of no id is never offered for merging.
	[[nodiscard]] int id() const override;
	// Refuses; the move family absorbs.
	bool mergeWith(const QUndoCommand *other) override;
	// Replaces references to rebuilt mirror copies; nothing here.
	virtual void updateMirrorItem(const MirrorMap &map);
	// The elements the command touches.
	[[nodiscard]] virtual QList<QGraphicsItem*> getItems() const;
	// Whether the element is one the command made: it had no frame
	// before the command.
	[[nodiscard]] virtual bool made(const QGraphicsItem *item) const;

	// Selects exactly the elements of getItems() that are in the scene and
	// deselects every other element; touches only those that change.
	void selectItems();

	[[nodiscard]] Graphics::Scene *scene() const;
	[[nodiscard]] const Callback &callback() const;

	// Once the command is on the stack: the frame each of its
	// two-dimensional codes was asked to fit (the width each of its bar
	// codes was asked) before it (as the last step left it) and after it,
	// for its undo and redo to give back; the same for the lines of each
	// of its texts.
	// True when it took them now: the command was just pushed.
	bool takeCodeFrames() const;
	// Gives each table the size typed it had before the command (undo)
	// or after it (redo); the stack's index follows every undo and redo,
	// as not every command's own undo reaches its base. False when the
	// command changed none.
	bool followTableSizes(Action action) const;

protected:
	// Calls the callback, when one is set, with id() and the action.
	void callBack(Action action) const;

private:
	// A code's frame and the printer's dots a unit it was asked at (0
	// at the printer of the moment, and for a bar code).
	struct CodeFrame {
		QPointer<QObject> code;
		QSizeF before;
		QSizeF after;
		double beforeDots = 0.;
		double afterDots = 0.;
	};
	struct TextLines {
		QPointer<QObject> text;
		QString beforeText;
		QStringList before;
		QString afterText;
		QStringList after;
	};
	// A table's size typed into the position bar.
	struct TableSize {
		QPointer<QObject> table;
		// The size typed and the grid's size it settled on.
		QSizeF before;
		QSizeF beforeSettled;
		QSizeF after;
		QSizeF afterSettled;
	};
	void followCodeFrames(Action action);

	const gsl::not_null<Graphics::Scene*> _scene;
	const Callback _callback;
	mutable QList<CodeFrame> _codeFrames;
	mutable QList<TextLines> _textLines;
	mutable QList<TableSize> _tableSizes;
	mutable bool _codeFramesTaken = false;

};

// Puts every mirror copy of the scene on its source's geometry again: the
// same rectangle (a line: the same segment), the source's rotation plus
// half a turn, and the point-symmetric place. The closing steps of every
// undo and redo run it.
void SyncMirrorCopies(QGraphicsScene *scene);

// Every code's frame (a bar code's width) asked for, and every text's
// lines, as the last step left them: the stack runs it whenever its index
// moves.
void CommitCodeFrames(QGraphicsScene *scene);

// The rectangle, place and turn pivot of each text element of a command,
// before its first redo and after it. A text lays itself out again for
// every font or size edit, and the layout depends on what came before:
// undo and redo give each text the geometry it had instead.
class TextGeometry final {
public:
	[[nodiscard]] bool captured() const;
	void captureBefore(const QList<QGraphicsItem*> &items);
	void captureAfter(const QList<QGraphicsItem*> &items);
	void restore(const QList<QGraphicsItem*> &items, bool after) const;

private:
	struct Entry {
		bool text = false;
		QRectF rect;
		QPointF pos;
		QPointF origin;
		QStringList lines;
		// A bound text's outline, whose tab a new rectangle may lose.
		QPolygonF outline;
	};
	[[nodiscard]] static QList<Entry> Capture(const QList<QGraphicsItem*> &items);

	QList<Entry> _before;
	QList<Entry> _after;
	bool _captured = false;
	bool _capturedAfter = false;

};

// Calls updateMirrorItem on every command of the stack that is a Base,
// oldest first.
void UpdateMirrorItems(QUndoStack *stack, const MirrorMap &map);

} // namespace Graphics::Item::Command
