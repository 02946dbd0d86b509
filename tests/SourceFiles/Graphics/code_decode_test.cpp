// Codes read back from the page the printer gets: each element is built
// from its record in a print scene, the label rendered and reduced to one
// bit per dot by the printer link, and the page decoded.
#include "code_pages.h"
#include "support/code_reading.h"
#include "support/read_with_tool.h"

#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/widgets/graphics_scene.h"
#include "styles/style_Graphics.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>

#include <ZXing/BarcodeFormat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using F = ZXing::BarcodeFormat;

// Where the code stands on the label, in editor units.
constexpr auto kLeft = 40.;
constexpr auto kTop = 40.;

struct Case {
	int kind = 9;
	const char *codes = nullptr; // Bar codes: the name under "codes".
	int format = 0; // Two-dimensional codes: "codes".
	const char *content = nullptr;
	const char *expected = nullptr; // The text a reader gives.
	F reader = F::None;
	// zbarimg's text; nullptr where it does not read the symbology.
	const char *zbar = nullptr;
	int level = 0;
};

std::ostream &operator<<(std::ostream &out, const Case &c) {
	return out << (c.codes ? c.codes : "2d") << '/' << c.format << " \"" << c.content << '"';
}

const Case kCases[] = {
	{ 9, "code128", 0, "123456789", "123456789", F::Code128, "123456789" },
	{ 9, "code128", 0, "Korvid-13", "Korvid-13", F::Code128, "Korvid-13" },
	{ 9, "code128a", 0, "ABC_123 XY", "ABC_123 XY", F::Code128, "ABC_123 XY" },
	{ 9, "code128b", 0, "abc def", "abc def", F::Code128, "abc def" },
	{ 9, "code128c", 0, "12345678", "12345678", F::Code128, "12345678" },
	{ 9, "code39", 0, "ABC-123", "ABC-123", F::Code39, "ABC-123" },
	{ 9, "code93", 0, "CODE 93", "CODE 93", F::Code93, "CODE 93" },
	{ 9, "ean8", 0, "9638507", "96385074", F::EAN8, "96385074" },
	{ 9, "ean8", 0, "55123457", "55123457", F::EAN8, "55123457" },
	{ 9, "ean13", 0, "400638133393", "4006381333931", F::EAN13, "4006381333931" },
	// zbarimg gives UPC-A and UPC-E as EAN-13.
	{ 9, "upca", 0, "03600029145", "036000291452", F::UPCA, "0036000291452" },
	{ 9, "upce", 0, "0123456", "01234565", F::UPCE, "0012345000065" },
	{ 9, "gs1128", 0, "(01)12345678901231", "0112345678901231", F::Code128, "0112345678901231" },
	{ 9, "codabar", 0, "A1234B", "A1234B", F::Codabar, "A1234B" },
	{ 9, "itf14", 0, "1234567890123", "12345678901231", F::ITF, "12345678901231" },
	{ 9, "itf25", 0, "12345678", "12345678", F::ITF, "12345678" },
	{ 5, nullptr, 0, "123456789", "123456789", F::QRCode, "123456789" },
	{ 5, nullptr, 0, "https://korvid.example/l?id=1300", "https://korvid.example/l?id=1300", F::QRCode, "https://korvid.example/l?id=1300", 3 },
	// zbarimg takes the Latin-1 bytes zint writes for a sharp s for another
	// character set.
	{ 5, nullptr, 0, "Stra\xc3\x9f" "e 12", "Stra\xc3\x9f" "e 12", F::QRCode, nullptr },
	{ 5, nullptr, 1, "Korvid PDF417 0042", "Korvid PDF417 0042", F::PDF417, nullptr, 1 },
	{ 5, nullptr, 2, "KORVID-DM-0042", "KORVID-DM-0042", F::DataMatrix, nullptr },
};

enum class Width {
	// A new element's width (a wider PDF417, whose modules would not fit).
	Default,
	// The element's own minimum, or one dot per module when that is more.
	Minimum,
	// Two and a half dots per module: stretching gives uneven bars.
	Odd,
};

const char *Name(Width width) {
	switch (width) {
	case Width::Default: return "default";
	case Width::Minimum: return "minimum";
	case Width::Odd: return "odd";
	}
	return "";
}

double DefaultWidth(const Case &c) {
	return (c.kind == 9) ? 160. : (c.format == 1) ? 160. : 80.;
}

nlohmann::json Record(const Case &c, double width) {
	const auto height = (c.kind == 9) ? 80. : width;
	return test::CodeRecord(c, QPointF(kLeft, kTop), width, height, 0, c.level);
}

QSizeF Modules(Base *element) {
	if (const auto bar = dynamic_cast<BarCode*>(element)) {
		return bar->symbolModules();
	} else if (const auto code = dynamic_cast<QrCode*>(element)) {
		return code->symbolModules();
	}
	return QSizeF();
}

TEST(CodeDecode, EveryCodeReadsBackFromTheOneBitPage) {
	for (const auto &c : kCases) {
		for (const auto dpi : { 203, 300 }) {
			// The symbol's size at this resolution, from a default element.
			auto probe = PrintPage(dpi);
			const auto first = probe.add(Record(c, DefaultWidth(c)));
			ASSERT_NE(first, nullptr) << c;
			const auto modules = Modules(first);
			ASSERT_FALSE(modules.isEmpty()) << c << " at " << dpi;
			const auto ratio = probe.ratio();
			for (const auto width : { Width::Default, Width::Minimum, Width::Odd }) {
				const auto minimum = (c.kind == 9)
					? 1.
					: st::defaultQrCodeItem.minWidth * ratio;
				const auto dots = (width == Width::Minimum)
					? std::max(std::ceil(modules.width()), minimum)
					: (width == Width::Odd)
					? std::ceil(2.5 * modules.width()) + 1.
					: 0.;
				const auto units = (width == Width::Default)
					? DefaultWidth(c)
					: (dots + 0.25) / ratio;
				auto page = PrintPage(dpi);
				const auto element = page.add(Record(c, units));
				ASSERT_NE(element, nullptr);
				const auto image = page.renderOneBit();
				ASSERT_EQ(image.format(), QImage::Format_Mono);
				const auto where = ::testing::Message() << c << " at " << dpi
					<< " dpi, " << Name(width) << " width";
				const auto read = ReadWithZXing(image, int(c.reader));
				EXPECT_EQ(read, c.expected) << where;
				if (read != c.expected) {
					// Set to a folder to look at the pages that fail.
					if (const auto folder = qEnvironmentVariable("KORVID_CODE_PAGES"); !folder.isEmpty()) {
						image.save(QDir(folder).filePath(QString("%1-%2-%3-%4.png").arg(c.kind).arg(c.codes ? c.codes : "2d").arg(dpi).arg(Name(width))));
					}
				}
				// zbarimg needs two dots per module.
				const auto dotsPerModule = int(element->paintRect().width() / modules.width());
				if (c.zbar && dotsPerModule >= 2) {
					const auto zbar = test::ReadWithTool("zbarimg", { "-q", "--raw" }, image);
					if (zbar) {
						EXPECT_EQ(*zbar, c.zbar) << where << " (zbarimg)";
					}
				}
				if (c.reader == F::DataMatrix) {
					const auto dmtx = test::ReadWithTool("dmtxread", { "-n" }, image);
					if (dmtx) {
						EXPECT_EQ(*dmtx, c.expected) << where << " (dmtxread)";
					}
				}
			}
		}
	}
}

// The runs of black and white dots along a row of a one-bit page, from
// the first black dot to the last.
std::vector<int> BarRuns(const QImage &page, int y) {
	auto result = std::vector<int>();
	const auto black = [&](int x) {
		return qGray(page.pixel(x, y)) < 128;
	};
	auto first = 0;
	while (first < page.width() && !black(first)) {
		++first;
	}
	auto last = page.width() - 1;
	while (last > first && !black(last)) {
		--last;
	}
	for (auto x = first; x <= last;) {
		const auto colour = black(x);
		auto end = x;
		while (end <= last && black(end) == colour) {
			++end;
		}
		result.push_back(end - x);
		x = end;
	}
	return result;
}

// Whether every run is a whole number of modules of the symbol's width.
::testing::AssertionResult WholeModules(
		const std::vector<int> &runs,
		double modules) {
	if (runs.empty()) {
		return ::testing::AssertionFailure() << "no bars";
	}
	// The narrowest bar or space is one module; the symbol may end in
	// spaces that the row does not show.
	const auto module = *std::min_element(runs.begin(), runs.end());
	const auto span = std::accumulate(runs.begin(), runs.end(), 0);
	if (std::abs(span - module * modules) > 2 * module) {
		return ::testing::AssertionFailure() << span << " dots for "
			<< modules << " modules of " << module;
	}
	for (auto i = 0; i != int(runs.size()); ++i) {
		if (runs[i] % module) {
			return ::testing::AssertionFailure() << "run " << i << " of "
				<< runs[i] << " dots, module " << module;
		}
	}
	return ::testing::AssertionSuccess();
}

TEST(CodeDecode, PrintPageKeepsWholeModulesAtEveryPosition) {
	// Codes more than 500 dots wide at 300 dpi, where fitting the scene
	// into the rounded page used to lose a dot column.
	const Case codes[] = {
		{ 9, "code128", 0, "KORVID-2026-0001-ABCDE", "KORVID-2026-0001-ABCDE", F::Code128, "KORVID-2026-0001-ABCDE" },
		{ 9, "codabar", 0, "A123456789012345B", "A123456789012345B", F::Codabar, "A123456789012345B" },
		{ 9, "gs1128", 0, "(01)12345678901231(10)AB12", "0112345678901231" "10AB12", F::Code128, "0112345678901231" "10AB12" },
		{ 5, nullptr, 1, "Korvid PDF417 0042", "Korvid PDF417 0042", F::PDF417, nullptr, 1 },
	};
	constexpr auto kWidthMm = 50.;
	constexpr auto kHeightMm = 30.;
	for (const auto &c : codes) {
		for (const auto dpi : { 203, 300 }) {
			const auto dotsPerMm = dpi / 25.4;
			// The page the print loop asks for: the label in whole dots.
			const auto size = QSize(
				int(std::round(kWidthMm * dotsPerMm)),
				int(std::round(kHeightMm * dotsPerMm)));
			for (auto position = 0; position != 12; ++position) {
				auto page = PrintPage(dpi, kWidthMm, kHeightMm);
				// 48 mm wide, moved by fractions of a dot across the label.
				auto record = Record(c, 384. - 1.5 * position);
				record["x"] = 2. + 0.37 * position;
				record["y"] = 6. + 5.3 * position;
				if (c.kind == 5) {
					record["height"] = 80.;
				}
				const auto element = page.add(record);
				ASSERT_NE(element, nullptr) << c;
				const auto modules = Modules(element);
				ASSERT_FALSE(modules.isEmpty()) << c;
				const auto image = PageForPrinter(page.scene()->toImage(
					1.,
					false,
					QImage(),
					size));
				ASSERT_EQ(image.width(), size.width());
				const auto where = ::testing::Message() << c << " at " << dpi
					<< " dpi, position " << position;
				const auto bars = element->sceneBoundingRect();
				const auto y = int(bars.center().y());
				const auto runs = BarRuns(image, y);
				EXPECT_TRUE(WholeModules(runs, modules.width())) << where;
				EXPECT_EQ(ReadWithZXing(image, int(c.reader)), c.expected) << where;
				const auto span = std::accumulate(runs.begin(), runs.end(), 0);
				// zbarimg needs two dots per module.
				if (c.zbar && span >= 2 * modules.width()) {
					if (const auto zbar = test::ReadWithTool("zbarimg", { "-q", "--raw" }, image)) {
						EXPECT_EQ(*zbar, c.zbar) << where << " (zbarimg)";
					}
				}
			}
		}
	}
}

// Dots that are neither black nor white.
int GreyDots(const QImage &image) {
	auto result = 0;
	for (auto y = 0; y != image.height(); ++y) {
		for (auto x = 0; x != image.width(); ++x) {
			const auto grey = qGray(image.pixel(x, y));
			result += (grey > 0 && grey < 255) ? 1 : 0;
		}
	}
	return result;
}

TEST(CodeDecode, DigitsFollowTheRenderTextAntialiasing) {
	for (const auto codes : { "code128", "ean13" }) {
		auto page = PrintPage(300, 50., 30.);
		auto c = Case{ 9, codes, 0, "400638133393" };
		ASSERT_NE(page.add(Record(c, 200.)), nullptr);
		// The print page turns text antialiasing off: the digits too.
		const auto printed = page.scene()->toImage(1., false, QImage(), QSize(591, 354));
		EXPECT_EQ(GreyDots(printed), 0) << codes;
		// A painter that smooths text smooths the digits.
		auto smooth = QImage(printed.size(), QImage::Format_ARGB32);
		smooth.fill(Qt::white);
		auto painter = QPainter(&smooth);
		painter.setRenderHint(QPainter::TextAntialiasing, true);
		page.scene()->render(&painter, QRectF(smooth.rect()), page.scene()->sceneRect());
		painter.end();
		EXPECT_GT(GreyDots(smooth), 0) << codes;
	}
}

} // namespace
