/*
 * Shows one sheet of a spreadsheet document as a read-only table inside a dialog box.
 * ShowExcelContent sizes the box, sets up the table and hands the document to SheetContentModel,
 * which looks texts up in it on demand. The header and the cell delegate ask that model whether a
 * column is untitled and choose colours by the answer, while an overlay paints the grid and the
 * rounded outline above them. A resize places the table first, then sets column widths, then
 * recounts filler rows, as each step reads the viewport left by the one before. Height corrections
 * run from zero timers, outside the resize that asked for them.
 */
#include "dialogs/excel/show_excel_content.h"

#include "dialogs/dialog_title.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace Dialog {
namespace {

// Size of the blank grid: the rows stand in when the sheet has no rows at all, the columns when it
// has no columns.
constexpr auto kEmptyRows = 19;
constexpr auto kEmptyColumns = 10;
// Answered by both data() and headerData() of the model, so a cell and its header section agree on
// whether the column is untitled.
constexpr auto kUntitledRole = Qt::UserRole;

[[nodiscard]] int Side() {
	return style::ConvertScale(30);
}

[[nodiscard]] bool Untitled(const QVariant &value) {
	return value.isValid() && value.toBool();
}

[[nodiscard]] QPen LinePen() {
	auto result = QPen(st::excelContent.gridFg->c);
	result.setWidth(style::ConvertScale(1));
	return result;
}

[[nodiscard]] QString TableStyleSheet() {
	const auto &st = st::selectDataTableHeaderView;
	return QStringLiteral(
		"\nQTableView {\n    background: #FFFFFF;\n    border: none;\n"
		"    color: #1F2124;\n}\n"
		"QTableCornerButton::section {\n    background: transparent;\n"
		"    border: none;\n}\n"
		"QTableView::item {\n    background: #FFFFFF;\n    border: none;\n"
		"    padding-left: %1px;\n    font-size: %2px;\n}\n"
		"QTableView::item:selected {\n    background: #f3f4f6;\n"
		"    border: none;\n}\n"
		"QTableView::item:hover\n{\n    background: #f3f4f6;\n}\n"
	).arg(st.textSkip).arg(st.cellFontSize);
}

// The rules of one overlay bar; the other direction swaps the words.
[[nodiscard]] QString ScrollBarStyleSheet(bool horizontal) {
	// The @ words are replaced first and the numbers filled in after. For a horizontal bar
	// "@thick" becomes "height" and "min-@long" becomes "min-width", so the handle stays at least
	// 92px long; for a vertical bar the two swap. The four numbered places take the same
	// thickness, so hovering or pressing changes the colour but not the size.
	auto result = QStringLiteral(
		"\nQScrollBar:@dir{\n    @thick:%1px;\n    border-style:flat;\n"
		"    border-radius: 3px;\n    border:0px;\n"
		"    background: transparent;\n}\n"
		"QScrollBar::handle:@dir{\n    background: #EBEBEB;\n"
		"    border-radius: 3px;\n    @thick:%2px;\n    min-@long:92px;\n"
		"    border-style:flat;\n}\n"
		"QScrollBar::handle:@dir:hover{\n    background: #E2E3E9;\n"
		"    border-radius: 3px;\n    @thick:%3px;\n}\n"
		"QScrollBar::handle:@dir:pressed{\n    background: #5E6370;\n"
		"    border-radius:3px;\n    @thick:%4px;\n}\n"
		"QScrollBar::sub-page:@dir {\n    background: transparent;\n"
		"    border-style:flat;\n}\n"
		"QScrollBar::add-page:@dir {\n   background: transparent;\n"
		"    border-style:flat;\n}\n"
		"QScrollBar::sub-line:@dir {\n   background: transparent;\n}\n"
		"QScrollBar::add-line:@dir{\n   background: transparent;\n}\n");
	result.replace("@dir", horizontal ? "horizontal" : "vertical");
	result.replace("@thick", horizontal ? "height" : "width");
	result.replace("@long", horizontal ? "width" : "height");
	const auto thickness = st::selectDataTableHeaderView.scrollThickness;
	return result.arg(thickness).arg(thickness).arg(thickness).arg(thickness);
}

// Signals of the target stay blocked, or each copied value would be sent back to the source
// through the overlay bar's valueChanged. The range has to be set before the value, because a
// slider clamps its value to the range it has at that moment. A bar with nothing to scroll is
// hidden.
void CopyBar(QScrollBar *from, QScrollBar *to) {
	const auto blocker = QSignalBlocker(to);
	to->setRange(from->minimum(), from->maximum());
	to->setPageStep(from->pageStep());
	to->setSingleStep(from->singleStep());
	to->setValue(from->value());
	to->setVisible(from->minimum() < from->maximum());
}

} // namespace

ExcelHeaderView::ExcelHeaderView(QWidget *parent)
: QHeaderView(Qt::Horizontal, parent) {
	setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	setHighlightSections(false);
	setSectionsClickable(false);
}

void ExcelHeaderView::paintSection(
		QPainter *painter,
		const QRect &rect,
		int logicalIndex) const {
	if (!painter || rect.isEmpty()) {
		return;
	}
	const auto &st = st::excelContent;
	// First and last section in view, not in the model. A negative index at the right edge means
	// the sections end before it: three sections of 100 in a viewport of 500 give -1 at 499, so
	// the last is 2.
	const auto first = std::max(logicalIndexAt(0), 0);
	const auto atRight = logicalIndexAt(viewport()->width() - 1);
	const auto last = (atRight < 0) ? (count() - 1) : atRight;
	const auto untitled = Untitled(
		model()->headerData(logicalIndex, orientation(), kUntitledRole));
	// Hidden sections are skipped in visual order, since the neighbour on screen decides about the
	// separator. With no neighbour left the value stays false.
	auto nextUntitled = false;
	for (auto v = visualIndex(logicalIndex) + 1; v < count(); ++v) {
		const auto next = this->logicalIndex(v);
		if (next < 0 || isSectionHidden(next)) {
			continue;
		}
		nextUntitled = Untitled(
			model()->headerData(next, orientation(), kUntitledRole));
		break;
	}

	painter->save();
	painter->setRenderHint(QPainter::Antialiasing);
	painter->fillRect(rect, untitled ? st.headerBg->c : st.gridFg->c);

	auto white = QPen(
		Qt::white,
		style::ConvertScale(1),
		Qt::SolidLine,
		Qt::SquareCap,
		Qt::BevelJoin);
	painter->setPen(white);
	// The separator between two neighbours belongs to just one of them: an untitled section draws
	// it on its own left edge, otherwise the section before draws it on its right. The outer edges
	// of the visible range get none.
	if (logicalIndex != first && untitled) {
		painter->drawLine(rect.topLeft(), rect.bottomLeft());
	}
	if (logicalIndex != last && !nextUntitled) {
		painter->drawLine(rect.topRight(), rect.bottomRight());
	}
	painter->setPen(LinePen());
	painter->drawLine(rect.bottomLeft(), rect.bottomRight());

	painter->setPen(st.headerFg->p);
	painter->setFont(st.headerFont->font);
	const auto area = rect.adjusted(
		st::selectDataTableHeaderView.textSkip,
		0,
		0,
		0);
	const auto title = model()->headerData(
		logicalIndex,
		orientation(),
		Qt::DisplayRole).toString();
	// A section may be narrower than the text indent, so the width is kept from going negative
	// before eliding.
	const auto shown = QFontMetrics(st.headerFont->font).elidedText(
		title,
		Qt::ElideRight,
		std::max(area.width(), 0));
	painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
	painter->restore();
}

void NoFocusDelegate::paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	auto copy = QStyleOptionViewItem(option);
	initStyleOption(&copy, index);
	copy.state &= ~QStyle::State_HasFocus;
	const auto untitled = index.model()
		? Untitled(index.data(kUntitledRole))
		: false;
	// The text is taken out of the option so that the style draws the background alone. It is
	// drawn afterwards with the pen chosen here, which the colour in the table's style sheet can't
	// override.
	const auto text = copy.text;
	copy.text = QString();
	// Without a widget there is no style to ask, so the untouched option goes to the default
	// painting, text included.
	if (!copy.widget) {
		QStyledItemDelegate::paint(painter, option, index);
		return;
	}
	const auto &st = st::excelContent;
	const auto style = copy.widget->style();
	style->drawControl(QStyle::CE_ItemViewItem, &copy, painter, copy.widget);
	painter->save();
	painter->setPen(untitled ? st.cellFgDisabled->c : st.cellFg->c);
	painter->setFont(copy.font);
	const auto area = style->subElementRect(
		QStyle::SE_ItemViewItemText,
		&copy,
		copy.widget);
	painter->drawText(area, int(copy.displayAlignment), text);

	// Last column and row in view. Their right and bottom edges are left out below, as they meet
	// the edge of the table. When the cells end before the viewport does, columnAt() or rowAt()
	// gives -1 and the model's last one is taken.
	auto lastColumn = 0;
	auto lastRow = 0;
	const auto model = index.model();
	if (const auto view = qobject_cast<const QTableView*>(copy.widget)) {
		const auto viewport = view->viewport();
		const auto column = view->columnAt(viewport->width() - 1);
		const auto row = view->rowAt(viewport->height() - 1);
		lastColumn = (column < 0) ? (model->columnCount() - 1) : column;
		lastRow = (row < 0) ? (model->rowCount() - 1) : row;
	} else {
		lastColumn = model->columnCount() - 1;
		lastRow = model->rowCount() - 1;
	}
	painter->setPen(LinePen());
	const auto &r = option.rect;
	if (index.column() != lastColumn) {
		painter->drawLine(r.topRight(), r.bottomRight());
	}
	if (index.row() != lastRow) {
		painter->drawLine(r.bottomLeft(), r.bottomRight());
	}
	painter->restore();
}

TableBorderOverlay::TableBorderOverlay(QTableView *table)
: QWidget(table)
, _table(table) {
	// The overlay covers the whole table, so clicks, hovering and the wheel have to pass through
	// it to the cells.
	setAttribute(Qt::WA_TransparentForMouseEvents);
	setAttribute(Qt::WA_NoSystemBackground);
	setAttribute(Qt::WA_TranslucentBackground);
}

void TableBorderOverlay::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	if (!_table) {
		return;
	}
	const auto &st = st::excelContent;
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	const auto outline = double(st::selectDataTableHeaderView.borderWidth);
	const auto half = outline / 2.;
	// A stroke is centred on its path, so the path is inset by half the width to keep the outline
	// inside the widget: a width of 2 insets by 1 and paints from 0 to 2.
	const auto inner = QRectF(rect()).adjusted(half, half, -half, -half);
	const auto radius = double(st.radius);

	const auto v = _table->viewport()->geometry();
	if (v.isValid()) {
		p.save();
		p.setRenderHint(QPainter::Antialiasing, false);
		// Clipping to the viewport keeps the grid lines off the header.
		p.setClipRect(v);
		p.setPen(LinePen());
		// Only the columns in view can end inside it.
		const auto count = _table->model()->columnCount();
		const auto from = std::max(_table->columnAt(0), 0);
		const auto right = _table->columnAt(v.width() - 1);
		const auto till = (right < 0) ? count : (right + 1);
		// Each line lies on the last pixel of its column: with the viewport at 0, a column at 120
		// that is 120 wide gets its line at 239. A line on the viewport's own right edge is left
		// to the outline.
		for (auto c = from; c < till; ++c) {
			const auto x = v.left()
				+ _table->columnViewportPosition(c)
				+ _table->columnWidth(c)
				- 1;
			if (x >= v.left() && x < v.right()) {
				p.drawLine(x, v.top(), x, v.bottom());
			}
		}
		const auto h = st.rowHeight;
		if (h > 0) {
			const auto s = _table->verticalScrollBar()->value();
			// Starts at the bottom of the topmost row in view, even if that row is partly scrolled
			// away. With rows of 40 and a scroll value of 50, the first line is at 29 and the next
			// at 69. This counts on the scroll value being in pixels, which prepare() arranges.
			for (auto y = v.top() + h - (s % h) - 1; y < v.bottom(); y += h) {
				if (y >= v.top()) {
					p.drawLine(v.left(), y, v.right(), y);
				}
			}
		}
		p.restore();
	}

	auto rounded = QPainterPath();
	rounded.addRoundedRect(inner, radius, radius);
	auto corners = QPainterPath();
	// With the odd-even rule the rounded shape becomes a hole in the rectangle, so the fill
	// reaches just what lies outside it. It must come before the outline, which covers the inner
	// rim of the fill.
	corners.setFillRule(Qt::OddEvenFill);
	corners.addRect(QRectF(rect()));
	corners.addPath(rounded);
	p.fillPath(corners, Qt::white);

	p.setPen(QPen(st.gridFg->c, outline));
	p.setBrush(Qt::NoBrush);
	p.drawRoundedRect(inner, radius, radius);
}

void SheetContentModel::setSheet(
		std::shared_ptr<Data::DataExcelDocument> document,
		int sheetIndex,
		int dataRows,
		int columns) {
	// All fields change between the begin and end of the reset, so no view sees new counts with
	// old titles. The title list gets one entry per shown column; those past the sheet's own
	// columns stay empty and so count as untitled.
	beginResetModel();
	_document = std::move(document);
	_sheetIndex = sheetIndex;
	_dataRows = _rows = std::max(dataRows, 0);
	_columns = std::max(columns, 0);
	_titles.assign(std::size_t(_columns), QString());
	if (const auto read = sheet(); read && read->rowCount > 0) {
		const auto titled = std::min(_columns, read->colCount);
		for (auto c = 0; c < titled; ++c) {
			_titles[std::size_t(c)] = read->cell(0, c);
		}
	}
	endResetModel();
}

void SheetContentModel::clear() {
	beginResetModel();
	_document = nullptr;
	_sheetIndex = 0;
	_titles.clear();
	_dataRows = _rows = _columns = 0;
	endResetModel();
}

// Rows are added and removed at the end, and the announced ranges include both ends: going from 5
// to 8 inserts 5 to 7. Shrinking below the data lowers _dataRows too, so rows added later are
// blank. An unchanged count signals nothing.
void SheetContentModel::setRowCount(int rows) {
	rows = std::max(rows, 0);
	if (rows > _rows) {
		beginInsertRows(QModelIndex(), _rows, rows - 1);
		_rows = rows;
		endInsertRows();
	} else if (rows < _rows) {
		beginRemoveRows(QModelIndex(), rows, _rows - 1);
		_rows = rows;
		_dataRows = std::min(_dataRows, rows);
		endRemoveRows();
	}
}

// The pointer leads into the document that _document keeps alive, and is null without a document
// or for an index outside its sheets.
const Data::DataSheet *SheetContentModel::sheet() const {
	return (_document
		&& _sheetIndex >= 0
		&& std::size_t(_sheetIndex) < _document->sheets.size())
		? &_document->sheets[std::size_t(_sheetIndex)]
		: nullptr;
}

int SheetContentModel::rowCount(const QModelIndex &parent) const {
	return parent.isValid() ? 0 : _rows;
}

int SheetContentModel::columnCount(const QModelIndex &parent) const {
	return parent.isValid() ? 0 : _columns;
}

QVariant SheetContentModel::data(const QModelIndex &index, int role) const {
	if (!index.isValid()
		|| index.row() >= _rows
		|| index.column() >= _columns) {
		return QVariant();
	}
	const auto row = index.row();
	const auto column = index.column();
	switch (role) {
	case Qt::DisplayRole:
		// Model row 0 is sheet row 1, since sheet row 0 holds the titles. A sheet of 4 rows thus
		// serves model rows 0 to 2. Filler rows give no value, and data rows the sheet doesn't
		// cover give an empty text.
		if (row >= _dataRows) {
			return QVariant();
		} else if (const auto read = sheet()) {
			const auto inside = (row + 1 < read->rowCount)
				&& (column < read->colCount);
			return inside ? read->cell(row + 1, column) : QString();
		}
		return QString();
	case Qt::FontRole:
		return st::excelContent.cellFont->font;
	case kUntitledRole:
		return _titles[std::size_t(column)].isEmpty();
	}
	return QVariant();
}

QVariant SheetContentModel::headerData(
		int section,
		Qt::Orientation orientation,
		int role) const {
	if (orientation == Qt::Vertical) {
		return (role == Qt::DisplayRole && section >= 0 && section < _rows)
			? QVariant(section + 1)
			: QVariant();
	} else if (section < 0 || section >= _columns) {
		return QVariant();
	}
	const auto &title = _titles[std::size_t(section)];
	switch (role) {
	case Qt::DisplayRole: return title;
	case kUntitledRole: return title.isEmpty();
	}
	return QVariant();
}

Qt::ItemFlags SheetContentModel::flags(const QModelIndex &index) const {
	// Neither selectable nor editable, whatever the view is set to.
	return index.isValid()
		? (Qt::ItemIsEnabled | Qt::ItemNeverHasChildren)
		: Qt::NoItemFlags;
}

TableWidget::TableWidget(QWidget *parent)
: RpWidgetBase<QTableView>(parent)
, _model(new SheetContentModel(this)) {
	const auto &st = st::excelContent;
	setModel(_model);
	Ui::SetStyleSheet(this, TableStyleSheet());
	setItemDelegate(new NoFocusDelegate(this));
	setHorizontalHeader(new ExcelHeaderView(this));
	setCornerButtonEnabled(false);
	setFont(st.cellFont->font);
	setShowGrid(false);
	setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

	_horizontal = new QScrollBar(Qt::Horizontal, this);
	Ui::SetStyleSheet(_horizontal, ScrollBarStyleSheet(true));
	_vertical = new QScrollBar(Qt::Vertical, this);
	Ui::SetStyleSheet(_vertical, ScrollBarStyleSheet(false));

	// The table's own bars stay hidden but still hold the true range and position. Their changes
	// are copied to the overlay bars, and dragging an overlay bar sets the table's own one. That
	// change is copied back with signals blocked, so the exchange ends there.
	const auto sync = [this] { syncOverlayScrollBars(); };
	for (const auto own : { horizontalScrollBar(), verticalScrollBar() }) {
		connect(own, &QScrollBar::rangeChanged, this, sync);
		connect(own, &QScrollBar::valueChanged, this, sync);
	}
	connect(_horizontal, &QScrollBar::valueChanged, this, [this](int value) {
		horizontalScrollBar()->setValue(value);
	});
	connect(_vertical, &QScrollBar::valueChanged, this, [this](int value) {
		verticalScrollBar()->setValue(value);
	});

	_border = new TableBorderOverlay(this);
	syncOverlayScrollBars();
}

int TableWidget::rowCount() const {
	return _model->rowCount();
}

int TableWidget::columnCount() const {
	return _model->columnCount();
}

void TableWidget::syncOverlayScrollBars() {
	// A resize or geometry update can call this before the constructor has made both bars.
	if (!_horizontal || !_vertical) {
		return;
	}
	CopyBar(horizontalScrollBar(), _horizontal);
	CopyBar(verticalScrollBar(), _vertical);
	const auto v = viewport()->geometry();
	// Visibility is asked relative to the table, so the thickness is right even before the table
	// itself is on screen. A hidden bar takes no room, and each bar is shortened by the other so
	// that they don't overlap in the corner.
	const auto th = _horizontal->isVisibleTo(this)
		? _horizontal->sizeHint().height()
		: 0;
	const auto tv = _vertical->isVisibleTo(this)
		? _vertical->sizeHint().width()
		: 0;
	_horizontal->setGeometry(
		v.left(),
		v.bottom() - th + 1,
		std::max(0, v.width() - tv),
		th);
	_vertical->setGeometry(
		v.right() - tv + 1,
		v.top(),
		tv,
		std::max(0, v.height() - th));
	if (_border) {
		_border->setGeometry(rect());
		// Stacking order matters: the outline goes above the cells, then both bars above the
		// outline.
		_border->raise();
		_border->update();
	}
	_horizontal->raise();
	_vertical->raise();
}

void TableWidget::refreshOverlayScrollBars() {
	// The layout is done at once, so the table's own bars know the new row count before they are
	// copied.
	doItemsLayout();
	syncOverlayScrollBars();
}

void TableWidget::resizeEvent(QResizeEvent *e) {
	RpWidgetBase<QTableView>::resizeEvent(e);
	syncOverlayScrollBars();
}

void TableWidget::updateGeometries() {
	// The base call sets the ranges and the viewport that the overlay bars are copied from, so it
	// goes first.
	RpWidgetBase<QTableView>::updateGeometries();
	syncOverlayScrollBars();
}

ShowExcelContent::ShowExcelContent(
	std::shared_ptr<Data::DataExcelDocument> document,
	int sheetIndex,
	std::vector<int> visibleColumns,
	QWidget *parent)
: Content(parent)
, _document(std::move(document))
, _table(new TableWidget(this))
, _sheetIndex(sheetIndex) {
	// Every column of the sheet is shown, also those the label hides.
	Q_UNUSED(visibleColumns);
}

std::vector<int> ShowExcelContent::resolvedVisibleColumns(int count) const {
	auto result = std::vector<int>();
	for (auto i = 0; i < count; ++i) {
		result.push_back(i);
	}
	return result;
}

QSize ShowExcelContent::adaptiveContentSize() const {
	const auto &st = st::excelContent;
	auto width = st.defaultSize.width();
	auto height = st.defaultSize.height();
	const auto top = window();
	const auto outer = (top && top != this) ? top->size() : QSize(-1, -1);
	// The share of the window applies only where the style gives no positive default: a window
	// 1000 wide then gives 700. Without a separate window the size stays -1 and the share is
	// skipped.
	if (outer.width() > 0 && width <= 0) {
		width = outer.width() * 70 / 100;
	}
	if (outer.height() > 0 && height <= 0) {
		height = outer.height() * 70 / 100;
	}
	const auto sheets = _document ? _document->sheetCount : 0;
	const auto index = (_sheetIndex >= 0 && _sheetIndex < sheets)
		? _sheetIndex
		: 0;
	const auto columns = (sheets > 0)
		? int(_document->sheets.size() > size_t(index)
			? _document->sheets[index].colCount
			: 0)
		: 0;
	// Up to three columns fit the minimum size, where updateTableColumnWidths() stretches them
	// over the viewport.
	if (sheets < 1 || columns <= 3) {
		width = st.minSize.width();
		height = st.minSize.height();
	} else {
		// The columns with their side margins, when the window has room
		// for them all; otherwise the share of the window, scrolled.
		const auto need = columns * st.columnWidth + 2 * Side();
		// With columns of 120 and side margins of 30, five columns need 5 * 120 + 60 = 660. An
		// unknown window width counts as enough room.
		if (outer.width() >= need || outer.width() <= 0) {
			width = need;
		}
	}
	return QSize(
		std::max(st.minSize.width(), width),
		std::max(st.minSize.height(), height));
}

void ShowExcelContent::prepare() {
	const auto title = new ExcelTitle(
		Lang::details::Current(lng_msg_1_8_0_13),
		this,
		nullptr,
		false);
	title->showClose(true);
	setTitle(object_ptr<Title>(title));
	setSize(adaptiveContentSize());

	const auto &st = st::excelContent;
	_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
	_table->setSelectionMode(QAbstractItemView::NoSelection);
	_table->setFrameShape(QFrame::NoFrame);
	_table->setShowGrid(false);
	const auto header = _table->horizontalHeader();
	header->show();
	header->setFixedHeight(st.rowHeight);
	header->setMinimumSectionSize(0);
	// Fixed stops dragging by the user, while setColumnWidth() still works for narrow sheets.
	header->setSectionResizeMode(QHeaderView::Fixed);
	// Every section starts at the style's size: no pass over the rows.
	header->setDefaultSectionSize(st.columnWidth);
	const auto rows = _table->verticalHeader();
	rows->setMinimumSectionSize(0);
	rows->setDefaultSectionSize(st.rowHeight);
	rows->hide();
	_table->setCornerButtonEnabled(false);
	// The border overlay derives its row lines from the vertical scroll value in pixels; scrolling
	// by item would put them in the wrong places.
	_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
	_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	// The table needs its geometry before loading, which measures the viewport to count the filler
	// rows.
	updateTableGeometry();
	loadSheet();
}

void ShowExcelContent::loadSheet() {
	const auto model = _table->content();
	// Cleared before the checks, so that an early return leaves an empty table and not the former
	// sheet.
	model->clear();
	_dataRows = 0;
	if (!_document || _document->sheetCount < 1) {
		return;
	}
	if (_sheetIndex < 0 || _sheetIndex >= _document->sheetCount) {
		_sheetIndex = 0;
	}
	const auto &sheet = _document->sheetData(_sheetIndex);
	const auto rows = sheet.rowCount;
	const auto cols = sheet.colCount;
	const auto columns = resolvedVisibleColumns(cols);
	// The title row isn't data: 5 sheet rows give 4 data rows, and a sheet with titles alone gives
	// 0. Only a sheet without rows gets the blank grid.
	const auto dataRows = (rows > 0) ? (rows - 1) : kEmptyRows;
	const auto count = (cols > 0) ? int(columns.size()) : kEmptyColumns;
	_dataRows = dataRows;
	// Every column at the style's width, every row at its height: the
	// headers' default sizes.
	model->setSheet(_document, _sheetIndex, dataRows, count);
	// Deferred to the event loop so that the viewport is measured after pending layout. The timer
	// is bound to this object and won't fire once it is gone.
	QTimer::singleShot(0, this, [=, this] { updateTableColumnWidths(); });
	syncTableRowsToViewport();
	_table->refreshOverlayScrollBars();
}

void ShowExcelContent::updateTableColumnWidths() {
	if (!_table) {
		return;
	}
	const auto n = _table->columnCount();
	const auto width = _table->viewport()->width();
	// Four or more columns keep the header's default width and scroll.
	if (n < 1 || n > 3 || width < 1) {
		return;
	}
	for (auto c = 0; c != n; ++c) {
		const auto last = (c + 1 == n);
		// The last column takes the remainder, so no gap is left: 500 over three columns gives
		// 166, 166 and 168.
		_table->setColumnWidth(c, width / n + (last ? (width % n) : 0));
	}
}

void ShowExcelContent::syncTableRowsToViewport() {
	if (!_table || _table->columnCount() < 1) {
		return;
	}
	const auto &st = st::excelContent;
	const auto h = st.rowHeight;
	if (h <= 0) {
		return;
	}
	const auto vh = _table->viewport()->height();
	if (vh < 1) {
		requestTableRowsSynchronization();
		return;
	}
	const auto n = _dataRows;
	// Rows of 40, 3 data rows and a viewport of 410 leave 290, which is 10 too many for whole
	// rows. The box is asked to shrink by 10, and the resize leads back here with 400, where 280 /
	// 40 = 7 filler rows fit. If shrinking would pass the minimum height, the box grows to the
	// next whole row instead.
	if (h * n < vh) {
		const auto d = (vh - h * n) % h;
		if (d != 0) {
			const auto snapped = height() - d;
			requestContentHeightAdjustment((snapped < st.minSize.height())
				? (snapped + h)
				: snapped);
			return;
		}
		// Blank filler rows below the data, of the headers' row height.
		_table->content()->setRowCount(n + (vh - h * n) / h);
		_table->refreshOverlayScrollBars();
	} else if (_table->rowCount() != n) {
		_table->content()->setRowCount(n);
		_table->refreshOverlayScrollBars();
	}
}

void ShowExcelContent::requestTableRowsSynchronization() {
	if (_rowSynchronizationPending) {
		return;
	}
	_rowSynchronizationPending = true;
	QTimer::singleShot(0, this, [=, this] {
		// Reset before the call, so that a viewport still without height can ask for another try.
		_rowSynchronizationPending = false;
		syncTableRowsToViewport();
	});
}

void ShowExcelContent::requestContentHeightAdjustment(int height) {
	// While one adjustment waits, further requests are dropped; the resize it causes measures
	// anew. The height is compared again when the timer fires, as it may have been reached
	// meanwhile.
	if (_heightAdjustmentPending || height == this->height()) {
		return;
	}
	_heightAdjustmentPending = true;
	QTimer::singleShot(0, this, [=, this] {
		_heightAdjustmentPending = false;
		if (this->height() != height) {
			setSize(width(), height);
		}
	});
}

void ShowExcelContent::updateTableGeometry() {
	if (!_table) {
		return;
	}
	_table->setGeometry(
		Side(),
		0,
		std::max(width() - 2 * Side(), 0),
		std::max(height() - Side(), 0));
}

void ShowExcelContent::parentResized() {
	// Filler rows and column widths follow through resizeEvent() if the size really changes.
	setSize(adaptiveContentSize());
}

void ShowExcelContent::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	updateTableGeometry();
	updateTableColumnWidths();
	syncTableRowsToViewport();
}

} // namespace Dialog
