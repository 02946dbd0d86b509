#pragma once

#include <functional>

namespace test {

struct AppEnvironment {
	// Log lines go to stderr as well.
	bool echoLog = true;
	// The language texts of the built-in language.
	bool texts = true;
	// Runs once the working folder and the database are set up, before
	// the application object is made.
	std::function<void()> prepare;
};

// Runs `run` inside one application object with its settings, storage
// and local database in a fresh temporary working folder, on the
// offscreen platform unless another is asked for, with the embedded
// fonts and the style modules; returns what `run` returned.
int RunInApplication(const AppEnvironment &environment, const std::function<int()> &run);

} // namespace test
