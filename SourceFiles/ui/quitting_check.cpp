#include "ui/quitting_check.h"

namespace Ui {
namespace {

std::function<bool()> &QuittingCheck() {
	static auto result = std::function<bool()>();
	return result;
}

} // namespace

void SetQuittingCheck(std::function<bool()> check) {
	QuittingCheck() = std::move(check);
}

bool IsQuitting() {
	const auto &check = QuittingCheck();
	return check && check();
}

} // namespace Ui
