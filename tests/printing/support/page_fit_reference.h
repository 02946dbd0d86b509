#pragma once

#include <QtGui/QImage>

namespace Testing {

// The plain fit kept to check the fast one against: the page painted on
// a white image of the head's width, then reduced to one bit with the
// platform's default conversion.
[[nodiscard]] QImage ReferenceFitPageToHead(
	const QImage &page,
	int headWidth,
	int mouldType,
	bool oneBit);

} // namespace Testing
