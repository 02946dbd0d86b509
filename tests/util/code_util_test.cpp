/*
 * Checks barcode derivation against a table whose rows pair an input, a type and a completion flag
 * with the expected display text and encoding, or with a rejection. The rows are used twice: a
 * parameterised test compares the derived strings, and the last test draws the accepted rows with
 * zint and reads the image back with ZXing. The tests between call the GS1, check digit, length
 * and Data Matrix functions directly. A new row therefore has to hold for the derivation and,
 * unless it is skipped there, for a real encoder and reader.
 */
#include "util/code_util.h"

#include <QtCore/QStringList>

#include <ZXing/ReadBarcode.h>
#include <zint.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

namespace {

using Util::CodeUtil;
using Type = Graphics::Item::BarCodeType;

struct Case {
	Type type;
	// Allows padding and added start or stop letters. A missing check digit is added even when
	// this is false: 400638133393 still becomes 4006381333931, while 123456789 is rejected.
	bool complete;
	const char16_t *content;
	const char16_t *display; // nullptr: rejected.
	const char16_t *encoding = nullptr; // nullptr: same as display.
	bool printable = true; // Whether zint's GS1 parser reads the display.
};

// GoogleTest picks this up for the row's type and names the failing row by type number, mode and
// content; the read-back test streams rows through it as well.
std::ostream &operator<<(std::ostream &out, const Case &c) {
	return out << int(c.type) << (c.complete ? " complete \"" : " exact \"")
		<< QString::fromUtf16(c.content).toStdString() << '"';
}

const auto kFnc1 = QChar(0x00F1);

// In the EAN and UPC rows the encoding is the display text without its check digit. For
// 400638133393 the weights 1 and 3 alternate from the left: 20 + 3 * 23 = 89, so the digit is 1.
// The UPC-E input 25678 gets a zero behind and number system 0 in front, giving 0256780; that
// expands to 02500000678, where 3 * 19 + 9 = 66 makes the digit 4.
const Case kCases[] = {
	// EAN-13: check digit added, verified, zeros on the right.
	{ Type::ean13, false, u"400638133393", u"4006381333931", u"400638133393" },
	{ Type::ean13, false, u"4006381333931", u"4006381333931", u"400638133393" },
	{ Type::ean13, true, u"4006381333932", nullptr },
	{ Type::ean13, true, u"123456789", u"1234567890005", u"123456789000" },
	{ Type::ean13, false, u"123456789", nullptr },
	{ Type::ean13, true, u"40063813339310", nullptr },
	{ Type::ean13, true, u" 400638133393 ", u"4006381333931", u"400638133393" },
	{ Type::ean13, true, u"40063813339a", nullptr },
	{ Type::ean8, false, u"9638507", u"96385074", u"9638507" },
	{ Type::ean8, true, u"123", u"12300006", u"1230000" },
	{ Type::ean8, false, u"55123457", u"55123457", u"5512345" },
	{ Type::ean8, true, u"55123458", nullptr },
	{ Type::upca, false, u"03600029145", u"036000291452", u"03600029145" },
	{ Type::upca, false, u"036000291452", u"036000291452", u"03600029145" },
	// UPC-E: number system completion, check digit of the UPC-A expansion.
	{ Type::upce, false, u"0123456", u"01234565", u"0123456" },
	{ Type::upce, true, u"923456", u"09234567", u"0923456" },
	{ Type::upce, true, u"123456", u"12345601", u"1234560" },
	{ Type::upce, true, u"25678", u"02567804", u"0256780" },
	{ Type::upce, false, u"123456", nullptr },
	{ Type::upce, false, u"2345678", nullptr },
	{ Type::upce, false, u"01234565", u"01234565", u"0123456" },
	{ Type::upce, false, u"01234566", nullptr },
	{ Type::upce, true, u"012345650", nullptr },
	// ITF-14: zeros on the left, check digit in the data.
	{ Type::itf14, false, u"1234567890123", u"12345678901231" },
	{ Type::itf14, true, u"123456789012", u"01234567890128" },
	{ Type::itf14, false, u"123456789012", nullptr },
	// Even digit counts.
	{ Type::code128c, true, u"12345", u"123450" },
	{ Type::code128c, false, u"12345", nullptr },
	{ Type::code128c, false, u"1234", u"1234" },
	{ Type::code128c, true, u"12a4", nullptr },
	{ Type::itf25, true, u"12345", u"012345" },
	{ Type::itf25, false, u"12345", nullptr },
	{ Type::itf25, true, u"123456789012345678901", nullptr },
	// Codabar start and stop letters.
	{ Type::codabar, true, u"12345", u"A12345A" },
	{ Type::codabar, false, u"12345", nullptr },
	{ Type::codabar, false, u"a123b", u"A123B" },
	{ Type::codabar, true, u"A", nullptr },
	{ Type::codabar, true, u"A12", u"A12A" },
	{ Type::codabar, true, u"12c", u"C12C" },
	{ Type::codabar, false, u"A12", nullptr },
	{ Type::codabar, true, u"AB", nullptr },
	{ Type::codabar, true, u"A1x2A", nullptr },
	{ Type::codabar, true, u"A1234567890123456789012345678A", u"A1234567890123456789012345678A" },
	{ Type::codabar, true, u"A12345678901234567890123456789A", nullptr },
	// Code 39 and 93: upper-cased, untrimmed.
	{ Type::code39, false, u"abc-1", u"ABC-1" },
	{ Type::code39, false, u"abc_1", nullptr },
	{ Type::code93, false, u"A $%+-./", u"A $%+-./" },
	{ Type::code39, false, u"123456789012345678901234567890", u"123456789012345678901234567890" },
	{ Type::code39, false, u"1234567890123456789012345678901", nullptr },
	// Code 128 character sets.
	{ Type::code128, false, u"Ab1!~", u"Ab1!~" },
	{ Type::code128, false, u"a b", nullptr },
	{ Type::code128b, false, u"a b", u"a b" },
	{ Type::code128a, false, u"A B_", u"A B_" },
	{ Type::code128a, false, u"ab", nullptr },
	{ Type::code128, false, u"é", nullptr },
	// GS1-128.
	{ Type::gs1128, true, u"(01)1234567890123(10)ABC",
		u"(01)12345678901231(10)ABC", u"\u00F10112345678901231" u"10ABC" },
	{ Type::gs1128, true, u"(10)ABC(21)X",
		u"(10)ABC(21)X", u"\u00F1" u"10ABC\u00F1" u"21X" },
	{ Type::gs1128, true, u"(17)2412", u"(17)002412", u"\u00F1" u"17002412" },
	{ Type::gs1128, false, u"(17)2412", nullptr },
	{ Type::gs1128, false, u"(17)241301", u"(17)241301", u"\u00F1" u"17241301" },
	{ Type::gs1128, false, u"(99)x", u"(99)x", u"\u00F1" u"99x" },
	{ Type::gs1128, true, u"(23)1", nullptr },
	{ Type::gs1128, true, u"(7005)1", nullptr },
	{ Type::gs1128, true, u"01)123", nullptr },
	{ Type::gs1128, true, u"(01)12345678901232", nullptr },
	{ Type::gs1128, true, u"(01)", nullptr },
	{ Type::gs1128, true, u" (3103)12 (30)5 ",
		u"(3103)000012(30)5", u"\u00F1" u"3103000012" u"305" },
	{ Type::gs1128, true, u"(10)A(B)C", u"(10)A(B)C", u"\u00F1" u"10A(B)C", false },
	{ Type::gs1128, true, u"(421)123", nullptr },
	{ Type::gs1128, true, u"(8110)ABC", u"(8110)ABC", u"\u00F1" u"8110ABC" },
	// A value longer than its identifier allows.
	{ Type::gs1128, false, u"(21)123456789012345678901", nullptr },
	// 48 characters of display text pass, 49 do not.
	{ Type::gs1128, false, u"(10)12345678901234567890(21)12345678901234567890",
		u"(10)12345678901234567890(21)12345678901234567890",
		u"\u00F1" u"1012345678901234567890\u00F1" u"2112345678901234567890" },
	{ Type::gs1128, false, u"(10)12345678901234567890(91)123456789012345678901",
		nullptr },
	// Empty contents and unknown types.
	{ Type::code128, true, u"", nullptr },
	{ Type(14), true, u"123", nullptr },
	{ Type(-1), true, u"123", nullptr },
};

class DeriveBarcode : public ::testing::TestWithParam<Case> {
};

TEST_P(DeriveBarcode, DisplayAndEncoding) {
	const auto &c = GetParam();
	// The filler text makes it visible if a rejected input writes to either output.
	auto display = QString("untouched");
	auto encoding = QString("untouched");
	const auto content = QString::fromUtf16(c.content);
	const auto accepted = CodeUtil::deriveBarcode(
		content,
		c.type,
		c.complete,
		&display,
		&encoding);
	// Validation and derivation must give the same verdict, for rejected rows as well as accepted
	// ones.
	EXPECT_EQ(accepted, CodeUtil::isValidBarcode(content, c.type, c.complete));
	if (!c.display) {
		EXPECT_FALSE(accepted);
		EXPECT_EQ(display, "untouched");
		EXPECT_EQ(encoding, "untouched");
		return;
	}
	ASSERT_TRUE(accepted);
	EXPECT_EQ(display, QString::fromUtf16(c.display));
	EXPECT_EQ(encoding, QString::fromUtf16(c.encoding ? c.encoding : c.display));
	// Both outputs are optional, so a caller that wants only the verdict may pass null for them.
	EXPECT_TRUE(CodeUtil::deriveBarcode(content, c.type, c.complete, nullptr, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Symbologies, DeriveBarcode, ::testing::ValuesIn(kCases));

TEST(CodeUtil, Gs1MaximumFixedAndVariableElements) {
	auto display = QString();
	auto encoding = QString();
	// 00 carries an 18-digit SSCC: 17 digits get their check digit.
	ASSERT_TRUE(CodeUtil::parseGs1128("(00)12345678901234567", false, &display, &encoding));
	// Weights 3 and 1 alternate from the right: 3 * 41 + 32 = 155, so 5 brings the sum to 160. The
	// digit is added although completion is off.
	EXPECT_EQ(display, "(00)123456789012345675");
	// Fixed elements need no separator; a variable one before another does.
	ASSERT_TRUE(CodeUtil::parseGs1128("(37)12(410)1234567890123(21)A", false, &display, &encoding));
	// The first mark opens the data and the second ends the variable (37) element. The (410)
	// element has a fixed length, so 21A follows it directly, and nothing is put after the last
	// element.
	EXPECT_EQ(encoding, QString(kFnc1) + "3712" + kFnc1 + "4101234567890123" "21A");
}

TEST(CodeUtil, UnicodeDigitsCount) {
	// Arabic-Indic digits are decimal digits with their values.
	const auto content = QString::fromUtf16(u"\u0664\u0660\u0660\u0666\u0663\u0668\u0661\u0663\u0663\u0663\u0669\u0663");
	auto display = QString();
	ASSERT_TRUE(CodeUtil::deriveBarcode(content, Type::ean13, false, &display, nullptr));
	// The input spells 400638133393. Its characters are kept as typed, and only the added check
	// digit is an ASCII one.
	EXPECT_EQ(display, content + "1");
}

TEST(CodeUtil, CheckDigitsAndLengths) {
	EXPECT_EQ(CodeUtil::calcEanBarcodeChecksum("400638133393", Type::ean13), "1");
	// An empty result means that no digit can be computed: for no input, a letter, a UPC-E text of
	// six digits instead of seven, or a type without such a digit.
	EXPECT_EQ(CodeUtil::calcEanBarcodeChecksum("", Type::ean13), "");
	EXPECT_EQ(CodeUtil::calcEanBarcodeChecksum("12a", Type::ean8), "");
	EXPECT_EQ(CodeUtil::calcEanBarcodeChecksum("012345", Type::upce), "");
	// Ending in 6, the text expands to 01234500006; 3 * 12 + 9 = 45, so the digit is 5.
	EXPECT_EQ(CodeUtil::calcEanBarcodeChecksum("0123456", Type::upce), "5");
	EXPECT_EQ(CodeUtil::calcEanBarcodeChecksum("123", Type::code128), "");
	// UPC-E expansions by the last digit: 0..2, 3, 4 and 5..9.
	EXPECT_EQ(CodeUtil::calcEanBarcodeChecksum("0120000", Type::upce),
		CodeUtil::calcEanBarcodeChecksum("01200000000", Type::upca));
	// The last digit says where the dropped zeros go. Ending in 3, the text keeps 123, then takes
	// five zeros and 45; ending in 4, it keeps 1234, then takes five zeros and 5. From 5 up, the
	// last digit itself stays at the end after four zeros.
	EXPECT_EQ(CodeUtil::calcEanBarcodeChecksum("0123453", Type::upce),
		CodeUtil::calcEanBarcodeChecksum("01230000045", Type::upca));
	EXPECT_EQ(CodeUtil::calcEanBarcodeChecksum("0123454", Type::upce),
		CodeUtil::calcEanBarcodeChecksum("01234000005", Type::upca));
	EXPECT_EQ(CodeUtil::calcEanBarcodeChecksum("0123457", Type::upce),
		CodeUtil::calcEanBarcodeChecksum("01234500007", Type::upca));

	// Indexed by the numeric value of the type, so inserting or reordering enumerators shifts
	// which length is expected for which type.
	const int expected[] = { 30, 30, 70, 8, 13, 70, 70, 70, 12, 8, 48, 30, 14, 20 };
	for (auto i = 0; i != 14; ++i) {
		EXPECT_EQ(CodeUtil::barcodeMaxLength(Type(i)), expected[i]) << i;
	}
	// Values outside the enumeration, above or below it, fall back to 70.
	EXPECT_EQ(CodeUtil::barcodeMaxLength(Type(14)), 70);
	EXPECT_EQ(CodeUtil::barcodeMaxLength(Type(-3)), 70);
}

TEST(CodeUtil, DataMatrixContent) {
	// The same rule is expected of all three formats: printable ASCII including the space passes,
	// while empty text, accented letters and control characters do not.
	for (const auto format : { 0, 1, 2 }) {
		const auto f = Graphics::Item::QrcodeFormat(format);
		EXPECT_TRUE(CodeUtil::isValidQrcode("A b~!", f));
		EXPECT_FALSE(CodeUtil::isValidQrcode("", f));
		EXPECT_FALSE(CodeUtil::isValidQrcode(QString::fromUtf16(u"\u00E9"), f));
		EXPECT_FALSE(CodeUtil::isValidQrcode("a\nb", f));
		EXPECT_FALSE(CodeUtil::isValidQrcode("a\tb", f));
	}
}

// Encodes with zint and reads back with ZXing: the printed code carries
// the display text.
struct Printed {
	int symbology = 0;
	ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
	// Selects zint's GS1 input mode, and also which text is encoded and which is expected back.
	bool gs1 = false;
};

std::optional<Printed> PrintedAs(Type type) {
	using F = ZXing::BarcodeFormat;
	// Several types share a symbology. zint tells EAN-8 from EAN-13 by the number of digits and
	// chooses the Code 128 character sets itself. A value without a case falls through to nullopt,
	// which the caller asserts against.
	switch (type) {
	case Type::code39: return Printed{ BARCODE_CODE39, F::Code39 };
	case Type::code93: return Printed{ BARCODE_CODE93, F::Code93 };
	case Type::code128:
	case Type::code128a:
	case Type::code128b:
	case Type::code128c: return Printed{ BARCODE_CODE128, F::Code128 };
	case Type::ean8: return Printed{ BARCODE_EANX, F::EAN8 };
	case Type::ean13: return Printed{ BARCODE_EANX, F::EAN13 };
	case Type::upca: return Printed{ BARCODE_UPCA, F::UPCA };
	case Type::upce: return Printed{ BARCODE_UPCE, F::UPCE };
	case Type::gs1128: return Printed{ BARCODE_GS1_128, F::Code128, true };
	case Type::codabar: return Printed{ BARCODE_CODABAR, F::Codabar };
	case Type::itf14: return Printed{ BARCODE_ITF14, F::ITF };
	case Type::itf25: return Printed{ BARCODE_C25INTER, F::ITF };
	}
	return std::nullopt;
}

// Failures come back as text too, so the caller's comparison fails and shows the reason.
std::string ReadBack(const Printed &printed, const QByteArray &data) {
	const auto symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>(
		ZBarcode_Create(),
		&ZBarcode_Delete);
	symbol->symbology = printed.symbology;
	// The parentheses mode lets identifiers be written as in the display text. The check of
	// element contents is off because rows such as (17)241301, with month 13, would be refused.
	symbol->input_mode = printed.gs1
		? (GS1_MODE | GS1PARENS_MODE | GS1NOCHECK_MODE)
		: DATA_MODE;
	symbol->show_hrt = 0;
	symbol->scale = 2.f;
	const auto bytes = reinterpret_cast<const unsigned char*>(data.constData());
	// Results below ZINT_ERROR are warnings, and the image is still drawn.
	if (ZBarcode_Encode_and_Buffer(symbol.get(), bytes, data.size(), 0) >= ZINT_ERROR) {
		return std::string("zint: ") + symbol->errtxt;
	}
	// The view only refers to the bitmap, so the symbol has to outlive the reading.
	const auto view = ZXing::ImageView(
		symbol->bitmap,
		symbol->bitmap_width,
		symbol->bitmap_height,
		ZXing::ImageFormat::RGB);
	auto hints = ZXing::DecodeHints();
	// Limiting the reader to one format keeps a UPC-A code from being reported as an EAN-13 with a
	// leading zero.
	hints.setFormats(printed.format);
	// The display text of Codabar includes the start and stop letters, which the reader would
	// otherwise strip.
	hints.setReturnCodabarStartEnd(true);
	hints.setMinLineCount(1);
	const auto result = ZXing::ReadBarcode(view, hints);
	return result.isValid() ? result.text() : std::string("unreadable");
}

TEST(CodeUtil, PrintedCodesReadBack) {
	for (const auto &c : kCases) {
		if (!c.display) {
			continue;
		}
		const auto content = QString::fromUtf16(c.content);
		auto display = QString();
		auto encoding = QString();
		// A failed ASSERT ends the loop for all later rows, while the EXPECT at the end lets them
		// run.
		ASSERT_TRUE(CodeUtil::deriveBarcode(content, c.type, c.complete, &display, &encoding));
		const auto printed = PrintedAs(c.type);
		ASSERT_TRUE(printed.has_value());
		if (display.size() < 6 && c.type == Type::itf25) {
			continue; // Too short for a reader to tell from noise.
		}
		// In (10)A(B)C the value itself holds parentheses, which zint would take for another
		// identifier.
		if (!c.printable) {
			continue;
		}
		// GS1-128 is printed from its display text in GS1 mode; the reader
		// gives the elements with group separators between variable ones.
		// zint takes the 13 data digits of ITF-14 and adds the check digit.
		const auto data = printed->gs1
			? display.toUtf8()
			: (c.type == Type::itf14)
			? encoding.left(13).toUtf8()
			: encoding.toUtf8();
		// EAN, UPC and ITF-14 data goes to zint without the check digit but is expected back with
		// it, so a match also shows that zint computes the same digit.
		auto expected = display;
		if (printed->gs1) {
			// The reader leaves out the leading FNC1 and gives later ones as group separators:
			// (10)ABC(21)X is expected as 10ABC, a separator, then 21X.
			expected = encoding.mid(1).replace(QChar(0x00F1), QChar(0x1D));
		}
		EXPECT_EQ(ReadBack(*printed, data), expected.toStdString()) << c;
	}
}

} // namespace
