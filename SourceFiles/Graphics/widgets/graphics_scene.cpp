// The scene object, its element factory, selection and stacking.
#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/Command/command_placement.h"
#include "Data/data_excel_document.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_font.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_mirror.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_time.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/label_file.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/scene_services.h"
#include "base/logs.h"
#include "core/global.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "util/text_util.h"
#include "util/json_util.h"

#include <QtCore/QFile>
#include <QtCore/QUuid>
#include <QtWidgets/QUndoStack>
#include <QtWidgets/private/qgraphicsitem_p.h>

#include <algorithm>
#include <cmath>

namespace Graphics {
namespace {

// The floors and tops of the stacking bands (RFID, shapes and tables,
// images and stickers, every other kind).
constexpr double kBandFloors[] = { 0., 1., 1001., 2001. };
// The tops are inclusive and agree with the limits in ZBandOf. The first shape on an empty label
// gets the floor 1 plus 1, so 2, and the band has room for the whole values 2 to 1000.
constexpr double kBandTops[] = {
	0.,
	1000.,
	2000.,
	std::numeric_limits<double>::max(),
};

// A text element whose text is still the placeholder reports it as not
// edited in its record.
[[nodiscard]] bool IsEditedText(const Item::Base *element) {
	// The flag is read from the element's record. A record without it counts as edited, so such a
	// text is kept.
	const auto record = element->serialization();
	return Item::Json::OptionalBool(record, "isEdited").value_or(true);
}

// Two selected elements that are an element and its mirror copy.
[[nodiscard]] bool IsMirrorPair(const QList<QGraphicsItem*> &selected) {
	if (selected.size() != 2) {
		return false;
	}
	// Both casts are used unchecked: the callers pass lists from selectedItemList, which holds
	// elements only.
	const auto a = Item::CovertBaseItem(selected[0]);
	const auto b = Item::CovertBaseItem(selected[1]);
	return (a->getIsMirrorSelected() != b->getIsMirrorSelected())
		&& (a->mirrorItem() == b);
}

// The element an item is, or owns it as a top button.
[[nodiscard]] Item::Base *ElementOrButtonOwner(QGraphicsItem *item) {
	if (const auto element = Item::CovertBaseItem(item)) {
		return element;
	}
	return nullptr;
}

// A real-time clock element rewriting its own text.
[[nodiscard]] bool IsRefreshingRealTime(const Item::Base *element) {
	const auto time = dynamic_cast<const Item::Time*>(element);
	return time && time->isRefreshingRealTime();
}

// One element record; a parse error is logged without the text.
[[nodiscard]] std::optional<nlohmann::json> ParseElement(const QByteArray &text) {
	auto result = Util::JsonUtil::readJson(text);
	if (!result) {
		DEBUG_LOG(("Error desc: an element record of %1 bytes is no JSON."
			).arg(text.size()));
		return std::nullopt;
	} else if (!result->is_object()) {
		DEBUG_LOG(("Error desc: an element record is no JSON object."));
		return std::nullopt;
	}
	return result;
}

} // namespace

bool TableHasSelectedRange(const Item::Base *table) {
	// A cast of null gives null, so a null element answers false just as one that is no table
	// does.
	const auto cast = dynamic_cast<const Item::Table*>(table);
	return cast && cast->isSelectedRange();
}

bool TableIsEditing(const Item::Base *table) {
	const auto cast = dynamic_cast<const Item::Table*>(table);
	return cast && cast->isEditing();
}

void CloseTableEditing(Item::Base *table) {
	if (const auto cast = dynamic_cast<Item::Table*>(table)) {
		cast->closeCurrentEditor();
	}
}

double TextWidthOf(const Item::Excel *text) {
	const auto cast = dynamic_cast<const Item::Text*>(text);
	return cast ? cast->textWidth() : 0.;
}

bool IsTextKind(const Item::Base *element) {
	using Type = Core::GraphicsType;
	// A null element is taken as Type::Excel, which is not among the kinds below, so the answer is
	// false.
	const auto kind = element ? Type(element->ID()) : Type::Excel;
	return kind == Type::Text
		|| kind == Type::Time
		|| kind == Type::Address
		|| kind == Type::SerialNumber;
}

void SetTextEdited(Item::Base *text, bool edited) {
	if (const auto cast = dynamic_cast<Item::Text*>(text)) {
		cast->setIsEdited(edited);
	}
}

void SetTextEditable(Item::Base *text, bool editable) {
	if (const auto cast = dynamic_cast<Item::Text*>(text)) {
		cast->setEditable(editable);
	}
}

int ZBandOf(double z) {
	// The fraction is dropped before the comparison: 1000.9 still belongs to band 1, 1001 starts
	// band 2, and 0.5 falls into band 0.
	const auto value = std::trunc(z);
	return (value <= 0.) ? 0 : (value <= 1000.) ? 1 : (value <= 2000.) ? 2 : 3;
}

// Gives the band a kind belongs to, whatever its present stacking value; ZBandOf answers from the
// value instead. The result indexes kBandFloors and kBandTops, so it must stay within 0 to 3.
int ZBandOfKind(int kind) {
	using Type = Core::GraphicsType;
	switch (Type(kind)) {
	case Type::Rfid: return 0;
	case Type::Shape:
	case Type::Table: return 1;
	case Type::Image:
	case Type::Sticker: return 2;
	default: return 3;
	}
}

Scene::Impl::Impl(Scene *scene)
: scene(scene)
, snapping(scene) {
}

// Finds the value that puts an item on top of its own band: the highest value there plus 1, or its
// own value when that is the highest already. A shape at 5 below one at 9 gets 10. With the
// highest at 1000 the next value would leave band 1, so the band is renumbered and the search runs
// again.
double Scene::Impl::calculateBringForwardZValue(QGraphicsItem *item) {
	const auto element = Item::CovertBaseItem(item);
	const auto band = element ? ZBandOfKind(element->ID()) : 3;
	// The RFID band has the single value 0, so nothing can rise within it.
	if (band == 0) {
		return 0.;
	}
	const auto top = [&] {
		if (selectionBatches) {
			// A batch raises many elements: the tops are found once.
			if (!bandTops) {
				auto tops = std::array<double, 4>();
				tops.fill(-std::numeric_limits<double>::infinity());
				for (const auto other : scene->itemList(false)) {
					auto &top = tops[ZBandOfKind(Item::CovertBaseItem(other)->ID())];
					top = std::max(top, other->zValue());
				}
				// elementStackingChanged corrects or drops these tops when a value changes;
				// renumberZBand and the end of the outermost batch drop them as well.
				bandTops = tops;
			}
			return std::max(item->zValue(), (*bandTops)[band]);
		}
		auto result = item->zValue();
		for (const auto other : scene->itemList(false)) {
			if (ZBandOfKind(Item::CovertBaseItem(other)->ID()) == band) {
				result = std::max(result, other->zValue());
			}
		}
		return result;
	};
	const auto highest = top();
	if (highest == item->zValue()) {
		return highest;
	} else if (highest + 1. <= kBandTops[band]) {
		return highest + 1.;
	}
	// Renumbering moves the item as well and drops the cached tops, so top() has to be asked
	// again. The minimum holds the result inside the band when it has more members than whole
	// values.
	scene->renumberZBand(band);
	return std::min(top() + 1., kBandTops[band]);
}

bool Scene::Impl::containsMirrorItem(const QList<QGraphicsItem*> &items) {
	return std::any_of(items.begin(), items.end(), [](QGraphicsItem *item) {
		const auto element = Item::CovertBaseItem(item);
		return element && element->getIsMirrorSelected();
	});
}

Scene::Scene(
	std::shared_ptr<Graphics::Template> header,
	QObject *parent,
	bool previewMode,
	bool printMode)
: QGraphicsScene(parent)
, _impl(std::make_unique<Impl>(this)) {
	// construct reads the label, the direction and the size from the header at once, so the header
	// must be set before it and may not be null.
	_impl->header = std::move(header);
	_impl->previewMode = previewMode;
	_impl->printMode = printMode;
	construct();
}

void Scene::construct() {
	_impl->selectColor = st::itemBorder.color->c;
	// Commands get this function through undoCallback(). It captures the scene, so it must not be
	// called once the scene is gone.
	_impl->undoCallback = [this](int id, Item::Command::Action action) {
		onUndoCommandCallback(id, action);
	};
	recomputeSceneRect(_impl->ratio);
	_impl->label = _impl->header->label();
	// initPositionByDirection and initRotateByDirection read this property and turn new elements
	// when it is 1.
	setProperty("direct", int(_impl->header->direction()));
	ensureSelectionBound();
	const auto color = QColor(_impl->label.elementSelectColor);
	// A label with an empty or unreadable colour keeps the colour taken from the style above.
	if (!_impl->label.elementSelectColor.isEmpty() && color.isValid()) {
		setElementSelectColor(color);
	}
	_impl->mirrorCentre = sceneRect().center();
	// Connected after the first rect is set and mirrorCentre is taken from it, so that first
	// sizing does not run the handler.
	connect(this, &QGraphicsScene::sceneRectChanged, this, [this](
			const QRectF &rect) {
		// Both caches depend on the label size. Zero means "not computed", and the next call of
		// initialTextPixelSize or initialItemHeightLimit fills them again.
		_impl->cachedTextPixelSize = 0;
		_impl->cachedHeightLimit = 0.;
		refreshRfidItemSize(rect);
		// A new label size moves the centre: the copies are made again
		// about it.
		const auto centre = rect.center();
		if (centre != _impl->mirrorCentre) {
			_impl->mirrorCentre = centre;
			if (isExistMirrorItem()) {
				reCreateAllMirrorItem();
				// Each copy on its source's frame, as a mirroring leaves it.
				Item::Command::SyncMirrorCopies(this);
			}
		}
	});
}

void Scene::recomputeSceneRect(float ratio) {
	// The ratio scales the resolution handed to the template, cut to a whole number, and not the
	// finished rect.
	setSceneRect(LabelFile::SceneArea(
		_impl->header->rect(int(kEditorDpi * double(ratio)))));
}

Scene::~Scene() {
	// The loads are waited for before clear() deletes the elements.
	waitForExcelTextItemLoads();
	// The elements go while the scene is whole.
	_impl->selectionBound = nullptr;
	// The base destructor would delete the items too, but only after _impl is gone, while deleting
	// them can still reach scene code that reads it. The selection frame is an item of the scene
	// and goes here as well; with its pointer already null, updateSelectionBound returns early.
	clear();
}

Scene::Impl &Scene::impl() const {
	return *_impl;
}

rpl::lifetime &Scene::lifetime() {
	return _impl->lifetime;
}

void Scene::setView(gsl::not_null<View*> view) {
	_impl->view = view.get();
}

// The view given to setView wins, otherwise the first attached View is taken. A scene without a
// view gives null, so callers test the result.
View *Scene::view() const {
	if (_impl->view) {
		return _impl->view;
	}
	for (const auto view : views()) {
		if (const auto result = qobject_cast<View*>(view)) {
			return result;
		}
	}
	return nullptr;
}

std::shared_ptr<Graphics::Template> Scene::Template() const {
	return _impl->header;
}

Core::Label Scene::currentLabel() const {
	return _impl->label;
}

bool Scene::isRenderOnly() const {
	return _impl->previewMode || _impl->printMode;
}

bool Scene::isPreviewScene() const {
	return _impl->previewMode;
}

void Scene::setPreviewScene(bool preview) {
	_impl->previewMode = preview;
}

bool Scene::isPrintRendering() const {
	return _impl->printMode;
}

bool Scene::isPrintScene() const {
	return _impl->printMode;
}

double Scene::codeDotsPerUnit() const {
	return _impl->codeDotsPerUnit;
}

bool Scene::isRenderingImage() const {
	return _impl->renderingImage;
}

void Scene::setPrintScene(bool print) {
	_impl->printMode = print;
}

bool Scene::keepPlaceholderTexts() const {
	return _impl->keepPlaceholderTexts;
}

bool Scene::previewBackground() const {
	return _impl->previewBackground;
}

void Scene::setPreviewBackground(bool paint) {
	_impl->previewBackground = paint;
}

bool Scene::lineRenderFlag() const {
	return _impl->lineFlag;
}

float Scene::ratio() const {
	return _impl->ratio;
}

void Scene::save() {
	if (const auto shown = view()) {
		shown->save(false, -1, false);
	}
}

void Scene::revocation() {
	if (const auto shown = view()) {
		shown->undo();
	}
}

void Scene::restore() {
	if (const auto shown = view()) {
		shown->redo();
	}
}

void Scene::saveAsCloud() {
}

void Scene::saveAsLocal() {
}

// The view builds the contents, so a scene without one gives a null JSON value.
nlohmann::json Scene::contentsJson(int row, bool cloud) {
	const auto shown = view();
	return shown
		? shown->contentsJson(nullptr, QString(), cloud, row)
		: nlohmann::json();
}

// Runs after a command through the callback that undoCallback() hands out. The label width, the
// rulers and the selection frame are brought up to date before the event is fired, so subscribers
// find the finished state.
void Scene::onUndoCommandCallback(int id, Item::Command::Action action) {
	const auto shown = view();
	if (shown) {
		shown->updateContinuousLabelWidth(false);
		shown->updateRulerProjection();
		shown->updateViewItemBaseInfo();
	}
	updateSelectionBound();
	if (shown) {
		shown->setSaved(false);
	}
	_impl->undoCommandChanged.fire({ id, action });
}

Scene::UndoCallback Scene::undoCallback() {
	return _impl->undoCallback;
}

auto Scene::undoCommandChanged() const
-> rpl::producer<std::tuple<int, Item::Command::Action>> {
	return _impl->undoCommandChanged.events();
}

rpl::producer<QSizeF> Scene::labelSizeChanges() const {
	return _impl->labelSizeChanges.events();
}

rpl::producer<int> Scene::selectExcelRowCountChanged() const {
	return _impl->selectExcelRowCountChanged.events();
}

rpl::producer<int> Scene::selectExcelColumnCountChanged() const {
	return _impl->selectExcelColumnCountChanged.events();
}

rpl::producer<bool> Scene::importExcelNotify() const {
	return _impl->importExcelNotify.events();
}

rpl::producer<QCursor> Scene::chooseChanged() const {
	return _impl->chooseChanged.events();
}

rpl::producer<QPoint> Scene::pressedMouseMoved() const {
	return _impl->pressedMouseMoved.events();
}

rpl::producer<QString> Scene::excelPreviewContentChanged() const {
	return _impl->excelPreviewContentChanged.events();
}

auto Scene::excelCodeTypeChanged() const
-> rpl::producer<std::tuple<Core::GraphicsType, int>> {
	return _impl->excelCodeTypeChanged.events();
}

auto Scene::codePropertyUndoRequested() const
-> rpl::producer<CodePropertyUndoRequest> {
	return _impl->codePropertyUndoRequested.events();
}

rpl::producer<Scene::ActionType> Scene::actionTriggered() const {
	return _impl->actionTriggered.events();
}

rpl::producer<int> Scene::rowIndexEvents() const {
	return _impl->rowIndexEvents.events();
}

auto Scene::itemsGeometryChanging() const
-> rpl::producer<QList<QGraphicsItem*>> {
	return _impl->itemsGeometryChanging.events();
}

rpl::producer<> Scene::itemsMoving() const {
	return _impl->itemsMoving.events();
}

rpl::producer<> Scene::itemsMoveFinished() const {
	return _impl->itemsMoveFinished.events();
}

rpl::producer<> Scene::mouseReleased() const {
	return _impl->mouseReleased.events();
}

QMenu *Scene::contextMenu() const {
	return _impl->contextMenu.get();
}

void Scene::setActionEnable(const ActionType &action, bool enabled) {
	const auto index = int(action);
	// An index past the end of the list, as with a list still empty, is ignored.
	if (index >= 0 && index < _impl->actions.size()) {
		_impl->actions[index]->setEnabled(enabled);
	}
}

void Scene::setActionVisible(const ActionType &action, bool visible) {
	const auto index = int(action);
	if (index >= 0 && index < _impl->actions.size()) {
		_impl->actions[index]->setVisible(visible);
	}
}

void Scene::itemErrorHandle(Item::ItemError error) {
	if (error != Item::ItemError::NotSupportMultiSelection) {
		// During an area drag many elements may report the same error, so after the first toast
		// the rest are dropped.
		return;
	} else if (_impl->areaDragStarted && _impl->errorToastShown) {
		return;
	}
	ShowToast(
		Lang::details::Current(lng_item_error_not_support_multi_selection),
		Ui::Toast::Warning,
		3000);
	// This flag counts only together with areaDragStarted: outside an area drag a report shows its
	// toast even when the flag is set.
	_impl->errorToastShown = true;
}

bool Scene::isCtrlKeyPressed() const {
	return _impl->pointer.ctrlHeld
		|| (_impl->pointer.mouseModifiers & Qt::ControlModifier);
}

QRectF Scene::sceneBackgroundRect() const {
	// The number of scene units for one unit of margin, rounded to a whole number. At ratio 1 it
	// is 8, so a left margin of 2 and a right one of 1 move x by 16 to the left and widen the rect
	// by 24.
	const auto c = std::round(8. * double(_impl->ratio));
	const auto &label = _impl->header->label();
	const auto rect = sceneRect();
	if (_impl->header->getPageDirect() == DirectionNormal) {
		return QRectF(
			rect.x() - label.editLeft * c,
			rect.y() - label.editTop * c,
			rect.width() + (label.editLeft + label.editRight) * c,
			rect.height() + (label.editTop + label.editBottom) * c);
	}
	// On a turned page the margins turn with it: the bottom one goes to the left side, the left
	// one to the top, the top one to the right and the right one to the bottom.
	return QRectF(
		rect.x() - label.editBottom * c,
		rect.y() - label.editLeft * c,
		rect.width() + (label.editBottom + label.editTop) * c,
		rect.height() + (label.editLeft + label.editRight) * c);
}

QRectF Scene::getLabelRect() const {
	const auto &label = _impl->header->label();
	const auto rect = sceneRect();
	return QRectF(
		rect.x() - 8. * label.editLeft,
		rect.y() - 8. * label.editTop,
		rect.width() + 8. * (label.editLeft + label.editRight),
		rect.height() + 8. * (label.editTop + label.editBottom));
}

bool Scene::isContinueLabel() const {
	return _impl->header->label().labelType == 1;
}

bool Scene::isNeededAdaptiveContinousLabel() const {
	// On a turned page the stored flag stays as it is but has no effect.
	return (_impl->header->getPageDirect() == DirectionNormal)
		&& _impl->adaptiveLength;
}

void Scene::setNeededAdaptiveContinousLabel(bool adaptive) {
	_impl->adaptiveLength = adaptive;
}

bool Scene::isTextEditing() const {
	return _impl->textEditing;
}

void Scene::setTextEditing(bool editing) {
	_impl->textEditing = editing;
}

bool Scene::isReplacingItems() const {
	return _impl->replacing;
}

bool Scene::containsTable(const QList<QGraphicsItem*> &items) const {
	return std::any_of(items.begin(), items.end(), [](QGraphicsItem *item) {
		return item && item->type() == int(Core::GraphicsType::Table);
	});
}

bool Scene::containsRfid(const QList<QGraphicsItem*> &items) {
	return std::any_of(items.begin(), items.end(), [](QGraphicsItem *item) {
		const auto element = Item::CovertBaseItem(item);
		return element && element->isRfidItem();
	});
}

Item::Base *Scene::getRfidItem() const {
	// itemList runs from the top down, so with several RFID elements the topmost is returned.
	for (const auto item : itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		if (element->ID() == int(Core::GraphicsType::Rfid)) {
			return element;
		}
	}
	return nullptr;
}

void Scene::refreshRfidItemSize(const QRectF &rect) {
	// Every RFID element: a placement that checks no limit, or a file,
	// may have put more than one on the label.
	for (const auto item : itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		if (!element || !element->isRfidItem()) {
			continue;
		} else if (const auto rfid = dynamic_cast<Item::Rfid*>(element)) {
			rfid->resetRect(rect);
		}
	}
}

void Scene::setElementSelectColor(const QColor &color) {
	_impl->selectColor = QColor(
		color.red(),
		color.green(),
		color.blue(),
		color.alpha());
	update();
}

QColor Scene::elementSelectColor() const {
	return _impl->selectColor;
}

double Scene::maxLevel() const {
	return _impl->maxLevel;
}

double Scene::minLevel() const {
	return _impl->minLevel;
}

// Builds an element from its record. Texts, codes and RFID elements bound to a sheet go through
// newExcelItemByJson, the rest through BuildFromRecord. Null comes back for a record that is no
// object, has no numeric type or cannot be built. The element is not added to the scene here: the
// raw pointer passes to the caller, who must place or delete it.
Item::Base *Scene::newItem(
		const nlohmann::json &object,
		float ratio,
		int row,
		bool previewMode,
		bool printMode,
		bool mirrorCopy) {
	using Type = Core::GraphicsType;
	const auto type = Item::Json::Find(object, "type");
	if (!object.is_object() || !type || !type->is_number()) {
		return nullptr;
	} else if (Item::Json::OptionalBool(object, "isMirrorSelected").value_or(false)) {
		return nullptr;
	}
	const auto kind = Type(Item::Json::RequiredInt(object, "type"));
	const auto bound = Item::Json::OptionalBool(object, "isMatchExcel").value_or(false);
	const auto serial = Item::Json::Find(object, "serialNoType");
	// An empty "serialNoType" counts as no binding to a serial number, the same as a missing one.
	const auto serialBound = serial
		&& serial->is_string()
		&& !serial->get<std::string>().empty();
	if (bound) {
		switch (kind) {
		case Type::Text:
			return newExcelItemByJson(
				object,
				ratio,
				row,
				mirrorCopy,
				previewMode,
				printMode);
		case Type::QrCode:
		case Type::BarCode:
			// Mind the order: newExcelItemByJson takes mirrorCopy before the two modes, newItem
			// takes it after them. Codes get no preview flag here, and RFID elements below get
			// none of the three.
			return newExcelItemByJson(object, ratio, row, mirrorCopy, false, printMode);
		case Type::Rfid:
			return newExcelItemByJson(object, ratio, row, false, false, false);
		// A bound record of another kind leaves the switch and is built below like an unbound one.
		default: break;
		}
	}
	auto context = Item::ReadContext();
	context.ratio = ratio;
	context.row = row;
	context.renderOnly = previewMode;
	context.printRendering = printMode;
	context.codeDotsPerUnit = _impl->codeDotsPerUnit;
	context.matchSerialNumber = serialBound;
	context.mirror = mirrorCopy;
	context.header = _impl->header;
	auto result = Item::BuildFromRecord(object, context);
	if (result && kind == Type::Text) {
		// An editing scene keeps placeholders, a print scene drops them, and a preview keeps them
		// only when keepPlaceholderTexts is set. A dropped element is deleted when result goes out
		// of scope.
		const auto keep = !printMode
			&& (!previewMode || _impl->keepPlaceholderTexts);
		if (!keep && !IsEditedText(result.get())) {
			// A placeholder the user never replaced is no part of a print.
			return nullptr;
		}
	}
	return result.release();
}

Item::Base *Scene::newItem(const std::string &json) {
	return newItem(QByteArray::fromStdString(json));
}

Item::Base *Scene::newItem(const QString &json) {
	return newItem(json.toUtf8());
}

Item::Base *Scene::newItem(const QByteArray &json) {
	const auto object = ParseElement(json);
	// Built for editing: ratio 1, row 1, neither preview nor print, no mirror copy. A text that
	// does not parse gives null.
	return object ? newItem(*object, 1.f, 1, false, false, false) : nullptr;
}

// Builds an element bound to a sheet, with its text taken from the given row where the sheet can
// be read. It is the bound branch of newItem, and on top of building it records the column,
// connects the edit requests and registers the element.
Item::Base *Scene::newExcelItemByJson(
		const nlohmann::json &object,
		float ratio,
		int row,
		bool mirrorCopy,
		bool previewMode,
		bool printMode) {
	using Type = Core::GraphicsType;
	if (!object.is_object() || object.empty()) {
		return nullptr;
	}
	const auto &excel = _impl->excel;
	// Without a document, a selection or the file on disk, the record is used as it was saved, so
	// a label still opens when its sheet is missing.
	const auto available = excel.document
		&& excel.selection
		&& QFile::exists(excel.document->path);
	const auto kind = Type(Item::Json::OptionalInt(object, "type").value_or(9999));
	const auto column = Item::Json::OptionalNumber(object, "excelTextColumn");
	// Rows passed in count from 1, while rowIndex counts from 0. A row of 0 or less means the
	// current one: rowIndex 4 becomes row 5.
	if (row <= 0) {
		row = excel.rowIndex + 1;
	}
	const auto record = available ? reloadText(object, row) : object;
	auto context = Item::ReadContext();
	context.ratio = ratio;
	context.row = row;
	context.matchExcel = true;
	context.header = _impl->header;
	switch (kind) {
	case Type::Text:
		context.mirror = mirrorCopy;
		context.renderOnly = previewMode;
		context.printRendering = printMode;
		break;
	case Type::QrCode:
	case Type::BarCode:
		context.mirror = mirrorCopy;
		// A print scene's codes are laid out in its dots from the start,
		// a preview's at the printer's.
		context.printRendering = printMode;
		context.codeDotsPerUnit = _impl->codeDotsPerUnit;
		break;
	case Type::Rfid: break;
	default: return nullptr;
	}
	auto built = Item::BuildFromRecord(record, context);
	// The smart pointer is released only after this cast succeeds, so an element of an unexpected
	// class is deleted on the early return.
	const auto element = dynamic_cast<Item::Excel*>(built.get());
	if (!element) {
		return nullptr;
	}
	built.release();
	// The column comes from the record passed in, not from the reloaded one; -1 marks a record
	// without a column.
	element->excelTextColumn = column ? int(*column) : -1;
	// An element built for preview or print takes no user input, so it starts unselected and its
	// edit requests are not connected.
	if (previewMode || printMode) {
		element->setSelected(false);
	} else {
		connectEditRequests(element);
	}
	// A mirror copy is returned without being registered; only the source is passed to
	// addExcelTextItem.
	if (!mirrorCopy) {
		addExcelTextItem(element);
	}
	return element;
}

void Scene::connectEditRequests(Item::Excel *element) {
	element->editEvent(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		const auto &services = InstalledSceneServices();
		if (services.showSelectData) {
			services.showSelectData(
				this,
				_impl->excel.document,
				_impl->excel.selection,
				excelImportHandler(),
				nullptr);
		}
	}, _impl->lifetime);
}

double Scene::generateNextZValue(Core::GraphicsType kind) {
	const auto band = ZBandOfKind(int(kind));
	if (band == 0) {
		return 0.;
	}
	const auto next = [&] {
		// Starting from the floor gives an empty band a defined result, such as 1002 for the first
		// image.
		auto top = kBandFloors[band];
		for (const auto item : itemList(false)) {
			const auto element = Item::CovertBaseItem(item);
			if (ZBandOfKind(element->ID()) == band) {
				top = std::max(top, item->zValue());
			}
		}
		return std::floor(top) + 1.;
	};
	const auto result = next();
	if (result <= kBandTops[band]) {
		return result;
	}
	renumberZBand(band);
	return std::min(next(), kBandTops[band]);
}

// Packs the elements of a band into consecutive whole values from the floor up, keeping their
// order. Shapes at 4, 4 and 990 become 2, 3 and 4, which frees the upper values for
// generateNextZValue and calculateBringForwardZValue.
void Scene::renumberZBand(int band) {
	_impl->bandTops = std::nullopt;
	auto members = std::vector<Item::Base*>();
	// Bottom first, so that equal values keep the stacking order.
	for (const auto item : items(Qt::AscendingOrder)) {
		const auto element = Item::CovertBaseItem(item);
		// A mirror copy with a known source is left out, as it gets the source's value in the loop
		// below. A copy without a source is numbered like an ordinary element.
		if (element
			&& ZBandOfKind(element->ID()) == band
			&& !(element->getIsMirrorSelected() && element->mirrorItem())) {
			members.push_back(element);
		}
	}
	std::stable_sort(members.begin(), members.end(), [](auto a, auto b) {
		return a->zValue() < b->zValue();
	});
	auto value = kBandFloors[band];
	for (const auto element : members) {
		// When the band has more elements than whole values, those left over share the top value
		// and do not spill into the next band.
		value = std::min(value + 1., kBandTops[band]);
		element->setZValue(value);
		if (const auto partner = element->mirrorItem()) {
			partner->setZValue(value);
		}
	}
}

// Marks the label as unsaved when the lock of the element changes; the stacking value plays no
// part here. The subscription lasts as long as the scene's lifetime object.
void Scene::itemZValueChanged(Item::Base *element) {
	element->lockedChanges(
	) | rpl::start_with_next([=, this](bool) {
		if (const auto shown = view()) {
			shown->setSaved(false);
		}
	}, _impl->lifetime);
}

// Marks the label as unsaved when the element changes. Three kinds of change are no edit by the
// user and are skipped: those while the program quits, a clock rewriting its own text, and the
// switch to another sheet row.
void Scene::clearSaved(Item::Base *element) {
	element->changes(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		if (Global::isQuitingApp()
			|| IsRefreshingRealTime(element)
			|| _impl->showingRow) {
			return;
		} else if (const auto shown = view()) {
			shown->setSaved(false);
		}
	}, _impl->lifetime);
}

// Places a new element. On a label of adaptive length it goes to the right of the content already
// there, centred in height; otherwise it goes to the centre of the label.
void Scene::initItemPos(QGraphicsItem *item) {
	const auto element = Item::CovertBaseItem(item);
	if (!element) {
		return;
	}
	const auto content = element->sceneContentRect();
	const auto area = sceneRect();
	if (isNeededAdaptiveContinousLabel()) {
		auto x = 0.;
		for (const auto other : itemList(false)) {
			// The element may already be in the scene, and its own right edge must not push it
			// further along.
			if (other == item) {
				continue;
			}
			const auto rect = Item::CovertBaseItem(other)->sceneContentRect();
			// Elements wholly above or below the label do not count, so they cannot push the new
			// one to the right.
			if (rect.bottom() > area.top() && rect.top() < area.bottom()) {
				x = std::max(x, rect.right());
			}
		}
		const auto y = area.center().y() - content.height() / 2.;
		// moveBy takes a distance, so the present content edge is subtracted: with the rightmost
		// edge at 120 and the content starting at 10, the element moves by 110.
		element->moveBy(x - content.left(), y - content.top());
	} else {
		const auto shift = area.center() - content.center();
		element->moveBy(shift.x(), shift.y());
	}
}

void Scene::initPositionByDirection(QGraphicsItem *item) {
	const auto element = Item::CovertBaseItem(item);
	if (!element || property("direct").toInt() != 1) {
		return;
	}
	const auto content = element->contentRect();
	const auto w = content.width();
	const auto h = content.height();
	// A content of 100 by 40 moves by (-30, -70). Together with the quarter turn about the centre
	// in initRotateByDirection, this puts the content's top-left corner back on the point it had
	// before both steps.
	element->moveBy((h - w) / 2., -(h + w) / 2.);
}

void Scene::initRotateByDirection(QGraphicsItem *item) {
	const auto element = Item::CovertBaseItem(item);
	if (!element) {
		return;
	}
	// The origin is set before the rotation, so that the element turns about the centre of its
	// content and not about its local zero point.
	element->setTransformOriginPoint(element->contentRect().center());
	element->setRotation((property("direct").toInt() == 1) ? -90. : 0.);
}

// Scales a new image, sticker, shape or code so that its height meets the limit, up as well as
// down. The minimum size wins over the limit when it asks for a larger scale. Other kinds, a null
// element and empty rects are left alone.
void Scene::applyInitialItemSizeLimit(Item::Base *element) {
	using Type = Core::GraphicsType;
	if (!element) {
		return;
	}
	const auto kind = Type(element->ID());
	const auto proportional = (kind == Type::Image)
		|| (kind == Type::Sticker)
		|| (kind == Type::Shape)
		|| (kind == Type::QrCode);
	if (!proportional && kind != Type::BarCode) {
		return;
	}
	const auto rect = element->rect();
	const auto limit = initialItemHeightLimit();
	const auto w = rect.width();
	const auto h = rect.height();
	if (limit <= 0. || w <= 0. || h <= 0.) {
		return;
	}
	const auto minimum = element->minimumSize();
	const auto r = element->widthDivHeight();
	auto size = QSizeF();
	if (proportional && r > 0.) {
		// The width follows from the height and the element's own ratio r. With a height of 200, r
		// of 2, a limit of 50 and a minimum of 10 by 10, the scale is 0.25 and the size becomes
		// 100 by 50.
		const auto s = std::max({
			minimum.width() / (h * r),
			minimum.height() / h,
			limit / h });
		size = QSizeF(r * s * h, s * h);
	} else {
		// Bar codes, and elements without a usable ratio, keep the proportions of their present
		// rect.
		const auto s = std::max({
			minimum.height() / h,
			minimum.width() / w,
			limit / h });
		size = QSizeF(s * w, s * h);
	}
	element->setRect(QRectF(rect.topLeft(), size), false);
}

// The limit is a quarter of the shorter side of the label: 60 for a label of 400 by 240. The
// scene's rect change resets the cache. An empty scene gives 0, which applyInitialItemSizeLimit
// takes as no limit.
double Scene::initialItemHeightLimit() {
	if (_impl->cachedHeightLimit > 0.) {
		return _impl->cachedHeightLimit;
	}
	const auto area = sceneRect();
	if (area.width() <= 0. || area.height() <= 0.) {
		return 0.;
	}
	_impl->cachedHeightLimit = 0.25 * std::min(area.width(), area.height());
	return _impl->cachedHeightLimit;
}

// Searches for the largest pixel size from 20 to 300 at which the text fits the label's width and
// a quarter of its height. The search halves the range, beginning at 160, and relies on a larger
// font measuring no smaller. When even 20 does not fit, 20 is returned.
int Scene::initialTextPixelSize(const QString &text, bool useCache) {
	// The cache holds one number and not the text it was measured for, so useCache suits calls
	// that pass the same text, like the overload below with the default text.
	if (useCache && _impl->cachedTextPixelSize > 0) {
		return _impl->cachedTextPixelSize;
	}
	const auto area = sceneRect();
	if (area.width() <= 0. || area.height() <= 0.) {
		// Returned without filling the cache, so the size is measured once the scene has a real
		// rect.
		return 34;
	}
	const auto measured = text.isEmpty()
		? Lang::details::Current(lng_draw_default_text)
		: text;
	const auto fits = [&](int pixelSize) {
		auto font = Item::Font();
		font.setPixelSize(pixelSize);
		const auto size = Util::TextUtil::paintMeasureTextSize(
			measured,
			font,
			false);
		return size.width() <= area.width()
			&& size.height() <= 0.25 * area.height();
	};
	auto lo = 20;
	auto hi = 300;
	auto best = 20;
	while (lo <= hi) {
		const auto mid = lo + (hi - lo) / 2;
		if (fits(mid)) {
			best = mid;
			lo = mid + 1;
		} else {
			hi = mid - 1;
		}
	}
	if (useCache) {
		_impl->cachedTextPixelSize = best;
	}
	return best;
}

int Scene::initialTextPixelSize() {
	return initialTextPixelSize(
		Lang::details::Current(lng_draw_default_text),
		true);
}

double Scene::getAdaptiveLabelWidth(float ratio, bool inSceneUnits) {
	return adaptiveLength(ratio, inSceneUnits, true);
}

double Scene::getAdaptiveLabelHeight(float ratio, bool inSceneUnits) {
	return adaptiveLength(ratio, inSceneUnits, false);
}

double Scene::adaptiveLength(float ratio, bool inSceneUnits, bool width) {
	const auto &label = _impl->header->label();
	const auto margins = width
		? (label.editLeft + label.editRight)
		: (label.editTop + label.editBottom);
	const auto area = sceneRect();
	const auto elements = itemList(false);
	auto edge = 0.;
	for (const auto item : elements) {
		const auto rect = Item::CovertBaseItem(item)->sceneContentRect();
		if (width) {
			// Content counts only where it crosses the label: for the width, elements wholly above
			// or below are skipped, and for the height those wholly to the left, to the right or
			// above zero.
			if (rect.bottom() > area.top() && rect.top() < area.bottom()) {
				edge = std::max(edge, rect.right());
			}
		} else if (rect.right() > area.left()
			&& rect.left() < area.right()
			&& rect.bottom() > 0.) {
			edge = std::max(edge, rect.bottom());
		}
	}
	// An empty label gets a longer minimum than one with content. At ratio 1, k is about 7.99, so
	// outside scene units an edge at 800 with margins of 4 gives about 104.1, rounded up to 105.
	const auto minimum = elements.isEmpty() ? 40. : 20.;
	const auto k = double(ratio * 203.f) / 25.4;
	return inSceneUnits
		? std::ceil(std::max(minimum * k, edge / ratio + margins))
		: std::ceil(std::max(edge / k + margins, minimum));
}

// Runs the action on the selected elements that are not locked. The label is marked unsaved per
// treated element, so a selection of locked ones leaves the saved state alone. done runs in either
// case, even with nothing selected.
void Scene::apply(
		std::function<void(Item::Base*)> action,
		bool skipMirrorCopies,
		std::function<void()> done) {
	// The list is built before the loop, so the action may change the selection without disturbing
	// the iteration.
	for (const auto item : selectedItemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		if (element->isLocked()
			|| (skipMirrorCopies && element->getIsMirrorSelected())) {
			continue;
		}
		action(element);
		if (const auto shown = view()) {
			shown->setSaved(false);
		}
	}
	if (done) {
		done();
	}
}

// Lists the elements from the top down. Items that are no element, such as the selection frame,
// are left out, which is why callers use the cast of an entry without a null test.
QList<QGraphicsItem*> Scene::itemList(bool withoutMirrors) const {
	auto result = QList<QGraphicsItem*>();
	for (const auto item : items(Qt::DescendingOrder)) {
		const auto element = Item::CovertBaseItem(item);
		if (element && !(withoutMirrors && element->getIsMirrorSelected())) {
			result.push_back(item);
		}
	}
	return result;
}

// Unlike the overload above, this one does not filter, so items that are no element can be in the
// result and callers must test the cast. A second point of (0, 0) means that only the first point
// is asked for.
QList<QGraphicsItem*> Scene::itemList(
		const QPointF &first,
		const QPointF &second,
		Qt::SortOrder order) const {
	if (second == QPointF(0., 0.)) {
		// The view gives a press to the items under the pointer's pixel,
		// not only to those holding its corner: an element whose edge
		// lies inside that pixel takes the press, and so it is under it.
		if (const auto shown = view()) {
			const auto transform = shown->viewportTransform();
			// The pixel can be mapped back to an upright rect only when the view just moves and
			// scales; a rotated view falls through to the plain point test.
			if (transform.type() <= QTransform::TxScale) {
				const auto pixel = transform.map(first);
				// At scale 2 the point (10.3, 5) maps to (20.6, 10), giving the pixel at (21, 10),
				// which is the scene square from (10.5, 5) with sides of 0.5.
				const auto square = QRectF(
					QPointF(std::round(pixel.x()), std::round(pixel.y())),
					QSizeF(1., 1.));
				return items(
					transform.inverted().mapRect(square),
					Qt::IntersectsItemShape,
					order,
					QTransform());
			}
		}
		return items(first, Qt::IntersectsItemShape, order, QTransform());
	}
	return items(
		QRectF(first, second).normalized(),
		Qt::IntersectsItemShape,
		order,
		QTransform());
}

QList<QGraphicsItem*> Scene::selectedItemList(bool withoutMirrors) const {
	auto result = QList<QGraphicsItem*>();
	for (const auto item : selectedItems()) {
		const auto element = Item::CovertBaseItem(item);
		if (element
			&& item->scene() == this
			&& !(withoutMirrors && element->getIsMirrorSelected())) {
			result.push_back(item);
		}
	}
	// Topmost first, as items() sorts them.
	std::sort(result.begin(), result.end(), qt_closestItemFirst);
	return result;
}

Scene::SelectionSummary Scene::selectionSummary() const {
	// Inside a batch the summary is computed once and then kept current by
	// elementSelectionChanged, so selecting many elements does not walk the whole selection again
	// for each one.
	if (_impl->selectionBatches && _impl->selectionSummary) {
		return *_impl->selectionSummary;
	}
	auto result = SelectionSummary();
	// Mirror copies are left out, so an element and its copy count as one.
	for (const auto item : selectedItemList(true)) {
		const auto element = Item::CovertBaseItem(item);
		++result.count;
		result.allLocked = result.allLocked && element->isLocked();
		result.rfid = result.rfid || element->isRfidItem();
	}
	if (_impl->selectionBatches) {
		_impl->selectionSummary = result;
	}
	return result;
}

// Holds back the costly selection work while many elements change. Batches may be nested, as they
// are counted, and a null scene makes the object do nothing.
Scene::SelectionBatch::SelectionBatch(Scene *scene)
: _scene(scene) {
	if (_scene) {
		++_scene->_impl->selectionBatches;
	}
}

Scene::SelectionBatch::~SelectionBatch() {
	if (!_scene) {
		return;
	}
	auto &impl = *_scene->_impl;
	// Only the end of the outermost batch drops the caches and does the postponed work.
	if (--impl.selectionBatches) {
		return;
	}
	impl.selectionSummary = std::nullopt;
	impl.bandTops = std::nullopt;
	// The count is already zero here, so updateSelectionBound does its work and does not postpone
	// itself again. The exchange clears the request first.
	if (std::exchange(impl.selectionBoundPending, false)) {
		_scene->updateSelectionBound();
	}
}

void Scene::elementSelectionChanged(Item::Base *element, bool selected) {
	auto &summary = _impl->selectionSummary;
	// Outside a batch, or before a summary exists, there is nothing to keep current. Mirror copies
	// are skipped because selectionSummary does not count them.
	if (!_impl->selectionBatches
		|| !summary
		|| element->getIsMirrorSelected()) {
		return;
	} else if (!selected) {
		// A removal cannot be subtracted: whether the rest is all locked or still holds an RFID
		// element is unknown. The summary is computed again when next asked for.
		summary = std::nullopt;
		return;
	}
	++summary->count;
	summary->allLocked = summary->allLocked && element->isLocked();
	summary->rfid = summary->rfid || element->isRfidItem();
}

void Scene::elementStackingChanged(Item::Base *element) {
	auto &tops = _impl->bandTops;
	if (!tops) {
		return;
	}
	auto &top = (*tops)[ZBandOfKind(element->ID())];
	// A rise can be applied directly: with the top at 9, an element moved to 10 makes it 10.
	if (element->zValue() >= top) {
		top = element->zValue();
	} else {
		// It may have been the top.
		tops = std::nullopt;
	}
}

void Scene::elementLockChanged(Item::Base *element) {
	// The summary covers selected elements only, so the lock of an unselected one cannot change
	// it.
	if (element->isSelected()) {
		_impl->selectionSummary = std::nullopt;
	}
}

// Answers which selected elements a press at the point would take. For an element and its copy it
// is the one that is hit. For another selection it is the whole of it or nothing, tested against
// the united rect, so a press in the gap between two selected elements takes both.
QList<QGraphicsItem*> Scene::selectedItemList(const QPointF &point) const {
	const auto selected = selectedItemList(false);
	if (selected.isEmpty()) {
		return {};
	} else if (IsMirrorPair(selected)) {
		for (const auto item : selected) {
			if (Item::CovertBaseItem(item)->hitMoveAreaTest(point)) {
				return { item };
			}
		}
		return {};
	}
	auto area = QRectF();
	for (const auto item : selected) {
		const auto element = Item::CovertBaseItem(item);
		area |= element->isRfidItem()
			? element->mapRectToScene(element->rect())
			: element->sceneContentRect();
	}
	return area.contains(point) ? selected : QList<QGraphicsItem*>();
}

bool Scene::hitItemSelectedTest(const QPointF &point) {
	return !selectedItemList(point).isEmpty();
}

// Tests the handles of the topmost element at the point; elements below it are not asked. Items
// that are no element are passed over.
bool Scene::hitItemNodeTest(const QPointF &point) {
	for (const auto item : itemList(point, QPointF(), Qt::DescendingOrder)) {
		const auto element = Item::CovertBaseItem(item);
		if (!element) {
			continue;
		}
		// A mirror copy's handles resize nothing: the copy takes a press on
		// them as a move of the pair, as it does on its body.
		if (element->getIsMirrorSelected() && !element->mirrorId().isEmpty()) {
			return false;
		}
		const auto handle = element->hitNodeTest(element->mapFromScene(point));
		if (!handle) {
			return false;
		}
		// Written on a hit only, so pressedHandle() tells something about the current press only
		// after this method returned true.
		_impl->pressedHandle = handle;
		return true;
	}
	return false;
}

bool Scene::hitItemContentTest(const QPointF &point) {
	for (const auto item : itemList(point, QPointF(), Qt::DescendingOrder)) {
		const auto element = ElementOrButtonOwner(item);
		if (element && element->hitMoveAreaTest(point)) {
			// Set on a hit only. It stays false for a copy without a mirrorId, which is then
			// handled like an ordinary element.
			_impl->mirrorPressed = element->getIsMirrorSelected()
				&& !element->mirrorId().isEmpty();
			return true;
		}
	}
	return false;
}

// For an element with its copy the result is the rect of one of them: the source with
// sourceOfPair, else the pressed one. If neither of the two was pressed, the rect is empty.
QRectF Scene::selectedItemsBoundRect(bool sourceOfPair) const {
	const auto selected = selectedItemList(false);
	if (IsMirrorPair(selected)) {
		for (const auto item : selected) {
			const auto element = Item::CovertBaseItem(item);
			const auto match = sourceOfPair
				? !element->getIsMirrorSelected()
				: (_impl->pointer.pressed == element);
			if (match) {
				return element->sceneContentRect();
			}
		}
		return QRectF();
	}
	auto result = QRectF();
	for (const auto item : selected) {
		result |= Item::CovertBaseItem(item)->sceneContentRect();
	}
	return result;
}

// Gives the frame drawn around a multiple selection, creating it on first use. A frame taken out
// of the scene is put back; one that sits in another scene is left there and a new one is made.
Item::MultiSelectBorder *Scene::ensureSelectionBound() {
	const auto frame = _impl->selectionBound;
	if (frame && frame->scene() == this) {
		return frame;
	} else if (frame && !frame->scene()) {
		addItem(frame);
		return frame;
	}
	_impl->selectionBound = new Item::MultiSelectBorder();
	// It starts hidden and appears through showSelectionBound, once there is a selection to
	// surround.
	_impl->selectionBound->hide();
	addItem(_impl->selectionBound);
	return _impl->selectionBound;
}

void Scene::updateSelectionBound() {
	if (!_impl->selectionBound) {
		return;
	} else if (_impl->selectionBatches) {
		// Noted for the end of the outermost batch, so that the united rect is computed once and
		// not after each change.
		_impl->selectionBoundPending = true;
		return;
	}
	const auto selected = selectedItemList(false);
	// The frame needs two elements or more. An element with its copy counts as one and gets no
	// frame.
	if (selected.size() < 2 || IsMirrorPair(selected)) {
		hideSelectionBound();
	} else {
		showSelectionBound(selectedItemsBoundRect(true));
	}
}

void Scene::showSelectionBound(const QRectF &rect) {
	if (const auto frame = _impl->selectionBound) {
		frame->setRect(rect);
		frame->show();
	}
}

void Scene::hideSelectionBound() {
	if (const auto frame = _impl->selectionBound) {
		frame->hide();
	}
}

QList<QGraphicsItem*> Scene::getDragAreaItems() const {
	auto result = QList<QGraphicsItem*>();
	const auto &band = _impl->pointer.rubberBand;
	// No rubber band means no drag in progress, and the list is empty.
	if (!band) {
		return result;
	}
	const auto area = band->normalized();
	for (const auto item : items(area, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
		// The shape test alone is not enough: the band must also touch the element's paintRect,
		// compared in the element's own coordinates.
		const auto element = Item::CovertBaseItem(item);
		if (element
			&& element->paintRect().intersects(element->mapRectFromScene(area))) {
			result.push_back(item);
		}
	}
	return result;
}

// Toggles the pressed elements in a selection made with Ctrl. A listed and selected element is
// removed and deselected, a listed but unselected one is selected again, and an unlisted one is
// added and selected. The mirror partner goes through the same step, so a pair is not split.
void Scene::updateCtrlPressedAndSelectedItems(QList<QGraphicsItem*> items) {
	auto &list = _impl->pointer.ctrlSelected;
	const auto listed = [&](Item::Base *element) {
		return std::find(list.begin(), list.end(), element) != list.end();
	};
	const auto unlist = [&](Item::Base *element) {
		list.erase(std::remove(list.begin(), list.end(), element), list.end());
	};
	for (const auto item : items) {
		const auto element = Item::CovertBaseItem(item);
		// The test uses pressPos, so the press position must be stored before this method is
		// called.
		if (!element || !element->hitMoveAreaTest(_impl->pressPos)) {
			continue;
		}
		const auto partner = element->mirrorItem();
		if (listed(element) && element->isSelected()) {
			unlist(element);
			element->setSelected(false);
			if (partner) {
				unlist(partner);
				partner->setSelected(false);
			}
		} else if (listed(element)) {
			element->setSelected(true);
			if (partner) {
				if (!listed(partner)) {
					list.push_back(partner);
				}
				partner->setSelected(true);
			}
		} else {
			list.push_back(element);
			if (!element->isSelected()) {
				element->setSelected(true);
			}
			if (partner) {
				if (!listed(partner)) {
					list.push_back(partner);
				}
				if (!partner->isSelected()) {
					partner->setSelected(true);
				}
			}
		}
	}
	// This covers the whole list and not just the elements pressed now, so adding to the selection
	// also ends the editing of a table chosen earlier. Entries can be null and are tested.
	for (const auto &element : list) {
		if (element && element->ID() == int(Core::GraphicsType::Table)) {
			CloseTableEditing(element);
		}
	}
}

// Orders the items under a press, given from the top down, so that a solid one comes before those
// touched on a transparent part. With two images, the upper touched on a transparent spot, the
// lower one is raised and comes first. A text above an image keeps its place, because an item
// cannot rise out of its band.
QList<QGraphicsItem*> Scene::orderItemsWithTransparentArea(
		QList<QGraphicsItem*> items,
		const QPointF &point) {
	auto result = QList<QGraphicsItem*>();
	auto pending = QList<QGraphicsItem*>();
	for (const auto item : items) {
		const auto element = Item::CovertBaseItem(item);
		if (!element) {
			result.push_back(item);
			continue;
		}
		// A handle is solid: a press on it resizes the element, and the
		// element below must not rise and take the press instead.
		const auto local = element->mapFromScene(point);
		if (!element->hitNodeTest(local)
			&& element->isTouchedOnTransparentArea(local)) {
			pending.push_back(item);
			continue;
		} else if (!pending.isEmpty()) {
			// The waiting items lie in a higher band, so they stay ahead and the item below is not
			// raised.
			if (ZBandOf(pending.back()->zValue()) > ZBandOf(item->zValue())) {
				result.append(pending);
				pending.clear();
			} else {
				bringForward(item);
			}
		}
		result.push_back(item);
	}
	result.append(pending);
	return result;
}

void Scene::bringForward(QGraphicsItem *item) {
	const auto element = Item::CovertBaseItem(item);
	// A locked element keeps its place in the stack.
	if (!element || element->isLocked()) {
		return;
	}
	const auto value = _impl->calculateBringForwardZValue(item);
	element->setZValue(value);
	// The partner gets the same value, so an element and its copy stay on one level.
	if (const auto partner = element->mirrorItem()) {
		partner->setZValue(value);
	}
}

void Scene::selectAll() {
	{
		// The inner braces end the batch before the view is refreshed, so the postponed selection
		// frame is already computed by then.
		const auto batch = SelectionBatch(this);
		for (const auto item : itemList(false)) {
			item->setSelected(true);
		}
	}
	// The first frame shows the multiple selection, not every element's
	// handles for a moment.
	if (const auto shown = view()) {
		shown->updateSelectionNow();
	}
}

void Scene::clearSelection(QGraphicsItem *except) {
	// The selection frame is computed once, when the batch ends on return. The excepted item keeps
	// its state, and a null one clears the whole selection.
	const auto batch = SelectionBatch(this);
	for (const auto item : itemList(false)) {
		if (item != except) {
			item->setSelected(false);
		}
	}
}

bool Scene::containsLocked(const QList<QGraphicsItem*> &items) {
	return std::any_of(items.begin(), items.end(), [](QGraphicsItem *item) {
		// A null entry is allowed and counts as not locked.
		const auto element = item ? Item::CovertBaseItem(item) : nullptr;
		return element && element->isLocked();
	});
}

bool Scene::containsUnlockedNonRfid(const QList<QGraphicsItem*> &items) {
	return std::any_of(items.begin(), items.end(), [](QGraphicsItem *item) {
		const auto element = item ? Item::CovertBaseItem(item) : nullptr;
		return element
			&& !element->isLocked()
			&& element->type() != int(Core::GraphicsType::Rfid);
	});
}

void Scene::showRfidSelectedWarning() {
	ShowToast(
		Lang::details::Current(lng_rfid_selected_error_msg),
		Ui::Toast::Warning,
		3000);
}

Scene::PointerState &Scene::pointerState() {
	return _impl->pointer;
}

const Scene::PointerState &Scene::pointerState() const {
	return _impl->pointer;
}

QList<QGraphicsItem*> Scene::ctrlSelectedItemList() const {
	auto result = QList<QGraphicsItem*>();
	for (const auto &item : _impl->pointer.ctrlSelected) {
		// Entries whose element is gone are null and are left out.
		if (item) {
			result.push_back(item.data());
		}
	}
	return result;
}

int Scene::pressedHandle() const {
	return _impl->pressedHandle;
}

bool Scene::isMirrorPressed() const {
	return _impl->mirrorPressed;
}

// Connects the signals of an element to the scene and its view. It must run once per element,
// since a second call would double the subscriptions. The view is looked up when a signal arrives,
// so an element may be connected before a view is set.
void Scene::connectElement(Item::Base *element) {
	clearSaved(element);
	element->lockIconClicked(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		// Unlocked directly, before the command is recorded, so the click also works in a scene
		// without a view.
		element->setLocked(false);
		if (const auto shown = view()) {
			shown->push(new Item::Command::UnlockItem(
				{ element },
				this,
				_impl->undoCallback));
			shown->setSaved(false);
		}
	}, _impl->lifetime);
	element->rectChanges(
	) | rpl::start_with_next([=, this](QRectF) {
		if (const auto shown = view()) {
			shown->updateRulerProjection();
		}
	}, _impl->lifetime);
	element->errorNotify(
	) | rpl::start_with_next([=, this](Item::ItemError error) {
		itemErrorHandle(error);
	}, _impl->lifetime);
	// A new text can change the extent of the element, so besides the rulers the width of a
	// continuous label is fitted again.
	if (const auto text = qobject_cast<Item::Text*>(element)) {
		text->textChanging(
		) | rpl::start_with_next([=, this](const QString &) {
			if (const auto shown = view()) {
				shown->updateRulerProjection();
				shown->updateContinuousLabelWidth(false);
			}
		}, _impl->lifetime);
		connectTextEditCommit(element);
	} else if (const auto table = dynamic_cast<Item::Table*>(element)) {
		table->setDeleteItem([=, this] {
			removeElem(false);
		});
		// This adds to the rectChanges subscription above, which serves the rulers. The event
		// carries the whole selection and not just this table.
		table->rectChanges(
		) | rpl::start_with_next([=, this](QRectF) {
			_impl->itemsGeometryChanging.fire_copy(selectedItemList(false));
		}, _impl->lifetime);
		// The label length is fitted when a border drag ends or the number of rows or columns
		// changes, not at each step of the drag.
		const auto fitLength = [=, this] {
			if (const auto shown = view()) {
				shown->updateContinuousLabelWidth(false);
			}
		};
		table->dragCellBorderEndEvent(
		) | rpl::start_with_next([=](rpl::empty_value) {
			fitLength();
		}, _impl->lifetime);
		table->rowCountChanges(
		) | rpl::start_with_next([=](int) { fitLength(); }, _impl->lifetime);
		table->columnCountChanges(
		) | rpl::start_with_next([=](int) { fitLength(); }, _impl->lifetime);
		connectTableEditCommit(element);
	}
}

} // namespace Graphics
