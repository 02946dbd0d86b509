// Label stock changes of open documents.
#include "main_widget/main_widget.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/application.h"
#include "core/global.h"
#include "Graphics/Item/item_image.h"
#include "editor_bars/left_bar.h"
#include "editor_bars/tool_bar.h"
#include "main_widget/main_services.h"
#include "main_widget/sticker_place.h"
#include "panels/right_bar.h"
#include "styles/style_Dialog.h"
#include "styles/style_Graphics.h"

#include <QtCore/QTimer>
#include <QtWidgets/QUndoStack>

#include <cmath>

namespace {

// Switches the label stock recorded in open documents, for one tab or for all of them, and carries
// size and width edits of that record into the document. A switch stores the label on the scene at
// once and clears the undo stack, then leaves the item changes to a refresh 100 ms later. The
// edits work without that delay: they set the scene's label first and the template second.
constexpr auto kRefreshDelay = 100;

void WriteSettings() {
	if (const auto &write = Main::InstalledServices().writeSettings) {
		write();
	}
}

// The refresh after a switch, for the view it was scheduled for.
void RefreshDocument(Graphics::View *view) {
	const auto scene = view->Scene();
	// Type 1 labels lose their mirror and RFID items; for the other types the mirrors are built
	// anew.
	if (view->Template()->label().labelType == 1) {
		scene->removeAllMirrorItem();
		scene->removeRfidItem();
	} else {
		scene->reCreateAllMirrorItem();
	}
	view->updateViewTextItem();
	scene->clearSelection(nullptr);
	view->setDirectViewValue(Graphics::Direction(0));
	view->setSaved(false);
}

} // namespace

void MainWidget::switchLabel(const Core::Label &label, bool all) {
	if (!label.labelId.isEmpty() && Core::IsAppLaunched()) {
		// The id is stored before any document is looked at, so it is kept even when no open tab
		// takes the label.
		Core::App().settings().setInstalledLabel(label.labelId);
		WriteSettings();
	}
	if (all) {
		const auto cable = Global::labelSupportsCable(label.sceneType);
		for (auto i = 0; i != _tabWidget->count(); ++i) {
			const auto view = _tabWidget->view(i);
			// Tabs of kind 2 take only a label whose scene type supports cables. With tabs of
			// kinds 1, 2, 1 and another label, tabs 0 and 2 are switched.
			if (view && (view->editorKind != 2 || cable)) {
				applyLabel(view, label);
			}
		}
	} else {
		applyLabel(currentView(), label);
	}
	updateToolBarForLabel(label);
}

// The label comes by value because its template name is replaced for each document.
void MainWidget::applyLabel(Graphics::View *view, Core::Label label) {
	if (!view) {
		return;
	}
	const auto scene = view->Scene();
	const auto current = scene->currentLabel();
	// Only names are compared: a record of the same name with another size changes nothing here.
	if (current.labelName == label.labelName) {
		return;
	}
	label.templateName = current.templateName;
	scene->setCurrentLabel(label);
	// Earlier steps cannot be undone across a switch of the label.
	view->undoStack()->clear();
	// Bound to its own view: each switched view is refreshed once.
	const auto weak = QPointer<Graphics::View>(view);
	QTimer::singleShot(kRefreshDelay, view, [=] {
		if (weak) {
			RefreshDocument(weak);
		}
	});
}

void MainWidget::onLabelSizeEdited(const Core::Label &label) {
	const auto view = currentView();
	if (!view) {
		return;
	}
	const auto scene = view->Scene();
	const auto current = scene->currentLabel();
	// Compared as floats, so a difference below float precision is not a resize.
	const auto resized = (float(label.width) != float(current.width))
		|| (float(label.height) != float(current.height));
	// The record first: setting it on the scene takes its exact size.
	scene->setCurrentLabel(label);
	if (resized) {
		// Rounds to whole units, halves up: 49.5 becomes 50 and 50.4 becomes 50.
		view->Template()->setSize(QSizeF(
			std::floor(label.width + 0.5),
			std::floor(label.height + 0.5)));
	}
	// A document without items keeps its saved state.
	if (!scene->itemList(false).isEmpty()) {
		view->setSaved(false);
	}
	Global::insertOrReplaceLabel(label);
}

void MainWidget::onTemplateWidthEdited(int width) {
	const auto view = currentView();
	if (!view) {
		return;
	}
	const auto scene = view->Scene();
	auto label = scene->currentLabel();
	if (label.width == float(width)) {
		return;
	}
	label.width = float(width);
	scene->setCurrentLabel(label);
	view->Template()->setSize(QSizeF(width, view->Template()->height()));
	view->setSaved(false);
	view->updateViewTextItem();
}

void MainWidget::onWidthAdaptiveEdited(bool adaptive) {
	const auto view = currentView();
	if (!view) {
		return;
	}
	const auto scene = view->Scene();
	auto label = scene->currentLabel();
	// The lock is the inverse of the adaptive flag: adaptive stores 0, fixed stores 1.
	const auto locked = adaptive ? 0 : 1;
	if (label.isLockLabel == locked) {
		return;
	}
	label.isLockLabel = locked;
	scene->setCurrentLabel(label);
	view->Template()->setLockLabel(locked != 0);
	scene->setNeededAdaptiveContinousLabel(adaptive);
	view->updateContinuousLabelWidth(false);
}

void MainWidget::showStickerList(int type, Graphics::Item::Image *image) {
	const auto &show = Main::InstalledServices().showStickerList;
	if (!show) {
		return;
	}
	auto place = Main::StickerPlacement{
		.type = Main::StickerShowType(type),
		.picker = st::stickerList.size,
		.toolBarHeight = toolBar() ? toolBar()->height() : 0,
		.corner = st::cornerSize,
		.mainSize = size(),
	};
	if (const auto palette = leftBar()) {
		place.leftBar = palette->geometry();
	}
	if (const auto right = rightBar()) {
		place.rightBar = right->geometry();
	}
	const auto view = currentView();
	// Only type 2 is placed next to an image, which needs a view to map it. The corners go to view
	// coordinates, while the height stays in scene units and ignores the zoom.
	if (type == 2 && image && view) {
		const auto rect = image->mapRectToScene(image->boundingRect());
		place.hasView = true;
		place.rulerBottom = view->getHorRulerBarBottom();
		place.topLeft = view->mapFromScene(rect.topLeft());
		place.bottomRight = view->mapFromScene(rect.bottomRight());
		place.elementHeight = rect.height();
		place.mapToParent = [=](QPoint point) {
			return view->mapToParent(point);
		};
	}
	show(type, Main::StickerListPosition(place), image);
}
