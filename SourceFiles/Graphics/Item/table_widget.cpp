// The table widget: construction, layout, resizing, selection queries,
// the tool view and the painting of the table's lines.
#include "Graphics/Item/table_widget.h"

#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_delegate.h"
#include "Graphics/Item/table_parts.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/style/style_palette.h"
#include "ui/widgets/icon_button.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>

#include <algorithm>
#include <cmath>

namespace Graphics::Item {
namespace {

// Pen width in pixels for the lines drawn with BorderPen(). The 1.5 insets in drawTableBorder()
// and drawDragRect() are half of it, so a new width needs new insets there too.
constexpr auto kBorderWidth = 3.;
const auto kDeleteRed = QColor(0xd4, 0x30, 0x30);
const auto kDragFill = QColor(0x0a, 0x97, 0x73, 0x0d);

// Item and selection backgrounds stay transparent here, so a selected cell gets no fill from the
// style sheet; paintEvent() marks it with an outline instead.
const auto kTableStyleSheet = QString::fromLatin1(
	"\nQTableWidget {\n"
	"    background: transparent;\n"
	"    selection-color: #000000;\n"
	"    selection-background-color: transparent;\n"
	"}\n"
	"\n"
	"QTableWidget::item {\n"
	"    background: transparent;\n"
	"}\n"
	"\n"
	"QTableCornerButton::section {\n"
	"    background: transparent;\n"
	"    border: none;\n"
	"}");

// The square cap lengthens each line by half the pen width at both ends. The four sides drawn
// separately in drawTableBorder() therefore meet at the corners without a notch.
[[nodiscard]] QPen BorderPen(const QColor &color) {
	auto result = QPen(color, kBorderWidth, Qt::SolidLine);
	result.setCapStyle(Qt::SquareCap);
	result.setJoinStyle(Qt::BevelJoin);
	return result;
}

} // namespace

// Creates the overlay children and the delegate first, since the body already uses all three.
// Signals between the parts are not connected here but in init(), which has to follow before
// header presses, tool view hovering or size changes have any effect.
TableWidget::TableWidget(QWidget *parent, Table *table)
: RpWidgetBase(parent)
, _table(table)
, _topLeftWidget(new TopLeftWidget(this))
, _toolView(new ToolView(this))
, _delegate(new ItemDelegate(this, table)) {
	_topLeftWidget->setMouseTracking(true);

	setMouseTracking(true);
	setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setSelectionBehavior(QAbstractItemView::SelectItems);
	setSelectionMode(QAbstractItemView::ContiguousSelection);
	setFocusPolicy(Qt::WheelFocus);
	setAttribute(Qt::WA_InputMethodEnabled);
	// No click or key opens an editor through Qt's own triggers, so editing begins only when code
	// asks for it.
	setEditTriggers(QAbstractItemView::NoEditTriggers);
	setFrameShape(QFrame::NoFrame);
	setShowGrid(false);
	setAutoScroll(false);
	setTabKeyNavigation(true);
	setItemDelegate(_delegate);

	const auto &st = st::defaultTableItem;
	_horizontalHeader = new HeaderView(Qt::Horizontal, this);
	_horizontalHeader->setFixedHeight(st.headerHeight);
	_horizontalHeader->setMinimumSectionSize(st.columnMinWidth);
	_horizontalHeader->setMaximumSectionSize(st.columnMaxWidth);
	setHorizontalHeader(_horizontalHeader);
	_verticalHeader = new HeaderView(Qt::Vertical, this);
	_verticalHeader->setFixedWidth(st.headerWidth);
	_verticalHeader->setMinimumSectionSize(st.rowMinHeight);
	_verticalHeader->setMaximumSectionSize(st.rowMaxHeight);
	setVerticalHeader(_verticalHeader);
	// Setting the headers made QTableView connect these signals to its own row and column
	// selection. Dropping them leaves the handlers that init() adds as the ones that select, so
	// this has to run after the headers are set and before init().
	for (const auto header : { _horizontalHeader, _verticalHeader }) {
		disconnect(header, SIGNAL(sectionPressed(int)), this, nullptr);
		disconnect(header, SIGNAL(sectionEntered(int)), this, nullptr);
	}

	setCornerButtonEnabled(false);
	viewport()->setAttribute(Qt::WA_InputMethodEnabled);
	viewport()->setAttribute(Qt::WA_Hover);

	Ui::SetStyleSheet(this, kTableStyleSheet);
	showToolView(false);
	_toolView->raise();
	// The margins are computed from both headers and the tool view height, so this can only run
	// once all of them exist.
	setViewportMargins(computeViewportMargins());
}

TableWidget::~TableWidget() = default;

// Wires the widget to its headers, tool view, model and selection. Call it once after
// construction: a second call would add every connection again and fire each change twice.
void TableWidget::init() {
	_cellsSizeChanges.events(
	) | rpl::start_with_next([=, this](QSize size) {
		const auto margins = viewportMargins();
		// The two extra pixels are the slack that resizeEvent() expects between viewport and
		// cells. With cells 300 wide and side margins of 36 and 20, the result is 358; a widget of
		// that width has a 302 pixel viewport, which resizeEvent() accepts in that direction
		// without resizing sections.
		_sizeChanges.fire(QSize(
			size.width() + margins.left() + margins.right() + 2,
			size.height() + margins.top() + margins.bottom() + 2));
	}, lifetime());

	_toolView->deleteHovered(
	) | rpl::start_with_next([=, this](bool hovered) {
		setDeleteHighlight(hovered);
	}, lifetime());

	for (const auto header : { _horizontalHeader, _verticalHeader }) {
		// The tool view is hidden while a header selection is being dragged out, and placed anew
		// for the final selection on release.
		header->beginSelectSection(
		) | rpl::start_with_next([=, this](rpl::empty_value) {
			showToolView(false);
		}, lifetime());
		header->endSelectSection(
		) | rpl::start_with_next([=, this](rpl::empty_value) {
			showToolView(true);
		}, lifetime());
		connect(header, &QHeaderView::sectionResized, this, [=, this] {
			// setRowHeight() and setColumnWidth() raise this flag when called with notify off. It
			// works because the header emits sectionResized inside the base class call, before the
			// flag is put back.
			if (!_suppressCellsSizeNotify) {
				_cellsSizeChanges.fire(calcCellsRect().size());
			}
		});
	}
	// Inserting or removing rows and columns reports the new size even while
	// _suppressCellsSizeNotify is set, as that flag is checked only for section resizes.
	const auto cellsChanged = [=, this] {
		_cellsSizeChanges.fire(calcCellsRect().size());
	};
	connect(model(), &QAbstractItemModel::rowsInserted, this, cellsChanged);
	connect(model(), &QAbstractItemModel::columnsInserted, this, cellsChanged);
	connect(model(), &QAbstractItemModel::rowsRemoved, this, cellsChanged);
	connect(model(), &QAbstractItemModel::columnsRemoved, this, cellsChanged);

	// A press sets the anchor and each section entered afterwards extends the range from it, for
	// rows here and for columns below.
	connect(_verticalHeader, &QHeaderView::sectionPressed, this, [=, this](int i) {
		_selectRow(i, true);
	});
	connect(_verticalHeader, &QHeaderView::sectionEntered, this, [=, this](int i) {
		_selectRow(i, false);
	});
	connect(_horizontalHeader, &QHeaderView::sectionPressed, this, [=, this](int i) {
		_selectColumn(i, true);
	});
	connect(_horizontalHeader, &QHeaderView::sectionEntered, this, [=, this](int i) {
		_selectColumn(i, false);
	});

	// Runs directly inside the selection change, so the keyboard position is already reset when
	// listeners get the new items.
	connect(this, &QTableWidget::itemSelectionChanged, this, [=, this] {
		_keyboardRow = -1;
		_keyboardColumn = -1;
		_selectedItemChanges.fire(selectedItems());
		// The input method preview survives only if the selected item is still the previewed cell.
		// A selected cell without an item gives an invalid index, which differs from any valid
		// preview index and so ends the preview.
		if (_imePreviewActive) {
			const auto item = getSelectedItem();
			const auto index = item ? indexFromItem(item) : QModelIndex();
			if (index != QModelIndex(_imePreviewIndex)) {
				clearImePreview();
			}
		}
		updateInputMethodStatus();
	}, Qt::DirectConnection);
}

void TableWidget::setSelected(bool selected) {
	if (_selected != selected) {
		_selected = selected;
		_selectedChanges.fire_copy(selected);
	}
}

bool TableWidget::isSelected() const {
	return _selected;
}

void TableWidget::setLocked(bool locked) {
	if (_locked != locked) {
		_locked = locked;
		_lockedChanges.fire_copy(locked);
		// paintEvent() leaves out every overlay line while locked, so the viewport must be
		// repainted when the state flips.
		viewport()->update();
	}
}

bool TableWidget::isLocked() const {
	return _locked;
}

void TableWidget::setHighLight(bool highLight) {
	if (_highLight != highLight) {
		_highLight = highLight;
		_highLightChanges.fire_copy(highLight);
	}
}

bool TableWidget::isHighLight() const {
	return _highLight;
}

// The value names a gap between columns, not a column: 0 is before the first, columnCount() is
// after the last, and a negative value means none.
void TableWidget::setHoverInsertColumn(int column) {
	if (_hoverInsertColumn != column) {
		_hoverInsertColumn = column;
		viewport()->update();
	}
}

void TableWidget::setHoverInsertRow(int row) {
	if (_hoverInsertRow != row) {
		_hoverInsertRow = row;
		viewport()->update();
	}
}

int TableWidget::hoverInsertColumn() const {
	return _hoverInsertColumn;
}

int TableWidget::hoverInsertRow() const {
	return _hoverInsertRow;
}

int TableWidget::hoverBorderColumn() const {
	return _hoverColumnBorder;
}

int TableWidget::hoverBorderRow() const {
	return _hoverRowBorder;
}

bool TableWidget::isBorderDragging() const {
	return _borderDragging;
}

bool TableWidget::isRubberBandSelecting() const {
	return _rubberBandSelecting;
}

QRect TableWidget::rubberBandRect() const {
	return _rubberBandRect;
}

bool TableWidget::isEditing() const {
	return state() == QAbstractItemView::EditingState;
}

bool TableWidget::isDeleteHighlight() const {
	return _deleteHighlight;
}

// Hides the base class method of the same name and returns at most one range. The selection
// helpers below rely on this and read only the first range.
QList<QTableWidgetSelectionRange> TableWidget::selectedRanges() const {
	return mergeRanges(QTableWidget::selectedRanges());
}

// Returns the bounding box of the ranges, which can include cells that are not selected. Rows 0 to
// 1 of column 0 together with rows 1 to 2 of column 2 become rows 0 to 2 of columns 0 to 2.
QList<QTableWidgetSelectionRange> TableWidget::mergeRanges(
		const QList<QTableWidgetSelectionRange> &ranges) {
	if (ranges.isEmpty()) {
		return {};
	}
	auto top = ranges.front().topRow();
	auto left = ranges.front().leftColumn();
	auto bottom = ranges.front().bottomRow();
	auto right = ranges.front().rightColumn();
	for (const auto &range : ranges) {
		top = std::min(top, range.topRow());
		left = std::min(left, range.leftColumn());
		bottom = std::max(bottom, range.bottomRow());
		right = std::max(right, range.rightColumn());
	}
	return { QTableWidgetSelectionRange(top, left, bottom, right) };
}

bool TableWidget::isSelectedMergedCell() const {
	return isSelectedMergedCell(selectedRanges());
}

// True for a single plain cell. A 1 by 1 range that starts a merged area fails the span tests and
// is not counted.
bool TableWidget::isSelectedOneCell(
		const QList<QTableWidgetSelectionRange> &ranges) const {
	if (ranges.isEmpty()) {
		return false;
	}
	const auto &range = ranges.front();
	return range.rowCount() == 1
		&& range.columnCount() == 1
		&& rowSpan(range.topRow(), range.leftColumn()) == 1
		&& columnSpan(range.topRow(), range.leftColumn()) == 1;
}

// True only if the selection covers one merged area exactly. The span rectangle holds columns
// horizontally and rows vertically: an area starting at row 1, column 2 with two rows and three
// columns has top 1, left 2, width 3 and height 2, and matches only rows 1 to 2 with columns 2 to
// 4.
bool TableWidget::isSelectedMergedCell(
		const QList<QTableWidgetSelectionRange> &ranges) const {
	if (ranges.isEmpty()) {
		return false;
	}
	const auto &range = ranges.front();
	const auto area = TableHelper::span(this, range.topRow(), range.leftColumn());
	return (area.width() > 1 || area.height() > 1)
		&& area.top() == range.topRow()
		&& area.left() == range.leftColumn()
		&& area.height() == range.rowCount()
		&& area.width() == range.columnCount();
}

// Accepts either one plain cell or one exactly covered merged area. With several ranges, or no
// item in the top left cell, it falls back to counting the selected items.
bool TableWidget::isSelectedOneAndMergedCell(
		const QList<QTableWidgetSelectionRange> &ranges) const {
	if (ranges.isEmpty()) {
		return false;
	}
	const auto &range = ranges.front();
	if (ranges.size() == 1 && item(range.topRow(), range.leftColumn())) {
		const auto area = TableHelper::span(
			this,
			range.topRow(),
			range.leftColumn());
		if (area.width() > 1 || area.height() > 1) {
			return area.top() == range.topRow()
				&& area.left() == range.leftColumn()
				&& area.height() == range.rowCount()
				&& area.width() == range.columnCount();
		}
		return range.rowCount() == 1 && range.columnCount() == 1;
	}
	return selectedItems().size() == 1;
}

// The result is in viewport coordinates; showToolView() adds the viewport offset itself. Uniting
// the two corner cells is enough because the range is a rectangle. No selection gives an invalid
// rectangle.
QRect TableWidget::selectedRect(
		const QList<QTableWidgetSelectionRange> &ranges) const {
	if (ranges.isEmpty()) {
		return QRect(0, 0, -1, -1);
	}
	const auto &range = ranges.front();
	const auto first = model()->index(range.topRow(), range.leftColumn());
	const auto last = model()->index(range.bottomRow(), range.rightColumn());
	return visualRect(first) | visualRect(last);
}

// Can return null: with nothing selected, or when the selected cells hold no items. Callers have
// to check.
QTableWidgetItem *TableWidget::getSelectedItem() const {
	const auto items = selectedItems();
	if (!items.isEmpty()) {
		return items.front();
	}
	const auto ranges = selectedRanges();
	return ranges.isEmpty()
		? nullptr
		: item(ranges.front().topRow(), ranges.front().leftColumn());
}

// Selects the full rows between the anchor and the given row, in either direction: with the anchor
// at 3, entering row 1 selects rows 1 to 3. The range is turned into a viewport rectangle because
// setSelection() takes one. A table without columns is refused, as the last column index would be
// -1.
void TableWidget::_selectRow(int row, bool anchor) {
	if (row < 0 || row >= model()->rowCount() || !columnCount()) {
		return;
	}
	if (anchor) {
		_anchorRow = row;
	}
	const auto top = std::min(row, _anchorRow);
	const auto bottom = std::max(row, _anchorRow);
	const auto area = visualRect(model()->index(top, 0))
		| visualRect(model()->index(bottom, columnCount() - 1));
	setSelection(area, QItemSelectionModel::ClearAndSelect);
}

// Column counterpart of _selectRow() with its own anchor, so row and column drags do not disturb
// each other's starting point.
void TableWidget::_selectColumn(int column, bool anchor) {
	if (column < 0 || column >= model()->columnCount() || !rowCount()) {
		return;
	}
	if (anchor) {
		_anchorColumn = column;
	}
	const auto left = std::min(column, _anchorColumn);
	const auto right = std::max(column, _anchorColumn);
	const auto area = visualRect(model()->index(0, left))
		| visualRect(model()->index(rowCount() - 1, right));
	setSelection(area, QItemSelectionModel::ClearAndSelect);
}

// Area of all cells in viewport coordinates, from the first cell to the last. A table without rows
// or columns gives a size of -1 by -1, and that size is also what the cell size stream then
// reports.
QRect TableWidget::calcCellsRect() const {
	if (!rowCount() || !columnCount()) {
		return QRect(0, 0, -1, -1);
	}
	return visualRect(model()->index(0, 0))
		| visualRect(model()->index(rowCount() - 1, columnCount() - 1));
}

// True as soon as one row is selected across all its columns; it does not tell which row or how
// many.
bool TableWidget::isWholeRowSelected() const {
	const auto selection = selectionModel();
	for (auto row = 0; row != rowCount(); ++row) {
		if (selection->isRowSelected(row, QModelIndex())) {
			return true;
		}
	}
	return false;
}

bool TableWidget::isWholeColumnSelected() const {
	const auto selection = selectionModel();
	for (auto column = 0; column != columnCount(); ++column) {
		if (selection->isColumnSelected(column, QModelIndex())) {
			return true;
		}
	}
	return false;
}

// Rebuilds the tool view for the current selection: picks the buttons, lets it shrink or grow to
// them, then places it. It has to be called again after the selection or layout changes, as the
// position is not tracked.
void TableWidget::showToolView(bool show) {
	if (!show) {
		_toolView->hide();
		return;
	}
	const auto ranges = selectedRanges();
	if (ranges.isEmpty()) {
		_toolView->hide();
		return;
	}
	const auto wholeRow = isWholeRowSelected();
	const auto wholeColumn = isWholeColumnSelected();
	const auto oneCell = isSelectedOneCell(ranges);
	const auto oneMerged = isSelectedMergedCell(ranges);
	if (wholeRow || wholeColumn) {
		// Both flags are true when the whole table is selected. This includes a table with a
		// single row, where selecting that row also fills each column, so the text then offers to
		// delete the table.
		_toolView->setDeleteButtonToolTip(Lang::details::Current(
			(wholeRow && wholeColumn)
				? lng_button_delete_table
				: wholeRow
				? lng_button_delete_row
				: lng_button_delete_col));
	} else if (oneCell) {
		_toolView->hide();
		return;
	}
	_toolView->showDeleteButton(wholeRow || wholeColumn);
	_toolView->showSplitButton(oneMerged);
	_toolView->showMergeButton(!oneMerged && !oneCell);
	// The width used for centring below depends on which buttons are shown, so the size must be
	// adjusted before it is read.
	_toolView->adjustSize();

	const auto rect = selectedRect(ranges);
	const auto shift = viewport()->x();
	const auto centre = ((rect.left() + shift) + (rect.right() + shift)) / 2;
	const auto width = _toolView->width();
	// Centres the tool view over the selection but keeps it inside the widget. With a selection
	// from 100 to 299, a viewport at 40 and a tool view 120 wide, the centre is 239 and x is 179;
	// a widget 250 wide limits x to 130. The inner maximum keeps the upper bound from dropping
	// below 0, which std::clamp does not allow.
	const auto x = std::clamp(
		centre - width / 2,
		0,
		std::max(this->width() - width, 0));
	// The top edge is free for it because computeViewportMargins() reserves the height of the tool
	// view above the column header.
	_toolView->move(x, 0);
	_toolView->show();
	_toolView->raise();
}

ToolView *TableWidget::toolView() const {
	return _toolView.get();
}

TopLeftWidget *TableWidget::topLeftWidget() const {
	return _topLeftWidget.get();
}

ItemDelegate *TableWidget::itemDelegate() const {
	return _delegate.get();
}

HeaderView *TableWidget::horizontalHeaderView() const {
	return _horizontalHeader;
}

HeaderView *TableWidget::verticalHeaderView() const {
	return _verticalHeader;
}

void TableWidget::resetDeleteBtnState() {
	_toolView->resetDeleteHover();
}

// Switches headers, delegate and own overlay together so that all parts of the selection change
// colour at once. The headers paint on viewports of their own, so each needs a separate repaint.
void TableWidget::setDeleteHighlight(bool highlight) {
	_deleteHighlight = highlight;
	_horizontalHeader->headerStyle()->setDeleteHighlight(highlight);
	_verticalHeader->headerStyle()->setDeleteHighlight(highlight);
	_delegate->setDeleteHighlight(highlight);
	_horizontalHeader->viewport()->update();
	_verticalHeader->viewport()->update();
	viewport()->update();
	update();
}

// Stores the present sizes as the starting point from which resizeEvent() scales. It stays in use
// until clearCellSizeCache() is called, or is ignored once the row or column count no longer
// matches.
void TableWidget::cacheCellSize() {
	_cachedRowHeights.clear();
	_cachedColumnWidths.clear();
	for (auto row = 0; row != rowCount(); ++row) {
		_cachedRowHeights.push_back(rowHeight(row));
	}
	for (auto column = 0; column != columnCount(); ++column) {
		_cachedColumnWidths.push_back(columnWidth(column));
	}
	_cachedCellsSize = calcCellsRect().size();
}

void TableWidget::clearCellSizeCache() {
	_cachedRowHeights.clear();
	_cachedColumnWidths.clear();
	_cachedCellsSize = QSize(-1, -1);
}

// With notify off, the cell size stream stays quiet, so a batch of changes can end with a single
// notifyCellsSizeChanged(). The former flag value is restored rather than cleared, which keeps an
// outer suppression intact.
void TableWidget::setRowHeight(int row, int height, bool notify) {
	if (notify) {
		QTableWidget::setRowHeight(row, height);
		return;
	}
	const auto was = std::exchange(_suppressCellsSizeNotify, true);
	QTableWidget::setRowHeight(row, height);
	_suppressCellsSizeNotify = was;
}

void TableWidget::setColumnWidth(int column, int width, bool notify) {
	if (notify) {
		QTableWidget::setColumnWidth(column, width);
		return;
	}
	const auto was = std::exchange(_suppressCellsSizeNotify, true);
	QTableWidget::setColumnWidth(column, width);
	_suppressCellsSizeNotify = was;
}

// The model connections made in init() report only the cell size, so code that changes the number
// of rows has to call this itself.
void TableWidget::notifyRowCountChanged() const {
	_rowCountChanges.fire_copy(rowCount());
}

void TableWidget::notifyColumnCountChanged() const {
	_columnCountChanges.fire_copy(columnCount());
}

void TableWidget::notifyCellsSizeChanged() {
	_cellsSizeChanges.fire(calcCellsRect().size());
}

// This and the producers below deliver only what is fired after subscribing. The current state has
// to be read separately, here with isSelected().
rpl::producer<bool> TableWidget::selectedChanges() const {
	return _selectedChanges.events();
}

rpl::producer<bool> TableWidget::lockedChanges() const {
	return _lockedChanges.events();
}

rpl::producer<bool> TableWidget::highLightChanges() const {
	return _highLightChanges.events();
}

rpl::producer<QSize> TableWidget::cellsSizeChanges() const {
	return _cellsSizeChanges.events();
}

// Size of the whole widget with margins and slack, derived in init() from each cell size event,
// whereas cellsSizeChanges() carries the bare cell area.
rpl::producer<QSize> TableWidget::sizeChanges() const {
	return _sizeChanges.events();
}

rpl::producer<QList<QTableWidgetItem*>> TableWidget::selectedItemChanges() const {
	return _selectedItemChanges.events();
}

rpl::producer<int> TableWidget::rowCountChanges() const {
	return _rowCountChanges.events();
}

rpl::producer<int> TableWidget::columnCountChanges() const {
	return _columnCountChanges.events();
}

rpl::producer<int> TableWidget::columnResizeBegin() const {
	return _columnResizeBegin.events();
}

rpl::producer<int> TableWidget::columnResizeEnd() const {
	return _columnResizeEnd.events();
}

rpl::producer<int> TableWidget::rowResizeBegin() const {
	return _rowResizeBegin.events();
}

rpl::producer<int> TableWidget::rowResizeEnd() const {
	return _rowResizeEnd.events();
}

rpl::producer<> TableWidget::dragCellBorderBegin() const {
	return _dragCellBorderBegin.events();
}

rpl::producer<> TableWidget::dragCellBorderMoving() const {
	return _dragCellBorderMoving.events();
}

rpl::producer<> TableWidget::dragCellBorderEnd() const {
	return _dragCellBorderEnd.events();
}

rpl::producer<QMap<QTableWidgetItem*, QString>> TableWidget::cellContentChanges() const {
	return _cellContentChanges.events();
}

// Scales sizes to a new total in proportion while keeping each between min and max. Sizes {100,
// 100, 200} with total 200 and min 60 have shares of 50, 50 and 100. The first is fixed at 60,
// leaving 140 for 300; the second would get 46.7 and is fixed at 60 too; the third takes the
// remaining 80.
QVector<int> TableWidget::distribute(
		const QVector<int> &sizes,
		int total,
		int min,
		int max) {
	const auto n = sizes.size();
	if (!n) {
		return {};
	}
	auto target = double(total);
	// A total outside what n sections can hold is pulled to the nearest reachable one. The minimum
	// is applied last, so it wins if the limits contradict each other.
	target = std::min(target, double(n) * max);
	target = std::max(target, double(n) * min);
	const auto all = qRound(target);
	auto remaining = target;
	auto sum = 0.;
	for (const auto size : sizes) {
		sum += size;
	}
	auto fixed = QVector<bool>(n, false);
	auto targets = QVector<double>(n, 0.);
	// Each fixed entry changes the share of the others, so passes repeat until one fixes nothing.
	// If all entries end up fixed, the sum of whole numbers reaches exactly 0 and the loop stops.
	// Sizes that are all 0 skip it, which also avoids dividing by 0.
	while (sum > 0.) {
		auto fixedAny = false;
		for (auto i = 0; i != n; ++i) {
			if (fixed[i]) {
				continue;
			}
			const auto share = sizes[i] * remaining / sum;
			auto value = 0.;
			if (min > share) {
				value = min;
			} else if (share > max) {
				value = max;
			} else {
				continue;
			}
			fixed[i] = true;
			targets[i] = value;
			remaining -= value;
			sum -= sizes[i];
			fixedAny = true;
		}
		if (!fixedAny) {
			for (auto i = 0; i != n; ++i) {
				if (!fixed[i]) {
					targets[i] = sizes[i] * remaining / sum;
				}
			}
			break;
		}
	}
	auto result = QVector<int>(n, 0);
	auto given = 0;
	for (auto i = 0; i != n; ++i) {
		// std::clamp needs ordered bounds, so contradictory limits are handled apart by taking the
		// minimum.
		result[i] = (min > max)
			? min
			: std::clamp(qRound(targets[i]), min, max);
		given += result[i];
	}
	// Rounding can miss the total by a few pixels, which are handed out one by one from the front.
	// Three equal sizes with total 100 round to 33 each, and the missing pixel makes them 34, 33
	// and 33.
	auto diff = all - given;
	while (diff != 0) {
		auto changed = false;
		for (auto i = 0; i != n && diff != 0; ++i) {
			if (diff > 0 && result[i] < max) {
				++result[i];
				--diff;
				changed = true;
			} else if (diff < 0 && result[i] > min) {
				--result[i];
				++diff;
				changed = true;
			}
		}
		// With every entry at its limit no further pixel can be placed, and without this exit the
		// loop would never end.
		if (!changed) {
			break;
		}
	}
	return result;
}

QMargins TableWidget::cellsMargins() const {
	return viewportMargins();
}

// Reserves room around the cells: the tool view, column header and a gap above, the row header
// plus an outer strip at its side, and the strip alone on the two remaining sides. Right to left
// layouts swap the sides. Clamping the size hints makes the fixed header sizes set in the
// constructor win.
QMargins TableWidget::computeViewportMargins() const {
	const auto vw = std::clamp(
		_verticalHeader->sizeHint().width(),
		_verticalHeader->minimumWidth(),
		_verticalHeader->maximumWidth());
	const auto hh = std::clamp(
		_horizontalHeader->sizeHint().height(),
		_horizontalHeader->minimumHeight(),
		_horizontalHeader->maximumHeight());
	const auto outer = style::ConvertScale(20);
	const auto gap = style::ConvertScale(6);
	const auto left = outer + vw;
	const auto top = _toolView->height() + hh + gap;
	return (layoutDirection() == Qt::RightToLeft)
		? QMargins(outer, top, left, outer)
		: QMargins(left, top, outer, outer);
}

// Replaces the QTableView layout, which would set margins for the headers alone and lose the room
// for the tool view. That is why the call at the end goes straight to QAbstractItemView.
void TableWidget::updateGeometries() {
	// Changing the viewport margins can resize the viewport and lead back here, so nested calls
	// return at once.
	if (_updatingGeometries) {
		return;
	}
	_updatingGeometries = true;
	const auto vw = std::clamp(
		_verticalHeader->sizeHint().width(),
		_verticalHeader->minimumWidth(),
		_verticalHeader->maximumWidth());
	const auto hh = std::clamp(
		_horizontalHeader->sizeHint().height(),
		_horizontalHeader->minimumHeight(),
		_horizontalHeader->maximumHeight());
	setViewportMargins(computeViewportMargins());
	const auto v = viewport()->geometry();
	const auto rtl = (layoutDirection() == Qt::RightToLeft);
	// QRect::right() is the last pixel inside, hence the 1: a viewport at 20 with width 300 ends
	// at 319 and the header starts at 320. In left to right layouts a viewport at 36 puts a 16
	// pixel header at 20.
	const auto headerX = rtl ? (v.right() + 1) : (v.left() - vw);
	_verticalHeader->setGeometry(headerX, v.top(), vw, v.height());
	_horizontalHeader->setGeometry(v.left(), v.top() - hh, v.width(), hh);
	const auto corner = QRect(headerX, v.top() - hh, vw, hh);
	// Looks for the table's own corner button. The search stays among direct children so that a
	// button nested inside another child widget is not picked up.
	if (const auto button = findChild<QAbstractButton*>(
			QString(),
			Qt::FindDirectChildrenOnly)) {
		if (_verticalHeader->isHidden() || _horizontalHeader->isHidden()) {
			button->hide();
		} else {
			button->setGeometry(corner);
		}
	}
	_topLeftWidget->setGeometry(corner);
	_updatingGeometries = false;
	QAbstractItemView::updateGeometries();
}

// Fits rows and columns to the new viewport, keeping their proportions as far as the section
// limits allow.
void TableWidget::resizeEvent(QResizeEvent *e) {
	QTableWidget::resizeEvent(e);
	const auto v = viewport()->size();
	const auto c = calcCellsRect().size();
	// Stops the cycle in which new cell sizes are reported, the widget is resized to match and
	// this event comes again.
	if (v.width() == c.width() + 2 && v.height() == c.height() + 2) {
		return;
	}
	auto heights = QVector<int>();
	auto widths = QVector<int>();
	// Scaling from the cached sizes lets a shrink be undone. Widths 200 and 100 with a minimum of
	// 60 become 60 and 60 at a total of 120; growing back to 300 gives 200 and 100 from the cache,
	// but would give 150 and 150 from the live widths. The counts must match, as the cache is
	// indexed by row and column.
	const auto cached = (_cachedRowHeights.size() == rowCount())
		&& (_cachedColumnWidths.size() == columnCount())
		&& _cachedCellsSize.width() > 0
		&& _cachedCellsSize.height() > 0;
	if (cached) {
		heights = _cachedRowHeights;
		widths = _cachedColumnWidths;
	} else {
		for (auto row = 0; row != rowCount(); ++row) {
			heights.push_back(rowHeight(row));
		}
		for (auto column = 0; column != columnCount(); ++column) {
			widths.push_back(columnWidth(column));
		}
	}
	const auto newHeights = distribute(
		heights,
		v.height() - 2,
		_verticalHeader->minimumSectionSize(),
		_verticalHeader->maximumSectionSize());
	for (auto row = 0; row != newHeights.size(); ++row) {
		// Notification stays on because the limits may keep the cells from filling the viewport,
		// and listeners then learn the real size.
		setRowHeight(row, newHeights[row], true);
	}
	const auto newWidths = distribute(
		widths,
		v.width() - 2,
		_horizontalHeader->minimumSectionSize(),
		_horizontalHeader->maximumSectionSize());
	for (auto column = 0; column != newWidths.size(); ++column) {
		setColumnWidth(column, newWidths[column], true);
	}
}

// The base class paints the cells first and the overlays go on top, so the order of calls decides
// what covers what. The painter is opened on the viewport only after the base class has finished
// with it.
void TableWidget::paintEvent(QPaintEvent *e) {
	QTableWidget::paintEvent(e);
	if (_locked) {
		return;
	}
	auto p = QPainter(viewport());
	const auto selected = selectionModel()->selectedIndexes();
	drawCellsBorder(&p, selected, st::themeColor->c);
	drawTableBorder(&p);
	drawHoverBorderLine(&p);
	drawDragRect(&p);
	// Drawn again after the table border, so that the red outline also shows where selected cells
	// touch the outer edge.
	if (_deleteHighlight) {
		drawCellsBorder(&p, selected, kDeleteRed);
	}
	drawHoverInsertIconBorderLine(&p);
	drawImePreviewEditor(&p);
}

void TableWidget::drawCellsBorder(
		QPainter *painter,
		const QList<QModelIndex> &indexes,
		const QColor &color) const {
	painter->save();
	painter->setPen(BorderPen(color));
	painter->setBrush(Qt::NoBrush);
	for (const auto &index : indexes) {
		if (!index.isValid()) {
			continue;
		}
		// A merged area is outlined once, from its start cell; the other cells it covers are
		// skipped.
		if (TableHelper::isMerged(this, index)
			&& !TableHelper::isMergeStartCell(this, index)) {
			continue;
		}
		DrawCellOutline(
			painter,
			visualRect(index),
			TableHelper::position(this, index));
	}
	painter->restore();
}

void TableWidget::drawTableBorder(QPainter *painter) const {
	const auto r = QRectF(calcCellsRect());
	if (r.width() <= 0. || r.height() <= 0.) {
		return;
	}
	painter->save();
	painter->setPen(BorderPen(_selected ? st::themeColor->c : QColor(Qt::black)));
	painter->setBrush(Qt::NoBrush);
	// The offsets keep the wide pen on the cell area. For cells 300 wide starting at 0, the left
	// line is centred at 1.5 and covers 0 to 3, and the right line is centred at 299 and covers
	// 297.5 to 300.5, which fits the two spare viewport pixels.
	const auto left = r.x() + 1.5;
	const auto top = r.y() + 1.5;
	const auto right = left + (r.width() - 2.5);
	const auto bottom = top + (r.height() - 2.5);
	painter->drawLine(QPointF(left, top), QPointF(left, bottom));
	painter->drawLine(QPointF(left, top), QPointF(right, top));
	painter->drawLine(QPointF(right, top), QPointF(right, bottom));
	painter->drawLine(QPointF(left, bottom), QPointF(right, bottom));
	painter->restore();
}

void TableWidget::drawHoverBorderLine(QPainter *painter) const {
	if (_hoverColumnBorder < 0 && _hoverRowBorder < 0) {
		return;
	}
	const auto cells = calcCellsRect();
	const auto cellsHeight = cells.bottom() - cells.top();
	const auto cellsWidth = cells.right() - cells.left();
	painter->save();
	painter->setPen(BorderPen(st::themeColor->c));
	// The line follows the far edge of the hovered column. The upper bound check ignores an index
	// left over after columns were removed. At the last column the line moves in by one pixel:
	// position 100 and width 80 give 179 instead of 180.
	if (_hoverColumnBorder >= 0 && _hoverColumnBorder < columnCount()) {
		const auto c = _hoverColumnBorder;
		const auto x = columnViewportPosition(c)
			+ columnWidth(c)
			- ((c == columnCount() - 1) ? 1 : 0);
		painter->drawLine(QPointF(x, 1), QPointF(x, cellsHeight));
	}
	if (_hoverRowBorder >= 0 && _hoverRowBorder < rowCount()) {
		const auto r = _hoverRowBorder;
		const auto y = rowViewportPosition(r)
			+ rowHeight(r)
			- ((r == rowCount() - 1) ? 1 : 0);
		painter->drawLine(QPointF(1, y), QPointF(cellsWidth, y));
	}
	painter->restore();
}

void TableWidget::drawHoverInsertIconBorderLine(QPainter *painter) const {
	if (_hoverInsertColumn < 0 && _hoverInsertRow < 0) {
		return;
	}
	const auto cells = calcCellsRect();
	const auto cellsHeight = cells.bottom() - cells.top();
	const auto cellsWidth = cells.right() - cells.left();
	painter->save();
	painter->setPen(BorderPen(st::themeColor->c));
	const auto columns = columnCount();
	const auto rows = rowCount();
	// Here the index may equal the column count, unlike the border index above. With three
	// columns, 0 to 2 draw at the start of that column and 3 draws at the end of the last one. The
	// test for at least one column keeps columns - 1 from becoming -1.
	if (_hoverInsertColumn >= 0 && columns > 0 && _hoverInsertColumn <= columns) {
		const auto c = _hoverInsertColumn;
		const auto x = (c == columns)
			? (columnViewportPosition(columns - 1) + columnWidth(columns - 1) - 1)
			: columnViewportPosition(c);
		painter->drawLine(QPointF(x, 1), QPointF(x, cellsHeight));
	}
	if (_hoverInsertRow >= 0 && rows > 0 && _hoverInsertRow <= rows) {
		const auto r = _hoverInsertRow;
		const auto y = (r == rows)
			? (rowViewportPosition(rows - 1) + rowHeight(rows - 1) - 1)
			: rowViewportPosition(r);
		painter->drawLine(QPointF(1, y), QPointF(cellsWidth, y));
	}
	painter->restore();
}

void TableWidget::drawDragRect(QPainter *painter) const {
	// An inverted rectangle is not drawn. A band of one pixel has equal left and right edges and
	// still passes.
	if (!_rubberBandSelecting
		|| _rubberBandRect.left() > _rubberBandRect.right()
		|| _rubberBandRect.top() > _rubberBandRect.bottom()) {
		return;
	}
	const auto r = QRectF(calcCellsRect());
	// Uses the same insets as drawTableBorder(), so the band stops at the centre of the border
	// lines even if the pointer leaves the table.
	const auto inner = QRectF(
		r.x() + 1.5,
		r.y() + 1.5,
		r.width() - 2.5,
		r.height() - 2.5);
	const auto band = QRectF(_rubberBandRect).intersected(inner);
	if (band.isEmpty()) {
		return;
	}
	painter->save();
	painter->setPen(QPen(st::themeColor->c, 1., Qt::SolidLine));
	painter->setBrush(kDragFill);
	painter->drawRect(band);
	painter->restore();
}

} // namespace Graphics::Item
