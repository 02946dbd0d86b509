#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (tests and benchmarks) and runs every test.
# Then two more builds keep the other tool chains working: the generated
# pictures with CMake's default generator, and every layer with clang (no
# sanitizers, no tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs="$(nproc)"
build=build/test
# Line tables only, -O1, and no redzones around globals (they padded every
# one of the undefined-behaviour checker's records): the reports keep their
# file and line, heap and stack stay fully checked, and the tree takes a
# few gigabytes rather than tens of them.
debug_flags="-g1 -O1 --param=asan-globals=0"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVID_SANITIZE=ON \
  -DCMAKE_C_FLAGS_DEBUG="$debug_flags" -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags"
cmake --build "$build" -j"$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs"

cmake -S . -B build/test-make -DCMAKE_BUILD_TYPE=Release \
  -DKORVID_LAYERS="lib_ui;gen" -DKORVID_BUILD_TESTS=OFF -DKORVID_BUILD_BENCH=OFF
cmake --build build/test-make -j"$jobs" --target gen

# Every layer and the program with clang (a release configuration
# compiled without optimisation, no tests, no benchmarks), so that the tree
# keeps building with both compilers.
cmake -S . -B build/test-clang -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O0 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O0 -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DKORVID_BUILD_TESTS=OFF -DKORVID_BUILD_BENCH=OFF
cmake --build build/test-clang -j"$jobs"
