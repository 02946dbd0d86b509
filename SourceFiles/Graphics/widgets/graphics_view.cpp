/*
 * Joins one label scene to the canvas around it: rulers, zoom box, direction selector, sheet
 * pager, top bar, undo stack and crash record. The constructors end in construct(), which builds
 * the child widgets and then lets subscribe() wire the scene, the template and the undo stack to
 * the handlers and streams of the view. Selection changes are gathered into one later update,
 * which feeds the top bar and the mirror through a single stream. Commands go through push(),
 * undo() and redo(), which share a running counter so that a command pushed in mid-step waits for
 * its end. Saving, crash records and sheet rows meet in contentsJson(), which writes the document
 * from the scene as it stands.
 */
#include "Graphics/widgets/graphics_view.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_mirror.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/label_file.h"
#include "Graphics/widgets/crash_records.h"
#include "Graphics/widgets/direct_view.h"
#include "Graphics/widgets/excel_preview.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/item_base_info.h"
#include "Graphics/widgets/label_writer.h"
#include "Graphics/widgets/research_view.h"
#include "Graphics/widgets/ruler_bar.h"
#include "Graphics/widgets/tab_bar.h"
#include "Graphics/widgets/manage_overlay.h"
#include "Graphics/widgets/view_services.h"
#include "Graphics/widgets/zoom_view.h"
#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Data/data_login_state.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "ui/widgets/abstract_button.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QGesture>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QUndoStack>

#include <algorithm>
#include <cmath>

namespace Graphics {
namespace {

// The delays are milliseconds for QTimer. Where a timer is given the view as its context object,
// the pending call dies with the view.
constexpr auto kRulerDelay = 5;
constexpr auto kSelectorDelay = 20;
constexpr auto kBackgroundDelay = 10;
constexpr auto kFitDelay = 100;
constexpr auto kRemeasureDelay = 300;
constexpr auto kGuideDelay = 500;
// The amount handed to applyDeltaMM() of the top bar for one arrow key press, negative for left
// and up.
constexpr auto kNudgeStep = 0.1;
// Scene units per unit of length on the rulers: 7.99 per millimetre.
constexpr auto kRulerMillimetre = 7.99;
// An inch is 25.4 mm, so it takes about 202.95 scene units.
constexpr auto kRulerInch = 7.99 * 25.4;

// Without a launched application there is no setting to ask, and the rulers count in millimetres.
[[nodiscard]] bool UnitsAreMillimetres() {
	return !Core::IsAppLaunched() || Core::App().isUnitsOfLengthMM();
}

[[nodiscard]] int CurrentLanguage() {
	return Core::IsAppLaunched()
		? int(Core::App().settings().language())
		: 0;
}

} // namespace

class View::Button final : public Ui::AbstractButton {
public:
	using AbstractButton::AbstractButton;

};

// s is the room divided by the label's size, the smaller ratio of the two axes. From 1.05 up the
// label is shown at 100. Below 1 a margin of four percent is kept, the result is held to 80 and
// rounded down to a full ten: s = 0.5 gives 0.48, so 40, and s = 0.9 gives 0.864, cut to 80. The
// limits of the view apply last.
int FitZoom(double s, int present) {
	if (s >= 1.05) {
		return 100;
	} else if (s >= 1.) {
		// A label that fits with less than five percent to spare keeps the zoom it has.
		return present;
	}
	const auto z = int(std::floor(std::min(0.8, 0.96 * s) * 100. / 10.) * 10.);
	return std::clamp(z, View::kMinZoom, View::kMaxZoom);
}

// In scene units. Below 100 percent the tolerance grows so that it stays the same on screen: at
// zoom 50 it is 0.8 units, which are 0.4 pixels. From 100 up it stays at 0.4 units, and a zoom
// below 1 takes that value too, which keeps the division away from zero.
double CentreGuideThreshold(int zoom) {
	return 0.4 * ((zoom >= 1 && zoom <= 99) ? (100. / zoom) : 1.);
}

// At a limit the result equals the zoom given, and setZoomValue() then returns without firing its
// streams.
int ZoomStep(int zoom, bool in) {
	return std::clamp(
		in ? (zoom + 10) : (zoom - 10),
		View::kMinZoom,
		View::kMaxZoom);
}

// The view takes the scene over: construct() becomes its parent and the destructor deletes it. The
// scene must therefore live on the heap and have no other owner.
View::View(QWidget *parent, gsl::not_null<Graphics::Scene*> scene)
: RpWidgetBase<QGraphicsView>(parent)
, _scene(scene.get()) {
	construct();
}

View::View(QWidget *parent, std::shared_ptr<Graphics::Template> header)
: View(parent, gsl::not_null<Graphics::Scene*>(new Graphics::Scene(std::move(header)))) {
}

// The order matters: subscribe() dereferences the undo stack, the zoom box and the selector, and
// layoutTopChrome() reads the corner's size, so all of them must be built before these calls.
void View::construct() {
	setScene(_scene);
	_horizontalRuler = object_ptr<RulerBar>(new RulerBar(Qt::Horizontal, this));
	_verticalRuler = object_ptr<RulerBar>(new RulerBar(Qt::Vertical, this));
	_zoomView = object_ptr<ZoomView>(new ZoomView(this));
	_directView = object_ptr<DirectView>(new DirectView(this));
	_excelPreview = object_ptr<ExcelPreview>(
		new ExcelPreview(this, st::excelPreview));
	_researchView = object_ptr<ResearchView>(new ResearchView(this));
	_mirror = std::make_unique<Item::Mirror>();
	_corner = object_ptr<Button>(new Button(this));
	_corner->resize(st::cornerSize);
	// The overlay is optional. Without an installed factory, or when the overlay has no widget,
	// setManageView() returns early and the canvas works without it.
	if (const auto &create = InstalledViewServices().createManageView) {
		_manageView = create(this);
	}
	if (const auto overlay = _manageView ? _manageView->widget() : nullptr) {
		overlay->hide();
		_manageView->replaceAllItems(
		) | rpl::start_with_next([=, this](QString json) {
			// The replacement waits for the next turn of the event loop, so the overlay's
			// notification has returned before the elements are exchanged. The lambda holds its
			// own copy of the text.
			const auto weak = QPointer<View>(this);
			QTimer::singleShot(0, this, [=, this] {
				if (weak && _scene) {
					_scene->replaceAllItems(json);
				}
			});
		}, lifetime());
	}
	_undoStack = std::make_unique<QUndoStack>();
	// Sixteen bytes make 32 hex digits. crashRecord() passes them on for its file name besides the
	// editor kind and the template name, which two open labels may share.
	_viewId = QUuid::createUuid().toRfc4122().toHex();

	// The callback captures no view. It looks the tabs up when it runs, so it serves the views in
	// the tab strip and can outlive the view that handed it over.
	StartCrashRecordWatcher([] {
		if (!Core::IsAppLaunched() || Core::Quitting()) {
			return;
		}
		const auto &services = InstalledViewServices();
		const auto tabs = services.tabWidget ? services.tabWidget() : nullptr;
		if (!tabs) {
			return;
		}
		for (auto i = 0; i != tabs->count(); ++i) {
			if (const auto view = tabs->view(i); view && view->needCrashRecord()) {
				view->crashRecord(true);
			}
		}
	});

	_directView->show();
	// Although the scene is now a child, the destructor deletes it by hand: children left to
	// QObject would go only after the members of this class, which the scene's signals lead to.
	_scene->setParent(this);
	_scene->setView(this);
	_corner->hide();

	setRenderHint(QPainter::Antialiasing);
	setRenderHint(QPainter::SmoothPixmapTransform);
	setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
	setOptimizationFlag(QGraphicsView::DontSavePainterState);
	setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
	setDragMode(QGraphicsView::NoDrag);
	setAcceptDrops(true);
	setMouseTracking(true);
	grabGesture(Qt::PinchGesture);

	const auto header = Template();
	_scene->setProperty("direct", int(header->direction()));

	subscribe();

	_undoStack->setUndoLimit(kUndoLimit);
	// Later changes of direction turn the view by plus or minus 90 degrees from where it is, so it
	// has to start at the angle that belongs to the template's direction.
	if (header->direction() == DirectionTurned) {
		rotate(90);
	}
	const auto label = header->label();
	// A label of type 1 has its length fitted to its contents unless isLockLabel is 1.
	// labelStockSwitched() applies the same rule when the stock changes.
	if (label.labelType == 1) {
		_scene->setNeededAdaptiveContinousLabel(label.isLockLabel != 1);
	}
	_directView->setValue(header->getPageDirect(), false);
	initExcelPreview();
	layoutTopChrome();
}

// The crash record goes first, because its name is built from the scene's current label. Then the
// subscriptions and connections end, so that nothing calls back into the view while the undo stack
// and the scene are taken down.
View::~View() {
	crashRecord(false);
	if (_remeasure) {
		_remeasure->stop();
	}
	_topBarLifetime.destroy();
	lifetime().destroy();
	_horizontalRuler.destroy();
	_verticalRuler.destroy();
	disconnect(_scene, nullptr, this, nullptr);
	disconnect(_undoStack.get(), nullptr, this, nullptr);
	// Commands hold pointers to elements, so the waiting ones and those on the stack are freed
	// while the scene still exists.
	_undoDeferred.clear();
	_undoStack->clear();
	setScene(nullptr);
	delete _scene;
	_scene = nullptr;
}

// The reactive subscriptions hang on lifetime(), while the Qt connections to the scene and the
// undo stack are cut by disconnect() in the destructor. A new handler needs one of these two ends.
void View::subscribe() {
	const auto header = Template();
	header->directionChanges(
	) | rpl::start_with_next([=, this](Direction d) {
		setSaved(false);
		// The turn is applied to the present matrix, which keeps the zoom. It counts on one report
		// for each real change of direction.
		rotate((d == DirectionTurned) ? 90 : -90);
		_scene->setProperty("direct", int(d));
		updateRuler();
	}, lifetime());

	connect(_scene, &QGraphicsScene::selectionChanged, this, [this] {
		scheduleSelectionUpdate();
	});
	// The scene emits this for moves and repaints as well; countElements() passes on only a number
	// that differs from the last.
	connect(_scene, &QGraphicsScene::changed, this, [this] {
		countElements();
	});
	connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
		updateRuler();
	});
	connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
		updateRuler();
	});
	_scene->chooseChanged(
	) | rpl::start_with_next([this](const QCursor &cursor) {
		// The scene's no-choice cursor (a custom shape, which Qt keeps as
		// its default shape) leaves the viewport's cursor as it is.
		static const auto kNoChoice = QCursor(Qt::CustomCursor).shape();
		if (cursor.shape() != Qt::CustomCursor && cursor.shape() != kNoChoice) {
			viewport()->setCursor(cursor);
		}
	}, lifetime());
	_scene->pressedMouseMoved(
	) | rpl::start_with_next([this](QPoint offset) {
		movePosition(offset);
	}, lifetime());
	// A finished drag can move the outermost element of a label with adaptive length, so its
	// length is measured anew.
	_scene->itemsMoveFinished(
	) | rpl::start_with_next([this](rpl::empty_value) {
		updateContinuousLabelWidth(false);
	}, lifetime());
	connect(_undoStack.get(), &QUndoStack::canUndoChanged, this, [this](bool u) {
		// The value is 1 when undo is possible, 2 for redo and 3 for both, as in undoStackFlag().
		// The signal's argument supplies the flag that changed, and the stack is asked for the
		// other.
		_undoChanges.fire((u ? 1 : 0) | (canRedo() ? 2 : 0));
	});
	connect(_undoStack.get(), &QUndoStack::canRedoChanged, this, [this](bool r) {
		_undoChanges.fire((r ? 2 : 0) | (canUndo() ? 1 : 0));
	});
	// A command just pushed takes the frames its codes were asked to fit;
	// every code's frame is then the one its undo goes back to.
	connect(_undoStack.get(), &QUndoStack::indexChanged, this, [this](int index) {
		// The signal carries only the new index, so the old one is kept in _stackIndex; the two
		// together tell which commands were crossed and in which direction.
		const auto from = std::exchange(_stackIndex, index);
		const auto last = (index > 0) ? _undoStack->command(index - 1) : nullptr;
		auto pushed = false;
		// A push leaves the new command at index - 1. When takeCodeFrames() answers true the
		// change is treated as a push, and the loops for undone and redone steps are skipped.
		if (const auto command = dynamic_cast<const Item::Command::Base*>(last)) {
			pushed = command->takeCodeFrames();
		}
		// The tables' sizes typed, for the steps undone or redone.
		auto followed = false;
		// The old index can lie past the end once the stack has dropped commands. Such a position
		// yields null and is passed over, as is a command of another class.
		const auto follow = [&](int at, Item::Command::Action action) {
			const auto command = dynamic_cast<const Item::Command::Base*>(
				(at < _undoStack->count()) ? _undoStack->command(at) : nullptr);
			if (command && command->followTableSizes(action)) {
				followed = true;
			}
		};
		// Commands are followed in the order in which the stack ran them. Going from index 5 back
		// to 3 visits 4 and then 3 as undo; going from 3 to 5 visits 3 and then 4 as redo.
		if (!pushed) {
			for (auto at = from - 1; at >= index; --at) {
				follow(at, Item::Command::Action::Undo);
			}
			for (auto at = from; at < index; ++at) {
				follow(at, Item::Command::Action::Redo);
			}
		}
		Item::Command::CommitCodeFrames(_scene);
		if (_topBar && followed) {
			_topBar->onSelectedItemsChanged(_scene->selectedItemList(false));
		}
	});

	// A new size and a new label record (a switch of the label stock, new
	// margins) both move the printable edge, the rulers' zero.
	header->update(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		const auto header = Template();
		_labelSizeChanged.fire(QSizeF(header->width(), header->height()));
		updateRuler();
	}, lifetime());
	header->labelSwitched(
	) | rpl::start_with_next([this](rpl::empty_value) {
		labelStockSwitched();
	}, lifetime());

	_selectedChanges.events(
	) | rpl::start_with_next([this](const QList<QGraphicsItem*> &list) {
		// The bar hears of the list before the mirror does. When the mirror selects further
		// elements, updateSelection() notices the pending flag and fires this stream again.
		if (_topBar) {
			_topBar->onSelectedItemsChanged(list);
		}
		_mirror->itemSelected(list);
	}, lifetime());
	_scene->itemsGeometryChanging(
	) | rpl::start_with_next([this](const QList<QGraphicsItem*> &list) {
		if (_topBar) {
			_topBar->onSelectedItemsChanged(list);
		}
		updateRulerProjection();
	}, lifetime());
	_scene->itemsMoving(
	) | rpl::start_with_next([this](rpl::empty_value) {
		centreGuideCheck();
	}, lifetime());

	_zoomView->valueChanges(
	) | rpl::start_with_next([this](int percent) {
		setZoomValue(percent);
	}, lifetime());
	_directView->directChanged(
	) | rpl::start_with_next([this](Direction d) {
		setPageDirectValue(d);
	}, lifetime());

	lockedItemsDragged.events(
	) | rpl::start_with_next([this](rpl::empty_value) {
		// One toast for each mouse press: mousePressEvent() clears the flag, and further reports
		// during the same drag are dropped.
		if (_lockedToastShown) {
			return;
		}
		_lockedToastShown = true;
		ShowToast(
			Lang::details::Current(lng_existence_element_locked),
			Ui::Toast::Warning,
			3000);
	}, lifetime());
}

// A null scene ends the program here. Template() and the getters built on it share this condition,
// so none of them may be called after the destructor has cleared _scene.
Graphics::Scene *View::Scene() const {
	Expects(_scene != nullptr);
	return _scene;
}

std::shared_ptr<Graphics::Template> View::Template() const {
	return Scene()->Template();
}

Graphics::Scene *View::scene() const {
	return Scene();
}

std::shared_ptr<Graphics::Template> View::header() const {
	return Template();
}

// Chrome.

void View::setTopBar(object_ptr<ViewTopBar> bar) {
	// The subscriptions on the old bar end before the bar is destroyed. A null bar is allowed and
	// just removes the present one, after which the canvas takes its space.
	_topBarLifetime.destroy();
	_topBar.destroy();
	_topBar = std::move(bar);
	if (!_topBar) {
		layoutTopChrome();
		return;
	}
	// Giving a widget a new parent hides it, so show() has to come after this call. The new bar
	// then gets the present selection at once, since the stream will not repeat it.
	_topBar->setParent(this);
	_topBar->move(0, 0);
	_topBar->show();
	_topBar->onSelectedItemsChanged(_scene->selectedItemList(false));
	_topBar->baseInfoChangedNotice(
	) | rpl::start_with_next([this](BaseInfoChange change) {
		_scene->baseInfoChanged(change);
		updateRulerProjection();
	}, _topBarLifetime);
	// The height of the bar sets the top margin and the position of the rulers, so a reported size
	// lays the chrome out again.
	_topBar->sizeValue(
	) | rpl::start_with_next([this](QSize) {
		layoutTopChrome();
	}, _topBarLifetime);
	layoutTopChrome();
}

ViewTopBar *View::topBar() const {
	return _topBar.data();
}

int View::topBarHeight() const {
	return _topBar ? _topBar->height() : 0;
}

// The corner square gives the rulers their thickness, so its width is the space the vertical ruler
// takes. Hidden rulers take none.
int View::getVerRulerBarRight() const {
	return _rulersVisible ? _corner->width() : 0;
}

int View::getHorRulerBarBottom() const {
	return (_rulersVisible ? _corner->height() : 0) + topBarHeight();
}

void View::layoutTopChrome() {
	// The bar's height follows its width: it is fitted first, and the
	// margins and the rulers take the height it has then.
	if (_topBar) {
		_topBar->move(0, 0);
		_topBar->fitToWidth(width());
	}
	const auto left = getVerRulerBarRight();
	const auto top = getHorRulerBarBottom();
	// One pixel is added only on a side that has something to keep clear of. With a corner 20 high
	// and a bar of 40 the top margin is 61; without both it is 0.
	setViewportMargins(
		(left > 0) ? (left + 1) : 0,
		(top > 0) ? (top + 1) : 0,
		0,
		0);
	const auto t = topBarHeight();
	if (_rulersVisible && _horizontalRuler && _verticalRuler) {
		const auto cw = _corner->width();
		const auto ch = _corner->height();
		_corner->move(isRightToLeft() ? (width() - cw) : 0, t);
		_horizontalRuler->setGeometry(cw, t, width() - cw, ch);
		_verticalRuler->setGeometry(
			0,
			t + _horizontalRuler->height(),
			cw,
			height() - ch);
	}
}

void View::setRulersVisible(bool visible) {
	if (_rulersVisible == visible) {
		return;
	}
	// The flag must change before the layout, because the margins are computed from it. Ranges
	// skipped while the rulers were hidden are caught up afterwards.
	_rulersVisible = visible;
	_horizontalRuler->setVisible(visible);
	_verticalRuler->setVisible(visible);
	layoutTopChrome();
	if (visible) {
		updateRuler();
	}
}

bool View::rulersVisible() const {
	return _rulersVisible;
}

void View::updateRuler() {
	if (!_rulersVisible || !_scene) {
		return;
	}
	// The ranges are read only when the timer fires, after the scrolling or scaling that asked for
	// them. Several calls in a row queue several timers, which all set the ranges from the state
	// found then.
	QTimer::singleShot(kRulerDelay, this, [this] { applyRulerRanges(); });
}

void View::applyRulerRanges() {
	if (!_horizontalRuler || !_verticalRuler || !_scene) {
		return;
	}
	// The scale of the view along the screen axes: finite also when the
	// view is turned by 90 degrees.
	const auto t = transform();
	// At 50 percent an unturned view has m11 = 0.5 and m12 = 0, and a view turned by 90 degrees
	// the reverse; the hypotenuse is 0.5 in both cases.
	const auto scale = std::hypot(t.m11(), t.m12());
	if (!(scale > 0.) || !std::isfinite(scale)) {
		return;
	}
	const auto k = 1. / scale;
	const auto o = mapFromScene(_scene->sceneRect().topLeft());
	const auto u = UnitsAreMillimetres() ? kRulerMillimetre : kRulerInch;
	const auto cw = _corner->width();
	const auto ch = _corner->height();
	// Pixels left of the label's origin become negative lengths. With the origin at pixel 100 and
	// a zoom of 50 percent, k is 2 and the start is -200 scene units, about -25 mm.
	const auto hStart = (0 - o.x()) * k;
	const auto hEnd = (width() - cw - o.x()) * k;
	_horizontalRuler->setRange(hStart / u, hEnd / u, (hEnd - hStart) / u);
	const auto vStart = (0 - o.y()) * k;
	const auto vEnd = (height() - ch - o.y()) * k;
	_verticalRuler->setRange(vStart / u, vEnd / u, (vEnd - vStart) / u);
	updateRulerProjection();
}

QRectF View::selectedItemsBoundRect() const {
	return _scene->selectedItemsBoundRect(true);
}

void View::updateRulerProjection() {
	if (!_rulersVisible) {
		return;
	}
	// In a view turned by 90 degrees the top left of the scene rectangle lands on the right, so
	// updatePojection() can receive its two ends in either order.
	const auto r = selectedItemsBoundRect();
	const auto a = mapFromScene(r.topLeft());
	const auto b = mapFromScene(r.bottomRight());
	if (_horizontalRuler) {
		_horizontalRuler->updatePojection(a.x(), b.x());
	}
	if (_verticalRuler) {
		_verticalRuler->updatePojection(a.y(), b.y());
	}
}

void View::setDirectViewVisible(bool visible) {
	if (_selectorVisible == visible) {
		return;
	}
	_selectorVisible = visible;
	_directView->setVisible(visible);
	// The pager keeps clear of the selector only while that is shown, so its place is worked out
	// again.
	placeExcelPreview();
}

void View::placeExcelPreview() {
	// Centred at the bottom; where the zoom box and the direction selector
	// leave too little room, left of them, and in a narrow view above them.
	const auto W = width();
	const auto H = height();
	const auto gap = 16;
	const auto pager = _excelPreview->size();
	const auto right = _directView->isHidden()
		? _zoomView->x()
		: std::min(_zoomView->x(), _directView->x());
	const auto left = getVerRulerBarRight() + gap;
	auto x = (W - pager.width()) / 2;
	auto y = H - pager.height() - 32;
	// With a view 1000 wide and a pager of 200, x starts at 400 and needs 616 with the gap. If the
	// boxes begin at 700 it stays; if they begin at 600 it moves to 384. Should that run into the
	// left ruler, the pager takes the left edge of the zoom box, as resizeEvent() places it, and
	// goes above it.
	if (x + pager.width() + gap > right) {
		x = right - gap - pager.width();
		if (x < left) {
			x = std::max(0, W - _zoomView->width() - 40);
			y = _zoomView->y() - gap - pager.height();
		}
	}
	_excelPreview->move(x, y);
}

bool View::directViewVisible() const {
	return _selectorVisible;
}

void View::setDirectViewValue(Direction direction) {
	if (_directView->getValue() == direction) {
		return;
	}
	QTimer::singleShot(kSelectorDelay, this, [this, direction] {
		_directView->setValue(direction, true);
	});
}

void View::setPageDirectValue(Direction direction) {
	const auto header = Template();
	// The sides are exchanged only for a real change, since a second exchange would undo the
	// first. A scene of 800 by 400 becomes 400 by 800 with the same top left corner.
	if (header->getPageDirect() != direction) {
		const auto rect = _scene->sceneRect();
		_scene->setSceneRect(QRectF(
			rect.topLeft(),
			QSizeF(rect.height(), rect.width())));
		header->setPageDirect(direction);
	}
	updateRuler();
	QTimer::singleShot(kBackgroundDelay, this, [this] {
		_scene->updateBackground();
	});
}

void View::initExcelPreview() {
	_excelPreview->showExcelPreview(false);
	_excelPreview->indexChanges(
	) | rpl::start_with_next([this](int row) {
		// The row's texts are put on the canvas first, because the ruler projection, the fields of
		// the bar and the selection frame are all taken from the elements as the row leaves them.
		_scene->previewExcelText(row);
		updateContinuousLabelWidth(false);
		updateRulerProjection();
		updateViewItemBaseInfo();
		_scene->updateSelectionBound();
	}, lifetime());
	_scene->importExcelNotify(
	) | rpl::start_with_next([this](bool bound) {
		_excelPreview->showExcelPreview(bound);
	}, lifetime());
	_scene->selectExcelRowCountChanged(
	) | rpl::start_with_next([this](int count) {
		if (count != 0) {
			// The row shown stays where the rows have it.
			const auto row = _scene->selectExcelRowIndex();
			// A row outside the new count falls back to the first: row 7 of 5 rows is shown as row
			// 0.
			_excelPreview->initExcelPreview((row >= 0 && row < count) ? row : 0, count);
			_excelPreview->showExcelPreview(true);
		} else {
			_excelPreview->showExcelPreview(false);
		}
	}, lifetime());
	_scene->selectExcelColumnCountChanged(
	) | rpl::start_with_next([this](int count) {
		_excelPreview->showExcelPreview(count != 0);
	}, lifetime());
	_scene->rowIndexEvents(
	) | rpl::start_with_next([this](int row) {
		_excelPreview->showExcelPreviewByIndex(row);
	}, lifetime());
}

RulerBar *View::horizontalRuler() const {
	return _horizontalRuler.data();
}

RulerBar *View::verticalRuler() const {
	return _verticalRuler.data();
}

ZoomView *View::zoomView() const {
	return _zoomView.data();
}

DirectView *View::directView() const {
	return _directView.data();
}

ExcelPreview *View::excelPreview() const {
	return _excelPreview.data();
}

ResearchView *View::researchView() const {
	return _researchView.data();
}

// Selection.

void View::updateViewItemBaseInfo() {
	if (_topBar) {
		_topBar->onSelectedItemsChanged(_scene->selectedItemList(true));
	}
}

void View::updateViewTextItem() {
	for (const auto item : _scene->itemList(false)) {
		Q_UNUSED(item);
	}
}

void View::updateContinuousLabelWidth(bool skip) {
	if (skip || !_scene->isNeededAdaptiveContinousLabel()) {
		return;
	}
	updateViewTextItem();
	// This timer has no context object, so the weak pointer is what keeps it from calling a view
	// that was closed during the delay.
	const auto weak = QPointer<View>(this);
	QTimer::singleShot(kFitDelay, [weak] {
		if (weak) {
			weak->fitContinuousLabelLength();
		}
	});
}

void View::fitContinuousLabelLength() {
	// Asked again, because the label may have lost its adaptive length while the timer was
	// waiting.
	if (!_scene->isNeededAdaptiveContinousLabel()) {
		return;
	}
	const auto header = Template();
	// The length is stored as the label's width whichever way the page lies, but a page that does
	// not lie in the normal direction is measured along its height.
	const auto length = (header->getPageDirect() != DirectionNormal)
		? _scene->getAdaptiveLabelHeight(1.f, false)
		: _scene->getAdaptiveLabelWidth(1.f, false);
	if (!(length > 0.) || !std::isfinite(length)) {
		// Nothing measurable: the label keeps its length.
		return;
	}
	auto label = _scene->currentLabel();
	// The comparison uses the same cast as the assignment, so a length that has not changed
	// neither rewrites the label nor resizes the template.
	if (label.width != float(length)) {
		label.width = float(length);
		_scene->setCurrentLabel(label);
		header->setSize(QSizeF(length, header->height()));
	}
	if (isCurrentTabView()) {
		_templateWidthUiChanged.fire(int(length));
	}
}

bool View::copyable() const {
	for (const auto item : _scene->selectedItemList(false)) {
		if (Item::CovertBaseItem(item)->isCopyable()) {
			return true;
		}
	}
	return false;
}

// One element that is locked or cannot be cut blocks the whole selection, and so does an empty
// one. copyable() is looser and needs just one element that can be copied.
bool View::cuttable() const {
	const auto selected = _scene->selectedItemList(false);
	if (selected.isEmpty()) {
		return false;
	}
	for (const auto item : selected) {
		const auto element = Item::CovertBaseItem(item);
		if (element->isLocked() || !element->isCuttable()) {
			return false;
		}
	}
	return true;
}

// True for an empty selection as well. Selected items that are not elements are passed over.
bool View::allSelectedIsLocked() const {
	for (const auto item : _scene->selectedItems()) {
		if (const auto element = dynamic_cast<Item::Base*>(item)) {
			if (!element->isLocked()) {
				return false;
			}
		}
	}
	return true;
}

bool View::allSelectedContainLocked() const {
	for (const auto item : _scene->selectedItemList(false)) {
		if (Item::CovertBaseItem(item)->isLocked()) {
			return true;
		}
	}
	return false;
}

// Needs exactly one selected element. An equal z value counts as being in the way, so of two
// elements at z = 3 either can move to the top, and canMoveToBottom() allows both by the same
// rule.
bool View::canMoveToTop() const {
	const auto selected = _scene->selectedItemList(true);
	if (selected.size() != 1) {
		return false;
	}
	for (const auto item : _scene->itemList(true)) {
		if (item != selected.front() && item->zValue() >= selected.front()->zValue()) {
			return true;
		}
	}
	return false;
}

bool View::canMoveToBottom() const {
	const auto selected = _scene->selectedItemList(true);
	if (selected.size() != 1) {
		return false;
	}
	for (const auto item : _scene->itemList(true)) {
		if (item != selected.front() && item->zValue() <= selected.front()->zValue()) {
			return true;
		}
	}
	return false;
}

Item::Mirror *View::mirror() const {
	return _mirror.get();
}

void View::scheduleSelectionUpdate() {
	// Further changes before the update runs are covered by the one already pending. While the
	// items are being replaced nothing is scheduled.
	if (_selectionUpdatePending || _scene->isReplacingItems()) {
		return;
	}
	_selectionUpdatePending = true;
	// Two turns: the scene has finished changing its selection by then.
	QMetaObject::invokeMethod(this, [this] {
		QTimer::singleShot(0, this, [this] {
			// updateSelectionNow() may have done the work in the meantime; it clears the flag, and
			// this turn then has nothing to do.
			if (_selectionUpdatePending) {
				updateSelection();
			}
		});
	}, Qt::QueuedConnection);
}

void View::updateSelectionNow() {
	updateSelection();
}

void View::updateSelection() {
	// Cleared before the stream fires, so that a change made by a listener sets it again. That is
	// how the second round below is recognised.
	_selectionUpdatePending = false;
	if (_scene->isReplacingItems()) {
		return;
	}
	_selectedChanges.fire_copy(_scene->selectedItemList(false));
	// The stream's listeners select the mirror partners of what was chosen:
	// the bar is shown the selection they leave at once. A mirror copy
	// chosen alone left it showing the element chosen before, its fields
	// enabled for that element's kind, until a later turn.
	if (_selectionUpdatePending && !_scene->isReplacingItems()) {
		// The second round covers that change, so the turn already queued for it finds the flag
		// cleared and does nothing.
		_selectionUpdatePending = false;
		_selectedChanges.fire_copy(_scene->selectedItemList(false));
	}
	// The flags follow the selection they leave.
	const auto list = _scene->selectedItemList(false);
	// Mirror partners selected along with their source are not counted. An element and its copy
	// make 1, so neither is marked as part of a multiple selection and no common frame is shown.
	auto count = 0;
	for (const auto item : list) {
		if (!Item::CovertBaseItem(item)->getIsMirrorSelected()) {
			++count;
		}
	}
	// Elements that left the selection are no longer part of a multiple
	// one, also those that left it while out of the scene (cut, deleted or
	// undone, then put back): a press on such a mirror copy would drag it
	// alone, without its source and without an undo step.
	for (const auto item : _scene->itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		if (element && !element->isSelected()) {
			element->setMultiSelection(false);
		}
	}
	for (const auto item : list) {
		const auto element = Item::CovertBaseItem(item);
		element->setMultiSelection(count > 1);
	}
	const auto rect = _scene->selectedItemsBoundRect(true);
	if (count < 2) {
		_scene->hideSelectionBound();
	} else {
		_scene->showSelectionBound(rect);
	}
	updateRulerProjection();
}

void View::countElements() {
	// Listeners are spared the passing numbers while one set of items gives way to another.
	if (_scene->isReplacingItems()) {
		return;
	}
	const auto n = int(_scene->itemList(false).size());
	if (n != _itemsCount) {
		_itemsCount = n;
		_itemsNumsChanged.fire_copy(n);
	}
}

// The pair named Hor answers to equal x centres and the pair named Ver to equal y centres. Each is
// shown or hidden on every check, so a line disappears as soon as the selection leaves the
// tolerance.
void View::centreGuideCheck() {
	const auto c1 = _scene->selectedItemsBoundRect(true).center();
	const auto c2 = _scene->sceneRect().center();
	const auto threshold = CentreGuideThreshold(_zoom);
	if (std::abs(c1.x() - c2.x()) < threshold) {
		_scene->showLabelHorCenterLine();
	} else {
		_scene->hideLabelHorCenterLine();
	}
	if (std::abs(c1.y() - c2.y()) < threshold) {
		_scene->showLabelVerCenterLine();
	} else {
		_scene->hideLabelVerCenterLine();
	}
	_scene->movingItemAuxiliaryLine();
	_scene->moveItemsBeyondEdgeAuxiliaryLine();
}

bool View::isCurrentTabView() const {
	const auto &services = InstalledViewServices();
	const auto tabs = services.tabWidget ? services.tabWidget() : nullptr;
	// False without a tab strip, which keeps the streams meant for the current tab quiet.
	return tabs && (tabs->currentView() == this);
}

void View::labelStockSwitched() {
	const auto label = _scene->currentLabel();
	if (label.labelType == 1) {
		const auto adaptive = (label.isLockLabel != 1);
		// Set before the fit is asked for, because updateContinuousLabelWidth() returns at once
		// while the flag is off.
		_scene->setNeededAdaptiveContinousLabel(adaptive);
		if (adaptive) {
			updateContinuousLabelWidth(false);
		}
		if (isCurrentTabView()) {
			_labelAdaptiveUiChanged.fire_copy(adaptive);
			_templateWidthUiChanged.fire(int(Template()->width()));
		}
	} else {
		_scene->setNeededAdaptiveContinousLabel(false);
	}
	updateViewTextItem();
	// The new stock can have another size, so the zoom is fitted again on the next turn.
	scheduleAutoZoom();
}

// Streams.

rpl::producer<QList<QGraphicsItem*>> View::selectedChanges() const {
	return _selectedChanges.events();
}

rpl::producer<QList<QGraphicsItem*>> View::selectionChanges() const {
	return _selectedChanges.events();
}

rpl::producer<int> View::undoChanges() const {
	return _undoChanges.events();
}

rpl::producer<> View::viewChanges() const {
	return _viewChanges.events();
}

rpl::producer<int> View::zoomValueChanged() const {
	return _zoomValueChanged.events();
}

rpl::producer<QSizeF> View::labelSizeChanged() const {
	return _labelSizeChanged.events();
}

rpl::producer<int> View::templateWidthUiChanged() const {
	return _templateWidthUiChanged.events();
}

rpl::producer<bool> View::labelAdaptiveUiChanged() const {
	return _labelAdaptiveUiChanged.events();
}

rpl::producer<int> View::itemsNumsChanged() const {
	return _itemsNumsChanged.events();
}

void View::notifyLockedDrag() {
	lockedItemsDragged.fire({});
}

rpl::producer<> View::lockedDragEvents() const {
	return lockedItemsDragged.events();
}

void View::notifyDocumentClosing() {
	if (!_documentClosed) {
		// Set before the event goes out: a listener that asks documentClosed() gets true, and a
		// repeated call fires nothing.
		_documentClosed = true;
		_documentClosing.fire({});
	}
}

rpl::producer<> View::documentClosing() const {
	return _documentClosing.events();
}

bool View::documentClosed() const {
	return _documentClosed;
}

// Undo stack.

void View::push(QUndoCommand *command) {
	// A command pushed while the stack is running a step waits in the list, which owns it until
	// then. Otherwise the stack takes ownership.
	if (_undoRunning) {
		_undoDeferred.emplace_back(command);
		return;
	}
	runUndoStep([&] { _undoStack->push(command); });
}

// An edit still open is a step of its own before the stack moves: an undo
// then takes it back, and a redo finds nothing left to redo after it.
void View::undo() {
	if (!_undoRunning) {
		_scene->finishInPlaceEdits();
	}
	if (_undoStack->canUndo()) {
		runUndoStep([&] { _undoStack->undo(); });
	}
}

void View::redo() {
	if (!_undoRunning) {
		_scene->finishInPlaceEdits();
	}
	if (_undoStack->canRedo()) {
		runUndoStep([&] { _undoStack->redo(); });
	}
}

// Steps can nest, and only the outermost one goes on to the waiting commands.
void View::runUndoStep(const std::function<void()> &step) {
	++_undoRunning;
	step();
	--_undoRunning;
	if (_undoRunning) {
		return;
	}
	// Pushed in the order they came, each one again guarded. A step for
	// an element the stack has just taken out of the label goes: pushing
	// it would free that element with the undone command it belongs to.
	while (!_undoDeferred.empty()) {
		// Taken off the list before it is pushed, because push() comes back through this method
		// and works on the rest of the list itself.
		auto next = std::move(_undoDeferred.front());
		_undoDeferred.erase(_undoDeferred.begin());
		const auto command = dynamic_cast<Item::Command::Base*>(next.get());
		const auto items = command ? command->getItems() : QList<QGraphicsItem*>();
		const auto gone = std::any_of(items.begin(), items.end(), [&](QGraphicsItem *item) {
			return item && item->scene() != _scene;
		});
		// A command that is not released is freed at the end of this turn. Commands of other
		// classes report no elements and are pushed in every case.
		if (!gone) {
			push(next.release());
		}
	}
}

bool View::canUndo() const {
	return _undoStack->canUndo();
}

bool View::canRedo() const {
	return _undoStack->canRedo();
}

int View::undoStackFlag() const {
	return (canUndo() ? 1 : 0) | (canRedo() ? 2 : 0);
}

// The list also holds the undone steps above the current index. The pointers stay the property of
// the stack and last only as long as it keeps the commands.
QList<QUndoCommand*> View::getUndoStack() const {
	auto result = QList<QUndoCommand*>();
	for (auto i = 0; i != _undoStack->count(); ++i) {
		result.push_back(const_cast<QUndoCommand*>(_undoStack->command(i)));
	}
	return result;
}

QUndoStack *View::undoStack() const {
	return _undoStack.get();
}

// Saving.

bool View::save(
		bool force,
		int resultId,
		bool wait,
		std::function<void(bool saved)> settled) {
	// False means that there was nothing to save and that settled will not be called. Later
	// returns are true, with the result reported through settled, possibly before this method
	// returns.
	if (!force && _scene->itemList(false).isEmpty()) {
		return false;
	}
	const auto header = Template();
	// The user is asked for a place when the template has no id yet, or when it is of kind 2 and
	// there is no login token. Otherwise kind 1 goes to the local way and the rest to the cloud.
	const auto dialog = (header->templateId <= 0)
		|| (header->templateKind == 2 && Data::CurrentLogin().token().isEmpty());
	const auto way = dialog
		? SaveWay::Dialog
		: (header->templateKind == 1)
		? SaveWay::Local
		: SaveWay::Cloud;
	const auto &services = InstalledViewServices();
	if (!dialog && services.addUsageEvent) {
		services.addUsageEvent(
			"template_save",
			QString::fromUtf8("保存方式：%1").arg((way == SaveWay::Local)
				? QString::fromUtf8("本地模板")
				: QString::fromUtf8("云模板")));
	}
	const auto saver = services.saver;
	if (!saver) {
		if (settled) {
			settled(false);
		}
		return true;
	}
	const auto weak = QPointer<View>(this);
	saver->save(this, way, SaveRequest{
		.force = force,
		.resultId = resultId,
		.wait = wait,
	}, [weak, resultId, settled](bool saved) {
		// The view may have been closed while the saver was at work. Its flag and the result id
		// are then left alone, but settled is still called. A negative resultId means that no one
		// waits for the dialog's result.
		if (saved && weak) {
			weak->setSaved(true);
			if (resultId >= 0) {
				Global::saveTemplateDialogClosed(resultId);
			}
		}
		if (settled) {
			settled(saved);
		}
	});
	return true;
}

bool View::saveBeforeClose(
		int resultId,
		std::function<void(bool saved)> settled) {
	if (closingAfterSave) {
		return false;
	}
	// Set before save(), which can settle before it returns, as it does without a saver. Set
	// afterwards, the flag would stay on and block later attempts to close.
	closingAfterSave = true;
	const auto weak = QPointer<View>(this);
	const auto started = save(false, resultId, true, [=](bool saved) {
		if (weak) {
			weak->closingAfterSave = false;
		}
		if (settled) {
			settled(saved);
		}
	});
	// Nothing was started, so the callback that clears the flag will not come.
	if (!started) {
		closingAfterSave = false;
	}
	return started;
}

void View::setSaved(bool saved) {
	_crashRecording = !saved;
	if (saved && !_crashRecordName.isEmpty()) {
		// A record written before the save holds older content than the
		// saved file: it must not be offered after an unclean end.
		RemoveCrashRecord(CrashRecordFolder() + _crashRecordName);
	}
	// These documents still switch their crash record above, but neither the save button nor
	// _saved follows.
	if (Template()->templateKind == 3 || editorKind == int(EditorKind::Cable)) {
		return;
	}
	if (TabBar::TabBar::isInited && isCurrentTabView()) {
		if (const auto &enable = InstalledViewServices().enableSave) {
			// The button depends on whether the label has elements, not on the value just given.
			enable(!_scene->itemList(false).isEmpty());
		}
	}
	_saved = saved;
}

// An empty label counts as saved, so there is nothing to ask about when it closes. isSaved() gives
// the bare flag.
bool View::alreadySaved() const {
	return _scene->itemList(false).isEmpty() || _saved;
}

bool View::isSaved() const {
	return _saved;
}

void View::setManageView(bool visible, QString language) {
	const auto overlay = _manageView ? _manageView->widget() : nullptr;
	if (!overlay) {
		return;
	}
	_manageView->setLanguages();
	overlay->setVisible(visible);
	if (visible) {
		_manageView->setCurrentLanguage(language);
		overlay->raise();
	}
}

ManageOverlay *View::manageView() const {
	return _manageView.get();
}

bool View::needCrashRecord() const {
	return _crashRecording;
}

// The label file writer.

nlohmann::json View::contentsJson(
		char *keywords,
		QString excelPath,
		bool cloud,
		int row) {
	const auto scene = Scene();
	const auto header = Template();

	// The bound elements carry the requested row while the document is
	// written; the canvas shows its own row again afterwards.
	const auto shownRow = scene->selectExcelRowIndex();
	if (row != shownRow) {
		showSheetRow(row);
	}
	const auto restore = gsl::finally([&] {
		// Runs on every way out, also when writing an element throws, and is skipped when the
		// requested row was the one shown.
		if (scene->selectExcelRowIndex() != shownRow) {
			showSheetRow(shownRow);
		}
	});
	// Read after the row was switched, because showSheetRow() can give an adaptive label another
	// length for that row.
	const auto label = header->label();

	auto keywordText = header->templateName() + ','
		+ label.labelName + ','
		+ LabelWriter::KeywordSize(label.width, label.height) + ',';

	auto layers = nlohmann::json::array();
	for (const auto item : scene->itemList(false)) {
		const auto element = Item::CovertBaseItem(item);
		auto object = element->serialization();
		if (object.is_object()) {
			const auto type = object.find("type");
			// Read as a double so that 9 and 9.0 both match. An element of this type without codes
			// passes a null value to BarCodeFileNumber().
			if (type != object.end()
				&& type->is_number()
				&& type->get<double>() == 9.) {
				const auto codes = object.find("codes");
				object["codes"] = LabelWriter::BarCodeFileNumber(
					(codes != object.end()) ? *codes : nlohmann::json());
			}
		}
		layers.push_back(std::move(object));
		if (keywords) {
			keywordText += element->text() + ',';
		}
	}

	auto document = LabelFile::WriteDocument(LabelFile::DocumentHeader{
		.label = label,
		.direction = header->direction(),
		.pageDirection = header->getPageDirect(),
		.language = CurrentLanguage(),
		.adaptiveLength = scene->isNeededAdaptiveContinousLabel(),
		.forCloud = cloud,
	}, std::move(layers));

	const auto excel = scene->excelDoc();
	const auto selection = scene->excelSelected();
	// The keys of the sheet are written only when at least one element takes its text from it; a
	// sheet that is merely loaded leaves no trace in the document.
	if (excel && selection && scene->excelTextItemsCount() > 0) {
		auto keys = LabelFile::SheetKeys();
		keys.excelPath = excelPath.isEmpty() ? excel->path : excelPath;
		keys.selectedRows = selection->selectedRows;
		keys.selectedColumns = selection->columnOrder;
		keys.visibleColumns = selection->visibleColumns;
		keys.selectedSheet = selection->selectedSheet;
		keys.firstRowAsHeader = selection->firstRowAsHeader;
		keys.verticalArrangement = (selection->verticalArrangement != 0);
		keys.columnKinds = selection->convertColsTypesListToJsonString();
		// The file counts rows from 1 and the scene from 0, so the first row is written as 1.
		keys.rowIndex = scene->selectExcelRowIndex() + 1;
		LabelFile::WriteSheetKeys(document, keys);
		if (keywords) {
			keywordText += excel->path;
		}
	}
	if (keywords) {
		LabelWriter::CopyKeywords(keywordText, keywords);
	}
	return document;
}

void View::showSheetRow(int row) {
	const auto scene = Scene();
	scene->previewExcelText(row);
	scene->update(QRectF());
	// The length is set on the label record at once, without the delay of the usual fit, because
	// contentsJson() reads it right after. The template's own size is left as it is.
	if (scene->isNeededAdaptiveContinousLabel()) {
		auto label = scene->currentLabel();
		label.width = float(scene->getAdaptiveLabelWidth(1.f, false));
		scene->setCurrentLabel(label);
	}
}

// Crash records.

void View::crashRecord(bool write) {
	QDir().mkpath(CrashRecordFolder());
	if (editorKind == 0) {
		return;
	}
	const auto name = CrashRecordFileName(
		editorKind,
		_scene->currentLabel().templateName,
		_viewId);
	// The file name contains the template name, so a rename gives a new one. The file under the
	// old name is removed, which leaves the view with one record at most.
	if (_crashRecordName.isEmpty()) {
		_crashRecordName = name;
	} else if (_crashRecordName != name) {
		RemoveCrashRecord(CrashRecordFolder() + _crashRecordName);
		_crashRecordName = name;
	}
	const auto path = CrashRecordFolder() + _crashRecordName;
	if (!write) {
		RemoveCrashRecord(path);
		// Removal works whether or not the document has changes, while a write goes ahead only
		// with unsaved ones.
		return;
	} else if (!_crashRecording) {
		return;
	}
	// The row asked for is the row shown, so the canvas is not switched while the record is
	// written.
	const auto document = contentsJson(
		nullptr,
		QString(),
		false,
		_scene->selectExcelRowIndex());
	WriteCrashRecord(path, QByteArray::fromStdString(Item::Json::Dump(document)));
}

QString View::crashRecordName() const {
	return _crashRecordName;
}

QString View::viewId() const {
	return _viewId;
}

// Zoom.

void View::setZoomValue(int percent) {
	if (percent == _zoom) {
		return;
	}
	setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
	// Built from scratch, so repeated zooming adds up no rounding; the turn for the direction
	// therefore has to be put in again each time.
	auto matrix = QTransform();
	if (Template()->direction() == DirectionTurned) {
		matrix.rotate(90);
	}
	matrix.scale(percent / 100., percent / 100.);
	setTransform(matrix);
	updateRuler();
	// Stored before the streams fire and before the zoom box is set: when the box reports the same
	// value back, the check at the top ends the round.
	_zoom = percent;
	_zoomValueChanged.fire_copy(percent);
	_viewChanges.fire({});
	// The zoom control follows (its notification finds the zoom applied).
	_zoomView->setValue(false, percent);
}

void View::zoomCustom(bool in) {
	setZoomValue(ZoomStep(_zoom, in));
}

int View::zoomValue() const {
	return _zoom;
}

bool View::zoomIsMin() const {
	return _zoom == kMinZoom;
}

bool View::zoomIsMax() const {
	return _zoom == kMaxZoom;
}

void View::setZoomViewValue(int percent) {
	_zoomView->setValue(false, percent);
}

// The value in the zoom box; zoomValue() gives the one applied to the canvas.
int View::getZoomValue() const {
	return _zoomView->getValue();
}

int View::calcInitialZoomValue() const {
	const auto port = viewport();
	if (!port || port->width() <= 0 || port->height() <= 0) {
		return 100;
	}
	const auto aw = double(port->width() - getVerRulerBarRight());
	const auto ah = double(port->height() - getHorRulerBarBottom());
	const auto r = _scene->getLabelRect();
	auto w = r.width();
	auto h = r.height();
	// A turned label takes its height along the screen's width. With room for 400 by 300 and a
	// label of 800 by 400 as seen on screen, the ratios are 0.5 and 0.75, and the smaller one
	// leads to a zoom of 40.
	if (Template()->direction() == DirectionTurned) {
		std::swap(w, h);
	}
	if (w <= 0. || h <= 0.) {
		return 100;
	}
	return FitZoom(std::min(aw / w, ah / h), _zoom);
}

void View::scheduleAutoZoom() {
	_autoZoomPending = true;
	QTimer::singleShot(0, this, [this] { tryApplyAutoZoom(); });
}

void View::tryApplyAutoZoom() {
	// A view without a size keeps the request, and resizeEvent() tries again once there is one.
	if (!_autoZoomPending || width() <= 0 || height() <= 0) {
		return;
	}
	_autoZoomPending = false;
	_zoomView->setValue(true, calcInitialZoomValue());
}

void View::movePosition(QPoint offset) {
	if (offset.isNull()) {
		return;
	}
	const auto h = horizontalScrollBar();
	const auto v = verticalScrollBar();
	// Moving the pointer right lowers the scroll value, so the label follows the hand. The result
	// is held within the range of the bar.
	h->setValue(std::clamp(
		std::max(0, h->value() - offset.x()),
		h->minimum(),
		h->maximum()));
	v->setValue(std::clamp(
		std::max(0, v->value() - offset.y()),
		v->minimum(),
		v->maximum()));
}

void View::onPinch(Qt::GestureState state, double scaleFactor) {
	if (state == Qt::GestureUpdated) {
		// Only the direction of the pinch counts: a factor of 1.02 and one of 1.5 both go from 100
		// to 110.
		zoomCustom(scaleFactor > 1.);
	}
}

void View::onGraphicsChoose(const Core::GraphicsType &kind) {
	_scene->onGraphicsChoose(kind);
}

void View::onGraphicsApplies(
		const Core::GraphicsType &kind,
		const QString &text,
		bool edited) {
	_scene->onGraphicsApplies(kind, text, edited);
	if (_topBar) {
		_topBar->onSelectedItemsChanged(_scene->selectedItemList(false));
	}
	updateRulerProjection();
}

// Events.

bool View::event(QEvent *e) {
	if (e->type() == QEvent::Gesture) {
		const auto gesture = static_cast<QGestureEvent*>(e);
		const auto pinch = static_cast<QPinchGesture*>(
			gesture->gesture(Qt::PinchGesture));
		if (!pinch) {
			return false;
		}
		onPinch(pinch->state(), pinch->scaleFactor());
		return true;
	}
	return RpWidgetBase<QGraphicsView>::event(e);
}

void View::mousePressEvent(QMouseEvent *e) {
	_lockedToastShown = false;
	if (e->button() == Qt::LeftButton) {
		// The mode is on only while the left button is down, so other buttons draw no rubber band.
		// It must be set before the base class handles the press, which is where the band starts.
		setDragMode(QGraphicsView::RubberBandDrag);
	}
	QGraphicsView::mousePressEvent(e);
}

void View::mouseMoveEvent(QMouseEvent *e) {
	// A drag or a rubber band changes many elements in one step.
	const auto batch = Scene::SelectionBatch(_scene);
	QGraphicsView::mouseMoveEvent(e);
}

void View::mouseReleaseEvent(QMouseEvent *e) {
	if (e->button() == Qt::LeftButton) {
		setDragMode(QGraphicsView::NoDrag);
	}
	QGraphicsView::mouseReleaseEvent(e);
}

void View::wheelEvent(QWheelEvent *e) {
	const auto delta = e->angleDelta();
	// With Ctrl each event is one zoom step, however large its delta. Shift sends the vertical
	// delta to the horizontal bar, for wheels that turn one way only.
	if (e->modifiers() & Qt::ControlModifier) {
		zoomCustom(delta.y() > 0);
		e->accept();
	} else if (e->modifiers() & Qt::ShiftModifier) {
		const auto h = horizontalScrollBar();
		h->setValue(h->value() - delta.y());
	} else {
		const auto v = verticalScrollBar();
		v->setValue(v->value() - delta.y());
		const auto h = horizontalScrollBar();
		h->setValue(h->value() - delta.x());
	}
}

void View::keyPressEvent(QKeyEvent *e) {
	// Arrow keys walk the cells of a table whose cell range is selected.
	const auto one = _scene->selectedItemList(true);
	if (one.size() == 1) {
		const auto table = dynamic_cast<Item::Table*>(Item::CovertBaseItem(one.front()));
		if (table && table->isSelectedRange()) {
			QGraphicsView::keyPressEvent(e);
			return;
		}
	}
	auto axis = -1;
	auto delta = 0.;
	switch (e->key()) {
	case Qt::Key_Left: axis = 0; delta = -kNudgeStep; break;
	case Qt::Key_Right: axis = 0; delta = kNudgeStep; break;
	case Qt::Key_Up: axis = 1; delta = -kNudgeStep; break;
	case Qt::Key_Down: axis = 1; delta = kNudgeStep; break;
	default: break;
	}
	// While a text is edited the arrows belong to its cursor and must not move the element.
	const auto blocked = _scene->selectedItemList(false).isEmpty()
		|| _scene->isTextEditing();
	// The move itself is done by the top bar, so without one the arrow keys go straight to the
	// base class.
	if (axis >= 0 && !blocked && _topBar && _topBar->applyDeltaMM(axis, delta)) {
		centreGuideCheck();
		_scene->showEditAreaBound();
		// A key press has no end of drag to clear the helper lines, so they are taken away after a
		// delay.
		_scene->delayHideLabelCenterLine();
		_scene->delayHideEditAreaBound();
		_scene->delayClearMovingItemAuxiliaryLine();
		_scene->delayClearItemsBeyondEdgeAuxiliaryLine();
		if (!_remeasure) {
			_remeasure = new QTimer(this);
			_remeasure->setSingleShot(true);
			connect(_remeasure, &QTimer::timeout, this, [this] {
				updateContinuousLabelWidth(false);
			});
		}
		// Each press starts the timer afresh. Holding a key down therefore leads to one
		// measurement after the last step and not to one for each.
		_remeasure->start(kRemeasureDelay);
	}
	QGraphicsView::keyPressEvent(e);
}

void View::resizeEvent(QResizeEvent *e) {
	QGraphicsView::resizeEvent(e);
	layoutTopChrome();
	const auto W = width();
	const auto H = height();
	// The zoom box stands 40 from the right and 32 from the bottom. The selector's 56 is that 40
	// plus a gap of 16 between the two.
	_zoomView->move(W - _zoomView->width() - 40, H - 32 - _zoomView->height());
	_directView->move(
		W - _zoomView->width() - _directView->width() - 56,
		H - 32 - _directView->height());
	_researchView->move(
		(W - _researchView->width()) / 2,
		H - _researchView->height() - 80);
	// Placed after the zoom box and the selector, whose positions it reads.
	placeExcelPreview();
	updateRuler();
	tryApplyAutoZoom();
}

void View::showEvent(QShowEvent *e) {
	QGraphicsView::showEvent(e);
	offerGuide();
}

// Runs each time the view is shown. A cable document closes a guide that is open, and other
// documents offer one only while the stored state is 0.
void View::offerGuide() {
	const auto &services = InstalledViewServices();
	if (editorKind == int(EditorKind::Cable)) {
		if (services.guideShowing && services.guideShowing() && services.closeGuide) {
			services.closeGuide();
		}
		_directView->setValue(Template()->getPageDirect(), false);
		return;
	}
	if (!Core::IsAppLaunched()) {
		return;
	}
	auto &settings = Core::App().settings();
	if (settings.viewGuideState() != 0) {
		return;
	}
	const auto weak = QPointer<View>(this);
	const auto checkLater = [weak] {
		QTimer::singleShot(kGuideDelay, weak, [] {
			if (const auto &check = InstalledViewServices().checkLabelAgain) {
				check();
			}
		});
	};
	if (services.hasRecentlyUsed && services.hasRecentlyUsed()) {
		// Whoever has recent labels needs no introduction: the state is stored so that later views
		// stop above, and only the label check follows.
		settings.setViewGuideState(1);
		checkLater();
		return;
	}
	_directView->setValue(Template()->getPageDirect(), false);
	QTimer::singleShot(kGuideDelay, this, [this] {
		// Looked up again after the delay, as a guide may have opened in the meantime and must not
		// be opened twice.
		const auto &services = InstalledViewServices();
		const auto showing = services.guideShowing && services.guideShowing();
		if (!showing && services.showEditLabelGuide) {
			services.showEditLabelGuide();
		}
		QTimer::singleShot(kGuideDelay, this, [] {
			if (const auto &check = InstalledViewServices().checkLabelAgain) {
				check();
			}
		});
	});
}

} // namespace Graphics
