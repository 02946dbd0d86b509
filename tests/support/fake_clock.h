#pragma once

#include "crl/crl_time.h"

#include <cstdint>

namespace test {

// While it lives, crl::now() moves only when advance() is called, and
// the wall clock that crl::adjust_time() reads only by jumpWall().
class FakeClock final {
public:
	FakeClock();
	~FakeClock();

	void advance(crl::time milliseconds);
	void jumpWall(std::int64_t seconds);

private:
	static std::int64_t Read();
	static std::int64_t ReadWall();

};

} // namespace test
