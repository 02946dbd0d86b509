// Where the scene places spreadsheet-bound elements, the positions handed
// over from a preview and the alignment a bound element keeps.
#include "Graphics/widgets/graphics_scene.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene_excel.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/graphics_view.h"
#include "ui/style/style_core_scale.h"

#include <algorithm>

namespace Graphics {
namespace {

// Null pointers and RFID elements are passed over by the layout loops: they keep their place and
// use up no step, so the next element closes the gap.
[[nodiscard]] bool Placed(const Item::Excel *element) {
	return element && !element->isRfidItem();
}

void TakeFocus(Scene *scene) {
	if (const auto shown = scene->view()) {
		shown->setFocus();
	}
}

} // namespace

// Picks the list to place and hands it to the horizontal or vertical arrangement. With relayoutAll
// that is what buildOrderedExcelLayoutItems() gives, otherwise the items handed in; ordered
// replaces either choice, provided items is not empty.
void Scene::initExcelTextLayout(
		QList<Item::Excel*> items,
		bool relayoutAll,
		bool ordered) {
	const auto &excel = _impl->excel;
	const auto &selection = excel.selection;
	if (!selection) {
		TakeFocus(this);
		return;
	}
	auto working = relayoutAll ? buildOrderedExcelLayoutItems() : items;
	if (ordered && !items.isEmpty()) {
		working.clear();
		// With the preview's origin elements saved, the visible elements added since then are
		// placed again ahead of the new ones. Being in the list, they cannot serve as the anchor,
		// so the run starts after an origin element where one is shown.
		if (isPreviewScene() && excel.previewOriginSaved) {
			for (const auto &bound : excel.items) {
				if (bound
					&& bound->isVisible()
					&& !bound->getIsMirrorSelected()
					&& !items.contains(bound.data())
					&& !excel.previewOriginItems.contains(bound)) {
					working.push_back(bound.data());
				}
			}
			working.append(items);
		} else {
			// The elements handed in are sorted into binding order; one that the ordered list does
			// not hold drops out here.
			for (const auto element : buildOrderedExcelLayoutItems()) {
				if (items.contains(element)) {
					working.push_back(element);
				}
			}
		}
	}
	// Without rows or columns there is nothing to arrange, so just the first element is moved, by
	// the distance between its centre and that of the scene.
	if (selection->selectedRows.empty() || selection->columnOrder.empty()) {
		if (!working.isEmpty() && working.front()) {
			const auto first = working.front();
			const auto offset = sceneRect().center()
				- first->sceneBoundingRect().center();
			first->moveBy(offset.x(), offset.y());
		}
		return;
	}
	if (selection->verticalArrangement != 0) {
		initExcelTextVerticalLayout(working);
	} else {
		initExcelTextHorizontalLayout(working);
	}
	TakeFocus(this);
}

// Header direction 1 selects the variant that fills from the bottom edge; a scene without a header
// takes the plain one.
void Scene::initExcelTextHorizontalLayout(QList<Item::Excel*> items) {
	if (_impl->header && _impl->header->direction() == 1) {
		excelTextHorizonLayoutWithVer(items);
	} else {
		excelTextHorizonLayout(items);
	}
}

void Scene::initExcelTextVerticalLayout(QList<Item::Excel*> items) {
	if (_impl->header && _impl->header->direction() == 1) {
		excelTextVerticalLayoutWithVer(items);
	} else {
		excelTextVerticalLayout(items);
	}
}

// Stacks elements downwards and opens a further column to the right when one would pass the bottom
// edge. An element that fits neither below nor to the right stays below, past the edge.
void Scene::excelTextHorizonLayout(QList<Item::Excel*> items) {
	// Half a unit of rounding is no step past the edge.
	constexpr auto kSlack = 0.5;
	const auto area = sceneRect();
	// Columns start where the first element stands without an anchor.
	const auto top = 0.;
	auto x = 0.;
	auto y = top;
	// The widest step of the column being filled.
	auto column = 0.;
	// The run continues under the last shown element. Its horizontal step seeds the column width,
	// so a column opened next clears the anchor too.
	if (const auto anchor = displayedExcelImportAnchor(items)) {
		x = anchor->pos().x();
		y = anchor->pos().y() + excelImportVerticalStep(anchor);
		column = excelImportHorizontalStep(anchor);
	}
	for (const auto element : items) {
		if (!Placed(element)) {
			continue;
		}
		// The position is set before measuring, because the content rectangle tested below is in
		// scene coordinates.
		element->setPos(x, y);
		// One that would pass the label's bottom starts a column to the
		// right of this one, where the label has room for it.
		const auto content = element->sceneContentRect();
		// The y > top test lets an element taller than the label stay at the head of its column
		// instead of moving on again. With a bottom of 100, content ending at 100.4 stays and at
		// 100.6 moves, if the right edge allows it.
		if (y > top
			&& content.bottom() > area.bottom() + kSlack
			&& content.right() + column <= area.right() + kSlack) {
			x += column;
			y = top;
			column = 0.;
			element->setPos(x, y);
		}
		y += excelImportVerticalStep(element);
		column = std::max(column, excelImportHorizontalStep(element));
	}
}

// Keeps one x for the whole run; y advances by steps and returns to the top edge when the height
// just placed would reach the bottom again. With bottom 100, height 40 and step 30, elements stand
// at 0 and 30, and the third goes to the top.
void Scene::excelTextVerticalLayout(QList<Item::Excel*> items) {
	const auto rect = sceneRect();
	const auto top = rect.top();
	const auto bottom = rect.top() + rect.height();
	auto x = 0.;
	auto y = 0.;
	if (const auto anchor = displayedExcelImportAnchor(items)) {
		x = anchor->pos().x();
		y = anchor->pos().y() + excelImportVerticalStep(anchor);
		if (y + anchor->boundingRect().height() >= bottom) {
			y = top;
		}
	}
	for (const auto element : items) {
		if (!Placed(element)) {
			continue;
		}
		element->setPos(x, y);
		y += excelImportVerticalStep(element);
		if (y + element->boundingRect().height() >= bottom) {
			y = top;
		}
	}
}

namespace {

// Columns along the bottom edge of a vertical label, wrapping rightwards;
// up is false for the arrangement that grows downwards (each element then
// opens a column of its own).
void LayoutWithVer(Scene *scene, const QList<Item::Excel*> &items, bool up) {
	const auto rect = scene->sceneRect();
	const auto left = rect.left();
	const auto top = rect.top();
	const auto right = rect.right();
	const auto bottom = rect.bottom();
	auto tallest = 0.;
	auto x = left;
	auto position = bottom;
	const auto full = [&] {
		return up ? (top >= position) : (position >= top);
	};
	// The shift comes from the tallest element less the stretch margin. With tallest 40, margin 10
	// and a scaled gap of 5, x grows by 35. If another column that broad would reach the right
	// edge, filling restarts at the left.
	const auto newColumn = [&](double stretchHeight) {
		x += tallest - stretchHeight + style::ConvertScale(5);
		if (x + tallest >= right) {
			x = left;
		}
		position = bottom;
		tallest = 0.;
	};
	const auto stretch = Item::Base::stretchSize().height();
	if (const auto anchor = scene->displayedExcelImportAnchor(items)) {
		const auto r = anchor->sceneBoundingRect();
		x = r.left();
		// Width gives the step along the column and height gives the column's breadth, the reverse
		// of excelTextHorizonLayout.
		const auto step = scene->excelImportHorizontalStep(anchor);
		position = up ? (r.bottom() - step) : (r.bottom() + step);
		tallest = std::max(anchor->boundingRect().height(), 0.);
		if (full()) {
			newColumn(stretch);
		}
	}
	for (const auto element : items) {
		if (!Placed(element)) {
			continue;
		}
		const auto r = element->sceneBoundingRect();
		// Moving by the difference of scene rectangles puts the visible bottom left corner on the
		// target, also for a rotated element whose pos() is another corner.
		element->moveBy(x - r.left(), position - r.bottom());
		const auto step = scene->excelImportHorizontalStep(element);
		position = up ? (position - step) : (position + step);
		tallest = std::max(tallest, element->boundingRect().height());
		if (full()) {
			newColumn(stretch);
		}
	}
}

} // namespace

void Scene::excelTextHorizonLayoutWithVer(QList<Item::Excel*> items) {
	LayoutWithVer(this, items, true);
}

void Scene::excelTextVerticalLayoutWithVer(QList<Item::Excel*> items) {
	LayoutWithVer(this, items, false);
}

// The bounding rectangle includes the stretch margin, which is taken off before the gap is added:
// height 50, margin 10 and a scaled gap of 5 give 45.
double Scene::excelImportVerticalStep(const Item::Excel *element) const {
	return element->boundingRect().height()
		- Item::Base::stretchSize().height()
		+ style::ConvertScale(5);
}

double Scene::excelImportHorizontalStep(const Item::Excel *element) const {
	return element->boundingRect().width()
		- Item::Base::stretchSize().width()
		+ style::ConvertScale(10);
}

// Finds the last shown element in binding order that is not itself being placed, so new elements
// continue after it. Mirrors and RFID elements do not qualify; null means the run starts at its
// default corner.
Item::Excel *Scene::displayedExcelImportAnchor(
		const QList<Item::Excel*> &items) const {
	const auto list = buildOrderedExcelLayoutItems();
	for (auto i = list.size(); i != 0; --i) {
		const auto element = list[i - 1];
		if (element
			&& element->isVisible()
			&& !element->getIsMirrorSelected()
			&& !element->isRfidItem()
			&& !items.contains(element)) {
			return element;
		}
	}
	return nullptr;
}

QList<Item::Excel*> Scene::buildOrderedExcelLayoutItems() const {
	const auto &excel = _impl->excel;
	auto result = QList<Item::Excel*>();
	// Hidden elements are left out in a preview with saved origins. Elsewhere they count, which
	// lets an incremental load place its elements before showing them.
	const auto eligible = [&](Item::Excel *element) {
		return element
			&& !element->getIsMirrorSelected()
			&& (!(isPreviewScene() && excel.previewOriginSaved)
				|| element->isVisible());
	};
	auto candidates = QList<Item::Excel*>();
	for (const auto &bound : excel.items) {
		if (eligible(bound.data())) {
			candidates.push_back(bound.data());
		}
	}
	if (candidates.isEmpty()) {
		return result;
	}
	const auto &selection = excel.selection;
	const auto appendRest = [&] {
		for (const auto element : candidates) {
			if (!result.contains(element)) {
				result.push_back(element);
			}
		}
	};
	if (selection) {
		// An entry takes the first matching element not yet taken, so two entries of the same
		// column and type take two elements in turn.
		for (const auto &order : selection->itemOrder) {
			for (const auto element : candidates) {
				if (element->excelTextColumn == order.column
					&& Core::GraphicsType(element->type()) == order.type
					&& !result.contains(element)) {
					result.push_back(element);
					break;
				}
			}
		}
		// One match is enough for the saved item order to win; the remaining elements follow in
		// the order they were bound.
		if (!result.isEmpty()) {
			appendRest();
			return result;
		}
	}
	if (excel.loadMode == ExcelTextAsyncLayoutMode::PreviewRelayout
		|| excel.relayoutAll) {
		return candidates;
	}
	if (selection) {
		for (const auto column : selection->columnOrder) {
			auto group = QList<Item::Excel*>();
			for (const auto element : candidates) {
				if (element->excelTextColumn == column) {
					group.push_back(element);
				}
			}
			// Within a column the listed types set the order: types Text, QrCode turn a group of
			// QrCode, Text into Text, QrCode. The erase invalidates the iterator, hence the break
			// right after it.
			for (const auto &map : selection->columnTypes.value(column)) {
				if (map.isEmpty()) {
					continue;
				}
				const auto type = map.firstKey();
				for (auto i = group.begin(); i != group.end(); ++i) {
					if (Core::GraphicsType((*i)->type()) == type) {
						result.push_back(*i);
						group.erase(i);
						break;
					}
				}
			}
			for (const auto element : group) {
				if (!result.contains(element)) {
					result.push_back(element);
				}
			}
		}
	}
	// Elements whose column is not in the column order come last.
	appendRest();
	return result;
}

// Positions are recorded by column and type rather than by pointer, so they can be applied to
// other elements showing the same binding.
std::vector<Scene::ExcelItemLayoutSnapshot> Scene::captureExcelItemLayoutSnapshot() const {
	auto result = std::vector<ExcelItemLayoutSnapshot>();
	for (const auto &bound : _impl->excel.items) {
		if (bound
			&& bound->isVisible()
			&& !bound->getIsMirrorSelected()
			&& !bound->isRfidItem()) {
			result.push_back({
				bound->excelTextColumn,
				Core::GraphicsType(bound->type()),
				bound->pos(),
			});
		}
	}
	return result;
}

void Scene::setPendingExcelPreviewLayout(
		std::vector<ExcelItemLayoutSnapshot> snapshots) {
	_impl->excel.pendingPreviewLayout = std::move(snapshots);
}

// The snapshots are taken out first, so they apply once. True means that some were pending, not
// that an element matched. Hidden elements are moved as well.
bool Scene::applyPendingExcelPreviewLayout() {
	auto &excel = _impl->excel;
	if (excel.pendingPreviewLayout.empty()) {
		return false;
	}
	const auto snapshots = std::exchange(excel.pendingPreviewLayout, {});
	for (const auto &snapshot : snapshots) {
		for (const auto &bound : excel.items) {
			if (bound
				&& !bound->getIsMirrorSelected()
				&& bound->excelTextColumn == snapshot.column
				&& Core::GraphicsType(bound->type()) == snapshot.type) {
				bound->setPos(snapshot.pos);
				break;
			}
		}
	}
	return true;
}

void Scene::excelItemAlign(AlignDirection direction, int vertical) {
	const auto selected = selectedItemList(true);
	const auto value = int(direction);
	// Values outside 1 to 3 are stored as 0, so 4 becomes 0.
	const auto known = (value >= 1 && value <= 3) ? value : 0;
	if (selected.size() == 1) {
		const auto bindable = dynamic_cast<Item::Excel*>(selected.front());
		// A locked element was not moved: it keeps its alignment.
		if (!bindable || !bindable->isMatchExcel() || bindable->isLocked()) {
			return;
		} else if (vertical == 0) {
			bindable->horizontalAlign = known;
		} else {
			bindable->verticalAlign = known;
		}
	} else {
		// With several elements selected both alignments go back to 0, whatever the direction.
		for (const auto item : selected) {
			const auto bindable = dynamic_cast<Item::Excel*>(item);
			if (bindable && bindable->isMatchExcel() && !bindable->isLocked()) {
				bindable->horizontalAlign = 0;
				bindable->verticalAlign = 0;
			}
		}
	}
}

} // namespace Graphics
