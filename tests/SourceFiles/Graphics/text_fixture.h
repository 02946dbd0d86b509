#pragma once

#include "Graphics/Item/item_text.h"

#include <nlohmann/json.hpp>

#include <QtGui/QImage>

#include <functional>
#include <memory>

namespace test::graphics {

// The family every measuring test pins.
inline constexpr auto kFixtureFamily = "DejaVu Sans";

// A new text element in the fixture family at the pixel size.
[[nodiscard]] std::unique_ptr<Graphics::Item::Text> MakeText(
	const QString &text,
	int pixelSize = 20);

// A text record as the writer makes it, with the fixture family.
[[nodiscard]] nlohmann::json TextRecord(const QString &text, int fontSize = 20);

// The element painted alone into an image of its bounding rectangle.
[[nodiscard]] QImage PaintElement(QGraphicsItem *item, double scale = 1.);
// How many pixels are darker than half.
[[nodiscard]] int DarkPixels(const QImage &image);

// The running program with an interface language, and its texts; back
// to English texts when it ends.
class ScopedInterface final {
public:
	explicit ScopedInterface(bool chinese);
	~ScopedInterface();

private:
	struct Data;
	std::unique_ptr<Data> _data;

};

// Runs the event loop until the condition holds.
bool PumpUntil(const std::function<bool()> &condition);
void PumpFor(int ms);

} // namespace test::graphics
