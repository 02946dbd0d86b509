/*
 * Draws and drives the controls that lie over a table: insert points, insert button, resize handle
 * and lock icon, and places the cell editor's proxy. Headers must be set before init, which
 * connects to them and to the delegate the table widget has at that moment. Data runs from header
 * sections to insert points to the cached shape, so the points are refreshed before the shape is
 * rebuilt. Hovering stores one index shared by both axes: 0 to the column count for column
 * boundaries, then the row boundaries. The press claims the mouse, and the release inserts at the
 * stored index or ends a resize or lock click.
 */
#include "Graphics/Item/table_overlay.h"

#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_delegate.h"
#include "Graphics/Item/table_parts.h"
#include "Graphics/Item/table_widget.h"
#include "Graphics/graphics_hooks.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneHoverEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QHeaderView>

#include <cmath>
#include <vector>

namespace Graphics::Item {
namespace {

// A table at the limit of 10 rows or columns has 11 boundaries, so the arrays have a fixed minimum
// of that many entries.
constexpr auto kMinimumInsertPoints = 11;
constexpr auto kHoverRefreshDelay = 50;

// Where the insert points of a header stand along it, one before each of
// its `count` sections and one after the last: the first just inside the
// start, the inner ones centred on the section borders (whole units when
// `whole`), the last flush with the end of the last section.
[[nodiscard]] std::vector<double> InsertPointOffsets(
		const QHeaderView *header,
		int count,
		double start,
		double extent,
		bool whole) {
	auto result = std::vector<double>();
	result.reserve(std::size_t(count) + 1);
	auto position = start;
	for (auto i = 0; i <= count; ++i) {
		// No section follows the last boundary, so nothing is added there. With start 10, extent 6
		// and sections of 40 and 60 the offsets are 11, then 50 - 3 = 47, then 110 - 6 = 104.
		const auto end = position + ((i < count) ? header->sectionSize(i) : 0);
		if (i == 0) {
			result.push_back(start + 1.);
		} else if (i < count) {
			const auto centred = position - extent * 0.5;
			result.push_back(whole ? std::trunc(centred) : centred);
		} else {
			result.push_back(end - extent);
		}
		position = end;
	}
	return result;
}

[[nodiscard]] QSizeF Scaled(int width, int height) {
	return QSizeF(style::ConvertScale(width), style::ConvertScale(height));
}

} // namespace

CellEditorProxy::CellEditorProxy(QGraphicsItem *parent, QWidget *editor)
: QGraphicsProxyWidget(parent)
, _editor(editor) {
	setWidget(editor);
}

CellEditorProxy::~CellEditorProxy() = default;

// Null once the editor widget has been deleted, since a QPointer holds it.
QWidget *CellEditorProxy::editor() const {
	return _editor.data();
}

// Sizes are scaled once here and stay constant. Both point arrays begin with 11 empty rects, so
// there are entries to index before the headers are measured.
OverlayItem::OverlayItem(Table *table)
: QGraphicsObject(table)
, _insertPointSize(Scaled(6, 6))
, _rowInsertIconSize(Scaled(22, 18))
, _columnInsertIconSize(Scaled(18, 22))
, _table(table)
, _insertPointImage(st::defaultTableItem.insertMarkImage.ensureImage())
, _rowInsertImage(st::defaultTableItem.insertHintImageWide.ensureImage())
, _columnInsertImage(st::defaultTableItem.insertHintImageTall.ensureImage())
, _columnInsertPoints(kMinimumInsertPoints)
, _rowInsertPoints(kMinimumInsertPoints) {
	setFlags(QGraphicsItem::ItemSendsGeometryChanges);
	setAcceptHoverEvents(true);
	setAcceptedMouseButtons(Qt::AllButtons);
}

OverlayItem::~OverlayItem() = default;

void OverlayItem::setHeaders(QHeaderView *horizontal, QHeaderView *vertical) {
	_horizontalHeader = horizontal;
	_verticalHeader = vertical;
}

// Meant to run once, after the headers are set: a second call would connect everything again. A
// null header is skipped, and its insert points stay empty rects.
void OverlayItem::init() {
	if (const auto header = _horizontalHeader.data()) {
		// Points first, then the shape, because the shape is made of the points.
		const auto update = [this] {
			updateHorIconRect();
			updateShape();
		};
		connect(header, &QHeaderView::sectionResized, this, update);
		connect(header, &QHeaderView::sectionCountChanged, this, update);
	}
	if (const auto header = _verticalHeader.data()) {
		const auto update = [this] {
			updateVerIconRect();
			updateShape();
		};
		connect(header, &QHeaderView::sectionResized, this, update);
		connect(header, &QHeaderView::sectionCountChanged, this, update);
	}
	// The generic parameter lets one handler serve streams of different value types; the shape is
	// rebuilt from the table's current state, not from the event.
	const auto reshape = [this](auto &&) {
		updateShape();
	};
	_table->rectChanges() | rpl::start_with_next(reshape, _lifetime);
	_table->selectedChanges() | rpl::start_with_next(reshape, _lifetime);
	_table->lockedChanges() | rpl::start_with_next(reshape, _lifetime);
	_table->multiSelectionChanges() | rpl::start_with_next(reshape, _lifetime);

	const auto widget = _table->tableWidget();
	const auto delegate = widget
		? dynamic_cast<ItemDelegate*>(widget->itemDelegate())
		: nullptr;
	if (delegate) {
		delegate->editorCreatedEvents(
		) | rpl::start_with_next([this](QWidget *editor) {
			// A child of the overlay, so it joins the same scene. It stays hidden until the first
			// geometry event gives it a place; otherwise it would flash at the overlay's origin.
			const auto proxy = new CellEditorProxy(this, editor);
			proxy->setAcceptedMouseButtons(Qt::AllButtons);
			proxy->setAcceptHoverEvents(true);
			proxy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
			proxy->setZValue(zValue() + 0.1);
			proxy->hide();
			_editorProxy = proxy;
		}, _lifetime);
		delegate->editorUpdateGeometry(
		) | rpl::start_with_next([this](QRect rect) {
			const auto widget = _table->tableWidget();
			const auto proxy = _table->proxyWidget();
			if (!_editorProxy || !widget || !proxy) {
				return;
			}
			// The rect is in viewport coordinates, while the proxy maps those of the whole widget.
			// With the viewport at (12, 14) a cell at (40, 20) becomes (52, 34) before it is
			// mapped to the overlay. The position alone is applied, not the size.
			const auto moved = QRectF(rect.translated(widget->viewport()->pos()));
			const auto mapped = proxy->mapRectToItem(this, moved);
			_editorProxy->setPos(mapped.topLeft());
			if (!_editorProxy->isVisible()) {
				_editorProxy->show();
			}
		}, _lifetime);
		delegate->editorDestroyedEvents(
		) | rpl::start_with_next([this](QWidget *editor) {
			(void)editor;
			// The member is emptied before the proxy is taken down, so a geometry event arriving
			// meanwhile finds no proxy.
			if (const auto proxy = std::exchange(_editorProxy, nullptr)) {
				// Out of the table at once: a table cut with its editor
				// open is added back to a scene with its children, which
				// must not hold one that is about to go.
				proxy->hide();
				// Without a parent the proxy is still a top-level item of the scene, so the
				// removal below is needed as well.
				proxy->setParentItem(nullptr);
				if (const auto scene = proxy->scene()) {
					scene->removeItem(proxy);
				}
				// Deferred to the event loop, because this runs inside the delegate's own
				// notification about the editor.
				proxy->deleteLater();
			}
		}, _lifetime);
	}
	updateHorIconRect();
	updateVerIconRect();
	updateShape();
}

void OverlayItem::setBounds(const QRectF &bounds) {
	if (_bounds != bounds) {
		// The scene has to hear of the change while boundingRect still returns the old value, or
		// its item index goes stale.
		prepareGeometryChange();
		_bounds = bounds;
	}
	// Done for equal bounds too: the headers can have moved inside an overlay of the same size.
	updateHorIconRect();
	updateVerIconRect();
	updateShape();
}

QRectF OverlayItem::boundingRect() const {
	return _bounds;
}

// The scene hit-tests with this path. Positions outside it go to the items beneath, which is how
// the cells get their mouse events through the overlay.
QPainterPath OverlayItem::shape() const {
	return _shapePath;
}

int OverlayItem::columnCount() const {
	const auto widget = _table->tableWidget();
	return widget ? widget->columnCount() : 0;
}

int OverlayItem::rowCount() const {
	const auto widget = _table->tableWidget();
	return widget ? widget->rowCount() : 0;
}

// Maps a header's rect from widget coordinates to the overlay's. A missing header or proxy gives
// an empty rect at the origin.
QRectF OverlayItem::headerGeometry(QHeaderView *header) const {
	const auto proxy = _table->proxyWidget();
	if (!header || !proxy) {
		return QRectF();
	}
	return proxy->mapRectToItem(this, QRectF(header->geometry()));
}

// Decides what paint shows. The selecting press counts here but not in updateShape or
// isInsertIconArea, which test just the other three conditions.
bool OverlayItem::editableChrome() const {
	return _table->isSelected()
		&& !_table->isLocked()
		&& !_table->isMultiSelection()
		&& !_table->isSelectingPress();
}

void OverlayItem::updateHorIconRect() {
	const auto header = _horizontalHeader.data();
	const auto count = columnCount();
	// Resets all entries, so points of removed columns do not linger. A table of 3 columns fills 4
	// entries and leaves 7 empty.
	_columnInsertPoints.assign(
		std::max<std::size_t>(kMinimumInsertPoints, std::size_t(count) + 1),
		QRectF());
	if (!header) {
		return;
	}
	const auto geometry = headerGeometry(header);
	const auto w = _insertPointSize.width();
	const auto h = _insertPointSize.height();
	const auto y0 = geometry.top();
	const auto y1 = geometry.top() + geometry.height() - 1.;
	// Centres the point in the bar: with top 0, height 12 and a point of 6, (11 - 0 - 6 + 1) * 0.5
	// gives 3.
	const auto y = (y1 - y0 - h + 1.) * 0.5 + y0;
	const auto xs = InsertPointOffsets(header, count, geometry.left(), w, false);
	for (auto i = 0; i != int(xs.size()); ++i) {
		_columnInsertPoints[i] = QRectF(xs[i], y, w, h);
	}
}

void OverlayItem::updateVerIconRect() {
	const auto header = _verticalHeader.data();
	const auto count = rowCount();
	_rowInsertPoints.assign(
		std::max<std::size_t>(kMinimumInsertPoints, std::size_t(count) + 1),
		QRectF());
	if (!header) {
		return;
	}
	const auto geometry = headerGeometry(header);
	const auto w = _insertPointSize.width();
	const auto h = _insertPointSize.height();
	const auto left = geometry.left();
	const auto right = geometry.left() + geometry.width() - 1.;
	// Cut to a whole unit, unlike the column points: a bar 13 wide at 0 with a point of 6 gives
	// 3.5, which becomes 3.
	const auto x = std::trunc((right - left - w + 1.) * 0.5 + left);
	const auto ys = InsertPointOffsets(header, count, geometry.top(), h, true);
	for (auto i = 0; i != int(ys.size()); ++i) {
		_rowInsertPoints[i] = QRectF(x, ys[i], w, h);
	}
}

void OverlayItem::updateShape() {
	auto path = QPainterPath();
	// Grown areas can overlap each other or the insert button. With the default odd-even rule an
	// overlap would become a hole that takes no mouse events.
	path.setFillRule(Qt::WindingFill);
	const auto selected = _table->isSelected() && !_table->isMultiSelection();
	if (selected && !_table->isLocked()) {
		// Makes the target larger than the drawn point: at 100% scale a point of 6 units takes the
		// pointer over 14. isInsertIconArea and checkHover use the same growth, and the three have
		// to agree.
		const auto grow = style::ConvertScale(4.);
		const auto margins = QMarginsF(grow, grow, grow, grow);
		// Runs to the count itself, for the boundary after the last section. The arrays must
		// already be sized for the current count.
		for (auto i = 0; i <= columnCount(); ++i) {
			path.addRect(_columnInsertPoints[i].marginsAdded(margins));
		}
		for (auto i = 0; i <= rowCount(); ++i) {
			path.addRect(_rowInsertPoints[i].marginsAdded(margins));
		}
		if (!_hoverIconRect.isEmpty()) {
			path.addRect(_hoverIconRect);
		}
	}
	if (selected) {
		// The lock icon takes the place of the resize handle, so a locked table offers no
		// resizing.
		if (_table->isLocked()) {
			path.addRect(_table->lockIconRect());
		} else {
			const auto radius = st::itemBorder.controlSize / 2;
			path.addRoundedRect(_table->bottomRightRect(), radius, radius);
		}
	}
	prepareGeometryChange();
	_shapePath = path;
	update();
}

bool OverlayItem::isInsertIconArea(const QPointF &pos) const {
	if (_table->isLocked()
		|| !_table->isSelected()
		|| _table->isMultiSelection()) {
		return false;
	}
	// The visible button is tested besides the points, since it reaches beyond the point that
	// brought it up.
	if (!_hoverIconRect.isEmpty()
		&& _hoverIndex != -1
		&& _hoverIconRect.contains(pos)) {
		return true;
	}
	const auto grow = style::ConvertScale(4.);
	const auto margins = QMarginsF(grow, grow, grow, grow);
	for (auto i = 0; i <= columnCount(); ++i) {
		if (_columnInsertPoints[i].marginsAdded(margins).contains(pos)) {
			return true;
		}
	}
	for (auto i = 0; i <= rowCount(); ++i) {
		if (_rowInsertPoints[i].marginsAdded(margins).contains(pos)) {
			return true;
		}
	}
	return false;
}

void OverlayItem::checkHover(const QPointF &pos) {
	const auto old = _hoverIndex;
	const auto columns = columnCount();
	const auto rows = rowCount();
	// While the pointer stays on the button the index is kept, even over a neighbouring point, so
	// the button does not jump away before a click.
	if (_hoverIconRect.isEmpty() || !_hoverIconRect.contains(pos)) {
		_hoverIndex = -1;
		_hoverIconRect = QRectF();
		const auto grow = style::ConvertScale(4.);
		const auto margins = QMarginsF(grow, grow, grow, grow);
		const auto hr = headerGeometry(_horizontalHeader.data());
		// Columns are searched first, so a column point wins where its grown area meets that of a
		// row near the corner.
		for (auto i = 0; i <= columns; ++i) {
			const auto &point = _columnInsertPoints[i];
			if (point.marginsAdded(margins).contains(pos)) {
				const auto size = _columnInsertIconSize;
				_hoverIndex = i;
				// Centred on the point, with its lower edge 4 units above the header's lower edge:
				// a header ending at 12 and a button 22 high give y = -14, so the button ends at
				// 8.
				_hoverIconRect = QRectF(
					point.center().x() - size.width() / 2.,
					std::trunc(hr.y() + hr.height()) - size.height() - 4.,
					size.width(),
					size.height());
				break;
			}
		}
		if (_hoverIndex == -1) {
			const auto vr = headerGeometry(_verticalHeader.data());
			for (auto j = 0; j <= rows; ++j) {
				const auto &point = _rowInsertPoints[j];
				if (point.marginsAdded(margins).contains(pos)) {
					const auto size = _rowInsertIconSize;
					// Row boundaries follow the column ones. With 3 columns, indices 0 to 3 are
					// columns, row boundary 0 is 4 and row boundary 2 is 6.
					_hoverIndex = columns + 1 + j;
					_hoverIconRect = QRectF(
						std::trunc(vr.x() + vr.width()) - size.width() - 4.,
						point.center().y() - size.height() / 2.,
						size.width(),
						size.height());
					break;
				}
			}
		}
	}
	// The streams fire on a change of index, not on each pointer move. The shape is rebuilt
	// because it includes the button.
	if (_hoverIndex != old) {
		updateShape();
		const auto isColumn = [&](int index) {
			return index >= 0 && index <= columns;
		};
		const auto isRow = [&](int index) {
			return index > columns;
		};
		// The axis being left gets -1 before the other gets its boundary, so listeners never see
		// both marked. With 3 columns, going from index 4 to 1 fires row -1, then column 1.
		if (isRow(old) && !isRow(_hoverIndex)) {
			_hoveredRowBoundary.fire(-1);
		} else if (isColumn(old) && isRow(_hoverIndex)) {
			_hoveredColumnBoundary.fire(-1);
		}
		if (isRow(_hoverIndex)) {
			_hoveredRowBoundary.fire(_hoverIndex - columns - 1);
		} else {
			// Also taken when nothing is hovered; the column stream then gets -1.
			_hoveredColumnBoundary.fire_copy(_hoverIndex);
		}
	}
	// Set before updateCursor, which reads it to choose the cursor.
	_lockIconHovered = _table->isLocked() && _table->lockIconRect().contains(pos);
	updateCursor(pos);
	update();
}

void OverlayItem::updateCursor(const QPointF &pos) {
	// Locked tables leave early, so the resize and insert cursors cannot show on them.
	if (_table->isLocked()) {
		setCursor(_lockIconHovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
		return;
	}
	if (!_table->isMultiSelection() && _table->bottomRightRect().contains(pos)) {
		setCursor(Qt::SizeFDiagCursor);
	} else if (!_hoverIconRect.isEmpty() && _hoverIconRect.contains(pos)) {
		setCursor(Qt::PointingHandCursor);
	} else {
		setCursor(Qt::ArrowCursor);
	}
}

void OverlayItem::hoverEnterEvent(QGraphicsSceneHoverEvent *e) {
	checkHover(e->pos());
}

void OverlayItem::hoverMoveEvent(QGraphicsSceneHoverEvent *e) {
	checkHover(e->pos());
}

void OverlayItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *e) {
	// Runs the same check as a move: a position outside the button and the points clears the index
	// and tells the listeners.
	checkHover(e->pos());
}

void OverlayItem::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	if (e->button() != Qt::LeftButton) {
		// The overlay is neither selectable nor movable, so the base handler ignores the press and
		// the scene offers it to the items beneath.
		QGraphicsObject::mousePressEvent(e);
		return;
	}
	const auto pos = e->pos();
	if (!_hoverIconRect.isEmpty() && _hoverIndex >= 0 && _hoverIconRect.contains(pos)) {
		// Accepting makes the overlay the mouse grabber, so the release, where the insertion
		// happens, comes back here.
		e->accept();
		return;
	}
	const auto chrome = _table->isSelected() && !_table->isMultiSelection();
	if (chrome && !_table->isLocked() && _table->bottomRightRect().contains(pos)) {
		// The press position and the starting corner are kept together; moves are measured from
		// this pair until the release.
		_resizing = true;
		_resizePressPos = pos;
		_resizeStartBottomRight = _table->rect().bottomRight();
		_resizeStarted.fire({});
		e->accept();
		return;
	}
	if (chrome && _table->isLocked() && _table->lockIconRect().contains(pos)) {
		_lockIconPressed = true;
		e->accept();
		return;
	}
	QGraphicsObject::mousePressEvent(e);
}

void OverlayItem::mouseMoveEvent(QGraphicsSceneMouseEvent *e) {
	if (_resizing) {
		// Measured from the start and not from the previous move, so rounding or limits do not add
		// up. Corner (200, 100), press (198, 99) and pointer (228, 119) give corner (230, 120).
		_table->setBottomRight(_resizeStartBottomRight + (e->pos() - _resizePressPos));
	}
	QGraphicsObject::mouseMoveEvent(e);
}

void OverlayItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *e) {
	if (e->button() != Qt::LeftButton) {
		QGraphicsObject::mouseReleaseEvent(e);
		return;
	}
	const auto pos = e->pos();
	// The state is cleared before the event fires, so a listener that asks isResizing gets false.
	if (_resizing) {
		_resizing = false;
		_resizePressPos = QPointF();
		_resizeStartBottomRight = QPointF();
		_resizeFinished.fire({});
	}
	if (_lockIconPressed) {
		_lockIconPressed = false;
		// The click counts when the release is still on the icon; dragging off it cancels.
		if (_table->lockIconRect().contains(pos)) {
			_table->notifyLockIconClicked();
		}
	}
	if (!_hoverIconRect.isEmpty() && _hoverIndex >= 0 && _hoverIconRect.contains(pos)) {
		const auto scene = this->scene();
		const auto view = (scene && !scene->views().isEmpty())
			? scene->views().front()
			: nullptr;
		// Remembered in view coordinates, since the insertion can change the table's geometry and
		// the scene's place in the view while the pointer stays where it is on screen.
		const auto viewPos = view ? view->mapFromScene(e->scenePos()) : QPoint();
		if (_hoverIndex > columnCount()) {
			insertOneRow();
		} else {
			insertOneColumn();
		}
		if (view) {
			const auto back = mapFromScene(view->mapToScene(viewPos));
			// The check waits 50 ms after the insertion. With the overlay as context object, the
			// timer's call is dropped if the overlay is destroyed meanwhile.
			QTimer::singleShot(kHoverRefreshDelay, this, [=, this] {
				// Emptied so that checkHover searches anew and does not keep the old button
				// because the pointer is still inside it.
				_hoverIconRect = QRectF();
				checkHover(back);
			});
		}
		return;
	}
	QGraphicsObject::mouseReleaseEvent(e);
}

// Inserts at the hovered boundary. With 3 columns, index 6 means row boundary 2, and the new row
// takes the height of row 1 above it. At boundary 0 it takes that of row 0. A full table shows a
// toast and stays unchanged.
void OverlayItem::insertOneRow() {
	const auto rows = rowCount();
	if (rows >= kTableMaxRows) {
		ShowToast(
			Lang::details::Current(lng_table_max_ten_row),
			Ui::Toast::Warning,
			3000);
		return;
	}
	const auto j = _hoverIndex - columnCount() - 1;
	// A column index or -1 yields a negative boundary and is dropped here.
	if (j < 0 || j > rows) {
		return;
	}
	const auto height = _table->rowHeight((j > 0) ? (j - 1) : 0);
	_table->insertRow(j, 1, height);
}

void OverlayItem::insertOneColumn() {
	const auto columns = columnCount();
	if (columns >= kTableMaxColumns) {
		ShowToast(
			Lang::details::Current(lng_table_max_ten_col),
			Ui::Toast::Warning,
			3000);
		return;
	}
	const auto i = _hoverIndex;
	// An index past the column count belongs to a row and is dropped, as is -1.
	if (i < 0 || i > columns) {
		return;
	}
	// The new column copies the width of the one to its left, or of column 0 at the left edge.
	const auto width = _table->columnWidth((i > 0) ? (i - 1) : 0);
	_table->insertColumn(i, 1, width);
}

int OverlayItem::hoverIndex() const {
	return _hoverIndex;
}

QRectF OverlayItem::hoverIconRect() const {
	return _hoverIconRect;
}

bool OverlayItem::isLockIconHovered() const {
	return _lockIconHovered;
}

bool OverlayItem::isResizing() const {
	return _resizing;
}

std::vector<QRectF> OverlayItem::columnInsertPoints() const {
	// Leaves out the empty padding entries: 3 columns give 4 of the 11.
	const auto count = std::size_t(columnCount()) + 1;
	return { _columnInsertPoints.begin(), _columnInsertPoints.begin() + count };
}

std::vector<QRectF> OverlayItem::rowInsertPoints() const {
	const auto count = std::size_t(rowCount()) + 1;
	return { _rowInsertPoints.begin(), _rowInsertPoints.begin() + count };
}

CellEditorProxy *OverlayItem::editorProxy() const {
	return _editorProxy;
}

rpl::producer<> OverlayItem::resizeStarted() const {
	return _resizeStarted.events();
}

rpl::producer<> OverlayItem::resizeFinished() const {
	return _resizeFinished.events();
}

rpl::producer<int> OverlayItem::hoveredColumnBoundary() const {
	return _hoveredColumnBoundary.events();
}

rpl::producer<int> OverlayItem::hoveredRowBoundary() const {
	return _hoveredRowBoundary.events();
}

void OverlayItem::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	(void)option;
	(void)widget;
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing);
	painter->setRenderHint(QPainter::SmoothPixmapTransform);
	if (editableChrome()) {
		for (auto i = 0; i <= columnCount(); ++i) {
			painter->drawImage(_columnInsertPoints[i], _insertPointImage);
		}
		for (auto i = 0; i <= rowCount(); ++i) {
			painter->drawImage(_rowInsertPoints[i], _insertPointImage);
		}
		// Drawn after the points, so the button covers them where they overlap.
		if (!_hoverIconRect.isEmpty() && _hoverIndex != -1) {
			painter->drawImage(
				_hoverIconRect,
				(_hoverIndex <= columnCount()) ? _columnInsertImage : _rowInsertImage);
		}
	}
	drawBorder(painter);
	drawControl(painter);
	drawLockIcon(painter);
	painter->restore();
}

void OverlayItem::drawBorder(QPainter *painter) {
	// The highlight frame is for tables that are not selected; selected ones show the controls
	// below.
	if (_table->isSelected() || !_table->isHighLight()) {
		return;
	}
	painter->save();
	painter->setBrush(Qt::NoBrush);
	painter->setPen(QPen(st::itemBorder.highlightColor->c, 1., Qt::DashLine));
	painter->drawRect(_table->contentRect());
	painter->restore();
}

void OverlayItem::drawControl(QPainter *painter) {
	if (_table->isMultiSelection()
		|| _table->isLocked()
		|| !_table->isSelected()
		|| !_table->hasBottomRight()
		|| _table->isSelectingPress()) {
		return;
	}
	const auto size = st::itemBorder.controlSize;
	const auto corner = _table->bottomRightRect().topLeft();
	painter->save();
	painter->setPen(Qt::NoPen);
	painter->setBrush(st::itemBorder.controlColor->c);
	// A radius of half the size makes the square a disc. Its corner is cut to whole units.
	painter->drawRoundedRect(
		QRectF(std::trunc(corner.x()), std::trunc(corner.y()), size, size),
		size / 2,
		size / 2);
	painter->restore();
}

// The counterpart of drawControl: the two test the lock in opposite ways, so at most one of them
// draws.
void OverlayItem::drawLockIcon(QPainter *painter) {
	if (!_table->isSelected()
		|| _table->isMultiSelection()
		|| !_table->isLocked()
		|| _table->isSelectingPress()) {
		return;
	}
	const auto &icon = st::defaultItemLockIcon;
	painter->drawImage(
		_table->lockIconRect(),
		(_lockIconHovered ? icon.imageOver : icon.image).ensureImage());
}

} // namespace Graphics::Item
