/*
 * Counts the picture memory of a document and words the messages about refused pictures. A budget
 * counts bytes by image cache key, and a scope makes one shared state, with its budget, kept
 * pictures and probes, current for the thread. Nested scopes are linked through _previous; the
 * static calls use the innermost one, and outside a scope they return nothing or do nothing.
 */
#include "Graphics/graphics_picture_refusal.h"

#include "Graphics/graphics_picture_reads.h"
#include "lang/lang_instance.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <utility>

namespace Graphics {
namespace {

// Named in the message; the rest are counted.
constexpr auto kMaxNamedPictures = 5;

// Per thread, so code running on a worker does not see the scope of the thread that started it.
thread_local PictureBudgetScope *CurrentScope = nullptr;

} // namespace

QString PictureRefusalText(Images::PictureRefusal refusal) {
	using Refusal = Images::PictureRefusal;
	switch (refusal) {
	case Refusal::None:
		return QString();
	case Refusal::TooLarge:
		return Lang::details::Current(lng_picture_refused_too_large);
	case Refusal::TooCostly:
		return Lang::details::Current(lng_picture_refused_too_costly);
	case Refusal::TookTooLong:
		return Lang::details::Current(lng_picture_refused_too_long);
	case Refusal::Unknown:
	case Refusal::Damaged:
		// Leaves the switch, so these two share the text below with a value that matches no case.
		break;
	}
	return Lang::details::Current(lng_picture_refused_damaged);
}

PictureBudget::PictureBudget(std::int64_t limit) : _limit(limit) {
}

bool PictureBudget::fits(std::int64_t bytes) const {
	// Compared with what is left, so a huge size cannot overflow a sum. With a limit of 100 and 90
	// held, 10 fits and 11 does not. hold() does not check the limit; once past it, nothing fits.
	return (bytes >= 0) && (bytes <= _limit - _held);
}

bool PictureBudget::holds(const QImage &image) const {
	return _pictures.contains(image.cacheKey());
}

void PictureBudget::hold(const QImage &image) {
	hold(image, image.sizeInBytes());
}

void PictureBudget::hold(const QImage &image, std::int64_t bytes) {
	if (image.isNull()) {
		return;
	}
	auto &held = _pictures[image.cacheKey()];
	// Only the first hold adds bytes; later ones raise the count and ignore their size. Held twice
	// and released once, a picture still counts in full.
	if (!held.count++) {
		held.bytes = bytes;
		_held += held.bytes;
	}
}

void PictureBudget::release(const QImage &image) {
	// The cache key changes when an image's pixels are modified, so release() needs the image as
	// it was held.
	const auto i = _pictures.find(image.cacheKey());
	if (i == _pictures.end()) {
		return;
	} else if (!--i->second.count) {
		_held -= i->second.bytes;
		_pictures.erase(i);
	}
}

std::int64_t PictureBudget::held() const {
	return _held;
}

std::int64_t PictureBudget::left() const {
	return _limit - _held;
}

struct PictureBudgetScope::State {
	std::shared_ptr<PictureBudget> budget;
	std::map<QString, QImage> pictures;
	std::map<QString, Probed> probes;
	std::shared_ptr<PictureReads> reads;
};

PictureBudgetScope::PictureBudgetScope(std::shared_ptr<PictureBudget> budget)
: PictureBudgetScope(std::make_shared<State>(State{ .budget = std::move(budget) })) {
}

// Becomes current on construction and restores the one before on destruction, so scopes of a
// thread must end in the reverse order of their making.
PictureBudgetScope::PictureBudgetScope(std::shared_ptr<State> state)
: _state(std::move(state))
, _previous(std::exchange(CurrentScope, this)) {
}

PictureBudgetScope::~PictureBudgetScope() {
	CurrentScope = _previous;
}

std::shared_ptr<PictureBudget> PictureBudgetScope::Current() {
	return CurrentScope ? CurrentScope->_state->budget : nullptr;
}

auto PictureBudgetScope::CurrentState() -> std::shared_ptr<State> {
	return CurrentScope ? CurrentScope->_state : nullptr;
}

std::optional<QImage> PictureBudgetScope::Kept(const QString &key) {
	if (!CurrentScope) {
		return std::nullopt;
	}
	const auto &pictures = CurrentScope->_state->pictures;
	const auto i = pictures.find(key);
	return (i != pictures.end()) ? std::make_optional(i->second) : std::nullopt;
}

auto PictureBudgetScope::KeptProbe(const QString &key) -> std::optional<Probed> {
	if (!CurrentScope) {
		return std::nullopt;
	}
	const auto &probes = CurrentScope->_state->probes;
	const auto i = probes.find(key);
	return (i != probes.end()) ? std::make_optional(i->second) : std::nullopt;
}

void PictureBudgetScope::KeepProbe(const QString &key, Probed probe) {
	if (CurrentScope) {
		CurrentScope->_state->probes[key] = probe;
	}
}

PictureReads *PictureBudgetScope::Reads() {
	return CurrentScope ? CurrentScope->_state->reads.get() : nullptr;
}

void PictureBudgetScope::SetReads(std::shared_ptr<PictureReads> reads) {
	if (CurrentScope) {
		CurrentScope->_state->reads = std::move(reads);
	}
}

void PictureBudgetScope::Keep(const QString &key, QImage picture) {
	if (CurrentScope) {
		CurrentScope->_state->pictures[key] = std::move(picture);
	}
}

QString PictureOverBudgetText() {
	return Lang::details::Current(lng_picture_refused_label_budget);
}

QString RefusedPicturesText(const std::vector<RefusedPicture> &refused) {
	if (refused.empty()) {
		return QString();
	}
	auto lines = QStringList(Lang::details::Current(lng_label_pictures_refused));
	// With 7 refused pictures, 5 get a line of their own and the last line counts the other 2.
	const auto named = std::min(int(refused.size()), kMaxNamedPictures);
	for (auto i = 0; i != named; ++i) {
		lines.push_back(refused[i].name + QString::fromUtf8(": ") + refused[i].why);
	}
	if (int(refused.size()) > named) {
		lines.push_back(Lang::details::Current(lng_label_pictures_refused_more
			).arg(int(refused.size()) - named));
	}
	return lines.join('\n');
}

} // namespace Graphics
