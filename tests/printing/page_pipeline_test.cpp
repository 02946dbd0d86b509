/*
 * Checks the way from a page image to printer frames in two steps. Pages are drawn from fixed
 * random seeds, so their pixels are the same on each run. One test compares FitPageToHead with a
 * reference fit, line by line; the other fits a page, has PDP_Printer pack it and compares a SHA-1
 * of all its frames with a stored value. A change to a seed, to the order of random draws or to a
 * fixture's size therefore changes the digests too.
 */
#include "printing/page_fit.h"
#include "printing/pdp_printer.h"
#include "support/page_fit_reference.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace Ui::Platform {
namespace {

constexpr auto kWhite = 0xFFFFFFFFU;
constexpr auto kBlack = 0xFF000000U;

void Fill(QImage &image, int left, int top, int width, int height, QRgb color) {
	// Clips the rectangle to the image, so callers may draw past an edge, as the narrow pages do.
	// The QRgb pointer needs a format of four bytes a pixel.
	for (auto y = std::max(top, 0); y < std::min(top + height, image.height()); ++y) {
		auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
		for (auto x = std::max(left, 0); x < std::min(left + width, image.width()); ++x) {
			line[x] = color;
		}
	}
}

// A two-level label page: bars of 1 to 3 dots, a 2-D code, blocks of
// text, a lone dot and dots on the outer columns.
QImage TwoLevelPage(int width, int height, QImage::Format format = QImage::Format_ARGB32) {
	auto result = QImage(width, height, format);
	result.fill(kWhite);
	auto random = QRandomGenerator(18);
	// Bars and gaps are 1 to 3 dots each, since bounded(3) gives 0 to 2. At width 399 no bar
	// starts at dot 199 or later; at width 1 the loop draws nothing.
	for (auto x = 8; x < width / 2;) {
		const auto bar = 1 + random.bounded(3);
		Fill(result, x, height / 3, bar, height / 2, kBlack);
		x += bar + 1 + random.bounded(3);
	}
	for (auto my = 0; my != 21; ++my) {
		for (auto mx = 0; mx != 21; ++mx) {
			if (random.bounded(2)) {
				Fill(result, width * 2 / 3 + mx * 4, height / 3 + my * 4, 4, 4, kBlack);
			}
		}
	}
	for (auto i = 0; i != 30; ++i) {
		Fill(result, 10 + i * 12, 6, 1 + random.bounded(9), 14, kBlack);
	}
	Fill(result, width / 2, 2, 1, 1, kBlack);
	Fill(result, 0, height - 3, 1, 2, kBlack);
	Fill(result, width - 1, height - 5, 1, 3, kBlack);
	return result;
}

// A grey page: a ramp with noise, so that the one-bit reduction dithers.
QImage GreyPage(int width, int height) {
	auto result = QImage(width, height, QImage::Format_ARGB32);
	auto random = QRandomGenerator(7);
	for (auto y = 0; y != height; ++y) {
		auto line = reinterpret_cast<QRgb*>(result.scanLine(y));
		for (auto x = 0; x != width; ++x) {
			// The ramp plus noise of -10 to 10 can leave the byte range, hence the clamp: at x = 0
			// a draw of 0 gives -10, stored as 0. Green shifts by one a row and wraps at 256, blue
			// runs against red.
			const auto v = std::clamp(x * 255 / width + int(random.bounded(21)) - 10, 0, 255);
			line[x] = qRgb(v, (v + y) & 0xFF, 255 - v);
		}
	}
	return result;
}

// Every frame of a page for a printer type, fitted and packed.
QByteArray Frames(const QImage &page, int type) {
	auto printer = PDP_Printer();
	printer.set_device_parm(type, 0);
	const auto fitted = FitPageToHead(
		page,
		printer.getPrintHeaderWidth(),
		printer.getMouldType(),
		true);
	auto header = _dvPrinterData();
	header.width = fitted.width();
	header.height = fitted.height();
	header.copies = 1;
	// Lines of a QImage are padded to four bytes, so the stride comes from the size and not the
	// width: 399 one-bit dots need 50 bytes but take 52. The fitted page must have at least one
	// line, or this divides by zero.
	header.sourceBytesPerLine = int(fitted.sizeInBytes() / fitted.height());
	header.darkness = 9;
	header.cutOption = 2;
	header.labelType = 1;
	header.printTotal = 3;
	header.printNumber = 2;
	// A bare pointer into fitted, which stays in scope until the last frame has been fetched.
	header.bits = fitted.constBits();
	EXPECT_EQ(printer.set_print_data(header, ExchangesRasterBytes(type)), 0);
	auto result = QByteArray();
	// Each getter writes its frame's length here before add reads it, as arguments are evaluated
	// before the call. The bytes are copied, so the result no longer depends on the frame pointer
	// afterwards.
	auto length = 0;
	const auto add = [&](const uchar *frame) {
		EXPECT_NE(frame, nullptr);
		result += QByteArray(reinterpret_cast<const char*>(frame), length);
	};
	if (IsK34Family(type)) {
		add(printer.get_data_k34_ad(&length, 1));
	}
	for (auto block = 0; block != printer.getBlockCount(); ++block) {
		if (IsK34Family(type)) {
			// The second argument counts the blocks still to come: with 5 blocks it goes from 4
			// down to 0.
			add(printer.get_data_k34(block, printer.getBlockCount() - block - 1, &length));
		} else if (IsBleFamily(type)) {
			add(printer.get_header_k54(block, &length));
			add(printer.get_data_k54(block, 0, &length));
		} else {
			add(printer.get_data(block, &length));
		}
	}
	printer.print_over();
	return result;
}

QByteArray Digest(const QByteArray &bytes) {
	return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// Equal formats, sizes, colours, descriptions and the bytes of every
// line that hold pixels.
testing::AssertionResult SameFit(const QImage &a, const QImage &b) {
	if (a.isNull() != b.isNull()
		|| a.format() != b.format()
		|| a.size() != b.size()
		|| a.colorTable() != b.colorTable()
		|| a.devicePixelRatio() != b.devicePixelRatio()
		|| a.dotsPerMeterX() != b.dotsPerMeterX()
		|| a.dotsPerMeterY() != b.dotsPerMeterY()
		|| a.offset() != b.offset()
		|| a.textKeys() != b.textKeys()) {
		return testing::AssertionFailure() << "format, size or description differ";
	}
	// Rounds up to whole bytes and leaves out the line's padding: 399 one-bit dots give 50 bytes
	// of a 52-byte line.
	const auto bytes = (size_t(a.width()) * a.depth() + 7) / 8;
	for (auto y = 0; y != a.height(); ++y) {
		if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes)) {
			return testing::AssertionFailure() << "line " << y << " differs";
		}
	}
	return testing::AssertionSuccess();
}

TEST(PagePipeline, FitMatchesThePlainFit) {
	auto described = TwoLevelPage(576, 40);
	described.setDevicePixelRatio(2.);
	described.setDotsPerMeterX(8000);
	described.setText("page", "1");
	auto oneGrey = TwoLevelPage(399, 60);
	// The last pixel of the last line is the only one that is neither black nor white, so a check
	// for two levels has to read the page to its end to notice it.
	oneGrey.setPixel(398, 59, qRgb(128, 128, 128));
	auto clear = TwoLevelPage(399, 60);
	// Row 0 is otherwise blank, so this dot differs from its neighbours in alpha alone.
	clear.setPixel(200, 0, qRgba(255, 255, 255, 0));
	const struct {
		const char *name;
		QImage page;
	} pages[] = {
		{ "two-level", TwoLevelPage(399, 239) },
		{ "two-level without alpha", TwoLevelPage(399, 120, QImage::Format_RGB32) },
		{ "two-level premultiplied", TwoLevelPage(399, 120, QImage::Format_ARGB32_Premultiplied) },
		{ "two-level of odd width", TwoLevelPage(37, 30) },
		{ "one dot wide", TwoLevelPage(1, 30) },
		{ "two-level with a description", described },
		{ "grey", GreyPage(399, 120) },
		{ "one grey dot at the end", oneGrey },
		{ "one transparent dot", clear },
		{ "grey scale", GreyPage(300, 50).convertToFormat(QImage::Format_Grayscale8) },
		{ "one bit", TwoLevelPage(399, 50).convertToFormat(QImage::Format_Mono) },
	};
	// Heads wider and narrower than the pages, some by a single dot: 400 against 399, 36 against
	// 37, down to a head of no dots. With 11 pages and both values of oneBit this makes 286
	// comparisons.
	const struct {
		int head;
		int mould;
	} heads[] = {
		{ 576, 0 }, { 576, 1 }, { 576, 2 },
		{ 640, 1 }, { 400, 1 }, { 384, 0 }, { 384, 1 }, { 384, 2 },
		{ 383, 1 }, { 36, 1 }, { 8, 2 }, { 1, 0 }, { 0, 1 },
	};
	for (const auto &[name, page] : pages) {
		for (const auto &[head, mould] : heads) {
			for (const auto oneBit : { true, false }) {
				EXPECT_TRUE(SameFit(
					FitPageToHead(page, head, mould, oneBit),
					Testing::ReferenceFitPageToHead(page, head, mould, oneBit)))
					<< name << " on " << head << " dots, mould " << mould
					<< (oneBit ? ", one bit" : "");
			}
		}
	}
}

TEST(PagePipeline, FramesOfFixturePagesStayTheSame) {
	struct Case {
		int type;
		const char *twoLevel;
		const char *grey;
	};
	// Head 576 centred, 384 cut, type 6, 1248 right, 640 centred at an
	// odd dot, Low Energy raw blocks.
	const Case cases[] = {
		{ 1,
			"b563572716c264dd6496c1fa963eba4a3c6c99ed",
			"b54e4fd0be3cbdf1c20803dac902593d76c30ea2" },
		{ 3,
			"f0f550772f53c9851fc486e66090d427a22491ad",
			"31d199a7e5b2bedc40c0239c62a27692254d63de" },
		{ 6,
			"919a5f400a2f9bc7496f0a844fe1145cf65dbc5d",
			"5c860f619095c7bd1105f7c2ef8365dfe08f43e0" },
		{ 14,
			"7bcf3f6b70c21ffbc9ea0f7c8d47b685c6a05654",
			"0eea5871b10fa92ece5a7a946567493d6b5e1278" },
		{ 16,
			"8a2f09b1bdaca9e23add541ebf70099bae237e69",
			"fc3e9d2bb8210314d327daf743ef6b52b1499006" },
		{ 22,
			"0d0dd24fc99de207e322e7f87eb0cbb52479cf7f",
			"2d18ca354a47a48133b2c3a848480b62ef006f5b" },
	};
	const auto twoLevel = TwoLevelPage(399, 239);
	const auto grey = GreyPage(399, 239);
	for (const auto &c : cases) {
		EXPECT_EQ(Digest(Frames(twoLevel, c.type)).toStdString(), c.twoLevel) << c.type;
		EXPECT_EQ(Digest(Frames(grey, c.type)).toStdString(), c.grey) << c.type;
	}
}

} // namespace
} // namespace Ui::Platform
