#!/usr/bin/env bash
# Installs what is needed, makes a release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_BUILD_TESTS=OFF -DKORVID_BUILD_BENCH=OFF
cmake --build build/release --target korvid -j"$(nproc)"
exec ./build/release/korvid "$@"
