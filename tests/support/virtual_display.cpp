/*
 * Forks an Xvfb child and reads its display number from a pipe. The constructor blocks until a
 * newline or the end of the pipe; the destructor terminates and reaps the child.
 */
#include "support/virtual_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

namespace test {

VirtualDisplay::VirtualDisplay(const char *screen) {
	auto pipe = std::array<int, 2>();
	if (::pipe(pipe.data()) != 0) {
		return;
	}
	_pid = fork();
	if (!_pid) {
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		close(pipe[0]);
		const auto null = open("/dev/null", O_WRONLY);
		dup2(null, STDOUT_FILENO);
		dup2(null, STDERR_FILENO);
		const auto fd = std::to_string(pipe[1]);
		execlp(
			"Xvfb",
			"Xvfb",
			"-displayfd",
			fd.c_str(),
			"-nolisten",
			"tcp",
			"-screen",
			"0",
			screen,
			static_cast<char*>(nullptr));
		_exit(127);
	}
	// While the parent holds this write end, a child that fails early never gives the loop its end
	// of file.
	close(pipe[1]);
	auto number = std::string();
	auto ch = char(0);
	while (read(pipe[0], &ch, 1) == 1 && ch != '\n') {
		number += ch;
	}
	close(pipe[0]);
	if (!number.empty()) {
		_name = ":" + number;
	}
}

VirtualDisplay::~VirtualDisplay() {
	if (_pid > 0) {
		kill(_pid, SIGTERM);
		waitpid(_pid, nullptr, 0);
	}
}

} // namespace test
