/*
 * Compares results of the Zint painter that are reached in different ways and must agree. The
 * first tests make a symbol on the spot, ahead of time, for its size only and from several
 * threads, and compare the snapshots that Read takes. The kept encodings are shared between
 * painter objects, so tests that ask what is kept start with ForgetEncodings. The later tests
 * compare the whole-dot painters, pixel by pixel, with a plain QPainter fill of the same bars.
 */
#include "Graphics/Item/zint_painter.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Zint::QZint;

// A copy of what the painter reports, so it can still be compared after the encodings are
// forgotten or the painter is set up anew.
struct Symbol {
	int error = 0;
	QString errorText;
	float width = 0.f;
	float height = 0.f;
	std::vector<QZint::Bar> bars;
};

// Painters to be compared go through the same settings here, because a different setting would
// mean a different encoding.
void Configure(QZint &zint, int symbology, const QString &text) {
	zint.setSymbol(symbology);
	zint.setShowText(false);
	zint.setNoQuietZones(true);
	zint.setInputMode(UNICODE_MODE);
	zint.setText(text);
}

// No call to encode is needed first: the getters make the encoding if it is not there yet, and
// after this it is kept.
Symbol Read(QZint &zint) {
	auto result = Symbol();
	result.error = zint.getError();
	result.errorText = zint.lastError();
	result.width = zint.vectorWidth();
	result.height = zint.vectorHeight();
	result.bars = zint.bars();
	return result;
}

// The floats are compared exactly, since equal settings must give equal numbers and not just close
// ones. The order of the bars counts too.
bool Same(const Symbol &a, const Symbol &b) {
	if (a.error != b.error
		|| a.errorText != b.errorText
		|| a.width != b.width
		|| a.height != b.height
		|| a.bars.size() != b.bars.size()) {
		return false;
	}
	for (auto i = size_t(0); i != a.bars.size(); ++i) {
		const auto &x = a.bars[i];
		const auto &y = b.bars[i];
		if (x.x != y.x || x.y != y.y || x.width != y.width
			|| x.height != y.height || x.background != y.background) {
			return false;
		}
	}
	return true;
}

// Returns only once the condition holds, so the result is always true. There is no time limit;
// yielding lets the worker run meanwhile.
template <typename Condition>
bool WaitFor(Condition condition) {
	while (!condition()) {
		std::this_thread::yield();
	}
	return true;
}

struct Case {
	int symbology = 0;
	const char *text = "";
	// False where the encoding must end in an error. Codes below ZINT_ERROR are warnings and count
	// as valid.
	bool valid = true;
};

TEST(ZintEncodings, MadeAheadEqualsMadeOnTheSpot) {
	// The last text has letters, which an EAN cannot hold. Its failure is kept like a good symbol
	// and must read the same when made ahead.
	const auto cases = std::vector<Case>{
		{ BARCODE_QRCODE, "https://korvid.example/item?sku=100001", true },
		{ BARCODE_CODE128, "KV100001", true },
		{ BARCODE_DATAMATRIX, "Korvid 1", true },
		{ BARCODE_EANX, "12AB", false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		QZint::ForgetEncodings();
		auto spot = QZint();
		Configure(spot, c.symbology, c.text);
		EXPECT_FALSE(spot.encodingKept());
		const auto expected = Read(spot);
		EXPECT_EQ(expected.error < ZINT_ERROR, c.valid);
		EXPECT_TRUE(spot.encodingKept());

		// Drops what the first painter left behind; otherwise the encoding would already be there
		// and nothing would be made ahead.
		QZint::ForgetEncodings();
		auto ahead = QZint();
		Configure(ahead, c.symbology, c.text);
		ahead.encodeAhead();
		// Waiting before the read makes sure that the worker's encoding is read and not one made
		// by the read itself.
		ASSERT_TRUE(WaitFor([&] { return ahead.encodingKept(); }));
		EXPECT_TRUE(Same(Read(ahead), expected));

		// Asked ahead and read at once: the painter waits for the worker
		// or makes the encoding itself, the result is the same.
		QZint::ForgetEncodings();
		auto hurried = QZint();
		Configure(hurried, c.symbology, c.text);
		hurried.encodeAhead();
		EXPECT_TRUE(Same(Read(hurried), expected));
	}
}

TEST(ZintEncodings, AnotherSettingIsAnotherEncoding) {
	QZint::ForgetEncodings();
	auto zint = QZint();
	Configure(zint, BARCODE_QRCODE, "Korvid");
	zint.setOption1(1);
	const auto low = Read(zint);
	// For a QR Code this option is the error correction level. The new level has no encoding yet,
	// but it does not push out the one for level 1, which is found again below.
	zint.setOption1(4);
	EXPECT_FALSE(zint.encodingKept());
	const auto high = Read(zint);
	EXPECT_FALSE(Same(low, high));
	zint.setOption1(1);
	EXPECT_TRUE(zint.encodingKept());
	EXPECT_TRUE(Same(Read(zint), low));
}

TEST(ZintEncodings, SizesOnlyGiveTheSizeOfTheWholeEncoding) {
	// Every mode a QR Code's content may take, lengths across several
	// versions, every level, and a content too long for any symbol.
	const auto contents = std::vector<QString>{
		"1",
		"https://korvid.example/item?sku=100001",
		"KV100001 ABC-$%*+./:",
		QString(120, '7'),
		QString("Korvid étiquette ラベル ~\\ ") + QString(90, 'x'),
		QString(400, 'k'),
		QString(3000, 'K'),
	};
	for (const auto &content : contents) {
		for (auto level = 1; level <= 4; ++level) {
			SCOPED_TRACE(content.left(40).toStdString());
			SCOPED_TRACE(level);
			QZint::ForgetEncodings();
			auto whole = QZint();
			Configure(whole, BARCODE_QRCODE, content);
			whole.setOption1(level);
			const auto expected = Read(whole);
			auto sized = QZint();
			Configure(sized, BARCODE_QRCODE, content);
			sized.setOption1(level);
			sized.setSizeOnly(true);
			// The whole encoding with the same content and level is kept by now, yet it does not
			// count as the size-only one.
			EXPECT_FALSE(sized.encodingKept());
			EXPECT_EQ(sized.encode(), whole.encode());
			// 3000 capital letters fit a QR Code at levels 1 and 2 but not at 3 and 4, so sizes
			// are compared for failed encodings as well.
			EXPECT_EQ(sized.getError() >= ZINT_ERROR, expected.error >= ZINT_ERROR);
			EXPECT_EQ(sized.vectorWidth(), expected.width);
			EXPECT_EQ(sized.vectorHeight(), expected.height);
			// Only the measures are filled in; a painter set to sizes only has no bars to draw.
			EXPECT_TRUE(sized.bars().empty());
			// The whole encoding is still the one kept for painters.
			EXPECT_TRUE(Same(Read(whole), expected));
		}
	}
	// Other symbols are sized from their whole encoding.
	auto bars = QZint();
	Configure(bars, BARCODE_CODE128, "KV100001");
	const auto expected = Read(bars);
	bars.setSizeOnly(true);
	EXPECT_EQ(bars.vectorWidth(), expected.width);
	EXPECT_EQ(bars.vectorHeight(), expected.height);
}

TEST(ZintEncodings, ManyAskedAheadFromThreads) {
	// More than are kept: every painter still reads its own symbol.
	QZint::ForgetEncodings();
	auto threads = std::vector<std::thread>();
	for (auto t = 0; t != 4; ++t) {
		// The number is captured by value, because the loop goes on changing its own while the
		// threads run.
		threads.emplace_back([t] {
			for (auto i = 0; i != 50; ++i) {
				const auto text = QString("row %1-%2").arg(t).arg(i);
				auto ahead = QZint();
				Configure(ahead, BARCODE_QRCODE, text);
				ahead.encodeAhead();
				auto other = QZint();
				// This is the text the next turn reads: at i = 3 the thread asks for "row 0-4"
				// ahead, and at i = 4 it reads it. The read may thus meet an encoding that is
				// done, under way or already dropped.
				Configure(other, BARCODE_QRCODE, QString("row %1-%2").arg(t).arg(i + 1));
				other.encodeAhead();
				const auto read = Read(ahead);
				auto alone = QZint();
				Configure(alone, BARCODE_QRCODE, text);
				EXPECT_TRUE(Same(Read(alone), read));
				EXPECT_EQ(read.error, 0);
			}
		});
	}
	for (auto &thread : threads) {
		// A thread that is still joinable when destroyed ends the program, so each is joined
		// before the vector goes.
		thread.join();
	}
}

// A painter of whole dots against QPainter's fillRect of every bar at the
// rectangle it is given, for opaque, transparent and translucent
// backgrounds: drawn fresh, and again on the pixels of an earlier image.
using BarRect = std::function<QRect(const QZint::Bar &bar)>;
using DotPainter = std::function<QImage(QZint &zint, QSize dots, QImage onto)>;
using PaintSetup = std::function<std::optional<std::pair<BarRect, DotPainter>>(
	int symbology,
	QZint &zint,
	QSize dots)>;

// The setup gives both the place of a bar and the painter to test, made from one layout, so a
// difference in the pixels comes from the painting and not from the placing.
void ExpectPaintedLikeFillRect(
		std::initializer_list<int> symbologies,
		const PaintSetup &setup) {
	const QColor backgrounds[] = {
		Qt::transparent,
		Qt::white,
		QColor(255, 255, 255, 128),
	};
	for (const auto symbology : symbologies) {
		for (const auto &background : backgrounds) {
			auto zint = QZint();
			Configure(zint, symbology, "KV100001");
			zint.setFgColor(Qt::black);
			zint.setBgColor(background);
			ASSERT_TRUE(zint.encode());
			// Three dots for each unit and a few to spare, so the symbol does not fill the image:
			// a width of 21 gives 68 dots.
			const auto dots = QSize(
				int(zint.vectorWidth() * 3) + 5,
				int(zint.vectorHeight() * 3) + 4);
			const auto painting = setup(symbology, zint, dots);
			ASSERT_TRUE(painting.has_value()) << symbology;
			const auto &[rect, paint] = *painting;
			auto expected = QImage(dots, QImage::Format_ARGB32_Premultiplied);
			expected.fill(Qt::transparent);
			{
				auto p = QPainter(&expected);
				for (const auto &bar : zint.bars()) {
					p.fillRect(
						rect(bar),
						bar.background ? background : QColor(Qt::black));
				}
			}
			EXPECT_TRUE(paint(zint, dots, QImage()) == expected)
				<< symbology << " " << background.alpha();
			// Red is none of the colours used, so a pixel left over from the earlier image shows
			// up in the comparison.
			auto earlier = QImage(dots, QImage::Format_ARGB32_Premultiplied);
			earlier.fill(Qt::red);
			// Taken before the image is moved away. The same address afterwards shows that the
			// painter drew into the memory it was given and did not allocate another image.
			const auto bits = earlier.constBits();
			const auto again = paint(zint, dots, std::move(earlier));
			EXPECT_TRUE(again == expected) << symbology << " " << background.alpha();
			EXPECT_EQ(again.constBits(), bits) << symbology;
		}
	}
}

TEST(ZintEncodings, WholeDotsLookPainted) {
	// The dots of a symbol are the pixels QPainter's fillRect gives the
	// bars, each module the same whole dots.
	ExpectPaintedLikeFillRect({ BARCODE_QRCODE, BARCODE_DATAMATRIX, BARCODE_CODE128 }, [](
			int symbology,
			QZint &zint,
			QSize dots) -> std::optional<std::pair<BarRect, DotPainter>> {
		const auto layout = Zint::FitWholeDots(
			QSizeF(zint.vectorWidth(), zint.vectorHeight()),
			dots,
			symbology != BARCODE_CODE128);
		if (!layout) {
			return std::nullopt;
		}
		// The layout is captured by value, since both functions are called after the setup has
		// returned.
		const auto rect = [=](const QZint::Bar &bar) {
			// With an offset of 2 and modules 3 dots wide, a bar at 4 with a width of 2 starts at
			// column 14 and takes 6 columns, 14 to 19.
			return QRect(
				layout->offset.x() + int(std::lround(bar.x)) * layout->moduleWidth,
				layout->offset.y() + int(std::lround(bar.y)) * layout->moduleHeight,
				int(std::lround(bar.width)) * layout->moduleWidth,
				int(std::lround(bar.height)) * layout->moduleHeight);
		};
		const auto paint = [=](QZint &zint, QSize dots, QImage onto) {
			return Zint::PaintWholeDots(zint, dots, *layout, std::move(onto));
		};
		return std::make_pair(BarRect(rect), DotPainter(paint));
	});
}

} // namespace

namespace {

// The bars of a symbol filled one by one with QPainter, as the painters
// place them: the picture the dots must give.
QImage BarByBar(
		QZint &zint,
		QSize dots,
		const Zint::DotLayout &layout,
		std::optional<int> guardRows) {
	auto result = QImage(dots, QImage::Format_ARGB32_Premultiplied);
	result.fill(Qt::transparent);
	auto p = QPainter(&result);
	p.setRenderHint(QPainter::Antialiasing, false);
	const auto full = zint.vectorHeight();
	const auto rows = dots.height();
	for (const auto &bar : zint.bars()) {
		const auto x = layout.offset.x()
			+ int(std::lround(bar.x)) * layout.moduleWidth;
		const auto width = int(std::lround(bar.width)) * layout.moduleWidth;
		auto rect = QRect();
		// With guard rows the bars are stretched over the image's height, and the layout's
		// vertical offset and module height are not used. With 103 rows and 4 guard rows, a bar
		// reaching the symbol's bottom ends at 103, the others at 99.
		if (guardRows) {
			// At least one row is left, even where the guard rows would take the whole image.
			const auto shorter = std::clamp(rows - *guardRows, 1, rows);
			const auto top = int(std::lround(bar.y / full * rows));
			// The small tolerance is for float sums that end slightly above the symbol's height.
			const auto bottom = ((bar.y + bar.height) >= full - 0.01f)
				? rows
				: shorter;
			// A bar that starts at or below the shortened end has no rows left.
			if (bottom <= top) {
				continue;
			}
			rect = QRect(x, top, width, bottom - top);
		} else {
			rect = QRect(
				x,
				layout.offset.y() + int(std::lround(bar.y)) * layout.moduleHeight,
				width,
				int(std::lround(bar.height)) * layout.moduleHeight);
		}
		const auto color = bar.background ? zint.bgColor() : zint.fgColor();
		// A fully transparent colour draws nothing, so transparent bars leave the background drawn
		// before them in place. Translucent ones are blended over it.
		if (color.alpha() == 255) {
			p.fillRect(rect.intersected(result.rect()), color);
		} else if (color.alpha() != 0) {
			p.fillRect(rect, color);
		}
	}
	return result;
}

} // namespace

TEST(ZintEncodings, WholeDotsMatchBarByBar) {
	// Codes of one and two dimensions, with guard bars, at several sizes
	// and with the symbol pushed over the image's edges, in opaque,
	// transparent and translucent colours, painted on fresh pixels and on
	// the pixels of another picture.
	struct Symbol {
		int symbology = 0;
		const char *text = "";
		// Chooses the pair of functions under test: whole modules both ways, or bars fitted across
		// only and stretched down with guard rows.
		bool twoDimensions = false;
	};
	// The EAN texts have 7 and 12 digits; Zint adds the check digit, which gives an EAN-8 and an
	// EAN-13.
	const Symbol symbols[] = {
		{ BARCODE_QRCODE, "https://korvid.example/item?sku=100001", true },
		{ BARCODE_PDF417, "KV100001 Korvid", true },
		{ BARCODE_DATAMATRIX, "Korvid 1", true },
		{ BARCODE_CODE128, "KV100001", false },
		{ BARCODE_EANX, "5512345", false },
		{ BARCODE_EANX, "590123412345", false },
		{ BARCODE_CODABAR, "A40156B", false },
	};
	const std::pair<QColor, QColor> colors[] = {
		{ Qt::black, Qt::transparent },
		{ Qt::black, Qt::white },
		{ QColor(20, 40, 200), QColor(250, 10, 10) },
		{ Qt::transparent, Qt::white },
		{ Qt::black, QColor(255, 255, 255, 128) },
		{ QColor(0, 0, 0, 200), Qt::white },
	};
	for (const auto &symbol : symbols) {
		for (const auto &[fg, bg] : colors) {
			for (const auto scale : { 1, 2, 3 }) {
				for (const auto shift : { QPoint(), QPoint(-3, -2), QPoint(4, 5) }) {
					// The loops make 7 * 6 * 3 * 3 = 378 combinations, so a failure has to name
					// its own.
					SCOPED_TRACE(::testing::Message()
						<< symbol.text << " fg " << fg.name(QColor::HexArgb).toStdString()
						<< " bg " << bg.name(QColor::HexArgb).toStdString()
						<< " scale " << scale
						<< " shift " << shift.x() << "," << shift.y());
					auto zint = QZint();
					Configure(zint, symbol.symbology, symbol.text);
					zint.setFgColor(fg);
					zint.setBgColor(bg);
					ASSERT_TRUE(zint.encode());
					const auto dots = QSize(
						int(zint.vectorWidth() * scale) + 5,
						int(zint.vectorHeight() * scale) + 3);
					auto layout = symbol.twoDimensions
						? Zint::FitWholeDots(
							QSizeF(zint.vectorWidth(), zint.vectorHeight()),
							dots,
							symbol.symbology == BARCODE_QRCODE)
						: Zint::FitWholeDotsAcross(zint.vectorWidth(), dots);
					ASSERT_TRUE(layout.has_value());
					// Moved after the fitting, so that bars can cross the image's edges and both
					// ways of painting have to cut them there.
					layout->offset += shift;
					// The guard rows grow with the scale: 2, 4 and 6. For codes of two dimensions
					// the value stays empty, which also selects the painter below.
					const auto guards = symbol.twoDimensions
						? std::optional<int>()
						: std::optional<int>(scale * 2);
					const auto expected = BarByBar(zint, dots, *layout, guards);
					const auto paint = [&](QImage reuse) {
						return guards
							? Zint::PaintWholeDotsAcross(
								zint,
								dots,
								*layout,
								*guards,
								std::move(reuse))
							: Zint::PaintWholeDots(
								zint,
								dots,
								*layout,
								std::move(reuse));
					};
					EXPECT_TRUE(paint(QImage()) == expected);
					auto earlier = QImage(dots, QImage::Format_ARGB32_Premultiplied);
					// An opaque green, so pixels outside the symbol must be cleared and
					// translucent colours must not blend with the old picture.
					earlier.fill(QColor(10, 200, 30));
					EXPECT_TRUE(paint(std::move(earlier)) == expected);
				}
			}
		}
	}
}
