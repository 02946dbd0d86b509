// Turning bound elements into elements of another kind, keeping their
// column or serial number, as one undo step.
#include "Graphics/widgets/graphics_scene.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/Command/command_exchange.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/widgets/graphics_scene_excel.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"

#include <cmath>

namespace Graphics {
namespace {

using ExchangeItem = Item::Command::ExchangeItem;

// Where the replacement of an element goes and how it stands.
struct Place {
	QPointF pos;
	double z = 0.;
	double rotation = 0.;
	bool mirror = false;
};

[[nodiscard]] Core::GraphicsType TypeOf(const QGraphicsItem *item) {
	const auto element = Item::CovertBaseItem(const_cast<QGraphicsItem*>(item));
	return element ? Core::GraphicsType(element->ID()) : Core::GraphicsType(-1);
}

void TakeOff(QGraphicsItem *item) {
	if (item && item->scene()) {
		item->scene()->removeItem(item);
	}
}

// The elements of the list that are out of every scene now and that no
// command holds.
void FreeUnheld(const QList<ExchangeItem> &items) {
	for (const auto &record : items) {
		Item::Command::FreeOutOfScene(record.item);
	}
}

// The place of an element's replacement of the kind: a fresh stacking
// value when an RFID element comes or goes, truncated either way.
[[nodiscard]] Place PlaceOf(
		Scene *scene,
		const Item::Excel *element,
		Core::GraphicsType type) {
	const auto rfid = (type == Core::GraphicsType::Rfid)
		|| (TypeOf(element) == Core::GraphicsType::Rfid);
	return Place{
		element->mapToScene(element->boundingRect().topLeft()),
		std::trunc(rfid ? scene->generateNextZValue(type) : element->zValue()),
		element->rotation(),
		element->getIsMirrorSelected(),
	};
}

// Takes the label's RFID element out before another one is made (a label
// holds one): it leaves the bound elements and goes to the records before.
void DropRfid(Scene *scene, QList<ExchangeItem> &before) {
	const auto tag = scene->getRfidItem();
	if (!tag) {
		return;
	}
	if (const auto bound = dynamic_cast<Item::Excel*>(tag);
		bound && scene->isContainsExcelTextItem(bound)) {
		scene->removeExcelTextItem(bound);
		scene->removeExcelItemColSelTypes(bound->excelTextColumn);
	}
	before.push_back({ tag, false });
	TakeOff(tag);
}

// Records an element and its replacement; a mirror copy in a scene is
// replaced by a copy of the new element. The old element leaves the scene.
void RecordExchange(
		Scene *scene,
		Item::Excel *old,
		Item::Base *partner,
		Item::Excel *made,
		QList<ExchangeItem> &before,
		QList<ExchangeItem> &after) {
	before.push_back({ old, false });
	after.push_back({ made, false });
	if (partner && partner->scene()) {
		before.push_back({ partner, false });
		TakeOff(partner);
		if (const auto copy = scene->addMirrorItem(made)) {
			after.push_back({ copy, false });
		}
	}
	TakeOff(old);
}

// One undo step of a change that made new elements; without any, the
// elements taken out are freed.
void PushChange(
		Scene *scene,
		const QList<ExchangeItem> &before,
		const QList<ExchangeItem> &after,
		const QString &path,
		std::shared_ptr<Data::DataExcelSelected> oldSelection,
		std::shared_ptr<Data::DataExcelSelected> newSelection) {
	if (before.isEmpty()) {
		return;
	}
	const auto shown = scene->view();
	if (!after.isEmpty() && shown) {
		shown->push(new Item::Command::ChangeType(
			scene,
			before,
			after,
			path,
			std::move(oldSelection),
			std::move(newSelection),
			scene->selectExcelRowIndex(),
			scene->undoCallback()));
		shown->updateContinuousLabelWidth(false);
	} else {
		FreeUnheld(before);
	}
}

} // namespace

Item::Base *Scene::editExcel(QGraphicsItem *item, Core::GraphicsType type) {
	const auto element = dynamic_cast<Item::Excel*>(item);
	if (!element || TypeOf(element) == type || !element->isMatchExcel()) {
		return nullptr;
	}
	const auto &excel = _impl->excel;
	const auto text = safeExcelDisplayText(
		excel.document,
		excel.selection,
		excel.rowIndex,
		element->excelTextColumn,
		type);
	if (!text) {
		return nullptr;
	}
	const auto place = PlaceOf(this, element, type);
	const auto column = element->excelTextColumn;
	removeExcelTextItem(element);
	TakeOff(element);

	const auto made = addExcel(*text, place.pos, type, place.mirror, false);
	made->excelTextColumn = column;
	made->setZValue(place.z);
	made->setRotation(place.rotation);
	addExcelTextItem(made);
	return made;
}

Item::Base *Scene::editSerialNumber(
		QGraphicsItem *item,
		Core::GraphicsType type) {
	const auto element = dynamic_cast<Item::Excel*>(item);
	if (!element
		|| TypeOf(element) == type
		|| !element->isMatchSerialNumber()) {
		return nullptr;
	}
	const auto place = PlaceOf(this, element, type);
	const auto text = element->text();
	TakeOff(element);

	const auto made = addExcel(text, place.pos, type, place.mirror, true);
	made->serialNoStart = element->serialNoStart;
	made->serialNoIncrement = element->serialNoIncrement;
	made->serialNoPrefix = element->serialNoPrefix;
	made->serialNoSuffix = element->serialNoSuffix;
	made->serialNoLength = element->serialNoLength;
	made->serialNoCurrent = element->serialNoCurrent;
	made->serialNoIndex = element->serialNoIndex;
	made->updateSerialNumberText();
	made->setZValue(place.z);
	made->setRotation(place.rotation);
	return made;
}

void Scene::changeItemsType(Core::GraphicsType kind) {
	auto &excel = _impl->excel;
	auto before = QList<ExchangeItem>();
	auto after = QList<ExchangeItem>();
	auto started = false;
	auto path = QString();
	auto oldSelection = std::shared_ptr<Data::DataExcelSelected>();
	auto newSelection = std::shared_ptr<Data::DataExcelSelected>();
	apply([&](Item::Base *element) {
		const auto bindable = dynamic_cast<Item::Excel*>(element);
		if (!bindable || TypeOf(element) == kind) {
			return;
		}
		if (!started) {
			started = true;
			path = excel.document ? excel.document->path : QString();
			oldSelection = excel.selection ? excel.selection->copy() : nullptr;
		}
		// An existing RFID element goes only for a change that will be
		// made: the label then holds the new one.
		const auto convertible = bindable->isMatchExcel()
			&& safeExcelDisplayText(
				excel.document,
				excel.selection,
				excel.rowIndex,
				bindable->excelTextColumn,
				kind).has_value();
		if (!convertible) {
			return;
		}
		if (kind == Core::GraphicsType::Rfid) {
			DropRfid(this, before);
		}
		const auto partner = bindable->mirrorItem();
		const auto made = static_cast<Item::Excel*>(editExcel(bindable, kind));
		if (!made) {
			return;
		}
		RecordExchange(this, bindable, partner, made, before, after);
		if (made->isMatchExcel()) {
			removeExcelItemColSelTypes(made->excelTextColumn);
			addExcelItemColSelTypes(made);
		}
		newSelection = excel.selection ? excel.selection->copy() : nullptr;
	}, true, nullptr);
	PushChange(this, before, after, path, oldSelection, newSelection);
}

void Scene::changeSerialNumberItemsType(Core::GraphicsType kind) {
	auto before = QList<ExchangeItem>();
	auto after = QList<ExchangeItem>();
	apply([&](Item::Base *element) {
		const auto bindable = dynamic_cast<Item::Excel*>(element);
		if (!bindable
			|| TypeOf(element) == kind
			|| !bindable->isMatchSerialNumber()) {
			return;
		}
		if (kind == Core::GraphicsType::Rfid) {
			DropRfid(this, before);
		}
		const auto partner = bindable->mirrorItem();
		const auto made = static_cast<Item::Excel*>(
			editSerialNumber(bindable, kind));
		if (!made) {
			return;
		}
		RecordExchange(this, bindable, partner, made, before, after);
		made->setMatchSerialNumber(true);
	}, true, nullptr);
	PushChange(this, before, after, QString(), nullptr, nullptr);
}

} // namespace Graphics
