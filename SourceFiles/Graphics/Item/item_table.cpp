// The table element: construction, geometry, the table widget's own
// operations, the wiring of its parts and its mouse and key handling.
#include "Graphics/Item/item_table.h"

#include "Graphics/Item/Command/command_table.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_table_impl.h"
#include "Graphics/Item/table_delegate.h"
#include "Graphics/Item/table_overlay.h"
#include "Graphics/Item/table_parts.h"
#include "Graphics/Item/table_widget.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "base/event_filter.h"
#include "styles/style_Graphics.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QGraphicsSceneHoverEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

namespace Graphics::Item {
namespace {

constexpr auto kTableType = 15;
constexpr auto kNewRows = 2;
constexpr auto kNewColumns = 2;

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Edges thus round the same way on both sides of zero.
[[nodiscard]] int RoundHalfUp(double value) {
	return int(std::floor(value + 0.5));
}

} // namespace

Table::Impl::Impl(Table *owner)
: owner(owner)
, clickTimer([this] { clickPending = false; }) {
	init();
}

Table::Impl::~Impl() = default;

void Table::Impl::init() {
	initDefaultCellFont();
	bindMethods();
	// One callback serves every command the table creates. It holds a plain pointer to this
	// object, so it may run only while the table is alive.
	undoCallback = [=, this](int id, Command::Action action) {
		onUndoCommandCallback(id, action);
	};
}

void Table::Impl::initDefaultCellFont() {
	const auto &property = DefaultCellProperty();
	defaultFont = QFont();
	defaultFont.setFamily(property.family);
	defaultFont.setPixelSize(property.pixelSize);
	defaultFont.setWeight(property.bold ? 75 : 50);
	defaultFont.setStyle(property.italic ? QFont::StyleItalic : QFont::StyleNormal);
	defaultFont.setUnderline(property.underline);
	defaultFont.setLetterSpacing(QFont::AbsoluteSpacing, property.letterSpacing);
	defaultAlignment = Qt::Alignment(property.alignment);
	defaultLineSpacing = property.lineSpacing;
}

// Maps menu actions to the table's own methods for menuAction(). An action with no entry here is
// silently ignored, so a new one needs a line below to have an effect.
void Table::Impl::bindMethods() {
	const auto bind = [&](TableMenuAction action, void (Table::*method)()) {
		menuActions.emplace(action, method);
	};
	bind(TableMenuAction::InsertOneRowUp, &Table::insertOneRowUp);
	bind(TableMenuAction::InsertOneRowDown, &Table::insertOneRowDown);
	bind(TableMenuAction::InsertOneColLeft, &Table::insertOneColLeft);
	bind(TableMenuAction::InsertOneColRight, &Table::insertOneColRight);
	bind(TableMenuAction::DeleteSelectedRow, &Table::deleteSelectedRow);
	bind(TableMenuAction::DeleteSelectedCol, &Table::deleteSelectedCol);
	bind(TableMenuAction::MergeCell, &Table::mergeCell);
	bind(TableMenuAction::SplitCell, &Table::splitCell);
}

void Table::Impl::menuAction(TableMenuAction action) {
	const auto i = menuActions.find(action);
	if (i != menuActions.end()) {
		(owner->*(i->second))();
	}
}

// Brings the view in line after a command has run. The comparisons rely on the numeric order of
// the command ids: an id placed between the ends of a range is treated as one of that range. Count
// changes are announced before the element's general change, so listeners to the latter come after
// those to the former.
void Table::Impl::onUndoCommandCallback(int id, Command::Action action) {
	const auto widget = owner->tableWidget();
	if (id >= Command::Id::TableInsertRow && id <= Command::Id::TableSplitCell) {
		if (widget) {
			switch (id) {
			case Command::Id::TableInsertRow:
			case Command::Id::TableDeleteRow:
				widget->notifyRowCountChanged();
				break;
			case Command::Id::TableInsertColumn:
			case Command::Id::TableDeleteColumn:
				widget->notifyColumnCountChanged();
				break;
			default:
				break;
			}
			widget->showToolView(true);
		}
	}
	owner->notifyChanged();
	if (id >= Command::Id::TableContent
		&& id <= Command::Id::TableRowSpacing
		&& widget) {
		// The cells the command selects may call for other buttons.
		widget->showToolView(true);
	}
	if (id == Command::Id::TableSetRowHeight
		|| id == Command::Id::TableSetColumnWidth) {
		// Sizes of rows and columns also go to the scene's own callback, if the table is in such a
		// scene.
		if (const auto scene = dynamic_cast<Graphics::Scene*>(owner->scene())) {
			scene->onUndoCommandCallback(id, action);
		}
		if (widget) {
			widget->showToolView(true);
		}
	}
}

namespace {

// The size of the table with every section at the header's limit (the
// minimum or maximum section size), with the margins around the cells.
[[nodiscard]] QSizeF SizeAtSectionLimit(
		const TableWidget *widget,
		int (QHeaderView::*limit)() const) {
	if (!widget) {
		// A default QSizeF is -1 by -1, an invalid size rather than an empty one.
		return QSizeF();
	}
	const auto vm = widget->cellsMargins();
	const auto h = widget->horizontalHeader();
	const auto v = widget->verticalHeader();
	const auto &m = st::defaultTableItem.margins;
	// Three columns at a limit of 20 take 60, and the widget's and the element's margins are added
	// to that. The product is computed in double, as many sections at a large maximum size would
	// overflow an int.
	return QSizeF(
		vm.left() + vm.right() + double(h->count()) * (h->*limit)()
			+ m.left() + m.right(),
		vm.top() + vm.bottom() + double(v->count()) * (v->*limit)()
			+ m.top() + m.bottom());
}

} // namespace

QSizeF Table::Impl::minimumSize() const {
	return SizeAtSectionLimit(
		owner->tableWidget(),
		&QHeaderView::minimumSectionSize);
}

QSizeF Table::Impl::maximumSize() const {
	return SizeAtSectionLimit(
		owner->tableWidget(),
		&QHeaderView::maximumSectionSize);
}

void Table::Impl::closeEditor() {
	const auto widget = owner->tableWidget();
	if (!widget) {
		return;
	}
	widget->closeCurrentCellEditor();
}

Table::Table(const QPointF &position, QGraphicsItem *parent)
: Base(parent, false) {
	// The order matters here. The parts must exist before the rectangle is set, rows and columns
	// before their items and sizes, and the headers before the overlay starts.
	createParts();
	setContentRect(
		QRectF(0., 0., kNewColumns * st::defaultTableItem.columnWidth,
			kNewRows * st::defaultTableItem.rowHeight),
		true);
	setPos(position);
	_tableWidget->setSelected(isSelected());
	finishParts();
	_tableWidget->setRowCount(kNewRows);
	_tableWidget->setColumnCount(kNewColumns);
	for (auto row = 0; row != kNewRows; ++row) {
		for (auto column = 0; column != kNewColumns; ++column) {
			_tableWidget->setItem(row, column, createItem(QString()));
		}
	}
	for (auto row = 0; row != kNewRows; ++row) {
		_tableWidget->setRowHeight(row, st::defaultTableItem.rowHeight, true);
	}
	for (auto column = 0; column != kNewColumns; ++column) {
		_tableWidget->setColumnWidth(column, st::defaultTableItem.columnWidth, true);
	}
	_overlay->setHeaders(
		_tableWidget->horizontalHeader(),
		_tableWidget->verticalHeader());
	_overlay->init();
	init();
	// The rectangle was first set before init() subscribed to its changes, so the parts are laid
	// out once by hand.
	updateChildrenGeometry();
}

Table::~Table() {
	if (_impl) {
		for (const auto &filter : { _impl->proxyFilter, _impl->viewportFilter }) {
			if (filter) {
				filter->deleteLater();
			}
		}
	}
	// The overlay and the proxy go before the widget they work with. The private data goes last,
	// because the handlers set up in init() read it while parts are still there to call them.
	_overlay = nullptr;
	_proxy = nullptr;
	_tableWidget = nullptr;
	_impl = nullptr;
}

// The private data comes first and the widget before the proxy, which takes it as an argument. The
// widget is embedded only later, in finishParts(), once the element has its first rectangle and
// position.
void Table::createParts() {
	_impl = std::make_unique<Impl>(this);
	_tableWidget = object_ptr<TableWidget>(new TableWidget(nullptr, this));
	_proxy = object_ptr<TableProxyWidget>(new TableProxyWidget(this, _tableWidget));
	_overlay = object_ptr<OverlayItem>(new OverlayItem(this));
}

void Table::finishParts() {
	_proxy->setWidget(_tableWidget);
	_tableWidget->show();
	_proxy->show();
}

int Table::ID() const {
	return kTableType;
}

int Table::part() const {
	return DirectPart::BottomRight;
}

// Draws only the highlight frame, and only while the table is not selected. The cells are painted
// by the embedded widget.
void Table::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	(void)option;
	(void)widget;
	if (!isHighLight() || isSelected()) {
		return;
	}
	auto pen = QPen(
		st::itemBorder.highlightColor->c,
		st::itemBorder.width,
		Qt::DashLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing);
	painter->setPen(pen);
	painter->setBrush(Qt::NoBrush);
	painter->drawRect(paintRect());
	painter->restore();
}

// While a resize is under way the limits taken at its start apply, so they do not shift as the
// sections change. A frozen size counts only if both sides are positive; the -1 by -1 set at the
// end of a resize returns this to the live limits.
QSizeF Table::minimumSize() const {
	if (_impl
		&& _impl->frozenMinimum.width() > 0.
		&& _impl->frozenMinimum.height() > 0.) {
		return _impl->frozenMinimum;
	}
	return implMinimumSize();
}

QSizeF Table::maximumSize() const {
	if (_impl
		&& _impl->frozenMaximum.width() > 0.
		&& _impl->frozenMaximum.height() > 0.) {
		return _impl->frozenMaximum;
	}
	return implMaximumSize();
}

QSizeF Table::implMinimumSize() const {
	return _impl ? _impl->minimumSize() : QSizeF();
}

QSizeF Table::implMaximumSize() const {
	return _impl ? _impl->maximumSize() : QSizeF();
}

// Tells where a press moves the table. When selected alone and unlocked, with the corner widget
// visible, only that corner does, leaving the cells free for selecting and editing. In other
// states the whole cell area does.
bool Table::hitMoveAreaTest(QPointF scenePoint) const {
	const auto corner = _tableWidget ? _tableWidget->topLeftWidget() : nullptr;
	if (!corner || !_proxy) {
		return false;
	}
	if (isSelected() && !isLocked() && !isMultiSelection() && corner->isVisible()) {
		// Goes from the scene to the proxy, whose coordinates are those of the embedded widget,
		// and from there to the corner widget.
		const auto inProxy = _proxy->mapFromScene(scenePoint).toPoint();
		const auto inCorner = corner->mapFrom(_tableWidget, inProxy);
		return corner->path().contains(QPointF(inCorner));
	}
	return sceneContentRect().contains(scenePoint);
}

// Measures the cells themselves rather than the element's rectangle. The result starts in viewport
// coordinates, is moved by the viewport's place in the widget, and is then mapped from the proxy
// to this element.
QRectF Table::contentRect() const {
	if (!_tableWidget || !_proxy) {
		return Base::contentRect();
	}
	const auto cells = _tableWidget->calcCellsRect();
	const auto moved = QRectF(cells.translated(_tableWidget->viewport()->pos()));
	return _proxy->mapRectToParent(moved);
}

QSizeF Table::paintRectOffsetSize() const {
	const auto bounds = boundingRect();
	const auto content = contentRect();
	return QSizeF(
		bounds.width() - content.width(),
		bounds.height() - content.height());
}

QRectF Table::bottomRightRect() const {
	return Base::bottomRightRect().translated(1., 1.);
}

int Table::updateCursor(QPointF point) {
	(void)point;
	return 0;
}

// The overlay's shape is joined to that of the embedded widget, so points covered by only one of
// them still hit the table.
QPainterPath Table::shape() const {
	auto result = QPainterPath();
	if (_proxy) {
		result = _proxy->mapToParent(_proxy->collideingShape());
	}
	if (_overlay) {
		result = result.united(_overlay->mapToParent(_overlay->shape()));
	}
	return result;
}

// Only the size of the given rectangle is used. The result starts at minus the margins, which puts
// the proxy at the element's origin in updateChildrenGeometry().
void Table::setContentRect(const QRectF &rect, bool notify) {
	const auto &m = st::defaultTableItem.margins;
	const auto vm = _tableWidget ? _tableWidget->cellsMargins() : QMargins();
	// Rounds the two edges and takes their distance. With x at 0.4 and a width of 10.2 the edges
	// become 0 and 11, giving 11, where rounding the width alone would give 10.
	const auto w = RoundHalfUp(rect.x() + rect.width()) - RoundHalfUp(rect.x());
	const auto h = RoundHalfUp(rect.y() + rect.height()) - RoundHalfUp(rect.y());
	setRect(
		QRectF(
			-m.left(),
			-m.top(),
			w + vm.left() + vm.right() + m.left() + m.right() + 2,
			h + vm.top() + vm.bottom() + m.top() + m.bottom() + 2),
		notify);
}

// Gives the proxy, the widget and the overlay the rectangle less its margins. It runs on each
// rectangle change from init() on. The widget takes whole pixels only, so its size is rounded
// while the other two keep fractions.
void Table::updateChildrenGeometry() {
	if (!_proxy || !_tableWidget || !_overlay) {
		return;
	}
	const auto &m = st::defaultTableItem.margins;
	const auto r = rect();
	const auto width = r.width() - m.left() - m.right();
	const auto height = r.height() - m.top() - m.bottom();
	_proxy->resize(width, height);
	_proxy->setPos(r.x() + m.left(), r.y() + m.top());
	_tableWidget->resize(RoundHalfUp(width), RoundHalfUp(height));
	_overlay->setBounds(QRectF(r.x() + m.left(), r.y() + m.top(), width, height));
}

// The reverse of updateChildrenGeometry(): the widget's new size plus margins becomes the
// element's rectangle. The change then comes back to the widget with the same size, and resizing
// to an equal size does nothing, so the exchange ends there.
void Table::setRectFromWidgetSize(QSize size) {
	const auto &m = st::defaultTableItem.margins;
	const auto r = rect();
	setRect(
		QRectF(
			r.x(),
			r.y(),
			m.left() + size.width() + m.right(),
			m.top() + size.height() + m.bottom()),
		true);
}

// The overlay was given both headers, so its shape is updated after their visibility has changed,
// here and in hideChrome(). The cell buttons stay as they are when showing, but are hidden
// together with the rest.
void Table::showChrome() {
	if (!_tableWidget) {
		return;
	}
	_tableWidget->horizontalHeader()->show();
	_tableWidget->verticalHeader()->show();
	_tableWidget->topLeftWidget()->show();
	_overlay->updateShape();
	update();
}

void Table::hideChrome() {
	if (!_tableWidget) {
		return;
	}
	_tableWidget->horizontalHeader()->hide();
	_tableWidget->verticalHeader()->hide();
	_tableWidget->topLeftWidget()->hide();
	_tableWidget->showToolView(false);
	_overlay->updateShape();
	update();
}

// Sets the starting look, then connects the element, the widget and the overlay to one another.
// The subscriptions last as long as the element. The headers and the corner show only for a table
// that is selected alone and unlocked, and each handler below tests this for itself.
void Table::init() {
	const auto widget = _tableWidget.get();
	if (isSelected() && !isLocked() && !isMultiSelection()) {
		showChrome();
	} else {
		hideChrome();
	}
	widget->showToolView(false);

	rectChanges() | rpl::start_with_next([this](const QRectF &) {
		updateChildrenGeometry();
	}, lifetime());

	selectedChanges() | rpl::start_with_next([=, this](bool selected) {
		widget->setSelected(selected);
		// The press that selects the table must not bring up the headers under the mouse.
		// mouseReleaseEvent() clears the flag and fires showChrome, which does the delayed work.
		if (_impl->selectedByPress) {
			return;
		}
		if (!selected) {
			setMultiSelection(false);
			widget->clearSelection();
			hideChrome();
		} else if (!isLocked() && !isMultiSelection()) {
			// Selected but locked, or one of several selected elements, counts as selected without
			// headers.
			showChrome();
		} else {
			hideChrome();
		}
	}, lifetime());

	_impl->showChrome.events() | rpl::start_with_next([=, this](rpl::empty_value) {
		widget->setSelected(true);
		if (isLocked() || isMultiSelection()) {
			hideChrome();
		} else {
			showChrome();
		}
	}, lifetime());

	lockedChanges() | rpl::start_with_next([=, this](bool locked) {
		widget->clearSelection();
		widget->setLocked(locked);
		if (!locked && !isMultiSelection() && isSelected()) {
			showChrome();
		} else {
			widget->clearSelection();
			hideChrome();
		}
	}, lifetime());

	highLightChanges() | rpl::start_with_next([=](bool highLight) {
		widget->setHighLight(highLight);
	}, lifetime());

	multiSelectionChanges() | rpl::start_with_next([=, this](bool multi) {
		if (multi) {
			widget->clearSelection();
			hideChrome();
		} else if (isSelected() && !isLocked()) {
			showChrome();
		} else {
			hideChrome();
		}
	}, lifetime());

	widget->sizeChanges() | rpl::start_with_next([this](QSize size) {
		setRectFromWidgetSize(size);
	}, lifetime());

	widget->itemDelegate()->beginEditEvent(
	) | rpl::start_with_next([=](std::tuple<int, int>) {
		widget->showToolView(false);
	}, lifetime());
	widget->itemDelegate()->endEditEvent(
	) | rpl::start_with_next([=](std::tuple<int, int>) {
		// The buttons that editing hid come back only if a merged cell is selected; after editing
		// a plain cell they stay hidden.
		if (widget->isSelectedMergedCell()) {
			widget->showToolView(true);
		}
	}, lifetime());

	widget->columnResizeBegin() | rpl::start_with_next([this](int column) {
		columnBorderDragBegin(column);
	}, lifetime());
	widget->columnResizeEnd() | rpl::start_with_next([this](int column) {
		columnBorderDragEnd(column);
	}, lifetime());
	widget->rowResizeBegin() | rpl::start_with_next([this](int row) {
		rowBorderDragBegin(row);
	}, lifetime());
	widget->rowResizeEnd() | rpl::start_with_next([this](int row) {
		rowBorderDragEnd(row);
	}, lifetime());

	widget->toolView()->mergeClicked() | rpl::start_with_next([this](rpl::empty_value) {
		mergeCell();
	}, lifetime());
	widget->toolView()->splitClicked() | rpl::start_with_next([this](rpl::empty_value) {
		splitCell();
	}, lifetime());
	widget->toolView()->deleteClicked() | rpl::start_with_next([this](rpl::empty_value) {
		// The button is still in its click when the element may go.
		QTimer::singleShot(0, this, [this] {
			deleteFromToolView();
		});
	}, lifetime());

	widget->cellContentChanges(
	) | rpl::start_with_next([this](const QMap<QTableWidgetItem*, QString> &map) {
		commitContents(map);
	}, lifetime());

	// Called after the subscriptions above, so that whatever the widget announces while starting
	// reaches them.
	widget->init();

	_overlay->resizeStarted() | rpl::start_with_next([=, this](rpl::empty_value) {
		widget->cacheCellSize();
		widget->showToolView(false);
		// Takes the limits from the private data, since maximumSize() and minimumSize() of the
		// table would return an already frozen value.
		_impl->frozenMaximum = _impl->maximumSize();
		_impl->frozenMinimum = _impl->minimumSize();
		_impl->closeEditor();
	}, lifetime());
	_overlay->resizeFinished() | rpl::start_with_next([=, this](rpl::empty_value) {
		widget->clearCellSizeCache();
		// Not positive, so the table's limits follow the sections again.
		_impl->frozenMaximum = QSizeF(-1., -1.);
		_impl->frozenMinimum = QSizeF(-1., -1.);
		widget->showToolView(true);
	}, lifetime());

	_overlay->hoveredColumnBoundary() | rpl::start_with_next([=](int column) {
		widget->setHoverInsertColumn(column);
	}, lifetime());
	_overlay->hoveredRowBoundary() | rpl::start_with_next([=](int row) {
		widget->setHoverInsertRow(row);
	}, lifetime());

	// A left press on the move area belongs to the element: the scene
	// hands it on when the proxy does not take it.
	_impl->proxyFilter = base::install_event_filter(
		_proxy.get(),
		[this](gsl::not_null<QEvent*> e) {
			if (e->type() != QEvent::GraphicsSceneMousePress) {
				return base::EventFilterResult::Continue;
			}
			const auto mouse = static_cast<QGraphicsSceneMouseEvent*>(e.get());
			if (mouse->button() == Qt::LeftButton
				&& hitMoveAreaTest(mouse->scenePos())) {
				// Ignoring leaves the event unaccepted, so the scene offers it to the next item
				// under the mouse; Cancel keeps the proxy from handling it first.
				mouse->ignore();
				return base::EventFilterResult::Cancel;
			}
			return base::EventFilterResult::Continue;
		}).get();

	// The cursor over the cell borders.
	_impl->viewportFilter = base::install_event_filter(
		widget->viewport(),
		[=, this](gsl::not_null<QEvent*> e) {
			// A locked table keeps its present cursor, as its borders cannot be dragged.
			if (isLocked()) {
				return base::EventFilterResult::Continue;
			}
			switch (e->type()) {
			case QEvent::HoverEnter:
			case QEvent::HoverLeave:
				_proxy->setCursor(Qt::ArrowCursor);
				break;
			case QEvent::HoverMove: {
				if (widget->isBorderDragging() || widget->isRubberBandSelecting()) {
					break;
				}
				const auto pos = static_cast<QHoverEvent*>(e.get())->pos();
				const auto index = widget->indexAt(pos);
				const auto rect = index.isValid() ? widget->visualRect(index) : QRect();
				// Looks at the left edge before the top one, so in a cell's corner the column
				// cursor wins. For a cell starting at 100, positions 100 to 103 show it.
				if (index.isValid() && std::abs(pos.x() - rect.left()) <= 3) {
					_proxy->setCursor(Qt::SizeHorCursor);
				} else if (index.isValid() && std::abs(pos.y() - rect.top()) <= 3) {
					_proxy->setCursor(Qt::SizeVerCursor);
				} else {
					_proxy->setCursor(Qt::ArrowCursor);
				}
			} break;
			default:
				break;
			}
			return base::EventFilterResult::Continue;
		}).get();
}

QVariant Table::itemChange(GraphicsItemChange change, const QVariant &value) {
	// Keeps the overlay above the embedded widget: a table at 5 puts them at 5.2 and 5.1. The
	// check is needed because a change may arrive before the parts exist.
	if (change == ItemZValueHasChanged && _proxy && _overlay) {
		_proxy->setZValue(zValue() + 0.1);
		_overlay->setZValue(zValue() + 0.2);
	}
	return Base::itemChange(change, value);
}

// Records what kind of press this is before passing it on: one that selects the table, one that
// may start a move, or both.
void Table::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	if (e->button() == Qt::LeftButton) {
		const auto interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
		_impl->clickTimer.callOnce(interval);
		_impl->clickPending = true;
		if (!isSelected()) {
			// Must be set before the base handler below, which does the selecting: the selection
			// handler in init() looks at this flag to put off showing the headers.
			_impl->selectedByPress = true;
		}
		if (hitMoveAreaTest(e->scenePos())) {
			_impl->dragMoving = true;
			_impl->closeEditor();
			_tableWidget->clearSelection();
			_tableWidget->showToolView(false);
			// Nothing but the cells is shown during a move. The release handler shows the overlay
			// and the headers again under the same conditions.
			if (isSelected() && !isLocked() && !isMultiSelection()) {
				_overlay->hide();
				_tableWidget->horizontalHeader()->hide();
				_tableWidget->verticalHeader()->hide();
			}
		}
	}
	QGraphicsObject::mousePressEvent(e);
}

void Table::mouseMoveEvent(QGraphicsSceneMouseEvent *e) {
	// If the selection holds a locked element nothing moves; the view is told of the attempt and
	// the event ends here.
	if (const auto view = graphicsView(); view && view->allSelectedContainLocked()) {
		view->notifyLockedDrag();
		e->accept();
		return;
	}
	// A press inside the cells of a table selected alone sets no move flag, so dragging there does
	// not carry the table along.
	if (isMultiSelection() || _impl->dragMoving) {
		QGraphicsObject::mouseMoveEvent(e);
	} else {
		e->ignore();
	}
}

void Table::mouseReleaseEvent(QGraphicsSceneMouseEvent *e) {
	if (e->button() == Qt::LeftButton) {
		// After a press that selected the table the full showChrome handler runs, as the selection
		// change was only half handled. After a plain move it is enough to show what the press
		// hid.
		if (_impl->selectedByPress) {
			_impl->selectedByPress = false;
			_impl->showChrome.fire({});
		} else if (_impl->dragMoving && !isLocked() && !isMultiSelection()) {
			_overlay->show();
			_tableWidget->horizontalHeader()->show();
			_tableWidget->verticalHeader()->show();
		}
		if (isLocked()
			&& !isMultiSelection()
			&& lockIconRect().contains(e->pos())) {
			notifyLockIconClicked();
		}
		// Cleared only after the test above has used it. The flag is also visible outside through
		// dragMovingFlag().
		_impl->dragMoving = false;
	}
	QGraphicsObject::mouseReleaseEvent(e);
}

// The menu needs a cell selection, as its actions work on cells. The event is accepted in any
// case, so no element beneath opens a menu in its place.
void Table::contextMenuEvent(QGraphicsSceneContextMenuEvent *e) {
	if (isSelected()
		&& !isLocked()
		&& !isMultiSelection()
		&& contentRect().contains(e->pos())
		&& _tableWidget
		&& !_tableWidget->selectedRanges().isEmpty()) {
		showMenu();
	}
	e->accept();
}

void Table::keyPressEvent(QKeyEvent *e) {
	const auto deleting = (e->key() == Qt::Key_Delete)
		|| (e->key() == Qt::Key_Backspace);
	const auto scene = editScene();
	if (deleting
		&& isSelected()
		&& !isLocked()
		&& !isMultiSelection()
		&& _tableWidget
		&& scene) {
		// All selected cells with text go into one command, so a single undo brings them all back.
		// Blank cells are left out, and if nothing remains no command is pushed and the undo
		// history gets no empty step.
		auto states = QList<Command::Table::CellState<QString>>();
		for (const auto item : _tableWidget->selectedItems()) {
			if (item->isSelected() && !item->text().isEmpty()) {
				states.push_back({ item, item->text(), QString() });
			}
		}
		if (!states.isEmpty()) {
			pushCommand(new Command::Table::Content(
				this,
				states,
				scene,
				_impl->undoCallback));
		}
	}
	QGraphicsObject::keyPressEvent(e);
}

void Table::keyReleaseEvent(QKeyEvent *e) {
	if (_tableWidget) {
		// Forwarded to the embedded widget, which would otherwise not see releases of keys that
		// the element itself received.
		QCoreApplication::sendEvent(_tableWidget, e);
	}
}

// Returns a new item that belongs to no table yet: the caller owns it until setItem() hands it to
// the widget. It copies the current defaults, so changing them later does not touch existing
// cells.
QTableWidgetItem *Table::createItem(const QString &text) const {
	const auto result = new QTableWidgetItem(text);
	result->setFont(_impl->defaultFont);
	result->setTextAlignment(int(_impl->defaultAlignment));
	result->setData(kLineSpacingRole, _impl->defaultLineSpacing);
	return result;
}

void Table::setDefaultFont(const QFont &font) {
	_impl->defaultFont = font;
}

QFont Table::defaultFont() const {
	return _impl->defaultFont;
}

void Table::setTextAlignment(Qt::Alignment alignment) {
	_impl->defaultAlignment = alignment;
}

Qt::Alignment Table::textAlignment() const {
	return _impl->defaultAlignment;
}

void Table::setRowSpacing(double spacing) {
	_impl->defaultLineSpacing = spacing;
}

double Table::rowSpacing() const {
	return _impl->defaultLineSpacing;
}

void Table::setItemLineSpacing(QTableWidgetItem *item, double spacing) {
	if (!item) {
		return;
	}
	// The spacing lives in the item's data under its own role, which has no visible effect until a
	// repaint; both the element and the viewport are asked for one.
	item->setData(kLineSpacingRole, spacing);
	update();
	if (_tableWidget) {
		_tableWidget->viewport()->update();
	}
}

double Table::itemLineSpacing(QTableWidgetItem *item) const {
	return cellLineSpacing(item);
}

bool Table::dragMovingFlag() const {
	return _impl->dragMoving;
}

void Table::setDeleteItem(std::function<void()> callback) {
	_impl->deleteItem = std::move(callback);
}

bool Table::isMergeStartCell(int row, int column) const {
	return TableHelper::isMergeStartCell(_tableWidget, row, column);
}

// The simple calls from here on use the widget without a null check. It exists from createParts()
// until the destructor, so they may not be called outside that time.
int Table::rowCount() const {
	return _tableWidget->rowCount();
}

int Table::columnCount() const {
	return _tableWidget->columnCount();
}

void Table::setRowCount(int count) {
	_tableWidget->setRowCount(count);
}

void Table::setColumnCount(int count) {
	_tableWidget->setColumnCount(count);
}

void Table::insertRow(int row) {
	_tableWidget->insertRow(row);
}

void Table::insertColumn(int column) {
	_tableWidget->insertColumn(column);
}

void Table::removeRow(int row) {
	_tableWidget->removeRow(row);
}

void Table::removeColumn(int column) {
	_tableWidget->removeColumn(column);
}

void Table::clear() {
	_tableWidget->clear();
}

void Table::clearContents() {
	_tableWidget->clearContents();
}

int Table::rowHeight(int row) const {
	return _tableWidget->rowHeight(row);
}

int Table::columnWidth(int column) const {
	return _tableWidget->columnWidth(column);
}

void Table::setRowHeight(int row, int height, bool notify) {
	_tableWidget->setRowHeight(row, height, notify);
}

void Table::setColumnWidth(int column, int width, bool notify) {
	_tableWidget->setColumnWidth(column, width, notify);
}

void Table::setSpan(int row, int column, int rowSpan, int columnSpan) {
	const auto widget = _tableWidget.get();
	// A span must lie wholly inside the table, and one that does not is ignored rather than cut:
	// row 2 with a span of 3 ends at 5 and is refused in a table of 4 rows.
	if (row < 0
		|| column < 0
		|| rowSpan < 1
		|| columnSpan < 1
		|| row + rowSpan > widget->rowCount()
		|| column + columnSpan > widget->columnCount()) {
		return;
	}
	// A single cell means splitting, and only the first cell of a merged area can be split this
	// way. On any other cell the call does nothing.
	if (rowSpan == 1 && columnSpan == 1) {
		if (isMergeStartCell(row, column)) {
			widget->setSpan(row, column, 1, 1);
		}
		return;
	}
	// Spans inside the new one give way; one that crosses its border
	// refuses it, as Qt keeps no overlapping spans.
	const auto target = QRect(column, row, columnSpan, rowSpan);
	// Tests the whole area before changing anything, so a refused call leaves the spans as they
	// were. With columns 1 and 2 merged, a new span over columns 2 and 3 is refused; one over 1 to
	// 3 goes on.
	for (auto r = row; r != row + rowSpan; ++r) {
		for (auto c = column; c != column + columnSpan; ++c) {
			const auto area = TableHelper::span(widget, r, c);
			if ((area.width() > 1 || area.height() > 1)
				&& !target.contains(area)) {
				return;
			}
		}
	}
	for (auto r = row; r != row + rowSpan; ++r) {
		for (auto c = column; c != column + columnSpan; ++c) {
			// The first cell is skipped, as the call after the loops replaces its span directly.
			if ((r != row || c != column) && isMergeStartCell(r, c)) {
				widget->setSpan(r, c, 1, 1);
			}
		}
	}
	widget->setSpan(row, column, rowSpan, columnSpan);
}

int Table::rowSpan(int row, int column) const {
	return _tableWidget->rowSpan(row, column);
}

int Table::columnSpan(int row, int column) const {
	return _tableWidget->columnSpan(row, column);
}

void Table::clearSpans() {
	_tableWidget->clearSpans();
}

QAbstractItemModel *Table::model() const {
	return _tableWidget->model();
}

QItemSelectionModel *Table::selectionModel() const {
	return _tableWidget->selectionModel();
}

void Table::selectRow(int row) {
	_tableWidget->selectRow(row);
}

void Table::selectColumn(int column) {
	_tableWidget->selectColumn(column);
}

void Table::clearSelection() {
	if (_tableWidget) {
		_tableWidget->clearSelection();
	}
}

QList<QTableWidgetItem*> Table::selectedItems() const {
	return _tableWidget->selectedItems();
}

void Table::setSelectedItems(const QList<QTableWidgetItem*> &items) {
	_tableWidget->clearSelection();
	for (const auto item : items) {
		// Items that were taken out of the table, or belong to another one, are passed over. The
		// pointers themselves must still be valid.
		if (item && item->tableWidget() == _tableWidget.get()) {
			item->setSelected(true);
		}
	}
}

QTableWidgetItem *Table::item(int row, int column) const {
	return _tableWidget->item(row, column);
}

// The widget takes ownership of the item and deletes one it replaces. takeItem() gives ownership
// back to its caller.
void Table::setItem(int row, int column, QTableWidgetItem *item) {
	_tableWidget->setItem(row, column, item);
}

QTableWidgetItem *Table::takeItem(int row, int column) {
	return _tableWidget->takeItem(row, column);
}

void Table::showToolView(bool show) {
	_tableWidget->showToolView(show);
}

bool Table::isEditing() const {
	return _tableWidget->isEditing();
}

bool Table::isSelectedRange() const {
	return !_tableWidget->selectedRanges().isEmpty();
}

void Table::closeCurrentEditor() {
	_impl->closeEditor();
}

void Table::notifyCellsSizeChanged() {
	_tableWidget->notifyCellsSizeChanged();
}

// Each side is judged by itself against the present cells: with a settled width of 100 and cells
// now 120 wide, the width is returned as 0 while the height may still hold. The stored value is
// not changed by this.
Table::AskedSize Table::askedSize() const {
	auto result = _impl->asked;
	const auto content = contentRect().size();
	// A side the grid no longer has the size of keeps nothing typed.
	if (std::abs(result.settled.width() - content.width()) > 1e-6) {
		result.size.setWidth(0.);
		result.settled.setWidth(0.);
	}
	if (std::abs(result.settled.height() - content.height()) > 1e-6) {
		result.size.setHeight(0.);
		result.settled.setHeight(0.);
	}
	return result;
}

// Remembers a typed size that the grid could only meet approximately. It starts from askedSize(),
// so a side not named in the flags keeps its value if that still holds.
void Table::takeAskedSize(QSizeF size, Qt::Orientations sides) {
	auto result = askedSize();
	const auto content = contentRect().size();
	// Kept where the grid settled within a unit of it; the whole units
	// themselves need no value beside them.
	const auto take = [](double typed, double settled) {
		// With the grid settled at 100, a typed 100.4 is kept, while 101.2 is too far off and 100
		// is equal; both of these store 0. Infinite and NaN values are refused by the first test.
		return std::isfinite(typed)
			&& typed > 0.
			&& std::abs(typed - settled) < 1.
			&& typed != settled;
	};
	if (sides & Qt::Horizontal) {
		const auto kept = take(size.width(), content.width());
		result.size.setWidth(kept ? size.width() : 0.);
		result.settled.setWidth(kept ? content.width() : 0.);
	}
	if (sides & Qt::Vertical) {
		const auto kept = take(size.height(), content.height());
		result.size.setHeight(kept ? size.height() : 0.);
		result.settled.setHeight(kept ? content.height() : 0.);
	}
	_impl->asked = result;
}

// The value as of the last commit or restore, without what takeAskedSize() has changed since.
Table::AskedSize Table::committedAskedSize() const {
	return _impl->committedAsked;
}

void Table::commitAskedSize() {
	// askedSize() drops outdated sides first, so only a size that fits the present grid is
	// committed.
	_impl->asked = _impl->committedAsked = askedSize();
}

void Table::restoreAskedSize(const AskedSize &asked) {
	// The step may give the grid back after this.
	_impl->asked = _impl->committedAsked = asked;
}

// A test of position only: a hidden button area gives the same answer.
// dispatchToolViewMouseEvent() checks for that before it asks.
bool Table::isInToolViewArea(const QPointF &scenePos) const {
	if (!_proxy || !_tableWidget) {
		return false;
	}
	const auto tool = _tableWidget->toolView();
	const auto inWidget = _proxy->mapFromScene(scenePos).toPoint();
	const auto inTool = tool->mapFrom(_tableWidget, inWidget);
	return QRect(0, 0, tool->width(), tool->height()).contains(inTool);
}

bool Table::dispatchToolViewMouseEvent(QGraphicsSceneMouseEvent *e, bool checkArea) {
	if (!e || !_tableWidget || !_proxy || _tableWidget->toolView()->isHidden()) {
		return false;
	}
	if (checkArea && !isInToolViewArea(e->scenePos())) {
		return false;
	}
	// The event is delivered as it stands, so its position must be in the proxy's coordinates for
	// the time of the call. The old one is put back for the caller, who goes on using the same
	// event.
	const auto was = e->pos();
	e->setPos(_proxy->mapFromScene(e->scenePos()));
	if (const auto scene = _proxy->scene()) {
		scene->sendEvent(_proxy.get(), e);
	}
	e->setPos(was);
	// Tells that the event was meant for this area, not that a button accepted it.
	// dispatchOverlayMouseEvent() answers in the same way.
	return true;
}

bool Table::dispatchOverlayMouseEvent(QGraphicsSceneMouseEvent *e, bool checkIcon) {
	if (!e || !_overlay || !_overlay->isVisible()) {
		return false;
	}
	const auto point = _overlay->mapFromScene(e->scenePos());
	if (checkIcon && !_overlay->isInsertIconArea(point)) {
		return false;
	}
	const auto was = e->pos();
	e->setPos(point);
	if (e->type() == QEvent::GraphicsSceneMousePress) {
		// A press can arrive without a hover before it, so the overlay first works out what lies
		// under the point.
		_overlay->checkHover(point);
	}
	if (const auto scene = _overlay->scene()) {
		scene->sendEvent(_overlay.get(), e);
	}
	e->setPos(was);
	return true;
}

TableWidget *Table::tableWidget() const {
	return _tableWidget.get();
}

TableProxyWidget *Table::proxyWidget() const {
	return _proxy.get();
}

OverlayItem *Table::overlayItem() const {
	return _overlay.get();
}

// True from a left press on an unselected table until its release. The null check allows the
// question before the private data exists and after it is gone.
bool Table::isSelectingPress() const {
	return _impl && _impl->selectedByPress;
}

// True from a left press until the system's double-click interval has passed or stopClickPending()
// ends it early. A further press starts the interval again.
bool Table::isClickPending() const {
	return _impl && _impl->clickPending;
}

void Table::stopClickPending() {
	_impl->clickTimer.cancel();
	_impl->clickPending = false;
}

void Table::menuAction(TableMenuAction action) {
	_impl->menuAction(action);
}

std::function<void(int, Command::Action)> Table::undoCallback() const {
	return _impl->undoCallback;
}

rpl::producer<int> Table::rowCountChanges() const {
	return _tableWidget->rowCountChanges();
}

rpl::producer<int> Table::columnCountChanges() const {
	return _tableWidget->columnCountChanges();
}

rpl::producer<> Table::dragCellBorderBeginEvent() const {
	return _tableWidget->dragCellBorderBegin();
}

rpl::producer<> Table::dragCellBorderMovingEvent() const {
	return _tableWidget->dragCellBorderMoving();
}

rpl::producer<> Table::dragCellBorderEndEvent() const {
	return _tableWidget->dragCellBorderEnd();
}

rpl::producer<std::tuple<int, int>> Table::beginEditEvent() const {
	return _tableWidget->itemDelegate()->beginEditEvent();
}

rpl::producer<std::tuple<int, int>> Table::endEditEvent() const {
	return _tableWidget->itemDelegate()->endEditEvent();
}

rpl::producer<QString> Table::editorTextChanges() const {
	return _tableWidget->itemDelegate()->editorTextChanges();
}

rpl::producer<QList<QTableWidgetItem*>> Table::selectedItemChanges() const {
	return _tableWidget->selectedItemChanges();
}

} // namespace Graphics::Item
