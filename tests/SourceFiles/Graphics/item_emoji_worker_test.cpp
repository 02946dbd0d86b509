// Emoji runs of an edited document get the emoji font in batches.
#include "text_fixture.h"

#include "Graphics/Item/item_emoji_worker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

// The four UTF-8 bytes form one code point that takes two UTF-16 units, so this emoji counts as 2
// in the positions and lengths below.
const auto kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");

// A cursor reports the format of the character before it, so reading the character at a position
// needs the cursor one step further on.
QString FamilyAt(QTextDocument &document, int position) {
	auto cursor = QTextCursor(&document);
	cursor.setPosition(position + 1);
	return cursor.charFormat().fontFamily();
}

// Runs are start, length and emoji flag, counted in UTF-16 units as QTextCursor counts them.
// Neighbouring emoji join into one run, two of them giving { 0, 4, true }, and an empty text gives
// no runs.
TEST(EmojiSegments, RunsInDocumentPositions) {
	struct Case {
		QString text;
		std::vector<std::tuple<int, int, bool>> runs;
	};
	// Two units for each person and one for the joiner make 5, and the sequence must stay one run,
	// { 1, 5, true } after the leading letter.
	const auto family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"); // man, joiner, woman
	for (const auto &[text, runs] : {
			Case{ "", {} },
			Case{ "plain", { { 0, 5, false } } },
			Case{ "ab" + kSmile + "cd", { { 0, 2, false }, { 2, 2, true }, { 4, 2, false } } },
			Case{ kSmile + kSmile + "x", { { 0, 4, true }, { 4, 1, false } } },
			Case{ "a" + family, { { 0, 1, false }, { 1, 5, true } } },
		}) {
		auto found = std::vector<std::tuple<int, int, bool>>();
		for (const auto &segment : DetectTextSegments(text)) {
			found.emplace_back(segment.start, segment.length, segment.emoji);
		}
		EXPECT_EQ(found, runs) << text.toStdString();
	}
}

TEST(EmojiWorker, FormatsTenRunsPerTurn) {
	auto document = QTextDocument();
	auto text = QString();
	// Letters at even steps and emoji at odd ones never leave two neighbours of a kind, so nothing
	// merges and 25 characters give 25 runs.
	for (auto i = 0; i != 25; ++i) {
		text += (i % 2) ? kSmile : QString("a");
	}
	document.setPlainText(text);
	auto font = QFont(kFixtureFamily);
	font.setPixelSize(20);
	auto worker = EmojiDetectWorker(nullptr);
	worker.feed(&document, font, text);
	// Calling the timeout handler directly runs the detection at once instead of waiting for the
	// timer.
	worker.onDebounceTimeout();
	EXPECT_EQ(worker.segmentCount(), 25);

	auto contents = 0;
	QObject::connect(&document, &QTextDocument::contentsChanged, [&] { ++contents; });
	auto repaints = 0;
	QObject::connect(
		document.documentLayout(),
		&QAbstractTextDocumentLayout::update,
		[&] { ++repaints; });
	// Turns the event loop once per step and records how far the progress moved. The limit of five
	// turns ends the loop if the worker stalls, so the comparison fails instead of hanging.
	const auto run = [&] {
		auto batches = std::vector<int>();
		for (auto turn = 0; turn != 5 && worker.progress() < 25; ++turn) {
			const auto before = worker.progress();
			QCoreApplication::processEvents();
			batches.push_back(worker.progress() - before);
		}
		return batches;
	};
	EXPECT_EQ(run(), std::vector<int>({ 10, 10, 5 }));
	// Writing the fonts must not look like an edit to listeners of contentsChanged, while the
	// layout asks for one repaint per batch, three in total.
	EXPECT_EQ(contents, 0);
	EXPECT_EQ(repaints, 3);
	EXPECT_EQ(FamilyAt(document, 0), kFixtureFamily);
	EXPECT_EQ(FamilyAt(document, 1), "Noto Emoji");
	// Formatting made no undo step.
	EXPECT_FALSE(document.isUndoAvailable());

	// Runs that have their fonts already ask for no repaint.
	worker.feed(&document, font, text);
	worker.onDebounceTimeout();
	EXPECT_EQ(run(), std::vector<int>({ 10, 10, 5 }));
	EXPECT_EQ(repaints, 3);
	EXPECT_EQ(FamilyAt(document, 1), "Noto Emoji");
}

TEST(EmojiWorker, WaitsForAPauseInTyping) {
	auto owned = MakeText("ab");
	const auto text = owned.get();
	const auto worker = text->findChild<EmojiDetectWorker*>();
	ASSERT_NE(worker, nullptr);
	const auto timers = worker->findChildren<QTimer*>();
	// The worker's timers are told apart by their interval, as the test has no other handle on the
	// debounce timer.
	const auto debounce = std::find_if(timers.begin(), timers.end(), [](QTimer *timer) {
		return timer->interval() == EmojiDetectWorker::kDebounceMs;
	});
	ASSERT_NE(debounce, timers.end());
	EXPECT_TRUE((*debounce)->isSingleShot());
	text->setText("ab" + kSmile + "cd");
	text->setText("ab" + kSmile + "cde");
	// Each change restarts the pause; nothing is detected before it ends.
	EXPECT_TRUE((*debounce)->isActive());
	EXPECT_EQ(worker->segmentCount(), 0);
	// Detection comes first and formatting follows in later turns of the event loop, so the two
	// are awaited separately. "ab", the emoji and "cde" make the three runs.
	ASSERT_TRUE(PumpUntil([&] { return worker->segmentCount() == 3; }));
	ASSERT_TRUE(PumpUntil([&] { return FamilyAt(*text->document(), 2) == "Noto Emoji"; }));
	EXPECT_EQ(FamilyAt(*text->document(), 0), kFixtureFamily);
	// The emoji fills positions 2 and 3, so 4 is the first letter after it and must have kept the
	// text's own font.
	EXPECT_EQ(FamilyAt(*text->document(), 4), kFixtureFamily);
	EXPECT_EQ(text->text(), "ab" + kSmile + "cde");
}

TEST(EmojiWorker, NoneInPreviewsAndPrints) {
	// Either flag alone is enough to leave the worker out, so they are tried one at a time.
	for (const auto &[renderOnly, print] : { std::pair{ true, false }, std::pair{ false, true } }) {
		const auto text = std::make_unique<Text>(QPointF(), "x", false, false, false, renderOnly, print);
		EXPECT_EQ(text->findChild<EmojiDetectWorker*>(), nullptr);
	}
}

} // namespace
