#pragma once

#include "Graphics/Item/item_base.h"

#include <QtGui/QImage>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace Graphics {
class Scene;
class Template;
} // namespace Graphics

namespace test::graphics {

// A label read for printing at a resolution: a print scene whose units
// are the printer's dots, with the elements built from their records.
class PrintPage final {
public:
	// A label of the size in mm.
	PrintPage(int dpi, double widthMm = 100., double heightMm = 60.);
	~PrintPage();

	// The element of a record, built as the print preview does and added;
	// null when the record gives none.
	Graphics::Item::Base *add(const nlohmann::json &record);

	[[nodiscard]] Graphics::Scene *scene() const;
	[[nodiscard]] double ratio() const;

	// The page rendered in colour, white under the elements; the page's
	// memory is used again for the next page once the last one is dropped.
	[[nodiscard]] QImage render() const;
	// The page reduced to one bit per dot by the printer link.
	[[nodiscard]] QImage renderOneBit() const;
	// The page as the print loop hands it over: made pure black and white
	// for printing, then fitted and reduced to one bit.
	[[nodiscard]] QImage renderForPrinter() const;

private:
	int _dpi = 203;
	std::shared_ptr<Graphics::Template> _header;
	std::unique_ptr<Graphics::Scene> _scene;
	mutable QImage _page;

};

// A colour page made pure black and white for printing and reduced to one
// bit, as the print loop does.
[[nodiscard]] QImage PageForPrinter(const QImage &page);

// The text ZXing reads in an image (any format), or "" when it reads none.
[[nodiscard]] std::string ReadWithZXing(const QImage &image, int formats);

} // namespace test::graphics
