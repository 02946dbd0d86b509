#include "Graphics/graphics_picture_refusal.h"

#include "lang/lang_instance.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <utility>

namespace Graphics {
namespace {

// Named in the message; the rest are counted.
constexpr auto kMaxNamedPictures = 5;

thread_local std::shared_ptr<PictureBudget> CurrentBudget;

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
	case Refusal::Unknown:
	case Refusal::Damaged:
		break;
	}
	return Lang::details::Current(lng_picture_refused_damaged);
}

PictureBudget::PictureBudget(std::int64_t limit) : _limit(limit) {
}

bool PictureBudget::take(std::int64_t bytes) {
	if (bytes < 0 || bytes > _limit - _held) {
		return false;
	}
	_held += bytes;
	return true;
}

void PictureBudget::give(std::int64_t bytes) {
	_held = std::max(_held - std::max(bytes, std::int64_t(0)), std::int64_t(0));
}

std::int64_t PictureBudget::held() const {
	return _held;
}

PictureBudgetScope::PictureBudgetScope(std::shared_ptr<PictureBudget> budget)
: _previous(std::exchange(CurrentBudget, std::move(budget))) {
}

PictureBudgetScope::~PictureBudgetScope() {
	CurrentBudget = std::move(_previous);
}

std::shared_ptr<PictureBudget> PictureBudgetScope::Current() {
	return CurrentBudget;
}

QString PictureOverBudgetText() {
	return Lang::details::Current(lng_picture_refused_label_budget);
}

QString RefusedPicturesText(const std::vector<RefusedPicture> &refused) {
	if (refused.empty()) {
		return QString();
	}
	auto lines = QStringList(Lang::details::Current(lng_label_pictures_refused));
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
