// Tool-bar commands, clipboard, guides, alignment, position edits and
// mirror copies.
#include "Graphics/widgets/graphics_scene.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/Command/command_exchange.h"
#include "Graphics/Item/Command/command_placement.h"
#include "Graphics/Item/Command/command_size.h"
#include "Graphics/Item/Command/command_structure.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/label_file.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/scene_arrange.h"
#include "Graphics/widgets/scene_services.h"
#include "lang/lang_instance.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUuid>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QVector2D>
#include <QtWidgets/QUndoStack>

#include <cmath>

namespace Graphics {
namespace {

// An open cell editor of a table about to leave the label records its
// edit as a step of its own first, while the table is still in the label:
// closed by the removal, its step would discard undone commands that may
// free the table being removed.
void EndCellEdits(const QList<QGraphicsItem*> &items) {
	// Items of other kinds fail the cast and are passed over, so a caller can hand in a whole
	// selection or the whole scene, as the position edits do.
	for (const auto item : items) {
		if (const auto table = dynamic_cast<Item::Table*>(item)) {
			if (table->isEditing()) {
				table->closeCurrentEditor();
			}
		}
	}
}

using Type = Core::GraphicsType;
using Index = ToolBar::Index;
namespace Command = Item::Command;

// One delay serves all the timers started through Restart, so the edit area, the centre lines and
// both sets of guide lines go away after the same wait.
constexpr auto kGuideHideDelay = crl::time(300);
// Distance between successive pastes before interface scaling; paste() multiplies the scaled step
// by the paste counter.
constexpr auto kPasteStep = 30;
// Base snapping distance. Both guide computations multiply it by the zoom factor, and the edge
// guides by the interface scale as well.
constexpr auto kGuideTolerance = 0.4;
constexpr auto kGuideExtension = 20;

// Shared by all scenes of the process, not kept per scene. The align menu lowers it for the length
// of one command and raises it again, so code that reads it must run inside that command.
bool AlignToSelection = true;

using Method = void (Scene::*)();
// Filled by the first tool-bar click of any scene and then shared: the entries are member pointers
// and hold no scene.
std::map<Index, Method> Methods;

// The usage events of the tracked commands: key and label.
struct Tracked {
	const char *key = nullptr;
	const char *label = nullptr;
};

// Commands that are not listed give nullopt and report no usage. Lock and unlock count under one
// label, and the labels are UTF-8 text, which the caller decodes with fromUtf8.
[[nodiscard]] std::optional<Tracked> TrackedOf(Index index) {
	constexpr auto kOperate = "edit_element_operate";
	constexpr auto kAlign = "edit_element_align";
	switch (index) {
	case Index::Undo: return Tracked{ kOperate, "撤销" };
	case Index::Redo: return Tracked{ kOperate, "恢复" };
	case Index::Clockwise: return Tracked{ kOperate, "旋转" };
	case Index::Mirror: return Tracked{ kOperate, "镜像" };
	case Index::Lock:
	case Index::Unlock: return Tracked{ kOperate, "锁定" };
	case Index::AlignLeft: return Tracked{ kAlign, "左对齐" };
	case Index::AlignHorCenter: return Tracked{ kAlign, "居中对齐" };
	case Index::AlignRight: return Tracked{ kAlign, "右对齐" };
	case Index::AlignTop: return Tracked{ kAlign, "上对齐" };
	case Index::AlignVerCenter: return Tracked{ kAlign, "垂直对齐" };
	case Index::AlignBottom: return Tracked{ kAlign, "下对齐" };
	default: return std::nullopt;
	}
}

void Warn(ushort key) {
	ShowToast(Lang::details::Current(key), Ui::Toast::Warning, 3000);
}

// A scene without a view counts as not being a cable editor, so copy, cut and removal stay
// possible there.
[[nodiscard]] bool IsCableView(const Scene *scene) {
	const auto view = scene->view();
	return view && (view->editorKind == int(View::EditorKind::Cable));
}

// Null gives false, which lets callers pass on the result of CovertBaseItem without a check of
// their own.
[[nodiscard]] bool IsKind(const Item::Base *element, Type type) {
	return element && element->ID() == int(type);
}

// Wider than a comparison of the type: an element that reports itself through isRfidItem() counts
// too, whatever its ID.
[[nodiscard]] bool IsRfid(const Item::Base *element) {
	return element && (element->isRfidItem() || IsKind(element, Type::Rfid));
}

// One table anywhere in the list is enough; rotation and mirroring then refuse the whole
// selection.
[[nodiscard]] bool IsTable(const QList<QGraphicsItem*> &items) {
	return std::any_of(items.begin(), items.end(), [](QGraphicsItem *item) {
		return IsKind(Item::CovertBaseItem(item), Type::Table);
	});
}

// Tells an element that is bound now from one that merely could be: an Excel element with
// isMatchExcel() off gives null, as any other kind does.
[[nodiscard]] Item::Excel *BoundOf(Item::Base *element) {
	const auto bindable = dynamic_cast<Item::Excel*>(element);
	return (bindable && bindable->isMatchExcel()) ? bindable : nullptr;
}

// Pushes on the scene's view; a scene without one records nothing.
void Push(Scene *scene, QUndoCommand *command) {
	// The caller gives the command up in both cases, so it must finish setting it up before this
	// call and not touch it afterwards.
	if (const auto view = scene->view()) {
		view->push(command);
	} else {
		delete command;
	}
}

// Despite the name it marks the label as changed: the value handed to the view is false.
void SetSaved(Scene *scene) {
	if (const auto view = scene->view()) {
		view->setSaved(false);
	}
}

void RefreshTitleMenu(Scene *scene) {
	const auto &services = InstalledSceneServices();
	if (services.updateTitleMenuBar) {
		services.updateTitleMenuBar(scene->view());
	}
}

// The element's record as the clipboard holds it: a bound element is
// written as unbound, with the content it shows.
[[nodiscard]] QByteArray ClipboardRecord(Item::Base *element) {
	const auto bound = BoundOf(element);
	if (!bound) {
		return element->toQByteArray();
	} else if (bound->getIsMirrorSelected()) {
		// A paste makes a copy anew from its source: the copy's record
		// only says it is unbound, and the copy is not laid out again.
		auto record = element->serialization();
		record["isMatchExcel"] = false;
		return QByteArray::fromStdString(Item::Json::Dump(record));
	}
	return bound->unboundRecord();
}

void PutOnClipboard(const QList<QByteArray> &records) {
	// The clipboard takes ownership of the mime data, so it is not deleted here. The records
	// travel under one format of the program's own, the one hasGraphicsMimeData() looks for.
	auto data = new QMimeData();
	data->setData(
		QString::fromLatin1(LabelFile::kClipboardMimeType),
		LabelFile::WriteClipboard(records));
	QGuiApplication::clipboard()->setMimeData(data);
}

// Gives nullopt for a scene without a view, and the guide code hands that on to Snap::ZoomFactor
// as it is.
[[nodiscard]] std::optional<int> ZoomOf(const Scene *scene) {
	const auto view = scene->view();
	return view ? std::make_optional(view->zoomValue()) : std::nullopt;
}

// Offsets match items by position, so both lists must have the same length and order. The
// conversion to QVector2D narrows the coordinates to float.
[[nodiscard]] Command::MoveState MoveOf(
		const QList<QGraphicsItem*> &items,
		const std::vector<QPointF> &offsets) {
	auto result = Command::MoveState();
	result.items = items;
	for (const auto &offset : offsets) {
		result.offsets.push_back(QVector2D(offset));
	}
	return result;
}

// Picks the command class from the edge and from what the group is aligned to; the offsets are
// already in the state. A lone element gets an Item command although its offset was measured
// against the label.
[[nodiscard]] QUndoCommand *MakeAlign(
		Arrange::AlignKind kind,
		bool toLabel,
		const Command::MoveState &state,
		Scene *scene,
		Command::Callback callback) {
	using Kind = Arrange::AlignKind;
	// In each branch one operand is cast to QUndoCommand, because the conditional operator finds
	// no common type for two unrelated command classes.
	switch (kind) {
	case Kind::Left: return toLabel
		? (QUndoCommand*)new Command::LeftAlignLabel(state, scene, callback)
		: new Command::LeftAlignItem(state, scene, callback);
	case Kind::HorCenter: return toLabel
		? (QUndoCommand*)new Command::HCenterAlignLabel(state, scene, callback)
		: new Command::HCenterAlignItem(state, scene, callback);
	case Kind::Right: return toLabel
		? (QUndoCommand*)new Command::RightAlignLabel(state, scene, callback)
		: new Command::RightAlignItem(state, scene, callback);
	case Kind::Top: return toLabel
		? (QUndoCommand*)new Command::TopAlignLabel(state, scene, callback)
		: new Command::TopAlignItem(state, scene, callback);
	case Kind::VerCenter: return toLabel
		? (QUndoCommand*)new Command::VCenterAlignLabel(state, scene, callback)
		: new Command::VCenterAlignItem(state, scene, callback);
	case Kind::Bottom: return toLabel
		? (QUndoCommand*)new Command::BottomAlignLabel(state, scene, callback)
		: new Command::BottomAlignItem(state, scene, callback);
	}
	return nullptr;
}

// Restarts a guide timer as one shot; render scenes have none.
void Restart(
		Scene *scene,
		std::unique_ptr<base::Timer> &timer,
		std::function<void()> callback) {
	// The callback is stored when the timer is first made and ignored on later calls, so a given
	// timer has to be restarted with the same action each time.
	if (!timer) {
		if (scene->isRenderOnly()) {
			return;
		}
		timer = std::make_unique<base::Timer>(std::move(callback));
	}
	// A restart pushes the hide back instead of adding a second one: with a delay of 300 ms, calls
	// at 0 and 200 ms lead to one hide at 500 ms.
	timer->cancel();
	timer->start(
		kGuideHideDelay,
		Qt::CoarseTimer,
		base::Timer::Repeat::SingleShot);
}

// Stops a guide's pending delayed hide.
void Cancel(const std::unique_ptr<base::Timer> &timer) {
	// A guide whose delayed hide was never asked for has no timer yet.
	if (timer) {
		timer->cancel();
	}
}

// Sets a guide's flag, repainting the scene when it changes.
void SetGuideShown(Scene *scene, bool &flag, bool shown) {
	// Moving calls this over and over, so the repaint is limited to real changes of the flag.
	if (flag != shown) {
		flag = shown;
		scene->update();
	}
}

// Shows a centre line that is hidden, stopping the lines' pending hide.
void ShowCenterLine(Scene *scene, SceneEditState &edit, bool &flag) {
	// Both centre lines share one timer, so bringing up a hidden line also stops the pending hide
	// of the other. A line that is already visible leaves the timer running.
	if (!flag) {
		Cancel(edit.centerLineTimer);
		SetGuideShown(scene, flag, true);
	}
}

// Turns a tool-bar index into an edge, works out the offsets, pushes one step with the label
// alignments before and after it, and then lets the scene update the alignment flags. One selected
// element goes against the label; several go against the label or one another, as
// alignToSelection() says.
void AlignSelection(Scene *scene, ToolBar::Index index) {
	const auto choice = Arrange::AlignFor(
		index,
		int(scene->Template()->direction()));
	// An index that stands for no alignment ends here with nothing changed.
	if (!choice) {
		return;
	}
	const auto kind = choice->kind;
	const auto label = scene->sceneRect();
	// Only an alignment that records its step keeps its anchor: one that
	// found no unlocked element leaves the flags as they were.
	auto pushed = false;
	// The count includes locked elements: one locked and one unlocked element together take the
	// group path below, where the locked one is dropped.
	if (scene->selectedItemList(true).size() == 1) {
		scene->apply([&](Item::Base *element) {
			const auto content = element->sceneContentRect();
			auto state = MoveOf(
				{ element },
				{ Arrange::SingleOffset(kind, label, content) });
			if (const auto bindable = dynamic_cast<Item::Excel*>(element)) {
				const auto anchor = Arrange::AnchorOf(kind);
				const auto horizontal = Arrange::IsHorizontal(kind);
				// The undo values are read now because the flags change after the push, in
				// excelItemAlign().
				state.undoHorizontalAlign = bindable->horizontalAlign;
				state.undoVerticalAlign = bindable->verticalAlign;
				// Only a bound element takes the label alignment (the
				// scene sets it after the push); redo leaves what the
				// edit left.
				const auto bound = bindable->isMatchExcel();
				// Only the axis being aligned can change. For a bound element, a horizontal
				// alignment stores the new anchor here and repeats the current vertical value
				// below; for an unbound one both redo values equal the undo values.
				state.redoHorizontalAlign = (horizontal && bound)
					? anchor
					: bindable->horizontalAlign;
				state.redoVerticalAlign = (!horizontal && bound)
					? anchor
					: bindable->verticalAlign;
				if (horizontal) {
					state.undoContentLeft = content.left();
				}
			}
			Push(scene, MakeAlign(kind, false, state, scene, scene->undoCallback()));
			pushed = true;
		}, true, nullptr);
	} else {
		auto items = QList<QGraphicsItem*>();
		auto elements = std::vector<Arrange::AlignElement>();
		for (const auto item : scene->selectedItemList(true)) {
			const auto element = Item::CovertBaseItem(item);
			// A locked element neither moves nor lends its rectangle to the group. Both lists grow
			// together, so an offset computed for a position belongs to the item at that position.
			if (!element->isLocked()) {
				items.push_back(item);
				elements.push_back({
					element->sceneContentRect(),
					element->sceneBoundingRect(),
				});
			}
		}
		// Read once, since the same answer decides both how the offsets are measured and which
		// command class is built further down.
		const auto toSelection = Scene::alignToSelection();
		const auto offsets = Arrange::GroupOffsets(
			kind,
			label,
			elements,
			toSelection);
		// With no offsets there is no step, and the alignment flags are left alone as well.
		if (!offsets) {
			return;
		}
		// The scene clears the label alignments of the bound elements
		// after the push: undo gives each its own back.
		auto state = MoveOf(items, *offsets);
		// One pair is stored for each moved item, with zeros for those that cannot carry a label
		// alignment, so that the two lists stay parallel to the items.
		for (const auto item : items) {
			const auto bindable = dynamic_cast<Item::Excel*>(item);
			const auto before = bindable
				? qMakePair(bindable->horizontalAlign, bindable->verticalAlign)
				: qMakePair(0, 0);
			state.alignmentsBefore.push_back(before);
			// For example, a bound element with the flags (1, 2) records (1, 2) before and (0, 0)
			// after, while an unbound one with the same flags records (1, 2) twice.
			state.alignmentsAfter.push_back((bindable && bindable->isMatchExcel())
				? qMakePair(0, 0)
				: before);
		}
		Push(scene, MakeAlign(
			kind,
			!toSelection,
			state,
			scene,
			scene->undoCallback()));
		pushed = true;
	}
	if (pushed) {
		// Comes after the push because the state above had to capture the old flags first.
		scene->excelItemAlign(choice->anchor, choice->axis);
	}
}

// The checks cover the whole selection: one table or RFID element stops the turn for all. A locked
// element stops the clockwise turn with a warning, while the anticlockwise one leaves it out in
// the loop below and turns the rest.
void RotateSelection(Scene *scene, bool clockwise) {
	const auto selected = scene->selectedItemList(false);
	if (clockwise && Scene::containsLocked(selected)) {
		Warn(lng_existence_element_locked);
		return;
	} else if (IsTable(selected)) {
		Warn(lng_table_not_support_rotation);
		return;
	} else if (Scene::containsRfid(selected)) {
		Warn(lng_rfid_not_support_rotation);
		return;
	}
	auto state = Command::Rotate::RotateState();
	state.clockwise = clockwise;
	for (const auto item : selected) {
		if (!Item::CovertBaseItem(item)->isLocked()) {
			state.items.push_back(item);
			SetSaved(scene);
		}
	}
	// Reached with nothing to turn when the selection is empty or, going anticlockwise, wholly
	// locked; no empty step is recorded.
	if (state.items.isEmpty()) {
		return;
	}
	Push(scene, new Command::Rotate(state, scene, scene->undoCallback()));
}

// Applies the lock at once and records it afterwards. Of two elements of which the first was
// locked already, locking both stores true and false, so undo unlocks just the second.
void LockSelection(Scene *scene, bool locked) {
	const auto selected = scene->selectedItemList(true);
	auto before = QList<bool>();
	for (const auto item : selected) {
		const auto element = Item::CovertBaseItem(item);
		// Has to be read before the next statement overwrites it.
		before.push_back(element->isLocked());
		element->setLocked(locked);
	}
	if (selected.isEmpty()) {
		return;
	}
	// Undo gives each element the lock it had.
	const auto command = locked
		? static_cast<Command::LockState*>(
			new Command::LockItem(selected, scene, scene->undoCallback()))
		: new Command::UnlockItem(selected, scene, scene->undoCallback());
	// Handed over before the push, since Push deletes the command when the scene has no view.
	command->setLockedBefore(std::move(before));
	Push(scene, command);
	SetSaved(scene);
}

} // namespace

const char *Scene::graphicsDragPropertyName() {
	return LabelFile::kDragProperty;
}

// Tool-bar dispatch.

void Scene::bindMethods() {
	// emplace keeps an entry that is already there, so binding an index a second time would have
	// no effect.
	const auto bind = [](Index index, Method method) {
		Methods.emplace(index, method);
	};
	bind(Index::Save, &Scene::save);
	bind(Index::Undo, &Scene::revocation);
	bind(Index::Redo, &Scene::restore);
	bind(Index::Align, &Scene::align);
	bind(Index::Clockwise, &Scene::clockwise);
	bind(Index::Mirror, &Scene::mirror);
	bind(Index::Lock, &Scene::lock);
	bind(Index::Unlock, &Scene::unlock);
	bind(Index::SelectAll, &Scene::selectAll);
	bind(Index::AlignLeft, &Scene::moveLeft);
	bind(Index::AlignHorCenter, &Scene::moveHorCenter);
	bind(Index::AlignRight, &Scene::moveRight);
	bind(Index::AlignTop, &Scene::moveTop);
	bind(Index::AlignVerCenter, &Scene::moveVerCenter);
	bind(Index::AlignBottom, &Scene::moveBottom);
	bind(Index::HorizontalEquidistant, &Scene::horizontalEquidistant);
	bind(Index::VerticalEquidistant, &Scene::verticalEquidistant);
	bind(Index::ViewData, &Scene::viewData);
	bind(Index::Anticlockwise, &Scene::anticlockwise);
	bind(Index::Delete, &Scene::remove);
	bind(Index::Copy, &Scene::copySelectedItem);
	bind(Index::Cut, &Scene::cutSelectedItem);
	bind(Index::Paste, &Scene::paste);
}

// Fills the table on first use, looks the index up, reports usage, runs the command and gives the
// keyboard back to the view.
void Scene::onToolBarClicked(const ToolBar::Index &index) {
	if (Methods.empty()) {
		bindMethods();
	}
	const auto i = Methods.find(index);
	// An index without a method is ignored completely: no usage event, and the focus stays where
	// it was.
	if (i == Methods.end()) {
		return;
	}
	// Reported before the command runs, so a click counts even if the command then refuses, as a
	// rotation of a locked element does.
	if (const auto tracked = TrackedOf(index)) {
		const auto &services = InstalledSceneServices();
		if (services.addUsageEvent) {
			services.addUsageEvent(
				QString::fromUtf8(tracked->key),
				QString::fromUtf8(tracked->label));
		}
	}
	(this->*(i->second))();
	if (const auto shown = view()) {
		shown->setFocus();
	}
}

// Mode 1 aligns several elements to the label and mode 2 aligns them to one another. What neither
// mode takes falls through to the equidistant commands at the end.
void Scene::onToolBarAlignClicked(std::tuple<ToolBar::Index, int> choice) {
	const auto [index, mode] = choice;
	const auto count = selectedItemList(true).size();
	if (count == 1 && mode == 1) {
		// With a single element AlignSelection goes by the label and never reads the flag; it is
		// merely left at its usual value.
		setAlignToSelection(true);
		onToolBarClicked(index);
		return;
	} else if (mode == 2 && int(index) <= int(Index::AlignBottom)) {
		// The test relies on the order of the enumerators in ToolBar::Index: an index behind
		// AlignBottom does not enter here.
		setAlignToSelection(true);
		onToolBarClicked(index);
		return;
	} else if (mode == 1 && count > 1) {
		// The flag is down just while the command runs. With three elements selected,
		// AlignSelection reads false and builds a Label command, and the next click finds true
		// again.
		setAlignToSelection(false);
		onToolBarClicked(index);
		setAlignToSelection(true);
		return;
	}
	// Reached, for instance, in mode 1 with nothing selected. An index other than these two does
	// nothing more than return the focus.
	if (index == Index::HorizontalEquidistant) {
		horizontalEquidistant();
	} else if (index == Index::VerticalEquidistant) {
		verticalEquidistant();
	}
	if (const auto shown = view()) {
		shown->setFocus();
	}
}

// The popup comes from an installed hook, and without one the button has no effect beyond
// returning the focus.
void Scene::align() {
	const auto &services = InstalledSceneServices();
	if (services.showAlignPopup) {
		services.showAlignPopup();
	}
}

void Scene::viewData() {
}

// Clipboard, cut, paste and removal.

bool Scene::hasGraphicsMimeData() const {
	// Looks at the format alone and does not parse the records; paste() drops those that cannot be
	// read.
	const auto data = QGuiApplication::clipboard()->mimeData();
	return data
		&& data->hasFormat(QString::fromLatin1(LabelFile::kClipboardMimeType));
}

// One RFID element in the selection refuses the whole copy, whereas an element that is merely not
// copyable is left out and the others go on.
void Scene::copySelectedItem() {
	if (IsCableView(this)) {
		return;
	}
	const auto selected = selectedItemList(false);
	if (selected.isEmpty()) {
		return;
	} else if (containsRfid(selected)) {
		Warn(lng_rfid_not_support_copy);
		return;
	}
	auto records = QList<QByteArray>();
	for (const auto item : selected) {
		const auto element = Item::CovertBaseItem(item);
		if (element->isCopyable()) {
			records.push_back(ClipboardRecord(element));
		}
	}
	PutOnClipboard(records);
	RefreshTitleMenu(this);
	// Makes the first paste land one step away from the originals rather than on top of them.
	_impl->edit.pasteCounter = 1;
}

// Puts the cuttable elements on the clipboard, takes the unlocked ones out of the scene and
// records them in one step, together with the binding needed to bring them back.
void Scene::cutSelectedItem() {
	if (IsCableView(this)) {
		return;
	}
	const auto selected = selectedItemList(false);
	if (selected.isEmpty()) {
		return;
	} else if (containsRfid(selected)) {
		Warn(lng_rfid_not_support_cut);
		return;
	}
	EndCellEdits(selected);
	auto records = QList<QByteArray>();
	auto cut = QList<QGraphicsItem*>();
	auto path = QString();
	auto selection = std::shared_ptr<Data::DataExcelSelected>();
	auto row = -1;
	auto boundMet = false;
	for (const auto item : selected) {
		const auto element = Item::CovertBaseItem(item);
		if (!element->isCuttable()) {
			continue;
		}
		records.push_back(ClipboardRecord(element));
		// A locked element stays where it is: it is copied, not cut.
		if (element->isLocked()) {
			continue;
		}
		cut.push_back(item);
		// The scene has one binding, so the first bound element settles it. It has to be captured
		// before removeElem(), which may drop columns from the selection; the copy keeps later
		// changes out of the command.
		if (!boundMet && BoundOf(element)) {
			boundMet = true;
			const auto &excel = _impl->excel;
			path = excel.document ? excel.document->path : QString();
			selection = excel.selection ? excel.selection->copy() : nullptr;
			row = excel.rowIndex;
		}
	}
	PutOnClipboard(records);
	RefreshTitleMenu(this);
	// If all the elements were locked, the clipboard is still filled but nothing leaves the label
	// and no step is recorded.
	if (!cut.isEmpty()) {
		// Takes the elements out without deleting them; the command that follows needs them alive
		// for undo.
		removeElem(cut);
		Push(this, new Command::Cut(
			this,
			cut,
			path,
			selection,
			row,
			_impl->undoCallback));
	}
	// Set last because the removal above lowers the counter by one for each element taken out.
	_impl->edit.pasteCounter = 1;
}

// Rebuilds each record as an unbound element, shifts it, adds it and makes a new mirror copy where
// the source had one. Everything that was accepted becomes a single step; a record that cannot be
// used is skipped without stopping the others.
void Scene::paste() {
	if (IsCableView(this) || !hasGraphicsMimeData()) {
		return;
	}
	const auto data = QGuiApplication::clipboard()->mimeData()->data(
		QString::fromLatin1(LabelFile::kClipboardMimeType));
	clearSelection(nullptr);
	const auto step = style::ConvertScale(kPasteStep);
	// At 100 % the step is 30, so a counter of 1 shifts by 30 and a counter of 2 by 60, both right
	// and down.
	const auto shift = double(_impl->edit.pasteCounter * step);
	auto pasted = QList<Command::Add::Item>();
	// Overwritten for each element, so after the loop it speaks for the last one pasted.
	auto lastInside = false;
	// Pasted pictures are charged to the document's.
	const auto pictures = PictureBudgetScope(_impl->pictureBudget);
	auto overBudget = false;
	for (const auto &bytes : LabelFile::ReadClipboard(data)) {
		auto record = LabelFile::ParseRecord(bytes);
		if (!record
			|| Item::Json::OptionalBool(*record, "isMirrorSelected").value_or(false)) {
			// A mirror copy comes with its source, made anew.
			continue;
		}
		// Pasted elements are plain: a binding stays with its label, and
		// so does the alignment to the label the paste moves them off.
		if (record->contains("isMatchExcel")) {
			(*record)["isMatchExcel"] = false;
		}
		for (const auto key : { "horizontalAlign", "verticalAlign" }) {
			if (record->contains(key)) {
				(*record)[key] = 0;
			}
		}
		// Until addItem() below the new element belongs to this function, which is why each
		// refusal deletes it.
		const auto element = newItem(*record, 1.f, 1, false, false, false);
		if (!element) {
			continue;
		}
		if (const auto image = dynamic_cast<Item::Image*>(element);
				image && image->refusedWhy() == PictureOverBudgetText()) {
			// Only noted here, so that several refused pictures end in one message after the loop.
			overBudget = true;
			delete element;
			continue;
		} else if (IsKind(element, Type::Table) && containsTable(itemList(false))) {
			// Tables pasted earlier in this loop are already in the scene and count too: of two
			// tables on the clipboard the first is taken and the second refused.
			Warn(lng_insert_at_most_one_table);
			delete element;
			continue;
		} else if (IsRfid(element) && isContinueLabel()) {
			Warn(lng_rfid_add_error_msg2);
			delete element;
			continue;
		} else if (IsRfid(element)
			&& (getRfidItem() || containsRfid(itemList(false)))) {
			Warn(lng_rfid_add_error_msg);
			delete element;
			continue;
		}
		element->moveBy(shift, shift);
		lastInside = [&] {
			const auto shown = view();
			if (!shown) {
				return false;
			}
			const auto bounds = element->boundingRect();
			// The far corner in viewport pixels. Testing right and bottom is enough to follow the
			// shift, which goes that way: in a viewport 800 wide a corner at 799 is inside and one
			// at 800 is not.
			const auto corner = shown->mapFromScene(QPointF(
				std::trunc(element->pos().x() + bounds.width()),
				std::trunc(element->pos().y() + bounds.height())));
			const auto viewport = shown->viewport();
			return corner.x() <= viewport->width() - 1
				&& corner.y() <= viewport->height() - 1;
		}();
		addItem(element);
		if (const auto text = qobject_cast<Item::Text*>(element);
			text
			&& IsKind(element, Type::Text)
			&& !text->isFixedWidth()
			&& !text->isBoundLayoutEnabled()) {
			text->refreshSize();
		}
		element->setSelected(true);
		element->setZValue(generateNextZValue(Type(element->ID())));
		itemZValueChanged(element);
		connectElement(element);
		// The record still carries the mirror id of the original. addMirrorItem() gives source and
		// copy a fresh one, so the pasted pair is not tied to the old pair.
		if (!element->getIsMirrorSelected() && !element->mirrorId().isEmpty()) {
			if (const auto copy = addMirrorItem(element)) {
				pasted.push_back({ copy, false });
			}
		}
		pasted.push_back({ element, false });
	}
	if (overBudget) {
		ShowToast(PictureOverBudgetText(), Ui::Toast::Warning, 3000);
	}
	if (pasted.isEmpty()) {
		return;
	}
	// No path, no selection and a row of -1: pasted elements are unbound, so the step has no
	// binding to restore.
	Push(this, new Command::Paste(
		this,
		pasted,
		QString(),
		nullptr,
		-1,
		_impl->undoCallback));
	// The distance grows only while the last element still ends inside the viewport. Otherwise the
	// next paste reuses the same shift and does not wander further out.
	if (lastInside) {
		++_impl->edit.pasteCounter;
	}
	SetSaved(this);
}

void Scene::remove() {
	removeElem(false);
}

// Collects the selection, captures the binding if a bound element is among it, takes the elements
// out and records one step. With the flag set, an element that has the focus for text editing is
// kept.
void Scene::removeElem(bool skipElementInTextEdit) {
	if (IsCableView(this)) {
		return;
	}
	EndCellEdits(selectedItemList(false));
	auto deleted = QList<QGraphicsItem*>();
	auto path = QString();
	auto selection = std::shared_ptr<Data::DataExcelSelected>();
	auto boundMet = false;
	apply([&](Item::Base *element) {
		if (skipElementInTextEdit && element->isInFocus()) {
			return;
		}
		// Taken before takeOut() below, which may replace the scene's selection by one with fewer
		// columns.
		if (!boundMet && BoundOf(element)) {
			boundMet = true;
			const auto &excel = _impl->excel;
			path = excel.document ? excel.document->path : QString();
			selection = excel.selection ? excel.selection->copy() : nullptr;
		}
		deleted.push_back(element);
	}, false, nullptr);
	if (deleted.isEmpty()) {
		return;
	}
	takeOut(deleted, false);
	Push(this, new Command::Delete(
		this,
		deleted,
		path,
		selection,
		_impl->excel.rowIndex,
		_impl->undoCallback));
	if (const auto shown = view()) {
		shown->setSaved(false);
		shown->updateContinuousLabelWidth(false);
	}
}

// Records no step: a caller that wants undo pushes its own command, as the cut does. Locked
// elements stay.
void Scene::removeElem(const QList<QGraphicsItem*> &items) {
	takeOut(items, false);
}

void Scene::removeElem(std::initializer_list<QGraphicsItem*> items) {
	removeElem(QList<QGraphicsItem*>(items));
}

// Unlike removeElem() it takes locked elements out as well, and it records no step.
void Scene::doDeleteNewItem(const QList<QGraphicsItem*> &items) {
	if (items.isEmpty()) {
		return;
	}
	takeOut(items, true);
	const auto &selection = _impl->excel.selection;
	// A missing selection counts as no rows. While rows are still selected there is nothing to
	// announce.
	if (!selection || selection->selectedRows.empty()) {
		_impl->selectExcelRowCountChanged.fire(0);
	}
}

// Detaches elements from the scene and from the binding's bookkeeping but never deletes them;
// whoever asked for the removal keeps the pointers.
void Scene::takeOut(const QList<QGraphicsItem*> &items, bool evenLocked) {
	auto removed = false;
	auto columnsChanged = false;
	auto &counter = _impl->edit.pasteCounter;
	for (const auto item : items) {
		// Null entries and elements of another scene are skipped. An element listed twice is
		// handled once, because after its removal it no longer belongs to this scene.
		const auto element = item ? Item::CovertBaseItem(item) : nullptr;
		if (!element
			|| element->scene() != this
			|| (!evenLocked && element->isLocked())) {
			continue;
		}
		const auto bindable = dynamic_cast<Item::Excel*>(element);
		const auto column = bindable ? bindable->excelTextColumn : -1;
		if (bindable) {
			removeExcelTextItem(bindable);
			if (bindable->isMatchExcel()) {
				removeExcelItemColSelTypes(column);
			}
		}
		removeItem(element);
		removed = true;
		// Asked after the element is gone, so it does not count itself. With two elements on
		// column 3, removing the first keeps the column selected and removing the second releases
		// it.
		if (column >= 0 && findExcelItemByColumn(column).isEmpty()) {
			auto &selection = _impl->excel.selection;
			if (selection && selection->selectedColumns.count(column)) {
				// The selection may be shared with undo commands.
				selection = selection->copy();
				selection->removeColSelected(column);
			}
			columnsChanged = true;
		}
		--counter;
	}
	// Removing more elements than there were pastes would go below zero: a counter of 2 and five
	// removals give -3, which becomes 0.
	counter = std::max(counter, 0);
	// Listeners hear once about the final number of columns, not once for each column released.
	if (columnsChanged) {
		const auto &selection = _impl->excel.selection;
		_impl->selectExcelColumnCountChanged.fire(
			selection ? int(selection->selectedColumns.size()) : 0);
	}
	if (removed) {
		if (const auto shown = view()) {
			shown->setSaved(false);
		}
	}
}

// Puts elements back into the scene and, if asked, the binding they had. The binding comes first,
// since the loop further down reads the document, the selection and the row to give bound elements
// their text.
void Scene::doAddOldItem(
		QList<QGraphicsItem*> items,
		const QString &excelPath,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		bool restoreBinding) {
	if (restoreBinding) {
		// The document is opened again only if the file still exists and is not the one already
		// open; otherwise the current document stays.
		if (!excelPath.isEmpty()
			&& QFileInfo(excelPath).isFile()
			&& !(_impl->excel.document && _impl->excel.document->path == excelPath)) {
			_impl->excel.document = std::make_shared<Data::DataExcelDocument>(
				excelPath);
		}
		// No selection is treated as having a header row, both here and after the change, so going
		// from none to a selection with a header is no difference.
		const auto headerBefore = !_impl->excel.selection
			|| _impl->excel.selection->firstRowAsHeader;
		_impl->excel.selection = selection ? selection->copy() : nullptr;
		const auto headerAfter = !_impl->excel.selection
			|| _impl->excel.selection->firstRowAsHeader;
		_impl->excel.lastRowIndex = _impl->excel.rowIndex;
		// A row of -1, meaning none, becomes the first row.
		_impl->excel.rowIndex = std::max(rowIndex, 0);
		// With no elements to bring back, a change of the header setting still alters which text a
		// row gives. All Excel elements then pass through the loop below to take it anew.
		if (items.isEmpty() && headerBefore != headerAfter) {
			for (const auto item : itemList(false)) {
				if (dynamic_cast<Item::Excel*>(item)) {
					items.push_back(item);
				}
			}
		}
	}
	const auto announce = [&] {
		const auto &current = _impl->excel.selection;
		_impl->selectExcelRowCountChanged.fire(
			current ? int(current->selectedRows.size()) : 0);
		_impl->rowIndexEvents.fire_copy(_impl->excel.rowIndex);
	};
	if (items.isEmpty()) {
		// The binding given back has its rows, whatever came back.
		if (restoreBinding) {
			announce();
		}
		return;
	}
	for (const auto item : items) {
		const auto element = item ? Item::CovertBaseItem(item) : nullptr;
		if (!element) {
			continue;
		}
		// Every element comes back, so none is lost; a bound one takes
		// the row's text only while a binding is there to give it.
		if (element->scene() != this) {
			// Elements collected for the header change are in the scene already and must not be
			// added a second time.
			addItem(element);
		}
		const auto bindable = dynamic_cast<Item::Excel*>(element);
		if (!bindable
			|| !bindable->isMatchExcel()
			|| bindable->getIsMirrorSelected()
			|| !_impl->excel.document
			|| !_impl->excel.selection) {
			continue;
		}
		const auto column = bindable->excelTextColumn;
		// Without a result the element keeps the text it has.
		if (const auto text = safeExcelDisplayText(
				_impl->excel.document,
				_impl->excel.selection,
				_impl->excel.rowIndex,
				column,
				Core::GraphicsType(bindable->type()))) {
			// The same text is no change: setting it again would lay the
			// element out anew.
			if (*text != bindable->text()) {
				bindable->setText(*text);
			}
		}
		// Restores the column that takeOut() released with its last element. The selection is
		// copied before the change so that holders of the old one do not see it.
		if (column >= 0 && !_impl->excel.selection->selectedColumns.count(column)) {
			_impl->excel.selection = _impl->excel.selection->copy();
			_impl->excel.selection->setColSelected(column);
		}
		// Counterpart of removeExcelTextItem() in takeOut(): the element is registered with the
		// binding again.
		addExcelTextItem(bindable);
	}
	announce();
}

// Works through the selection: it selects exactly the RFID elements and deselects the rest, then
// removes what is selected. The user's selection is therefore lost, and the removal is recorded as
// a step.
void Scene::removeRfidItemByUndo() {
	for (const auto item : itemList(false)) {
		item->setSelected(IsRfid(Item::CovertBaseItem(item)));
	}
	removeElem(false);
}

// Deletes the first RFID element found and stops. It records no step, so undo cannot bring the
// element back; the test goes by the type alone.
void Scene::removeRfidItem() {
	for (const auto item : items()) {
		const auto element = Item::CovertBaseItem(item);
		if (!IsKind(element, Type::Rfid)) {
			continue;
		}
		if (const auto bindable = dynamic_cast<Item::Excel*>(element)) {
			// Unregistered before the deletion, so that the binding's lists keep no pointer to a
			// dead element.
			removeExcelTextItem(bindable);
			if (bindable->isMatchExcel()) {
				removeExcelItemColSelTypes(bindable->excelTextColumn);
			}
		}
		removeItem(element);
		delete element;
		return;
	}
}

int Scene::pasteCounter() const {
	return _impl->edit.pasteCounter;
}

// Guides while moving.

void Scene::showEditAreaBound() {
	auto &edit = _impl->edit;
	// Stops a pending hide even if the border is visible already, so it stays up as long as this
	// keeps being called.
	Cancel(edit.editAreaTimer);
	SetGuideShown(this, edit.editAreaBoundShown, true);
}

void Scene::hideEditAreaBound() {
	SetGuideShown(this, _impl->edit.editAreaBoundShown, false);
}

void Scene::delayHideEditAreaBound() {
	Restart(this, _impl->edit.editAreaTimer, [=, this] {
		hideEditAreaBound();
	});
}

void Scene::showLabelHorCenterLine() {
	auto &edit = _impl->edit;
	ShowCenterLine(this, edit, edit.horCenterLineShown);
}

void Scene::showLabelVerCenterLine() {
	auto &edit = _impl->edit;
	ShowCenterLine(this, edit, edit.verCenterLineShown);
}

void Scene::hideLabelHorCenterLine() {
	SetGuideShown(this, _impl->edit.horCenterLineShown, false);
}

void Scene::hideLabelVerCenterLine() {
	SetGuideShown(this, _impl->edit.verCenterLineShown, false);
}

void Scene::delayHideLabelCenterLine() {
	Restart(this, _impl->edit.centerLineTimer, [=, this] {
		hideLabelHorCenterLine();
		hideLabelVerCenterLine();
	});
}

// Rebuilds the guides from scratch at each call: the bounds of the selection are compared with
// each remaining element, and an element that yields a guide is highlighted.
void Scene::movingItemAuxiliaryLine() {
	auto &lines = _impl->edit.movingItemLines;
	lines.clear();
	const auto selected = selectedItemList(false);
	// A source and its copy selected together still get guides; with a third element beside a
	// mirror copy there are none.
	if (selected.isEmpty()
		|| (selected.size() > 2 && Impl::containsMirrorItem(selected))) {
		return;
	}
	const auto selection = selectedItemsBoundRect(true);
	const auto tolerance = kGuideTolerance * Snap::ZoomFactor(ZoomOf(this));
	for (const auto item : itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		// What is being moved cannot guide itself, and mirror copies offer no guides either. A
		// highlight left from before the element was selected is taken off here.
		if (element->isSelected() || element->getIsMirrorSelected()) {
			element->setHighLight(false);
			continue;
		}
		const auto found = Snap::ElementGuides(
			selection,
			element->sceneContentRect(),
			tolerance);
		lines.append(found);
		element->setHighLight(!found.isEmpty());
	}
	update();
}

// The highlights go together with the lines, as movingItemAuxiliaryLine() sets both.
void Scene::clearMovingItemAuxiliaryLine() {
	_impl->edit.movingItemLines.clear();
	for (const auto item : itemList(false)) {
		Item::CovertBaseItem(item)->setHighLight(false);
	}
	update();
}

void Scene::delayClearMovingItemAuxiliaryLine() {
	Restart(this, _impl->edit.movingLinesTimer, [=, this] {
		clearMovingItemAuxiliaryLine();
	});
}

void Scene::moveItemsBeyondEdgeAuxiliaryLine() {
	auto &lines = _impl->edit.beyondEdgeLines;
	lines.clear();
	if (selectedItemList(false).isEmpty()) {
		return;
	}
	const auto &label = _impl->header->label();
	const auto reach = style::ConvertScale(kGuideExtension);
	// How far the guides run past the label on each side: with an edit margin of 2 and a scaled
	// reach of 20 that is 8 * 2 + 20 = 36.
	const auto extension = QMarginsF(
		8. * label.editLeft + reach,
		8. * label.editTop + reach,
		8. * label.editRight + reach,
		8. * label.editBottom + reach);
	// The tolerance scales with the interface; rounding it to whole
	// pixels would leave none at 100 %.
	const auto tolerance = Snap::ZoomFactor(ZoomOf(this))
		* kGuideTolerance
		* style::Scale() / 100.;
	lines = Snap::EdgeGuides(
		sceneRect(),
		selectedItemsBoundRect(false),
		tolerance,
		extension);
	update();
}

void Scene::clearItemsBeyondEdgeAuxiliaryLine() {
	_impl->edit.beyondEdgeLines.clear();
}

void Scene::delayClearItemsBeyondEdgeAuxiliaryLine() {
	Restart(this, _impl->edit.beyondEdgeTimer, [=, this] {
		clearItemsBeyondEdgeAuxiliaryLine();
	});
}

bool Scene::isEditAreaBoundShown() const {
	return _impl->edit.editAreaBoundShown;
}

bool Scene::isLabelHorCenterLineShown() const {
	return _impl->edit.horCenterLineShown;
}

bool Scene::isLabelVerCenterLineShown() const {
	return _impl->edit.verCenterLineShown;
}

const QList<QLineF> &Scene::movingItemGuideLines() const {
	return _impl->edit.movingItemLines;
}

const QList<QLineF> &Scene::beyondEdgeGuideLines() const {
	return _impl->edit.beyondEdgeLines;
}

// Alignment, rotation, lock and equidistant arrangement.

bool Scene::alignToSelection() {
	return AlignToSelection;
}

void Scene::setAlignToSelection(bool value) {
	AlignToSelection = value;
}

void Scene::moveLeft() {
	AlignSelection(this, Index::AlignLeft);
}

void Scene::moveHorCenter() {
	AlignSelection(this, Index::AlignHorCenter);
}

void Scene::moveRight() {
	AlignSelection(this, Index::AlignRight);
}

void Scene::moveTop() {
	AlignSelection(this, Index::AlignTop);
}

void Scene::moveVerCenter() {
	AlignSelection(this, Index::AlignVerCenter);
}

void Scene::moveBottom() {
	AlignSelection(this, Index::AlignBottom);
}


void Scene::horizontalEquidistant() {
	arrangeEquidistant(true);
}

void Scene::verticalEquidistant() {
	arrangeEquidistant(false);
}

// Reduces each unlocked element to its start and end along one axis, lets Arrange work out the
// spacing, and records the resulting shifts as one step.
void Scene::arrangeEquidistant(bool horizontal) {
	auto items = QList<QGraphicsItem*>();
	auto spans = std::vector<Arrange::Span>();
	for (const auto item : selectedItemList(true)) {
		// Locked elements are left out of the computation altogether, so the others are spaced as
		// if they were not there.
		if (Item::CovertBaseItem(item)->isLocked()) {
			continue;
		}
		const auto rect = item->sceneBoundingRect();
		items.push_back(item);
		spans.push_back(horizontal
			? Arrange::Span{ rect.x(), rect.x() + rect.width() }
			: Arrange::Span{ rect.y(), rect.y() + rect.height() });
	}
	const auto spacing = Arrange::EquidistantOffsets(spans);
	// Without offsets nothing moves and no step is recorded.
	if (spacing.empty()) {
		return;
	}
	auto pairs = QList<QPair<QGraphicsItem*, QPointF>>();
	// The index refers to the spans, which were filled side by side with the items, so it finds
	// the matching item. The other axis gets zero.
	for (const auto &[index, offset] : spacing) {
		pairs.push_back({
			items[index],
			horizontal ? QPointF(offset, 0.) : QPointF(0., offset),
		});
	}
	Push(this, new Command::Equidistant(
		pairs,
		QString::fromLatin1(horizontal
			? Command::kHorizontalEquidistantText
			: Command::kVerticalEquidistantText),
		this,
		_impl->undoCallback));
}

void Scene::clockwise() {
	RotateSelection(this, true);
}

void Scene::anticlockwise() {
	RotateSelection(this, false);
}


void Scene::lock() {
	LockSelection(this, true);
}

void Scene::unlock() {
	LockSelection(this, false);
}


Item::Base *Scene::findLeftUnLockItem() const {
	return findMatchUnLockItem([](const Item::Base *best, const Item::Base *candidate) {
		return candidate->sceneBoundingRect().left()
			< best->sceneBoundingRect().left();
	});
}

Item::Base *Scene::findRightUnLockItem() const {
	return findMatchUnLockItem([](const Item::Base *best, const Item::Base *candidate) {
		const auto a = best->sceneBoundingRect();
		const auto b = candidate->sceneBoundingRect();
		return b.x() + b.width() > a.x() + a.width();
	});
}

// Compares the painted rectangles mapped to the scene, whereas the other three searches use the
// scene bounding rectangles.
Item::Base *Scene::findTopUnLockItem() const {
	return findMatchUnLockItem([](const Item::Base *best, const Item::Base *candidate) {
		return candidate->mapRectToScene(candidate->paintRect()).top()
			< best->mapRectToScene(best->paintRect()).top();
	});
}

Item::Base *Scene::findBottomUnLockItem() const {
	return findMatchUnLockItem([](const Item::Base *best, const Item::Base *candidate) {
		const auto a = best->sceneBoundingRect();
		const auto b = candidate->sceneBoundingRect();
		return b.y() + b.height() > a.y() + a.height();
	});
}

// Walks the selection once and keeps the best unlocked element so far; the comparison gets that
// one first and the candidate second. The four callers compare strictly, so on a tie the earlier
// element wins. Gives null if nothing unlocked is selected.
Item::Base *Scene::findMatchUnLockItem(
		std::function<bool(const Item::Base*, const Item::Base*)> better) const {
	auto result = (Item::Base*)nullptr;
	for (const auto item : selectedItemList(true)) {
		const auto element = Item::CovertBaseItem(item);
		if (element->isLocked()) {
			continue;
		} else if (!result || better(result, element)) {
			result = element;
		}
	}
	return result;
}

QRectF Scene::selectionUnLockArea() const {
	// Starts as a null rectangle, which uniting ignores: one element gives just its own rectangle,
	// and none gives a null one.
	auto result = QRectF();
	for (const auto item : selectedItemList(true)) {
		const auto element = Item::CovertBaseItem(item);
		if (!element->isLocked()) {
			result |= element->sceneContentRect();
		}
	}
	return result;
}

// Position and size edits of the position bar.

void Scene::baseInfoChanged(std::tuple<int, double, double> edit) {
	// Held to the end of the function, so it spans all the steps pushed below.
	const auto batch = SelectionBatch(this);
	const auto [field, before, after] = edit;
	const auto selected = selectedItemList(false);
	// A cell typed into before records its step first: a move typed after
	// it would otherwise merge into the move before the cell's edit.
	EndCellEdits(items());
	// Fields 1 and 2 move along x and y, while 3 and 4 edit the size. Moves use the difference, so
	// several elements keep their arrangement: from 10 to 12.5 in field 1 shifts them all by 2.5
	// to the right.
	if (field == 1 || field == 2) {
		const auto offset = (field == 1)
			? QPointF(after - before, 0.)
			: QPointF(0., after - before);
		// An RFID element spans the label: an arrow key moves it nowhere.
		auto moved = QList<QGraphicsItem*>();
		for (const auto item : selected) {
			if (!IsRfid(Item::CovertBaseItem(item))) {
				moved.push_back(item);
			}
		}
		if (moved.isEmpty()) {
			return;
		}
		auto state = MoveOf(
			moved,
			std::vector<QPointF>(moved.size(), offset));
		// Moved along an axis, a bound element no longer stands at its
		// label alignment on it: opened again, it would be put back there.
		auto aligned = false;
		for (const auto item : moved) {
			const auto bindable = dynamic_cast<Item::Excel*>(Item::CovertBaseItem(item));
			// Inside this loop before and after are alignment pairs and hide the typed numbers of
			// the same names.
			const auto before = bindable
				? qMakePair(bindable->horizontalAlign, bindable->verticalAlign)
				: qMakePair(0, 0);
			auto after = before;
			((field == 1) ? after.first : after.second) = 0;
			// Moving along x turns the pair (3, 2) into (0, 2), which counts as a change; (0, 2)
			// stays as it is and does not.
			aligned = aligned || (after != before);
			state.alignmentsBefore.push_back(before);
			state.alignmentsAfter.push_back(after);
		}
		// If no element loses an alignment, the step carries empty lists instead of pairs that
		// change nothing.
		if (!aligned) {
			state.alignmentsBefore.clear();
			state.alignmentsAfter.clear();
		}
		Push(this, new Command::Move(state, this, _impl->undoCallback));
	} else if (field == 3 || field == 4) {
		// Each element gets a step of its own, since its new size depends on its kind, its old
		// size and its minimum.
		for (const auto item : selected) {
			const auto element = Item::CovertBaseItem(item);
			const auto bindable = dynamic_cast<Item::Excel*>(element);
			auto state = Command::ChangeSize::SizeState();
			state.item = item;
			// The old size of a table is that of its content, for other kinds that of the bounding
			// rectangle; the new size is worked out from the same measure.
			state.oldSize = IsKind(element, Type::Table)
				? element->contentRect().size()
				: element->boundingRect().size();
			state.newSize = Arrange::EditedSize(
				element->ID(),
				bindable ? bindable->codeFormat() : 0,
				state.oldSize,
				element->minimumSize(),
				field,
				after);
			state.oldFixedWidth = element->isFixedWidth();
			// Becomes true only when a width differing from the old one was typed; an edit of
			// field 4 records false.
			state.newFixedWidth = (field == 3)
				&& (after != state.oldSize.width());
			// A table lays its cells out afresh and keeps their lines.
			if (IsKind(element, Type::Table)) {
				Push(this, new Command::ChangeTableSize(state, this, _impl->undoCallback));
			} else {
				Push(this, new Command::ChangeSize(state, this, _impl->undoCallback));
			}
		}
	}
}

// Mirror copies.

void Scene::mirror() {
	const auto selected = selectedItemList(false);
	if (containsLocked(selected)) {
		Warn(lng_existence_element_locked);
		return;
	} else if (IsTable(selected)) {
		Warn(lng_table_not_support_mirror);
		return;
	} else if (containsRfid(selected)) {
		Warn(lng_rfid_not_support_mirror);
		return;
	}
	auto copies = QList<Item::Base*>();
	auto sources = QList<Item::Base*>();
	auto unmirrored = QList<Item::Base*>();
	// Sorts the selection into copies, sources that have a copy, and elements without one; the
	// command pushed below depends on which groups are filled.
	for (const auto item : selected) {
		const auto element = Item::CovertBaseItem(item);
		if (element->isLocked()) {
			continue;
		}
		const auto partner = element->mirrorItem();
		if (element->getIsMirrorSelected()) {
			copies.push_back(element);
		} else if ((partner && partner->scene())
			|| (!partner && !element->mirrorId().isEmpty())) {
			// A source is known by a partner in a scene, or by its mirror id when it has no
			// partner pointer. A partner that has left its scene does not count, so such an
			// element can be mirrored again.
			sources.push_back(element);
		} else {
			unmirrored.push_back(element);
		}
	}
	const auto selection = _impl->excel.selection
		? _impl->excel.selection->copy()
		: nullptr;
	// Elements without a copy take precedence. With A unmirrored and B selected along with its
	// copy, only A is handed over; with just B and its copy, the command gets B and the flag true;
	// with B alone nothing happens.
	if (!unmirrored.isEmpty()) {
		Push(this, new Command::Mirror(
			this,
			unmirrored,
			selection,
			false,
			_impl->undoCallback));
	} else if (!copies.isEmpty() && !sources.isEmpty()) {
		Push(this, new Command::Mirror(
			this,
			sources,
			selection,
			true,
			_impl->undoCallback));
	}
}

// Builds the copy from the source's own record, ties the two together and places the copy in the
// scene. It records no step, and gives null for a null source, an RFID element or a record that
// newItem() turns down.
Item::Base *Scene::addMirrorItem(Item::Base *item) {
	if (!item || IsRfid(item)) {
		return nullptr;
	}
	// A copy in a print scene settles in its dots, as its source did; in
	// a print scene or a print's preview a code's copy is shown the
	// rectangle its source was, so that it settles as the source did.
	auto record = item->serialization();
	if (const auto code = dynamic_cast<const Item::QrCode*>(item)) {
		if (const auto shown = code->shownFrame(); !shown.isEmpty()) {
			record["width"] = shown.width();
			record["height"] = shown.height();
		}
	} else if (const auto bar = dynamic_cast<const Item::BarCode*>(item)) {
		if (const auto shown = bar->shownWidth(); shown > 0.) {
			record["width"] = shown;
		}
	}
	const auto copy = newItem(
		record,
		1.f,
		_impl->excel.rowIndex + 1,
		false,
		_impl->printMode,
		true);
	if (!copy) {
		return nullptr;
	}
	// A copy stands where its source puts it, at no alignment to the
	// label of its own, however the source is aligned.
	if (const auto bound = dynamic_cast<Item::Excel*>(copy)) {
		bound->horizontalAlign = 0;
		bound->verticalAlign = 0;
	}
	// The new id replaces one the source may have had, so the two share an id with no older pair.
	const auto id = QUuid::createUuid().toString();
	item->setMirrorId(id);
	copy->setMirrorItem(item);
	copy->setIsMirrorSelected(true);
	copy->setMirrorId(id);
	// The origin is moved to the centre first, so that the half turn happens on the spot. A source
	// at 270 degrees gives 450, which fmod brings back to 90.
	copy->setTransformOriginPoint(copy->boundingRect().center());
	copy->setRotation(std::fmod(item->rotation() + 180., 360.));
	addItem(copy);
	// A locked element refuses to move: the copy of a locked source is
	// placed unlocked, and the pair locked again.
	if (copy->isLocked()) {
		copy->setLocked(false);
		copy->moveMirrorItem();
		copy->setLocked(true);
	} else {
		copy->moveMirrorItem();
	}
	copy->setSelected(true);
	copy->setZValue(item->zValue());
	// The copy cannot be dragged by itself, as its place follows from the source.
	copy->setFlag(QGraphicsItem::ItemIsMovable, false);
	itemZValueChanged(copy);
	clearSaved(copy);
	connectElement(copy);
	return copy;
}

// Replaces each copy that has a source by a newly built one, points the recorded steps at the
// replacements and deletes the old copies last.
void Scene::reCreateAllMirrorItem() {
	auto map = Command::MirrorMap();
	auto stale = QList<QPointer<Item::Base>>();
	for (const auto item : itemList(false)) {
		const auto copy = Item::CovertBaseItem(item);
		const auto source = copy->getIsMirrorSelected()
			? copy->mirrorItem()
			: nullptr;
		if (!source) {
			continue;
		}
		const auto locked = source->isLocked();
		source->setLocked(false);
		// The old tie is cut before addMirrorItem() makes a new one under another id.
		source->setMirrorId(QString());
		source->setMirrorItem(nullptr);
		if (const auto rebuilt = addMirrorItem(source)) {
			// Keyed by the id of the old copy, by which older commands are led to its replacement.
			map.insert(copy->elementId(), rebuilt);
			// Selected with its source, as the old copy was.
			rebuilt->setSelected(source->isSelected());
		}
		removeItem(copy);
		// Only noted for deletion, since commands may still point at it until they are updated.
		// The QPointer turns null if the element is destroyed in between, and deleting null does
		// nothing.
		stale.push_back(copy);
		source->setLocked(locked);
	}
	// Older commands follow the new copies before the old ones go.
	if (const auto shown = view(); shown && !map.isEmpty()) {
		Command::UpdateMirrorItems(shown->undoStack(), map);
	}
	for (const auto &copy : stale) {
		delete copy.data();
	}
}

// Deletes the copies outright and records no step. The sources stay, with neither id nor partner,
// so mirror() treats them as unmirrored again.
void Scene::removeAllMirrorItem() {
	for (const auto item : itemList(false)) {
		const auto copy = Item::CovertBaseItem(item);
		if (!copy->getIsMirrorSelected()) {
			continue;
		}
		if (const auto source = copy->mirrorItem()) {
			source->setMirrorId(QString());
			source->setMirrorItem(nullptr);
		}
		removeItem(copy);
		delete copy;
	}
}

bool Scene::isExistMirrorItem() const {
	const auto elements = itemList(false);
	return std::any_of(elements.begin(), elements.end(), [](QGraphicsItem *item) {
		return Item::CovertBaseItem(item)->getIsMirrorSelected();
	});
}

} // namespace Graphics
