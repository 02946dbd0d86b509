/*
 * Maps the flags of a configuration to property pages: a page is constructed only when its flag is
 * set, so a disabled kind is never built and never reaches the callback.
 */
#include "panels/page_list.h"

#include "panels/address_page.h"
#include "panels/barcode_page.h"
#include "panels/image_page.h"
#include "panels/line_page.h"
#include "panels/qrcode_page.h"
#include "panels/right_bar.h"
#include "panels/shape_page.h"
#include "panels/text_page.h"
#include "panels/time_page.h"

namespace RightBar {

void CreateElementPages(
		QWidget *parent,
		const Config &config,
		const std::function<void(Page*)> &registerPage) {
	if (config.text) {
		// The text page is the one page that takes a setting besides its parent, the largest font
		// size.
		registerPage(new Text(parent, config.maxFontSize));
	}
	if (config.address) {
		registerPage(new Address(parent));
	}
	if (config.image) {
		registerPage(new Image(parent));
	}
	if (config.shape) {
		registerPage(new Shape(parent));
	}
	if (config.line) {
		registerPage(new Line(parent));
	}
	if (config.barCode) {
		registerPage(new BarCode(parent));
	}
	if (config.qrCode) {
		registerPage(new QrCode(parent));
	}
	if (config.time) {
		registerPage(new Time(parent));
	}
}

} // namespace RightBar
