#include "base/parse_helper.h"

#include "base/assertion.h"

#include <algorithm>

namespace base::parse {
namespace {

enum class Mode {
	Code,
	LineComment,
	BlockComment,
};

class Stripper final {
public:
	explicit Stripper(const QByteArray &content)
	: _content(content)
	, _data(content.constData())
	, _size(content.size()) {
	}

	QByteArray result() {
		for (auto i = 0; i < _size;) {
			i = step(i);
		}
		if (_mode != Mode::Code || _copyFrom >= _size) {
			return _result;
		} else if (_result.isEmpty()) {
			return _content;
		}
		copyUpTo(_size);
		return _result;
	}

private:
	// Handles the byte at i and returns the position of the next one.
	int step(int i) {
		const auto b = _data[i];
		const auto n = (i + 1 < _size) ? _data[i + 1] : char(0);
		switch (_mode) {
		case Mode::Code:
			if (b == '"') {
				if (!escaped(i)) {
					_inString = !_inString;
				}
				return i + 1;
			} else if (_inString) {
				return i + 1;
			} else if (b == '/' && n == '/') {
				copyUpTo(i);
				_mode = Mode::LineComment;
				return i + 2;
			} else if (b == '/' && n == '*') {
				copyUpTo(i);
				_mode = Mode::BlockComment;
				return i + 2;
			}
			return i + 1;
		case Mode::LineComment:
			if (b == '\r' && n == '\n') {
				blankUpTo(i);
				_mode = Mode::Code;
				return i + 2;
			} else if (b == '\n') {
				blankUpTo(i);
				_mode = Mode::Code;
			}
			return i + 1;
		case Mode::BlockComment:
			if (b == '*' && n == '/') {
				blankUpTo(i + 2);
				_mode = Mode::Code;
				return i + 2;
			} else if (b == '\r' && n == '\n') {
				blankUpTo(i);
				copyUpTo(i + 2);
				return i + 2;
			} else if (b == '\n') {
				blankUpTo(i);
				copyUpTo(i + 1);
			}
			return i + 1;
		}
		return i + 1;
	}

	// A quote behind one backslash, not behind two.
	[[nodiscard]] bool escaped(int i) const {
		return (i > 0)
			&& (_data[i - 1] == '\\')
			&& (i < 2 || _data[i - 2] != '\\');
	}

	void reserveOnce() {
		if (!_reserved) {
			_reserved = true;
			_result.reserve(std::max(_size - _copyFrom - 2, 0));
		}
	}
	void copyUpTo(int p) {
		if (_copyFrom < p) {
			reserveOnce();
			_result.append(_data + _copyFrom, p - _copyFrom);
			_copyFrom = p;
		}
	}
	void blankUpTo(int p) {
		if (_copyFrom < p) {
			reserveOnce();
			_result.append(' ');
			_copyFrom = p;
		}
	}

	const QByteArray &_content;
	const char *_data = nullptr;
	int _size = 0;
	Mode _mode = Mode::Code;
	bool _inString = false;
	bool _reserved = false;
	int _copyFrom = 0;
	QByteArray _result;

};

} // namespace

QByteArray stripComments(const QByteArray &content) {
	return Stripper(content).result();
}

bool skipWhitespaces(const char *&from, const char *end) {
	Assert(from <= end);
	while (from != end
		&& (*from == ' '
			|| *from == '\t'
			|| *from == '\r'
			|| *from == '\n')) {
		++from;
	}
	return (from != end);
}

} // namespace base::parse
