// The scene object, its element factory, selection and stacking.
#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_mirror.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"

#include <QtCore/QUuid>
#include <QtWidgets/QUndoStack>

#include <cmath>

namespace Graphics {
namespace {

constexpr auto kTemplateNameLimit = 30;

} // namespace

int ZBandOf(double z) {
	const auto value = std::trunc(z);
	return (value <= 0.) ? 0 : (value <= 1000.) ? 1 : (value <= 2000.) ? 2 : 3;
}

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

double Scene::Impl::calculateBringForwardZValue(QGraphicsItem *item) {
	const auto element = Item::CovertBaseItem(item);
	const auto band = element ? ZBandOfKind(element->ID()) : 3;
	if (band == 0) {
		return 0.;
	}
	auto top = item->zValue();
	for (const auto other : scene->itemList(false)) {
		if (ZBandOfKind(Item::CovertBaseItem(other)->ID()) == band) {
			top = std::max(top, other->zValue());
		}
	}
	return (top == item->zValue()) ? top : (top + 1.);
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
	_impl->header = std::move(header);
	_impl->previewMode = previewMode;
	_impl->printMode = printMode;
	construct();
}

void Scene::construct() {
	_impl->selectColor = st::itemBorder.color->c;
	_impl->undoCallback = [this](int id, Item::Command::Action action) {
		onUndoCommandCallback(id, action);
	};
	recomputeSceneRect(_impl->ratio);
	_impl->label = _impl->header->label();
	setProperty("direct", int(_impl->header->direction()));
	ensureSelectionBound();
	const auto color = QColor(_impl->label.elementSelectColor);
	if (!_impl->label.elementSelectColor.isEmpty() && color.isValid()) {
		setElementSelectColor(color);
	}
	connect(this, &QGraphicsScene::sceneRectChanged, this, [this](
			const QRectF &rect) {
		_impl->cachedTextPixelSize = 0;
		_impl->cachedHeightLimit = 0.;
		refreshRfidItemSize(rect);
	});
}

void Scene::recomputeSceneRect(float ratio) {
	setSceneRect(_impl->header->rect(int(kEditorDpi * double(ratio))));
}

Scene::~Scene() {
	waitForExcelTextItemLoads();
	// The elements go while the scene is whole.
	_impl->selectionBound = nullptr;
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
	// The view's writer and save dialogs answer the tool bar's save.
}

void Scene::revocation() {
	if (const auto shown = view()) {
		shown->undoStack()->undo();
	}
}

void Scene::restore() {
	if (const auto shown = view()) {
		shown->undoStack()->redo();
	}
}

void Scene::saveAsCloud() {
}

void Scene::saveAsLocal() {
}

nlohmann::json Scene::contentsJson(int row, bool cloud) {
	(void)row;
	(void)cloud;
	return nlohmann::json();
}

void Scene::onUndoCommandCallback(int id, Item::Command::Action action) {
	updateSelectionBound();
	if (const auto shown = view()) {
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
		return;
	} else if (_impl->areaDragStarted && _impl->errorToastShown) {
		return;
	}
	ShowToast(
		Lang::details::Current(lng_item_error_not_support_multi_selection),
		Ui::Toast::Warning,
		3000);
	_impl->errorToastShown = true;
}

bool Scene::isCtrlKeyPressed() const {
	return _impl->pointer.ctrlHeld
		|| (_impl->pointer.mouseModifiers & Qt::ControlModifier);
}

QRectF Scene::sceneBackgroundRect() const {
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
	for (const auto item : itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		if (element->ID() == int(Core::GraphicsType::Rfid)) {
			return element;
		}
	}
	return nullptr;
}

void Scene::refreshRfidItemSize(const QRectF &rect) {
	(void)rect;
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

Item::Base *Scene::newItem(
		const nlohmann::json &object,
		float ratio,
		int row,
		bool previewMode,
		bool printMode,
		bool mirrorCopy) {
	auto context = Item::ReadContext();
	context.ratio = ratio;
	context.row = row;
	context.renderOnly = previewMode;
	context.printRendering = printMode;
	context.mirror = mirrorCopy;
	context.header = _impl->header;
	return Item::BuildFromRecord(object, context).release();
}

Item::Base *Scene::newItem(const std::string &json) {
	(void)json;
	return nullptr;
}

Item::Base *Scene::newItem(const QString &json) {
	return newItem(json.toStdString());
}

Item::Base *Scene::newItem(const QByteArray &json) {
	return newItem(json.toStdString());
}

Item::Base *Scene::newExcelItemByJson(
		const nlohmann::json &object,
		float ratio,
		int row,
		bool mirrorCopy,
		bool previewMode,
		bool printMode) {
	(void)object;
	(void)ratio;
	(void)row;
	(void)mirrorCopy;
	(void)previewMode;
	(void)printMode;
	return nullptr;
}

double Scene::generateNextZValue(Core::GraphicsType kind) {
	(void)kind;
	return 0.;
}

void Scene::itemZValueChanged(Item::Base *element) {
	(void)element;
}

void Scene::clearSaved(Item::Base *element) {
	(void)element;
}

void Scene::initItemPos(QGraphicsItem *item) {
	(void)item;
}

void Scene::initPositionByDirection(QGraphicsItem *item) {
	(void)item;
}

void Scene::initRotateByDirection(QGraphicsItem *item) {
	(void)item;
}

void Scene::applyInitialItemSizeLimit(Item::Base *element) {
	(void)element;
}

double Scene::initialItemHeightLimit() {
	return 0.;
}

int Scene::initialTextPixelSize(const QString &text, bool useCache) {
	(void)text;
	(void)useCache;
	return 34;
}

int Scene::initialTextPixelSize() {
	return initialTextPixelSize(QString(), true);
}

double Scene::getAdaptiveLabelWidth(float ratio, bool inSceneUnits) {
	(void)ratio;
	(void)inSceneUnits;
	return 0.;
}

double Scene::getAdaptiveLabelHeight(float ratio, bool inSceneUnits) {
	(void)ratio;
	(void)inSceneUnits;
	return 0.;
}

void Scene::apply(
		std::function<void(Item::Base*)> action,
		bool skipMirrorCopies,
		std::function<void()> done) {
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

QList<QGraphicsItem*> Scene::itemList(
		const QPointF &first,
		const QPointF &second,
		Qt::SortOrder order) const {
	if (second == QPointF(0., 0.)) {
		return items(first, Qt::IntersectsItemShape, order, QTransform());
	}
	return items(
		QRectF(first, second).normalized(),
		Qt::IntersectsItemShape,
		order,
		QTransform());
}

QList<QGraphicsItem*> Scene::selectedItemList(bool withoutMirrors) const {
	auto result = itemList(withoutMirrors);
	result.erase(
		std::remove_if(result.begin(), result.end(), [](QGraphicsItem *item) {
			return !item->isSelected();
		}),
		result.end());
	return result;
}

QList<QGraphicsItem*> Scene::selectedItemList(const QPointF &point) const {
	(void)point;
	return {};
}

bool Scene::hitItemSelectedTest(const QPointF &point) {
	return !selectedItemList(point).isEmpty();
}

bool Scene::hitItemNodeTest(const QPointF &point) {
	(void)point;
	return false;
}

bool Scene::hitItemContentTest(const QPointF &point) {
	(void)point;
	return false;
}

QRectF Scene::selectedItemsBoundRect(bool sourceOfPair) const {
	(void)sourceOfPair;
	auto result = QRectF();
	for (const auto item : selectedItemList(false)) {
		result |= Item::CovertBaseItem(item)->sceneContentRect();
	}
	return result;
}

Item::MultiSelectBorder *Scene::ensureSelectionBound() {
	const auto frame = _impl->selectionBound;
	if (frame && frame->scene() == this) {
		return frame;
	} else if (frame && !frame->scene()) {
		addItem(frame);
		return frame;
	}
	_impl->selectionBound = new Item::MultiSelectBorder();
	_impl->selectionBound->hide();
	addItem(_impl->selectionBound);
	return _impl->selectionBound;
}

void Scene::updateSelectionBound() {
	if (!_impl->selectionBound) {
		return;
	}
	const auto selected = selectedItemList(false);
	const auto pair = (selected.size() == 2)
		&& (Item::CovertBaseItem(selected[0])->mirrorItem()
			== Item::CovertBaseItem(selected[1]));
	if (selected.size() < 2 || pair) {
		hideSelectionBound();
		return;
	}
	showSelectionBound(selectedItemsBoundRect(true));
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
	if (!band) {
		return result;
	}
	for (const auto item : itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		if (element->sceneContentRect().intersects(*band)) {
			result.push_back(item);
		}
	}
	return result;
}

void Scene::updateCtrlPressedAndSelectedItems(QList<QGraphicsItem*> items) {
	(void)items;
}

QList<QGraphicsItem*> Scene::orderItemsWithTransparentArea(
		QList<QGraphicsItem*> items,
		const QPointF &point) {
	(void)point;
	return items;
}

void Scene::bringForward(QGraphicsItem *item) {
	const auto element = Item::CovertBaseItem(item);
	auto top = item->zValue();
	auto raise = false;
	for (const auto other : itemList(false)) {
		if (other == item
			|| (element && other == element->mirrorItem())
			|| other->zValue() < item->zValue()) {
			continue;
		}
		top = std::max(top, other->zValue());
		raise = true;
	}
	if (raise) {
		item->setZValue(std::floor(top) + 1.);
	}
}

void Scene::selectAll() {
	for (const auto item : itemList(false)) {
		item->setSelected(true);
	}
}

void Scene::clearSelection(QGraphicsItem *except) {
	for (const auto item : itemList(false)) {
		if (item != except) {
			item->setSelected(false);
		}
	}
}

bool Scene::containsLocked(const QList<QGraphicsItem*> &items) {
	return std::any_of(items.begin(), items.end(), [](QGraphicsItem *item) {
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

void Scene::connectElement(Item::Base *element) {
	(void)element;
}

void Scene::wireAdded(Item::Base *element) {
	(void)element;
}

} // namespace Graphics
