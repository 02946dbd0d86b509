#define ZX_USE_UTF8 1

#include "dialogs/identify/barcode_reader.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>

namespace Dialog {
namespace {

static_assert(int(ZXing::BarcodeFormat::Any) == kAllBarcodeFormats);
static_assert(int(ZXing::BarcodeFormat::QRCode) == int(BarcodeFormat::QRCode));
static_assert(int(ZXing::BarcodeFormat::Code128)
	== int(BarcodeFormat::Code128));
static_assert(int(ZXing::BarcodeFormat::MicroQRCode)
	== int(BarcodeFormat::MicroQRCode));

[[nodiscard]] ZXing::Binarizer ToZXing(Binarizer binarizer) {
	switch (binarizer) {
	case Binarizer::LocalAverage: return ZXing::Binarizer::LocalAverage;
	case Binarizer::GlobalHistogram: return ZXing::Binarizer::GlobalHistogram;
	case Binarizer::FixedThreshold: return ZXing::Binarizer::FixedThreshold;
	}
	return ZXing::Binarizer::LocalAverage;
}

[[nodiscard]] ZXing::DecodeHints Hints(Binarizer binarizer) {
	auto hints = ZXing::DecodeHints();
	hints.setFormats(ZXing::BarcodeFormat::Any);
	hints.setTryHarder(true);
	hints.setTryRotate(true);
	// The reader's own downscaling stays off: with several symbols asked
	// for, 1.4 merges the linear results of its scaled copies through a
	// comparison that aborts the program on a large 1-D code. Pictures come
	// here at most 2000 pixels a side.
	hints.setTryDownscale(false);
	hints.setDownscaleThreshold(500);
	hints.setDownscaleFactor(3);
	hints.setIsPure(false);
	hints.setTryCode39ExtendedMode(true);
	hints.setValidateCode39CheckSum(false);
	hints.setValidateITFCheckSum(false);
	hints.setReturnCodabarStartEnd(true);
	hints.setReturnErrors(false);
	hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Ignore);
	hints.setMinLineCount(2);
	hints.setMaxNumberOfSymbols(10);
	hints.setCharacterSet("UTF-8");
	hints.setBinarizer(ToZXing(binarizer));
	return hints;
}

} // namespace

std::vector<BarcodeReader::Entry> BarcodeReader::read(
		const QImage &grey,
		Binarizer binarizer) {
	if (grey.isNull()) {
		return {};
	}
	const auto image = (grey.format() == QImage::Format_Grayscale8)
		? grey
		: grey.convertToFormat(QImage::Format_Grayscale8);
	const auto view = ZXing::ImageView(
		image.constBits(),
		image.width(),
		image.height(),
		ZXing::ImageFormat::Lum,
		int(image.bytesPerLine()),
		1);
	const auto results = ZXing::ReadBarcodes(view, Hints(binarizer));
	auto entries = std::vector<Entry>();
	entries.reserve(results.size());
	for (const auto &result : results) {
		auto entry = Entry();
		entry.valid = result.isValid();
		if (entry.valid) {
			const auto text = result.text();
			entry.utf8 = QByteArray(text.data(), int(text.size()));
			entry.format = int(result.format());
		}
		entries.push_back(std::move(entry));
	}
	return entries;
}

} // namespace Dialog
