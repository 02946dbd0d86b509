#define ZX_USE_UTF8 1

#include "dialogs/identify/barcode_reader.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>

#include <QtCore/QTextCodec>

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

[[nodiscard]] bool IsUtf8(const QByteArray &bytes) {
	const auto codec = QTextCodec::codecForName("UTF-8");
	auto state = QTextCodec::ConverterState();
	codec->toUnicode(bytes.constData(), bytes.size(), &state);
	return !state.invalidChars && !state.remainingChars;
}

// Read as UTF-8, the reader's text stops at the first byte that is not
// UTF-8. Such bytes without a character-set mark come back whole, one
// character a byte, for the text repair to read them again. A text the
// reader converted from another character set (Kanji) is kept.
[[nodiscard]] QByteArray ResultText(const ZXing::Result &result) {
	const auto text = result.text();
	auto utf8 = QByteArray(text.data(), int(text.size()));
	if (result.hasECI()) {
		return utf8;
	}
	const auto &raw = result.bytes();
	const auto bytes = QByteArray(
		reinterpret_cast<const char*>(raw.data()),
		int(raw.size()));
	const auto cut = (utf8.size() < bytes.size()) && bytes.startsWith(utf8);
	if (!cut || IsUtf8(bytes)) {
		return utf8;
	}
	return QString::fromLatin1(bytes).toUtf8();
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
			entry.utf8 = ResultText(result);
			entry.format = int(result.format());
		}
		entries.push_back(std::move(entry));
	}
	return entries;
}

} // namespace Dialog
