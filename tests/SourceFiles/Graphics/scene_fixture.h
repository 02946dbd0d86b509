#pragma once

#include "graphics_fixture.h"

#include <nlohmann/json.hpp>

#include <QtGui/QColor>

namespace test::graphics {

// The kind number of the painting test elements in records.
inline constexpr auto kSolidKind = 91;

// An element that fills its content with a colour (black by default), of
// any kind number, optionally transparent to presses.
class SolidElement final : public Graphics::Item::Base {
public:
	struct Options {
		int kind = kSolidKind;
		QColor color = Qt::black;
		bool rfid = false;
		bool transparent = false;
	};

	explicit SolidElement(Options options);
	SolidElement(
		const nlohmann::json &record,
		const Graphics::Item::ReadContext &context);

	[[nodiscard]] int ID() const override;
	[[nodiscard]] bool isRfidItem() const override;
	[[nodiscard]] bool isTouchedOnTransparentArea(QPointF point) const override;
	[[nodiscard]] nlohmann::json serialization() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;

	Options options;

};

// Registers the test kinds (plain and solid) for record reading.
void RegisterSceneTestKinds();

// A record of a test element with its content rectangle.
[[nodiscard]] nlohmann::json TestRecord(
	QRectF content,
	nlohmann::json overrides = nlohmann::json::object());

// A header of a label of the size and margins (mm: top, bottom, left,
// right) in a page direction.
[[nodiscard]] std::shared_ptr<Graphics::Template> MakeLabelHeader(
	QSizeF size,
	QMarginsF margins = {},
	Graphics::Direction pageDirection = Graphics::DirectionNormal);

// Places a solid element on the canvas, deselected.
SolidElement *AddSolid(
	Canvas &canvas,
	const QRectF &content,
	SolidElement::Options options = {});

} // namespace test::graphics
