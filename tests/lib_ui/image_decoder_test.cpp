#include "test_pictures.h"
#include "ui/image/image_decoder.h"
#include "ui/main_queue_processor.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Images::DecodeArgs;
using Images::Decoded;
using Images::Decoder;

[[nodiscard]] QByteArray Png(QSize size, QColor color) {
	return test::Picture(size.width(), size.height(), color);
}

class ImageDecoderTest : public ::testing::Test {
protected:
	void SetUp() override {
		// The results come back through the main queue; one processor
		// serves the whole run.
		static const auto processor = new Ui::MainQueueProcessor();
		(void)processor;
	}
	void TearDown() override {
		Settle();
	}

	// Until the condition holds.
	[[nodiscard]] static bool WaitUntil(const std::function<bool()> &condition) {
		while (!condition()) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		}
		return true;
	}

	// Every decode finished and every result that was sent handed over.
	static void Settle() {
		QThreadPool::globalInstance()->waitForDone();
		for (auto i = 0; i != 5; ++i) {
			QCoreApplication::processEvents();
		}
	}

};

TEST_F(ImageDecoderTest, DecodesAndScales) {
	auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	const auto path = folder.filePath("wide.png");
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(Png(QSize(400, 200), Qt::red));
	file.close();

	// Over the pixel limit in its header, small on disk.
	auto huge = QImage(10421, 10420, QImage::Format_Mono);
	huge.fill(0);
	auto hugeBytes = QByteArray();
	{
		auto buffer = QBuffer(&hugeBytes);
		buffer.open(QIODevice::WriteOnly);
		huge.save(&buffer, "PNG");
	}

	const struct {
		const char *name;
		DecodeArgs args;
		QSize size;
		QSize original;
		double ratio;
	} cases[] = {
		{ "file as it is", { .path = path }, { 400, 200 }, { 400, 200 }, 1. },
		{
			"fitted in a box, proportions kept, with a pixel ratio",
			{ .path = path, .fit = { 100, 100 }, .pixelRatio = 2. },
			{ 100, 50 },
			{ 400, 200 },
			2.,
		},
		{
			"small picture fitted up",
			{ .content = Png({ 20, 40 }, Qt::blue), .fit = { 60, 60 } },
			{ 30, 60 },
			{ 20, 40 },
			1.,
		},
		{
			"read at a size without the limits",
			{ .path = path, .limits = false, .readSize = { 50, 50 } },
			{ 50, 50 },
			{ 400, 200 },
			1.,
		},
		{ "missing file", { .path = folder.filePath("none.png") }, {}, {}, 1. },
		{ "not a picture", { .content = "not a picture" }, {}, {}, 1. },
		{ "nothing to read", {}, {}, {}, 1. },
		{ "over the pixel limit", { .content = hugeBytes }, {}, {}, 1. },
		{
			"over the pixel limit, read at a size",
			{ .content = hugeBytes, .limits = false, .readSize = { 50, 50 } },
			{},
			{},
			1.,
		},
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		const auto decoded = Images::Decode(entry.args);
		EXPECT_EQ(
			decoded.image.isNull() ? QSize() : decoded.image.size(),
			entry.size);
		EXPECT_EQ(decoded.original, entry.original);
		if (!decoded.image.isNull()) {
			EXPECT_EQ(decoded.image.devicePixelRatio(), entry.ratio);
		}
	}
}

TEST_F(ImageDecoderTest, ResultsComeOnTheGuiThreadOnlyForTheNewestLoad) {
	auto decoder = Decoder();
	auto results = std::vector<QColor>();
	auto threads = std::vector<QThread*>();
	const auto done = [&](Decoded decoded) {
		threads.push_back(QThread::currentThread());
		results.push_back(decoded.image.isNull()
			? QColor()
			: decoded.image.pixelColor(0, 0));
	};
	decoder.decode({ .content = Png({ 8, 8 }, Qt::red) }, done);
	decoder.decode({ .content = Png({ 8, 8 }, Qt::green) }, done);
	EXPECT_TRUE(decoder.busy());
	EXPECT_TRUE(results.empty());
	ASSERT_TRUE(WaitUntil([&] { return !decoder.busy(); }));
	ASSERT_EQ(results.size(), 2u);
	for (const auto thread : threads) {
		EXPECT_EQ(thread, QCoreApplication::instance()->thread());
	}

	// Loads of a reused card: however late, the older results are dropped.
	results.clear();
	decoder.replace({ .content = Png({ 8, 8 }, Qt::red) }, done);
	decoder.replace({ .content = Png({ 8, 8 }, Qt::green) }, done);
	decoder.replace({ .content = Png({ 8, 8 }, Qt::blue) }, done);
	ASSERT_TRUE(WaitUntil([&] { return !decoder.busy(); }));
	Settle();
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0], QColor(Qt::blue));

	// A picture that does not decode still ends the wait.
	results.clear();
	decoder.replace({ .content = "broken" }, done);
	ASSERT_TRUE(WaitUntil([&] { return !decoder.busy(); }));
	ASSERT_EQ(results.size(), 1u);
	EXPECT_FALSE(results[0].isValid());

	// Cancelled: nothing comes.
	results.clear();
	decoder.decode({ .content = Png({ 8, 8 }, Qt::red) }, done);
	decoder.cancel();
	EXPECT_FALSE(decoder.busy());
	Settle();
	EXPECT_TRUE(results.empty());
}

// A card with its decoder, as the grids hold them.
struct Card {
	Decoder decoder;
	std::vector<int> shown;
	std::unique_ptr<Card> *owner = nullptr;
};

TEST_F(ImageDecoderTest, OwnerGoneOrGoingTakesNothingWithIt) {
	// Gone before the results: under the sanitizer a result delivered to
	// it would be a use after free.
	for (auto i = 0; i != 20; ++i) {
		auto card = std::make_unique<Card>();
		const auto raw = card.get();
		for (auto j = 0; j != 3; ++j) {
			raw->decoder.decode(
				{ .content = Png({ 64, 64 }, Qt::red) },
				[=](Decoded) { raw->shown.push_back(j); });
		}
		card = nullptr;
	}
	Settle();

	// The first result ends the card; the next ones are not delivered.
	auto card = std::make_unique<Card>();
	card->owner = &card;
	const auto raw = card.get();
	for (auto j = 0; j != 3; ++j) {
		raw->decoder.decode(
			{ .content = Png({ 8, 8 }, Qt::green) },
			[=](Decoded) { *raw->owner = nullptr; });
	}
	ASSERT_TRUE(WaitUntil([&] { return card == nullptr; }));
	Settle();
}

} // namespace
