/*
 * Keeps one process-wide fetcher behind a mutex; callers get a shared_ptr copy, so a replacement
 * leaves a fetcher in use alive.
 */
#include "Data/data_web_fetcher.h"

#include <mutex>

namespace Data {
namespace {

std::mutex FetcherMutex;
std::shared_ptr<WebFetcher> Fetcher;

} // namespace

std::shared_ptr<WebFetcher> CurrentWebFetcher() {
	const auto lock = std::lock_guard(FetcherMutex);
	return Fetcher;
}

void SetWebFetcher(std::shared_ptr<WebFetcher> fetcher) {
	const auto lock = std::lock_guard(FetcherMutex);
	Fetcher = std::move(fetcher);
}

} // namespace Data
