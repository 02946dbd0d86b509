#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

#include <vector>

// The one place that talks to the bar-code reading library. Everything
// else sees our own format values and UTF-8 texts.
namespace Dialog {

// One flag bit per symbology; the values are the reading library's (and
// those of the result records), so they can be stored and compared as
// plain ints.
enum class BarcodeFormat : int {
	None = 0,
	Aztec = 1 << 0,
	Codabar = 1 << 1,
	Code39 = 1 << 2,
	Code93 = 1 << 3,
	Code128 = 1 << 4,
	DataBar = 1 << 5,
	DataBarExpanded = 1 << 6,
	DataMatrix = 1 << 7,
	EAN8 = 1 << 8,
	EAN13 = 1 << 9,
	ITF = 1 << 10,
	MaxiCode = 1 << 11,
	PDF417 = 1 << 12,
	QRCode = 1 << 13,
	UPCA = 1 << 14,
	UPCE = 1 << 15,
	MicroQRCode = 1 << 16,
};

// Every format the reader can find (seventeen bits).
inline constexpr int kAllBarcodeFormats = (1 << 17) - 1;

// What a recognised format becomes on a label.
enum class FormatClass {
	BarCode,
	TwoDimensional,
	Nothing,
	Unsupported,
};

[[nodiscard]] constexpr FormatClass ClassifyFormat(int format) {
	switch (BarcodeFormat(format)) {
	case BarcodeFormat::Codabar:
	case BarcodeFormat::Code39:
	case BarcodeFormat::Code93:
	case BarcodeFormat::Code128:
	case BarcodeFormat::EAN8:
	case BarcodeFormat::EAN13:
	case BarcodeFormat::ITF:
	case BarcodeFormat::UPCA:
	case BarcodeFormat::UPCE:
		return FormatClass::BarCode;
	case BarcodeFormat::DataMatrix:
	case BarcodeFormat::PDF417:
	case BarcodeFormat::QRCode:
		return FormatClass::TwoDimensional;
	case BarcodeFormat::None:
		return FormatClass::Nothing;
	default:
		return FormatClass::Unsupported;
	}
}

// The ways the grey image is turned into black and white.
enum class Binarizer {
	LocalAverage,
	GlobalHistogram,
	FixedThreshold,
};

class BarcodeReader final {
public:
	struct Entry {
		bool valid = false;
		QByteArray utf8;
		int format = 0;
	};

	// Up to ten codes of an 8-bit greyscale image (any other format is
	// converted first), in the reader's order. Try harder and rotations
	// are on, the reader's downscaling off; Codabar keeps its start and stop characters;
	// EAN/UPC add-ons are ignored; bytes without a character set are read
	// as UTF-8, or one character a byte where they are not UTF-8. Throws
	// what the reader throws.
	[[nodiscard]] static std::vector<Entry> read(
		const QImage &grey,
		Binarizer binarizer);

};

} // namespace Dialog
