#pragma once

#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "rpl/producer.h"
#include "ui/override_cursor.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtWidgets/QGraphicsObject>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace Graphics {
class Scene;
class View;
} // namespace Graphics

namespace Graphics::Item {

// The errors an element reports to its scene.
enum class ItemError : int {
	// A locked element joined a multiple selection.
	NotSupportMultiSelection = 0,
};

// The resize handles of an element, one bit each.
struct DirectPart {
	enum Value : int {
		None = 0,
		TopLeft = 1,
		Top = 2,
		TopRight = 4,
		Left = 8,
		Right = 16,
		BottomLeft = 32,
		Bottom = 64,
		BottomRight = 128,
		// A point inside the element but on no handle.
		MoveArea = 256,
	};
};

// The line patterns of shape outlines and lines.
namespace LinePattern {

enum Value : int {
	Solid = 0,
	Dashes = 1,
	Dots = 2,
	DashDot = 3,
	DashDotDot = 4,
};

[[nodiscard]] Qt::PenStyle toPenStyle(int pattern);
[[nodiscard]] int fromLinePenStyle(Qt::PenStyle style);

} // namespace LinePattern

// The base of every label element: its rectangle in item coordinates with
// room for half a handle on each side that has handles, the handles and
// the lock, the selection rules of the canvas, the mirror pairing, the
// change streams and the JSON record.
class Base : public QGraphicsObject {
	Q_OBJECT

public:
	Base(QGraphicsItem *parent, bool isMirrorSelected);
	~Base();

	// Overridden item and element operations, in slot order.
	[[nodiscard]] int type() const override;
	[[nodiscard]] virtual int ID() const = 0;
	[[nodiscard]] virtual QString text() const;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;
	// The handles the element shows, DirectPart bits.
	[[nodiscard]] virtual int part() const;
	[[nodiscard]] virtual QSizeF minimumSize() const;
	[[nodiscard]] virtual QSizeF maximumSize() const;
	[[nodiscard]] QRectF boundingRect() const override;
	virtual void setTopLeft(QPointF point);
	virtual void setBottomRight(QPointF point);
	virtual void onLockChanged(bool locked);
	[[nodiscard]] virtual nlohmann::json serialization() const;
	[[nodiscard]] virtual bool isInFocus() const;
	virtual void rotate(bool clockwise);
	[[nodiscard]] virtual bool isCopyable() const;
	[[nodiscard]] virtual bool isCuttable() const;
	[[nodiscard]] virtual bool isMatchExcel() const;
	virtual void setMatchExcel(bool match);
	[[nodiscard]] virtual bool isMatchSerialNumber() const;
	virtual void setMatchSerialNumber(bool match);
	[[nodiscard]] virtual bool isRfidItem() const;
	virtual void setRfidItem(bool rfid);
	// The area the element draws its content into.
	[[nodiscard]] virtual QRectF paintRect() const;
	virtual void updatePaintRect();
	[[nodiscard]] virtual int hitNodeTest(QPointF point) const;
	// Whether the left button is down on one of the element's handles.
	[[nodiscard]] bool isPressedOnHandle() const;
	[[nodiscard]] virtual bool hitMoveAreaTest(QPointF scenePoint) const;
	[[nodiscard]] virtual bool allowsSceneDragMove() const;
	[[nodiscard]] virtual QRectF contentRect() const;
	[[nodiscard]] virtual QSizeF paintRectOffsetSize() const;
	[[nodiscard]] virtual bool isFixedWidth() const;
	virtual void setIsFixedWidth(bool fixed);
	// While one lives, a new rectangle leaves the fixed-width flag as it
	// is: undo and redo set the flag their command recorded.
	class KeepFixedWidth final {
	public:
		KeepFixedWidth();
		~KeepFixedWidth();

		KeepFixedWidth(const KeepFixedWidth &) = delete;
		KeepFixedWidth &operator=(const KeepFixedWidth &) = delete;

	};
	[[nodiscard]] static bool FixedWidthKept();
	[[nodiscard]] virtual bool isTouchedOnTransparentArea(QPointF point) const;
	virtual void setMultiSelection(bool multiSelection);

protected:
	QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
	void hoverEnterEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverLeaveEvent(QGraphicsSceneHoverEvent *e) override;
	void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
	void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;

public:
	[[nodiscard]] virtual QRectF topLeftRect() const;
	[[nodiscard]] virtual QRectF bottomRightRect() const;
	// Sets the cursor for the point and returns the part under it.
	virtual int updateCursor(QPointF point);
	// 0, or the width to height ratio that the setters keep.
	[[nodiscard]] virtual double widthDivHeight() const;
	// 0, or the width that vertical resizing imposes.
	[[nodiscard]] virtual double autoWidth() const;
	[[nodiscard]] virtual bool getIsMirrorSelected() const;
	virtual void setIsMirrorSelected(bool mirror);

	// Geometry, in item coordinates.
	[[nodiscard]] QRectF rect() const;
	void setRect(const QRectF &rect, bool notify);
	void setRect(double x, double y, double width, double height);
	void setRect(double x, double y, QSize size);
	void setLeft(double x);
	void setTop(double y);
	void setRight(double x);
	void setBottom(double y);
	void setTopRight(QPointF point);
	void setBottomLeft(QPointF point);
	[[nodiscard]] QRectF sceneContentRect() const;
	// The scene point of the bounding rectangle's top-left corner as it
	// would be without the rotation.
	[[nodiscard]] QPointF getTopLeft() const;
	[[nodiscard]] static QSizeF stretchSize();
	// The shorter side of the current document's printable area; needs an
	// open document.
	[[nodiscard]] static int getInitHeight();
	void alignLeft();
	void alignHorCenter();
	void alignRight();
	void alignTop();
	void alignVerCenter();
	void alignBottom();

	// Lock, selection and highlight.
	[[nodiscard]] bool isLocked() const;
	void setLocked(bool locked);
	[[nodiscard]] bool isMultiSelection() const;
	// A mouse drag is moving the element (not resizing it).
	[[nodiscard]] bool isMovedByMouse() const;
	void setHighLight(bool highLight);
	[[nodiscard]] bool isHighLight() const;

	// Handles.
	[[nodiscard]] QRectF horTopCenterRect() const;
	[[nodiscard]] QRectF topRightRect() const;
	[[nodiscard]] QRectF verLeftCenterRect() const;
	[[nodiscard]] QRectF verRightCenterRect() const;
	[[nodiscard]] QRectF bottomLeftRect() const;
	[[nodiscard]] QRectF horBottomCenterRect() const;
	[[nodiscard]] QRectF lockIconRect() const;
	[[nodiscard]] bool has(int part) const;
	[[nodiscard]] bool hasLeft() const;
	[[nodiscard]] bool hasRight() const;
	[[nodiscard]] bool hasTop() const;
	[[nodiscard]] bool hasBottom() const;
	[[nodiscard]] bool hasTopLeft() const;
	[[nodiscard]] bool hasTopRight() const;
	[[nodiscard]] bool hasBottomLeft() const;
	[[nodiscard]] bool hasBottomRight() const;
	// The handle as seen on screen after the rotation.
	[[nodiscard]] int toLogicDirectPart(int part) const;
	[[nodiscard]] bool isNormalDirect() const;
	void drawControl(QPainter *painter, int x, int y, bool visible);
	void drawControl(QPainter *painter, QPointF point, bool visible);
	// Clips an unscaled painter to its whole device, inside a saved
	// state, before a thin frame is stroked: a thin antialiased line under
	// a clip rectangle of the painter's own is written pixel by pixel
	// straight into the image, without one it goes span by span through
	// the widget's clip. Unscaled the two write the same pixels, in far
	// fewer steps; scaled, their rounding differs by a level in places,
	// so a scaled painter is left as it is.
	static void PrepareFrameStroke(QPainter *painter);

	// Streams.
	[[nodiscard]] rpl::producer<bool> lockedChanges() const;
	[[nodiscard]] rpl::producer<bool> selectedChanges() const;
	[[nodiscard]] rpl::producer<QRectF> rectChanges() const;
	[[nodiscard]] rpl::producer<QRectF> positionChanging() const;
	[[nodiscard]] rpl::producer<QRectF> positionChanged() const;
	[[nodiscard]] rpl::producer<bool> multiSelectionChanges() const;
	[[nodiscard]] rpl::producer<> changes() const;
	[[nodiscard]] rpl::producer<> lockIconClicked() const;
	[[nodiscard]] rpl::producer<ItemError> errorNotify() const;
	void notifyChanged();
	void notifyError(ItemError error);
	// Fires lockIconClicked(), for elements whose chrome takes the click.
	void notifyLockIconClicked();

	// The record as compact JSON text, keys in byte order.
	[[nodiscard]] std::string toStdString() const;
	[[nodiscard]] QString toQString() const;
	[[nodiscard]] QByteArray toQByteArray() const;

	// Mirror pairing.
	[[nodiscard]] QString mirrorId() const;
	void setMirrorId(const QString &id);
	[[nodiscard]] Base *mirrorItem() const;
	// Ties two elements as each other's partner; null unties this one.
	void setMirrorItem(Base *partner);
	void moveMirrorItem();
	void syncToMirrorObj();

	// A number given at construction, unique among the elements of the
	// process and never reused; undo commands find elements again by it.
	[[nodiscard]] quint64 elementId() const;

	// The scene and view the element is shown in, or null.
	[[nodiscard]] Graphics::Scene *graphicsScene() const;
	[[nodiscard]] Graphics::View *graphicsView() const;

protected:
	// The zoom of the view showing the element, in percent.
	[[nodiscard]] int viewZoom() const;
	// The handle side with zoom compensation.
	[[nodiscard]] int compensatedHandleSize() const;
	[[nodiscard]] QColor selectColor() const;
	// The highlight stream; it has no getter.
	[[nodiscard]] rpl::producer<bool> highLightChanges() const;
	[[nodiscard]] rpl::lifetime &lifetime();

	// Mouse state.
	int currentPart = 0;
	bool movedByMouse = false;
	QPointF pressPos;
	QPointF pressAnchor;
	bool pressed = false;
	bool lockIconHovered = false;

private:
	struct Corner {
		double width = 0.;
		double height = 0.;
	};

	[[nodiscard]] QRectF handleRect(QPointF centre) const;
	[[nodiscard]] QRectF compensated(const QRectF &handle) const;
	[[nodiscard]] Corner cornerSize(double width, double height) const;
	void applyEdges(QRectF rect);
	// Moves one edge when the size it leaves is allowed.
	void moveEdge(Qt::Edge edge, double value);
	[[nodiscard]] bool selectionAnswer(bool value, Graphics::Scene *scene);
	void followByMirror();

	const quint64 _elementId = 0;
	rpl::event_stream<> _lockIconClicks;
	bool _fixedWidth = false;
	bool _locked = false;
	bool _multiSelection = false;
	rpl::event_stream<bool> _lockedChanges;
	rpl::lifetime _lifetime;
	QRectF _rect;
	rpl::event_stream<QRectF> _rectChanges;
	rpl::event_stream<QRectF> _positionChanging;
	rpl::event_stream<QRectF> _positionChanged;
	rpl::event_stream<bool> _selectedChanges;
	rpl::event_stream<bool> _multiSelectionChanges;
	mutable std::unique_ptr<rpl::event_stream<>> _changes;
	mutable std::unique_ptr<rpl::event_stream<ItemError>> _errors;
	bool _isMirrorSelected = false;
	QString _mirrorId;
	Base *_mirrorItem = nullptr;
	bool _highLight = false;
	rpl::event_stream<bool> _highLightChanges;
	Ui::OverrideCursor _overrideCursor;

};

// Scene items and elements.
[[nodiscard]] Base *CovertBaseItem(QGraphicsItem *item);
template <typename T>
[[nodiscard]] T *CovertQGraphicsItem(QGraphicsItem *item) {
	return dynamic_cast<T*>(item);
}
[[nodiscard]] QList<Base*> CovertBaseItems(const QList<QGraphicsItem*> &items);
[[nodiscard]] QGraphicsItem *CovertBaseTQGraphicsItem(Base *item);
[[nodiscard]] QList<QGraphicsItem*> CovertBaseTQGraphicsItems(
	const QList<Base*> &items);

// Whether the selected items cannot share one property page.
[[nodiscard]] bool conflict(const QList<QGraphicsItem*> &items);

} // namespace Graphics::Item
