#pragma once

#include "Graphics/Item/item_base.h"

#include <QtGui/QPolygonF>

#include <functional>
#include <optional>

namespace Graphics::Item {

// The base of the elements whose content can come from a spreadsheet
// column or a serial number: the binding flags, the serial-number text,
// the outline with the edit-icon tab, the edit icon and the background of
// a selected bound element.
class Excel : public Base {
	Q_OBJECT

public:
	Excel(
		QGraphicsItem *parent,
		bool matchExcel,
		bool matchSerialNumber,
		bool isMirrorSelected,
		bool isRfidItem);

	[[nodiscard]] int ID() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;
	[[nodiscard]] bool isCopyable() const override;
	[[nodiscard]] bool isCuttable() const override;
	[[nodiscard]] bool isMatchExcel() const override;
	void setMatchExcel(bool match) override;
	// The element's record with its binding switched off for the moment
	// of writing it; the element is left as it was (its frame and outline
	// too, which switching the binding lays out anew).
	[[nodiscard]] QByteArray unboundRecord();
	// What the element laid out for itself beyond its frame (the width a
	// code was asked), given back by the result once the frame is back.
	[[nodiscard]] virtual std::function<void()> keepLayout();
	[[nodiscard]] bool isMatchSerialNumber() const override;
	void setMatchSerialNumber(bool match) override;
	[[nodiscard]] bool isRfidItem() const override;
	void setRfidItem(bool rfid) override;
	[[nodiscard]] QRectF paintRect() const override;
	void updatePaintRect() override;
	[[nodiscard]] bool hitMoveAreaTest(QPointF scenePoint) const override;
	[[nodiscard]] bool getIsMirrorSelected() const override;
	void setIsMirrorSelected(bool mirror) override;

	// Shows the content (the content elements override it).
	virtual void setText(const QString &text);
	// A content likely shown soon: the element may get ready for it (a
	// code has it encoded ahead). Nothing changes on screen.
	virtual void prepareText(const QString &text);
	virtual void setTextWidth(double width);
	virtual void setCodeFormat(int format);
	[[nodiscard]] virtual int codeFormat() const;
	// Room inside the rectangle that the content does not paint.
	[[nodiscard]] virtual int noPaintHeight() const;
	[[nodiscard]] virtual int noPaintWidth() const;

protected:
	void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override;
	void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
	void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) override;

public:
	[[nodiscard]] QPainterPath shape() const override;

	// (s, s) for bar codes and two-dimensional codes, (s, 0) otherwise.
	[[nodiscard]] QSizeF getHandleSize() const;
	void initExcelPolygon();
	void initializedRect();
	[[nodiscard]] QRectF horEditIconRect() const;
	[[nodiscard]] bool isEditIconHit(QPointF point) const;
	void drawCustomBackground(QPainter *painter);
	// Re-places the element inside the label by its alignments.
	void moveAlign();
	void updateSerialNumberText();
	void setNumberLength(int length);
	void setStart(int start);
	void setIncrement(int increment);
	// From the rectangle's top to the content's, as the size bar shows it.
	[[nodiscard]] double getItemOffsetHeight() const;
	[[nodiscard]] const QPolygonF &outline() const;
	// The label alignments as a press found them: a drag clears them, and
	// its undo step gives them back. Taking them forgets them.
	struct AlignFlags {
		int horizontal = 0;
		int vertical = 0;
	};
	[[nodiscard]] std::optional<AlignFlags> takeAlignAtPress();
	// An outline taken before, given back with its rectangle.
	void setOutline(const QPolygonF &outline);
	// The user asked to edit the binding.
	[[nodiscard]] rpl::producer<> editEvent() const;

	// Serial number; the scene, the panels and the print preview set these
	// directly and then call updateSerialNumberText().
	int serialNoStart = 1;
	int serialNoIncrement = 1;
	QString serialNoPrefix;
	QString serialNoSuffix;
	int serialNoLength = 1;
	int serialNoCurrent = 0;
	int serialNoIndex = 0;
	// The bound spreadsheet column; -1 none.
	int excelTextColumn = -1;
	// Where moveAlign() puts the element: 1 left (top), 2 centre, 3 right
	// (bottom); 0 leaves that axis.
	int horizontalAlign = 0;
	int verticalAlign = 0;

private:
	QPolygonF _outline;
	rpl::event_stream<> _editEvents;
	bool _isMatchExcel = false;
	bool _isMatchSerialNumber = false;
	bool _isMirrorSelected = false;
	bool _isRfidItem = false;
	bool _pressedOnEditIcon = false;
	std::optional<AlignFlags> _alignAtPress;

};

// The other element of a mirror pair (the copy of a source, the source of
// a copy), or null.
[[nodiscard]] Excel *MirrorPartner(Excel *element);

// The number start + index * increment, held at the int range.
[[nodiscard]] int SerialNumberValue(int start, int index, int increment);
// The serial-number text: prefix, the number zero-padded to the length
// (at least 1), suffix.
[[nodiscard]] QString SerialNumberText(
	const QString &prefix,
	int number,
	int length,
	const QString &suffix);

} // namespace Graphics::Item
