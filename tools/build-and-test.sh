#!/usr/bin/env bash
# Installs what is needed, then builds and tests the tree in these steps:
#  - an optimized build without sanitizers or benchmarks (the code as the
#    release runs it), then every test of it beside the next build;
#  - a build with AddressSanitizer and UndefinedBehaviorSanitizer (tests
#    and benchmarks), the check that only the decoder process refers to
#    Qt's decoders, and every test again; beside these tests and the steps
#    after them, the optimized build's tests of the layers that put
#    widgets on screen run under valgrind, which sees what the sanitizers
#    cannot (Debian's Qt is not instrumented);
#  - each of the sanitizer build's benchmarks once;
#  - the generated pictures with CMake's default generator, and every
#    object of the program with clang, linking the program alone, so that
#    the other tool chains keep building.
# Each step prints its time, and a summary of them all comes last.
#   KORVID_TEST_JOBS=N runs N tests side by side (ctest -j; by default as
#   many as there are processors), for example twice as many as there are
#   processors to prove the tests on a busy machine.
#   KORVID_DROP_TREES=1 removes each build tree once its steps are done,
#   for a machine with little disk.
#   KORVID_CI_MINUTES=M gives the whole run M minutes (CI sets its own
#   limit): a step that passes twice its share of them, or the run's end,
#   fails the run, naming the step, before the limit ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
test_jobs="${KORVID_TEST_JOBS:-$(nproc)}"
[[ "$test_jobs" =~ ^[1-9][0-9]*$ ]] || { echo "KORVID_TEST_JOBS is not a count: $test_jobs" >&2; exit 2; }
ci_minutes="${KORVID_CI_MINUTES:-}"
[[ -z "$ci_minutes" || "$ci_minutes" =~ ^[1-9][0-9]*$ ]] \
  || { echo "KORVID_CI_MINUTES is not a count: $ci_minutes" >&2; exit 2; }
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

# ccache, where installed, keeps repeated builds short.
launcher=""
if command -v ccache > /dev/null; then
  launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  # Paths inside the tree are hashed relative to it, and the build folder
  # is left out of the hash of objects with debug information, so a clone
  # elsewhere reuses what an earlier clone compiled (their debug
  # information then names the earlier clone's build folder). Objects
  # built with a precompiled header are reused only when its defines, the
  # time macros and the header's fresh time stamps are left out of the
  # checks.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
export launcher jobs test_jobs

started=$SECONDS
# The run's end when it has a limit, kept two minutes short of it.
deadline=""
[ -n "$ci_minutes" ] && deadline=$((ci_minutes * 60 - 120))
summary=()
print_summary() {
  printf '\n== step times\n'
  for line in "${summary[@]}"; do
    printf '   %s\n' "$line"
  done
  printf '   total: %d s\n' $((SECONDS - started))
}
trap print_summary EXIT

# The time limit of a step whose share is `percent` of the run's minutes:
# twice its share, so that a slow machine does not fail a run that would
# still end in time, and no later than the run's end; empty without a
# limit.
limit_of() {
  [ -n "$ci_minutes" ] || return 0
  local limit=$((ci_minutes * 60 * $1 * 2 / 100))
  local left=$((deadline - (SECONDS - started)))
  ((left < 1)) && left=1
  ((limit > left)) && limit=$left
  echo "$limit"
}

# Runs a step's body in a shell of its own, within the limit when there
# is one. run_body LIMIT BODY
run_body() {
  if [ -n "$1" ]; then
    timeout --kill-after=30 "$1" bash -c "set -euo pipefail; $2"
  else
    bash -c "set -euo pipefail; $2"
  fi
}
# Ends the run when a step failed or passed its limit. judge NAME LIMIT STATUS
judge() {
  if [ -n "$2" ] && { [ "$3" = 124 ] || [ "$3" = 137 ]; }; then
    printf '\nFAILED: the step "%s" passed its share of the run'"'"'s %s minutes (%d s) and was stopped.\n' \
      "$1" "$ci_minutes" "$2" >&2
    exit 1
  fi
  [ "$3" = 0 ] || { printf '\nFAILED: the step "%s" (exit status %d).\n' "$1" "$3" >&2; exit "$3"; }
}

# Runs the function named `body` in a shell of its own within its limit,
# printing its time. step NAME PERCENT BODY
step() {
  local name="$1" percent="$2" body="$3" status=0 begun=$SECONDS limit
  limit="$(limit_of "$percent")"
  printf '\n== %s (%d s so far, %s free here%s)\n' "$name" $((SECONDS - started)) \
    "$(df -h --output=avail . | tail -1 | tr -d ' ')" "${limit:+, at most $limit s}"
  run_body "$limit" "$body" || status=$?
  local took=$((SECONDS - begun))
  summary+=("$(printf '%-36s %5d s' "$name:" "$took")")
  printf '== %s: %d s\n' "$name" "$took"
  judge "$name" "$limit" "$status"
}
# Each step's body is a function run by name in its own shell.
export -f limit_of
drop_tree() { if [ "${KORVID_DROP_TREES:-0}" = 1 ]; then rm -rf "$1"; fi; }
export -f drop_tree

# A step that runs beside the next ones, its output kept in its log and
# printed when it is waited for. beside NAME PERCENT LOG BODY, then
# wait_beside NAME.
declare -A beside_pid beside_log beside_begun beside_limit
beside() {
  local name="$1" percent="$2" log="$3" body="$4" limit
  limit="$(limit_of "$percent")"
  (
    status=0
    run_body "$limit" "$body" || status=$?
    echo "$SECONDS" > "$log.ended"
    exit "$status"
  ) > "$log" 2>&1 &
  beside_pid[$name]=$!
  beside_log[$name]="$log"
  beside_begun[$name]=$SECONDS
  beside_limit[$name]="$limit"
  printf '\n== %s: started beside the next steps (%d s so far, log: %s)\n' \
    "$name" $((SECONDS - started)) "$log"
}
wait_beside() {
  local name="$1" status=0 took
  printf '\n== %s: waiting (%d s so far)\n' "$name" $((SECONDS - started))
  wait "${beside_pid[$name]}" || status=$?
  cat "${beside_log[$name]}"
  # The time it ran, not the time until it was waited for.
  took=$(($(cat "${beside_log[$name]}.ended" 2> /dev/null || echo "$SECONDS") - ${beside_begun[$name]}))
  summary+=("$(printf '%-36s %5d s (beside the steps after it)' "$name:" "$took")")
  printf '== %s: %d s\n' "$name" "$took"
  judge "$name" "${beside_limit[$name]}" "$status"
}

packages() { bash tools/install-deps.sh; }
export -f packages
step "packages" 8 packages

# -O2 with line tables, without sanitizers or benchmarks: the code as the
# release runs it, with file and line in valgrind's reports. The time
# limits are scaled for the valgrind run.
export opt=build/test-opt
optimized_build() {
  local flags="-O2 -g1 -DNDEBUG"
  # shellcheck disable=SC2086
  cmake -S . -B "$opt" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
    -DKORVID_BUILD_BENCH=OFF -DKORVID_TEST_TIMEOUT_SCALE=20
  cmake --build "$opt" -j"$jobs"
}
export -f optimized_build
step "optimized build" 16 optimized_build

# The optimized tests run beside the sanitizer build: they wait for
# timers, peers and child processes, and the build takes what they leave.
optimized_tests() {
  ctest --test-dir "$opt" --output-on-failure --no-tests=error -j"$test_jobs"
}
export -f optimized_tests
beside "optimized tests" 28 "$opt/tests.log" optimized_tests

export build=build/test
sanitizer_build() {
  # Line tables only, -O1, and no redzones around globals (they padded
  # every one of the undefined-behaviour checker's records): the reports
  # keep their file and line, heap and stack stay fully checked, and the
  # tree takes a few gigabytes rather than tens of them.
  local flags="-g1 -O1 --param=asan-globals=0"
  # shellcheck disable=SC2086
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVID_SANITIZE=ON $launcher \
    -DCMAKE_C_FLAGS_DEBUG="$flags" -DCMAKE_CXX_FLAGS_DEBUG="$flags"
  cmake --build "$build" -j"$jobs"
  # No compiled object of the program outside the decoder process refers
  # to Qt's decoders, but the places the check allows with their reasons.
  python3 tools/check-image-readers.py "$build"
}
export -f sanitizer_build
step "sanitizer build" 24 sanitizer_build
wait_beside "optimized tests"

# The valgrind set runs from here beside the steps that do not need every
# processor: the sanitizer tests, which leave processors idle while they
# wait and while their last tests end, the benchmarks and the short
# builds. Its output goes to its log, printed when it ends.
valgrind_set() { bash tools/valgrind-tests.sh "$opt" -j"$test_jobs"; }
export -f valgrind_set
beside "widget layers under valgrind" 100 "$opt/valgrind.log" valgrind_set

sanitizer_tests() {
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$test_jobs"
}
export -f sanitizer_tests
step "sanitizer tests" 18 sanitizer_tests

# The sanitizer build's benchmark programs, each once at its smallest
# size, half as many side by side as there are processors: one that
# hangs, crashes, leaks or reports an error fails the run. Their figures
# are not judged. A run that keeps no trees (CI) then frees the sanitizer
# tree's gigabytes.
benchmarks() {
  bash bench/run-smoke.sh "$build" $(((jobs + 1) / 2))
  drop_tree "$build"
}
export -f benchmarks
step "every benchmark once" 4 benchmarks

# The generated pictures with CMake's default generator; every object of
# the layers and the program with clang (a release configuration compiled
# without optimisation, no tests, no benchmarks), linking only the program
# and its decoder: the tree keeps building with both compilers.
other_tool_chains() {
  # shellcheck disable=SC2086
  cmake -S . -B build/test-make -DCMAKE_BUILD_TYPE=Release $launcher \
    -DKORVID_LAYERS="lib_ui;gen" -DKORVID_BUILD_TESTS=OFF -DKORVID_BUILD_BENCH=OFF
  cmake --build build/test-make -j"$jobs" --target gen
  drop_tree build/test-make
  # shellcheck disable=SC2086
  cmake -S . -B build/test-clang -G Ninja -DCMAKE_BUILD_TYPE=Release $launcher \
    -DCMAKE_C_FLAGS_RELEASE="-O0 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O0 -DNDEBUG" \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DKORVID_BUILD_TESTS=OFF -DKORVID_BUILD_BENCH=OFF
  cmake --build build/test-clang -j"$jobs" --target korvid korvid-decoder
  drop_tree build/test-clang
}
export -f other_tool_chains
step "default generator and clang" 8 other_tool_chains

wait_beside "widget layers under valgrind"
drop_tree "$opt"
printf '\n== done\n'
