#include "network/event_stream_parser.h"

#include <cstring>

namespace Net {

void EventStreamParser::reset() {
	*this = EventStreamParser();
}

std::vector<ServerEvent> EventStreamParser::feed(const QByteArray &bytes) {
	auto result = std::vector<ServerEvent>();
	_buffer.append(bytes);
	if (!_started && _buffer.size() >= 3) {
		_started = true;
		if (_buffer.startsWith("\xEF\xBB\xBF")) {
			_buffer.remove(0, 3);
		}
	}
	const auto data = _buffer.constData();
	const auto size = _buffer.size();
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
		line(data + from, i - from, result);
		if (ch == '\r') {
			if (i + 1 == size) {
				_skipLineFeed = true;
			} else if (data[i + 1] == '\n') {
				++i;
			}
		}
		from = i + 1;
	}
	_buffer.remove(0, from);
	if (_buffer.size() > kMaxPending || _current.data.size() > kMaxPending) {
		_buffer.clear();
		_current = ServerEvent();
		_hasData = false;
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
