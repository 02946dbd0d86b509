#pragma once

#include <atomic>
#include <utility>

namespace base {

// One side of a pair sharing a heap byte: alive while both sides exist.
// The sides may be destroyed on different threads.
class binary_guard {
public:
	binary_guard() = default;
	binary_guard(binary_guard &&other) noexcept
	: _bothAlive(std::exchange(other._bothAlive, nullptr)) {
	}
	binary_guard &operator=(binary_guard &&other) noexcept {
		if (this != &other) {
			destroy();
			_bothAlive = std::exchange(other._bothAlive, nullptr);
		}
		return *this;
	}
	~binary_guard() {
		destroy();
	}

	[[nodiscard]] bool alive() const {
		return _bothAlive && _bothAlive->load(std::memory_order_acquire);
	}

	// Drops the current pairing and returns the other side of a new one.
	[[nodiscard]] binary_guard make_guard() {
		destroy();
		_bothAlive = new std::atomic<bool>(true);
		return binary_guard(_bothAlive);
	}

private:
	explicit binary_guard(std::atomic<bool> *bothAlive)
	: _bothAlive(bothAlive) {
	}

	// The first side to go marks the byte, the second one frees it.
	void destroy() {
		if (const auto both = std::exchange(_bothAlive, nullptr)) {
			auto expected = true;
			if (!both->compare_exchange_strong(
					expected,
					false,
					std::memory_order_acq_rel)) {
				delete both;
			}
		}
	}

	std::atomic<bool> *_bothAlive = nullptr;

};

} // namespace base
