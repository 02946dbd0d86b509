#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (tests and benchmarks), checks that only the
# decoder process refers to Qt's decoders, and runs every test.
# The sanitizer build's benchmarks then run once each. Then the program as
# users run it: an optimized build without sanitizers runs every test
# again, and the tests of the layers that put widgets on
# screen run once more under valgrind, which sees what the sanitizers cannot
# (Debian's Qt is not instrumented). Last, two more builds keep the other
# tool chains working: the generated pictures with CMake's default
# generator, and every layer with clang (no tests).
#   KORVID_TEST_JOBS=N runs N tests side by side (ctest -j; by default as
#   many as there are processors), for example twice as many as there are
#   processors to prove the tests on a busy machine.
#   KORVID_DROP_TREES=1 removes each build tree once its steps are done,
#   for a machine with little disk.
set -euo pipefail
cd "$(dirname "$0")/.."
test_jobs="${KORVID_TEST_JOBS:-$(nproc)}"
[[ "$test_jobs" =~ ^[1-9][0-9]*$ ]] || { echo "KORVID_TEST_JOBS is not a count: $test_jobs" >&2; exit 2; }
bash tools/install-deps.sh
jobs="$(nproc)"
# ccache, where installed, keeps repeated builds short.
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths inside the tree are hashed relative to it, and the build folder
  # is left out of the hash of objects with debug information, so a clone
  # elsewhere reuses what an earlier clone compiled (their debug
  # information then names the earlier clone's build folder).
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
started=$SECONDS
step() {
  printf '\n== %s (%d s so far, %s free here)\n' "$1" $((SECONDS - started)) \
    "$(df -h --output=avail . | tail -1 | tr -d ' ')"
}
export QT_QPA_PLATFORM=offscreen

step "sanitizer build and every test"
build=build/test
# Line tables only, -O1, and no redzones around globals (they padded every
# one of the undefined-behaviour checker's records): the reports keep their
# file and line, heap and stack stay fully checked, and the tree takes a
# few gigabytes rather than tens of them.
debug_flags="-g1 -O1 --param=asan-globals=0"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVID_SANITIZE=ON "${launcher[@]}" \
  -DCMAKE_C_FLAGS_DEBUG="$debug_flags" -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags"
cmake --build "$build" -j"$jobs"
# No compiled object of the program outside the decoder process refers to
# Qt's decoders, but the places the check allows with their reasons.
python3 tools/check-image-readers.py "$build"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$test_jobs"

step "every benchmark once"
# The sanitizer build's benchmark programs, each once at its smallest size,
# half as many side by side as there are processors: one that hangs,
# crashes, leaks or reports an error fails the run. Their figures are not
# judged.
bash bench/run-smoke.sh "$build" $(( (jobs + 1) / 2 ))

# A run that keeps no trees (CI) frees the sanitizer tree's gigabytes
# before the next build.
drop_tree() { if [ "${KORVID_DROP_TREES:-0}" = 1 ]; then rm -rf "$1"; fi; }
drop_tree "$build"

step "optimized build and every test"
# -O2 with line tables, without sanitizers or benchmarks: the code as the
# release runs it, with file and line in valgrind's reports. The time
# limits are scaled for the valgrind run below.
opt=build/test-opt
opt_flags="-O2 -g1 -DNDEBUG"
cmake -S . -B "$opt" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt_flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt_flags" \
  -DKORVID_BUILD_BENCH=OFF -DKORVID_TEST_TIMEOUT_SCALE=20
cmake --build "$opt" -j"$jobs"
ctest --test-dir "$opt" --output-on-failure --no-tests=error -j"$test_jobs"

step "widget layers under valgrind"
bash tools/valgrind-tests.sh "$opt" -j"$test_jobs"

drop_tree "$opt"

step "default generator"
cmake -S . -B build/test-make -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DKORVID_LAYERS="lib_ui;gen" -DKORVID_BUILD_TESTS=OFF -DKORVID_BUILD_BENCH=OFF
cmake --build build/test-make -j"$jobs" --target gen
# Every layer and the program with clang (a release configuration
# compiled without optimisation, no tests, no benchmarks), so that the tree
# keeps building with both compilers.
step "clang build"
cmake -S . -B build/test-clang -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_C_FLAGS_RELEASE="-O0 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O0 -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DKORVID_BUILD_TESTS=OFF -DKORVID_BUILD_BENCH=OFF
cmake --build build/test-clang -j"$jobs"
step "done"
