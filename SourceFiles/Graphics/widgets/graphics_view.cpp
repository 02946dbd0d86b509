#include "Graphics/widgets/graphics_view.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_mirror.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "lang/lang_instance.h"

#include <QtCore/QTimer>
#include <QtWidgets/QUndoStack>

namespace Graphics {

View::View(
	QWidget *parent,
	std::shared_ptr<Graphics::Template> header,
	EditorKind kind)
: QGraphicsView(parent)
, _header(std::move(header))
, _kind(kind)
, _scene(std::make_unique<Scene>(_header))
, _undoStack(std::make_unique<QUndoStack>())
, _mirror(std::make_unique<Item::Mirror>()) {
	_undoStack->setUndoLimit(kUndoLimit);
	setScene(_scene.get());
	setMouseTracking(true);
	connect(_scene.get(), &QGraphicsScene::selectionChanged, this, [this] {
		scheduleSelectionFollowUp();
	});
	_lockedDrags.events(
	) | rpl::start_with_next([this](rpl::empty_value) {
		if (!_lockedToastShown) {
			_lockedToastShown = true;
			ShowToast(
				Lang::details::Current(lng_existence_element_locked),
				Ui::Toast::Warning,
				3000);
		}
	}, _lifetime);
}

View::~View() {
	disconnect(_scene.get(), nullptr, this, nullptr);
	setScene(nullptr);
	_scene = nullptr;
}

Scene *View::scene() const {
	return _scene.get();
}

std::shared_ptr<Graphics::Template> View::header() const {
	return _header;
}

View::EditorKind View::editorKind() const {
	return _kind;
}

int View::zoomValue() const {
	return _zoom;
}

int View::getZoomValue() const {
	return _zoom;
}

void View::setZoomValue(int percent) {
	if (percent <= 0 || percent == _zoom) {
		return;
	}
	_zoom = percent;
	const auto scale = percent / 100.;
	setTransform(QTransform::fromScale(scale, scale));
}

void View::push(QUndoCommand *command) {
	_undoStack->push(command);
}

QUndoStack *View::undoStack() const {
	return _undoStack.get();
}

void View::setSaved(bool saved) {
	_saved = saved;
}

bool View::isSaved() const {
	return _saved;
}

bool View::allSelectedContainLocked() const {
	for (const auto item : _scene->selectedItemList(false)) {
		if (Item::CovertBaseItem(item)->isLocked()) {
			return true;
		}
	}
	return false;
}

void View::notifyLockedDrag() {
	_lockedDrags.fire({});
}

rpl::producer<> View::lockedDragEvents() const {
	return _lockedDrags.events();
}

rpl::producer<QList<QGraphicsItem*>> View::selectionChanges() const {
	return _selectionChanges.events();
}

Item::Mirror *View::mirror() const {
	return _mirror.get();
}

int View::getVerRulerBarRight() const {
	return viewport()->x();
}

int View::getHorRulerBarBottom() const {
	return viewport()->y();
}

void View::mousePressEvent(QMouseEvent *e) {
	_lockedToastShown = false;
	QGraphicsView::mousePressEvent(e);
}

void View::scheduleSelectionFollowUp() {
	if (_selectionFollowUpPending) {
		return;
	}
	_selectionFollowUpPending = true;
	QTimer::singleShot(0, this, [this] { followSelection(); });
}

void View::followSelection() {
	_selectionFollowUpPending = false;
	const auto selected = _scene->selectedItemList(false);
	auto sources = 0;
	for (const auto item : selected) {
		if (!Item::CovertBaseItem(item)->getIsMirrorSelected()) {
			++sources;
		}
	}
	_selectionChanges.fire_copy(selected);
	for (const auto &item : std::exchange(_lastSelection, {})) {
		if (item && !item->isSelected()) {
			item->setMultiSelection(false);
		}
	}
	for (const auto item : selected) {
		const auto element = Item::CovertBaseItem(item);
		element->setMultiSelection(sources > 1);
		_lastSelection.push_back(element);
	}
	if (sources > 1) {
		_scene->updateSelectionBound();
	} else {
		_scene->hideSelectionBound();
	}
	_mirror->itemSelected(selected);
}

} // namespace Graphics
