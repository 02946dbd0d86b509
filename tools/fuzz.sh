#!/usr/bin/env bash
# Fuzzes the readers of outside data with libFuzzer for a while.
#   bash tools/fuzz.sh [seconds per target] [target...]
# Targets are the names under tests/fuzz (json, image, cache, ...); none
# given means all. Builds with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz; each target starts from its
# seed corpus (written by the program's own writers) and the inputs kept in
# tests/fuzz/corpus/<name>, and collects what it finds in
# build/fuzz/corpus/<name>. A crash leaves its input in build/fuzz/crashes:
# add it to tests/fuzz/corpus/<name> with the fix. A target's reader may
# state its budget in tests/fuzz/<name>.options: libFuzzer's options on one
# line (its -malloc_limit_mb, -rss_limit_mb and -timeout), in place of the
# defaults below.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
bash tools/install-deps.sh
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DKORVID_SANITIZE=ON -DKORVID_FUZZ=ON -DKORVID_BUILD_BENCH=OFF
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$build" -j"$(nproc)" --target fuzz_targets
else
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"
fi
if [ ${#targets[@]} -eq 0 ]; then
  for file in tests/fuzz/*_fuzz.cpp; do
    name="$(basename "$file" _fuzz.cpp)"
    [ -x "$build/tests/fuzz/fuzz_$name" ] && targets+=("$name")
  done
fi
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/crashes"
for name in "${targets[@]}"; do
  binary="$build/tests/fuzz/fuzz_$name"
  seeds="$build/seeds/$name"
  corpus="$build/corpus/$name"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus"
  KORVID_FUZZ_SEEDS="$seeds" "$binary"
  kept=()
  [ -d "tests/fuzz/corpus/$name" ] && kept=("tests/fuzz/corpus/$name")
  limits=(-timeout=30 -rss_limit_mb=4096)
  [ -f "tests/fuzz/$name.options" ] && read -r -a limits < "tests/fuzz/$name.options"
  echo "== fuzz_$name for ${seconds}s: ${limits[*]}"
  "$binary" -max_total_time="$seconds" "${limits[@]}" \
    -artifact_prefix="$build/crashes/${name}-" "$corpus" "$seeds" "${kept[@]}"
done
