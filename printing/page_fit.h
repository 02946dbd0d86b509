#pragma once

#include <QtGui/QImage>

namespace Ui::Platform {

// Fits a page to a print head of headWidth dots: a wider page is cut and
// a narrower one placed by the mould type (0 left, 1 centre, 2 right),
// then reduced to one bit per dot unless oneBit is false. A null image
// for a head without width.
[[nodiscard]] QImage FitPageToHead(
	const QImage &page,
	int headWidth,
	int mouldType,
	bool oneBit);

} // namespace Ui::Platform
