#pragma once

#include <cstddef>

namespace test {

// Counts the operator new calls of the current thread while it lives.
class AllocationCounter final {
public:
	AllocationCounter();
	~AllocationCounter();

	[[nodiscard]] std::size_t count() const;

};

} // namespace test
