#pragma once

// The code kinds of the label elements, as far as the utilities need them.
namespace Graphics::Item {

// One-dimensional symbologies; the numbers are those of the label files.
enum class BarCodeType : int {
	code39 = 0,
	code93 = 1,
	code128 = 2,
	ean8 = 3,
	ean13 = 4,
	code128a = 5,
	code128b = 6,
	code128c = 7,
	upca = 8,
	upce = 9,
	gs1128 = 10,
	codabar = 11,
	itf14 = 12,
	itf25 = 13,
};

// Two-dimensional code kinds.
enum class QrcodeFormat : int {
	QR = 0,
	PDF417 = 1,
	DataMatrix = 2,
};

} // namespace Graphics::Item
