/*
 * Tests how codes are found in pictures, both through the static decoding steps and through
 * batches on the worker thread. The pictures carry known texts, so results are compared by file
 * name, format and text; an entry with format 0 stands for a picture of a batch that gave no code.
 * A batch is handed over with setImages() before start(), and its signals are queued to the test's
 * thread, which has to process events to receive them. One test stops a batch midway, and another
 * measures how far 24 large files raise the peak memory of the process.
 */
#include "dialogs/identify/barcode_reader.h"
#include "dialogs/identify/decoder_thread.h"

#include "code_fixtures.h"

#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <sys/resource.h>

namespace {

using Dialog::BarcodeFormat;
using Dialog::BarcodeResult;
using Dialog::DecoderThread;
using test::identify::Blank;
using test::identify::MakeCode;
using test::identify::SideBySide;

// The last two fields count signals instead of flagging them, so a signal sent twice shows up.
struct Outcome {
	std::vector<BarcodeResult> results;
	std::vector<std::pair<int, int>> progress;
	int finished = 0;
	int cancelled = 0;
};

// Runs the batch to its end, collecting the queued signals.
Outcome Decode(DecoderThread &thread) {
	auto run = Outcome();
	// Lives on the test's thread, so the queued slots run here and not on the worker. Declared
	// after `run`, it is destroyed first, which cuts the connections before they could reach a
	// dead object or count twice in a second Decode() of the same thread.
	auto context = QObject();
	QObject::connect(&thread, &DecoderThread::decodeProgress, &context, [&](
			int current,
			int total) {
		run.progress.emplace_back(current, total);
	}, Qt::QueuedConnection);
	QObject::connect(&thread, &DecoderThread::decodeFinished, &context, [&](
			std::vector<BarcodeResult> results) {
		run.results = std::move(results);
		++run.finished;
	}, Qt::QueuedConnection);
	thread.start();
	// Queued signals to one receiver arrive in the order they were sent, so progress reported
	// before the end is already in the list.
	EXPECT_TRUE(test::identify::WaitFor([&] { return run.finished > 0; }));
	// The signal can arrive while the thread is still winding down. It must have ended before the
	// object is destroyed or started again.
	thread.wait();
	return run;
}

// A QR Code of the bytes as they are, without a character-set mark.
QImage RawQr(const QByteArray &bytes) {
	const auto symbol = std::unique_ptr<zint_symbol, void(*)(zint_symbol*)>(
		ZBarcode_Create(),
		ZBarcode_Delete);
	symbol->symbology = BARCODE_QRCODE;
	// Takes the bytes without converting them, which lets a test choose the encoding itself.
	symbol->input_mode = DATA_MODE;
	symbol->scale = 4.f;
	// Results below ZINT_ERROR are at worst warnings and still leave a bitmap to read.
	if (ZBarcode_Encode_and_Buffer(
			symbol.get(),
			reinterpret_cast<const unsigned char*>(bytes.constData()),
			int(bytes.size()),
			0) >= ZINT_ERROR) {
		return QImage();
	}
	const auto w = symbol->bitmap_width;
	const auto h = symbol->bitmap_height;
	constexpr auto kMargin = 40;
	auto image = QImage(w + 2 * kMargin, h + 2 * kMargin, QImage::Format_RGB32);
	image.fill(Qt::white);
	for (auto y = 0; y != h; ++y) {
		for (auto x = 0; x != w; ++x) {
			// The bitmap holds three bytes a pixel, row after row. In black and white the three
			// are equal, so the first is enough.
			const auto value = symbol->bitmap[(y * w + x) * 3];
			image.setPixel(kMargin + x, kMargin + y, qRgb(value, value, value));
		}
	}
	return image;
}

QString Qr(int i) {
	return QStringLiteral("code %1").arg(i);
}

TEST(DecoderThreadTest, BatchesGiveFlatListsInNameOrder) {
	auto thread = DecoderThread();

	// One image without a code: nothing at all, not a placeholder.
	thread.setImages(QMap<QString, QImage>{ { "blank.png", Blank() } });
	EXPECT_TRUE(Decode(thread).results.empty());

	// The middle of three holds two codes; b.png is queued before A.png
	// and comes after it.
	const auto two = SideBySide({
		MakeCode(BARCODE_QRCODE, "left"),
		MakeCode(BARCODE_QRCODE, "right"),
	}, 2);
	// QMap orders its keys itself, with upper case before lower, so the order written here does
	// not matter.
	thread.setImages(QMap<QString, QImage>{
		{ "c.png", Blank() },
		{ "b.png", two },
		{ "A.png", Blank() },
	});
	const auto run = Decode(thread);
	// Three pictures give four entries: a placeholder for A.png, two codes from b.png and a
	// placeholder for c.png.
	ASSERT_EQ(run.results.size(), 4u);
	EXPECT_EQ(run.results[0].fileName, "A.png");
	EXPECT_EQ(run.results[0].format, 0);
	EXPECT_TRUE(run.results[0].text.isEmpty());
	EXPECT_EQ(run.results[1].fileName, "b.png");
	EXPECT_EQ(run.results[2].fileName, "b.png");
	// The order of two codes within one picture is not fixed, so the texts are sorted before they
	// are compared.
	auto texts = QStringList{ run.results[1].text, run.results[2].text };
	texts.sort();
	EXPECT_EQ(texts, (QStringList{ "left", "right" }));
	EXPECT_EQ(run.results[1].format, int(BarcodeFormat::QRCode));
	EXPECT_EQ(run.results[3].fileName, "c.png");
	EXPECT_EQ(run.results[3].format, 0);
	// Progress counts pictures, not codes: it ends at 3 of 3 although there are four results.
	EXPECT_EQ(run.progress, (std::vector<std::pair<int, int>>{
		{ 1, 3 }, { 2, 3 }, { 3, 3 } }));
	EXPECT_EQ(run.finished, 1);
}

TEST(DecoderThreadTest, TakesAtMostTenCodesOfOneImage) {
	auto codes = std::vector<QImage>();
	for (auto i = 0; i != 12; ++i) {
		codes.push_back(MakeCode(BARCODE_QRCODE, Qr(i), 4));
	}
	// Twelve codes in one row, two above the limit. Which ten come back is left open, so the
	// checks look at the format and the common start of the text.
	const auto results = DecoderThread::decodeMultipleCodes(
		"many.png",
		SideBySide(codes, 12));
	EXPECT_EQ(results.size(), 10u);
	for (const auto &result : results) {
		EXPECT_EQ(result.format, int(BarcodeFormat::QRCode));
		EXPECT_TRUE(result.text.startsWith("code "));
	}
}

TEST(DecoderThreadTest, FormatsAndTheirTexts) {
	struct Case {
		int symbology;
		QString input;
		int inputMode;
		BarcodeFormat format;
		QString text;
	};
	// The text read back can differ from the input. The EAN input has twelve digits and the
	// library adds the check digit: 17 from the odd places plus 3 x 22 from the even ones is 83,
	// and 7 more reach 90, hence the final 7.
	const auto cases = std::vector<Case>{
		{ BARCODE_CODE128, "ABC-123", -1, BarcodeFormat::Code128, "ABC-123" },
		{ BARCODE_EANX, "590123412345", -1, BarcodeFormat::EAN13,
			"5901234123457" },
		{ BARCODE_DATAMATRIX, "matrix", -1, BarcodeFormat::DataMatrix,
			"matrix" },
		{ BARCODE_PDF417, "stacked", -1, BarcodeFormat::PDF417, "stacked" },
		// Start and stop characters stay in the text.
		{ BARCODE_CODABAR, "A123456B", -1, BarcodeFormat::Codabar,
			"A123456B" },
		// Application identifiers in parentheses.
		{ BARCODE_DBAR_EXP, "[01]98898765432106[3202]012345", GS1_MODE,
			BarcodeFormat::DataBarExpanded,
			"(01)98898765432106(3202)012345" },
	};
	for (const auto &c : cases) {
		const auto image = MakeCode(c.symbology, c.input, 4, c.inputMode);
		ASSERT_FALSE(image.isNull()) << c.input.toStdString();
		const auto results = DecoderThread::decodeMultipleCodes("x", image);
		ASSERT_EQ(results.size(), 1u) << c.input.toStdString();
		EXPECT_EQ(results[0].format, int(c.format)) << c.input.toStdString();
		EXPECT_EQ(results[0].text, c.text);
		EXPECT_EQ(results[0].fileName, "x");
	}
}

TEST(DecoderThreadTest, LargeLinearCodeIsReadWithoutAbort) {
	// Modules of 8 pixels on a grey page: the reader's downscaled copies
	// each find it again.
	const auto code = MakeCode(BARCODE_CODE128, "KORVID-0042", 8);
	// A square page with 200 pixels on either side of the code, so the code fills just a narrow
	// band of it.
	auto page = QImage(code.width() + 400, code.width() + 400, QImage::Format_RGB32);
	page.fill(qRgb(235, 235, 230));
	{
		auto p = QPainter(&page);
		p.drawImage(200, (page.height() - code.height()) / 2, code);
	}
	const auto results = DecoderThread::decodeMultipleCodes("big", page);
	// However many passes find the code, it has to be reported once.
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text, "KORVID-0042");
}

TEST(DecoderThreadTest, ReadsUtf8FromTheProgramsOwnCodes) {
	// The Chinese characters have no Latin-1 form, so the text can come back whole only if it is
	// read as UTF-8.
	const auto text = QString::fromUtf8("Grüße 你好");
	const auto image = test::identify::MakeWrittenCode(
		text,
		ZXing::BarcodeFormat::QRCode);
	ASSERT_FALSE(image.isNull());
	const auto results = DecoderThread::decodeMultipleCodes("u", image);
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text, text);
	EXPECT_EQ(results[0].format, int(BarcodeFormat::QRCode));
}

TEST(DecoderThreadTest, AccentedTextComesBackWhole) {
	const auto text = QString::fromUtf8("Grüße café");

	// The program's own codes carry UTF-8; the accents are no GBK bytes.
	const auto own = DecoderThread::decodeMultipleCodes(
		"u",
		test::identify::MakeWrittenCode(text, ZXing::BarcodeFormat::QRCode));
	ASSERT_EQ(own.size(), 1u);
	EXPECT_EQ(own[0].text, text);

	// Other writers put Latin-1 bytes in a code without a character-set
	// mark; they are not UTF-8, and the text is read whole all the same.
	for (const auto &[symbology, format] : {
			std::pair{ BARCODE_QRCODE, BarcodeFormat::QRCode },
			std::pair{ BARCODE_CODE128, BarcodeFormat::Code128 },
			std::pair{ BARCODE_DATAMATRIX, BarcodeFormat::DataMatrix } }) {
		// In Latin-1 the final `é` is the single byte E9. Both UTF-8 and GBK need further bytes
		// after it, so neither can be the right reading of these codes.
		const auto image = MakeCode(symbology, text, 4, UNICODE_MODE);
		ASSERT_FALSE(image.isNull()) << symbology;
		const auto results = DecoderThread::decodeMultipleCodes("l", image);
		ASSERT_EQ(results.size(), 1u) << symbology;
		EXPECT_EQ(results[0].text, text) << symbology;
		EXPECT_EQ(results[0].format, int(format)) << symbology;
	}

	// GBK bytes without a mark are read as GBK.
	const auto gbk = RawQr(QByteArray("\xD6\xD0\xCE\xC4 42"));
	ASSERT_FALSE(gbk.isNull());
	const auto chinese = DecoderThread::decodeMultipleCodes("g", gbk);
	ASSERT_EQ(chinese.size(), 1u);
	EXPECT_EQ(chinese[0].text, QString::fromUtf8("中文 42"));
}

TEST(DecoderThreadTest, InvertedCodeIsFoundOnlyByTheInvertedRead) {
	auto image = MakeCode(BARCODE_QRCODE, "light on dark");
	image.invertPixels();
	const auto grey = DecoderThread::prepareGrey(image);
	for (const auto binarizer : {
			Dialog::Binarizer::LocalAverage,
			Dialog::Binarizer::GlobalHistogram,
			Dialog::Binarizer::FixedThreshold }) {
		// The plain reads must find nothing with any of the three binarizers. That shows the
		// result below comes from a pass that inverts the picture.
		EXPECT_TRUE(Dialog::BarcodeReader::read(grey, binarizer).empty());
	}
	const auto results = DecoderThread::decodeMultipleCodes("i", image);
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text, "light on dark");
}

// Stretching applies to a range of greys up to 49 and not from 50 on, so the two pictures sit on
// either side of that limit.
TEST(DecoderThreadTest, LowContrastIsStretched) {
	const auto twoGreys = [](int dark, int light) {
		auto image = QImage(4, 1, QImage::Format_RGB32);
		image.setPixel(0, 0, qRgb(dark, dark, dark));
		image.setPixel(1, 0, qRgb(light, light, light));
		image.setPixel(2, 0, qRgb(dark, dark, dark));
		image.setPixel(3, 0, qRgb(light, light, light));
		return image;
	};
	// Range 49: low 80, high 169, range 89.
	const auto stretched = DecoderThread::enhanceContrast(twoGreys(100, 149));
	// The bounds lie 20 outside the picture's own greys, and fractions are dropped: (100 - 80) *
	// 255 / 89 gives 57, and (149 - 80) * 255 / 89 gives 197.
	EXPECT_EQ(stretched.pixel(0, 0), qRgb(57, 57, 57));
	EXPECT_EQ(stretched.pixel(1, 0), qRgb(197, 197, 197));
	// Range 50: as it was.
	const auto kept = twoGreys(100, 150);
	EXPECT_EQ(DecoderThread::enhanceContrast(kept), kept);

	// A faint code is still read.
	auto faint = MakeCode(BARCODE_QRCODE, "faint");
	for (auto y = 0; y != faint.height(); ++y) {
		// RGB32 stores one QRgb a pixel, which is what makes this cast valid.
		auto line = reinterpret_cast<QRgb*>(faint.scanLine(y));
		for (auto x = 0; x != faint.width(); ++x) {
			// Black becomes 110 and white 140. The range of 30 is under the limit, so this picture
			// is stretched before it is read.
			const auto v = qGray(line[x]) ? 140 : 110;
			line[x] = qRgb(v, v, v);
		}
	}
	const auto results = DecoderThread::decodeMultipleCodes("f", faint);
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text, "faint");
}

TEST(DecoderThreadTest, PreparationReducesLargeImagesAndBlurs) {
	// The longer side comes down to 2000 and the other keeps the ratio: 4000 x 1000 is halved to
	// 2000 x 500.
	EXPECT_EQ(DecoderThread::preprocessImage(Blank(4000, 1000)).size(),
		QSize(2000, 500));
	// One pixel over the limit is enough to reduce. The width comes to about 1999.0005, so its
	// rounding is left open.
	const auto reduced = DecoderThread::preprocessImage(Blank(2000, 2001));
	EXPECT_EQ(reduced.height(), 2000);
	EXPECT_LE(reduced.width(), 2000);
	EXPECT_EQ(DecoderThread::preprocessImage(Blank(2000, 2000)).size(),
		QSize(2000, 2000));

	// A 3 x 3 mean inside, the border as it was.
	auto dot = QImage(3, 3, QImage::Format_RGB32);
	dot.fill(qRgb(255, 0, 0));
	dot.setPixel(1, 1, qRgb(0, 0, 0));
	const auto blurred = DecoderThread::applyGaussianBlur(dot, 0.5);
	const auto red = qGray(qRgb(255, 0, 0));
	// The mean is taken over greys: red has the grey 87, eight of the nine pixels are red and one
	// is black, so the middle becomes 87 * 8 / 9 = 77.
	EXPECT_EQ(blurred.pixel(1, 1), qRgb(red * 8 / 9, red * 8 / 9, red * 8 / 9));
	EXPECT_EQ(blurred.pixel(0, 0), qRgb(255, 0, 0));
	// A radius of zero has to leave the picture unchanged.
	EXPECT_EQ(DecoderThread::applyGaussianBlur(dot, 0.), dot);

	// The one-pass grey preparation matches the step-by-step one.
	auto noisy = QImage(37, 23, QImage::Format_ARGB32);
	for (auto y = 0; y != noisy.height(); ++y) {
		for (auto x = 0; x != noisy.width(); ++x) {
			// A fixed pattern, the same in every run. The width of 37 also gives the 8-bit result
			// padded lines of 40 bytes, which code walking over raw lines has to respect.
			noisy.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, (x * y) % 256));
		}
	}
	auto faint = noisy;
	for (auto y = 0; y != faint.height(); ++y) {
		for (auto x = 0; x != faint.width(); ++x) {
			// Greys from 100 to 129, a range of 29, so this picture goes through the stretching
			// while the wide range of `noisy` does not.
			const auto v = 100 + (x + y) % 30;
			faint.setPixel(x, y, qRgb(v, v, v));
		}
	}
	// The two ways must agree pixel for pixel, so a change to the steps of one has to be made in
	// the other too.
	for (const auto &image : { noisy, faint }) {
		EXPECT_EQ(DecoderThread::prepareGrey(image),
			DecoderThread::preprocessImage(image).convertToFormat(
				QImage::Format_Grayscale8));
	}
}

TEST(DecoderThreadTest, FilesAreReadOnTheThreadAndBadOnesArePlaceholders) {
	auto dir = QTemporaryDir();
	ASSERT_TRUE(dir.isValid());
	const auto good = dir.filePath("good.png");
	ASSERT_TRUE(MakeCode(BARCODE_QRCODE, "from file").save(good));
	const auto bad = dir.filePath("bad.png");
	auto file = QFile(bad);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	// Begins with the real PNG signature, so the file looks like a picture and fails on its
	// content.
	file.write("\x89PNG\r\n\x1a\n this is not a picture");
	// Closing writes out the buffered bytes before the worker opens the file.
	file.close();

	auto thread = DecoderThread();
	// A path with a null image means that the picture is read from disk. The last entry has
	// neither a path nor a picture.
	thread.setImages(QMap<QString, Dialog::DecoderSource>{
		{ "bad.png", { bad, QImage() } },
		{ "good.png", { good, QImage() } },
		{ QString(), { QString(), QImage() } },
	});
	const auto run = Decode(thread);
	// The empty name sorts first. The two sources that cannot be read give a placeholder each and
	// do not end the batch.
	ASSERT_EQ(run.results.size(), 3u);
	EXPECT_EQ(run.results[0].fileName, QString());
	EXPECT_EQ(run.results[0].format, 0);
	EXPECT_EQ(run.results[1].fileName, "bad.png");
	EXPECT_EQ(run.results[1].format, 0);
	EXPECT_EQ(run.results[2].text, "from file");
}

TEST(DecoderThreadTest, StopWaitsForTheImageBeingDecoded) {
	auto images = QMap<QString, QImage>();
	for (auto i = 0; i != 5; ++i) {
		images.insert(QStringLiteral("%1.png").arg(i), MakeCode(BARCODE_QRCODE, Qr(i)));
	}
	auto thread = DecoderThread();
	thread.setImages(images);
	auto run = Outcome();
	auto context = QObject();
	auto atSecond = QSemaphore();
	// On the worker: the second image waits until the stop is asked for.
	QObject::connect(&thread, &DecoderThread::decodeProgress, &thread, [&](
			int current,
			int) {
		// The direct connection runs this on the worker, inside the emission; the thread object
		// itself lives on the test's thread, so an automatic connection would queue it. The worker
		// is held here until stop() asks for the interruption, so the cancel falls at the same
		// place in every run.
		if (current == 2) {
			atSecond.release();
			while (!thread.isInterruptionRequested()) {
				QThread::msleep(1);
			}
		}
	}, Qt::DirectConnection);
	// Slots run in the order they were connected. For the second image this one is queued after
	// the worker has been let go, and the progress still arrives.
	QObject::connect(&thread, &DecoderThread::decodeProgress, &context, [&](
			int current,
			int total) {
		run.progress.emplace_back(current, total);
	}, Qt::QueuedConnection);
	QObject::connect(&thread, &DecoderThread::decodeFinished, &context, [&] {
		++run.finished;
	}, Qt::QueuedConnection);
	// Left to the automatic connection type, so it is counted whether the signal is sent by the
	// worker or by stop() on this thread.
	QObject::connect(&thread, &DecoderThread::decodeCancel, &context, [&] {
		++run.cancelled;
	});
	thread.start();
	// Returns once the worker has reached the second image; calling stop() earlier could end the
	// batch before its first one.
	atSecond.acquire();
	thread.stop();
	EXPECT_TRUE(thread.isFinished());
	// The thread has ended: every signal it queued is posted by now.
	QCoreApplication::sendPostedEvents();
	// The second image was already announced when the stop came; images 3 to 5 are not begun.
	EXPECT_EQ(run.progress, (std::vector<std::pair<int, int>>{
		{ 1, 5 }, { 2, 5 } }));
	EXPECT_EQ(run.cancelled, 1);
	// A stopped batch reports the cancel instead of handing out a partial list.
	EXPECT_EQ(run.finished, 0);
}

} // namespace

namespace {

// The value is a high-water mark, in kilobytes on Linux. It does not fall when memory is freed, so
// a short peak during the batch is still seen afterwards.
[[nodiscard]] long PeakKilobytes() {
	auto usage = rusage();
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss;
}

// Each test runs in its own process under CTest, so the peak is this run's.
TEST(DecoderThreadTest, ABatchOfLargePicturesHoldsOneAtATime) {
	auto dir = QTemporaryDir();
	ASSERT_TRUE(dir.isValid());
	constexpr auto kCount = 24;
	auto sources = QMap<QString, Dialog::DecoderSource>();
	{
		// The picture is freed at the end of this block, before the batch starts.
		auto photo = QImage(4000, 3000, QImage::Format_RGB32);
		photo.fill(qRgb(230, 228, 220));
		auto p = QPainter(&photo);
		p.drawImage(1500, 1000, MakeCode(BARCODE_QRCODE, "large", 12));
		p.end();
		const auto first = dir.filePath("photo0.jpg");
		ASSERT_TRUE(photo.save(first, "JPEG", 90));
		sources.insert("photo0.jpg", { first, QImage() });
		for (auto i = 1; i != kCount; ++i) {
			const auto name = QStringLiteral("photo%1.jpg").arg(i);
			// Copying one file saves encoding it again; the names differ, so the map keeps 24
			// entries.
			ASSERT_TRUE(QFile::copy(first, dir.filePath(name)));
			sources.insert(name, { dir.filePath(name), QImage() });
		}
	}
	// Taken after the files are made, so that what making them cost is part of the baseline and
	// not of the growth.
	const auto before = PeakKilobytes();
	auto thread = DecoderThread();
	thread.setImages(std::move(sources));
	const auto run = Decode(thread);
	// One code from each file shows that the pictures were really decoded; without this, low
	// memory use would mean little.
	EXPECT_EQ(run.results.size(), std::size_t(kCount));
	// One decoded picture is 48 MB; all of them would be over a gigabyte.
	const auto grown = (PeakKilobytes() - before) / 1024;
	// The limit leaves room for several working copies of one picture at 4 bytes a pixel, but not
	// for the whole batch at once.
	EXPECT_LT(grown, 400) << grown << " MB";
}

} // namespace
