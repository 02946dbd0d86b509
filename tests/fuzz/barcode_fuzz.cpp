// The bar-code content rules: acceptance, completion and check digits of
// every symbology, and the two-dimensional code checks.
#include "fuzz_support.h"

#include "util/code_util.h"

namespace {

using Util::CodeUtil;
using BarCodeType = CodeUtil::BarCodeType;
using QrcodeFormat = CodeUtil::QrcodeFormat;

// One mode number covers both kinds of code: 0 to 13 select a bar code type and 14 to 16 a
// two-dimensional format, so the counts have to follow the enums.
constexpr auto kBarCodeTypes = 14;
constexpr auto kQrcodeFormats = 3;

void WriteSeeds(const QString &folder) {
	// Contents the rules accept, completed by the rules themselves.
	const struct {
		BarCodeType type;
		const char *content;
	} samples[] = {
		{ BarCodeType::code39, "KORVID-39" },
		{ BarCodeType::code93, "KORVID93" },
		{ BarCodeType::code128, "Korvid 128" },
		{ BarCodeType::ean8, "1234567" },
		{ BarCodeType::ean13, "590123412345" },
		{ BarCodeType::code128c, "123456" },
		{ BarCodeType::upca, "03600029145" },
		{ BarCodeType::upce, "0123456" },
		{ BarCodeType::gs1128, "(01)09501101530003(17)250101" },
		{ BarCodeType::codabar, "A40156B" },
		{ BarCodeType::itf14, "1540014128876" },
		{ BarCodeType::itf25, "12345670" },
	};
	auto index = 0;
	for (const auto &sample : samples) {
		auto display = QString();
		auto encoding = QString();
		const auto content = QString::fromLatin1(sample.content);
		// Completion adds the check digit where a symbology has one: EAN-8 1234567 has the
		// weighted sum 60 and so gets 0. A sample the rules refuse is seeded unchanged.
		const auto completed = CodeUtil::deriveBarcode(content, sample.type, true, &display, &encoding)
			? display
			: content;
		fuzz::Seed(
			folder,
			QString("barcode_%1").arg(index++),
			int(sample.type),
			completed.toUtf8());
	}
	fuzz::Seed(folder, "qr", kBarCodeTypes + int(QrcodeFormat::QR), "https://example.org/k?a=1");
	fuzz::Seed(folder, "datamatrix", kBarCodeTypes + int(QrcodeFormat::DataMatrix), "KORVID-01");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kBarCodeTypes + kQrcodeFormats);
	// Invalid UTF-8 turns into replacement characters, so arbitrary bytes still make a usable
	// string.
	const auto content = QString::fromUtf8(input.data);
	// Mode 15, for example, becomes format 15 - 14 = 1.
	if (input.mode >= kBarCodeTypes) {
		(void)CodeUtil::isValidQrcode(content, QrcodeFormat(input.mode - kBarCodeTypes));
		return 0;
	}
	const auto type = BarCodeType(input.mode);
	// Runs both ways, with the content taken as complete and with completion requested.
	for (const auto complete : { false, true }) {
		auto display = QString();
		auto encoding = QString();
		(void)CodeUtil::deriveBarcode(content, type, complete, &display, &encoding);
		(void)CodeUtil::isValidBarcode(content, type, complete);
	}
	(void)CodeUtil::barcodeMaxLength(type);
	(void)CodeUtil::calcEanBarcodeChecksum(content, type);
	// These parsers run for every bar code type, so they also meet content meant for other
	// symbologies. Results are discarded, as the run looks for crashes and not for wrong answers.
	auto result = QString();
	(void)CodeUtil::parseCodabar(content, true, &result);
	(void)CodeUtil::parseItf25(content, true, &result);
	(void)CodeUtil::parseCode128C(content, true, &result);
	auto display = QString();
	auto encoding = QString();
	(void)CodeUtil::parseGs1128(content, true, &display, &encoding);
	return 0;
}
