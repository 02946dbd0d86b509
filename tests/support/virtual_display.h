#pragma once

#include <sys/types.h>

#include <string>

namespace test {

// An Xvfb on a display number that the server picks itself; it ends with
// the object, and also when the test process dies.
class VirtualDisplay final {
public:
	explicit VirtualDisplay(const char *screen = "640x480x24");
	~VirtualDisplay();

	VirtualDisplay(const VirtualDisplay &) = delete;
	VirtualDisplay &operator=(const VirtualDisplay &) = delete;

	// ":N", or empty when the server did not start.
	[[nodiscard]] const std::string &name() const {
		return _name;
	}

private:
	pid_t _pid = -1;
	std::string _name;

};

} // namespace test
