/*
 * Exercises SVG recolouring and drawing, scaling for the device, label sizes taken from a
 * picture's orientation, and base64 files, then the limits an SVG must meet before it is drawn.
 * Most tests write their input into the fixture's temporary directory, call the helper and look at
 * single pixels or pieces of the changed SVG text. Crafted inputs run inside a measuring call, so
 * a refusal has to be cheap as well as correct. Pixel ratio, locale and message handler belong to
 * the whole process, and the tests that change them put them back.
 */
#include "util/image_util.h"

#include "support/crafted_pictures.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/image/image_process.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>
#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using Util::ImageUtil;

// Holds a colour in each place the recolouring has to find: a double-quoted attribute, a style
// attribute and a single-quoted attribute. The fill-rule begins like fill but has to survive.
const auto kRedSquare = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
	R"(width="24" height="24" viewBox="0 0 24 24" fill="#ff0000">)"
	R"(<path fill-rule="evenodd" style="fill:#ff0000;stroke-width:3" )"
	R"(stroke='red' d="M2 2h20v20H2z"/></svg>)");

// Its colours are in a style sheet, so removing attributes alone would leave the square red with a
// blue outline.
const auto kStyled = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
	R"(viewBox="0 0 24 24"><style>.a { fill: #ff0000; stroke: #0000ff; )"
	R"(stroke-width: 3; }</style><rect class="a" x="2" y="2" width="20" )"
	R"(height="20"/></svg>)");

// Has a width and height but no viewBox, so the stroke mode has to make one from them.
const auto kNoViewBox = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
	R"(width="24" height="24"><path stroke="red" d="M2 2h20v20H2z"/></svg>)");

// Each marker stands twice in the text, and one arg() call fills both places.
QByteArray SizedSvg(int width, int height) {
	return QString(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" )"
		R"(height="%2"><rect width="%1" height="%2" fill="red"/></svg>)")
		.arg(width).arg(height).toUtf8();
}

class ImageUtilTest : public ::testing::Test {
protected:
	QString write(const QString &name, const QByteArray &bytes) {
		const auto path = dir.filePath(name);
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(bytes);
		return path;
	}
	// Writes a plain white PNG, for tests where just the width and height count.
	QString image(const QString &name, int width, int height) {
		const auto path = dir.filePath(name);
		auto picture = QImage(width, height, QImage::Format_RGB32);
		picture.fill(Qt::white);
		EXPECT_TRUE(picture.save(path, "PNG"));
		return path;
	}
	QTemporaryDir dir;
};

TEST_F(ImageUtilTest, FillModeRecolours) {
	const auto path = write("red.svg", kRedSquare);
	// The flag chooses between filling (true) and outlining (false); the last number is the
	// outline's width in pixels of the requested size.
	const auto data = ImageUtil::svgRenderData(path, QSize(48, 48), true, 1);
	ASSERT_FALSE(data.isNull());
	EXPECT_FALSE(data.contains("ff0000"));
	EXPECT_FALSE(data.contains("stroke-width:3"));
	EXPECT_FALSE(data.contains("'red'"));
	EXPECT_TRUE(data.contains(R"(fill-rule="evenodd")"));
	EXPECT_TRUE(data.contains(R"(fill="#000000" stroke="none">)"
		R"(<style type="text/css">* { fill: #000000; stroke: none; }</style>)"));

	// The first flag says whether the text is a path or the SVG itself, the second chooses
	// filling, and the last keeps the original colours.
	const auto rendered = ImageUtil::svgToQImage(path, QSize(48, 48), true, true, 1, false);
	ASSERT_EQ(rendered.size(), QSize(48, 48));
	EXPECT_EQ(QColor(rendered.pixel(24, 24)), QColor(Qt::black));
	// The square starts at 2 units, which is pixel 4 at this scale of 2, so the corner has to stay
	// clear.
	EXPECT_EQ(qAlpha(rendered.pixel(0, 0)), 0);

	// Declarations inside a style element go too.
	const auto styled = write("styled.svg", kStyled);
	const auto styledData = ImageUtil::svgRenderData(styled, QSize(24, 24), true, 1);
	// The four blanks are those that stood around the three declarations; only the declarations
	// themselves are taken out.
	EXPECT_TRUE(styledData.contains("<style>.a {    }</style>")) << styledData.toStdString();
	const auto styledImage = ImageUtil::svgToQImage(styled, QSize(48, 48), true, true, 1, false);
	EXPECT_EQ(QColor(styledImage.pixel(24, 24)), QColor(Qt::black));
	// Pixel 5 lies at 2.5 units. The sheet's outline, 3 wide and centred on 2, would cover 0.5 to
	// 3.5 and show blue here if it had been left in.
	EXPECT_EQ(QColor(styledImage.pixel(5, 5)), QColor(Qt::black));

	const auto kept = ImageUtil::svgToQImage(QString::fromUtf8(kRedSquare), QSize(48, 48), false, true, 1, true);
	EXPECT_EQ(QColor(kept.pixel(24, 24)), QColor(Qt::red));
}

TEST_F(ImageUtilTest, StrokeModeWidensTheViewBox) {
	const auto path = write("red.svg", kRedSquare);
	const auto data = QString::fromUtf8(ImageUtil::svgRenderData(path, QSize(100, 100), false, 2));
	// Two pixels of 100 over 24 units are 24 * 2 / 100 = 0.48 units. The box grows by that much on
	// each side, 24 + 2 * 0.48 = 24.96, so outlines at the border are not cut off.
	EXPECT_TRUE(data.contains(R"(viewBox="-0.4800 -0.4800 24.9600 24.9600")")) << data.toStdString();
	EXPECT_TRUE(data.contains("stroke-width: 0.4800;"));
	EXPECT_TRUE(data.contains(R"(stroke-width="0.4800" stroke-linecap="round")"));

	const auto inserted = QString::fromUtf8(ImageUtil::svgRenderData(
		write("plain.svg", kNoViewBox),
		QSize(100, 100),
		false,
		2));
	// With no viewBox to replace, one is built from the 24 x 24 size and put in as the first
	// attribute.
	EXPECT_TRUE(inserted.startsWith(R"(<svg viewBox="-0.4800 -0.4800 24.9600 24.9600" xmlns=)")) << inserted.toStdString();
	EXPECT_FALSE(inserted.contains("red"));

	const auto drawn = ImageUtil::svgToQImage(path, QSize(100, 100), true, false, 2, false);
	ASSERT_EQ(drawn.size(), QSize(100, 100));
	EXPECT_EQ(qAlpha(drawn.pixel(50, 50)), 0);
	// The top edge at 2 units lands at (2 + 0.48) / 24.96 * 100 = 9.9, and the line is about 1.9
	// pixels wide, so it covers most of pixel row 10.
	EXPECT_GT(qAlpha(drawn.pixel(50, 10)), 128);
	EXPECT_EQ(qRed(drawn.pixel(50, 10)), 0);
}

// A declaration ends at ";", at the quote closing its attribute (either
// kind) or at "}" in a style element; what follows stays as it is.
TEST_F(ImageUtilTest, DeclarationsEndWhereTheirAttributeEnds) {
	// The fragments with a rect leave its tag open, and the template below finishes it with the
	// position and size. In the url('#none') row the inner quotes are of the other kind and must
	// not end the declaration.
	const char *styles[] = {
		R"(<rect style='fill:red;stroke-width:3')",
		R"(<rect style='fill:red;stroke-width:3;')",
		R"(<rect style="fill:red;stroke-width:3")",
		R"x(<rect style="stroke:red;fill:url('#none')")x",
		R"(<style>.a{stroke:red;fill:red}</style><rect class="a")",
	};
	for (const auto style : styles) {
		const auto svg = QString(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
			R"(width="24" height="24">%1 x="2" y="2" width="20" )"
			R"(height="20"/><title>kept</title></svg>)").arg(style);
		const auto data = QString::fromUtf8(ImageUtil::svgRenderData(
			write("quoted.svg", svg.toUtf8()),
			QSize(24, 24),
			true,
			1));
		EXPECT_FALSE(data.contains("red")) << style;
		// Removing too much would eat into these attributes or the title; removing too little
		// fails the check above.
		EXPECT_TRUE(data.contains(R"(x="2" y="2" width="20" height="20"/><title>kept</title></svg>)"))
			<< data.toStdString();
		const auto image = ImageUtil::svgToQImage(svg, QSize(48, 48), false, true, 1, false);
		ASSERT_FALSE(image.isNull()) << style;
		EXPECT_EQ(QColor(image.pixel(24, 24)), QColor(Qt::black)) << style;
	}
}

TEST_F(ImageUtilTest, RenderSizes) {
	// With no size asked, the longer side is raised to at least 512 and cut to kMaxAutoSide, with
	// the ratio kept: 100 x 50 becomes 512 x 256. 1000 x 10 is between the two bounds and stays.
	const struct {
		int width;
		int height;
		QSize expected;
	} cases[] = {
		{ 100, 50, QSize(512, 256) },
		{ 50, 100, QSize(256, 512) },
		{ 1000, 10, QSize(1000, 10) },
		{ 10000, 5000, QSize(ImageUtil::kMaxAutoSide, ImageUtil::kMaxAutoSide / 2) },
	};
	for (const auto &c : cases) {
		const auto svg = QString::fromUtf8(SizedSvg(c.width, c.height));
		EXPECT_EQ(ImageUtil::svgToQImage(svg, QSize(), false, true, 1, true).size(), c.expected)
			<< c.width << "x" << c.height;
	}
	const auto path = write("red.svg", kRedSquare);
	// The requested size is a box to fit into: a square in 100 x 50 comes out as 50 x 50.
	EXPECT_EQ(ImageUtil::svgToQImage(path, QSize(100, 50), true, true, 1, false).size(), QSize(50, 50));
	// An empty size is an error for the painting data, whereas svgToQImage picks a size of its
	// own.
	EXPECT_TRUE(ImageUtil::svgRenderData(path, QSize(), true, 1).isNull());
	EXPECT_TRUE(ImageUtil::svgRenderData(dir.filePath("missing.svg"), QSize(10, 10), true, 1).isNull());
	EXPECT_TRUE(ImageUtil::svgRenderData(write("bad.svg", "not svg"), QSize(10, 10), true, 1).isNull());
	EXPECT_TRUE(ImageUtil::svgToQImage("not svg", QSize(10, 10), false, true, 1, false).isNull());
}

TEST_F(ImageUtilTest, RescaleForThePixelRatio) {
	auto picture = QImage(100, 50, QImage::Format_ARGB32);
	picture.fill(Qt::blue);
	style::SetDevicePixelRatio(2);
	// The box is in logical pixels: 20 x 20 at ratio 2 is 40 x 40 on the device, and a picture of
	// 100 x 50 fits into it as 40 x 20.
	const auto scaled = ImageUtil::rescaleImage(picture, QSize(20, 20));
	EXPECT_EQ(scaled.size(), QSize(40, 20));
	EXPECT_EQ(scaled.devicePixelRatio(), 2.);
	const auto pixmap = ImageUtil::rescaleImageToPixmap(picture, QSize(30, 40));
	EXPECT_EQ(pixmap.size(), QSize(60, 30));
	EXPECT_EQ(pixmap.devicePixelRatio(), 2.);
	// The ratio is shared by the whole process, so it goes back to 1 before the test ends; the
	// last check then sees the box unscaled.
	style::SetDevicePixelRatio(1);
	EXPECT_EQ(ImageUtil::rescaleImage(picture, QSize(20, 20)).size(), QSize(20, 10));
}

TEST_F(ImageUtilTest, LabelSizeFollowsTheImage) {
	const auto portrait = image("portrait.png", 100, 200);
	const auto landscape = image("landscape.png", 200, 100);
	const auto square = image("square.png", 100, 100);
	// The numbers swap when their orientation differs from the picture's, and a square picture
	// changes nothing. The width and height stand in when there is no path. In a swap the number
	// moved to second place is written anew, so 2.00*1.50in becomes 1.50*2in. Text with no size in
	// it, or with px, comes back as it was.
	const struct {
		const char *text;
		QString path;
		int width;
		int height;
		const char *expected;
	} cases[] = {
		{ "50*30mm", portrait, 0, 0, "30*50mm" },
		{ "50*30mm", landscape, 0, 0, "50*30mm" },
		{ "50*30mm", square, 0, 0, "50*30mm" },
		{ "50.5*30.4mm", portrait, 0, 0, "30.4*50.5mm" },
		{ "2.00*1.50in", QString(), 100, 200, "1.50*2in" },
		{ "40*60mm", QString(), 0, 0, "40*60mm" },
		{ "30*5m", portrait, 0, 0, "30*5m" },
		{ "30*5m", landscape, 0, 0, "5m*30mm" },
		{ "5m*30mm", portrait, 0, 0, "5m*30mm" },
		{ "abc", portrait, 0, 0, "abc" },
		{ "50*30px", portrait, 0, 0, "50*30px" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(ImageUtil::getLabelSizeFromImage(c.text, c.path, c.width, c.height), c.expected)
			<< c.text << " " << c.width;
	}
	// Numbers read the same under a locale with a decimal comma.
	if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
		// Reached only where this locale is installed. A parser that follows the locale would stop
		// at the point and read 50.5 as 50.
		EXPECT_EQ(ImageUtil::getLabelSizeFromImage("50.5*30mm", portrait, 0, 0), "30*50.5mm");
		// The locale holds for the whole process, so later tests need it back.
		std::setlocale(LC_NUMERIC, "C");
	}
}

// The size is read through the picture gate: a picture past its pixel
// limit is never decoded and leaves the text as it is.
TEST_F(ImageUtilTest, LabelSizeOfARefusedPictureIsTheText) {
	// The picture is wider than high, so if its size were used the text would turn into 50*30mm;
	// unchanged text shows it was refused.
	const auto large = write("large.png", test::LargePng(16000, 8000));
	auto size = QString();
	const auto cost = test::Measure([&] {
		size = ImageUtil::getLabelSizeFromImage("30*50mm", large, 0, 0);
	});
	test::ExpectBounded(cost, "the label size of a PNG of 16000 x 8000");
	EXPECT_EQ(size, "30*50mm");
	// The same kind of PNG within the limit does turn the text, so the result above comes from the
	// size and not from the format.
	EXPECT_EQ(ImageUtil::getLabelSizeFromImage("30*50mm", write("small.png", test::LargePng(160, 80)), 0, 0), "50*30mm");
}

// A size given with no picture opens no file: Qt warns of each file
// opened with no name ("QFSFileEngine::open: No file name specified").
TEST_F(ImageUtilTest, GivenSizeOpensNoPicture) {
	// A message handler is a plain function pointer, so the lambda cannot capture; a static list
	// is how it hands the messages out. It is cleared because it outlives one run of the test.
	static auto warnings = QStringList();
	warnings.clear();
	const auto previous = qInstallMessageHandler([](
			QtMsgType,
			const QMessageLogContext &,
			const QString &message) {
		warnings.push_back(message);
	});
	const auto turned = ImageUtil::getLabelSizeFromImage("30*50mm", QString(), 300, 200);
	const auto empty = ImageUtil::getLabelSizeFromImage("30*50mm", QString(), 0, 0);
	// Put back before the checks, so that messages from later code go where they did before.
	qInstallMessageHandler(previous);
	EXPECT_EQ(turned, "50*30mm");
	EXPECT_EQ(empty, "30*50mm");
	EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(ImageUtilTest, Base64Files) {
	// The length is given because the data starts with a zero byte, where a plain C string would
	// end: 1 + 1 + 7 + 1 = 10 bytes.
	const auto source = write("source.bin", QByteArray("\x00\x01picture\xFF", 10));
	const auto base64 = ImageUtil::imageToBase64(source);
	EXPECT_EQ(base64, QString::fromLatin1(QByteArray("\x00\x01picture\xFF", 10).toBase64()));
	EXPECT_TRUE(ImageUtil::imageToBase64(dir.filePath("missing.bin")).isNull());

	const auto target = write("target.bin", "old");
	// Input that decodes to nothing must fail before the target is opened for writing, since
	// opening it would already empty the file; the old content is read back below.
	EXPECT_FALSE(ImageUtil::base64ToImage("", target));
	EXPECT_FALSE(ImageUtil::base64ToImage("!!!", target));
	auto kept = QFile(target);
	ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
	EXPECT_EQ(kept.readAll(), "old");
	// Closed so that the same QFile can be opened again once the file has been rewritten.
	kept.close();

	EXPECT_TRUE(ImageUtil::base64ToImage(base64, target));
	ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
	EXPECT_EQ(kept.readAll(), QByteArray("\x00\x01picture\xFF", 10));
	EXPECT_FALSE(ImageUtil::base64ToImage(base64, dir.filePath("missing/target.bin")));
}

} // namespace

namespace {

// The reference goes in without escaping, so it must hold no quote or markup character.
[[nodiscard]] QByteArray PictureSvg(const QByteArray &reference) {
	return R"(<svg xmlns="http://www.w3.org/2000/svg" )"
		R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="40">)"
		R"(<image x="0" y="0" width="40" height="40" xlink:href=")"
		+ reference + R"("/></svg>)";
}

// One entity of 4,000 letters is named about 20,000 times, so some 64 KB of text would expand to
// about 80 million characters.
[[nodiscard]] QByteArray Entities() {
	auto result = QByteArray(R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a ")")
		+ QByteArray(4000, 'A')
		+ R"(">]><svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><text>)";
	// The 20 bytes kept free leave room for the closing tags within 64 KB.
	while (result.size() < 64 * 1024 - 20) {
		result += "&a;";
	}
	return result + "</text></svg>";
}

[[nodiscard]] QByteArray RedPng() {
	auto picture = QImage(4, 4, QImage::Format_RGB32);
	picture.fill(Qt::red);
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	picture.save(&buffer, "PNG");
	return result;
}

} // namespace

// Stickers come from the back end: what they name is never read, what
// they hold inline is within the picture budget, and no DTD reaches the
// renderer. Every way an SVG is drawn is held to it.
TEST_F(ImageUtilTest, CraftedSvgIsRefusedWithinTheBudget) {
	const auto large = write("large.png", test::LargePng(16000, 16000));
	const auto fifo = dir.filePath("pipe.png");
	// Opening a FIFO for reading waits for a writer, and there is none here, so code that followed
	// the reference would hang.
	ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
	const struct {
		const char *name;
		QByteArray svg;
	} cases[] = {
		{ "inline PNG of 16000 x 16000", PictureSvg(
			"data:image/png;base64," + test::LargePng(16000, 16000).toBase64()) },
		{ "local picture", PictureSvg(QFile::encodeName(large)) },
		{ "local picture as an address", PictureSvg("file://" + QFile::encodeName(large)) },
		{ "64 KB of entities", Entities() },
		{ "FIFO", PictureSvg(QFile::encodeName(fifo)) },
	};
	// Each picture goes through four entrances: as text, as a file with an automatic size, as data
	// for painting and through the general reader. Each must refuse it on its own and within the
	// bounds.
	for (const auto &entry : cases) {
		const auto name = std::string(entry.name);
		SCOPED_TRACE(name);
		const auto path = write("sticker.svg", entry.svg);
		test::ExpectBounded(test::Measure([&] {
			EXPECT_TRUE(ImageUtil::svgToQImage(
				QString::fromUtf8(entry.svg),
				QSize(40, 40),
				false,
				true,
				1,
				true).isNull());
		}), name + ", text");
		test::ExpectBounded(test::Measure([&] {
			EXPECT_TRUE(ImageUtil::svgToQImage(path, QSize(), true, true, 1, false).isNull());
		}), name + ", file");
		test::ExpectBounded(test::Measure([&] {
			EXPECT_TRUE(ImageUtil::svgRenderData(path, QSize(40, 40), true, 1).isEmpty());
		}), name + ", for painting");
		test::ExpectBounded(test::Measure([&] {
			EXPECT_TRUE(Images::Read({ .path = path }).image.isNull());
		}), name + ", read");
	}
	// A sticker file that is a FIFO is not waited on either.
	EXPECT_TRUE(ImageUtil::svgToQImage(fifo, QSize(40, 40), true, true, 1, true).isNull());
}

TEST_F(ImageUtilTest, SvgReferencesOnlyToItself) {
	const auto inline_ = "data:image/png;base64," + RedPng().toBase64();
	// References to ids inside the same document are allowed, both from the use element and from
	// url() in a style.
	const auto gradient = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
		R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="40">)"
		R"(<defs><linearGradient id="g"><stop offset="0" stop-color="red"/>)"
		R"(</linearGradient><rect id="r" width="40" height="40"/></defs>)"
		R"x(<use xlink:href="#r" style="fill:url(#g)"/></svg>)x");
	const auto picture = ImageUtil::svgToQImage(
		QString::fromUtf8(PictureSvg(inline_)),
		QSize(40, 40),
		false,
		true,
		1,
		true);
	ASSERT_FALSE(picture.isNull());
	EXPECT_EQ(QColor(picture.pixel(20, 20)), QColor(Qt::red));
	EXPECT_FALSE(ImageUtil::svgToQImage(
		QString::fromUtf8(gradient),
		QSize(40, 40),
		false,
		true,
		1,
		true).isNull());

	// Wraps a fragment in a root that declares the xlink prefix, so a refusal is not due to an
	// unknown prefix.
	const auto svg = [](const QByteArray &inner) {
		return R"(<svg xmlns="http://www.w3.org/2000/svg" )"
			R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="40">)"
			+ inner + "</svg>";
	};
	// One form of reference or structure a row. "#r" is accepted in a use element above but
	// refused as the source of a picture, and a single blank before "data:" is enough to refuse an
	// inline picture that passes without it.
	const struct {
		const char *name;
		QByteArray svg;
	} refused[] = {
		{ "relative picture", PictureSvg("red.png") },
		{ "address", PictureSvg("https://example.com/red.png") },
		{ "inline picture after a blank", PictureSvg(" " + inline_) },
		{ "fragment as a picture", PictureSvg("#r") },
		{ "inline SVG", PictureSvg("data:image/svg+xml;base64," + kRedSquare.toBase64()) },
		{ "another file's fragment", svg(R"(<use xlink:href="other.svg#r"/>)") },
		{ "link", svg(R"(<a href="https://example.com"><rect width="4" height="4"/></a>)") },
		{ "url() of a file", svg(R"x(<rect width="4" height="4" style="fill:url(x.svg#g)"/>)x") },
		{ "imported sheet", svg("<style>@import url(x.css);</style>") },
		{ "style sheet instruction",
			"<?xml-stylesheet type=\"text/css\" href=\"x.css\"?>" + svg("") },
		{ "DTD", "<!DOCTYPE svg>" + svg("") },
		{ "not well-formed", svg("<rect>") },
		{ "attributes without end", svg("<rect" + QByteArray(" a=\"1\"").repeated(300) + "/>") },
	};
	for (const auto &entry : refused) {
		SCOPED_TRACE(entry.name);
		EXPECT_TRUE(ImageUtil::svgToQImage(
			QString::fromUtf8(entry.svg),
			QSize(40, 40),
			false,
			true,
			1,
			true).isNull());
	}

	// Taking the colours out must not join what was apart: a CDATA section
	// that would end early around a picture.
	const auto joined = write("joined.svg", svg(
		R"(<style><![CDATA[ ]]fill="x"> <image width="4" height="4" )"
		R"(xlink:href="red.png"/> ]]></style>)"));
	// As written, the CDATA section runs to the last "]]>" and the image is mere text. With
	// fill="x" removed, "]]" meets ">" and closes the section early, which would make the image a
	// real element naming red.png.
	EXPECT_TRUE(ImageUtil::svgRenderData(joined, QSize(40, 40), true, 1).isEmpty());
	EXPECT_TRUE(ImageUtil::svgToQImage(joined, QSize(40, 40), true, true, 1, false).isNull());
}

namespace {

// The root is an element too, so the document holds count + 1 of them when inner is a single
// element.
[[nodiscard]] QByteArray Repeated(const QByteArray &inner, int count) {
	return R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">)"
		+ inner.repeated(count) + "</svg>";
}

// The text element's own span counts as one, so count - 1 tspans bring the total to count.
[[nodiscard]] QByteArray Spans(int count) {
	return R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">)"
		"<text x=\"1\" y=\"10\">" + QByteArray("<tspan>a</tspan>").repeated(count - 1)
		+ "</text></svg>";
}

// The text in an encoding of its declaration.
[[nodiscard]] QByteArray Encoded(const char *encoding, const QString &body) {
	// A missing codec is reported as a failure, but the function still returns, with the
	// declaration alone.
	const auto codec = QTextCodec::codecForName(encoding);
	EXPECT_NE(codec, nullptr) << encoding;
	// The declaration stays in ASCII whatever the body is in, so for EBCDIC the encoding changes
	// right after it.
	return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>"
		+ (codec ? codec->fromUnicode(body) : QByteArray());
}

} // namespace

// What the SVG check counts is what Qt's reader and renderer take: its
// elements, its text spans and the attributes of an element, in the text
// as its declared encoding gives it.
TEST(SvgCheck, ElementsSpansAndAttributesAreCountedAsTheReaderDecodes) {
	using Images::kSvgMaxAttributes;
	using Images::kSvgMaxElements;
	using Images::kSvgMaxTextSpans;
	const auto rect = QByteArray(R"(<rect width="1" height="1"/>)");
	auto most = QByteArray("<rect");
	// The names are numbered because a repeated attribute name is not well-formed, and the element
	// would be refused for that instead of its count.
	for (auto i = 0; i != kSvgMaxAttributes; ++i) {
		most += " a" + QByteArray::number(i) + "=\"1\"";
	}
	most += "/>";
	auto attributes = QString(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect)");
	for (auto i = 0; i != 40'000; ++i) {
		attributes += QString(" a%1=\"1\"").arg(i);
	}
	attributes += "/></svg>";
	const auto honest = QString::fromUtf8(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
		R"(width="40" height="40"><title>Caf\xC3\xA9</title><rect width="40" height="40" fill="red"/></svg>)");
	// Limits are tested in pairs, the last count allowed and the first refused. The EBCDIC rows
	// need decoding before counting, as their markup is not in ASCII bytes. In the last row the
	// replacement changes the declared name alone, since the body does not contain it.
	const struct {
		const char *name;
		QByteArray svg;
		bool allowed;
	} cases[] = {
		{ "elements at the limit", Repeated(rect, kSvgMaxElements - 1), true },
		{ "an element past the limit", Repeated(rect, kSvgMaxElements), false },
		{ "100,000 groups", Repeated("<g/>", 100'000), false },
		{ "text spans at the limit", Spans(kSvgMaxTextSpans), true },
		{ "a text span past the limit", Spans(kSvgMaxTextSpans + 1), false },
		{ "attributes at the limit", Repeated(most, 1), true },
		{ "40,000 attributes in EBCDIC", Encoded("IBM037", attributes), false },
		{ "40,000 attributes in UTF-8", Encoded("UTF-8", attributes), false },
		{ "an honest picture in Latin-1", Encoded("ISO-8859-1", honest), true },
		{ "an honest picture in EBCDIC", Encoded("IBM037", honest), true },
		{ "an encoding Qt does not know", Encoded("UTF-8", honest).replace("UTF-8", "X-NONE"), false },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		auto allowed = false;
		test::ExpectBounded(test::Measure([&] {
			allowed = Images::SvgAllowed(entry.svg);
		}), entry.name);
		EXPECT_EQ(allowed, entry.allowed);
	}
}

// One renderer at a time holds an SVG's inline picture: the picture of
// 32 MiB decoded costs what one renderer takes for it (Qt's reader holds
// the decoded frame and its premultiplied copy while it reads), not two
// renderers' worth.
TEST_F(ImageUtilTest, AnInlinePictureIsHeldOnce) {
	// 2896 * 2896 * 4 bytes is just under 32 MiB.
	auto picture = QImage(2896, 2896, QImage::Format_ARGB32);
	picture.fill(QColor(255, 0, 0, 128));
	auto png = QByteArray();
	{
		auto buffer = QBuffer(&png);
		buffer.open(QIODevice::WriteOnly);
		picture.save(&buffer, "PNG");
	}
	// Drops the test's own frame, so it does not hold 32 MiB of its own while the renderer is
	// measured.
	picture = QImage();
	const auto held = qint64(2896) * 2896 * 4;
	const auto svg = PictureSvg("data:image/png;base64," + png.toBase64());
	const auto path = write("inline.svg", svg);
	// Keeping and changing the colours are measured apart, and neither may hold a second
	// renderer's frames.
	for (const auto keep : { true, false }) {
		SCOPED_TRACE(keep ? "colours kept" : "colours changed");
		auto image = QImage();
		const auto cost = test::Measure([&] {
			image = ImageUtil::svgToQImage(path, QSize(40, 40), true, true, 1, keep);
		});
		std::printf("[ cost     ] inline picture of 32 MiB: %.3f s, %lld KiB peak\n",
			cost.seconds,
			static_cast<long long>(cost.peak / 1024));
		EXPECT_FALSE(image.isNull());
		// One renderer takes the frame and its copy, 2 * held. A second one keeping even a single
		// frame would make it 3 * held, so 2.5 separates the two cases.
		if (test::PeakMemoryShowsBounds()) {
			EXPECT_LT(cost.peak, held * 5 / 2);
		}
	}
	auto painting = QByteArray();
	const auto cost = test::Measure([&] {
		painting = ImageUtil::svgRenderData(path, QSize(40, 40), true, 1);
	});
	EXPECT_FALSE(painting.isEmpty());
	if (test::PeakMemoryShowsBounds()) {
		EXPECT_LT(cost.peak, held * 5 / 2);
	}
}

namespace {

// The headers of a PNG that claims the size, with no rows.
[[nodiscard]] QByteArray PngHeader(int width, int height, int depth) {
	auto result = QByteArray("\x89PNG\r\n\x1a\n", 8);
	// PNG stores its numbers with the most significant byte first.
	const auto big = [&](quint32 value) {
		for (auto shift = 24; shift >= 0; shift -= 8) {
			result.append(char((value >> shift) & 0xFF));
		}
	};
	// The length of the header's data: two sizes of 4 bytes, the depth, and 4 more single bytes.
	big(13);
	result += "IHDR";
	big(quint32(width));
	big(quint32(height));
	// Colours with alpha, no interlace.
	result += QByteArray(1, char(depth)) + QByteArray("\6\0\0\0", 4);
	// The first zero fills the header's checksum field, the second is the length of the empty end
	// chunk. The checksums are not computed, yet rows below still pass, so the check does not
	// depend on them.
	big(0);
	big(0);
	result += "IEND";
	big(0);
	return result;
}

// Keeps the order of the list, which matters because pictures read earlier are still held while a
// later one is decoded.
[[nodiscard]] QByteArray InlinePictures(const std::vector<QByteArray> &pictures) {
	auto result = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
		R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="40">)");
	for (const auto &picture : pictures) {
		result += R"(<image width="40" height="40" xlink:href="data:image/png;base64,)"
			+ picture.toBase64() + R"("/>)";
	}
	return result + "</svg>";
}

} // namespace

// The renderer keeps every inline picture it decoded and, while it reads
// one of 32 bits a pixel, holds its premultiplied copy too: what the check
// allows is what they take together then, within the decode budget of
// 128 MiB. A frame of 64 bits a pixel is kept as it is read.
TEST(SvgCheck, InlinePicturesAreCountedAsTheRendererHoldsThem) {
	// 48 MiB at 32 bits a pixel, the most pixels a picture may have.
	const auto most = PngHeader(4096, 3072, 8);
	// Each sum is what is kept so far plus the current frame and its copy: 48 + 40 + 40 = 128 MiB
	// just fits, while the reverse order needs 40 + 48 + 48 = 136. At 64 bits a pixel there is no
	// copy, so 96 + 16 + 16 also makes 128. The last row would fit in memory and fails on its
	// pixel count.
	const struct {
		const char *name;
		std::vector<QByteArray> pictures;
		bool allowed;
	} cases[] = {
		{ "one of 48 MiB and its copy", { most }, true },
		{ "two of 48 MiB", { most, most }, false },
		{ "48 MiB kept, then 40 MiB and its copy", { most, PngHeader(4096, 2560, 8) }, true },
		{ "48 MiB kept, then a row more", { most, PngHeader(4096, 2561, 8) }, false },
		{ "40 MiB kept, then 48 MiB and its copy", { PngHeader(4096, 2560, 8), most }, false },
		{ "96 MiB of 64 bits a pixel", { PngHeader(4096, 3072, 16) }, true },
		{ "96 MiB kept, then 16 MiB and its copy",
			{ PngHeader(4096, 3072, 16), PngHeader(2048, 2048, 8) }, true },
		{ "96 MiB kept, then a row more",
			{ PngHeader(4096, 3072, 16), PngHeader(2048, 2049, 8) }, false },
		{ "past the most pixels", { PngHeader(4096, 3073, 8) }, false },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		EXPECT_EQ(Images::SvgAllowed(InlinePictures(entry.pictures)), entry.allowed);
	}
}

namespace {

// A sticker is drawn by the decoder process at the size it takes on the
// device, over the whole of it: the program gets pixels, never the SVG.
TEST_F(ImageUtilTest, StickersAreDrawnInTheDecoderAtTheSizeDrawn) {
	const auto path = write("sticker.svg", kRedSquare);
	// The counter is read first and compared by difference, since earlier tests may have raised
	// it.
	const auto asked = Images::Outside::AskedCount(Images::Outside::Kind::SvgDraw);
	// The square picture fills 48 x 24 completely, unlike svgToQImage, which would keep its ratio.
	const auto small = ImageUtil::svgStickerImage(path, QSize(48, 24), true, 1.);
	ASSERT_EQ(small.size(), QSize(48, 24));
	// Filled black, stretched over the rectangle.
	EXPECT_EQ(qAlpha(small.pixel(24, 12)), 255);
	EXPECT_EQ(qRed(small.pixel(24, 12)), 0);
	const auto zoomed = ImageUtil::svgStickerImage(path, QSize(480, 240), false, 30.);
	ASSERT_EQ(zoomed.size(), QSize(480, 240));
	// Its outline is drawn, its inside is clear.
	EXPECT_EQ(qAlpha(zoomed.pixel(240, 120)), 0);
	// Two drawings must add at least two requests, so neither was drawn without asking the
	// decoder.
	EXPECT_GT(Images::Outside::AskedCount(Images::Outside::Kind::SvgDraw), asked + 1);
	// There is no automatic size here: an empty one gives a null image, as does an SVG that cannot
	// be parsed.
	EXPECT_TRUE(ImageUtil::svgStickerImage(path, QSize(), true, 1.).isNull());
	EXPECT_TRUE(ImageUtil::svgStickerImage(write("bad.svg", "<svg"), QSize(8, 8), true, 1.).isNull());
}

} // namespace
