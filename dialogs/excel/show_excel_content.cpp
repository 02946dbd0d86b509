#include "dialogs/excel/show_excel_content.h"

#include "dialogs/dialog_title.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/style/style_core_scale.h"

#include <QtWidgets/QHeaderView>

namespace Dialog {
namespace {

constexpr auto kEmptyRows = 19;
constexpr auto kEmptyColumns = 10;
constexpr auto kUntitledRole = Qt::UserRole;

} // namespace

ShowExcelContent::ShowExcelContent(
	std::shared_ptr<Data::DataExcelDocument> document,
	int sheetIndex,
	std::vector<int> visibleColumns,
	QWidget *parent)
: Content(parent)
, _document(std::move(document))
, _table(new QTableWidget(this))
, _sheetIndex(sheetIndex) {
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
	const auto window = parentWidget() ? parentWidget()->window() : nullptr;
	auto size = st.maxSize;
	if (window && (size.width() <= 0 || size.height() <= 0)) {
		size = window->size() * 0.7;
	}
	if (window) {
		size = size.boundedTo(window->size() * 0.9);
	}
	return size.expandedTo(st.minSize);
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
	_table->setShowGrid(true);
	_table->setStyleSheet(QStringLiteral(
		"QTableWidget{gridline-color:%1;border:1px solid %1;}"
		"QHeaderView::section{background:%1;border:none;"
		"border-right:1px solid #FFFFFF;padding-left:8px;}"
	).arg(st.gridFg->c.name()));
	const auto header = _table->horizontalHeader();
	header->setFixedHeight(st.rowHeight);
	header->setMinimumSectionSize(0);
	header->setSectionResizeMode(QHeaderView::Fixed);
	header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_table->verticalHeader()->hide();
	_table->setCornerButtonEnabled(false);
	_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
	_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	updateTableGeometry();
	loadSheet();
}

void ShowExcelContent::loadSheet() {
	_table->clear();
	_table->setRowCount(0);
	_table->setColumnCount(0);
	_dataRows = 0;
	if (!_document || _document->sheetCount < 1) {
		return;
	}
	if (_sheetIndex < 0 || _sheetIndex >= _document->sheetCount) {
		_sheetIndex = 0;
	}
	const auto &sheet = _document->sheetData(_sheetIndex);
	const auto &st = st::excelContent;
	const auto rows = sheet.rowCount;
	const auto columns = resolvedVisibleColumns(sheet.colCount);
	const auto dataRows = (rows > 0) ? (rows - 1) : kEmptyRows;
	const auto count = (sheet.colCount > 0) ? sheet.colCount : kEmptyColumns;
	_dataRows = dataRows;
	_table->setRowCount(dataRows);
	_table->setColumnCount(count);
	auto untitled = std::vector<char>(count, 1);
	for (auto c = 0; c != count; ++c) {
		_table->setColumnWidth(c, st.columnWidth);
		const auto title = (rows > 0) ? sheet.cell(0, c) : QString();
		const auto item = new QTableWidgetItem(title);
		untitled[c] = title.isEmpty() ? 1 : 0;
		item->setData(kUntitledRole, bool(untitled[c]));
		item->setForeground(st.headerFg->c);
		if (untitled[c]) {
			item->setBackground(st.headerBg->c);
		}
		_table->setHorizontalHeaderItem(c, item);
	}
	for (auto r = 0; r != dataRows; ++r) {
		_table->setRowHeight(r, st.rowHeight);
		for (auto c = 0; c != count; ++c) {
			const auto item = new QTableWidgetItem(sheet.cell(r + 1, c));
			item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
			item->setFont(st.cellFont->font);
			item->setData(kUntitledRole, bool(untitled[c]));
			item->setForeground(untitled[c] ? st.cellFgDisabled->c : st.cellFg->c);
			_table->setItem(r, c, item);
		}
	}
	syncTableRowsToViewport();
}

void ShowExcelContent::syncTableRowsToViewport() {
	if (!_table) {
		return;
	}
	const auto height = std::max(st::excelContent.rowHeight, 1);
	const auto room = _table->viewport()->height();
	const auto fits = std::max(room / height, 0);
	const auto wanted = std::max(_dataRows, fits);
	if (_table->rowCount() != wanted) {
		const auto from = _table->rowCount();
		_table->setRowCount(wanted);
		for (auto r = from; r < wanted; ++r) {
			_table->setRowHeight(r, height);
		}
	}
}

void ShowExcelContent::updateTableGeometry() {
	const auto skip = style::ConvertScale(30);
	_table->setGeometry(
		skip,
		0,
		std::max(width() - 2 * skip, 0),
		std::max(height() - skip, 0));
}

void ShowExcelContent::parentResized() {
	setSize(adaptiveContentSize());
}

void ShowExcelContent::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	if (_table) {
		updateTableGeometry();
		syncTableRowsToViewport();
	}
}

} // namespace Dialog
