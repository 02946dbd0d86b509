/*
 * Crops or pads a page sideways to the head's width by plain painting, without scaling and with
 * the height kept; a width below 1 gives a null image.
 */
#include "page_fit_reference.h"

#include <QtGui/QPainter>

namespace Testing {

QImage ReferenceFitPageToHead(
		const QImage &page,
		int headWidth,
		int mouldType,
		bool oneBit) {
	auto result = QImage();
	if (headWidth < 1) {
		return result;
	} else if (page.width() == headWidth) {
		result = page;
	} else {
		// Palette formats are painted in RGB32, since QPainter cannot draw on an Indexed8 image.
		const auto format = [&] {
			switch (page.format()) {
			case QImage::Format_Invalid:
			case QImage::Format_Mono:
			case QImage::Format_MonoLSB:
			case QImage::Format_Indexed8: return QImage::Format_RGB32;
			default: return page.format();
			}
		}();
		result = QImage(headWidth, page.height(), format);
		result.fill(Qt::white);
		// With 100 columns to spare or to cut, type 1 centres at 50, type 2 aligns right at 100,
		// and others stay left at 0.
		const auto shift = [&](int extra) {
			switch (mouldType) {
			case 1: return extra / 2;
			case 2: return extra;
			}
			return 0;
		};
		auto p = QPainter(&result);
		p.setRenderHint(QPainter::Antialiasing, false);
		p.setRenderHint(QPainter::TextAntialiasing, false);
		if (page.width() > headWidth) {
			p.drawImage(0, 0, page, shift(page.width() - headWidth), 0, headWidth, page.height());
		} else {
			p.drawImage(shift(headWidth - page.width()), 0, page);
		}
	}
	return oneBit ? result.convertToFormat(QImage::Format_Mono) : result;
}

} // namespace Testing
