#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace Images {

// What to decode and how to scale it; copied to the worker as it is.
struct DecodeArgs {
	// A picture file, or its bytes when they are not empty.
	QString path;
	QByteArray content;
	// Read through Images::Read; otherwise decoded at readSize when given.
	// Both within the picture budget of every picture from outside.
	bool limits = true;
	// Decoded at this size, the proportions not kept (only without the
	// limits; readers that can shrink while they decode do).
	QSize readSize;
	// Then scaled smoothly to fit in this box, the proportions kept.
	QSize fit;
	// Given to the result when above 0.
	double pixelRatio = 0.;
};

struct Decoded {
	// Null when nothing could be decoded.
	QImage image;
	// The picture's own size, before any scaling; invalid for none.
	QSize original;
};

// Decodes and scales the picture; safe on any thread.
[[nodiscard]] Decoded Decode(const DecodeArgs &args);

// Decodes pictures on the thread pool for one owner (a card, a list) and
// hands each result to its callback on the GUI thread. A result is dropped
// once the decoder is gone or cancel() came after its start, and such a
// decode is skipped when no worker took it up yet. Used on the GUI thread.
class Decoder final {
public:
	using Done = std::function<void(Decoded)>;

	Decoder();
	Decoder(const Decoder &) = delete;
	Decoder &operator=(const Decoder &) = delete;
	~Decoder();

	// Never calls done right away, nor more than once.
	void decode(DecodeArgs args, Done done);
	// The results under way are dropped: only the newest decode shows.
	void replace(DecodeArgs args, Done done);
	void cancel();

	// Whether a result is still awaited.
	[[nodiscard]] bool busy() const {
		return !_waiting.empty();
	}

private:
	struct Shared;

	void deliver(std::uint64_t id, Decoded decoded);

	// The generation, read by the workers.
	std::shared_ptr<Shared> _shared;
	// Looked at on the GUI thread only, when a result arrives.
	std::shared_ptr<Decoder*> _alive;
	std::map<std::uint64_t, Done> _waiting;
	std::uint64_t _lastId = 0;

};

} // namespace Images
