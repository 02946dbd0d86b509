#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (tests and benchmarks) and runs every test.
# Then a small build keeps CMake's default generator working: the
# generated pictures with Unix Makefiles.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs="$(nproc)"
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVID_SANITIZE=ON
cmake --build "$build" -j"$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs"

cmake -S . -B build/test-make -DCMAKE_BUILD_TYPE=Release \
  -DKORVID_LAYERS="lib_ui;gen" -DKORVID_BUILD_TESTS=OFF -DKORVID_BUILD_BENCH=OFF
cmake --build build/test-make -j"$jobs" --target gen

