#include "base/bytes.h"

#include "base/random.h"

namespace bytes {

span make_detached_span(QByteArray &container) {
	// A shared array, or one over raw data it does not own, gets a buffer
	// of its own here.
	container.detach();
	return span(
		reinterpret_cast<type*>(container.data()),
		std::size_t(container.size()));
}

void set_random(span destination) {
	if (!destination.empty()) {
		base::RandomFill(destination);
	}
}

} // namespace bytes
