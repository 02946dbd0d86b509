#include "network/event_stream_parser.h"

#include <algorithm>
#include <cstring>

namespace Net {
namespace {

constexpr auto kByteOrderMark = "\xEF\xBB\xBF";
constexpr auto kByteOrderMarkSize = 3;

} // namespace

void EventStreamParser::reset() {
	*this = EventStreamParser();
}

void EventStreamParser::drop() {
	_buffer.clear();
	_current = ServerEvent();
	_hasData = false;
}

std::vector<ServerEvent> EventStreamParser::feed(const QByteArray &bytes) {
	auto result = std::vector<ServerEvent>();
	auto data = bytes.constData();
	auto size = int(bytes.size());
	if (!_started) {
		// Until decided, the pending line holds the stream's first bytes,
		// a part of the mark (so no line end).
		const auto have = int(_buffer.size());
		const auto compare = std::min(size, kByteOrderMarkSize - have);
		if (std::memcmp(data, kByteOrderMark + have, size_t(compare))) {
			_started = true;
		} else if (have + compare == kByteOrderMarkSize) {
			_started = true;
			_buffer.clear();
			data += compare;
			size -= compare;
		} else {
			_buffer.append(data, compare);
			return result;
		}
	}
	auto from = 0;
	if (_skipLineFeed && size > 0) {
		_skipLineFeed = false;
		if (data[0] == '\n') {
			from = 1;
		}
	}
	for (auto i = from; i != size; ++i) {
		const auto ch = data[i];
		if (ch != '\n' && ch != '\r') {
			continue;
		}
		if (_skipLine) {
			_skipLine = false;
		} else if (_buffer.isEmpty()) {
			line(data + from, i - from, result);
		} else {
			_buffer.append(data + from, i - from);
			line(_buffer.constData(), int(_buffer.size()), result);
			_buffer.clear();
		}
		if (ch == '\r') {
			if (i + 1 == size) {
				_skipLineFeed = true;
			} else if (data[i + 1] == '\n') {
				++i;
			}
		}
		from = i + 1;
	}
	if (!_skipLine) {
		_buffer.append(data + from, size - from);
	}
	if (_buffer.size() > kMaxPending || _current.data.size() > kMaxPending) {
		// The rest of a dropped line is no line of its own.
		_skipLine = !_buffer.isEmpty();
		drop();
	}
	return result;
}

void EventStreamParser::line(
		const char *from,
		int size,
		std::vector<ServerEvent> &events) {
	if (!size) {
		if (_hasData) {
			if (_current.data.endsWith('\n')) {
				_current.data.chop(1);
			}
			events.push_back(std::move(_current));
		}
		_current = ServerEvent();
		_hasData = false;
		return;
	} else if (from[0] == ':') {
		return;
	}
	const auto colon = static_cast<const char*>(std::memchr(from, ':', size_t(size)));
	const auto nameSize = colon ? int(colon - from) : size;
	auto valueFrom = colon ? (nameSize + 1) : size;
	if (valueFrom < size && from[valueFrom] == ' ') {
		++valueFrom;
	}
	const auto name = QByteArray::fromRawData(from, nameSize);
	const auto value = QByteArray(from + valueFrom, size - valueFrom);
	if (name == "data") {
		_current.data.append(value).append('\n');
		_hasData = true;
	} else if (name == "event") {
		_current.event = value;
	} else if (name == "id") {
		_current.id = value;
	}
}

} // namespace Net
