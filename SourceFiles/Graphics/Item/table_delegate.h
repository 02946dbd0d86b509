#pragma once

#include "Graphics/Item/table_helper.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "rpl/producer.h"
#include "ui/rp_widget.h"

#include <QtCore/QHash>
#include <QtWidgets/QItemDelegate>
#include <QtWidgets/QTextEdit>

#include <tuple>

class QTableWidget;

namespace Graphics::Item {

class Table;

// The in-place editor of a cell: a plain text edit whose text stands
// vertically centred, with the cell's line spacing.
class CellTextEditor final
	: public Ui::RpWidgetBase<QTextEdit, Ui::RpWidgetDefaultTraits> {
public:
	CellTextEditor(TableHelper::Positions position, QWidget *parent);

	void setLineSpacing(double spacing);
	[[nodiscard]] double lineSpacing() const;
	[[nodiscard]] TableHelper::Positions position() const;
	void setCellRect(const QRect &rect);
	[[nodiscard]] QRect cellRect() const;
	// Replaces the text and puts the cursor at its end.
	void setTextAtEnd(const QString &text);

	void updateLineSpacing();
	void adjustHeight();
	[[nodiscard]] QPoint mapToDocument(const QPoint &point) const;

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;
	void mouseDoubleClickEvent(QMouseEvent *e) override;
	void mouseMoveEvent(QMouseEvent *e) override;
	void keyPressEvent(QKeyEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void insertFromMimeData(const QMimeData *source) override;

private:
	[[nodiscard]] QMouseEvent mapped(QMouseEvent *e) const;

	double _lineSpacing = 1.;
	TableHelper::Positions _position;
	QRect _cellRect;

};

// Paints the cells, measures them and creates, places and retires the
// cell editor.
class ItemDelegate final : public QItemDelegate {
public:
	ItemDelegate(QTableWidget *tableWidget, Table *table);

	void setDeleteHighlight(bool highlight);
	[[nodiscard]] bool deleteHighlight() const;
	[[nodiscard]] CellTextEditor *currentEditor() const;

	[[nodiscard]] rpl::producer<std::tuple<int, int>> beginEditEvent() const;
	[[nodiscard]] rpl::producer<std::tuple<int, int>> endEditEvent() const;
	[[nodiscard]] rpl::producer<QRect> editorUpdateGeometry() const;
	[[nodiscard]] rpl::producer<QWidget*> editorCreatedEvents() const;
	[[nodiscard]] rpl::producer<QWidget*> editorDestroyedEvents() const;
	[[nodiscard]] rpl::producer<QString> editorTextChanges() const;

	void paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;
	QSize sizeHint(
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;
	QWidget *createEditor(
		QWidget *parent,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;
	void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
	void setEditorData(QWidget *editor, const QModelIndex &index) const override;
	void setModelData(
		QWidget *editor,
		QAbstractItemModel *model,
		const QModelIndex &index) const override;
	void updateEditorGeometry(
		QWidget *editor,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;

	// The laid-out lines of a text at a width, as the cell draws them.
	[[nodiscard]] static QStringList layoutLines(
		const QString &text,
		int width,
		const QFont &font,
		Qt::Alignment alignment,
		double lineSpacing);
	// Draws lines in a cell rectangle with the font, alignment and line
	// spacing; print mode rounds every box and draws plain characters
	// without antialiasing.
	static void drawLines(
		QPainter *painter,
		const QRect &rect,
		const QFont &font,
		Qt::Alignment alignment,
		double lineSpacing,
		const QStringList &lines,
		bool printMode);

protected:
	void drawDisplay(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QRect &rect,
		const QString &text) const override;
	void drawFocus(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QRect &rect) const override;

private:
	void drawText(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const;
	void drawDefaultText(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QString &text) const;
	void drawTextWithStringList(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QStringList &lines) const;
	void drawBorder(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const;
	[[nodiscard]] QSizeF doTextLayout(
		const QString &text,
		int width,
		const QFont &font) const;
	[[nodiscard]] bool printMode() const;

	QTableWidget *_tableWidget = nullptr;
	Table *_table = nullptr;
	bool _deleteHighlight = false;
	mutable rpl::event_stream<std::tuple<int, int>> _beginEdit;
	mutable rpl::event_stream<std::tuple<int, int>> _endEdit;
	mutable rpl::event_stream<QWidget*> _editorCreated;
	mutable rpl::event_stream<QRect> _editorGeometry;
	mutable rpl::event_stream<QString> _editorText;
	mutable rpl::event_stream<QWidget*> _editorDestroyed;
	mutable double _lineSpacing = 1.;
	mutable CellTextEditor *_currentEditor = nullptr;
	mutable QHash<QString, QStringList> _lineCache;

};

// The cell outline geometry shared by the cell borders and the selection:
// the rectangle drawn as four lines with a 3-wide pen, inset on the
// table's outer edges.
void DrawCellOutline(
	QPainter *painter,
	const QRect &rect,
	TableHelper::Positions position);

} // namespace Graphics::Item
