#pragma once

namespace Core {
class Launcher;
} // namespace Core

namespace test {

// The one launcher of the test process (a launcher is single in a
// process), made on the first call and kept to the end. Each call installs
// its integration, as making it does; a test puts back the one it had.
[[nodiscard]] Core::Launcher *ProcessLauncher();

} // namespace test
