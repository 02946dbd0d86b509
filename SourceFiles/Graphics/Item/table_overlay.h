#pragma once

#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "rpl/producer.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsObject>
#include <QtWidgets/QGraphicsProxyWidget>

#include <vector>

class QHeaderView;

namespace Graphics::Item {

class Table;

// Shows the cell editor over the table.
class CellEditorProxy final : public QGraphicsProxyWidget {
public:
	CellEditorProxy(QGraphicsItem *parent, QWidget *editor);
	~CellEditorProxy();

	[[nodiscard]] QWidget *editor() const;

private:
	QPointer<QWidget> _editor;

};

// Lies over the table's cells: the insert points on the header bars, the
// insert button under the pointer, the resize handle, the lock icon, the
// highlight frame and the cell editor's proxy.
class OverlayItem final : public QGraphicsObject {
public:
	explicit OverlayItem(Table *table);
	~OverlayItem();

	void setHeaders(QHeaderView *horizontal, QHeaderView *vertical);
	void init();
	void setBounds(const QRectF &bounds);

	QRectF boundingRect() const override;
	QPainterPath shape() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;

	// Recomputes the hovered insert point at a position of the overlay.
	void checkHover(const QPointF &pos);
	[[nodiscard]] bool isInsertIconArea(const QPointF &pos) const;
	void insertOneRow();
	void insertOneColumn();

	[[nodiscard]] int hoverIndex() const;
	[[nodiscard]] QRectF hoverIconRect() const;
	[[nodiscard]] bool isLockIconHovered() const;
	[[nodiscard]] bool isResizing() const;
	// The insert points, positions 0 to the count.
	[[nodiscard]] std::vector<QRectF> columnInsertPoints() const;
	[[nodiscard]] std::vector<QRectF> rowInsertPoints() const;
	[[nodiscard]] CellEditorProxy *editorProxy() const;

	[[nodiscard]] rpl::producer<> resizeStarted() const;
	[[nodiscard]] rpl::producer<> resizeFinished() const;
	[[nodiscard]] rpl::producer<int> hoveredColumnBoundary() const;
	[[nodiscard]] rpl::producer<int> hoveredRowBoundary() const;

	void updateShape();
	void updateHorIconRect();
	void updateVerIconRect();

protected:
	void hoverEnterEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverLeaveEvent(QGraphicsSceneHoverEvent *e) override;
	void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;

private:
	[[nodiscard]] bool editableChrome() const;
	[[nodiscard]] QRectF headerGeometry(QHeaderView *header) const;
	[[nodiscard]] int columnCount() const;
	[[nodiscard]] int rowCount() const;
	void updateCursor(const QPointF &pos);
	void drawBorder(QPainter *painter);
	void drawControl(QPainter *painter);
	void drawLockIcon(QPainter *painter);

	const QSizeF _insertPointSize;
	const QSizeF _rowInsertIconSize;
	const QSizeF _columnInsertIconSize;
	Table *_table = nullptr;
	QPointer<QHeaderView> _horizontalHeader;
	QPointer<QHeaderView> _verticalHeader;
	CellEditorProxy *_editorProxy = nullptr;
	QImage _insertPointImage;
	QImage _rowInsertImage;
	QImage _columnInsertImage;
	rpl::event_stream<> _resizeStarted;
	rpl::event_stream<> _resizeFinished;
	rpl::event_stream<int> _hoveredColumnBoundary;
	rpl::event_stream<int> _hoveredRowBoundary;
	rpl::lifetime _lifetime;
	QRectF _bounds;
	QPainterPath _shapePath;
	QRectF _hoverIconRect;
	int _hoverIndex = -1;
	bool _lockIconHovered = false;
	bool _lockIconPressed = false;
	QPointF _resizePressPos;
	QPointF _resizeStartBottomRight;
	bool _resizing = false;
	// One entry per boundary: the count of the header + 1, at least 11.
	std::vector<QRectF> _columnInsertPoints;
	std::vector<QRectF> _rowInsertPoints;

};

} // namespace Graphics::Item
