#include "ui/image/image_decoder.h"

#include "crl/crl_async.h"
#include "crl/crl_main_queue.h"
#include "ui/image/image_prepare.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>

#include <atomic>
#include <utility>

namespace Images {
namespace {

[[nodiscard]] bool WithinLimits(QSize size) {
	return size.isValid()
		&& !size.isEmpty()
		&& (std::int64_t(size.width()) * size.height() <= kReadMaxPixels);
}

[[nodiscard]] Decoded ReadPlain(const DecodeArgs &args) {
	auto content = args.content;
	auto buffer = QBuffer(&content);
	if (content.isEmpty() && QFileInfo(args.path).size() > kReadMaxFileSize) {
		return {};
	}
	auto reader = content.isEmpty()
		? QImageReader(args.path)
		: QImageReader(&buffer);
	reader.setAutoDetectImageFormat(true);
	auto result = Decoded{ .original = reader.size() };
	// Readers that cannot scale while they decode make the whole picture
	// first: the header's size must be within the limit as well.
	if (!WithinLimits(result.original)) {
		return {};
	}
	if (args.readSize.isValid() && !args.readSize.isEmpty()) {
		if (!WithinLimits(args.readSize)) {
			return {};
		}
		reader.setScaledSize(args.readSize);
	}
	result.image = reader.read();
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
