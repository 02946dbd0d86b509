#pragma once

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QFont>

#include <vector>

class QTextDocument;
class QTimer;

namespace Graphics::Item {

// One run of a text: emoji or not. Counted first in user-visible
// characters, then in document positions.
struct TextSegment {
	int start = 0;
	int length = 0;
	bool emoji = false;
};

// The runs of a text, in document positions (UTF-16 code units).
[[nodiscard]] std::vector<TextSegment> DetectTextSegments(const QString &text);

// Gives the emoji runs of an edited document the emoji font and the other
// runs the element's font, after a pause in typing and ten runs per turn
// of the event loop, without undo steps or change notifications.
class EmojiDetectWorker final : public QObject {
	Q_OBJECT

public:
	static constexpr auto kDebounceMs = 100;
	static constexpr auto kBatch = 10;

	explicit EmojiDetectWorker(QObject *parent);
	~EmojiDetectWorker();

	// The document changed: detection runs after the next pause.
	void feed(QTextDocument *document, const QFont &font, const QString &text);

	void onDebounceTimeout();
	void onFrameSetFormat();

	// What is left to format; for tests.
	[[nodiscard]] int segmentCount() const;
	[[nodiscard]] int progress() const;

private:
	QTimer *_debounce = nullptr;
	QTimer *_format = nullptr;
	mutable QMutex _mutex;
	QPointer<QTextDocument> _document;
	QFont _font;
	QString _text;
	int _progress = 0;
	std::vector<TextSegment> _segments;

};

} // namespace Graphics::Item
