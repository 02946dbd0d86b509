#pragma once

#include "print_scene_fixture.h"
#include "support/code_reading.h"

#include <ZXing/BarcodeFormat.h>

#include <cmath>
#include <ostream>

namespace test::dialogs {

// A code element to print and what its readers must read of it.
struct PrintedCode {
	int kind = 9;
	const char *codes = nullptr; // Bar codes: the name under "codes".
	int format = 0; // Two-dimensional codes: "codes".
	const char *content = nullptr;
	const char *expected = nullptr;
	ZXing::BarcodeFormat reader = ZXing::BarcodeFormat::None;
	// zbarimg's text; nullptr where it does not read the symbology.
	const char *zbar = nullptr;
	const char *name = "";
};

inline std::ostream &operator<<(std::ostream &out, const PrintedCode &c) {
	return out << (c.codes ? c.codes : "2d") << '/' << c.format;
}

// Every kind of code the program makes, once.
inline constexpr PrintedCode kEveryCode[] = {
	{ 5, nullptr, 0, "KV100042", "KV100042", ZXing::BarcodeFormat::QRCode, "KV100042", "QR Code" },
	{ 5, nullptr, 2, "KV100042", "KV100042", ZXing::BarcodeFormat::DataMatrix, "KV100042", "Data Matrix" },
	{ 5, nullptr, 1, "Korvid 0042", "Korvid 0042", ZXing::BarcodeFormat::PDF417, nullptr, "PDF417" },
	{ 9, "code128b", 0, "Korvid lot 2026-0001", "Korvid lot 2026-0001", ZXing::BarcodeFormat::Code128, "Korvid lot 2026-0001", "Code 128 B" },
	{ 9, "code128c", 0, "12345678", "12345678", ZXing::BarcodeFormat::Code128, "12345678", "Code 128 C" },
	{ 9, "code39", 0, "KORVID42", "KORVID42", ZXing::BarcodeFormat::Code39, "KORVID42", "Code 39" },
	{ 9, "code93", 0, "KORVID42", "KORVID42", ZXing::BarcodeFormat::Code93, "KORVID42", "Code 93" },
	{ 9, "codabar", 0, "A123456B", "A123456B", ZXing::BarcodeFormat::Codabar, "A123456B", "Codabar" },
	{ 9, "itf25", 0, "12345678", "12345678", ZXing::BarcodeFormat::ITF, "12345678", "ITF" },
	{ 9, "ean13", 0, "400638133393", "4006381333931", ZXing::BarcodeFormat::EAN13, "4006381333931", "EAN-13" },
	{ 9, "code128", 0, "KV-2026-0001", "KV-2026-0001", ZXing::BarcodeFormat::Code128, "KV-2026-0001", "Code 128" },
	{ 9, "code128a", 0, "KORVID 42", "KORVID 42", ZXing::BarcodeFormat::Code128, "KORVID 42", "Code 128 A" },
	{ 9, "gs1128", 0, "(01)12345678901231", "0112345678901231", ZXing::BarcodeFormat::Code128, "0112345678901231", "GS1-128" },
	{ 9, "itf14", 0, "1234567890123", "12345678901231", ZXing::BarcodeFormat::ITF, "12345678901231", "ITF-14" },
	{ 9, "ean8", 0, "5512345", "55123457", ZXing::BarcodeFormat::EAN8, "55123457", "EAN-8" },
	{ 9, "upca", 0, "03600029145", "036000291452", ZXing::BarcodeFormat::UPCA, "0036000291452", "UPC-A" },
	{ 9, "upce", 0, "0123456", "01234565", ZXing::BarcodeFormat::UPCE, "0012345000065", "UPC-E" },
};

// Adds `c` at its floor: a bar code asked less than it needs, a matrix
// code two dots a module; `larger` asks a bar code a third wider than
// its least width, a matrix code a size between two of whole dots a
// module. Null when an element could not be made.
inline Graphics::Item::Base *AddAtFloor(
		PrintCodesTest &test,
		const PrintedCode &c,
		bool larger,
		int turn = 0) {
	const auto bar = (c.kind == 9);
	auto record = CodeRecord(
		c,
		QPointF(60., 40.),
		bar ? 1. : larger ? 77. : 30.,
		bar ? 70. : larger ? ((c.format == 1) ? 38. : 77.) : 30.,
		turn);
	if (larger && bar) {
		const auto least = test.add(record);
		if (!least) {
			return nullptr;
		}
		record["width"] = std::round(least->paintRect().width() * 1.3);
		test.clear();
	}
	return test.add(record);
}

} // namespace test::dialogs
