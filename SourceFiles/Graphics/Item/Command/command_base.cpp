/*
 * Gives undo commands what they share: ids turned into texts, references to elements that survive
 * a rebuilt mirror copy, hold counts that decide when an element out of the scene is freed, and
 * the closing steps of undo and redo. A command's own undo or redo changes the elements first; the
 * base then gives back recorded code frames and text lines, puts mirror copies back on their
 * sources, selects the command's elements and calls the callback. The records come from
 * takeCodeFrames, which compares the committed state of an element with its present one, so it has
 * to run after the command's work and before CommitCodeFrames overwrites the committed state.
 * Table sizes are recorded there too but given back separately, through followTableSizes. Hold
 * counts live on the elements themselves, so commands that know nothing of each other share one
 * count.
 */
#include "Graphics/Item/Command/command_base.h"

#include "Graphics/Item/Command/command_structure.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/widgets/graphics_scene.h"

#include <QtCore/QVariant>
#include <QtWidgets/QUndoStack>

#include <array>
#include <cmath>
#include <utility>

namespace Graphics::Item::Command {
namespace {

struct Entry {
	int id = 0;
	const char *text = "";
};

// Searched from the top, so the first entry of an id wins. An id may be left out, and two ids may
// share a text, as Move and DragMove do.
constexpr auto kTexts = std::array{
	Entry{ Id::Add, "Add item" },
	Entry{ Id::Cut, "Cut item" },
	Entry{ Id::Paste, "Paste item" },
	Entry{ Id::Delete, "Delete item" },
	Entry{ Id::LockItem, "Lock item" },
	Entry{ Id::UnlockItem, "Unlock item" },
	Entry{ Id::Move, "Move item" },
	Entry{ Id::DragMove, "Move item" },
	Entry{ Id::Rotate, "Rotate" },
	Entry{ Id::LeftAlignItem, "Left-align item" },
	Entry{ Id::TopAlignItem, "Top-align item" },
	Entry{ Id::RightAlignItem, "right-align item" },
	Entry{ Id::BottomAlignItem, "Bottom-align item" },
	Entry{ Id::HCenterAlignItem, "Horizontally center align item" },
	Entry{ Id::VCenterAlignItem, "Vertically center align item" },
	Entry{ Id::LeftAlignLabel, "Left-align label" },
	Entry{ Id::TopAlignLabel, "Top-align label" },
	Entry{ Id::RightAlignLabel, "right-align label" },
	Entry{ Id::BottomAlignLabel, "Bottom-align label" },
	Entry{ Id::HCenterAlignLabel, "Horizontally center align label" },
	Entry{ Id::VCenterAlignLabel, "Vertically center align label" },
	Entry{ Id::BringForward, "Bring forward" },
	Entry{ Id::SendBackward, "Send backward" },
	Entry{ Id::BringToFront, "Bring to front" },
	Entry{ Id::SendToBack, "Send to back" },
	Entry{ Id::ChangeSize, "Change size" },
	Entry{ Id::DragScale, "Drag scale" },
	Entry{ Id::ChangeType, "Eidt item type" },
	Entry{ Id::FontFamily, "Font family" },
	Entry{ Id::FontSize, "Font size" },
	Entry{ Id::FontItalic, "Font italic" },
	Entry{ Id::FontBold, "Font bold" },
	Entry{ Id::FontUnderline, "Font underline" },
	Entry{ Id::FontAlign, "Font align" },
	Entry{ Id::FontTextDirection, "Font text direction" },
	Entry{ Id::LetterSpacing, "Letter spacing" },
	Entry{ Id::RowSpacing, "Letter spacing" },
	Entry{ Id::BarCodeType, "BarCode type" },
	Entry{ Id::BarCodeTextPos, "BarCode text position" },
	Entry{ Id::QrCodeFormat, "QrCode format" },
	Entry{ Id::QrCodeErrLevel, "QrCode err level" },
	Entry{ Id::Image, "Set image" },
	Entry{ Id::ImageParm, "Set ImageParms" },
	Entry{ Id::Shape, "Change shape" },
	Entry{ Id::LineStyle, "Change line style" },
	Entry{ Id::LineWidth, "Change line width" },
	Entry{ Id::DateFormat, "Date format" },
	Entry{ Id::TimeFormat, "Time format" },
	Entry{ Id::DateTime, "DateTime" },
	Entry{ Id::TextContent, "Text content" },
	Entry{ Id::BarCodeContent, "BarCode content" },
	Entry{ Id::QrCodeContent, "QrCode content" },
	Entry{ Id::Mirror, "Mirror item" },
	Entry{ Id::SerialNumber, "SerialNumber Parms" },
	Entry{ Id::ImportExcel, "Import excel item" },
	Entry{ Id::TableContent, "Table content" },
	Entry{ Id::TableFontFamily, "Table font family" },
	Entry{ Id::TableFontSize, "Table font size" },
	Entry{ Id::TableFontItalic, "Table font italic" },
	Entry{ Id::TableFontBold, "Table font bold" },
	Entry{ Id::TableFontUnderline, "Table font underline" },
	Entry{ Id::TableFontAlign, "Table font align" },
	Entry{ Id::TableLetterSpacing, "Table letter spacing" },
	Entry{ Id::TableRowSpacing, "Table row spacing" },
	Entry{ Id::TableInsertRow, "Table insert row" },
	Entry{ Id::TableInsertColumn, "Table insert column" },
	Entry{ Id::TableDeleteRow, "Table delete row" },
	Entry{ Id::TableDeleteColumn, "Table delete column" },
	Entry{ Id::TableMergeCell, "Table merge cell" },
	Entry{ Id::TableSplitCell, "Table split cell" },
	Entry{ Id::TableSetRowHeight, "Table set row height" },
	Entry{ Id::TableSetColumnWidth, "Table set column width" },
	Entry{ Id::TextHighlight, "Text Highlight" },
	Entry{ Id::RfidProperty, "Rfid propertys" },
	Entry{ Id::BoundTextLayout, "Bound text layout" },
	Entry{ Id::AutoPixelSize, "Auto pixel size" },
};

} // namespace

QString Text(int id) {
	for (const auto &entry : kTexts) {
		if (entry.id == id) {
			return QString::fromLatin1(entry.text);
		}
	}
	// An id that is not in the table ends here: Text(54) and Text(Id::Equidistant) both give a
	// null string.
	return QString();
}

// The cast gives null for a null item as well as for an item that is no element, so both get the
// key 0.
ItemKey KeyOf(const QGraphicsItem *item) {
	const auto element = dynamic_cast<const Item::Base*>(item);
	return element ? element->elementId() : 0;
}

// The key is read from the item itself, so the old item must still be alive when its references
// are remapped.
void Remap(QGraphicsItem *&item, const MirrorMap &map) {
	if (!item) {
		return;
	}
	const auto i = map.constFind(KeyOf(item));
	if (i != map.cend()) {
		item = i.value();
	}
}

void Remap(Item::Base *&item, const MirrorMap &map) {
	if (!item) {
		return;
	}
	const auto i = map.constFind(item->elementId());
	if (i != map.cend()) {
		item = CovertBaseItem(i.value());
	}
}

ElementPtr Guard(QGraphicsItem *item) {
	return ElementPtr(CovertBaseItem(item));
}

// Keeps length and order: an item that is no element becomes a null entry instead of being
// dropped, so indexes still match the list given.
QList<ElementPtr> Guard(const QList<QGraphicsItem*> &items) {
	auto result = QList<ElementPtr>();
	result.reserve(items.size());
	for (const auto item : items) {
		result.push_back(Guard(item));
	}
	return result;
}

QGraphicsItem *ItemOf(const ElementPtr &element) {
	return element.data();
}

QList<QGraphicsItem*> ItemsOf(const QList<ElementPtr> &elements) {
	auto result = QList<QGraphicsItem*>();
	result.reserve(elements.size());
	for (const auto &element : elements) {
		result.push_back(element.data());
	}
	return result;
}

// A destroyed element already reads as null and has no id left to look up, so its reference stays
// null even when the map holds its replacement.
void Remap(ElementPtr &element, const MirrorMap &map) {
	if (!element || map.isEmpty()) {
		return;
	}
	const auto i = map.constFind(element->elementId());
	if (i != map.cend()) {
		element = CovertBaseItem(i.value());
	}
}

void Remap(QList<ElementPtr> &elements, const MirrorMap &map) {
	if (map.isEmpty()) {
		return;
	}
	for (auto &element : elements) {
		Remap(element, map);
	}
}

bool ContainsBound(const QList<QGraphicsItem*> &items) {
	for (const auto item : items) {
		const auto bindable = dynamic_cast<const Excel*>(item);
		if (bindable && bindable->isMatchExcel()) {
			return true;
		}
	}
	return false;
}

namespace {

// The count is a dynamic property of the element, so it goes away with the element and needs no
// table beside it.
constexpr auto kHoldsProperty = "korvidCommandHolds";

// An invalid QVariant removes a dynamic property, so a count of zero or less leaves nothing behind
// and Holds reads 0 again. The stored count is therefore never negative.
void SetHolds(QObject *element, int holds) {
	element->setProperty(
		kHoldsProperty,
		holds > 0 ? QVariant(holds) : QVariant());
}

} // namespace

int Holds(const QObject *element) {
	return element ? element->property(kHoldsProperty).toInt() : 0;
}

void Hold(const ElementPtr &element) {
	if (element) {
		SetHolds(element.data(), Holds(element.data()) + 1);
	}
}

// With two commands holding an element, the first release takes the count from 2 to 1 and leaves
// it alone; the second takes it to 0 and frees the element if it is in no scene by then.
void Release(const ElementPtr &element) {
	if (!element) {
		return;
	}
	const auto holds = Holds(element.data()) - 1;
	// The new count must be stored before FreeOutOfScene is called, because that function reads it
	// again and would keep the element at the old count.
	SetHolds(element.data(), holds);
	if (holds <= 0) {
		FreeOutOfScene(element);
	}
}

// Unlike Release, this leaves the first element alive even when its count drops to 0; freeing it
// is up to the caller. With a null target the hold is simply dropped.
void MoveHold(const ElementPtr &from, const ElementPtr &to) {
	if (from == to) {
		return;
	} else if (from) {
		SetHolds(from.data(), Holds(from.data()) - 1);
	}
	if (to) {
		SetHolds(to.data(), Holds(to.data()) + 1);
	}
}

void RemapHeld(ElementPtr &element, const MirrorMap &map) {
	// Remap overwrites the reference, so the old element is kept here for the hold to be taken
	// from. When nothing was replaced, both are equal and MoveHold returns at once.
	const auto before = element;
	Remap(element, map);
	MoveHold(before, element);
}

void RemapHeld(QList<ElementPtr> &elements, const MirrorMap &map) {
	if (map.isEmpty()) {
		return;
	}
	for (auto &element : elements) {
		RemapHeld(element, map);
	}
}

// Both conditions are needed: an element in a scene belongs to that scene, and one still held may
// be brought back by an undo or redo. Deleting it turns every ElementPtr to it null.
void FreeOutOfScene(const ElementPtr &element) {
	if (element && !element->scene() && Holds(element.data()) <= 0) {
		delete element.data();
	}
}

Base::Base(
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: QUndoCommand(text, parent)
, _scene(scene)
, _callback(std::move(callback)) {
}

namespace {

// NaN is unequal to itself, so a plain comparison would report two NaN spacings as different on
// every pass and set them again each time.
[[nodiscard]] bool SameSpacing(double a, double b) {
	return (std::isnan(a) && std::isnan(b)) || (a == b);
}

// A copy's text shows what its source shows, in the source's font; each
// step returns whether it changes anything.
template <typename Apply>
bool FollowSourceText(
		const Graphics::Item::Text *copy,
		const Graphics::Item::Text *source,
		Apply &&apply) {
	using Text = Graphics::Item::Text;
	// Hands the setter of each differing property to apply, which decides whether to run it. Each
	// difference is worked out only when its step is reached, so if apply runs the setters, later
	// comparisons see what earlier ones did: the edited flag, compared last, is put right even if
	// setting the text changed it.
	auto any = false;
	const auto step = [&](bool differs, auto &&set) {
		if (differs) {
			any = true;
			apply(set);
		}
	};
	step(copy->family() != source->family(), [=](Text *t) {
		t->setFamily(source->family(), true);
	});
	step(copy->pixelSize() != source->pixelSize(), [=](Text *t) {
		t->setPixelSize(source->pixelSize());
	});
	step(copy->bold() != source->bold(), [=](Text *t) {
		t->setBold(source->bold());
	});
	step(copy->italic() != source->italic(), [=](Text *t) {
		t->setItalic(source->italic());
	});
	step(copy->underline() != source->underline(), [=](Text *t) {
		t->setUnderline(source->underline());
	});
	step(copy->alignment() != source->alignment(), [=](Text *t) {
		t->setAlignment(source->alignment());
	});
	step(copy->direction() != source->direction(), [=](Text *t) {
		t->setDirection(source->direction());
	});
	step(copy->isHighlightText() != source->isHighlightText(), [=](Text *t) {
		t->setHighlightText(source->isHighlightText());
	});
	step(!SameSpacing(copy->letterSpacing(), source->letterSpacing()), [=](Text *t) {
		t->setLetterSpacing(source->letterSpacing());
	});
	step(!SameSpacing(copy->rowSpacing(), source->rowSpacing()), [=](Text *t) {
		t->setRowSpacing(source->rowSpacing());
	});
	step(copy->text() != source->text(), [=](Text *t) {
		t->setText(source->text());
	});
	step(copy->isEdited() != source->isEdited(), [=](Text *t) {
		t->setIsEdited(source->isEdited());
	});
	return any;
}

} // namespace

// Walks the whole scene and handles each mirror copy whose source is in the same scene. The order
// within a copy matters: text and font first, then the rectangle, then the line breaks and asked
// frames, then the rotation, and the place last, since it is measured from the result of all the
// others.
void SyncMirrorCopies(QGraphicsScene *scene) {
	if (!scene) {
		return;
	}
	for (const auto item : scene->items()) {
		const auto copy = CovertBaseItem(item);
		if (!copy || !copy->getIsMirrorSelected()) {
			continue;
		}
		const auto source = copy->mirrorItem();
		if (!source || source->scene() != scene) {
			continue;
		}
		// A locked pair refuses edits and moves: it follows unlocked and
		// is locked again.
		auto locked = false;
		// Unlocks at most once and only when a change is really due; the flag remembers that the
		// copy was locked, so that it is locked again at the end.
		const auto unlock = [&] {
			if (!locked && copy->isLocked()) {
				locked = true;
				copy->setLocked(false);
			}
		};
		const auto sourceText = dynamic_cast<const Graphics::Item::Text*>(source);
		const auto copyText = dynamic_cast<Graphics::Item::Text*>(copy);
		if (sourceText && copyText) {
			// The first pass only asks whether anything differs, running no setter, so a locked
			// copy that already matches is not unlocked for nothing. The second pass applies the
			// changes.
			const auto never = [](auto &&) {};
			if (FollowSourceText(copyText, sourceText, never)) {
				unlock();
				FollowSourceText(copyText, sourceText, [&](auto &&set) {
					set(copyText);
				});
			}
		}
		const auto sourceLine = dynamic_cast<const Line*>(source);
		const auto copyLine = dynamic_cast<Line*>(copy);
		if (sourceLine && copyLine && copyLine->line() != sourceLine->line()) {
			copyLine->setLine(sourceLine->line());
		}
		// A line's rectangle may differ from the one of its segment (its
		// height was typed): the copy takes the rectangle too.
		if (copy->boundingRect() != source->boundingRect()) {
			copy->setRect(source->boundingRect(), true);
			// A text lays itself out again for a new rectangle: the copy
			// keeps its source's all the same.
			if (copy->boundingRect() != source->boundingRect()) {
				copy->setRect(source->boundingRect(), false);
			}
			// A bound copy lays its painted part out in the rectangle
			// given, with the tab's room on top: it gets the rectangle
			// that gives it its source's frame.
			const auto frame = source->boundingRect();
			const auto got = copy->boundingRect();
			if (copy->isMatchExcel()
				&& got.width() == frame.width()
				&& got.height() > frame.height()) {
				// Takes the extra height off beforehand. For a frame of 40 x 20 and a result of 40
				// x 26, the rectangle given is 80 - 40 = 40 wide and 40 - 26 = 14 high; the 6
				// added on top bring it back to 20.
				copy->setRect(
					QRectF(frame.topLeft(), frame.size() * 2. - got.size()),
					false);
			}
			// A two-dimensional code fits its symbol to a new rectangle
			// from the size it had: the copy takes its source's as it is.
			const auto code = dynamic_cast<QrCode*>(copy);
			if (code && copy->boundingRect() != source->boundingRect()) {
				code->takeRect(source->boundingRect());
			}
		}
		// A copy breaks its text where its source does, whatever label it
		// was laid out for.
		if (sourceText && copyText) {
			// Comes after the rectangle steps, since a new rectangle makes the text lay itself out
			// again and would undo the lines restored here.
			copyText->restoreLines({ sourceText->text(), sourceText->textList() });
		}
		// A copy's code keeps its source's frame or width asked, saved
		// with it, and the printer a frame was asked at.
		const auto sourceCode = dynamic_cast<const QrCode*>(source);
		const auto copyCode = dynamic_cast<QrCode*>(copy);
		if (sourceCode && copyCode
			&& (copyCode->askedFrame() != sourceCode->askedFrame()
				|| copyCode->stepAskedDots() != sourceCode->stepAskedDots())) {
			// Committed at once, so that the copy's new frame does not look like a change made by
			// the next command.
			copyCode->takeFrame(sourceCode->askedFrame(), sourceCode->stepAskedDots());
			copyCode->commitFrame();
		}
		const auto sourceBar = dynamic_cast<const BarCode*>(source);
		const auto copyBar = dynamic_cast<BarCode*>(copy);
		if (sourceBar && copyBar
			&& copyBar->askedWidth() != sourceBar->askedWidth()) {
			copyBar->takeWidth(sourceBar->askedWidth());
			copyBar->commitWidth();
		}
		// Half a turn on from the source, brought back below a full turn: 270 gives 450 and then
		// 90, and 180 gives 360 and then 0.
		const auto turned = std::fmod(source->rotation() + 180., 360.);
		// qFuzzyCompare compares relative to the size of its arguments and is of no use against 0,
		// hence the 1 added to both sides.
		if (!qFuzzyCompare(1. + copy->rotation(), 1. + turned)) {
			// The pivot is moved to the centre of the present rectangle before turning, as the
			// rectangle may just have changed. The place is checked only afterwards.
			copy->setTransformOriginPoint(copy->boundingRect().center());
			copy->setRotation(turned);
		}
		const auto c = scene->sceneRect().center();
		const auto a = source->mapToScene(source->paintRect().topLeft());
		const auto b = copy->mapToScene(copy->paintRect().topLeft());
		// In a point reflection the scene's centre lies midway between the two corners, so a + b =
		// 2c. With the centre at (50, 30) and the source's corner at (10, 10), the copy's must be
		// at (90, 50). The small tolerance keeps rounding noise from moving, and unlocking, a copy
		// that is already in place.
		if (QPointF(2 * c - a - b).manhattanLength() >= 1e-9) {
			unlock();
			copy->moveMirrorItem();
		}
		if (locked) {
			copy->setLocked(true);
		}
	}
}

// Works once per command: the flag is set before anything is read, and later calls return false
// without touching the records. The committed values serve as the state before the command and the
// present ones as the state after it.
bool Base::takeCodeFrames() const {
	if (_codeFramesTaken) {
		return false;
	}
	_codeFramesTaken = true;
	// The codes a command adds had no frame before it: what was committed
	// for them is what they were made with, before they were placed, and
	// their undo takes them out as they are.
	const auto addsAll = (dynamic_cast<const Add*>(this) != nullptr);
	for (const auto item : getItems()) {
		const auto element = CovertBaseItem(item);
		const auto adds = addsAll || made(item);
		if (const auto code = dynamic_cast<QrCode*>(element)) {
			const auto asked = code->askedFrame();
			const auto dots = code->stepAskedDots();
			// For a code the command made, before and after are the same, so undo gives it the
			// frame it already has.
			_codeFrames.push_back({
				code,
				adds ? asked : code->committedFrame(),
				asked,
				adds ? dots : code->stepCommittedDots(),
				dots,
			});
		} else if (const auto bar = dynamic_cast<BarCode*>(element)) {
			// A bar code is asked a width only.
			const auto asked = QSizeF(bar->askedWidth(), 1.);
			_codeFrames.push_back({
				bar,
				adds ? asked : QSizeF(bar->committedWidth(), 1.),
				asked,
			});
		}
		if (const auto text = dynamic_cast<Graphics::Item::Text*>(element)) {
			const auto &before = text->committedLines();
			_textLines.push_back({
				text,
				adds ? QString() : before.text,
				adds ? QStringList() : before.lines,
				text->text(),
				text->textList(),
			});
		}
	}
	// Any step may change a table's grid (the rows it adds, the size it
	// gives): each table's size typed goes with the step that changed it.
	for (const auto item : _scene->items()) {
		const auto table = dynamic_cast<Graphics::Item::Table*>(item);
		if (!table) {
			continue;
		}
		const auto before = table->committedAskedSize();
		const auto after = table->askedSize();
		if (before != after) {
			_tableSizes.push_back({
				table,
				before.size,
				before.settled,
				after.size,
				after.settled,
			});
		}
	}
	return true;
}

// Makes the present state the starting point of the next command. Run before takeCodeFrames, it
// would make before and after equal and leave the undo nothing to give back.
void CommitCodeFrames(QGraphicsScene *scene) {
	if (!scene) {
		return;
	}
	for (const auto item : scene->items()) {
		const auto element = CovertBaseItem(item);
		if (const auto code = dynamic_cast<QrCode*>(element)) {
			code->commitFrame();
		} else if (const auto bar = dynamic_cast<BarCode*>(element)) {
			bar->commitWidth();
		} else if (const auto text = dynamic_cast<Graphics::Item::Text*>(element)) {
			text->commitLines();
		} else if (const auto table = dynamic_cast<Graphics::Item::Table*>(element)) {
			table->commitAskedSize();
		}
	}
}

void Base::followCodeFrames(Action action) {
	// QUndoStack runs redo while pushing a command, before its frames are taken. That first redo
	// keeps the state its own work produced.
	if (!_codeFramesTaken) {
		return;
	}
	const auto undo = (action == Action::Undo);
	for (const auto &frame : _codeFrames) {
		const auto size = undo ? frame.before : frame.after;
		// A destroyed element reads as null here, fails both casts and is skipped.
		if (const auto code = qobject_cast<QrCode*>(frame.code.data())) {
			code->restoreFrame(size, undo ? frame.beforeDots : frame.afterDots);
		} else if (const auto bar = qobject_cast<BarCode*>(frame.code.data())) {
			bar->restoreWidth(size.width());
		}
	}
	for (const auto &entry : _textLines) {
		if (const auto text = qobject_cast<Graphics::Item::Text*>(entry.text.data())) {
			using Lines = Graphics::Item::Text::Lines;
			text->restoreLines(undo
				? Lines{ entry.beforeText, entry.before }
				: Lines{ entry.afterText, entry.after });
		}
	}
}

// The result tells whether sizes were recorded, not whether a table was still there to receive
// one.
bool Base::followTableSizes(Action action) const {
	const auto undo = (action == Action::Undo);
	for (const auto &entry : _tableSizes) {
		if (const auto table = dynamic_cast<Graphics::Item::Table*>(entry.table.data())) {
			table->restoreAskedSize(undo
				? Graphics::Item::Table::AskedSize{ entry.before, entry.beforeSettled }
				: Graphics::Item::Table::AskedSize{ entry.after, entry.afterSettled });
		}
	}
	return !_tableSizes.isEmpty();
}

// Frames and lines come back before the mirror copies are synced, because the copies take theirs
// from the sources. The callback comes last and so sees the finished geometry and selection.
// QUndoCommand::undo is not called, so child commands are not run from here.
void Base::undo() {
	followCodeFrames(Action::Undo);
	SyncMirrorCopies(_scene.get());
	selectItems();
	callBack(Action::Undo);
}

void Base::redo() {
	followCodeFrames(Action::Redo);
	SyncMirrorCopies(_scene.get());
	selectItems();
	callBack(Action::Redo);
}

int Base::id() const {
	return Id::None;
}

bool Base::mergeWith(const QUndoCommand *other) {
	(void)other;
	return false;
}

void Base::updateMirrorItem(const MirrorMap &map) {
	(void)map;
}

// A command that does not override this leaves nothing selected after its undo and redo, since
// selectItems deselects whatever is not listed.
QList<QGraphicsItem*> Base::getItems() const {
	return {};
}

bool Base::made(const QGraphicsItem *item) const {
	(void)item;
	return false;
}

// Goes through the scene's items and not the command's, so elements out of the scene and null
// entries for destroyed ones are never touched.
void Base::selectItems() {
	const auto mine = getItems();
	for (const auto item : _scene->itemList(false)) {
		const auto wanted = mine.contains(item);
		if (item->isSelected() != wanted) {
			item->setSelected(wanted);
		}
	}
}

Graphics::Scene *Base::scene() const {
	return _scene;
}

const Callback &Base::callback() const {
	return _callback;
}

void Base::callBack(Action action) const {
	if (_callback) {
		// id() is virtual, so the callback gets the id of the actual command and not the None of
		// the base.
		_callback(id(), action);
	}
}

bool TextGeometry::captured() const {
	return _captured;
}

// Adds an entry for every item, an empty one for an item that is no text, so that entry i belongs
// to item i when restore pairs them.
auto TextGeometry::Capture(const QList<QGraphicsItem*> &items) -> QList<Entry> {
	auto result = QList<Entry>();
	result.reserve(items.size());
	for (const auto item : items) {
		auto entry = Entry();
		if (const auto text = dynamic_cast<Graphics::Item::Text*>(item)) {
			entry.text = true;
			entry.rect = text->rect();
			entry.pos = text->pos();
			entry.origin = text->transformOriginPoint();
			entry.lines = text->textList();
			entry.outline = text->outline();
		}
		result.push_back(entry);
	}
	return result;
}

// Only the first call counts. A redo may call it every time without replacing the geometry from
// before the first run.
void TextGeometry::captureBefore(const QList<QGraphicsItem*> &items) {
	if (!_captured) {
		_captured = true;
		_before = Capture(items);
	}
}

void TextGeometry::captureAfter(const QList<QGraphicsItem*> &items) {
	if (!_capturedAfter) {
		_capturedAfter = true;
		_after = Capture(items);
	}
}

// Does nothing when the side asked for was not captured. Pairs items and entries by index, so the
// items must come in the order they were captured in; a null or replaced item that is no text is
// passed over.
void TextGeometry::restore(const QList<QGraphicsItem*> &items, bool after) const {
	const auto &entries = after ? _after : _before;
	if (!(after ? _capturedAfter : _captured)) {
		return;
	}
	for (auto i = 0; i != items.size() && i != entries.size(); ++i) {
		const auto &entry = entries[i];
		const auto text = dynamic_cast<Graphics::Item::Text*>(items[i]);
		if (!text || !entry.text) {
			continue;
		}
		text->setOutline(entry.outline);
		text->setRect(entry.rect, false);
		// The lines follow the rectangle, so that the breaks captured have the last word over any
		// layout the rectangle caused.
		text->setTextList(entry.lines);
		if (text->transformOriginPoint() != entry.origin) {
			text->setTransformOriginPoint(entry.origin);
		}
		// A locked text gets its outline, rectangle, lines and pivot back but is not moved.
		if (text->pos() != entry.pos && !text->isLocked()) {
			text->setPos(entry.pos);
		}
	}
}

void UpdateMirrorItems(QUndoStack *stack, const MirrorMap &map) {
	if (!stack) {
		return;
	}
	// Runs up to count() and not index(), so commands already undone are remapped too and a later
	// redo finds the rebuilt copies. Only top-level commands are visited; one with children has to
	// pass the map on itself.
	for (auto i = 0, count = stack->count(); i != count; ++i) {
		// The stack hands its commands out as const; remapping changes
		// only the references the command keeps.
		const auto command = const_cast<QUndoCommand*>(stack->command(i));
		if (const auto base = dynamic_cast<Base*>(command)) {
			base->updateMirrorItem(map);
		}
	}
}

} // namespace Graphics::Item::Command
