#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QProxyStyle>

#include <memory>

namespace Ui {
class IconButton;
} // namespace Ui

namespace Graphics::Item {

class Table;
class TableWidget;

// Paints the header sections as rounded bars without labels.
class HeaderViewStyle final : public QProxyStyle {
public:
	HeaderViewStyle();

	void setDeleteHighlight(bool highlight);
	[[nodiscard]] bool deleteHighlight() const;

	void drawControl(
		ControlElement element,
		const QStyleOption *option,
		QPainter *painter,
		const QWidget *widget) const override;

private:
	bool _deleteHighlight = false;

};

// The row or column bar of a table.
class HeaderView final : public QHeaderView {
public:
	HeaderView(Qt::Orientation orientation, QWidget *parent);
	~HeaderView();

	[[nodiscard]] HeaderViewStyle *headerStyle() const;
	// A left press on a section begins, its release ends a selection.
	[[nodiscard]] rpl::producer<> beginSelectSection() const;
	[[nodiscard]] rpl::producer<> endSelectSection() const;

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;

private:
	std::unique_ptr<HeaderViewStyle> _style;
	rpl::event_stream<> _beginSelectSection;
	rpl::event_stream<> _endSelectSection;

};

// The square where the two headers meet: the move handle of a selected
// table.
class TopLeftWidget final
	: public Ui::RpWidgetBase<QWidget, Ui::RpWidgetDefaultTraits> {
public:
	explicit TopLeftWidget(QWidget *parent);

	[[nodiscard]] const QPainterPath &path() const;
	[[nodiscard]] bool isHovered() const;

protected:
	void mouseMoveEvent(QMouseEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void enterEventHook(QEnterEvent *e) override;
	void leaveEventHook(QEvent *e) override;

private:
	void setHovered(bool hovered);

	QPainterPath _path;
	bool _hovered = false;

};

// The merge, split and delete buttons shown over the cell selection.
class ToolView final : public Ui::RpWidget {
public:
	explicit ToolView(QWidget *parent);
	~ToolView();

	void setDeleteButtonToolTip(const QString &text);
	void showMergeButton(bool show);
	void showSplitButton(bool show);
	void showDeleteButton(bool show);
	[[nodiscard]] Ui::IconButton *mergeButton() const;
	[[nodiscard]] Ui::IconButton *splitButton() const;
	[[nodiscard]] Ui::IconButton *deleteButton() const;

	[[nodiscard]] rpl::producer<> mergeClicked() const;
	[[nodiscard]] rpl::producer<> splitClicked() const;
	[[nodiscard]] rpl::producer<> deleteClicked() const;
	// True while the pointer is over the delete button.
	[[nodiscard]] rpl::producer<bool> deleteHovered() const;
	// Drops the pointer state of the delete button.
	void resetDeleteHover();

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	void prepare();

	object_ptr<Ui::IconButton> _mergeButton;
	object_ptr<Ui::IconButton> _splitButton;
	object_ptr<Ui::IconButton> _deleteButton;
	QObject *_deleteFilter = nullptr;
	bool _deleteHover = false;
	rpl::event_stream<> _mergeClicked;
	rpl::event_stream<> _splitClicked;
	rpl::event_stream<> _deleteClicked;
	rpl::event_stream<bool> _deleteHovered;

};

// Shows the table widget in the scene as a child item of the element.
class TableProxyWidget final : public QGraphicsProxyWidget {
public:
	TableProxyWidget(Table *table, TableWidget *widget);
	~TableProxyWidget();

	void updateCursor(const QPointF &pos);
	// The cells, the headers while they show, and the tool view.
	[[nodiscard]] QPainterPath collideingShape() const;
	QPainterPath shape() const override;

protected:
	bool sceneEvent(QEvent *e) override;
	void hoverEnterEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverLeaveEvent(QGraphicsSceneHoverEvent *e) override;
	void contextMenuEvent(QGraphicsSceneContextMenuEvent *e) override;

private:
	[[nodiscard]] bool passesHover() const;

	Table *_table = nullptr;
	TableWidget *_tableWidget = nullptr;

};

} // namespace Graphics::Item
