#pragma once

#include <QtGui/QImage>

namespace test {

// A 50 x 30 mm label page as the print scene renders it at dpi dots per
// inch: two lines of antialiased text, a bar code of 1 to 4 module bars
// with its text and a 2-D code; mostly white, plain ARGB.
[[nodiscard]] QImage LabelPage(int dpi);

// A photo-like opaque picture: smooth colour ramps with a little noise
// and a few darker shapes.
[[nodiscard]] QImage PhotoPage(int width, int height);

} // namespace test
