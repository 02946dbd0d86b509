#!/usr/bin/env bash
# Fuzzes the readers of outside data with libFuzzer for a while.
#   bash tools/fuzz.sh [seconds per target] [target...]
# Targets are the names under tests/fuzz (json, image, cache, ...); none
# given means all. Builds with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz; each target starts from its
# seed corpus (written by the program's own writers) and the inputs kept in
# tests/fuzz/corpus/<name>, and collects what it finds in
# build/fuzz/corpus/<name>. A crash leaves its input in build/fuzz/crashes:
# add it to tests/fuzz/corpus/<name> with the fix.
#   KORVID_FUZZ_JOBS=N runs N targets side by side (1 by default), each
#     writing to build/fuzz/logs/<name>.log, under nice.
#   KORVID_FUZZ_BUILD_JOBS=N builds with N jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
jobs="${KORVID_FUZZ_JOBS:-1}"
build_jobs="${KORVID_FUZZ_BUILD_JOBS:-$(nproc)}"
bash tools/install-deps.sh
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DKORVID_SANITIZE=ON -DKORVID_FUZZ=ON -DKORVID_BUILD_BENCH=OFF
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$build" -j"$build_jobs" --target fuzz_targets
else
  cmake --build "$build" -j"$build_jobs" --target "${targets[@]/#/fuzz_}"
fi
if [ ${#targets[@]} -eq 0 ]; then
  for file in tests/fuzz/*_fuzz.cpp; do
    name="$(basename "$file" _fuzz.cpp)"
    [ -x "$build/tests/fuzz/fuzz_$name" ] && targets+=("$name")
  done
fi
# Each target runs under the budget of its reader: the memory it may take
# (libFuzzer's -malloc_limit_mb for one allocation, -rss_limit_mb for the
# process, both counted over what the target holds before an input) and
# the time one input may take (-timeout, seconds). A reader's own bound
# plus what a target holds of Qt and the sanitizers (some 300 MB) is the
# limit; one past it is a finding. Targets not listed run under the
# defaults. Add a line for a target of your own here.
default_limits="-malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=30"
limits_of() {
  case "$1" in
    # Books: 48 MiB of cells and texts, 512 MiB inflated read through in
    # 1 MiB reads, 2 s a book.
    # Pictures: the decoder process's own limits, 1280 MiB of data and
    # 30 s of processor time a picture (an honest interlaced PNG of the
    # largest size takes some seconds in this build).
    image) echo "-malloc_limit_mb=1280 -rss_limit_mb=1792 -timeout=30" ;;
    xlsx|xls) echo "-malloc_limit_mb=128 -rss_limit_mb=1024 -timeout=10" ;;
    # SVG: 32,768 elements and 128 MiB of inline pictures as the renderer
    # holds them while it reads, one renderer at a time, a 48 MiB raster
    # at most.
    svg) echo "-malloc_limit_mb=192 -rss_limit_mb=1024 -timeout=10" ;;
    # Label documents: 96 MiB of text and 2,000 elements, built, painted
    # and printed.
    label_file) echo "-malloc_limit_mb=256 -rss_limit_mb=2048 -timeout=20" ;;
    # The update check: a package of 512 MiB read through dpkg-deb's
    # streams in 1 MiB blocks, the listing a few MiB.
    update_package) echo "-malloc_limit_mb=64 -rss_limit_mb=1024 -timeout=60" ;;
    # Fonts: a file of 64 MiB read whole, at most 64 faces, each read by
    # the font database and a text set in it, 10 s a font; before that the
    # decoder process draws it, waited for at most 10 s.
    font_file) echo "-malloc_limit_mb=128 -rss_limit_mb=1024 -timeout=25" ;;
    # The object store's replies: 64 KiB of error document kept, headers
    # of 128 lines and 64 KiB; the reply comes at once and the connection
    # closes, so nothing waits past the 10 s a stalled transfer is given.
    object_store) echo "-malloc_limit_mb=16 -rss_limit_mb=768 -timeout=15" ;;
    *) echo "$default_limits" ;;
  esac
}
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/crashes" "$build/logs"
# One target from its seeds for the time given, under its limits; the
# final figures (executions, peak memory) end its output.
fuzz_one() {
  local name="$1"
  local binary="$build/tests/fuzz/fuzz_$name"
  local seeds="$build/seeds/$name"
  local corpus="$build/corpus/$name"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus"
  KORVID_FUZZ_SEEDS="$seeds" "$binary"
  local kept=()
  [ -d "tests/fuzz/corpus/$name" ] && kept=("tests/fuzz/corpus/$name")
  local limits
  read -r -a limits <<< "$(limits_of "$name")"
  echo "== fuzz_$name for ${seconds}s (${limits[*]})"
  "$binary" -max_total_time="$seconds" "${limits[@]}" -print_final_stats=1 \
    -artifact_prefix="$build/crashes/${name}-" "$corpus" "$seeds" "${kept[@]}"
}
failed=()
if [ "$jobs" -le 1 ]; then
  for name in "${targets[@]}"; do
    fuzz_one "$name" || failed+=("$name")
  done
else
  for name in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
      wait -n || true
    done
    echo "== fuzz_$name: $build/logs/$name.log"
    rm -f "$build/logs/$name.status"
    (
      renice -n 10 -p "$BASHPID" > /dev/null
      status=0
      fuzz_one "$name" > "$build/logs/$name.log" 2>&1 || status=$?
      echo "$status" > "$build/logs/$name.status"
    ) &
  done
  wait
  for name in "${targets[@]}"; do
    [ "$(cat "$build/logs/$name.status" 2>/dev/null)" = 0 ] || failed+=("$name")
  done
fi
if [ ${#failed[@]} -ne 0 ]; then
  echo "== findings in: ${failed[*]} (inputs in $build/crashes)"
  exit 1
fi
