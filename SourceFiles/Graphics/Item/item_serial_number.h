#pragma once

#include "Graphics/Item/item_text.h"

namespace Graphics::Item {

// The serial-number element: a text element always bound to a serial
// number, showing prefix, number and suffix.
class SerialNumber final : public Text {
	Q_OBJECT

public:
	explicit SerialNumber(const QPointF &pos, QGraphicsItem *parent = nullptr);
	SerialNumber(
		const nlohmann::json &record,
		double ratio,
		QGraphicsItem *parent = nullptr,
		bool renderOnly = false,
		bool printRendering = false);
	~SerialNumber();

	[[nodiscard]] int ID() const override;
	[[nodiscard]] nlohmann::json serialization() const override;
	[[nodiscard]] bool isEditable() const override;

	// The number padded with zeros to the field width; plain for a length
	// of 0 or less.
	[[nodiscard]] static QString numberFormat(int value, int length);

	void updateText();
	void setIndex(int index);
	void setStart(int start);
	void setIncrement(int increment);
	void setNumberLength(int length);
	void next();
	void last();

protected:
	void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) override;

private:
	void recomputeCurrent();

};

} // namespace Graphics::Item
