#pragma once

#include "Graphics/Item/item_excel.h"

#include <memory>

namespace Graphics::Item {

class ItemTopButton;

// The RFID data of a label: what a printer with an RFID encoder writes
// into the tag. Shown as faint frames along the label with the data in
// the middle and an "RFID" tab below the label; never printed.
class Rfid final : public Excel {
	Q_OBJECT

public:
	enum StorageArea : int {
		Epc = 1,
		User = 2,
	};
	enum DataType : int {
		Ascii = 0,
		Hex = 1,
	};

	Rfid(bool matchExcel, bool matchSerialNumber, QGraphicsItem *parent = nullptr);
	Rfid(
		const nlohmann::json &record,
		double ratio,
		bool matchExcel,
		bool matchSerialNumber,
		QGraphicsItem *parent = nullptr);
	~Rfid();

	[[nodiscard]] int ID() const override;
	[[nodiscard]] QString text() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;
	[[nodiscard]] int part() const override;
	[[nodiscard]] nlohmann::json serialization() const override;
	[[nodiscard]] QRectF paintRect() const override;
	void updatePaintRect() override;
	[[nodiscard]] bool hitMoveAreaTest(QPointF scenePoint) const override;
	[[nodiscard]] QPainterPath shape() const override;
	void setText(const QString &text) override;
	void setCodeFormat(int format) override;
	[[nodiscard]] int codeFormat() const override;
	[[nodiscard]] int noPaintHeight() const override;
	[[nodiscard]] int noPaintWidth() const override;

	[[nodiscard]] int rfidStorageArea() const;
	[[nodiscard]] int rfidDataType() const;
	void setRfidStorageArea(int area);
	void setRfidDataType(int type);
	// Each value change, after the element's general change notification.
	[[nodiscard]] rpl::producer<QString> textChanges() const;
	[[nodiscard]] rpl::producer<int> storageAreaChanges() const;
	[[nodiscard]] rpl::producer<int> dataTypeChanges() const;
	// Empty or non-printable ASCII text, or hexadecimal data holding
	// anything but hex digits.
	[[nodiscard]] bool isErrorRfidContent() const;

	// The label, and the tab below it, in item coordinates.
	[[nodiscard]] QRectF rfidContentRect() const;
	[[nodiscard]] QRectF rfidButtonRect() const;
	// Takes a rectangle with a positive size as the label, or the label of
	// the scene (notifying) for any other.
	void resetRect(const QRectF &rect);
	[[nodiscard]] ItemTopButton *deleteButton() const;

protected:
	QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
	void hoverEnterEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverLeaveEvent(QGraphicsSceneHoverEvent *e) override;
	void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
	void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;

private:
	void addDeleteButton();
	void dropDeleteButton();
	void paintRings(QPainter &p, QRectF content, bool invalid);
	void paintContent(QPainter &p, QRectF content, QRectF inner, bool invalid);
	void paintTab(QPainter &p, bool invalid);

	QString _text = QStringLiteral("123456");
	int _storageArea = Epc;
	int _dataType = Ascii;
	bool _hover = false;
	std::unique_ptr<ItemTopButton> _deleteButton;
	QRectF _content;
	// Set while the rectangle is being reset: asking a scene without a
	// rectangle of its own for one announces a new one, which comes back.
	bool _resetting = false;
	rpl::event_stream<QString> _textChanges;
	rpl::event_stream<int> _storageAreaChanges;
	rpl::event_stream<int> _dataTypeChanges;

};

// The RFID data check for a data type.
[[nodiscard]] bool IsErrorRfidContent(const QString &text, int dataType);

} // namespace Graphics::Item
