/*
 * Keeps the one installed back end behind a mutex and hands out shared pointers, so a caller's
 * back end outlives its replacement.
 */
#include "panels/panel_backend.h"

#include <mutex>

namespace RightBar::Sticker {
namespace {

std::mutex BackendMutex;
std::shared_ptr<Backend> InstalledBackend;

} // namespace

void SetBackend(std::shared_ptr<Backend> backend) {
	const auto lock = std::lock_guard(BackendMutex);
	InstalledBackend = std::move(backend);
}

std::shared_ptr<Backend> GetBackend() {
	const auto lock = std::lock_guard(BackendMutex);
	return InstalledBackend;
}

} // namespace RightBar::Sticker
