/*
 * Finds the emoji in a text and gives emoji and other runs their own fonts in the document. Work
 * passes through two single-shot timers: feed() stores the input and starts the pause, its timeout
 * splits the text into runs, and the second timer formats them batch by batch until _progress
 * reaches the end. The mutex guards the document, text, font, runs and progress that these steps
 * share.
 */
#include "Graphics/Item/item_emoji_worker.h"

#include "Graphics/Item/item_text.h"
#include "util/text_util.h"

#include <QtCore/QTimer>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <algorithm>

namespace Graphics::Item {
namespace {

const auto kEmojiFamily = QStringLiteral("Noto Emoji");

// The tolerance is relative to the larger size; two zeros are equal because their difference is
// zero.
[[nodiscard]] bool SameSize(double a, double b) {
	return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

} // namespace

std::vector<TextSegment> DetectTextSegments(const QString &text) {
	auto result = std::vector<TextSegment>();
	if (text.isEmpty()) {
		return result;
	}
	auto hasEmoji = false;
	const auto characters = Util::TextUtil::splitToCharacters(text, hasEmoji);
	if (!hasEmoji) {
		result.push_back({ 0, int(text.size()), false });
		return result;
	}
	const auto count = int(characters.size());
	for (auto i = 0; i != count;) {
		const auto emoji = Util::TextUtil::isContainsEmoji(characters[i]);
		auto j = i + 1;
		while (j != count
			&& Util::TextUtil::isContainsEmoji(characters[j]) == emoji) {
			++j;
		}
		result.push_back({ i, j - i, emoji });
		i = j;
	}
	// Character counts to document positions.
	auto offsets = std::vector<int>(count + 1, 0);
	// Running sum of code units: characters of 1, 2 and 1 units give the offsets 0, 1, 3, 4, so a
	// run made of the middle character becomes start 1, length 2.
	for (auto i = 0; i != count; ++i) {
		offsets[i + 1] = offsets[i] + int(characters[i].size());
	}
	for (auto &segment : result) {
		const auto from = std::clamp(segment.start, 0, count);
		const auto till = std::clamp(segment.start + segment.length, from, count);
		segment.start = offsets[from];
		segment.length = std::max(0, offsets[till] - offsets[from]);
	}
	return result;
}

EmojiDetectWorker::EmojiDetectWorker(QObject *parent)
: QObject(parent)
, _debounce(new QTimer(this))
, _format(new QTimer(this)) {
	_debounce->setSingleShot(true);
	_debounce->setInterval(kDebounceMs);
	_format->setSingleShot(true);
	// A zero interval fires on the next turn of the event loop, which lets input and painting in
	// between two batches.
	_format->setInterval(0);
	connect(_debounce, &QTimer::timeout, this, [=, this] { onDebounceTimeout(); });
	connect(_format, &QTimer::timeout, this, [=, this] { onFrameSetFormat(); });
}

EmojiDetectWorker::~EmojiDetectWorker() {
	_debounce->stop();
	_format->stop();
	_debounce->deleteLater();
	_format->deleteLater();
}

// Starting the timer again restarts the pause, so a burst of changes leads to one detection of the
// last text. The document is held weakly and may be gone by then.
void EmojiDetectWorker::feed(
		QTextDocument *document,
		const QFont &font,
		const QString &text) {
	{
		const auto lock = QMutexLocker(&_mutex);
		_document = document;
		_font = font;
		_text = text;
		_progress = 0;
	}
	_debounce->start();
}

void EmojiDetectWorker::onDebounceTimeout() {
	// Run now, the pause it waited for needs no second run.
	_debounce->stop();
	{
		const auto lock = QMutexLocker(&_mutex);
		if (!_document || _text.isEmpty()) {
			return;
		}
		_segments = DetectTextSegments(_text);
		_progress = 0;
	}
	_format->start();
}

void EmojiDetectWorker::onFrameSetFormat() {
	const auto lock = QMutexLocker(&_mutex);
	const auto document = _document.data();
	const auto total = int(_segments.size());
	if (!document || _segments.empty() || _progress >= total) {
		return;
	}
	// With 25 runs, successive turns end at 10, 20 and 25.
	const auto till = std::min(total, _progress + kBatch);

	const auto undo = document->isUndoRedoEnabled();
	const auto blocked = document->signalsBlocked();
	document->setUndoRedoEnabled(false);
	document->blockSignals(true);
	// The layout reports no new size either: an element keeps the
	// rectangle it has.
	const auto layout = document->documentLayout();
	const auto layoutBlocked = layout && layout->signalsBlocked();
	if (layout) {
		layout->blockSignals(true);
	}

	auto emojiFormat = QTextCharFormat();
	applyFontToCharFormat(emojiFormat, _font, kEmojiFamily);
	auto textFormat = QTextCharFormat();
	applyFontToCharFormat(textFormat, _font, QString());

	const auto characters = document->characterCount();
	auto cursor = QTextCursor(document);
	auto changed = false;
	cursor.beginEditBlock();
	for (auto i = _progress; i != till; ++i) {
		const auto &segment = _segments[i];
		const auto end = segment.start + segment.length;
		// The document may have changed since the runs were found; a run that reaches past it is
		// skipped but still counts as progress.
		if (segment.start < 0 || segment.length <= 0 || end > characters) {
			continue;
		}
		const auto &wanted = segment.emoji ? emojiFormat : textFormat;
		auto probe = QTextCursor(document);
		// charFormat() describes the character before the cursor, so one step past the start reads
		// the run's first character.
		probe.setPosition(segment.start + 1);
		const auto current = probe.charFormat();
		if (current.fontFamily() == wanted.fontFamily()
			&& SameSize(current.fontPointSize(), wanted.fontPointSize())
			&& current.font().pixelSize() == wanted.font().pixelSize()) {
			continue;
		}
		cursor.setPosition(segment.start);
		cursor.setPosition(end, QTextCursor::KeepAnchor);
		cursor.setCharFormat(wanted);
		changed = true;
	}
	cursor.endEditBlock();
	// A batch whose runs had their fonts already leaves the drawing as it
	// was: no repaint.
	if (layout) {
		// Asked while the layout is still silent, as working out the size can finish the layout
		// and report a new one.
		const auto size = document->size();
		layout->blockSignals(layoutBlocked);
		if (changed) {
			Q_EMIT layout->update(QRectF(QPointF(), size));
		}
	}

	document->blockSignals(blocked);
	document->setUndoRedoEnabled(undo);

	_progress = till;
	if (_progress < total) {
		_format->start();
	}
}

int EmojiDetectWorker::segmentCount() const {
	const auto lock = QMutexLocker(&_mutex);
	return int(_segments.size());
}

int EmojiDetectWorker::progress() const {
	const auto lock = QMutexLocker(&_mutex);
	return _progress;
}

} // namespace Graphics::Item
