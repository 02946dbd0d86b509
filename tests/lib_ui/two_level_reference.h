#pragma once

#include <QtGui/QImage>

#include <cstdint>

namespace test {

// The plain two-level conversion, pixel by pixel, kept to check the fast
// one against: error diffusion in smooth areas, threshold on edges, lone
// specks in light areas removed.
[[nodiscard]] QImage ReferenceConvertToGrayscale(const QImage &image);
[[nodiscard]] int ReferenceGrayOverWhite(std::uint32_t argb);

} // namespace test
