#pragma once

#include "Graphics/Item/table_helper.h"
#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtCore/QMap>
#include <QtCore/QVector>
#include <QtGui/QInputMethodEvent>
#include <QtWidgets/QTableWidget>

namespace Graphics::Item {

class CellTextEditor;
class HeaderView;
class ItemDelegate;
class Table;
class ToolView;
class TopLeftWidget;

// The cells of one table element: the cell model, the sizes of rows and
// columns, the selection, the headers, the corner, the tool view and the
// delegate. It lays itself out so that the element follows the size of
// its cells, shares a new size out among rows and columns, paints the
// table's lines and reports what the element turns into commands.
class TableWidget final
	: public Ui::RpWidgetBase<QTableWidget, Ui::RpWidgetDefaultTraits> {
public:
	TableWidget(QWidget *parent, Table *table);
	~TableWidget();

	// Wires the widget's own signals and streams; once, by the element.
	void init();

	// State the element mirrors into the widget.
	void setSelected(bool selected);
	[[nodiscard]] bool isSelected() const;
	void setLocked(bool locked);
	[[nodiscard]] bool isLocked() const;
	void setHighLight(bool highLight);
	[[nodiscard]] bool isHighLight() const;
	// The overlay's hovered insertion positions, -1 when none.
	void setHoverInsertColumn(int column);
	void setHoverInsertRow(int row);
	[[nodiscard]] int hoverInsertColumn() const;
	[[nodiscard]] int hoverInsertRow() const;
	[[nodiscard]] int hoverBorderColumn() const;
	[[nodiscard]] int hoverBorderRow() const;
	[[nodiscard]] bool isBorderDragging() const;
	[[nodiscard]] bool isRubberBandSelecting() const;
	[[nodiscard]] QRect rubberBandRect() const;
	[[nodiscard]] bool isEditing() const;
	[[nodiscard]] bool isDeleteHighlight() const;

	// The selection as at most one range: the bounding range of all.
	[[nodiscard]] QList<QTableWidgetSelectionRange> selectedRanges() const;
	[[nodiscard]] static QList<QTableWidgetSelectionRange> mergeRanges(
		const QList<QTableWidgetSelectionRange> &ranges);
	[[nodiscard]] bool isSelectedMergedCell() const;
	[[nodiscard]] bool isSelectedOneCell(
		const QList<QTableWidgetSelectionRange> &ranges) const;
	[[nodiscard]] bool isSelectedMergedCell(
		const QList<QTableWidgetSelectionRange> &ranges) const;
	[[nodiscard]] bool isSelectedOneAndMergedCell(
		const QList<QTableWidgetSelectionRange> &ranges) const;
	[[nodiscard]] QRect selectedRect(
		const QList<QTableWidgetSelectionRange> &ranges) const;
	[[nodiscard]] QTableWidgetItem *getSelectedItem() const;
	// Whole rows (columns) from the anchor to the section; a press sets
	// the anchor.
	void _selectRow(int row, bool anchor);
	void _selectColumn(int column, bool anchor);

	// The rectangle of all cells in viewport coordinates; (0, 0, -1, -1)
	// without rows or columns.
	[[nodiscard]] QRect calcCellsRect() const;

	// Shows, fills and places the tool view for the selection, or hides it.
	void showToolView(bool show);
	[[nodiscard]] ToolView *toolView() const;
	[[nodiscard]] TopLeftWidget *topLeftWidget() const;
	[[nodiscard]] ItemDelegate *itemDelegate() const;
	[[nodiscard]] HeaderView *horizontalHeaderView() const;
	[[nodiscard]] HeaderView *verticalHeaderView() const;
	void resetDeleteBtnState();

	// The sizes an element resize starts from.
	void cacheCellSize();
	void clearCellSizeCache();

	// With notify false the header's resize reaction stays silent.
	void setRowHeight(int row, int height, bool notify);
	void setColumnWidth(int column, int width, bool notify);

	void notifyRowCountChanged() const;
	void notifyColumnCountChanged() const;
	// Fires the cells size with the size of the cells rectangle.
	void notifyCellsSizeChanged();

	[[nodiscard]] CellTextEditor *currentCellEditor() const;
	// Writes the open editor's text into its cell and closes the editor.
	void closeCurrentCellEditor();
	void installEditorFilter();
	void uninstallEditorFilter(QWidget *editor);
	void updateInputMethodStatus();
	void clearImePreview();
	[[nodiscard]] bool isImePreviewActive() const;
	[[nodiscard]] QString imePreviewText() const;
	[[nodiscard]] QModelIndex imePreviewIndex() const;

	// The room around the viewport: headers, tool view and outer space.
	[[nodiscard]] QMargins cellsMargins() const;

	// Sizes shared out over sections: total held to n * min ... n * max,
	// in proportion to the sizes, each within min ... max, rounding left
	// over given one by one to the first sections not at a limit.
	[[nodiscard]] static QVector<int> distribute(
		const QVector<int> &sizes,
		int total,
		int min,
		int max);

	// Streams.
	[[nodiscard]] rpl::producer<bool> selectedChanges() const;
	[[nodiscard]] rpl::producer<bool> lockedChanges() const;
	[[nodiscard]] rpl::producer<bool> highLightChanges() const;
	[[nodiscard]] rpl::producer<QSize> cellsSizeChanges() const;
	[[nodiscard]] rpl::producer<QSize> sizeChanges() const;
	[[nodiscard]] rpl::producer<QList<QTableWidgetItem*>> selectedItemChanges() const;
	[[nodiscard]] rpl::producer<int> rowCountChanges() const;
	[[nodiscard]] rpl::producer<int> columnCountChanges() const;
	[[nodiscard]] rpl::producer<int> columnResizeBegin() const;
	[[nodiscard]] rpl::producer<int> columnResizeEnd() const;
	[[nodiscard]] rpl::producer<int> rowResizeBegin() const;
	[[nodiscard]] rpl::producer<int> rowResizeEnd() const;
	[[nodiscard]] rpl::producer<> dragCellBorderBegin() const;
	[[nodiscard]] rpl::producer<> dragCellBorderMoving() const;
	[[nodiscard]] rpl::producer<> dragCellBorderEnd() const;
	[[nodiscard]] rpl::producer<QMap<QTableWidgetItem*, QString>> cellContentChanges() const;

	// Painting steps, in viewport coordinates.
	void drawCellsBorder(
		QPainter *painter,
		const QList<QModelIndex> &indexes,
		const QColor &color) const;
	void drawTableBorder(QPainter *painter) const;
	void drawHoverBorderLine(QPainter *painter) const;
	void drawHoverInsertIconBorderLine(QPainter *painter) const;
	void drawDragRect(QPainter *painter) const;
	void drawImePreviewEditor(QPainter *painter) const;

	QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
	bool event(QEvent *e) override;
	bool eventFilter(QObject *object, QEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;
	void mouseDoubleClickEvent(QMouseEvent *e) override;
	void mouseMoveEvent(QMouseEvent *e) override;
	void keyPressEvent(QKeyEvent *e) override;
	void keyReleaseEvent(QKeyEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void inputMethodEvent(QInputMethodEvent *e) override;
	bool viewportEvent(QEvent *e) override;
	void updateGeometries() override;
	void closeEditor(
		QWidget *editor,
		QAbstractItemDelegate::EndEditHint hint) override;

private:
	void viewportMousePressEvent(QMouseEvent *e);
	void viewportMouseMoveEvent(QMouseEvent *e);
	void viewportMouseReleaseEvent(QMouseEvent *e);
	void viewportMouseDoubleClickEvent(QMouseEvent *e);
	void viewportHoverMoveEvent(QHoverEvent *e);
	void dragStep(QPoint position);
	void selectCellsInRect(const QRect &rect);
	void selectRangeCells(int top, int left, int bottom, int right);
	[[nodiscard]] bool handleNavigationKey(QKeyEvent *e);
	[[nodiscard]] bool handleTyping(QKeyEvent *e);
	[[nodiscard]] bool handlePaste();
	void copyOrCut(bool cut);
	[[nodiscard]] CellTextEditor *ensureCurrentCellEditor(
		QEvent *event,
		bool focus);
	[[nodiscard]] QMargins computeViewportMargins() const;
	void setDeleteHighlight(bool highlight);
	[[nodiscard]] bool isWholeRowSelected() const;
	[[nodiscard]] bool isWholeColumnSelected() const;

	Table *_table = nullptr;
	bool _selected = false;
	bool _locked = false;
	bool _highLight = false;
	bool _updatingGeometries = false;
	object_ptr<TopLeftWidget> _topLeftWidget;
	object_ptr<ToolView> _toolView;
	object_ptr<ItemDelegate> _delegate;
	HeaderView *_horizontalHeader = nullptr;
	HeaderView *_verticalHeader = nullptr;
	rpl::event_stream<bool> _selectedChanges;
	rpl::event_stream<bool> _lockedChanges;
	rpl::event_stream<bool> _highLightChanges;
	rpl::event_stream<QSize> _cellsSizeChanges;
	rpl::event_stream<QSize> _sizeChanges;
	rpl::event_stream<QList<QTableWidgetItem*>> _selectedItemChanges;
	mutable rpl::event_stream<int> _rowCountChanges;
	mutable rpl::event_stream<int> _columnCountChanges;
	rpl::event_stream<int> _columnResizeBegin;
	rpl::event_stream<int> _columnResizeEnd;
	rpl::event_stream<int> _rowResizeBegin;
	rpl::event_stream<int> _rowResizeEnd;
	rpl::event_stream<> _dragCellBorderBegin;
	rpl::event_stream<> _dragCellBorderMoving;
	rpl::event_stream<> _dragCellBorderEnd;
	rpl::event_stream<QMap<QTableWidgetItem*, QString>> _cellContentChanges;
	QVector<int> _cachedRowHeights;
	QVector<int> _cachedColumnWidths;
	QSize _cachedCellsSize = QSize(-1, -1);
	bool _mousePressed = false;
	QPoint _pressPos;
	int _keyboardRow = -1;
	int _keyboardColumn = -1;
	bool _rubberBandSelecting = false;
	QRect _rubberBandRect;
	bool _borderDragging = false;
	int _dragRow = -1;
	int _dragColumn = -1;
	int _dragNextRow = -1;
	int _dragNextColumn = -1;
	QPoint _lastDragPos;
	int _hoverRowBorder = -1;
	int _hoverColumnBorder = -1;
	int _hoverInsertColumn = -1;
	int _hoverInsertRow = -1;
	int _anchorRow = -1;
	int _anchorColumn = -1;
	bool _suppressCellsSizeNotify = false;
	QList<QTableWidgetSelectionRange> _selectionBeforePress;
	bool _editStartedByMouse = true;
	bool _imePreviewActive = false;
	QPersistentModelIndex _imePreviewIndex;
	QString _imePreviewText;
	QList<QInputMethodEvent::Attribute> _imePreviewAttributes;
	bool _deleteHighlight = false;

};

} // namespace Graphics::Item
