/*
 * Builds a print scene from element records and turns it into the images a code reader gets. The
 * constructor sizes the scene for one resolution, add() fills it, and render() paints it into a
 * page kept between calls. The one-bit variants pass that page through FitPageToHead(), and
 * renderForPrinter() converts it to greyscale first. ReadWithZXing() then decodes such an image.
 */
#define ZX_USE_UTF8
#include "code_pages.h"

#include "Graphics/Item/item_factory.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "printing/page_fit.h"
#include "support/code_reading.h"
#include "ui/image/image_prepare.h"

#include <QtGui/QPainter>

#include <ZXing/ReadBarcode.h>

namespace test::graphics {
namespace {

constexpr auto kEditorDpi = 203.;

[[nodiscard]] std::shared_ptr<Graphics::Template> Header(double width, double height) {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Codes";
	label.width = float(width);
	label.height = float(height);
	return std::make_shared<Graphics::Template>("Codes", label);
}

} // namespace

PrintPage::PrintPage(int dpi, double widthMm, double heightMm)
: _dpi(dpi)
, _header(Header(widthMm, heightMm))
, _scene(std::make_unique<Graphics::Scene>(_header, nullptr, false, true)) {
	_scene->setSceneRect(_header->rect(dpi));
	// Runs with each new page, ahead of any add() on it.
	Graphics::Item::RegisterStandardKinds();
}

PrintPage::~PrintPage() = default;

double PrintPage::ratio() const {
	// 203 dpi gives 1 and 300 dpi about 1.478; the divisor is a double, so the fraction is kept.
	return _dpi / kEditorDpi;
}

Graphics::Scene *PrintPage::scene() const {
	return _scene.get();
}

Graphics::Item::Base *PrintPage::add(const nlohmann::json &record) {
	auto context = Graphics::Item::ReadContext();
	context.ratio = ratio();
	context.renderOnly = true;
	context.printRendering = true;
	context.header = _header;
	auto element = Graphics::Item::BuildFromRecord(record, context);
	if (!element) {
		return nullptr;
	}
	const auto result = element.release();
	// The scene takes ownership here, so the pointer returned is only borrowed and must not be
	// deleted by the caller.
	_scene->addItem(result);
	result->setSelected(false);
	return result;
}

QImage PrintPage::render() const {
	const auto area = _scene->sceneRect();
	// Rounded up, so a fraction of a dot at the right or bottom edge still gets a pixel.
	const auto size = QSize(
		int(std::ceil(area.width())),
		int(std::ceil(area.height())));
	if (_page.size() != size) {
		_page = QImage(size, QImage::Format_ARGB32_Premultiplied);
	}
	// If a caller still holds the last page, QImage detaches here and that picture stays as it
	// was.
	_page.fill(Qt::white);
	auto painter = QPainter(&_page);
	_scene->clearSelection();
	_scene->render(&painter, QRectF(QPointF(), QSizeF(size)), area);
	// Qt deep-copies an image that is still being painted on, so the painter ends before the page
	// is returned.
	painter.end();
	return _page;
}

QImage PrintPage::renderOneBit() const {
	const auto page = render();
	return Ui::Platform::FitPageToHead(page, page.width(), 1, true);
}

QImage PrintPage::renderForPrinter() const {
	return PageForPrinter(render());
}

QImage PageForPrinter(const QImage &page) {
	const auto pure = Images::ConvertToGrayscale(page);
	return Ui::Platform::FitPageToHead(pure, pure.width(), 1, true);
}

std::string ReadWithZXing(const QImage &image, int formats) {
	// ZXing 1.4 finds a small Data Matrix on a large page only in its
	// single-symbol mode.
	const auto matrix = (formats == int(ZXing::BarcodeFormat::DataMatrix));
	return test::ReadCode(
		image,
		ZXing::BarcodeFormats(ZXing::BarcodeFormat(formats)),
		matrix ? test::PureRead::First : test::PureRead::Never);
}

} // namespace test::graphics
