#pragma once

#include <QtCore/QByteArray>

#include <vector>

namespace Net {

// One server-sent event: its type, its data lines joined with "\n" and its
// id, as the stream gave them.
struct ServerEvent {
	QByteArray event;
	QByteArray data;
	QByteArray id;
};

// Splits a text/event-stream body into events, whatever the reads look
// like: bytes are kept from one read to the next, a blank line ends an
// event, "data:" lines are joined, ":" lines are comments. Lines may end
// with CR LF, LF or CR.
class EventStreamParser final {
public:
	// The events that this read completed, in order.
	[[nodiscard]] std::vector<ServerEvent> feed(const QByteArray &bytes);
	void reset();

	// A line or an event that grows beyond this without ending is dropped.
	static constexpr auto kMaxPending = 4 * 1024 * 1024;

private:
	void line(const char *from, int size, std::vector<ServerEvent> &events);

	void drop();

	// The unfinished line: no line end in it.
	QByteArray _buffer;
	ServerEvent _current;
	bool _hasData = false;
	// Whether the stream's first bytes were checked for a byte-order mark.
	bool _started = false;
	// Skip an LF that ends a line whose CR ended the previous read.
	bool _skipLineFeed = false;
	// A line too long to keep is skipped up to its end.
	bool _skipLine = false;

};

} // namespace Net
