#pragma once

#include "Graphics/Item/item_base.h"
#include "Graphics/Item/table_helper.h"
#include "ui/object_ptr.h"

#include <QtCore/QMap>
#include <QtGui/QFont>
#include <QtWidgets/QTableWidget>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class QMenu;
class QUndoCommand;

namespace Graphics::Item {

struct ReadContext;
class OverlayItem;
class TableProxyWidget;
class TableWidget;

namespace Command {
enum class Action : int;
} // namespace Command

// The table element: a grid of text cells with merged spans, shown by a
// table widget in a graphics proxy, with an overlay for the chrome.
class Table final : public Base {
public:
	// A new table of 2 x 2 empty cells.
	Table(const QPointF &position, QGraphicsItem *parent);
	// A table from its record; a record that cannot be built (a required
	// key missing, a negative count, more than 100 rows or columns)
	// throws RecordError.
	Table(const nlohmann::json &record, const ReadContext &context);
	~Table();

	[[nodiscard]] int ID() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;
	[[nodiscard]] int part() const override;
	[[nodiscard]] QSizeF minimumSize() const override;
	[[nodiscard]] QSizeF maximumSize() const override;
	[[nodiscard]] nlohmann::json serialization() const override;
	[[nodiscard]] bool hitMoveAreaTest(QPointF scenePoint) const override;
	[[nodiscard]] QRectF contentRect() const override;
	[[nodiscard]] QSizeF paintRectOffsetSize() const override;
	[[nodiscard]] QRectF bottomRightRect() const override;
	int updateCursor(QPointF point) override;
	QPainterPath shape() const override;

	// Cell defaults and cells.
	[[nodiscard]] QTableWidgetItem *createItem(const QString &text) const;
	void setDefaultFont(const QFont &font);
	[[nodiscard]] QFont defaultFont() const;
	void setTextAlignment(Qt::Alignment alignment);
	[[nodiscard]] Qt::Alignment textAlignment() const;
	void setRowSpacing(double spacing);
	[[nodiscard]] double rowSpacing() const;
	void setItemLineSpacing(QTableWidgetItem *item, double spacing);
	[[nodiscard]] double itemLineSpacing(QTableWidgetItem *item) const;
	[[nodiscard]] bool dragMovingFlag() const;
	// Removes the whole element; installed by the scene.
	void setDeleteItem(std::function<void()> callback);
	void setContentRect(const QRectF &rect, bool notify);
	[[nodiscard]] bool isMergeStartCell(int row, int column) const;

	// The table widget's own operations, unchecked and without commands.
	[[nodiscard]] int rowCount() const;
	[[nodiscard]] int columnCount() const;
	void setRowCount(int count);
	void setColumnCount(int count);
	void insertRow(int row);
	void insertColumn(int column);
	void removeRow(int row);
	void removeColumn(int column);
	void clear();
	void clearContents();
	[[nodiscard]] int rowHeight(int row) const;
	[[nodiscard]] int columnWidth(int column) const;
	void setRowHeight(int row, int height, bool notify);
	void setColumnWidth(int column, int width, bool notify);
	void setSpan(int row, int column, int rowSpan, int columnSpan);
	[[nodiscard]] int rowSpan(int row, int column) const;
	[[nodiscard]] int columnSpan(int row, int column) const;
	void clearSpans();
	[[nodiscard]] QAbstractItemModel *model() const;
	[[nodiscard]] QItemSelectionModel *selectionModel() const;
	void selectRow(int row);
	void selectColumn(int column);
	void clearSelection();
	[[nodiscard]] QList<QTableWidgetItem*> selectedItems() const;
	void setSelectedItems(const QList<QTableWidgetItem*> &items);
	[[nodiscard]] QTableWidgetItem *item(int row, int column) const;
	void setItem(int row, int column, QTableWidgetItem *item);
	[[nodiscard]] QTableWidgetItem *takeItem(int row, int column);
	void showToolView(bool show);
	[[nodiscard]] bool isEditing() const;
	[[nodiscard]] bool isSelectedRange() const;
	void closeCurrentEditor();
	// Reports the size of the cells on the widget's cells-size stream; the
	// element's rectangle follows.
	void notifyCellsSizeChanged();

	// Structure edits, each one undo command on the scene's view.
	void insertOneRowUp();
	void insertOneRowDown();
	void insertOneColLeft();
	void insertOneColRight();
	void insertRow(int position, int count, int height);
	void insertColumn(int position, int count, int width);
	void deleteRow(int position, int count);
	void deleteColumn(int position, int count);
	void deleteSelectedRow();
	void deleteSelectedCol();
	void mergeCell();
	void splitCell();

	// The scene's routing of mouse events to the tool view and the overlay.
	[[nodiscard]] bool isInToolViewArea(const QPointF &scenePos) const;
	bool dispatchToolViewMouseEvent(QGraphicsSceneMouseEvent *e, bool checkArea);
	bool dispatchOverlayMouseEvent(QGraphicsSceneMouseEvent *e, bool checkIcon);

	// A width or height typed into the position bar, beside the whole
	// units of the grid it settled on (saved as "askedWidth" and
	// "askedHeight"); each side is 0 where none was typed or the grid no
	// longer has the size it settled on for it.
	struct AskedSize {
		QSizeF size;
		QSizeF settled;

		friend inline bool operator==(const AskedSize &a, const AskedSize &b) {
			return (a.size == b.size) && (a.settled == b.settled);
		}
		friend inline bool operator!=(const AskedSize &a, const AskedSize &b) {
			return !(a == b);
		}
	};
	[[nodiscard]] AskedSize askedSize() const;
	// The sides of the size that were typed (the others keep theirs), for
	// the grid's size now.
	void takeAskedSize(QSizeF size, Qt::Orientations sides);
	// As the last undo step left it; an undo step gives it back.
	[[nodiscard]] AskedSize committedAskedSize() const;
	void commitAskedSize();
	void restoreAskedSize(const AskedSize &asked);

	// The table's parts.
	[[nodiscard]] TableWidget *tableWidget() const;
	[[nodiscard]] TableProxyWidget *proxyWidget() const;
	[[nodiscard]] OverlayItem *overlayItem() const;
	// The element is in the press that selected it (chrome waits for the
	// release).
	[[nodiscard]] bool isSelectingPress() const;
	// The double-click window of the proxy.
	[[nodiscard]] bool isClickPending() const;
	void stopClickPending();
	// Runs a context-menu action as the menu would.
	void menuAction(TableMenuAction action);
	// The callback every table command gets.
	[[nodiscard]] std::function<void(int, Command::Action)> undoCallback() const;
	[[nodiscard]] QSizeF implMinimumSize() const;
	[[nodiscard]] QSizeF implMaximumSize() const;

	// Streams.
	[[nodiscard]] rpl::producer<int> rowCountChanges() const;
	[[nodiscard]] rpl::producer<int> columnCountChanges() const;
	[[nodiscard]] rpl::producer<> dragCellBorderBeginEvent() const;
	[[nodiscard]] rpl::producer<> dragCellBorderMovingEvent() const;
	[[nodiscard]] rpl::producer<> dragCellBorderEndEvent() const;
	[[nodiscard]] rpl::producer<std::tuple<int, int>> beginEditEvent() const;
	[[nodiscard]] rpl::producer<std::tuple<int, int>> endEditEvent() const;
	[[nodiscard]] rpl::producer<QString> editorTextChanges() const;
	[[nodiscard]] rpl::producer<QList<QTableWidgetItem*>> selectedItemChanges() const;

	// Opens the context menu at the cursor; returns when it closes.
	void showMenu();
	// The context menu all tables share, null before the first opening.
	[[nodiscard]] static QMenu *SharedMenu();

	// Subscriptions that end with the element.
	using Base::lifetime;

protected:
	QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
	void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
	void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;
	void contextMenuEvent(QGraphicsSceneContextMenuEvent *e) override;
	void keyPressEvent(QKeyEvent *e) override;
	void keyReleaseEvent(QKeyEvent *e) override;

private:
	struct Record;
	class Impl;

	struct FromRecord {
	};
	Table(FromRecord, Record &&record, const ReadContext &context);
	[[nodiscard]] static Record ReadRecord(
		const nlohmann::json &record,
		double ratio);

	void createParts();
	void finishParts();
	void init();
	void showChrome();
	void hideChrome();
	void updateChildrenGeometry();
	void setRectFromWidgetSize(QSize size);
	[[nodiscard]] Graphics::Scene *editScene() const;
	void pushCommand(QUndoCommand *command);
	// Pushes a table command built from its state, when there is a view.
	template <typename CommandType>
	void pushEdit(const typename CommandType::State &state);
	// The first selected range, when one more row (column) fits; a full
	// table shows its warning.
	[[nodiscard]] std::optional<QTableWidgetSelectionRange> insertionRange(
		bool rows);
	void toast(int key);
	void columnBorderDragBegin(int column);
	void columnBorderDragEnd(int column);
	void rowBorderDragBegin(int row);
	void rowBorderDragEnd(int row);
	void commitContents(const QMap<QTableWidgetItem*, QString> &contents);
	void deleteFromToolView();
	void deleteWholeTable();
	[[nodiscard]] nlohmann::json cellObject(int row, int column) const;

	std::unique_ptr<Impl> _impl;
	object_ptr<TableWidget> _tableWidget;
	object_ptr<TableProxyWidget> _proxy;
	object_ptr<OverlayItem> _overlay;

};

} // namespace Graphics::Item
