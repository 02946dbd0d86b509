#include "ui/image/image_decoder.h"

#include "crl/crl_async.h"
#include "crl/crl_main_queue.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"

#include <atomic>
#include <utility>

namespace Images {
namespace {

// Through the same gate as every picture from outside; readers that can
// shrink while they decode stop near the size asked for.
[[nodiscard]] Decoded ReadPlain(const DecodeArgs &args) {
	const auto bytes = args.content.isEmpty()
		? ReadPictureFile(args.path, kReadMaxFileSize)
		: args.content;
	const auto sized = args.readSize.isValid() && !args.readSize.isEmpty();
	if (bytes.isEmpty()
		|| (sized
			&& (std::int64_t(args.readSize.width()) * args.readSize.height()
				> kPictureMaxPixels))) {
		return {};
	}
	auto decoded = DecodePicture(bytes, sized ? args.readSize : QSize());
	if (decoded.image.isNull()) {
		return {};
	}
	auto result = Decoded{
		.image = std::move(decoded.image),
		.original = decoded.original,
	};
	if (sized && result.image.size() != args.readSize) {
		result.image = result.image.scaled(
			args.readSize,
			Qt::IgnoreAspectRatio,
			Qt::SmoothTransformation);
	}
	return result;
}

} // namespace

struct Decoder::Shared {
	std::atomic<std::uint64_t> generation = 0;
};

Decoded Decode(const DecodeArgs &args) {
	if (args.path.isEmpty() && args.content.isEmpty()) {
		return {};
	}
	auto result = Decoded();
	if (args.limits) {
		result.image = Read({ .path = args.path, .content = args.content }).image;
		result.original = result.image.size();
	} else {
		result = ReadPlain(args);
	}
	if (result.image.isNull()) {
		return {};
	}
	if (args.fit.isValid() && !args.fit.isEmpty()) {
		result.image = result.image.scaled(
			args.fit,
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation);
	}
	if (args.pixelRatio > 0.) {
		result.image.setDevicePixelRatio(args.pixelRatio);
	}
	return result;
}

Decoder::Decoder()
: _shared(std::make_shared<Shared>())
, _alive(std::make_shared<Decoder*>(this)) {
}

Decoder::~Decoder() {
	// Tells the workers that have not started that nobody waits.
	++_shared->generation;
}

void Decoder::decode(DecodeArgs args, Done done) {
	const auto id = ++_lastId;
	const auto generation = _shared->generation.load();
	_waiting.emplace(id, std::move(done));
	// The callback stays here: the worker carries only what it decodes
	// and the handles to find its way back.
	crl::async([
			args = std::move(args),
			shared = _shared,
			alive = std::weak_ptr<Decoder*>(_alive),
			generation,
			id] {
		if (shared->generation.load() != generation) {
			return;
		}
		auto decoded = Decode(args);
		crl::on_main([
				alive,
				id,
				decoded = std::move(decoded)]() mutable {
			if (const auto strong = alive.lock()) {
				(*strong)->deliver(id, std::move(decoded));
			}
		});
	});
}

void Decoder::replace(DecodeArgs args, Done done) {
	cancel();
	decode(std::move(args), std::move(done));
}

void Decoder::cancel() {
	++_shared->generation;
	_waiting.clear();
}

void Decoder::deliver(std::uint64_t id, Decoded decoded) {
	const auto i = _waiting.find(id);
	if (i == end(_waiting)) {
		return;
	}
	// The callback may end the owner, and this decoder with it.
	const auto done = std::move(i->second);
	_waiting.erase(i);
	done(std::move(decoded));
}

} // namespace Images
